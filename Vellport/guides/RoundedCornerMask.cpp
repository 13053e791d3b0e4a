/*
 * Paints only the corner areas left between the item's rectangle and a rounded one inside it;
 * changing the radius or colour requests a repaint.
 */
#include "RoundedCornerMask.h"

#include <QPainter>
#include <QPainterPath>

RoundedCornerMask::RoundedCornerMask(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void RoundedCornerMask::setRadius(double radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    update();
    Q_EMIT radiusChanged();
}

void RoundedCornerMask::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void RoundedCornerMask::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, width(), height());
    QPainterPath outside;
    outside.addRect(bounds);
    QPainterPath inside;
    inside.addRoundedRect(bounds, m_radius, m_radius);
    // With radius 10 each corner fills its 10 by 10 square minus a quarter circle, about 21.5
    // square units; radius 0 leaves nothing to fill.
    painter->fillPath(outside.subtracted(inside), m_color);
}
