// The preflight of a release run: everything before the first numbered stage.

#include "PipelineRun.h"
#include "ReleaseFileNames.h"
#include "foundation/VellportError.h"
#include "tools/XcodeProjectInfo.h"
#include "updates/ReleaseFeedValidator.h"
#include "updates/SparkleAutoResolver.h"
#include "updates/WebsiteFeedPaths.h"

namespace {

bool namesXcodeProject(const QString &projectURL)
{
    QString path = projectURL;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.endsWith(QLatin1String(".xcodeproj")) || name.endsWith(QLatin1String(".xcworkspace"));
}

// A local test build takes nothing of the profile that would publish: no update feed, no website, no GitHub
// release, no notarization.
ProjectProfile withoutPublishing(ProjectProfile profile)
{
    profile.sparkle.appcastPath.clear();
    profile.webDeploy.websiteRepoPath.clear();
    profile.webDeploy.gitCommitAndPush = false;
    profile.githubRelease.enabled = false;
    profile.notarization.enabled = false;
    return profile;
}

} // namespace

void requireProjectPresent(const QString &project, const QString &appName)
{
    if (QFileInfo::exists(project))
        return;
    throw makeVellportError(QStringLiteral("The Xcode project of ") + appName
        + QStringLiteral(" is missing: nothing exists at ") + project
        + QStringLiteral(". Move it back or relink the app to its project before shipping."));
}

QCoro::Task<void> PipelineManager::runPreflight(PipelineRun &run)
{
    // With commit and push, every check and step of the run asks the one folder it publishes from, configured or
    // found in the output folder, and publishes through a clone of that folder's publishing branch.
    run.websiteFolderSetting = run.profile.webDeploy.websiteRepoPath;
    run.profile = run.isLocalTestBuild()
        ? withoutPublishing(run.profile)
        : WebsitePublishingCheckout::publishingProfile(run.profile, m_environment.homeDirectory);
    const ProjectProfile &profile = run.profile;

    m_monitoringReleaseID = reportReleaseStarted(profile);
    startLogStreaming();
    logInbox();
    setActiveReleaseVersion(run.version);
    setActiveReleaseAppName(profile.appName);
    setIsCancelling(false);
    setIsCancelled(false);

    run.fullRelease = namesXcodeProject(run.projectURL) || XcodeProjectInfo::locateProject(run.projectURL).has_value();
    resetSteps(run.fullRelease);
    run.startTime = m_environment.clock->now();

    appendLog(pipelineSeparatorLine());
    run.buildURL = run.projectURL;
    run.effectiveProfile = profile;

    QString releasing = QStringLiteral("Releasing ") + profile.appName;
    if (run.version)
        releasing += QStringLiteral(" v") + *run.version;
    if (run.buildNumber)
        releasing += QStringLiteral(" (Build ") + QString::number(*run.buildNumber) + QLatin1Char(')');
    appendLog(releasing);
    appendLog(QStringLiteral("Source: ") + run.projectURL);
    requireProjectPresent(run.projectURL, profile.appName);

    auto readingStatus = engine(m_engines->sourceStatus(run.projectURL, run.cancel));
    const AppSourceInspector::StatusReading source = co_await readingStatus;
    if (const std::optional<AppSourceStatus> &status = source.status) {
        appendLog(QStringLiteral("App source: ") + status->branch + QStringLiteral(" @ ") + status->commit
            + QStringLiteral(" (") + QString::number(status->changedPaths.size())
            + QStringLiteral(" local changes before build)"));
    } else if (source.failure && !run.cancel.isCancelled()) {
        // The log says what it could not read rather than nothing; a stop says so itself.
        appendLog(QStringLiteral("App source: not read. ") + *source.failure);
    }
    appendLog(pipelineSeparatorLine());
    checkCancelled(run);

    // What the run will name and write is refused before anything is read from the network or built.
    requireRunOutputNames(profile.appName, run.isLocalTestBuild());
    requireWebsiteDestination(run);
    if (!profile.sparkle.appcastPath.isEmpty()) {
        auto checking = checkPublishedFeed(run);
        co_await checking;
    }
    auto checkingWebsite = checkWebsitePaths(run);
    co_await checkingWebsite;

    if (run.appSource.kind == AppSourceSelection::Kind::workingCopy) {
        appendLog(QStringLiteral("Building current app working copy, including local project edits"));
    } else {
        auto preparing = engine(
            m_engines->prepareCheckout(run.projectURL, run.appSource.branch, run.appSource.commit, run.cancel));
        run.checkout = co_await preparing;
        run.buildURL = run.checkout->projectURL;
        run.effectiveProfile.sourceProjectPath = run.checkout->projectURL;
        appendLog(QStringLiteral("Building committed app branch '") + run.appSource.branch + QStringLiteral("' @ ")
            + run.appSource.commit.left(7) + QStringLiteral("; local app edits excluded"));
    }

    auto detecting
        = autoDetectSigningIdentity(profile.notarization.signingIdentity, profile.notarization.enabled, run.cancel);
    const SigningChoice choice = co_await detecting;
    run.signingIdentity = choice.identity;
    run.signsWithDeveloperID = choice.isDeveloperID;
}

