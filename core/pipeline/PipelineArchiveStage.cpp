// Stage 1 of a full release: Xcode check, project, scheme, update-framework set-up, version sync, archive.

#include "PipelineRun.h"
#include "foundation/VellportError.h"
#include "tools/VersionManager.h"
#include "updates/SparkleAutoResolver.h"
#include "updates/SparkleEngine.h"
#include "updates/SparkleKeyManager.h"
#include "updates/WebsiteFeedPaths.h"

#include <QFileInfo>

// Settles the project and scheme, edits the project where needed, then archives it and returns the
// app's path. The edits have to come before the archive, which builds the project as they left it.
// An error thrown by a step is not caught here and ends the stage.
QCoro::Task<QString> PipelineManager::buildArchiveStage(PipelineRun &run)
{
    const ProjectProfile &profile = run.profile;
    appendLog(QStringLiteral("\n[1/6] Building Xcode Archive"));

    auto validating = engine(m_engines->validateXcode(run.cancel));
    co_await validating;
    // The working copy may have moved since the preflight; a committed branch is built from its own checkout.
    if (run.appSource.kind == AppSourceSelection::Kind::workingCopy)
        requireProjectPresent(run.buildURL, profile.appName);
    auto loading = engine(m_engines->loadProject(run.buildURL, run.cancel));
    const XcodeProjectInfo project = co_await loading;

    // The run's own scheme wins, then the one selected in the profile, then the app's name.
    QString requested = run.scheme;
    if (requested.isEmpty())
        requested = profile.selectedScheme.value_or(profile.appName);
    QString scheme = requested;
    // A committed branch gets no fallback: a missing scheme stops the run, even when the project
    // lists no schemes at all. Only a working copy goes on to the substitution below.
    if (run.appSource.kind == AppSourceSelection::Kind::committed && !project.schemes.contains(requested)) {
        throw makeVellportError(QStringLiteral("The selected app branch does not contain the '") + requested
            + QStringLiteral("' Xcode scheme. Choose another branch or scheme before shipping."));
    }
    // With an empty scheme list the requested name is kept, and first() is not reached. Otherwise,
    // if "Orbit" is requested from "Core" and "Kit", a default of "Kit" is used; a default that is
    // unset or not in the list gives "Core".
    if (!project.schemes.contains(requested) && !project.schemes.isEmpty()) {
        scheme = project.defaultScheme && project.schemes.contains(*project.defaultScheme) ? *project.defaultScheme
                                                                                           : project.schemes.first();
        appendLog(QStringLiteral("   Info: Target scheme '") + requested + QStringLiteral("' not found in ")
            + project.name + QStringLiteral("; falling back to '") + scheme + QLatin1Char('\''));
    }

    // Without an appcast path in the profile the project's update set-up is left untouched.
    if (!profile.sparkle.appcastPath.isEmpty()) {
        auto integrating = ensureUpdateFramework(run, project);
        co_await integrating;
    }
    checkCancelled(run);

    // Both values are needed; if either is missing, the version step is skipped and the project
    // keeps the version it has.
    if (run.version && run.buildNumber) {
        const QString version = *run.version;
        const QString build = QString::number(*run.buildNumber);
        updateStep(QStringLiteral("version"), StepStatus::running,
            QStringLiteral("Syncing v") + version + QStringLiteral(" (Build ") + build + QStringLiteral(")..."));
        const QString localFeed = localAppcastPath(profile);
        // An unset feed is passed on as no path, not as an empty one.
        const std::optional<QString> appcastPath
            = localFeed.isEmpty() ? std::nullopt : std::optional<QString>(expandTilde(localFeed));
        auto reading = engine(m_engines->readVersionInfo(project, appcastPath));
        const VersionInfo info = co_await reading;
        const VersionValidation validation = VersionManager::validate(info, version, *run.buildNumber);
        // A blocker throws before writeVersion, so the project's version is still unchanged; a
        // warning is only logged and the sync goes on.
        if (validation.message && validation.severity == VersionValidation::Severity::blocker)
            throw makeVellportError(*validation.message);
        if (validation.message && validation.severity == VersionValidation::Severity::warning)
            appendLog(QStringLiteral("   Info: Version notice: ") + *validation.message);
        // Asked again because the coroutine was suspended since the first check, and the working
        // copy may have moved meanwhile, just before it is written to.
        if (run.appSource.kind == AppSourceSelection::Kind::workingCopy)
            requireProjectPresent(run.buildURL, profile.appName);
        auto writing = engine(m_engines->writeVersion(project, version, *run.buildNumber));
        co_await writing;
        appendLog(QStringLiteral("   Success: Info.plist synchronized (v") + version + QStringLiteral(" \u2022 Build ")
            + build + QLatin1Char(')'));
        updateStep(QStringLiteral("version"), StepStatus::succeeded,
            QLatin1Char('v') + version + QStringLiteral(" (Build ") + build + QLatin1Char(')'));
    }
    checkCancelled(run);

    updateStep(QStringLiteral("archive"), StepStatus::running, QStringLiteral("Compiling Release Build..."));
    // The version and build number are handed over as optionals and may be empty when the sync was
    // skipped.
    auto archiving = engine(m_engines->archive(
        project, scheme, run.signingIdentity, run.version, run.buildNumber, logInbox()->callback(), run.cancel));
    const QString appURL = co_await archiving;
    // Trailing slashes are cut from a copy so that the last part is not empty: "/out/Orbit.app/"
    // becomes "/out/Orbit.app", its last slash is at 4, and the text from 5 on is "Orbit.app". The
    // returned path keeps its original form.
    QString name = appURL;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    updateStep(QStringLiteral("archive"), StepStatus::succeeded,
        QStringLiteral("Exported ") + name.mid(name.lastIndexOf(QLatin1Char('/')) + 1));
    co_return appURL;
}

