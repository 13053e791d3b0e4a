/*
 * Gives QML the negation of usesPrimaryTint, passing an action index of 0 or more through and a
 * negative one as nullopt.
 */
#include "StepContinueButtonStyle.h"

#include "GuideContinuationButtonModifier.h"

StepContinueButtonStyle::StepContinueButtonStyle(QObject *parent)
    : QObject(parent)
{
}

bool StepContinueButtonStyle::isProminent(int guideAction, bool isContinuationActive)
{
    return !GuideContinuationButtonModifier::usesPrimaryTint(
        guideAction >= 0 ? std::optional<int>(guideAction) : std::nullopt, isContinuationActive);
}