QCoro::Task<SigningChoice> PipelineManager::autoDetectSigningIdentity(
    QString configuredIdentity, bool notarizationEnabled, CancellationToken cancel)
{
    auto scanning = engine(m_engines->scanCertificates(cancel));
    const QList<SigningCertificate> certificates = co_await scanning;

    if (!configuredIdentity.isEmpty()) {
        SigningChoice choice {resolveSigningIdentity(configuredIdentity, certificates), false};
        const auto listed = std::find_if(certificates.begin(), certificates.end(), [&](const SigningCertificate &c) {
            return c.name == configuredIdentity || c.hash.compare(configuredIdentity, Qt::CaseInsensitive) == 0;
        });
        // A configured identity the keychain doesn't list is known only by its name.
        choice.isDeveloperID = listed != certificates.end()
            ? listed->isDeveloperID
            : configuredIdentity.contains(QLatin1String("Developer ID"));
        co_return choice;
    }
    if (certificates.isEmpty()) {
        if (notarizationEnabled) {
            appendLog(
                QStringLiteral("Warning: Notarization enabled but no signing certificate found. Build will likely "
                               "fail at Apple."),
                true);
        }
        co_return SigningChoice {};
    }
    const auto developerID = std::find_if(certificates.begin(), certificates.end(),
        [](const SigningCertificate &certificate) { return certificate.isDeveloperID; });
    if (developerID != certificates.end()) {
        SigningChoice choice {resolveSigningIdentity(developerID->name, certificates), true};
        appendLog(QStringLiteral("Success: Auto-detected Developer ID: ") + developerID->name);
        co_return choice;
    }
    const SigningCertificate &first = certificates.first();
    SigningChoice choice {resolveSigningIdentity(first.name, certificates), first.isDeveloperID};
    appendLog(QStringLiteral("Success: Auto-detected development signing identity: ") + first.name);
    co_return choice;
}

QString PipelineManager::resolveSigningIdentity(const QString &name, const QList<SigningCertificate> &certificates)
{
    QList<const SigningCertificate *> matches;
    for (const SigningCertificate &certificate : certificates) {
        if (certificate.name == name)
            matches.append(&certificate);
    }
    if (matches.size() < 2)
        return name;
    appendLog(QStringLiteral("   Warning: Ambiguous certificate '") + name
        + QStringLiteral("' \u2014 pinning to SHA-1: ") + matches.first()->hash);
    return matches.first()->hash;
}

void PipelineManager::requireWebsiteDestination(const PipelineRun &run)
{
    const ProjectProfile &profile = run.profile;
    if (run.isLocalTestBuild())
        return;
    const QString configured = profile.webDeploy.websiteRepoPath;
    // The folder the feed stage will find: the configured one, or one found in the output folder. With commit and
    // push the run's profile names it already, and the release is written into a clone of its publishing branch;
    // otherwise into the folder itself. Its feed is published at the address the review names, and refused as the
    // review refuses it, before anything is built.
    const ReleaseFeed feed = SparkleAutoResolver(ProcessRunner(), m_environment.homeDirectory).releaseFeed(profile);
    if (!feed.websiteFolder) {
        // A configured website that is gone would leave the release unpublished.
        if (!configured.isEmpty())
            throw makeVellportError(WebsitePublishingCheckout::folderNotFoundSentence);
        return;
    }
    requireWebsiteReleasePaths(profile.webDeploy, profile.appName);
    if (!profile.webDeploy.gitCommitAndPush)
        requireWritableWebsiteFolder(run, *feed.websiteFolder);
    requirePublishableFeed(feed);
}

void requirePublishableFeed(const ReleaseFeed &feed)
{
    if (const std::optional<QString> placeholder = feed.refused(ReleaseFeed::Refusal::placeholderAddress))
        throw releaseFeedError(*placeholder);
    if (const std::optional<QString> refusal = feed.refused())
        throw makeVellportError(*refusal);
}

void PipelineManager::requireWritableWebsiteFolder(const PipelineRun &run, const QString &folder)
{
    const WebDeployConfig &config = run.effectiveProfile.webDeploy;
    // Written where it lies: no path may lead through a link or out of the folder, and no entry on its way may be
    // one the release can't be written through or into.
    const QStringList paths = websiteReleasePaths(config, run.effectiveProfile.appName);
    for (const QString &path : paths)
        websiteWritePath(folder, path);
    if (const std::optional<VellportError> refusal = writtenEntryError(folder, paths, websitePagePath(config)))
        throw *refusal;
}

QCoro::Task<void> PipelineManager::checkWebsitePaths(PipelineRun &run)
{
    const ProjectProfile &profile = run.profile;
    if (run.isLocalTestBuild() || !profile.webDeploy.gitCommitAndPush || profile.webDeploy.websiteRepoPath.isEmpty()
        || !profile.sparkle.appcastPath.isEmpty())
        co_return;
    auto checking = engine(m_engines->checkPublishingBranch(profile, run.cancel));
    co_await checking;
}

QCoro::Task<void> PipelineManager::checkPublishedFeed(PipelineRun &run)
{
    if (!run.buildNumber)
        throw makeVellportError(QStringLiteral("Choose a build number before releasing Sparkle updates."));
    appendLog(QStringLiteral("Checking the publishing branch and live feed before building..."));
    auto reading = engine(m_engines->publishedFeeds(run.profile, run.cancel));
    run.publishedFeeds = co_await reading;
    ReleaseFeedValidator::requireUnpublishedBuild(*run.buildNumber, run.publishedFeeds);
}
