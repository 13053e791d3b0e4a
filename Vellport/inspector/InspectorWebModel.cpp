/*
 * Presents where the shown app's website is published and how its latest release fared there. The
 * getters combine the profile, the studio's view of the website folder and the profile store's
 * publication checks, and InspectorRules words and colors the result. Changes in any of these
 * arrive as the card's one change signal, which makes QML read the properties again and also runs
 * a keyed refresh of the repository status. That refresh starts only when its key differs from the
 * last one, so a status that arrives does not set off another refresh.
 */
#include "InspectorWebModel.h"

#include "StudioCanvasRules.h"
#include "StudioColors.h"
#include "StudioWorkspace.h"
#include "profiles/ProjectPaths.h"
#include "profiles/VellportLocalization.h"

InspectorWebModel::InspectorWebModel(QObject *parent)
    : InspectorCardModel(parent)
{
    // The card listens to its own signal, so whatever announces a change also gives the repository
    // status a chance to refresh. The key comparison in refreshForKey() keeps this from looping: a
    // finished refresh emits websiteStatusesChanged, that becomes changed, and the unchanged key
    // ends it there.
    connect(this, &InspectorCardModel::changed, this, &InspectorWebModel::refreshForKey);
}

void InspectorWebModel::followViewModel(StudioViewModel *viewModel)
{
    connect(viewModel, &StudioViewModel::websiteStatusesChanged, this, &InspectorCardModel::changed);
    // What the review blocks on follows the folders and the settings.
    connect(viewModel, &StudioViewModel::stepStatusesChanged, this, &InspectorCardModel::changed);
}

void InspectorWebModel::followStore(ProfileStore *store)
{
    // The override adds to the base class's connections, so the base call has to stay.
    InspectorCardModel::followStore(store);
    connect(store, &ProfileStore::activeCheckingReleaseIDsChanged, this, &InspectorCardModel::changed);
}

bool InspectorWebModel::isLinked() const
{
    const auto shown = profile();
    return shown && viewModel() && viewModel()->websiteFolder(*shown);
}

std::optional<QString> InspectorWebModel::foundFolder() const
{
    // Empty also when there is no app or no studio, so callers can't tell those cases from a
    // folder that was not found.
    const auto shown = profile();
    return shown && viewModel() ? viewModel()->foundWebsiteFolder(*shown) : std::nullopt;
}

QString InspectorWebModel::notLinkedTitle() const
{
    const auto shown = profile();
    // A folder set that is gone, or the one earlier releases were published from, is not found: publishing was set up.
    if (shown && viewModel() && viewModel()->websiteFolderLost(*shown))
        return VellportLocalization::string(QStringLiteral("Website folder not found."));
    return VellportLocalization::string(QStringLiteral("Website deployment is not configured."));
}

QString InspectorWebModel::notLinkedMessage() const
{
    const auto shown = profile();
    // Three cases in order: nothing was ever set up, a folder the user set is gone, or no folder
    // is set and the one that earlier releases used has vanished. Only the second has a path to
    // name.
    if (!shown || !viewModel() || !viewModel()->websiteFolderLost(*shown)) {
        return VellportLocalization::string(
            QStringLiteral("Link a website repository to publish the DMG and Sparkle update feed on every release."));
    }
    if (!shown->webDeploy.websiteRepoPath.isEmpty()) {
        return VellportLocalization::string(QStringLiteral("Nothing exists at %1. Choose the website repository's "
                                                           "folder, or create a new one."))
            .arg(detailsPath());
    }
    return VellportLocalization::string(QStringLiteral("The website folder of the app's earlier releases is no longer "
                                                       "in its output folder. Choose it, or create a new one."));
}

std::optional<QString> InspectorWebModel::linkProblem() const
{
    const auto shown = profile();
    // An unlinked website reports no problem here, since the not-linked texts cover it. isLinked()
    // also guarantees a studio, which is why viewModel() is used unchecked below.
    if (!shown || !isLinked())
        return std::nullopt;
    // Asks for what blocks the GitHub release step, so the card's warning carries that blocker's
    // own explanation.
    const std::optional<ReleasePreFlightItem> blocker = viewModel()->settingsBlocker(*shown, StudioStep::githubRelease);
    return blocker ? std::optional(blocker->explanation) : std::nullopt;
}

QString InspectorWebModel::linkLine() const
{
    // A problem takes precedence over how the folder was linked. linkSymbol() tests in the same
    // order, so the icon and the line agree.
    if (const auto problem = linkProblem())
        return *problem;
    return foundFolder() ? VellportLocalization::string(QStringLiteral("Found in the app's output folder"))
                         : VellportLocalization::string(QStringLiteral("Repository linked"));
}

QString InspectorWebModel::linkSymbol() const
{
    if (linkProblem())
        return QStringLiteral("exclamationmark.triangle.fill");
    return foundFolder() ? QStringLiteral("folder") : QStringLiteral("link");
}

QString InspectorWebModel::folderName() const
{
    const auto shown = profile();
    if (!shown)
        return {};
    return InspectorRules::websiteFolderName(viewModel() ? viewModel()->shownWebsiteFolder(*shown) : QString());
}

bool InspectorWebModel::commitsAndPushes() const
{
    const auto shown = profile();
    return shown && shown->webDeploy.gitCommitAndPush;
}

QString InspectorWebModel::publishingBranch() const
{
    const auto shown = profile();
    // With no app shown, "main" is the fallback, so localCheckoutLine() has a branch name to work
    // with.
    return shown ? StudioViewModel::publishingBranch(*shown) : QStringLiteral("main");
}

