// Stages 4 to 6: notarization, the update feed and the deployment to the website and GitHub.

#include "PipelineRun.h"
#include "ReleaseFileNames.h"
#include "foundation/Utf8Text.h"
#include "foundation/VellportError.h"
#include "profiles/ByteCountText.h"
#include "publishing/GitHubReleaseEngine.h"
#include "publishing/WebDeployer.h"
#include "publishing/WebsitePushIncomplete.h"
#include "publishing/WebsitePushStopped.h"
#include "updates/ReleaseFeedValidator.h"
#include "updates/SparkleAutoResolver.h"
#include "updates/SparkleEngine.h"
#include "updates/WebsiteFeedPaths.h"

#include <QBuffer>
#include <QFileInfo>

namespace {

qint64 diskImageSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

const QString kLocalTestingMode = QStringLiteral("Notarization skipped (Local testing mode)");
const QString kDevelopmentIdentity = QStringLiteral("Notarization skipped (Development identity)");
const QString kSkippedForRelease = QStringLiteral("Skipped for this release");

} // namespace

// Named, not anonymous: the deployment stage's coroutine frame holds it.
namespace PipelineDeploymentStagesDetail {

// What the website is given of a release.
struct WebsiteRelease
{
    WebDeployConfig config;
    QString download;
    std::optional<QByteArray> icon;
};

// The website's part of the release, once the feed file the update-feed stage changed is known to carry exactly this
// release.
WebsiteRelease websiteRelease(ReleaseEngines &engines, const ProjectProfile &profile, const AppInfo &app,
    const ResolvedDeliveryConfig &delivery, const DeploymentArtifacts &artifacts)
{
    WebsiteRelease website {
        profile.webDeploy, releaseDownloadAddress(delivery.downloadURLPattern, profile.appName), std::nullopt};
    website.config.websiteRepoPath = delivery.websiteRepoURL;
    const QImage image = engines.resolveIcon(profile.sourceProjectPath, profile.appName, profile.outputDirectory);
    if (!image.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") && !png.isEmpty())
            website.icon = png;
    }
    if (!artifacts.sparkleSignature)
        throw makeVellportError(QStringLiteral("Missing Sparkle signature; upload stopped."));
    QString reason;
    const std::optional<QString> feed = readUtf8File(delivery.appcastURL, &reason);
    if (!feed) {
        throw makeVellportError(QStringLiteral("The update feed ") + delivery.appcastURL
            + QStringLiteral(" could not be read: ") + reason + QLatin1Char('.'));
    }
    ReleaseFeedValidator::requireMatchingItem(*feed, app.version, app.build, website.download,
        *artifacts.sparkleSignature, QString::number(artifacts.dmgSize));
    return website;
}

} // namespace PipelineDeploymentStagesDetail

using PipelineDeploymentStagesDetail::WebsiteRelease;
using PipelineDeploymentStagesDetail::websiteRelease;

QCoro::Task<DeploymentArtifacts> PipelineManager::runDeploymentStages(PipelineRun &run, QString diskImage, AppInfo app)
{
    // What the clean-up needs, should this object be gone by then.
    const std::shared_ptr<ReleaseEngines> engines = m_engines;
    std::optional<WebsitePublishingCheckout> checkout;
    DeploymentArtifacts artifacts;
    std::exception_ptr failure;
    try {
        const qint64 measured = diskImageSize(diskImage);
        updateStep(QStringLiteral("dmg"), StepStatus::succeeded,
            fileName(diskImage) + QStringLiteral(" (") + ByteCountText::file(measured) + QLatin1Char(')'));
        checkCancelled(run);

        auto notarizing = notarizationStage(run, diskImage);
        artifacts.wasNotarized = co_await notarizing;
        checkCancelled(run);

        artifacts.dmgSize = diskImageSize(diskImage);
        auto feeding = feedStage(run, diskImage, app, artifacts, checkout);
        const std::optional<ResolvedDeliveryConfig> delivery = co_await feeding;
        checkCancelled(run);

        auto deploying = deployStage(run, diskImage, app, delivery, artifacts, checkout);
        co_await deploying;
    } catch (...) {
        failure = std::current_exception();
    }
    // The temporary clone of the publishing branch goes on every path.
    if (checkout)
        engines->removeWebsiteCheckout(*checkout);
    if (failure)
        std::rethrow_exception(failure);
    co_return artifacts;
}

