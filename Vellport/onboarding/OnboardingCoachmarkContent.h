#pragma once

// What the coach-mark card says and which of its buttons it shows, for a stage and an action index. The card
// reads the current action clamped to the stage's list, while its progress line counts the index as given.

#include "onboarding/OnboardingProgress.h"

#include <QString>

class OnboardingCoachmarkContent
{
public:
    // "Add App", "Build", "Signing", "DMG", "Notes", "Updates", "Distribute".
    static QString shortTitle(OnboardingStage stage);
    // "<short title> · <index + 1> of <count>".
    static QString progressText(OnboardingStage stage, int actionIndex);
    static QString title(OnboardingStage stage, int actionIndex);
    static QString instruction(OnboardingStage stage, int actionIndex);
    // "Vellport guide: <title>".
    static QString accessibilityLabel(OnboardingStage stage, int actionIndex);
    // Not at add app, not on a continuation (the screen's own button continues), and only with an action.
    static bool showsNext(OnboardingStage stage, int actionIndex, bool hasNextAction);
    // Only at add app, and only with an action.
    static bool showsUseSelectedApp(OnboardingStage stage, bool hasUseSelectedApp);
};
