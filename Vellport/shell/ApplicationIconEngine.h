#pragma once

// The window icon, drawn only when something asks for it and only at the size asked: the picture is found and
// decoded on the first request, each size is drawn once (VellportApp::drawApplicationIcon) and kept. A start
// that never shows the icon (no window decorations, no task bar) never decodes the picture.

#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QStringList>
#include <optional>

class ApplicationIconEngine : public QIconEngine
{
public:
    explicit ApplicationIconEngine(QStringList candidates);

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override { return QStringLiteral("ApplicationIconEngine"); }
    bool isNull() override;

    // The sizes a window system is offered: the usual window and task-bar icon sizes.
    static QList<QSize> windowIconSizes();

private:
    const QImage &picture();

    QStringList m_candidates;
    std::optional<QImage> m_picture;
    QHash<int, QPixmap> m_drawn;
};