QCoro::Task<std::optional<ResolvedDeliveryConfig>> PipelineManager::feedStage(PipelineRun &run, QString diskImage,
    AppInfo app, DeploymentArtifacts &artifacts, std::optional<WebsitePublishingCheckout> &checkout)
{
    const ProjectProfile &profile = run.effectiveProfile;
    appendLog(QStringLiteral("\n[5/6] Sparkle Distribution Feed"));
    if (run.isLocalTestBuild()) {
        // A test build stays on this Mac: no signature, no feed item, no website folder touched.
        appendLog(QStringLiteral("   \u21B7 Sparkle feed skipped (Local test build)"));
        updateStep(QStringLiteral("sparkle"), StepStatus::skipped, QStringLiteral("Local test build"));
        co_return std::nullopt;
    }
    updateStep(QStringLiteral("sparkle"), StepStatus::running, QStringLiteral("Resolving website & feed..."));

    // The resolver is asked with the website folder as the profile sets it, so its line says how the folder was
    // chosen, and names the user's folder, not the copy the release is written into.
    ProjectProfile resolving = profile;
    resolving.webDeploy.websiteRepoPath = run.websiteFolderSetting;
    std::optional<SparkleAutoResolver::PublishingCopy> copy;
    if (profile.webDeploy.gitCommitAndPush && !profile.webDeploy.websiteRepoPath.isEmpty()) {
        auto preparing = engine(m_engines->prepareWebsiteCheckout(profile.webDeploy, run.cancel));
        checkout = co_await preparing;
        const QString branch
            = profile.webDeploy.gitBranch.isEmpty() ? QStringLiteral("main") : profile.webDeploy.gitBranch;
        appendLog(QStringLiteral("   Success: Loaded website publishing branch '") + branch
            + QStringLiteral("' without changing the local website checkout"));
        copy = SparkleAutoResolver::PublishingCopy {checkout->sourceDirectory, checkout->directory};
    }
    // The feed the release publishes, read from what it is written into (the branch's files, in a copy), is refused
    // as the preflight refused the folder's, before anything is created, signed or written.
    requirePublishableFeed(
        SparkleAutoResolver(ProcessRunner(), m_environment.homeDirectory).releaseFeed(resolving, copy));
    auto resolvingDelivery
        = engine(m_engines->resolveDelivery(resolving, copy, logInbox()->callback(QStringLiteral("   "))));
    const std::optional<ResolvedDeliveryConfig> delivery = co_await resolvingDelivery;

    if (!delivery) {
        // A website that is there, or configured, and is not published to ends the run: never a success without it.
        if (copy || SparkleAutoResolver(ProcessRunner(), m_environment.homeDirectory).repositoryFolder(resolving))
            throw makeVellportError(SparkleAutoResolver::noPublicAppcastSentence);
        if (!profile.webDeploy.websiteRepoPath.isEmpty())
            throw makeVellportError(WebsitePublishingCheckout::folderNotFoundSentence);
        if (!profile.sparkle.appcastPath.isEmpty()) {
            throw makeVellportError(QStringLiteral("Sparkle updates are configured, but Vellport could not find the "
                                                   "website repository to publish the appcast and DMG."),
                404);
        }
        if (profile.webDeploy.publishingSkipped) {
            appendLog(QStringLiteral("   \u21B7 Sparkle feed skipped (Website publishing skipped for this release)"));
            updateStep(QStringLiteral("sparkle"), StepStatus::skipped, kSkippedForRelease);
            co_return std::nullopt;
        }
        appendLog(QStringLiteral("   \u21B7 Sparkle feed skipped (No website repository configured)"));
        updateStep(QStringLiteral("sparkle"), StepStatus::skipped, QStringLiteral("No website repo found"));
        co_return std::nullopt;
    }
    if (!profile.sparkle.appcastPath.isEmpty()) {
        const QString expected = embeddedFeedAddress(profile);
        // The address as it is written, escapes kept: a site path with "%20" is the same address as the app's.
        const QString resolved = delivery->publicAppcastURL.toString(QUrl::FullyEncoded);
        if (expected != resolved)
            throw makeVellportError(SparkleAutoResolver::appFeedAddressDiffersSentence(expected, resolved));
        if (!profile.webDeploy.gitCommitAndPush) {
            throw makeVellportError(QStringLiteral(
                "Sparkle updates are configured, but automatic website publishing is off. Enable Git commit and push "
                "so Vellport can publish and verify the appcast, or distribute the release manually."));
        }
    }

    // The key whose public half the archive put into the app.
    auto signing = engine(m_engines->signUpdate(
        diskImage, updateSigningKeyPath(profile), run.buildURL, logInbox()->callback(), run.cancel));
    const SparkleSignResult signature = co_await signing;
    // The item goes into the repository's own feed file, never through a link to another one.
    websiteWritePath(delivery->websiteRepoURL, websiteAppcastPath(profile.webDeploy));
    m_engines->insertAppcastItem(delivery->appcastURL, profile.appName, app.version, app.build,
        releaseDownloadAddress(delivery->downloadURLPattern, profile.appName),
        releaseNotesAddress(delivery->releaseNotesURLPattern, profile.appName), signature.signature, signature.length,
        SparkleEngine::maxVersion(profile.sparkle.minimumSystemVersion, app.minimumOSVersion));
    appendLog(QStringLiteral("   Success: Sparkle appcast.xml updated for v") + app.version + QStringLiteral(" (Build ")
        + app.build + QLatin1Char(')'));
    updateStep(
        QStringLiteral("sparkle"), StepStatus::succeeded, QStringLiteral("Signed (v") + app.version + QLatin1Char(')'));
    artifacts.sparkleSignature = signature.signature;
    co_return delivery;
}

