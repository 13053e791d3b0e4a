/*
 * Works out what the website card says about the place a release is published to, and starts the
 * refresh of that place's status. WebsitePublicationLine::of and WebsiteCardNotices::of turn
 * releases and a repository status into display texts without touching the model, so the getters
 * only gather arguments from the profile and the studio. Three signals from the studio side are
 * passed on as changed, which also runs followKey(). That starts a refresh only between appear()
 * and disappear(), and only when the key differs from the last one used.
 */
#include "GitHubReleaseWebsiteCardModel.h"

#include "StudioBinding.h"
#include "StudioCanvasRules.h"
#include "StudioColors.h"
#include "StudioWorkspace.h"
#include "profiles/VellportLocalization.h"

#include <QDir>

namespace {

QString websiteCardText(const char *key)
{
    // Placeholders such as %1 are filled in by the callers after this lookup, so the key stays the
    // same whatever the version, branch or count.
    return VellportLocalization::string(QString::fromUtf8(key));
}

} // namespace

// The first release with a website publication decides the line, so the list must run from newest
// to oldest. If v3 has no publication and v2 is live, the line reads "Currently live: v2".
WebsitePublicationLine WebsitePublicationLine::of(const QList<ReleaseManifest> &releases)
{
    WebsitePublicationLine line;
    for (const ReleaseManifest &release : releases) {
        if (!release.websitePublication)
            continue;
        line.isShown = true;
        // Saved as its push began and not confirmed since: neither publishing nor live until the website's branch
        // is asked.
        if (release.isUnconfirmedPush()) {
            line.text = websiteCardText("Previous release v%1 is not confirmed on the website").arg(release.version);
            line.symbol = QStringLiteral("exclamationmark.triangle");
            line.color = StudioColor::orange;
            break;
        }
        // A push that reached only some of the website folder's addresses needs a check, however the site looks.
        switch (release.websitePublication->shownState()) {
        case WebsitePublicationState::live:
            line.text = websiteCardText("Currently live: v%1").arg(release.version);
            line.symbol = QStringLiteral("checkmark.circle.fill");
            line.color = StudioColor::green;
            break;
        case WebsitePublicationState::pending:
            line.text = websiteCardText("Previous release v%1 is publishing").arg(release.version);
            line.symbol = QStringLiteral("clock");
            line.color = StudioColor::secondary;
            break;
        case WebsitePublicationState::needsAttention:
            line.text = websiteCardText("Previous release v%1 needs a website check").arg(release.version);
            line.symbol = QStringLiteral("exclamationmark.triangle");
            line.color = StudioColor::orange;
            break;
        }
        // The breaks inside the switch leave only the switch; this one ends the loop, so an older
        // release cannot overwrite the line.
        break;
    }
    return line;
}

WebsiteCardNotices WebsiteCardNotices::of(bool gitPublishing, const std::optional<WebsiteRepositoryStatus> &status)
{
    WebsiteCardNotices notices;
    if (!status)
        return notices;
    // A blocker comes before everything else and is shown even with git publishing off. Returning
    // here keeps the local changes notice, which says "You can ship now", from appearing beside
    // it.
    if (status->blocker) {
        notices.showsAttention = true;
        notices.blocker = *status->blocker;
        return notices;
    }
    // An unknown count is treated as no excluded commits. With no changed files and 2 excluded
    // commits the notice still appears; with both at zero, or git publishing off, it does not.
    const qint64 excluded = status->excludedCommitCount.value_or(0);
    if (!gitPublishing || (status->changedFileCount < 1 && excluded < 1))
        return notices;

    const QString branch = status->publishingBranch;
    notices.showsLocalChanges = true;
    notices.localChangesMessage = websiteCardText("This release will publish the website content already pushed to "
                                                  "origin/%1. You can ship now, but the local changes listed below "
                                                  "will not be included.")
                                      .arg(branch);
    // The branch line comes first whenever the notice is shown; a checkout without a current
    // branch is named as detached.
    notices.localChangesLines.append(websiteCardText("Local website branch: %1")
            .arg(status->currentBranch.value_or(websiteCardText("Detached checkout"))));
    // One and many have whole sentences of their own so that each can be translated, and zero adds
    // no line. Three changed files and one excluded commit on main give "3 uncommitted website
    // changes" and "1 local commit is not in origin/main".
    if (status->changedFileCount == 1)
        notices.localChangesLines.append(websiteCardText("1 uncommitted website change"));
    else if (status->changedFileCount > 1)
        notices.localChangesLines.append(
            websiteCardText("%1 uncommitted website changes").arg(status->changedFileCount));
    if (excluded == 1)
        notices.localChangesLines.append(websiteCardText("1 local commit is not in origin/%1").arg(branch));
    else if (excluded > 1)
        notices.localChangesLines.append(
            websiteCardText("%1 local commits are not in origin/%2").arg(excluded).arg(branch));
    notices.localChangesAdvice = websiteCardText("To include these changes, open the website folder in your Git "
                                                 "client. Commit any edits, merge the changes into %1 if needed, and "
                                                 "push to origin. Then refresh the status before shipping.")
                                     .arg(branch);
    return notices;
}

