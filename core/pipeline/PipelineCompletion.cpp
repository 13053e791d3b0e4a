// How a release run ends: completed, failed or cancelled; and the usage analytics of the run.

#include "PipelineRun.h"
#include "analytics/MonitoringRecorder.h"
#include "foundation/Sentences.h"
#include "profiles/ReleaseNotificationEvent.h"

#include <QUrl>
#include <QUuid>

namespace {

// What a run that stops or fails after a public step leaves public: the GitHub release, as far as GitHub answered,
// and a website push that landed, or may have; empty when nothing. Follows the run's own words (a tool's, often) as
// sentences.
QString publicLeftBehind(const PipelineRun &run, bool cancelled)
{
    const bool landed = run.websitePushLanded->load();
    const bool partly = !run.websitePushNotReached.isEmpty() || !run.websitePushNotConfirmed.isEmpty();
    QString left;
    if (run.gitHubHolding) {
        left = QStringLiteral("The GitHub release ") + run.gitHubTag + gitHubReleaseHoldingClause(*run.gitHubHolding);
        if (landed || run.websiteDeployed || run.websitePushUnconfirmed)
            left += QLatin1Char('.');
        else if (cancelled)
            left += QStringLiteral(", but the website update was stopped before it finished.");
        else
            left += QStringLiteral(", but the website was not updated.");
    }
    // One next step, once: the history's Check now asks the branch again.
    const QString askedInHistory = QStringLiteral(
        " stays in the release history, where Check now asks the website's publishing branch whether it holds it.");
    if (run.websitePushUnconfirmed && cancelled) {
        // Stopped while git pushed, and no address seen holding the release right after: not known either way.
        left = joinedAsSentences(left,
            QStringLiteral("Whether the website took the release ") + run.gitHubTag
                + QStringLiteral(" is not confirmed: it") + askedInHistory);
    } else if (run.websitePushUnconfirmed) {
        // The deployer's own sentence said which address could not tell whether it took the release.
        left = joinedAsSentences(left, QStringLiteral("The release ") + run.gitHubTag + askedInHistory);
    } else if (landed && partly && !cancelled) {
        // The deployer's own sentence said which addresses took a push that reached only some, and what brings the
        // others up: the history's part is added alone.
        left = joinedAsSentences(
            left, QStringLiteral("The release ") + run.gitHubTag + QStringLiteral(" stays in the release history."));
    } else if (landed) {
        // A stop says nothing of the addresses by itself: those seen holding the release are named, and those not seen
        // holding it after them; "the website" only when every address took it.
        const QString took = partly && !run.websitePushReached.isEmpty()
            ? run.websitePushReached.join(QStringLiteral(" and "))
            : QStringLiteral("The website");
        left = joinedAsSentences(left,
            took + QStringLiteral(" had already taken the release ") + run.gitHubTag
                + QStringLiteral(", which stays in the release history."));
        left = joinedAsSentences(
            left, WebsitePublication::notReachedSentence(run.websitePushNotReached, run.websitePushNotConfirmed));
    }
    return left;
}

} // namespace

bool PipelineManager::isCancellationMessage(const std::optional<QString> &message)
{
    return message && message->startsWith(cancelledByUserSentence());
}

QString PipelineManager::cancelledByUserSentence()
{
    return QStringLiteral("Pipeline cancelled by user.");
}

void PipelineManager::completeRun(
    PipelineRun &run, const QString &diskImage, const AppInfo &app, const DeploymentArtifacts &artifacts)
{
    const ProjectProfile &profile = run.profile;
    const double elapsed = m_environment.clock->now() - run.startTime;
    const QString seconds = QString::asprintf("%.1f", elapsed);
    appendLog(QLatin1Char('\n') + pipelineSeparatorLine());
    if (artifacts.websitePublication) {
        appendLog(profile.appName + QStringLiteral(" uploaded in ") + seconds
            + QStringLiteral("s. The website should update in a few minutes."));
    } else {
        appendLog(QStringLiteral("Successfully packaged ") + profile.appName + QStringLiteral(" in ") + seconds
            + QStringLiteral("s!"));
    }
    appendLog(QStringLiteral("DMG:   ") + diskImage);
    appendLog(QStringLiteral("Notes: ") + (run.notesURL.isEmpty() ? QStringLiteral("Not saved") : run.notesURL));
    appendLog(pipelineSeparatorLine());

    const ReleaseManifest manifest = releaseRecord(run, diskImage, app, artifacts);

    reportReleaseCompleted(artifacts.websitePublication.has_value());
    if (artifacts.githubPublicationSucceeded == false) {
        const ReleaseNotificationEvent event {
            profile.id, manifest.id(), profile.appName, app.version, ReleaseNotificationEvent::Outcome::failed};
        m_environment.notifications->post(ReleaseNotificationEvent::notificationName(), QVariant::fromValue(event));
    }
    setCompletedManifest(manifest, run.isLocalTestBuild());
    // A test build is no release: its record stays with the run, whose view and summary show it, and what follows
    // shipped releases (the app's history, the editor's next version and build, the guide) never hears of it.
    if (!run.isLocalTestBuild())
        m_environment.notifications->post(AppNotificationName::releaseCompleted, QVariant::fromValue(manifest));
    settleKeptRelease(run, std::nullopt);
    if (m_sounds->isApplicationActive())
        m_sounds->play(QStringLiteral("Glass"));
}

