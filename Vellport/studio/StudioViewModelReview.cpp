// The release review and the hand-over to the pipeline: the checks raced against a time limit, the local test
// check, website publishing skipped for one release, and startRelease.

#include "StudioViewModel.h"
#include "analytics/MonitoringRecorder.h"
#include "foundation/VellportError.h"
#include "publishing/WebsitePublishingCheckout.h"
#include "publishing/WebsiteRepositoryInspector.h"
#include "tools/SigningCertificate.h"
#include "updates/ReleaseFeedFailure.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

namespace {

QString sentence(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

// What the review's checks found so far, shared by the checks and the time limit; whichever ends first ends the
// review, and the checks' later findings change nothing.
struct StudioViewModel::ReviewRace
{
    ReviewRace() { promise.start(); }
    void end(bool byChecks)
    {
        if (ended)
            return;
        ended = true;
        checksFinished = byChecks;
        // A tool still asked for the review is stopped: its answer would change nothing.
        cancel.cancel();
        promise.finish();
    }

    ReleaseReviewFindings findings;
    ReleaseReviewFindings::Phase phase = ReleaseReviewFindings::Phase::feedAndNotary;
    bool ended = false;
    bool checksFinished = false;
    CancellationSource cancel;
    QPromise<void> promise;
};

QCoro::Task<void> StudioViewModel::reviewRelease(ProjectProfile profile)
{
    if (m_skippedWebsiteProfileID == profile.id)
        setSkippedWebsiteProfileID(std::nullopt);
    // The source an earlier review read may be another app's, or out of date.
    forgetPreFlightSource();
    QPointer<StudioViewModel> self(this);
    auto checking = runReviewChecks(profile);
    const ReviewedCheck reviewed = co_await checking;
    if (self)
        publishReviewedCheck(reviewed);
}

QCoro::Task<StudioViewModel::ReviewedCheck> StudioViewModel::runReviewChecks(ProjectProfile profile)
{
    // A project moved or removed since the marks last looked is seen before anything is checked.
    checkProjectFolders();
    auto race = std::make_shared<ReviewRace>();
    QFuture<void> ended = race->promise.future();
    CancellationSource limit;
    performReviewChecks(profile, race);
    limitReview(race, limit.token());
    QPointer<StudioViewModel> self(this);
    co_await ended;
    limit.cancel();
    if (!self)
        co_return ReviewedCheck {};
    ReleaseReviewFindings findings = race->findings;
    if (!race->checksFinished) {
        findings.timedOutIn = race->phase;
        // A source the review did not read is none it can show; nothing the app had before stands in for it.
        if (!findings.source && projectFound(profile)) {
            const QString failure = QStringLiteral("The review’s %1 seconds ran out before the source was read.")
                                        .arg(reviewTimeLimit.count());
            findings.source = ReleaseReviewFindings::Source {std::nullopt, AppSourceSelection::workingCopy(), failure};
            setPreFlightSourceFailure(failure);
        }
    }
    co_return ReviewedCheck {ReleaseReviewBuilder::releaseCheck(reviewInput(profile, findings)), findings};
}

QCoro::Task<void> StudioViewModel::limitReview(std::shared_ptr<ReviewRace> race, CancellationToken cancel)
{
    std::shared_ptr<Clock> clock = m_environment.clock;
    try {
        auto waiting = clock->sleep(reviewTimeLimit, cancel);
        co_await waiting;
    } catch (const CancellationError &) {
        co_return;
    }
    race->end(false);
}

QCoro::Task<void> StudioViewModel::performReviewChecks(ProjectProfile profile, std::shared_ptr<ReviewRace> race)
{
    QPointer<StudioViewModel> self(this);
    const bool skipped = m_skippedWebsiteProfileID == profile.id;
    // The review asks what the release asks: with commit and push, of the one folder it publishes from, set or found.
    const ProjectProfile publishing
        = WebsitePublishingCheckout::publishingProfile(profile, m_environment.homeDirectory);

    // The update feed and the notary credentials, side by side.
    setReleaseReviewPhase(feedAndNotaryPhase);
    race->phase = ReleaseReviewFindings::Phase::feedAndNotary;
    std::optional<QCoro::Task<qint64>> feedCheck;
    if (!skipped && !profile.sparkle.appcastPath.isEmpty() && m_environment.nextAllowedBuild)
        feedCheck = m_environment.nextAllowedBuild(publishing);
    std::optional<QCoro::Task<NotaryTestState>> notaryCheck;
    if (profile.notarization.signingIdentity.contains(kDeveloperIDApplication))
        notaryCheck = m_signingVM->verifyNotaryCredentials(profile);
    // The GitHub release fails on its own when the tool is missing or signed out; the review says so beforehand.
    std::optional<QCoro::Task<GitHubReleaseEngine::Readiness>> gitHubCheck;
    if (profile.githubRelease.enabled && !profile.githubRelease.repoOwnerAndName.trimmed().isEmpty()
        && m_environment.gitHubReadiness)
        gitHubCheck = m_environment.gitHubReadiness(race->cancel.token());
    if (feedCheck) {
        ReleaseReviewFindings::Feed feed;
        try {
            feed.nextAllowedBuild = co_await *feedCheck;
        } catch (const ReleaseFeedFailure &failure) {
            feed.failure = sentence(failure);
            feed.failedAtWebsiteRepository = failure.kind() == ReleaseFeedFailure::Kind::websiteRepository;
        } catch (const std::exception &error) {
            feed.failure = sentence(error);
        }
        race->findings.feed = feed;
    }
    if (notaryCheck) {
        const NotaryTestState state = co_await *notaryCheck;
        if (!self)
            co_return;
        // A check that another one replaced meanwhile reports idle; the state then shown counts only when it
        // was made for this app and identity.
        race->findings.notary = state.isIdle() ? m_signingVM->notaryTestStatus(profile) : state;
    }
    if (gitHubCheck) {
        try {
            race->findings.gitHub = co_await *gitHubCheck;
            if (self)
                setGitHubCLIReadiness(race->findings.gitHub);
        } catch (const CancellationError &) {
            co_return;
        }
    }
    if (!self || race->ended)
        co_return;

    // The app source and the website repository, side by side.
    setReleaseReviewPhase(sourceAndWebsitePhase);
    race->phase = ReleaseReviewFindings::Phase::sourceAndWebsite;
    auto sourceReading = readAppSource(profile);
    // Set in Distribution or found in the output folder, the folder is published from a clone of its branch and read
    // alike, and what is read is the app's website status, with the folder it was read from; a found one that is no
    // repository root is refused from the settings alone.
    const std::optional<QString> found = foundWebsiteFolder(profile);
    std::optional<QCoro::Task<std::optional<WebsiteRepositoryStatus>>> websiteReading;
    if (!skipped && profile.webDeploy.gitCommitAndPush
        && (websiteRepositoryExists(profile) || (found && WebsiteRepositoryInspector::isRepositoryRoot(*found))))
        websiteReading = readWebsiteStatus(profile, race->cancel.token());
    const AppSourceReading source = co_await sourceReading;
    if (!self)
        co_return;
    // A project that is gone builds nothing: the scheme row names where it was, and no source row or summary says
    // otherwise (the choice made for the app is kept for when it is back). A source git gave no answer about is
    // said to be unread, never the working copy.
    const bool projectThere = projectFound(profile);
    if (projectThere)
        race->findings.source = ReleaseReviewFindings::Source {source.status, source.selection, source.failure};
    if (!race->ended) {
        m_preFlightMissingProject = projectThere ? QString() : projectPath(profile).value_or(QString());
        if (!projectThere)
            setPreFlightSource(std::nullopt, {}, source.selection);
        else if (source.failure)
            setPreFlightSourceFailure(*source.failure);
        else
            setPreFlightSource(source.status, source.branches, source.selection);
    }
    std::optional<WebsiteRepositoryStatus> website;
    if (websiteReading) {
        try {
            website = co_await *websiteReading;
        } catch (const CancellationError &) {
            co_return;
        }
    }
    if (!self)
        co_return;
    if (website) {
        race->findings.website = ReleaseReviewFindings::Website {website->publishingBranch, website->blocker,
            website->changedFileCount, website->excludedCommitCount, publishing.webDeploy.websiteRepoPath};
    }
    race->end(true);
}

QCoro::Task<ReleasePreFlightCheck> StudioViewModel::buildLocalTestCheck(ProjectProfile profile)
{
    checkProjectFolders();
    QPointer<StudioViewModel> self(this);
    std::optional<QString> xcodeProblem;
    try {
        auto validating = m_environment.validateXcode();
        co_await validating;
    } catch (const std::exception &error) {
        xcodeProblem = sentence(error);
    }
    if (!self)
        co_return ReleasePreFlightCheck {};
    m_localTestXcodeProblem = std::make_pair(profile.id, xcodeProblem);
    co_return ReleaseReviewBuilder::localTestCheck(reviewInput(profile, {}), xcodeProblem);
}

QCoro::Task<void> StudioViewModel::skipWebsitePublishingForRelease(ProjectProfile profile)
{
    if (m_isWebsiteRecoveryRunning || m_activeProfileID != profile.id)
        co_return;
    setWebsiteRecoveryRunning(true);
    setSkippedWebsiteProfileID(m_skippedWebsiteProfileID == profile.id ? std::nullopt : std::optional(profile.id));
    auto reviewing = reviewAfterRecovery(profile);
    co_await reviewing;
}

QCoro::Task<void> StudioViewModel::reviewAfterRecovery(ProjectProfile profile)
{
    QPointer<StudioViewModel> self(this);
    auto checking = runReviewChecks(profile);
    const ReviewedCheck reviewed = co_await checking;
    if (!self)
        co_return;
    publishReviewedCheck(reviewed);
    setWebsiteRecoveryRunning(false);
}

QCoro::Task<void> StudioViewModel::reviewWebsiteChanges(ProjectProfile profile)
{
    auto loading = m_websiteChangeReview->load(profile.webDeploy);
    co_await loading;
}

QCoro::Task<void> StudioViewModel::commitWebsiteChanges(ProjectProfile profile)
{
    if (m_isWebsiteRecoveryRunning)
        co_return;
    setWebsiteRecoveryRunning(true);
    QPointer<StudioViewModel> self(this);
    auto committing = m_websiteChangeReview->commit(profile.webDeploy);
    co_await committing;
    if (!self)
        co_return;
    auto refreshing = refreshWebsiteStatus(profile);
    co_await refreshing;
    if (!self)
        co_return;
    auto reviewing = reviewAfterRecovery(profile);
    co_await reviewing;
}

void StudioViewModel::setStartReleaseError(const QString &error)
{
    if (m_startReleaseError == error)
        return;
    m_startReleaseError = error;
    Q_EMIT startReleaseErrorChanged();
}

bool StudioViewModel::startRelease(const ProjectProfile &profile, ReleasePipeline &pipeline,
    const AppSourceSelection &selection, ReleasePipeline::Kind kind)
{
    // A refusal from an earlier press no longer applies.
    setStartReleaseError({});
    // Emptying the log would wipe the run in progress; the pipeline would ignore the start anyway.
    if (pipeline.isRunning())
        return false;
    const std::optional<QString> project = projectPath(profile);
    if (!project) {
        setStartReleaseError(QStringLiteral("Link ") + profile.appName
            + QStringLiteral(" to its Xcode project or workspace before shipping."));
        return false;
    }
    // The selected app can change while a review is open; its review, source and branch belong to its own app.
    const std::optional<ReleasePreFlightCheck> &check
        = kind == ReleasePipeline::Kind::localTestBuild ? m_localTestCheck : m_preFlightCheck;
    if (check && check->profileID && *check->profileID != profile.id) {
        setStartReleaseError(QStringLiteral("This release check was made for another app. Review ") + profile.appName
            + QStringLiteral(" again before shipping it."));
        return false;
    }
    // A release builds the source its review showed and the user confirmed: none shown is nothing to build, and a
    // source other than the one shown is not what was confirmed.
    if (kind == ReleasePipeline::Kind::release && check && !check->appSource) {
        setStartReleaseError(QStringLiteral("This review could not say which app source the release builds. Review ")
            + profile.appName + QStringLiteral(" again before shipping it."));
        return false;
    }
    if (kind == ReleasePipeline::Kind::release && check && *check->appSource != selection) {
        setStartReleaseError(QStringLiteral("The app source changed after this review. Review ") + profile.appName
            + QStringLiteral(" again before shipping it."));
        return false;
    }

    const Draft values = editorValues(profile);
    const QString scheme = releaseScheme(profile);
    m_environment.guides->closeDeveloperIDGuide();
    m_environment.guides->closeAppPasswordGuide();
    const std::shared_ptr<MonitoringRecorder> monitoring = pipeline.monitoring();
    if (monitoring && !profile.webDeploy.websiteRepoPath.isEmpty() && !profile.sparkle.appcastPath.isEmpty()
        && !profile.notarization.signingIdentity.isEmpty())
        monitoring->captureAllowed(QStringLiteral("project_setup_completed"), {});
    pipeline.clearLogs();
    setConsoleExpanded(true);

    ProjectProfile effective = profile;
    AppSourceSelection source = selection;
    if (kind == ReleasePipeline::Kind::localTestBuild) {
        effective.notarization.enabled = false;
        effective.webDeploy.websiteRepoPath.clear();
        effective.webDeploy.gitCommitAndPush = false;
        effective.sparkle.appcastPath.clear();
        source = AppSourceSelection::workingCopy();
    } else if (m_skippedWebsiteProfileID == profile.id) {
        effective.webDeploy.websiteRepoPath.clear();
        effective.webDeploy.gitCommitAndPush = false;
        effective.sparkle.appcastPath.clear();
        // Nor a folder found in the output folder: the release publishes from none.
        effective.webDeploy.publishingSkipped = true;
    }
    pipeline.start(
        *project, source, scheme, values.targetVersion, values.targetBuild, values.releaseNotesText, effective, kind);
    if (m_skippedWebsiteProfileID == profile.id)
        setSkippedWebsiteProfileID(std::nullopt);
    setStartReleaseError({});
    return true;
}