namespace {

// Whether the app already shipped an update signed with its key: in a published feed, in its local feed, or in
// its release history.
bool hasPublishedSignedUpdates(
    const QStringList &publishedFeeds, const QString &localFeed, const ProjectProfile &profile)
{
    // Items from all sources are pooled, because one signed item in any of them is enough.
    QList<SparkleFeedItem> items;
    for (const QString &feed : publishedFeeds)
        items += SparkleEngine::feedItems(feed);
    if (!localFeed.isEmpty())
        items += SparkleEngine::loadFeedItems(localFeed);
    const bool inFeeds = std::any_of(
        items.begin(), items.end(), [](const SparkleFeedItem &item) { return !item.edSignature.isEmpty(); });
    // Held in a local so that both iterators below belong to the same list.
    const QList<ReleaseManifest> releases = profile.releases();
    return inFeeds || std::any_of(releases.begin(), releases.end(), [](const ReleaseManifest &release) {
        // A signature that is present but empty counts as unsigned, as it does for the feed items.
        return release.sparkleSignature && !release.sparkleSignature->isEmpty();
    });
}

} // namespace

QString updateSigningKeyPath(const ProjectProfile &profile)
{
    // The path is returned as configured, with any tilde still in it, so a caller that touches the
    // file has to expand it first, as the existence check in ensureUpdateFramework does.
    return profile.sparkle.privateKeyPath.isEmpty() ? SparkleKeyManager::keyPath : profile.sparkle.privateKeyPath;
}

QString embeddedFeedAddress(const ProjectProfile &profile)
{
    return SparkleAutoResolver::appFeedAddress(profile);
}

// The project is taken by value so that the coroutine owns it across its suspensions. The run is
// only referenced and has to outlive the task, which holds because buildArchiveStage awaits it at
// once.
QCoro::Task<void> PipelineManager::ensureUpdateFramework(PipelineRun &run, XcodeProjectInfo project)
{
    const ProjectProfile &profile = run.profile;
    appendLog(QStringLiteral("   Ensuring Sparkle framework is integrated into Xcode project..."));

    // The key whose public half goes into the app is the key that signs its updates. A new key is made only for
    // an app that never shipped a signed update: every installed copy would refuse an update signed otherwise.
    const QString keyPath = updateSigningKeyPath(profile);
    // The feeds and the history are searched only when the key file is missing. A missing key with
    // no signed update found passes; a missing key with one stops the run before the project is
    // configured.
    if (!QFileInfo::exists(expandTilde(keyPath))
        && hasPublishedSignedUpdates(run.publishedFeeds, expandTilde(localAppcastPath(profile)), profile)) {
        throw makeVellportError(QStringLiteral("The update-signing key ") + keyPath
            + QStringLiteral(" is missing, but ") + profile.appName
            + QStringLiteral(" has already published signed updates. Restore the key file before releasing: installed "
                             "copies accept only updates signed with it."));
    }
    // Uses the same keyPath that was checked above, so the public key put into the app belongs to
    // the key that check was about.
    const QString publicKey = m_engines->updateSigningPublicKey(keyPath);
    const QString feedURL = embeddedFeedAddress(profile);
    auto configuring = engine(m_engines->configureProject(
        project, feedURL, publicKey, logInbox()->callback(QStringLiteral("   ")), run.cancel));
    co_await configuring;
}
