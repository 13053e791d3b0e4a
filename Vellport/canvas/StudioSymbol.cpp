#include "StudioSymbol.h"

#include "StudioSymbols.h"

#include <QPainter>
#include <QQuickWindow>
#include <cmath>

StudioSymbol::StudioSymbol(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
    setAcceptedMouseButtons(Qt::NoButton);
}

void StudioSymbol::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    update();
    Q_EMIT nameChanged();
}

void StudioSymbol::setSize(double size)
{
    if (m_size == size)
        return;
    m_size = size;
    setImplicitSize(size, size);
    update();
    Q_EMIT sizeChanged();
}

void StudioSymbol::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void StudioSymbol::paint(QPainter *painter)
{
    if (m_name.isEmpty() || width() <= 0 || height() <= 0)
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    QImage image = StudioSymbols::render(m_name, pixels, m_color);
    image.setDevicePixelRatio(ratio);
    painter->drawImage(QRectF(0, 0, width(), height()), image);
}
