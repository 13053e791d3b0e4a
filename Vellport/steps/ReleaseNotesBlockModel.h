#pragma once

// The release notes renderer's blocks for QML, parsed again whenever the notes change, and the one way its links
// leave the program: only web addresses (http or https) are opened.

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ReleaseNotesBlockModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY blocksChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY blocksChanged)
    // [{"id", "kind" ("header1", "header2", "header3", "bullet", "paragraph"), "text", "html"}], in order.
    Q_PROPERTY(QVariantList blocks READ blocks NOTIFY blocksChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY blocksChanged)

public:
    explicit ReleaseNotesBlockModel(QObject *parent = nullptr);

    const QString &markdown() const { return m_markdown; }
    void setMarkdown(const QString &markdown);
    const QColor &linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);
    QVariantList blocks() const { return m_blocks; }
    bool isEmpty() const { return m_blocks.isEmpty(); }

    // Opens a clicked link in the browser when it is a web address; false (and nothing opened) otherwise.
    Q_INVOKABLE static bool openLink(const QString &link);

Q_SIGNALS:
    void blocksChanged();

private:
    void rebuild();

    QString m_markdown;
    QColor m_linkColor = QColor(68, 119, 230);
    QVariantList m_blocks;
};