QCoro::Task<void> PipelineManager::deployStage(PipelineRun &run, QString diskImage, AppInfo app,
    std::optional<ResolvedDeliveryConfig> delivery, DeploymentArtifacts &artifacts,
    std::optional<WebsitePublishingCheckout> checkout)
{
    const ProjectProfile &profile = run.effectiveProfile;
    appendLog(QStringLiteral("\n[6/6] Deploying Release"));
    run.gitHubTag = QLatin1Char('v') + app.version;
    if (run.isLocalTestBuild()) {
        appendLog(QStringLiteral("   \u21B7 Website deployment skipped (Local test build)"));
        updateStep(QStringLiteral("deploy"), StepStatus::skipped, QStringLiteral("Local test build"));
        co_return;
    }

    // The deployer's lines go through the inbox like every engine's, so they are in the log before the stage ends
    // and before anything the run writes after it.
    const std::shared_ptr<PipelineLogInbox> inbox = logInbox();
    const std::shared_ptr<std::atomic<bool>> began = run.websitePushBegan;
    const std::shared_ptr<std::atomic<bool>> landed = run.websitePushLanded;
    const ReleaseEngines::Log deployerLog = [inbox, began, landed](const QString &line) {
        // The deployer's word that it begins to push, before which nothing can have landed, and that the origin's
        // branch holds the release (or some of the places it is pushed to do), after which nothing it does undoes
        // that.
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(WebDeployer::pushStartingLinePrefix))
            began->store(true);
        if (trimmed.startsWith(WebDeployer::pushLandedLinePrefix)
            || trimmed.startsWith(WebDeployer::pushPartlyLandedLinePrefix)) {
            began->store(true);
            landed->store(true);
        }
        inbox->append(line.startsWith(QLatin1String("   ")) ? line : QStringLiteral("   ") + line);
    };

    // A release that commits and pushes makes its commit, and uploads what Git LFS stores of it, before anything is
    // public: a commit the website folder's git won't make (no identity, a signer that fails) or an address that
    // won't take its Git LFS objects stops the release before GitHub has it, and the GitHub release then waits only
    // on the push.
    const bool commitsFirst = delivery && checkout && profile.webDeploy.gitCommitAndPush;
    std::optional<WebsiteRelease> website;

    if (profile.githubRelease.enabled) {
        auto rechecking = recheckWebsiteEntries(run, delivery, checkout);
        co_await rechecking;
    }
    if (commitsFirst) {
        updateStep(QStringLiteral("deploy"), StepStatus::running, QStringLiteral("Syncing website & appcast..."));
        website = websiteRelease(*m_engines, profile, app, *delivery, artifacts);
        auto committing = engine(m_engines->commitWebsiteRelease(website->config, diskImage, profile.appName,
            app.version, app.build, run.notesText, website->icon, deployerLog, run.cancel, *checkout));
        checkout = co_await committing;
    }

    if (profile.githubRelease.enabled) {
        // GitHub's turn shows on the deployment's row, which the website takes over once GitHub is done.
        updateStep(QStringLiteral("deploy"), StepStatus::running, QStringLiteral("Publishing to GitHub Releases..."));
        appendLog(QStringLiteral("   Publishing to GitHub Releases..."));
        auto keeping = keepGitHubReleaseStarting(run, app);
        co_await keeping;
        std::exception_ptr failure;
        bool stopped = false;
        try {
            auto publishing = engine(m_engines->publishGitHubRelease(profile.githubRelease, diskImage, profile.appName,
                app.version, run.notesText, logInbox()->callback(QStringLiteral("   ")), run.cancel));
            const GitHubReleaseOutcome outcome = co_await publishing;
            artifacts.githubPublicationSucceeded = true;
            if (outcome.existed)
                artifacts.githubReleaseAlreadyExisted = true;
            run.gitHubHolding = outcome.isDraft ? GitHubReleaseHolding::draft : GitHubReleaseHolding::published;
        } catch (const GitHubReleaseStopped &stop) {
            // What GitHub said it holds after the stop.
            run.gitHubHolding = stop.holding();
            stopped = true;
        } catch (const CancellationError &) {
            stopped = true;
        } catch (const PipelineManagerGone &) {
            throw;
        } catch (const GitHubReleaseError &error) {
            run.gitHubHolding = error.holding();
            failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        keepGitHubReleaseHolding(run);
        if (stopped)
            throw CancellationError();
        // A failed mirror on GitHub does not stop the release.
        if (failure) {
            appendLog(QStringLiteral("   GitHub publication failed: ") + describePipelineError(failure), true);
            artifacts.githubPublicationSucceeded = false;
        }
    }

    if (!delivery) {
        appendLog(QStringLiteral("   \u21B7 Website deployment skipped"));
        updateStep(QStringLiteral("deploy"), StepStatus::skipped,
            profile.webDeploy.publishingSkipped ? kSkippedForRelease : QStringLiteral("No website repo found"));
        co_return;
    }
    updateStep(QStringLiteral("deploy"), StepStatus::running, QStringLiteral("Syncing website & appcast..."));
    if (!website)
        website = websiteRelease(*m_engines, profile, app, *delivery, artifacts);
    const WebDeployConfig &deployConfig = website->config;
    const QString &download = website->download;

    // The record goes into the history before anything is pushed; the run's end replaces or removes it.
    if (deployConfig.gitCommitAndPush) {
        if (const std::optional<WebsitePublication> publication = pendingPublication(*delivery, download, artifacts)) {
            DeploymentArtifacts pushed = artifacts;
            pushed.websitePublication = publication;
            auto keeping = keepRecordBeforePush(run, releaseRecord(run, diskImage, app, pushed));
            co_await keeping;
        }
    }
    auto deploying = engine(m_engines->deploy(deployConfig, diskImage, profile.appName, app.version, app.build,
        run.notesText, website->icon, deployerLog, run.cancel, checkout));
    bool pushed = false;
    try {
        pushed = co_await deploying;
    } catch (const WebsitePushIncomplete &incomplete) {
        // Public where it landed: the run fails, and its record stays, noting where the release is not, or may not
        // be. Where no address could tell, the record stays unconfirmed.
        began->store(true);
        run.websitePushReached = incomplete.reached();
        run.websitePushNotReached = incomplete.notReached();
        run.websitePushNotConfirmed = incomplete.notConfirmed();
        if (incomplete.reached().isEmpty())
            run.websitePushUnconfirmed = true;
        else
            landed->store(true);
        throw;
    } catch (const WebsitePushStopped &stopped) {
        // Stopped while git pushed: the addresses seen holding the release right after took it; of the others it is
        // not confirmed. The run ends as stopped.
        began->store(true);
        run.websitePushReached = stopped.reached();
        run.websitePushNotConfirmed = stopped.notConfirmed();
        if (stopped.reached().isEmpty())
            run.websitePushUnconfirmed = true;
        else
            landed->store(true);
        throw;
    }
    run.websiteDeployed = true;
    if (!pushed) {
        updateStep(QStringLiteral("deploy"), StepStatus::skipped, QStringLiteral("Website not pushed"));
        co_return;
    }
    const std::optional<WebsitePublication> publication = pendingPublication(*delivery, download, artifacts);
    if (!publication) {
        throw makeVellportError(QStringLiteral(
            "Website files were pushed, but Vellport could not track the live release URL or signature."));
    }
    artifacts.websitePublication = publication;
    updateStep(QStringLiteral("deploy"), StepStatus::succeeded, QStringLiteral("Uploaded; website publishing"));
}

