#pragma once

// The eight steps of the studio, in the order the user goes through them; identified by raw value 1 to 8.

#include <QList>
#include <QString>
#include <optional>

enum class StudioStep {
    xcodeScheme = 1,
    codeSigning,
    dmgPresentation,
    releaseNotes,
    sparkle,
    githubRelease,
    distributionSuccess,
    fullOverview,
};

inline int rawValue(StudioStep step)
{
    return static_cast<int>(step);
}
std::optional<StudioStep> studioStepFromRawValue(int rawValue);
QList<StudioStep> allStudioSteps();

QString title(StudioStep step);
QString shortTitle(StudioStep step);
QString symbolName(StudioStep step);
