#pragma once

// The marks of one window's coach-mark targets (OnboardingTarget), collected on request in item-tree order and
// mapped into the space of the item that asks: destroyed, hidden, fully transparent and clipped-out controls are
// left out, and a control only partly inside a clipping ancestor counts with the part that shows. It also finds
// a control by the scroll identity it bears. One per window, made on first use.

#include "OnboardingTargetPreferences.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class OnboardingTarget;

class OnboardingTargetRegistry : public QObject
{
    Q_OBJECT

public:
    // The window's registry.
    static OnboardingTargetRegistry *of(QQuickWindow *window);

    void add(OnboardingTarget *mark);
    void remove(OnboardingTarget *mark);

    // Every shown mark's control, mapped into `space`.
    OnboardingTargetPreferences collect(QQuickItem *space) const;
    // The first shown control inside `within` (itself included) that bears the identity; it may be scrolled out
    // of sight.
    QQuickItem *itemWithIdentity(QQuickItem *within, const QString &identity) const;

    // Where the control shows in `space`; nothing when it is gone, hidden, transparent or clipped out.
    static std::optional<QRectF> visibleRect(QQuickItem *item, QQuickItem *space);
    static bool isShown(QQuickItem *item);

Q_SIGNALS:
    // A mark came, went or changed.
    void marksChanged();

private:
    explicit OnboardingTargetRegistry(QQuickWindow *window);
    // The marks whose controls still exist, in item-tree order.
    QList<OnboardingTarget *> orderedMarks() const;

    QList<QPointer<OnboardingTarget>> m_marks;
};

// The views' way to the registry of the window an item is in.
class OnboardingTargets : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // The first shown control inside `within` bearing the identity, or null.
    Q_INVOKABLE QQuickItem *find(QQuickItem *within, const QString &identity) const;
};
