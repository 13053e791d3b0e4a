#pragma once

// The onboarding guide's stages and its stored progress: the shared record that the guide keeps and the usage
// recorder receives when the guide moves on. The stages map onto the first six studio steps; the progress knows
// how the guide steps back and forth and how it is written as JSON.

#include "profiles/StudioStep.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

enum class OnboardingStage {
    addApp = 0,
    build,
    signing,
    dmg,
    notes,
    updates,
    distribute,
};

inline int rawValue(OnboardingStage stage)
{
    return static_cast<int>(stage);
}
// Any value outside 0 to 6 is no stage.
std::optional<OnboardingStage> onboardingStageFromRawValue(int rawValue);
// distributionSuccess and fullOverview have no stage.
std::optional<OnboardingStage> onboardingStageFromStudioStep(StudioStep step);
// The studio step a stage shows; none for addApp.
std::optional<StudioStep> studioStep(OnboardingStage stage);
// build gives addApp, ..., distribute gives updates; addApp has none.
std::optional<OnboardingStage> previousStage(OnboardingStage stage);
// The seven stages in raw-value order.
const QList<OnboardingStage> &allOnboardingStages();

struct OnboardingProgress
{
    OnboardingStage stage = OnboardingStage::addApp;
    std::optional<QUuid> profileID;
    bool isActive = false;
    bool isComplete = false;
    bool isReplay = false;

    bool operator==(const OnboardingProgress &) const = default;

    // Not at addApp; at build not in a replay that already follows an app.
    bool canGoBack() const;
    // Moves to the previous stage when it can; returns whether it could.
    bool goBack();
    // The next stage; distribute stays.
    void advance();
    // Inactive and complete; stage, app and replay flag stay.
    void complete();

    // {"stage", "profileID" (left out when absent), "isActive", "isComplete", "isReplay"}, compact.
    QByteArray toJson() const;
    // Nothing for data that is not that object: a missing or mistyped key, or a stage outside 0 to 6.
    static std::optional<OnboardingProgress> fromJson(const QByteArray &data);
};