// The refresh is held as a function so that setRefreshStarter can put another in its place.
GitHubReleaseWebsiteCardModel::GitHubReleaseWebsiteCardModel(QObject *parent)
    : StepProfileModel(parent)
    , m_startRefresh([](StudioViewModel &studio, const ProjectProfile &profile) {
        studio.refreshWebsiteStatus(profile);
    })
{
    // Every change passes through followKey(), which is cheap to call often because it returns
    // early while the key stays the same.
    connect(this, &StepProfileModel::changed, this, &GitHubReleaseWebsiteCardModel::followKey);
}

void GitHubReleaseWebsiteCardModel::setViewModel(StudioViewModel *viewModel)
{
    // The function passed here connects the studio now followed. With this model as the receiver,
    // the connections end when the model is destroyed.
    if (StudioBinding::follow(m_viewModel, viewModel, this, [this](StudioViewModel *followed) {
            connect(followed, &StudioViewModel::websiteStatusesChanged, this, &StepProfileModel::changed);
            // A folder found, moved or gone changes the folder statuses.
            connect(followed, &StudioViewModel::stepStatusesChanged, this, &StepProfileModel::changed);
            // The target version lives in the release notes model, a separate object with its own
            // signal, so the studio's connections above do not cover it.
            connect(followed->releaseNotesVM(), &ReleaseNotesViewModel::targetVersionChanged, this,
                &StepProfileModel::changed);
        }))
        Q_EMIT inputsChanged();
}

void GitHubReleaseWebsiteCardModel::setWebDeployConfigured(bool configured)
{
    if (m_isWebDeployConfigured == configured)
        return;
    m_isWebDeployConfigured = configured;
    Q_EMIT inputsChanged();
}

void GitHubReleaseWebsiteCardModel::setGuideAction(int action)
{
    if (m_guideAction == action)
        return;
    m_guideAction = action;
    // The rule runs before the signal, so a handler of inputsChanged already finds the details
    // open.
    applyGuideRule();
    Q_EMIT inputsChanged();
}

void GitHubReleaseWebsiteCardModel::setFocusedControl(const QString &control)
{
    if (m_focusedControl == control)
        return;
    m_focusedControl = control;
    applyGuideRule();
    Q_EMIT inputsChanged();
}

void GitHubReleaseWebsiteCardModel::setShowingPublishingDetails(bool showing)
{
    if (m_showingPublishingDetails == showing)
        return;
    m_showingPublishingDetails = showing;
    Q_EMIT showingPublishingDetailsChanged();
}

