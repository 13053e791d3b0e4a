/*
 * Paints a fixed arrow in layers from back to front: a blurred-looking shadow built from
 * translucent strokes, then the black body, then the white outline. The constructor sizes the item
 * from the same arrow size and margin that paint uses, so the two must change together.
 */
#include "CursorArrowShape.h"

#include "SchematicCursorGeometry.h"

#include <QPainter>
#include <QPainterPath>

CursorArrowShape::CursorArrowShape(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Presses are not taken here, so they reach the items beneath the picture.
    setAcceptedMouseButtons(Qt::NoButton);
    setImplicitSize(SchematicCursorGeometry::arrowSize.width() + 2 * arrowMargin,
        SchematicCursorGeometry::arrowSize.height() + 2 * arrowMargin);
}

void CursorArrowShape::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.addPolygon(SchematicCursorGeometry::arrowOutline(SchematicCursorGeometry::arrowSize));
    arrow.closeSubpath();
    arrow.translate(arrowMargin, arrowMargin);

    // The shadow, black at 70 % in all, 1 right and 2 down, softened over about 3 points by wider, fainter rims.
    const QPainterPath shadow = arrow.translated(1, 2);
    // A stroke straddles its path, so the 5-wide rim reaches 2.5 outwards; with the shift of 2
    // down that makes 4.5, just inside the margin of 5.
    const struct
    {
        double width;
        double alpha;
    } rims[] = {{5, 0.08}, {3, 0.14}, {1.5, 0.2}};
    for (const auto &rim : rims) {
        painter->setPen(QPen(QColor::fromRgbF(0, 0, 0, rim.alpha), rim.width, Qt::SolidLine, Qt::RoundCap,
            Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(shadow);
    }
    painter->fillPath(shadow, QColor::fromRgbF(0, 0, 0, 0.28));

    painter->fillPath(arrow, Qt::black);
    QPen outline(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    // Qt's default limit of 2 would bevel sharp corners such as the tip.
    outline.setMiterLimit(10);
    painter->strokePath(arrow, outline);
}
