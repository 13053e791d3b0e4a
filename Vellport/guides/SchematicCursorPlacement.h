#pragma once

// The part of the pointer overlay that finds the marked control: it follows the target's rectangle inside the
// overlay (through every move or resize of the target and the items between it and the overlay) and publishes
// where the pointer starts and ends. No target, no pointer.

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class SchematicCursorPlacement : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The item the points are measured in: the overlay that covers the replica.
    Q_PROPERTY(QQuickItem *overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)
    // The control marked as the pointer's target, or null.
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    // A size, or undefined for the target's centre.
    Q_PROPERTY(QVariant targetInset READ targetInset WRITE setTargetInset NOTIFY targetInsetChanged)
    Q_PROPERTY(QSizeF approachOffset READ approachOffset WRITE setApproachOffset NOTIFY approachOffsetChanged)
    Q_PROPERTY(bool hasTarget READ hasTarget NOTIFY placementChanged)
    Q_PROPERTY(QPointF startOffset READ startOffset NOTIFY placementChanged)
    Q_PROPERTY(QPointF targetOffset READ targetOffset NOTIFY placementChanged)

public:
    explicit SchematicCursorPlacement(QObject *parent = nullptr);

    QQuickItem *overlay() const { return m_overlay; }
    void setOverlay(QQuickItem *overlay);
    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    const QVariant &targetInset() const { return m_targetInset; }
    void setTargetInset(const QVariant &inset);
    QSizeF approachOffset() const { return m_approachOffset; }
    void setApproachOffset(const QSizeF &offset);

    bool hasTarget() const { return m_hasTarget; }
    QPointF startOffset() const { return m_startOffset; }
    QPointF targetOffset() const { return m_targetOffset; }

    // Computes the points now rather than at the next turn of the event loop.
    Q_INVOKABLE void update();

Q_SIGNALS:
    void overlayChanged();
    void targetChanged();
    void targetInsetChanged();
    void approachOffsetChanged();
    void placementChanged();

private:
    void watchGeometry();
    void scheduleUpdate();

    QPointer<QQuickItem> m_overlay;
    QPointer<QQuickItem> m_target;
    QVariant m_targetInset;
    QSizeF m_approachOffset;
    bool m_hasTarget = false;
    QPointF m_startOffset;
    QPointF m_targetOffset;
    bool m_updateScheduled = false;
    QList<QMetaObject::Connection> m_watches;
};