// The guide's actions 1 and 2 point into the details, and so does a move to the Live Site URL field that the review's
// blocker asks for; the card never closes them by itself.
void GitHubReleaseWebsiteCardModel::applyGuideRule()
{
    // Going from action 1 to 3 leaves the details as they are, and going on to 2 opens them again
    // if they were closed. Details closed by hand stay closed until the guide action or focused
    // control changes, or the card appears again, while one of these conditions holds.
    if (m_guideAction == 1 || m_guideAction == 2 || m_focusedControl == ReleaseReviewBuilder::liveSiteURLControl)
        setShowingPublishingDetails(true);
}

bool GitHubReleaseWebsiteCardModel::websiteFolderLost() const
{
    const auto shown = profile();
    return shown && m_viewModel && m_viewModel->websiteFolderLost(*shown);
}

QString GitHubReleaseWebsiteCardModel::notLinkedMessage() const
{
    if (!websiteFolderLost())
        return websiteCardText(
            "Choose where to publish your app. Create a website repository, or link one you already use.");
    const auto shown = profile();
    // A lost folder with no stored path was one found in the output folder; with a stored path, it
    // is the saved folder that cannot be used. The two need different explanations.
    if (shown && shown->webDeploy.websiteRepoPath.isEmpty())
        return websiteCardText("The website folder of the app's earlier releases is no longer in its output folder. "
                               "Locate it, or create a new website repository before reviewing the release.");
    return websiteCardText("The saved website folder is unavailable. Locate it, or create a new website repository "
                           "before reviewing the release.");
}

QString GitHubReleaseWebsiteCardModel::chooseFolderTitle() const
{
    return websiteFolderLost() ? websiteCardText("Locate Website Folder…") : websiteCardText("Choose Website Folder…");
}

std::optional<QString> GitHubReleaseWebsiteCardModel::foundFolder() const
{
    const auto shown = profile();
    return shown && m_viewModel ? m_viewModel->foundWebsiteFolder(*shown) : std::nullopt;
}

QString GitHubReleaseWebsiteCardModel::shownFolder() const
{
    const auto shown = profile();
    if (!shown || !m_viewModel)
        return {};
    return m_viewModel->shownWebsiteFolder(*shown);
}

QString GitHubReleaseWebsiteCardModel::foundFolderLine() const
{
    if (!foundFolder())
        return {};
    // foundFolder() only decides whether the line appears; the path itself comes from
    // folderPath(), with the home directory shortened.
    return websiteCardText("Found in the app's output folder: %1").arg(folderPath());
}

QString GitHubReleaseWebsiteCardModel::branchLine() const
{
    const auto shown = profile();
    if (!shown)
        return {};
    // With git publishing off no branch is involved, so the line describes copying into the folder
    // instead.
    if (!shown->webDeploy.gitCommitAndPush)
        return websiteCardText("Copy release files to the linked website folder. Git publishing is disabled.");
    return websiteCardText("Website publishing branch: %1").arg(StudioViewModel::publishingBranch(*shown));
}

QString GitHubReleaseWebsiteCardModel::pushedContentLine() const
{
    // A folder that is no git repository has nothing pushed: the line would name another site's content.
    const auto shown = profile();
    if (!shown || !m_viewModel || !m_viewModel->pushesFromLinkedWebsite(*shown))
        return {};
    return websiteCardText("Your release uses the website content already pushed to %1.")
        .arg(StudioViewModel::publishingBranch(*shown));
}

QString GitHubReleaseWebsiteCardModel::targetVersion() const
{
    return m_viewModel ? m_viewModel->releaseNotesVM()->targetVersion() : QString();
}

WebsitePublicationLine GitHubReleaseWebsiteCardModel::publicationLine() const
{
    // Only a release published to the website linked now: the one before may have gone to another site.
    const auto shown = profile();
    if (!shown || !m_viewModel)
        return {};
    const std::optional<ReleaseManifest> release = m_viewModel->linkedWebsiteRelease(*shown);
    // The single release goes through the list function so that the same wording rules apply; one
    // without a website publication leaves the line hidden.
    return release ? WebsitePublicationLine::of({*release}) : WebsitePublicationLine();
}

