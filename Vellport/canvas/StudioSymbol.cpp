/*
 * Draws a named symbol through the base item. A setter that sees a new value stores it before
 * calling pictureChanged(), and signals last.
 */
#include "StudioSymbol.h"

#include "StudioSymbols.h"

StudioSymbol::StudioSymbol(QQuickItem *parent)
    : StudioPictureItem(parent)
{
    setImplicitSize(m_size, m_size);
    setAcceptedMouseButtons(Qt::NoButton);
}

void StudioSymbol::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    pictureChanged();
    Q_EMIT nameChanged();
}

void StudioSymbol::setSize(double size)
{
    if (m_size == size)
        return;
    m_size = size;
    // Only the implicit size follows, so an explicit width or height still decides the drawn area.
    setImplicitSize(size, size);
    pictureChanged();
    Q_EMIT sizeChanged();
}

void StudioSymbol::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    pictureChanged();
    Q_EMIT colorChanged();
}

bool StudioSymbol::showsPicture() const
{
    return !m_name.isEmpty() && width() > 0 && height() > 0;
}

QImage StudioSymbol::drawPicture(const QSize &pixels, qreal) const
{
    // The pixel size alone fixes the picture, so the ratio is not needed.
    return StudioSymbols::picture(m_name, pixels, m_color);
}
