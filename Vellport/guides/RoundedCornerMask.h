#pragma once

// Rounds the corners of what lies under it: paints, in `color` (the background around it), what lies outside a
// rounded rectangle of `radius` filling the item. Qt Quick clips only to rectangles.

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class RoundedCornerMask : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit RoundedCornerMask(QQuickItem *parent = nullptr);

    double radius() const { return m_radius; }
    void setRadius(double radius);
    const QColor &color() const { return m_color; }
    void setColor(const QColor &color);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void radiusChanged();
    void colorChanged();

private:
    double m_radius = 10;
    QColor m_color = Qt::white;
};