std::optional<ReleaseManifest> InspectorWebModel::latestPublishedRelease() const
{
    // Of the website linked now only: a release published to a website linked before is not this one's.
    const auto shown = profile();
    if (!shown || !viewModel())
        return std::nullopt;
    // Feeds the header, the publication row and the check actions, so they all speak of the same
    // release.
    return viewModel()->linkedWebsiteRelease(*shown);
}

InspectorRules::CardHeader InspectorWebModel::header() const
{
    const bool linked = isLinked();
    // A folder the release refuses is linked, but no place to publish to.
    const bool refused = linkProblem().has_value();
    // Closed, the card says what its body says of a folder no longer found.
    const auto shown = profile();
    // Lost and refused can't both be true: a refusal needs a linked folder, a loss an unlinked
    // one. A linked folder with a blocker gives refused = true and lost = false, so the header is
    // marked as not configured while its summary still counts the website as linked.
    const bool lost = !linked && shown && viewModel() && viewModel()->websiteFolderLost(*shown);
    InspectorRules::CardHeader header = InspectorRules::cardHeader(QStringLiteral("Website Download Page"),
        QStringLiteral("globe"), QString(),
        InspectorRules::websiteStatusColor(refused, linked ? publicationRow() : std::nullopt, lost), linked && !refused,
        InspectorRules::websiteSummary(linked, folderName(), latestPublishedRelease(), notOnWebsite(), lost));
    // Its tool tip says where the folder was and what to do, as the opened card does, whatever the releases say.
    if (lost)
        header.help = notLinkedTitle() + QLatin1Char(' ') + notLinkedMessage();
    return header;
}

std::optional<ReleaseNotOnWebsite> InspectorWebModel::notOnWebsite() const
{
    const auto shown = profile();
    return shown ? shown->releaseNotOnWebsite : std::nullopt;
}

std::optional<InspectorRules::PublicationRow> InspectorWebModel::publicationRow() const
{
    // A release that missed the website is reported before the latest published one, which would
    // otherwise make the card look up to date. The profile can be dereferenced here because
    // notOnWebsite() has a value only when an app is shown.
    if (const auto missed = notOnWebsite())
        return InspectorRules::publicationRow(*missed, profile()->unfinishedGitHubRelease);
    const auto latest = latestPublishedRelease();
    if (!latest)
        return std::nullopt;
    return InspectorRules::publicationRow(*latest);
}

QVariantMap InspectorWebModel::publicationRowValue() const
{
    const auto row = publicationRow();
    // An empty map tells QML that there is no row.
    return row ? row->toVariant() : QVariantMap();
}

bool InspectorWebModel::isCheckingPublication() const
{
    const auto latest = latestPublishedRelease();
    // The store tracks running checks by release, so a check of an older release does not show as
    // running here.
    return latest && profileStore() && profileStore()->isCheckingPublication(latest->id());
}

bool InspectorWebModel::canOpenSite() const
{
    const auto shown = profile();
    // Uses the same rule as openSite(), so the button is offered just when there is an address to
    // open.
    return shown && StudioCanvasRules::publishedWebsiteURL(shown->webDeploy.siteURL).has_value();
}

QString InspectorWebModel::detailsPath() const
{
    const auto shown = profile();
    if (!shown || !viewModel())
        return {};
    return InspectorRules::abbreviatedHomePath(viewModel()->shownWebsiteFolder(*shown), viewModel()->homeDirectory());
}

std::optional<WebsiteRepositoryStatus> InspectorWebModel::websiteStatus() const
{
    const auto shown = profile();
    if (!shown || !viewModel())
        return std::nullopt;
    return viewModel()->websiteStatus(*shown);
}

std::optional<QString> InspectorWebModel::localCheckoutLine() const
{
    return InspectorRules::localCheckoutLine(websiteStatus(), publishingBranch());
}

void InspectorWebModel::checkNow()
{
    const auto shown = profile();
    const auto latest = latestPublishedRelease();
    // Rechecks the release whose row is shown when nothing was missed. The store needs both ids,
    // the app's and the release's.
    if (shown && latest && profileStore())
        profileStore()->recheckPublication(shown->id, latest->id());
}

void InspectorWebModel::openSite()
{
    const auto shown = profile();
    if (!shown)
        return;
    if (const auto url = StudioCanvasRules::publishedWebsiteURL(shown->webDeploy.siteURL))
        StudioWorkspace::shared()->openURL(*url);
}

void InspectorWebModel::showInFinder()
{
    const auto shown = profile();
    if (!shown || !viewModel())
        return;
    // The folder a release writes into; a folder set that is gone is still shown as the user set it.
    const QString folder = viewModel()->shownWebsiteFolder(*shown);
    // The path is empty when there is no folder to show, and then the file manager is not asked.
    if (!folder.isEmpty())
        StudioWorkspace::shared()->selectFile(folder, QString());
}

void InspectorWebModel::refreshStatus()
{
    const auto shown = profile();
    // An explicit refresh skips the key comparison, so it runs even when nothing in the profile
    // has changed, for example after a commit made outside the studio.
    if (shown && viewModel())
        viewModel()->refreshWebsiteStatus(*shown);
}

void InspectorWebModel::refreshForKey()
{
    const auto shown = profile();
    if (!shown || !viewModel())
        return;
    // The key is derived from the profile alone. Switching from app A to app B and back refreshes
    // each time the key differs from the last one, because only one key is remembered.
    const QString key = InspectorRules::websiteStatusTaskKey(*shown);
    if (m_refreshKey == key)
        return;
    // Stored before the refresh starts, so a change signal emitted during the call finds the key
    // already current and does not start a second refresh.
    m_refreshKey = key;
    // Not requestWebsiteStatusRefresh: that skips while a refresh runs, even one a branch change has voided, and
    // the card would end with no status or the old folder's.
    m_keyedRefresh = viewModel()->refreshWebsiteStatus(*shown);
}
