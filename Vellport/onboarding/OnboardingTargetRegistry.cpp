/*
 * Keeps weak pointers to one window's marks and turns them into preferences on demand. Marks come
 * in through add and leave through remove, each announcing marksChanged; collect then sorts the
 * live ones by tree position, measures each control in the caller's space and records what shows.
 * No measurement is kept, so a caller has to collect again after layout or scrolling moves a
 * control.
 */
#include "OnboardingTargetRegistry.h"

#include "OnboardingTarget.h"

#include <algorithm>
#include <vector>

namespace onboarding_target_order {

// The item's place in the tree: the index among its siblings at every level from the top.
std::vector<qsizetype> treePath(QQuickItem *item)
{
    std::vector<qsizetype> path;
    // The top item has no parent and adds no index. Indexes are gathered from the item upwards and
    // reversed afterwards, so that a parent at {0, 2} sorts ahead of its child at {0, 2, 1}.
    for (QQuickItem *child = item; QQuickItem *parent = child ? child->parentItem() : nullptr; child = parent)
        path.push_back(parent->childItems().indexOf(child));
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace onboarding_target_order

OnboardingTargetRegistry::OnboardingTargetRegistry(QQuickWindow *window)
    : QObject(window)
{
}

OnboardingTargetRegistry *OnboardingTargetRegistry::of(QQuickWindow *window)
{
    Q_ASSERT(window);
    // The registry is a direct child of its window, which both owns it and makes it findable here,
    // so no separate table is needed.
    if (auto *registry = window->findChild<OnboardingTargetRegistry *>(QString(), Qt::FindDirectChildrenOnly))
        return registry;
    return new OnboardingTargetRegistry(window);
}

void OnboardingTargetRegistry::add(OnboardingTarget *mark)
{
    m_marks.append(mark);
    Q_EMIT marksChanged();
}

void OnboardingTargetRegistry::remove(OnboardingTarget *mark)
{
    // Entries whose mark is already destroyed read as null and are swept out in the same pass.
    m_marks.removeIf([mark](const QPointer<OnboardingTarget> &held) { return !held || held == mark; });
    Q_EMIT marksChanged();
}

QList<OnboardingTarget *> OnboardingTargetRegistry::orderedMarks() const
{
    using onboarding_target_order::treePath;
    std::vector<std::pair<std::vector<qsizetype>, OnboardingTarget *>> marks;
    for (const QPointer<OnboardingTarget> &mark : m_marks) {
        if (mark && mark->item())
            marks.emplace_back(treePath(mark->item()), mark.data());
    }
    // Ties (two marks on one control) keep registration order.
    std::stable_sort(marks.begin(), marks.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<OnboardingTarget *> ordered;
    for (const auto &entry : marks)
        ordered.append(entry.second);
    return ordered;
}

bool OnboardingTargetRegistry::isShown(QQuickItem *item)
{
    if (!item || !item->isVisible() || !item->window())
        return false;
    double opacity = 1;
    // Opacity multiplies down the tree: a control at 1 inside a parent at 0 is not shown.
    for (QQuickItem *level = item; level; level = level->parentItem())
        opacity *= level->opacity();
    return opacity > 0.001;
}

std::optional<QRectF> OnboardingTargetRegistry::visibleRect(QQuickItem *item, QQuickItem *space)
{
    if (!space || !isShown(item))
        return std::nullopt;
    QRectF rect = item->mapRectToItem(space, QRectF(0, 0, item->width(), item->height()));
    for (QQuickItem *ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        // Only clipping ancestors can cut the control; what sticks out of a parent that does not
        // clip still shows.
        if (!ancestor->clip())
            continue;
        rect = rect.intersected(ancestor->mapRectToItem(space, QRectF(0, 0, ancestor->width(), ancestor->height())));
        if (rect.isEmpty())
            return std::nullopt;
    }
    return rect;
}

OnboardingTargetPreferences OnboardingTargetRegistry::collect(QQuickItem *space) const
{
    OnboardingTargetPreferences preferences;
    for (OnboardingTarget *mark : orderedMarks()) {
        const std::optional<QRectF> rect = visibleRect(mark->item(), space);
        if (!rect)
            continue;
        if (const std::optional<OnboardingStage> stage = onboardingStageFromRawValue(mark->stage())) {
            if (mark->stageTarget())
                preferences.record(*rect, mark->isEnabled(), std::nullopt, *stage);
            for (int index : mark->targetIndexes())
                preferences.record(*rect, mark->isEnabled(), index, *stage);
        }
        // Outside the stage check, so a continue button without a valid stage still counts.
        // recordNextAction takes no enabled flag, hence the test here.
        if (mark->nextAction() && mark->isEnabled())
            preferences.recordNextAction(*rect);
    }
    return preferences;
}

QQuickItem *OnboardingTargetRegistry::itemWithIdentity(QQuickItem *within, const QString &identity) const
{
    if (!within)
        return nullptr;
    for (OnboardingTarget *mark : orderedMarks()) {
        QQuickItem *item = mark->item();
        // isAncestorOf is false for the item itself, hence the separate comparison.
        if ((item == within || within->isAncestorOf(item)) && item->isVisible()
            && mark->scrollIdentities().contains(identity))
            return item;
    }
    return nullptr;
}

QQuickItem *OnboardingTargets::find(QQuickItem *within, const QString &identity) const
{
    if (!within || !within->window())
        return nullptr;
    return OnboardingTargetRegistry::of(within->window())->itemWithIdentity(within, identity);
}
