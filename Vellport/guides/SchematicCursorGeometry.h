#pragma once

// Where the drawn pointer of the replicas ends and starts, the outline of its arrow and the key that restarts
// its loop. All in the points of the overlay that covers a replica, origin at its top-left corner.

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

class SchematicCursorGeometry
{
public:
    // The arrow's size; a start point keeps all of it inside the overlay.
    static constexpr QSizeF arrowSize {14, 18};

    // The centre of the target, or the inset from its top-left corner held inside the target.
    static QPointF endPoint(const QRectF &target, const std::optional<QSizeF> &targetInset);
    // The end point moved by the approach offset, pulled inside the overlay far enough that the arrow fits.
    static QPointF startPoint(const QPointF &end, const QSizeF &approachOffset, const QSizeF &overlay);
    // The closed outline of the arrow in a rectangle of that size, tip first.
    static QPolygonF arrowOutline(const QSizeF &size);
    // The four numbers joined by "-", each written as a decimal that always shows its fraction ("40.0").
    static QString loopKey(const QPointF &start, const QPointF &target);
};
