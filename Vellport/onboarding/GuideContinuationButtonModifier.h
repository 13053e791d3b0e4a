#pragma once

// The style of a step screen's continue button while the onboarding guide is about: a plain bordered button
// tinted with the primary colour while the guide points at an earlier action of the screen, so the coach mark's
// target stands out, and the prominent accent button otherwise (no guide, or the guide points at the button).

#include <QString>
#include <optional>

class GuideContinuationButtonModifier
{
public:
    // "bordered" or "prominent", as StudioButton.buttonStyle takes them.
    static QString buttonStyle(std::optional<int> guideAction, bool isContinuationActive)
    {
        return usesPrimaryTint(guideAction, isContinuationActive) ? QStringLiteral("bordered")
                                                                  : QStringLiteral("prominent");
    }
    static bool usesPrimaryTint(std::optional<int> guideAction, bool isContinuationActive)
    {
        return guideAction.has_value() && !isContinuationActive;
    }
};
