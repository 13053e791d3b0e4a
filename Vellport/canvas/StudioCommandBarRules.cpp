#include "StudioCommandBarRules.h"

#include "ProfileReadiness.h"
#include "StudioColors.h"
#include "StudioProfileValues.h"
#include "profiles/VellportLocalization.h"

namespace {

QString tr(const char *key)
{
    return VellportLocalization::string(QString::fromUtf8(key));
}

const QString warningSymbol = QStringLiteral("exclamationmark.triangle.fill");
const QString sealSymbol = QStringLiteral("checkmark.seal.fill");
const QString &green = StudioColor::green;
const QString &orange = StudioColor::orange;
const QString &red = StudioColor::red;
const QString &accent = StudioColor::accent;

// What the app's stopped or failed run left on GitHub, in a few words: "v1.2.0 is public on GitHub".
QString gitHubLeftText(const UnfinishedGitHubRelease &left)
{
    if (isPublic(left.holding))
        return tr("v%1 is public on GitHub").arg(left.version);
    if (left.holding == GitHubReleaseHolding::unknown)
        return tr("v%1 may be public on GitHub").arg(left.version);
    return tr("v%1 is a draft on GitHub").arg(left.version);
}

} // namespace

CommandBarStatus StudioCommandBarRules::status(const std::optional<ProjectProfile> &profile,
    const QString &targetVersion, const CommandBarReadiness &readiness, const StudioPipelineState &pipeline,
    bool projectFound)
{
    if (!profile)
        return {CommandBarStatus::Kind::noApp, tr("Select an app to configure release."), {}, {}, {}, {}};
    const QString &appName = profile->appName;

    if (pipeline.isRunning && pipeline.isRunOf(appName)) {
        return {CommandBarStatus::Kind::building,
            tr("Building %1 v%2...").arg(appName, pipeline.runVersion(targetVersion)), {}, {}, {}, {}};
    }

    const CommandBarStatus readinessLine {CommandBarStatus::Kind::readiness,
        tr("%1: %2 v%3").arg(readiness.text, appName, targetVersion), {}, readiness.color, readiness.help, {}};
    // The canvas shows the missing project in place of the last run and its summary: so does the line, never a
    // release ready beside it.
    if (!projectFound)
        return readinessLine;

    if (pipeline.hasCompletedReleaseOf(appName))
        return completedRelease(*profile, *pipeline.completedManifest);

    // A run that failed after an address of the website took its push released its version there: the line says
    // what the history says of that release, never that the release failed and is to be retried.
    if (const auto published = pipeline.publishedUnfinishedRun(*profile); published && pipeline.isRunOf(appName))
        return completedRelease(*profile, *published);

    // A run whose push no address was seen holding left its record, not confirmed: the line says so below, as the
    // sidebar, the history and the website card do, never that the run is to be reviewed and retried.
    const bool leftUnconfirmed = pipeline.unconfirmedUnfinishedRun(*profile).has_value();
    if (pipeline.errorMessage && pipeline.isRunOf(appName) && !leftUnconfirmed) {
        CommandBarStatus failed {CommandBarStatus::Kind::failedRun, {}, warningSymbol, {},
            tr("Open Logs to review the failure before retrying."), {}};
        if (pipeline.isCancelled) {
            failed.text = tr("Release cancelled: %1").arg(appName);
            failed.colorRole = orange;
        } else {
            failed.text = tr("Release failed: %1 v%2").arg(appName, targetVersion);
            failed.colorRole = red;
        }
        // The run got as far as GitHub: the bar says so, not only the log.
        if (const auto &left = profile->unfinishedGitHubRelease; left && left->runEnd) {
            failed.text += QStringLiteral("; ") + gitHubLeftText(*left);
            failed.help += QLatin1Char(' ') + left->sentence() + QLatin1Char(' ')
                + tr("Shipping v%1 again").arg(left->version) + QLatin1Char(' ') + left->nextReleasePredicate();
        }
        return failed;
    }

    // What follows says of the last release on the website what to do next, which needs the website folder: while
    // that is lost, the readiness says so and how to put it right, as the sidebar and the website card do.
    if (readiness.websiteFolderLost)
        return readinessLine;

    // The app's last release never reached the website (a quit cut its run short): its record went, this says so
    // until a later release reaches its push.
    if (const auto &missed = profile->releaseNotOnWebsite) {
        return {CommandBarStatus::Kind::notOnWebsite, tr("Not on the website: %1 v%2").arg(appName, missed->version),
            warningSymbol, orange, missed->explanation(profile->unfinishedGitHubRelease), {}};
    }
    // The app's last release was saved as its push began and the push is not confirmed (a quit cut it short): never
    // ready, until the website's publishing branch says what became of it.
    if (const QList<ReleaseManifest> releases = profile->releases();
        !releases.isEmpty() && releases.first().isUnconfirmedPush()) {
        const ReleaseManifest &unconfirmed = releases.first();
        return {CommandBarStatus::Kind::websiteNotConfirmed,
            tr("Website not confirmed: %1 v%2").arg(appName, unconfirmed.version), warningSymbol, orange,
            unconfirmed.publicationStatusMessage(), {}};
    }
    // Its newest release on the website reached only some of the folder's addresses: the others don't hold it until
    // the next release, as the history and the website card say.
    if (const std::optional<ReleaseManifest> partial = partlyPushedRelease(*profile)) {
        return {CommandBarStatus::Kind::websiteNeedsAttention,
            tr("Uploaded %1 v%2; check website").arg(appName, partial->version), warningSymbol, orange,
            partial->publicationStatusMessage(), {}};
    }

    return readinessLine;
}

