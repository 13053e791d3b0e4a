#pragma once

// The bounds of the controls the onboarding guide can point at, as collected from a window: grouped by stage
// (marked without a target index), by stage and target index, and the continue buttons of the screen on show.
// Rectangles are in the coordinate space of whoever collected them, in registration order. Also the choice of
// the rectangles the coach mark spotlights for a stage's current action.

#include "onboarding/OnboardingProgress.h"

#include <QList>
#include <QMap>
#include <QRectF>
#include <optional>

struct OnboardingTargetPreferences
{
    QMap<OnboardingStage, QList<QRectF>> stages;
    QMap<OnboardingStage, QMap<int, QList<QRectF>>> actions;
    QList<QRectF> nextActions;

    // A marked control: appended under the stage, or under the stage and the target index; nothing when not
    // enabled.
    void record(const QRectF &anchor, bool isEnabled, std::optional<int> targetIndex, OnboardingStage stage);
    // A continue button; not tied to a stage.
    void recordNextAction(const QRectF &anchor);
    // `next` after what is held, key by key.
    void merge(const OnboardingTargetPreferences &next);

    // The stage's own anchors, or none.
    QList<QRectF> stageAnchors(OnboardingStage stage) const;
    // The current action's anchors: the continue buttons for a continuation, else the anchors registered for the
    // action's target index, else the stage's anchors without their first `targetIndex` ones. The index past
    // the end stands for the last action.
    QList<QRectF> actionAnchors(OnboardingStage stage, int actionIndex) const;
    // What the coach mark spotlights: the action's anchors when there are any, else the stage's.
    QList<QRectF> spotlightAnchors(OnboardingStage stage, int actionIndex) const;

    bool operator==(const OnboardingTargetPreferences &) const = default;
};
