/*
 * Decides what the canvas shows and which targets and addresses it uses. The functions are static,
 * work on their arguments alone and keep nothing between calls, so the same input gives the same
 * answer. layout combines showsPipelineRun and showsReleaseSuccess into one content, and the other
 * functions turn a step, an onboarding stage or a text into a value, with nullopt where there is
 * nothing to show or open.
 */
#include "StudioCanvasRules.h"

#include "StudioProfileValues.h"

namespace {

const QString codeHostingWebAddress = QStringLiteral("https://github.com/");

} // namespace

bool StudioCanvasRules::showsPipelineRun(const ProjectProfile &profile, const StudioPipelineState &pipeline)
{
    // Tested first so that a run or an error belonging to another app never takes over this app's
    // canvas.
    if (!pipeline.isRunOf(profile.appName))
        return false;
    // A failed run keeps the run view; a cancelled one gives the normal content back.
    return pipeline.isRunning || (pipeline.errorMessage && !pipeline.isCancelled);
}

bool StudioCanvasRules::showsReleaseSuccess(const ProjectProfile &profile, const StudioPipelineState &pipeline)
{
    return pipeline.isRunOf(profile.appName) && pipeline.hasCompletedReleaseOf(profile.appName);
}

CanvasLayout StudioCanvasRules::layout(const std::optional<ProjectProfile> &profile, bool isProjectValid,
    bool isStudioUnifiedMode, const StudioPipelineState &pipeline)
{
    if (!profile)
        return {CanvasContent::emptyState, false};
    // Comes before the pipeline is looked at, so a missing project hides even a run in progress.
    if (!isProjectValid)
        return {CanvasContent::unlinkedProject, false};
    const bool run = showsPipelineRun(*profile, pipeline);
    const bool success = showsReleaseSuccess(*profile, pipeline);
    // Each of the run, success and unified returns below makes this false, so the header appears
    // with stepScreen alone.
    const bool header = !isStudioUnifiedMode && !run && !success;
    // The run is tested before the success: when both hold, the run is shown.
    if (run)
        return {CanvasContent::pipelineRun, header};
    if (success)
        return {CanvasContent::releaseSuccess, header};
    if (isStudioUnifiedMode)
        return {CanvasContent::fullOverview, header};
    return {CanvasContent::stepScreen, header};
}

std::optional<ReleaseManifest> StudioCanvasRules::matchingReleaseRecord(
    const ProjectProfile &profile, const StudioPipelineState &pipeline)
{
    if (!pipeline.completedManifest)
        return std::nullopt;
    // The stored copy wins because the store keeps following the website publication there, while
    // the pipeline's manifest stays as it was when the run completed.
    if (auto stored = StudioProfileValues::storedRelease(profile, pipeline.completedManifest->id()))
        return stored;
    return pipeline.completedManifest;
}

std::optional<StepScreen> StudioCanvasRules::stepScreen(StudioStep step)
{
    switch (step) {
    case StudioStep::xcodeScheme:
        return StepScreen {QStringLiteral("BuildStepView"), true};
    case StudioStep::codeSigning:
        return StepScreen {QStringLiteral("SigningStepView"), true};
    case StudioStep::dmgPresentation:
        return StepScreen {QStringLiteral("DMGStepView"), false};
    case StudioStep::releaseNotes:
        return StepScreen {QStringLiteral("ReleaseNotesStepView"), false};
    case StudioStep::sparkle:
        return StepScreen {QStringLiteral("SparkleStepView"), true};
    case StudioStep::githubRelease:
        return StepScreen {QStringLiteral("GitHubReleaseStepView"), true};
    case StudioStep::distributionSuccess:
        return std::nullopt;
    case StudioStep::fullOverview:
        return StepScreen {QStringLiteral("StudioFullOverviewView"), false};
    }
    // Reached only by a value outside the listed steps; without a default case the compiler can
    // warn when a new step is left out.
    return std::nullopt;
}

std::optional<QString> StudioCanvasRules::guideScrollTargetID(std::optional<int> stage, std::optional<int> actionIndex,
    const QList<GuideActionTarget> &stageActions, bool hasProfile, bool isSparkleConfigured)
{
    if (!stage || !hasProfile)
        return std::nullopt;
    // An empty list must skip this block: its upper bound would be -1, below the lower bound 0,
    // which std::clamp doesn't allow. With three actions, index 7 becomes 2.
    if (actionIndex && !stageActions.isEmpty()) {
        // The guide never hands a negative index; one is read as the first action.
        const qsizetype index = std::clamp<qsizetype>(*actionIndex, 0, stageActions.size() - 1);
        const GuideActionTarget &action = stageActions.at(index);
        if (action.isScreenContinuation)
            return QStringLiteral("guide-next-action");
        // The number is the action's own targetIndex, not its place in the list: stage 2 with
        // targetIndex 1 gives "guide-action-2-1".
        return QStringLiteral("guide-action-%1-%2").arg(*stage).arg(action.targetIndex);
    }
    switch (*stage) {
    case 1:
        return QStringLiteral("guide-build-scheme");
    case 2:
        return QStringLiteral("guide-signing-credentials");
    case 3:
        return QStringLiteral("guide-dmg-artwork");
    case 4:
        return QStringLiteral("guide-notes-editor");
    case 5:
        return isSparkleConfigured ? QStringLiteral("guide-updates-verified") : QStringLiteral("guide-updates-setup");
    case 6:
        return QStringLiteral("guide-distribute-website");
    // Stage 0 has no default control, so it gets a target only while an action is shown.
    default:
        return std::nullopt;
    }
}

QString StudioCanvasRules::guideScrollTaskKey(
    const std::optional<QString> &targetID, StudioStep currentStep, const QUuid &profileID)
{
    // Without a target the key starts with the hyphen, and the step and app still tell it from
    // others.
    return targetID.value_or(QString()) + QLatin1Char('-') + QString::number(rawValue(currentStep)) + QLatin1Char('-')
        + profileID.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUrl> StudioCanvasRules::publishedWebsiteURL(const QString &siteURL)
{
    const QUrl url(siteURL, QUrl::StrictMode);
    // A bare "example.com" parses as a valid relative path with no host, so the host test is what
    // turns it away.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url;
}

std::optional<QUrl> StudioCanvasRules::gitHubReleasesURL(const QString &repoOwnerAndName)
{
    if (repoOwnerAndName.isEmpty())
        return std::nullopt;
    // Strict parsing makes an address with characters a URL can't hold invalid instead of quietly
    // repairing it.
    const QUrl url(codeHostingWebAddress + repoOwnerAndName + QStringLiteral("/releases"), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}
