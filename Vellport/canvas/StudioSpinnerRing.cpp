/*
 * Paints an open ring centred in the item, sized by its shorter side. Each setter ignores an
 * unchanged value; otherwise it stores the new one, schedules a repaint and signals last.
 */
#include "StudioSpinnerRing.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

StudioSpinnerRing::StudioSpinnerRing(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void StudioSpinnerRing::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void StudioSpinnerRing::setLineWidth(double width)
{
    if (m_lineWidth == width)
        return;
    m_lineWidth = width;
    update();
    Q_EMIT lineWidthChanged();
}

void StudioSpinnerRing::paint(QPainter *painter)
{
    const double side = std::min(width(), height());
    if (side <= m_lineWidth)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    // The pen straddles the arc's path, so half its width is kept free on each side: a 20 by 30
    // item with a line of 2 gets an 18 by 18 square at (1, 6).
    const double inset = m_lineWidth / 2;
    const QRectF ring((width() - side) / 2 + inset, (height() - side) / 2 + inset, side - m_lineWidth,
        side - m_lineWidth);
    // Three quarters of the circle, starting at three o'clock and running clockwise, as the angles of Qt run the
    // other way.
    painter->drawArc(ring, 0, -270 * 16);
}
