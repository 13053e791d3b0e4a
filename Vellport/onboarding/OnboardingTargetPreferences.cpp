/*
 * Collects the rectangles the guide may point at and picks the ones for a stage's current action.
 * Recording and merging only append, so each list keeps its order of arrival. Reading goes from
 * narrow to wide: spotlightAnchors asks actionAnchors first and falls back to stageAnchors when
 * that comes back empty.
 */
#include "OnboardingTargetPreferences.h"

#include "OnboardingGuideAction.h"

void OnboardingTargetPreferences::record(
    const QRectF &anchor, bool isEnabled, std::optional<int> targetIndex, OnboardingStage stage)
{
    if (!isEnabled)
        return;
    if (targetIndex)
        actions[stage][*targetIndex].append(anchor);
    else
        stages[stage].append(anchor);
}

void OnboardingTargetPreferences::recordNextAction(const QRectF &anchor)
{
    nextActions.append(anchor);
}

void OnboardingTargetPreferences::merge(const OnboardingTargetPreferences &next)
{
    for (auto stage = next.stages.cbegin(); stage != next.stages.cend(); ++stage)
        stages[stage.key()].append(stage.value());
    for (auto stage = next.actions.cbegin(); stage != next.actions.cend(); ++stage) {
        QMap<int, QList<QRectF>> &held = actions[stage.key()];
        for (auto action = stage.value().cbegin(); action != stage.value().cend(); ++action)
            held[action.key()].append(action.value());
    }
    nextActions.append(next.nextActions);
}

QList<QRectF> OnboardingTargetPreferences::stageAnchors(OnboardingStage stage) const
{
    return stages.value(stage);
}

QList<QRectF> OnboardingTargetPreferences::actionAnchors(OnboardingStage stage, int actionIndex) const
{
    const OnboardingGuideAction &action = OnboardingGuideAction::clampedAction(stage, actionIndex);
    // Decided before the target lookup, because a continuation carries target index 0 and would
    // otherwise match an ordinary control registered as target 0.
    if (action.isScreenContinuation)
        return nextActions;
    const auto registered = actions.constFind(stage);
    if (registered != actions.constEnd()) {
        const auto group = registered->constFind(action.targetIndex);
        if (group != registered->constEnd())
            return *group;
    }
    // A screen that marks only the stage: its anchors in order stand for the numbered targets.
    const QList<QRectF> anchors = stageAnchors(stage);
    // With anchors A, B and C, target 2 leaves just C; target 4 is capped at 3 and leaves an empty
    // list, which spotlightAnchors turns into all three.
    return anchors.mid(std::min<qsizetype>(action.targetIndex, anchors.size()));
}

QList<QRectF> OnboardingTargetPreferences::spotlightAnchors(OnboardingStage stage, int actionIndex) const
{
    const QList<QRectF> anchors = actionAnchors(stage, actionIndex);
    return anchors.isEmpty() ? stageAnchors(stage) : anchors;
}
