/*
 * Turns a stage and an action index into the card's texts and button choices, without holding any
 * state. Titles and instructions come from OnboardingGuideAction's table through its clamped
 * lookup, so an index outside the stage's list still finds an action. Stage names and the two
 * templates go through VellportLocalization.
 */
#include "OnboardingCoachmarkContent.h"

#include "OnboardingGuideAction.h"
#include "profiles/VellportLocalization.h"

QString OnboardingCoachmarkContent::shortTitle(OnboardingStage stage)
{
    switch (stage) {
    case OnboardingStage::addApp:
        return VellportLocalization::string(QStringLiteral("Add App"));
    case OnboardingStage::build:
        return VellportLocalization::string(QStringLiteral("Build"));
    case OnboardingStage::signing:
        return VellportLocalization::string(QStringLiteral("Signing"));
    case OnboardingStage::dmg:
        return VellportLocalization::string(QStringLiteral("DMG"));
    case OnboardingStage::notes:
        return VellportLocalization::string(QStringLiteral("Notes"));
    case OnboardingStage::updates:
        return VellportLocalization::string(QStringLiteral("Updates"));
    case OnboardingStage::distribute:
        return VellportLocalization::string(QStringLiteral("Distribute"));
    }
    // Reached only by a value that matches no case; the caller then gets an empty name.
    return {};
}

QString OnboardingCoachmarkContent::progressText(OnboardingStage stage, int actionIndex)
{
    // For build, which has four actions, index 1 reads "Build · 2 of 4". Widening to qint64 before
    // adding 1 keeps the largest int from overflowing.
    return VellportLocalization::string(QStringLiteral("%1 · %2 of %3"))
        .arg(shortTitle(stage))
        .arg(qint64(actionIndex) + 1)
        .arg(qint64(OnboardingGuideAction::actions(stage).size()));
}

QString OnboardingCoachmarkContent::title(OnboardingStage stage, int actionIndex)
{
    return OnboardingGuideAction::clampedAction(stage, actionIndex).title;
}

QString OnboardingCoachmarkContent::instruction(OnboardingStage stage, int actionIndex)
{
    return OnboardingGuideAction::clampedAction(stage, actionIndex).instruction;
}

QString OnboardingCoachmarkContent::accessibilityLabel(OnboardingStage stage, int actionIndex)
{
    return VellportLocalization::string(QStringLiteral("Vellport guide: %1")).arg(title(stage, actionIndex));
}

bool OnboardingCoachmarkContent::showsNext(OnboardingStage stage, int actionIndex, bool hasNextAction)
{
    // An index past the end counts as the last action, which is the continuation in every stage
    // but addApp, so Next stays hidden there.
    return stage != OnboardingStage::addApp
        && !OnboardingGuideAction::clampedAction(stage, actionIndex).isScreenContinuation && hasNextAction;
}

bool OnboardingCoachmarkContent::showsUseSelectedApp(OnboardingStage stage, bool hasUseSelectedApp)
{
    return stage == OnboardingStage::addApp && hasUseSelectedApp;
}