bool GitHubReleaseWebsiteCardModel::showsOpenSite() const
{
    const auto shown = profile();
    // This uses the same check as openSite(), so the button is offered only for an address that
    // can be opened.
    return shown && StudioCanvasRules::publishedWebsiteURL(shown->webDeploy.siteURL).has_value();
}

std::optional<WebsiteRepositoryStatus> GitHubReleaseWebsiteCardModel::status() const
{
    const auto shown = profile();
    if (!shown || !m_viewModel)
        return std::nullopt;
    return m_viewModel->websiteStatus(*shown);
}

WebsiteCardNotices GitHubReleaseWebsiteCardModel::notices() const
{
    const auto shown = profile();
    // Without an app the arguments are false and no status, which yields no notices at all.
    return WebsiteCardNotices::of(shown && shown->webDeploy.gitCommitAndPush, status());
}

QString GitHubReleaseWebsiteCardModel::folderPath() const
{
    const QString path = shownFolder();
    const QString home = m_viewModel ? m_viewModel->homeDirectory() : QDir::homePath();
    // The slash keeps a folder that merely shares the prefix from matching. With the home
    // directory "/Users/me", "/Users/me/site" becomes "~/site" and "/Users/me" becomes "~", but
    // "/Users/meadow/site" stays whole.
    if (path == home || path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QString GitHubReleaseWebsiteCardModel::localCheckoutLine() const
{
    const auto shown = profile();
    const auto current = status();
    if (!shown || !shown->webDeploy.gitCommitAndPush || !current)
        return {};
    return websiteCardText("Local checkout: %1").arg(current->currentBranch.value_or(websiteCardText("Unknown branch")));
}

QString GitHubReleaseWebsiteCardModel::refreshKey() const
{
    const auto shown = profile();
    if (!shown)
        return {};
    // Only these three parts count: editing the site address or switching git publishing changes
    // no part of the key and so starts no refresh. The id keeps two apps with the same folder and
    // branch apart.
    return shown->id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('-') + shown->webDeploy.websiteRepoPath
        + QLatin1Char('-') + shown->webDeploy.gitBranch;
}

void GitHubReleaseWebsiteCardModel::appear()
{
    // This has to be set before followKey(), which does nothing while the card is off screen.
    m_onScreen = true;
    applyGuideRule();
    followKey();
}

void GitHubReleaseWebsiteCardModel::disappear()
{
    m_onScreen = false;
    // Forgetting the key makes the next appear() refresh again even for the same app, folder and
    // branch, since the repository may have changed meanwhile.
    m_refreshedKey.reset();
}

void GitHubReleaseWebsiteCardModel::followKey()
{
    // Leaving before the key is recorded means that a studio or an app arriving later still gets
    // its refresh on the next change.
    if (!m_onScreen || !m_viewModel)
        return;
    const auto shown = profile();
    if (!shown)
        return;
    const QString key = refreshKey();
    // After appear() following a disappear(), no key is held, and an empty optional equals no
    // string, so the first pass always goes on.
    if (m_refreshedKey == key)
        return;
    // The key is recorded before the refresh starts. A status change during the refresh comes back
    // here through changed, and without the recorded key it would start another refresh, and so
    // on.
    m_refreshedKey = key;
    // Xcode sets this variable for its previews; there the key is still recorded, but no refresh
    // is started.
    if (qEnvironmentVariable("XCODE_RUNNING_FOR_PREVIEWS") == QLatin1String("1"))
        return;
    m_startRefresh(*m_viewModel, *shown);
}

void GitHubReleaseWebsiteCardModel::showInFinder()
{
    const QString folder = shownFolder();
    // Without an app or a studio shownFolder() is empty, and the request is dropped.
    if (!folder.isEmpty())
        StudioWorkspace::shared()->selectFile(folder, QString());
}

void GitHubReleaseWebsiteCardModel::openSite()
{
    const auto shown = profile();
    if (!shown)
        return;
    if (const std::optional<QUrl> url = StudioCanvasRules::publishedWebsiteURL(shown->webDeploy.siteURL))
        StudioWorkspace::shared()->openURL(*url);
}