ReleaseManifest PipelineManager::releaseRecord(
    const PipelineRun &run, const QString &diskImage, const AppInfo &app, const DeploymentArtifacts &artifacts) const
{
    ReleaseManifest manifest;
    manifest.appName = run.profile.appName;
    manifest.version = app.version;
    manifest.buildNumber = app.build;
    manifest.releaseDate = m_environment.clock->now();
    manifest.dmgURL = QUrl::fromLocalFile(diskImage);
    manifest.dmgFileSize = artifacts.dmgSize;
    manifest.sparkleSignature = artifacts.sparkleSignature;
    manifest.releaseNotes = run.notesText;
    if (!run.notesURL.isEmpty())
        manifest.notesURL = QUrl::fromLocalFile(run.notesURL);
    manifest.websitePublication = artifacts.websitePublication;
    manifest.monitoringReleaseID = m_monitoringReleaseID;
    manifest.wasNotarized = artifacts.wasNotarized;
    manifest.githubPublicationSucceeded = artifacts.githubPublicationSucceeded;
    manifest.githubReleaseAlreadyExisted = artifacts.githubReleaseAlreadyExisted;
    return manifest;
}

void PipelineManager::failRun(PipelineRun &run, std::exception_ptr error)
{
    const auto running = std::find_if(
        m_steps.cbegin(), m_steps.cend(), [](const PipelineStep &step) { return step.status == StepStatus::running; });
    const QString stage = running != m_steps.cend() ? running->id : QStringLiteral("preflight");
    reportReleaseFinished(QStringLiteral("failed"), error, stage);

    const QString text = joinedAsSentences(describePipelineError(error), publicLeftBehind(run, false));
    appendLog(QStringLiteral("Error: ") + text, true);
    setErrorMessage(text);
    const ReleaseNotificationEvent event {run.profile.id,
        m_monitoringReleaseID.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()),
        run.profile.appName, run.version.value_or(QString()), ReleaseNotificationEvent::Outcome::failed};
    m_environment.notifications->post(ReleaseNotificationEvent::notificationName(), QVariant::fromValue(event));
    failCurrentStep(text);
    settleKeptRelease(run, UnfinishedGitHubRelease::RunEnd::failed);
    if (m_sounds->isApplicationActive())
        m_sounds->play(QStringLiteral("Basso"));
}

void PipelineManager::cancelRun(PipelineRun &run)
{
    reportReleaseFinished(QStringLiteral("cancelled"), nullptr, std::nullopt);
    const QString leftBehind = publicLeftBehind(run, true);
    const QString text = joinedAsSentences(cancelledByUserSentence(), leftBehind);
    appendLog(text, true);
    setErrorMessage(text);
    failCurrentStep(joinedAsSentences(QStringLiteral("Cancelled"), leftBehind));
    settleKeptRelease(run, UnfinishedGitHubRelease::RunEnd::stopped);
}

void PipelineManager::failCurrentStep(const QString &message)
{
    if (m_currentStepIndex < 0 || m_currentStepIndex >= m_steps.size())
        return;
    QList<PipelineStep> steps = m_steps;
    steps[m_currentStepIndex].status = StepStatus::failed;
    steps[m_currentStepIndex].message = message;
    setSteps(std::move(steps));
}

// Usage analytics.

std::optional<QString> PipelineManager::reportReleaseStarted(const ProjectProfile &profile)
{
    return m_monitoring->releaseStarted(profile);
}

void PipelineManager::reportStageStarted(const QString &stage)
{
    m_monitoring->stageStarted(stage);
}

void PipelineManager::reportStageCompleted(const QString &stage, const QString &outcome)
{
    m_monitoring->stageCompleted(stage, outcome);
}

void PipelineManager::reportReleaseFinished(
    const QString &outcome, std::exception_ptr error, const std::optional<QString> &stage)
{
    m_monitoring->finishRelease(m_monitoringReleaseID, outcome, error, stage);
}

void PipelineManager::reportReleaseCompleted(bool uploaded)
{
    m_monitoring->releaseCompleted(m_monitoringReleaseID, uploaded);
}
