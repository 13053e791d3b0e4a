#include "SchematicCursorGeometry.h"

#include <QLocale>
#include <algorithm>

namespace {

QString schematicCursorDecimal(qreal value)
{
    // The shortest digits that read back the same value, without an exponent, and always with a fraction.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QPointF SchematicCursorGeometry::endPoint(const QRectF &target, const std::optional<QSizeF> &targetInset)
{
    if (!targetInset)
        return target.center();
    // Raised to the near edge first, then lowered to the far one: a target narrower than nothing keeps its left.
    const qreal x = std::min(std::max(target.left() + targetInset->width(), target.left()), target.right());
    const qreal y = std::min(std::max(target.top() + targetInset->height(), target.top()), target.bottom());
    return {x, y};
}

QPointF SchematicCursorGeometry::startPoint(const QPointF &end, const QSizeF &approachOffset, const QSizeF &overlay)
{
    const qreal x = std::min(std::max<qreal>(0, overlay.width() - arrowSize.width()),
        std::max<qreal>(0, end.x() + approachOffset.width()));
    const qreal y = std::min(std::max<qreal>(0, overlay.height() - arrowSize.height()),
        std::max<qreal>(0, end.y() + approachOffset.height()));
    return {x, y};
}

QPolygonF SchematicCursorGeometry::arrowOutline(const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    return QPolygonF({{0, 0}, {0, 0.92 * h}, {0.32 * w, 0.68 * h}, {0.60 * w, h}, {0.78 * w, 0.90 * h},
        {0.48 * w, 0.60 * h}, {0.95 * w, 0.60 * h}});
}

QString SchematicCursorGeometry::loopKey(const QPointF &start, const QPointF &target)
{
    return QStringList {schematicCursorDecimal(start.x()), schematicCursorDecimal(start.y()),
        schematicCursorDecimal(target.x()), schematicCursorDecimal(target.y())}
        .join(QLatin1Char('-'));
}
