#pragma once

// One symbol of the design drawn in a colour like a glyph of text: `size` is the point size of the text it stands
// beside, and the symbol fills a square of that size. The picture comes from StudioSymbols::picture, which draws
// each symbol once for a size and colour; the item shows it as it is, without painting a canvas of its own.

#include "StudioPictureItem.h"

#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

class StudioSymbol : public StudioPictureItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit StudioSymbol(QQuickItem *parent = nullptr);

    const QString &name() const { return m_name; }
    void setName(const QString &name);
    double size() const { return m_size; }
    void setSize(double size);
    const QColor &color() const { return m_color; }
    void setColor(const QColor &color);

Q_SIGNALS:
    void nameChanged();
    void sizeChanged();
    void colorChanged();

protected:
    bool showsPicture() const override;
    QImage drawPicture(const QSize &pixels, qreal ratio) const override;

private:
    QString m_name;
    double m_size = 13;
    QColor m_color = Qt::black;
};
