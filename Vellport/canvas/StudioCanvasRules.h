#pragma once

// The rules of the center canvas: what it shows for the selected app, in a fixed order of precedence (no app,
// a missing project, the release run, the release summary, the all-in-one overview, the current step's screen
// under the stepper header), which stored record stands for a completed release, the screen of each step, the
// coach-mark scroll target and the addresses its actions open.

#include "StudioPipelineState.h"
#include "profiles/ProjectProfile.h"
#include "profiles/StudioStep.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

enum class CanvasContent { emptyState, unlinkedProject, pipelineRun, releaseSuccess, fullOverview, stepScreen };

struct CanvasLayout
{
    CanvasContent content = CanvasContent::emptyState;
    // The stepper header over the content (guided mode, no run or summary shown).
    bool showsStepperHeader = false;
};

// The screen of a step and how the canvas lays it out.
struct StepScreen
{
    // The QML type that draws it.
    QString name;
    // 24 points of padding above and below.
    bool verticallyPadded = false;
};

// One action of an onboarding stage, as far as scrolling to its target goes.
struct GuideActionTarget
{
    int targetIndex = 0;
    bool isScreenContinuation = false;
};

class StudioCanvasRules
{
public:
    static bool showsPipelineRun(const ProjectProfile &profile, const StudioPipelineState &pipeline);
    static bool showsReleaseSuccess(const ProjectProfile &profile, const StudioPipelineState &pipeline);
    static CanvasLayout layout(const std::optional<ProjectProfile> &profile, bool isProjectValid,
        bool isStudioUnifiedMode, const StudioPipelineState &pipeline);

    // The stored copy of the completed release among the profile's releases (same id), else the pipeline's
    // manifest; none without a completed release.
    static std::optional<ReleaseManifest> matchingReleaseRecord(
        const ProjectProfile &profile, const StudioPipelineState &pipeline);

    // None for `distributionSuccess`, which shows an empty area.
    static std::optional<StepScreen> stepScreen(StudioStep step);

    // The coach-mark target of an onboarding stage (raw value 0 to 6) with its action list: the action's
    // numbered target or the continue button when an action is shown (an index past the end stands for the
    // last action), else the stage's default control. None without a stage or an app.
    static std::optional<QString> guideScrollTargetID(std::optional<int> stage, std::optional<int> actionIndex,
        const QList<GuideActionTarget> &stageActions, bool hasProfile, bool isSparkleConfigured);
    // What the scroll task follows: target, step and app; a change restarts the task.
    static QString guideScrollTaskKey(
        const std::optional<QString> &targetID, StudioStep currentStep, const QUuid &profileID);

    // The profile's site address, only as an http or https address.
    static std::optional<QUrl> publishedWebsiteURL(const QString &siteURL);
    // The repository's releases page on the code-hosting service; none for an empty "owner/name".
    static std::optional<QUrl> gitHubReleasesURL(const QString &repoOwnerAndName);
};