CommandBarStatus StudioCommandBarRules::completedRelease(const ProjectProfile &profile, const ReleaseManifest &manifest)
{
    // The profile store follows the publication on its stored copy; the pipeline's manifest keeps the state
    // it had when the run completed.
    std::optional<WebsitePublication> publication = manifest.websitePublication;
    if (const auto stored = StudioProfileValues::storedRelease(profile, manifest.id());
        stored && stored->websitePublication)
        publication = stored->websitePublication;
    const std::optional<bool> github = manifest.githubPublicationSucceeded;
    const bool githubFailed = github == false;
    // A push that reached only some of the website folder's addresses needs a check, however the public site looks.
    const auto state = publication ? std::optional(publication->shownState()) : std::nullopt;

    CommandBarStatus status;
    status.kind = CommandBarStatus::Kind::completedRelease;
    if (!publication) {
        status.symbol = githubFailed ? warningSymbol : sealSymbol;
        status.colorRole = githubFailed ? orange : green;
    } else if (state == WebsitePublicationState::needsAttention || githubFailed) {
        status.symbol = warningSymbol;
        status.colorRole = orange;
    } else if (state == WebsitePublicationState::pending) {
        status.symbol = QStringLiteral("globe");
        status.colorRole = accent;
    } else {
        status.symbol = sealSymbol;
        status.colorRole = green;
    }

    const QString &name = manifest.appName;
    const QString &version = manifest.version;
    if (githubFailed)
        status.text = tr("v%1 ready locally; GitHub publication failed").arg(version);
    else if (state == WebsitePublicationState::pending)
        status.text = tr("Uploaded %1 v%2; website publishing…").arg(name, version);
    else if (state == WebsitePublicationState::needsAttention)
        status.text = tr("Uploaded %1 v%2; check website").arg(name, version);
    else if (state == WebsitePublicationState::live)
        status.text = tr("Website live: %1 v%2").arg(name, version);
    else
        status.text = tr("Local release ready: %1 v%2").arg(name, version);

    status.revealPath = StudioProfileValues::dmgPath(manifest);
    return status;
}

QString StudioCommandBarRules::shipAccessibilityLabel(const QString &appName, const QString &targetVersion)
{
    return tr("Ship release — archive, notarize, and distribute %1 v%2").arg(appName, targetVersion);
}

QString StudioCommandBarRules::consoleAccessibilityLabel(bool isConsoleExpanded)
{
    return isConsoleExpanded ? tr("Hide build logs") : tr("Show build logs");
}
