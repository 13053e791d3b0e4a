#pragma once

// The onboarding guide's stages and its stored progress: the shared record that the guide keeps and the usage
// recorder receives when the guide moves on.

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

struct OnboardingProgress
{
    OnboardingStage stage = OnboardingStage::addApp;
    std::optional<QUuid> profileID;
    bool isActive = false;
    bool isComplete = false;
    bool isReplay = false;

    bool operator==(const OnboardingProgress &) const = default;
};
