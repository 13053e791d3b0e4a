/*
 * Turns the place of a target item into start and end points in an overlay's coordinates. Setters
 * and geometry signals queue a single update, which maps the target's rectangle, has the geometry
 * helper compute both points and signals if the result differs. The watched connections follow the
 * parent chain, so they are rebuilt whenever the overlay, the target or a parent on that chain
 * changes.
 */
#include "SchematicCursorPlacement.h"

#include "SchematicCursorGeometry.h"

#include <optional>

SchematicCursorPlacement::SchematicCursorPlacement(QObject *parent)
    : QObject(parent)
{
}

void SchematicCursorPlacement::setOverlay(QQuickItem *overlay)
{
    if (m_overlay == overlay)
        return;
    m_overlay = overlay;
    watchGeometry();
    scheduleUpdate();
    Q_EMIT overlayChanged();
}

void SchematicCursorPlacement::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    m_target = target;
    watchGeometry();
    scheduleUpdate();
    Q_EMIT targetChanged();
}

void SchematicCursorPlacement::setTargetInset(const QVariant &inset)
{
    if (m_targetInset == inset)
        return;
    m_targetInset = inset;
    scheduleUpdate();
    Q_EMIT targetInsetChanged();
}

void SchematicCursorPlacement::setApproachOffset(const QSizeF &offset)
{
    if (m_approachOffset == offset)
        return;
    m_approachOffset = offset;
    scheduleUpdate();
    Q_EMIT approachOffsetChanged();
}

// The target's rectangle in the overlay changes when the target or any item between it and the overlay's parent
// moves or resizes, or when the overlay itself does; a change of parent on that chain changes the chain.
void SchematicCursorPlacement::watchGeometry()
{
    // Old connections go first, or items that left the chain would still trigger updates and the
    // remaining ones would be connected twice.
    for (const QMetaObject::Connection &watch : std::as_const(m_watches))
        disconnect(watch);
    m_watches.clear();
    const auto watch = [this](QQuickItem *item) {
        for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                 &QQuickItem::heightChanged, &QQuickItem::visibleChanged})
            m_watches.append(connect(item, signal, this, &SchematicCursorPlacement::scheduleUpdate));
        // A new parent means other ancestors to follow, so this signal rebuilds the connections as
        // well as queueing an update.
        m_watches.append(connect(item, &QQuickItem::parentChanged, this, [this] {
            watchGeometry();
            scheduleUpdate();
        }));
    };
    if (m_overlay)
        watch(m_overlay);
    // The walk ends below the overlay's parent, since movement from there up shifts both items
    // alike. With no overlay, or a target outside that parent, it runs up to the root.
    QQuickItem *stop = m_overlay ? m_overlay->parentItem() : nullptr;
    for (QQuickItem *item = m_target; item && item != stop; item = item->parentItem())
        watch(item);
}

void SchematicCursorPlacement::scheduleUpdate()
{
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    // Layouts move many items in one pass; the points follow once, after it.
    QMetaObject::invokeMethod(this, &SchematicCursorPlacement::update, Qt::QueuedConnection);
}

void SchematicCursorPlacement::update()
{
    // Cleared first, so that later changes can queue again. After a direct call, an update still
    // in the queue runs too and normally finds nothing new.
    m_updateScheduled = false;
    bool hasTarget = false;
    QPointF start;
    QPointF end;
    if (m_overlay && m_target && m_target->isVisible()) {
        // An 80 by 24 target at (100, 50) in a 300 by 200 overlay, with no inset, ends at its
        // centre (140, 62); an approach offset of (-60, 40) then starts the pointer at (80, 102).
        const QRectF target = m_target->mapRectToItem(m_overlay, QRectF(0, 0, m_target->width(), m_target->height()));
        std::optional<QSizeF> inset;
        if (m_targetInset.isValid() && !m_targetInset.isNull())
            inset = m_targetInset.toSizeF();
        end = SchematicCursorGeometry::endPoint(target, inset);
        start = SchematicCursorGeometry::startPoint(
            end, m_approachOffset, QSizeF(m_overlay->width(), m_overlay->height()));
        hasTarget = true;
    }
    // Without a visible target both points fall back to (0, 0), so the flag is compared as well to
    // tell that from a real placement at the origin.
    if (hasTarget == m_hasTarget && start == m_startOffset && end == m_targetOffset)
        return;
    m_hasTarget = hasTarget;
    m_startOffset = start;
    m_targetOffset = end;
    Q_EMIT placementChanged();
}