std::optional<WebsitePublication> PipelineManager::pendingPublication(
    const ResolvedDeliveryConfig &delivery, const QString &download, const DeploymentArtifacts &artifacts) const
{
    const QUrl downloadURL(download, QUrl::StrictMode);
    if (!downloadURL.isValid() || downloadURL.scheme().isEmpty() || !artifacts.sparkleSignature)
        return std::nullopt;
    WebsitePublication publication;
    publication.state = WebsitePublicationState::pending;
    publication.feedURL = delivery.publicAppcastURL;
    publication.downloadURL = downloadURL;
    publication.expectedSignature = *artifacts.sparkleSignature;
    publication.expectedSize = artifacts.dmgSize;
    publication.pushedAt = m_environment.clock->now();
    return publication;
}

QCoro::Task<void> PipelineManager::recheckWebsiteEntries(
    PipelineRun &run, std::optional<ResolvedDeliveryConfig> delivery, std::optional<WebsitePublishingCheckout> checkout)
{
    const ProjectProfile &profile = run.effectiveProfile;
    const bool pushed = profile.webDeploy.gitCommitAndPush && !profile.webDeploy.websiteRepoPath.isEmpty();
    if (!pushed && !delivery)
        co_return;
    // A refusal fails the website's row, not the feed's.
    updateStep(QStringLiteral("deploy"), StepStatus::running, QStringLiteral("Syncing website & appcast..."));
    if (pushed) {
        // A branch rewritten or deleted since the checkout was made stops the release before anything is public.
        if (checkout) {
            auto following = engine(m_engines->checkWebsiteCheckout(*checkout, profile.webDeploy, run.cancel));
            co_await following;
        }
        auto checking = engine(m_engines->checkPublishingBranch(profile, run.cancel));
        co_await checking;
    } else {
        requireWritableWebsiteFolder(run, delivery->websiteRepoURL);
    }
}

QCoro::Task<bool> PipelineManager::notarizationStage(PipelineRun &run, QString diskImage)
{
    const NotarizationConfig &notarization = run.profile.notarization;
    appendLog(QStringLiteral("\n[4/6] Apple Gatekeeper Notarization"));
    QString skipped;
    if (!run.signingIdentity)
        skipped = kLocalTestingMode;
    else if (!run.signsWithDeveloperID)
        skipped = kDevelopmentIdentity;
    else if (!notarization.enabled || notarization.keychainProfileName.isEmpty())
        skipped = kLocalTestingMode;
    if (!skipped.isEmpty()) {
        appendLog(QStringLiteral("   \u21B7 ") + skipped);
        updateStep(QStringLiteral("notarize"), StepStatus::skipped, skipped);
        co_return false;
    }
    updateStep(QStringLiteral("notarize"), StepStatus::running, QStringLiteral("Submitting to Apple..."));
    auto notarizing
        = engine(m_engines->notarize(diskImage, notarization.keychainProfileName, logInbox()->callback(), run.cancel));
    co_await notarizing;
    updateStep(QStringLiteral("notarize"), StepStatus::succeeded, QStringLiteral("Notarized"));
    co_return true;
}
