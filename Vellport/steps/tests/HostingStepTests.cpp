// The hosting step's rules: the GitHub Releases mirror, linking a website folder, the website card (its texts,
// notices, refresh key and the details' expansion) and the advanced website settings.

#include "CanvasTestSupport.h"
#include "GitHubReleaseStepModel.h"
#include "GitHubReleaseWebsiteCardModel.h"
#include "OnboardingPrerequisitesViewModel.h"
#include "QtPrinters.h"
#include "StudioTestSupport.h"
#include "TestFiles.h"
#include "WebsiteAdvancedSettingsModel.h"
#include "WebsiteBranchPickerModel.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A store holding one app, and a model of type Model over it.
template<typename Model> struct OneApp
{
    // The profile as handed in. Later saves and the model's own writes go to the store, so tests
    // read `stored()` for the current state and not this field.
    ProjectProfile profile;
    ProfileStore store;
    // Declared last because members are destroyed in reverse order: the model holds a pointer to
    // the store and must go before it.
    Model model;

    explicit OneApp(ProjectProfile app)
        : profile(app)
        , store(QList<ProjectProfile> {app})
    {
        model.setProfileStore(&store);
        model.setProfileID(app.id.toString(QUuid::WithoutBraces));
    }
    // Returns a copy, so a value kept from an earlier call is a snapshot that later writes do not
    // touch. `first()` needs a list that is not empty, which the constructor provides by putting
    // one app in the store.
    ProjectProfile stored() const { return store.profiles().first(); }
    // Reads the stored profile afresh, changes the copy and writes it back whole. Starting from
    // the current state matters: whatever the model has stored since the last save is carried over
    // and not overwritten by old values.
    void save(const std::function<void(ProjectProfile &)> &change)
    {
        ProjectProfile copy = stored();
        change(copy);
        store.setSelectedProfile(copy);
    }
};

// The tests lean on the defaults of a new profile: no website repository is found for it and its
// mirror repository is an empty string until a test sets them.
ProjectProfile orbitApp()
{
    return ProjectProfile::forNewApp(QStringLiteral("Orbit"), QStringLiteral("com.orbitlabs.orbit"));
}

// A git repository folder whose origin is the code-hosting repository "owner/name".
QString repositoryWithOrigin(const QTemporaryDir &home, const QString &folder, const QString &ownerAndName)
{
    const QString path = home.filePath(folder);
    writeFile(path + QStringLiteral("/.git/config"),
        QStringLiteral("[remote \"origin\"]\n\turl = git@github.com:%1.git\n").arg(ownerAndName).toUtf8());
    return path;
}

// Builds a status whose publishing branch is gh-pages while the checkout is on main, so a text
// that mixes up the two branches fails. An empty `excluded` means the commits were not counted,
// which is not the same as a count of 0; an empty `current` stands for a detached checkout.
WebsiteRepositoryStatus websiteStatus(qint64 changed, std::optional<qint64> excluded,
    std::optional<QString> blocker = std::nullopt, std::optional<QString> current = QStringLiteral("main"))
{
    WebsiteRepositoryStatus status;
    status.publishingBranch = QStringLiteral("gh-pages");
    status.currentBranch = std::move(current);
    status.changedFileCount = changed;
    status.blocker = std::move(blocker);
    status.excludedCommitCount = excluded;
    return status;
}

} // namespace

// The flag is a warning that the app's releases would land in the website's repository. It depends
// on three values: the mirror's repository, the website's and the app's own, and the last two may
// be unknown.
TEST(GitHubReleaseStepModel, TheWebsitesRepositoryIsFlaggedOnlyWhenTheAppHasAnother)
{
    const auto site = std::optional<QString>(QStringLiteral("orbit/site"));
    struct Case
    {
        QString repository;
        std::optional<QString> website;
        std::optional<QString> app;
        bool flagged;
    };
    // A match with the website is flagged unless the app's own repository is that same one; an
    // unknown app repository does not lift the flag. The comparison is by exact text, so
    // `Orbit/Site` is not taken for `orbit/site`, and two empty names do not count as a match.
    const QList<Case> cases {
        {QStringLiteral("orbit/site"), site, QStringLiteral("orbit/app"), true},
        {QStringLiteral("orbit/site"), site, std::nullopt, true},
        {QStringLiteral("orbit/site"), site, QStringLiteral("orbit/site"), false},
        {QStringLiteral("Orbit/Site"), site, std::nullopt, false},
        {QString(), std::optional<QString>(QString()), std::nullopt, false},
        {QStringLiteral("orbit/site"), std::nullopt, std::nullopt, false},
        {QStringLiteral("orbit/app"), site, QStringLiteral("orbit/app"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GitHubReleaseStepModel::usesWebsiteRepository(c.repository, c.website, c.app), c.flagged)
            << c.repository.toStdString();
}

TEST(GitHubReleaseStepModel, TheWebsiteRepositoryComesFromTheFoldersOrigin)
{
    QTemporaryDir home;
    OneApp<GitHubReleaseStepModel> app(orbitApp());
    // With no folder linked the answer is no value at all, not an empty string.
    EXPECT_EQ(app.model.websiteRepository(), std::nullopt);
    const QString site = repositoryWithOrigin(home, QStringLiteral("site"), QStringLiteral("orbit/site"));
    app.save([&](ProjectProfile &profile) {
        profile.webDeploy.websiteRepoPath = site;
        profile.githubRelease.enabled = true;
        profile.githubRelease.repoOwnerAndName = QStringLiteral("orbit/site");
    });
    EXPECT_EQ(app.model.websiteRepository(), QStringLiteral("orbit/site"));
    // Mirror and website are now both `orbit/site` while the app has `orbit/app`, which is the
    // first row of the table in the test before, reached here through the model's own state.
    app.model.setAppRepository(QStringLiteral("orbit/app"));
    EXPECT_TRUE(app.model.usesWebsiteRepository());
    EXPECT_TRUE(app.model.repositoryNote().startsWith(QStringLiteral("Currently set to your website repository.")));

    // Clearing stores an empty string and leaves the linked folder alone. The website still
    // resolves to `orbit/site`, but an empty mirror repository matches nothing, so the note
    // returns to its ordinary text.
    app.model.clearRepository();
    EXPECT_EQ(app.stored().githubRelease.repoOwnerAndName, QString());
    EXPECT_FALSE(app.model.usesWebsiteRepository());
    EXPECT_TRUE(app.model.repositoryNote().startsWith(QStringLiteral("Your app's GitHub source code repository")));
}

TEST(GitHubReleaseStepModel, TheMirrorSwitchFillsAnEmptyRepositoryWithTheAppsOwn)
{
    OneApp<GitHubReleaseStepModel> app(orbitApp());
    app.model.setAppRepository(QStringLiteral("orbit/app"));
    // The button is offered while an app repository is known and the stored one is not it. Here
    // the stored one is still empty; once the switch has filled in `orbit/app` there is nothing
    // left to offer and the button goes.
    EXPECT_TRUE(app.model.showsUseAppRepository());
    EXPECT_EQ(app.model.useAppRepositoryTitle(), QStringLiteral("Use App Repo: orbit/app"));

    app.model.setMirrorEnabled(true);
    EXPECT_TRUE(app.stored().githubRelease.enabled);
    EXPECT_EQ(app.stored().githubRelease.repoOwnerAndName, QStringLiteral("orbit/app"));
    EXPECT_FALSE(app.model.showsUseAppRepository());

    // Switching off changes the flag alone. The repository stays stored, so switching on again
    // brings back the same choice.
    app.model.setMirrorEnabled(false);
    EXPECT_FALSE(app.stored().githubRelease.enabled);
    EXPECT_EQ(app.stored().githubRelease.repoOwnerAndName, QStringLiteral("orbit/app"));

    // The switch fills only an empty field, so a repository chosen by hand survives it. The button
    // is the explicit request, and it does replace `orbit/other` with `orbit/app`.
    app.save([](ProjectProfile &profile) { profile.githubRelease.repoOwnerAndName = QStringLiteral("orbit/other"); });
    app.model.setMirrorEnabled(true);
    EXPECT_EQ(app.stored().githubRelease.repoOwnerAndName, QStringLiteral("orbit/other"));
    app.model.useAppRepository();
    EXPECT_EQ(app.stored().githubRelease.repoOwnerAndName, QStringLiteral("orbit/app"));

    // Nothing detected: nothing filled in, no button.
    OneApp<GitHubReleaseStepModel> bare(orbitApp());
    bare.model.setMirrorEnabled(true);
    EXPECT_EQ(bare.stored().githubRelease.repoOwnerAndName, QString());
    EXPECT_FALSE(bare.model.showsUseAppRepository());
}

// Trimming concerns the ends of the text only. Whether the result is a usable repository name is
// decided later, when the releases address is built from it.
TEST(GitHubReleaseStepModel, TheRepositoryIsStoredTrimmedAndItsReleasesPageFollows)
{
    OneApp<GitHubReleaseStepModel> app(orbitApp());
    app.model.setRepository(QStringLiteral("  orbit/app\n"));
    EXPECT_EQ(app.stored().githubRelease.repoOwnerAndName, QStringLiteral("orbit/app"));
    EXPECT_EQ(app.model.releasesURL(), QStringLiteral("https://github.com/orbit/app/releases"));
    // Inner spaces are kept as typed, so `Orbit / App` is stored unchanged. It does not form an
    // owner and a name, and the releases address is then empty instead of a broken link.
    app.model.setRepository(QStringLiteral("Orbit / App"));
    EXPECT_EQ(app.stored().githubRelease.repoOwnerAndName, QStringLiteral("Orbit / App"));
    EXPECT_EQ(app.model.releasesURL(), QString());
    app.model.setRepository(QString());
    EXPECT_EQ(app.model.releasesURL(), QString());
    EXPECT_EQ(app.model.repositoryPlaceholder(), QStringLiteral("e.g. owner/orbit"));
    EXPECT_EQ(app.model.reviewAccessibilityLabel(), QStringLiteral("Review release for Orbit"));

    app.model.setCreateDraft(true);
    EXPECT_TRUE(app.stored().githubRelease.createDraft);
    // While this object is in scope the desktop is a recorder: addresses the model opens are
    // listed in `openedURLs`, so the test can check them without a browser.
    ScopedRecordingWorkspace desktop;
    // The repository was emptied above, and an empty one has no releases address to open.
    app.model.setRepository(QStringLiteral("orbit/app"));
    app.model.openReleasesPage();
    EXPECT_EQ(
        desktop.workspace->openedURLs, QList<QUrl> {QUrl(QStringLiteral("https://github.com/orbit/app/releases"))});
}

TEST(GitHubReleaseStepModel, ReviewNeedsAWebsiteOrTheMirrorAndNoRunningRelease)
{
    // The first three fields are what the model is told, the last two what it has to answer.
    struct Case
    {
        bool website;
        bool mirror;
        bool running;
        bool hint;
        bool review;
    };
    // The hint asks for a website and shows when there is neither a website nor a mirror. Review
    // needs at least one of the two and no running release, so with website and mirror both on and
    // a release running, hint and review are both false: nothing is missing, yet the review has to
    // wait.
    const QList<Case> cases {
        {false, false, false, true, false},
        {false, true, false, false, true},
        {true, false, false, false, true},
        {true, true, true, false, false},
        {false, true, true, false, false},
    };
    for (const Case &c : cases) {
        // A new app and model for each row, so no flag from the row before can decide the answer.
        OneApp<GitHubReleaseStepModel> app(orbitApp());
        app.save([&](ProjectProfile &profile) { profile.githubRelease.enabled = c.mirror; });
        app.model.setWebDeployConfigured(c.website);
        app.model.setPipelineRunning(c.running);
        EXPECT_EQ(app.model.showsWebsiteHint(), c.hint) << c.website << c.mirror << c.running;
        EXPECT_EQ(app.model.canReviewRelease(), c.review) << c.website << c.mirror << c.running;
    }
}

// The tool's panel shows wherever the app publishes through GitHub, as the guide's sign-in hint says; linking a
// website changes nothing about it.
TEST(GitHubReleaseStepModel, TheGitHubToolsPanelShowsWhileTheAppPublishesThroughGitHub)
{
    struct Case
    {
        const char *name;
        bool mirror;
        WebHostingProvider provider;
        bool website;
        bool preview;
        bool panel;
    };
    // The panel shows when the mirror is on or the provider is GitHub Pages, and the preview
    // overrides both. The Netlify row has a website linked and still gets no panel, which shows
    // that the link itself counts for nothing.
    const QList<Case> cases {
        {"mirror on", true, WebHostingProvider::cloudflarePages, false, false, true},
        {"mirror on, website linked", true, WebHostingProvider::cloudflarePages, true, false, true},
        {"GitHub Pages website", false, WebHostingProvider::githubPages, true, false, true},
        {"neither", false, WebHostingProvider::netlify, true, false, false},
        {"the onboarding preview runs no tool", true, WebHostingProvider::githubPages, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OneApp<GitHubReleaseStepModel> app(orbitApp());
        app.save([&](ProjectProfile &profile) {
            profile.githubRelease.enabled = c.mirror;
            profile.webDeploy.provider = c.provider;
        });
        app.model.setWebDeployConfigured(c.website);
        app.model.setOnboardingPreview(c.preview);
        EXPECT_EQ(app.model.showsGitHubCLIPanel(), c.panel);
        // The hint is worked out from the stored profile, not from the model, so this ties two
        // separate pieces of code to one rule. The hint is told nothing of the preview, which is
        // why the last row has a hint but no panel.
        const std::optional<QString> hint
            = OnboardingPrerequisitesViewModel().hint(OnboardingStage::distribute, app.stored(), true);
        // Where the guide's hint asks for the tool, the panel is there (outside the preview).
        EXPECT_EQ(hint.has_value(), c.mirror || c.provider == WebHostingProvider::githubPages);
        if (!c.preview) {
            EXPECT_EQ(app.model.showsGitHubCLIPanel(), hint.has_value());
        }
    }
}

// Linking a folder writes several settings at once: the path, git publishing, the feed's place on
// disk, the site address and the two address patterns. The provider is the one setting the
// folder's files must not decide.
TEST(GitHubReleaseStepModel, AChosenFolderFillsTheSiteAndPatternsButNotTheProvider)
{
    QTemporaryDir home;
    const QString site = home.filePath(QStringLiteral("site"));
    writeFile(site + QStringLiteral("/CNAME"), "orbit.app\n");
    // A file that belongs to one hosting provider lies in the folder on purpose: the provider
    // stored before has to survive it.
    writeFile(site + QStringLiteral("/vercel.json"), "{}");
    OneApp<GitHubReleaseStepModel> app(orbitApp());
    // A full copy taken before any call, so the comparison below covers the whole profile and not
    // just the fields one thinks of.
    const ProjectProfile before = app.stored();
    const WebHostingProvider provider = before.webDeploy.provider;

    // An address that is not a local file is refused as a whole; nothing is stored, not even in
    // part.
    app.model.applyWebsiteFolder(QUrl(QStringLiteral("https://example.com/site")));
    EXPECT_EQ(app.stored(), before);
    app.model.applyWebsiteFolder(QUrl::fromLocalFile(site));
    const ProjectProfile stored = app.stored();
    EXPECT_EQ(stored.webDeploy.websiteRepoPath, site);
    EXPECT_TRUE(stored.webDeploy.gitCommitAndPush);
    EXPECT_EQ(stored.sparkle.appcastPath, site + QStringLiteral("/downloads/appcast.xml"));
    EXPECT_EQ(stored.webDeploy.siteURL, QStringLiteral("https://orbit.app"));
    EXPECT_EQ(stored.sparkle.downloadURLPattern, QStringLiteral("https://orbit.app/downloads/{dmg}"));
    EXPECT_EQ(stored.sparkle.releaseNotesURLPattern, QStringLiteral("https://orbit.app/downloads/{app}.md"));
    EXPECT_EQ(stored.webDeploy.provider, provider);
}

// The card has two notices, and no row shows both: local changes that the release will leave out,
// and a blocker that needs attention.
TEST(WebsiteCardNotices, LocalChangesAndBlockers)
{
    struct Case
    {
        const char *name;
        bool gitPublishing;
        std::optional<WebsiteRepositoryStatus> status;
        bool localChanges;
        QStringList lines;
        bool attention;
    };
    const QString onBranch = QStringLiteral("Local website branch: main");
    // Local changes show only with git publishing on, no blocker, and at least one changed file or
    // excluded commit. The lines keep a fixed order: branch, files, commits, with a part left out
    // when its count is 0 or unknown. So 2 files and 1 commit give three lines, with "changes" in
    // the plural and "commit" in the singular. A blocker empties the lines whatever the counts
    // are, and it is shown even with publishing off.
    const QList<Case> cases {
        {"no status", true, std::nullopt, false, {}, false},
        {"one change", true, websiteStatus(1, std::nullopt), true,
            {onBranch, QStringLiteral("1 uncommitted website change")}, false},
        {"three commits", true, websiteStatus(0, 3), true,
            {onBranch, QStringLiteral("3 local commits are not in origin/gh-pages")}, false},
        {"one commit and changes", true, websiteStatus(2, 1), true,
            {onBranch, QStringLiteral("2 uncommitted website changes"),
                QStringLiteral("1 local commit is not in origin/gh-pages")},
            false},
        {"nothing pending", true, websiteStatus(0, 0), false, {}, false},
        {"nothing counted", true, websiteStatus(0, std::nullopt), false, {}, false},
        {"blocker wins", true, websiteStatus(4, 2, QStringLiteral("The branch gh-pages is missing on origin.")), false,
            {}, true},
        {"publishing off", false, websiteStatus(4, 2), false, {}, false},
        {"publishing off with a blocker", false, websiteStatus(0, 0, QStringLiteral("Broken.")), false, {}, true},
        {"detached", true, websiteStatus(1, std::nullopt, std::nullopt, std::nullopt), true,
            {QStringLiteral("Local website branch: Detached checkout"), QStringLiteral("1 uncommitted website change")},
            false},
    };
    for (const Case &c : cases) {
        const WebsiteCardNotices notices = WebsiteCardNotices::of(c.gitPublishing, c.status);
        EXPECT_EQ(notices.showsLocalChanges, c.localChanges) << c.name;
        EXPECT_EQ(notices.localChangesLines, c.lines) << c.name;
        EXPECT_EQ(notices.showsAttention, c.attention) << c.name;
    }
    // The message has to name the publishing branch, gh-pages, and not the branch checked out,
    // since what is already pushed there is what goes out.
    const WebsiteCardNotices pending = WebsiteCardNotices::of(true, websiteStatus(1, std::nullopt));
    EXPECT_TRUE(pending.localChangesMessage.startsWith(
        QStringLiteral("This release will publish the website content already pushed to origin/gh-pages. ")));
    EXPECT_TRUE(pending.localChangesAdvice.contains(QStringLiteral("merge the changes into gh-pages if needed")));
    EXPECT_EQ(WebsiteCardNotices::of(true, websiteStatus(0, 0, QStringLiteral("Broken."))).blocker,
        QStringLiteral("Broken."));
}

// Releases are listed newest first. The line speaks of the first one that has a publication record
// and passes over those that were only built.
TEST(WebsitePublicationLine, NamesTheNewestPublishedRelease)
{
    ReleaseManifest local = makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.3.0"));
    ReleaseManifest live
        = withPublication(makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.2.0")), WebsitePublicationState::live);
    ReleaseManifest pending = withPublication(
        makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.1.0")), WebsitePublicationState::pending);
    ReleaseManifest attention = withPublication(
        makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.0.0")), WebsitePublicationState::needsAttention);
    // A release without a publication record gives no line at all.
    EXPECT_FALSE(WebsitePublicationLine::of({local}).isShown);
    // 1.3.0 is passed over because it was never published, and 1.2.0 decides the line. The pending
    // 1.1.0 behind it is not mentioned.
    EXPECT_EQ(WebsitePublicationLine::of({local, live, pending}),
        (WebsitePublicationLine {true, QStringLiteral("Currently live: v1.2.0"),
            QStringLiteral("checkmark.circle.fill"), QStringLiteral("systemGreen")}));
    EXPECT_EQ(WebsitePublicationLine::of({pending}).text, QStringLiteral("Previous release v1.1.0 is publishing"));
    EXPECT_EQ(WebsitePublicationLine::of({pending}).color, QStringLiteral("secondary"));
    EXPECT_EQ(
        WebsitePublicationLine::of({attention}).text, QStringLiteral("Previous release v1.0.0 needs a website check"));
    EXPECT_EQ(WebsitePublicationLine::of({attention}).symbol, QStringLiteral("exclamationmark.triangle"));
    // A push a quit cut short is not said to be publishing until the website's branch is asked.
    ReleaseManifest unconfirmed = pending;
    // The flag alone turns "is publishing" into "is not confirmed". The live 1.2.0 follows in the
    // list, yet the line still speaks of 1.1.0, because the first published release decides and a
    // better one further down does not replace it.
    unconfirmed.recordedBeforePush = true;
    EXPECT_EQ(WebsitePublicationLine::of({unconfirmed, live}),
        (WebsitePublicationLine {true, QStringLiteral("Previous release v1.1.0 is not confirmed on the website"),
            QStringLiteral("exclamationmark.triangle"), QStringLiteral("systemOrange")}));
    // Live at its public address, yet not wherever the website folder pushes: a check, never live.
    ReleaseManifest partly = live;
    // The state itself stays live; a single unconfirmed push address is enough to replace
    // "Currently live: v1.2.0" with the request for a check.
    partly.websitePublication->pushAddressesNotConfirmed = QStringList {QStringLiteral("/srv/b.git")};
    EXPECT_EQ(WebsitePublicationLine::of({partly}),
        (WebsitePublicationLine {true, QStringLiteral("Previous release v1.2.0 needs a website check"),
            QStringLiteral("exclamationmark.triangle"), QStringLiteral("systemOrange")}));
}

namespace {

// The card shows Orbit of `studio`; its refreshes do nothing.
void showOrbitInCard(GitHubReleaseWebsiteCardModel &card, Studio &studio)
{
    // The stub goes in before the store, the app and the view model, so a refresh that one of the
    // later setters might start runs into it and not into real work.
    card.setRefreshStarter([](StudioViewModel &, const ProjectProfile &) {});
    card.setProfileStore(studio.store.get());
    card.setProfileID(studio.orbit.id.toString());
    card.setViewModel(studio.studio.get());
}

} // namespace

TEST(GitHubReleaseWebsiteCardModel, TextsFollowTheFolderAndTheBranch)
{
    Studio studio;
    // Declared after the studio and so destroyed before it, while the store and the view model
    // whose pointers it was given still exist.
    GitHubReleaseWebsiteCardModel card;
    showOrbitInCard(card, studio);

    ProjectProfile orbit = studio.stored(studio.orbit.id);
    // No folder at all and a folder that has gone missing are two different states with their own
    // message and button title; this is the first, and the path below that does not exist is the
    // second.
    orbit.webDeploy.websiteRepoPath.clear();
    studio.store->setSelectedProfile(orbit);
    EXPECT_EQ(card.notLinkedMessage(),
        QStringLiteral("Choose where to publish your app. Create a website repository, or link one you already use."));
    EXPECT_EQ(card.chooseFolderTitle(), QStringLiteral("Choose Website Folder…"));

    orbit.webDeploy.websiteRepoPath = QStringLiteral("/nowhere/site");
    orbit.webDeploy.gitCommitAndPush = true;
    // An empty branch reads as main in the card's text but stays empty in the refresh key, which
    // is made of the stored values.
    orbit.webDeploy.gitBranch.clear();
    orbit.webDeploy.siteURL.clear();
    studio.store->setSelectedProfile(orbit);
    EXPECT_TRUE(card.notLinkedMessage().startsWith(QStringLiteral("The saved website folder is unavailable.")));
    EXPECT_EQ(card.chooseFolderTitle(), QStringLiteral("Locate Website Folder…"));
    EXPECT_EQ(card.branchLine(), QStringLiteral("Website publishing branch: main"));
    // Nothing was pushed from a folder that is not there.
    EXPECT_EQ(card.pushedContentLine(), QString());
    // The key joins the app's id, the folder and the branch with hyphens. With the branch empty it
    // ends in the hyphen after `/nowhere/site`, and the id at its start is in upper case without
    // braces.
    EXPECT_TRUE(card.refreshKey().endsWith(QStringLiteral("-/nowhere/site-")));
    EXPECT_TRUE(card.refreshKey().startsWith(orbit.id.toString(QUuid::WithoutBraces).toUpper()));
    EXPECT_FALSE(card.showsOpenSite());
    EXPECT_EQ(card.targetVersion(), studio.studio->releaseNotesVM()->targetVersion());

    // With git publishing off there is no branch to speak of: the branch line describes copying
    // instead, and the lines on pushed content and the local checkout are empty.
    orbit.webDeploy.gitCommitAndPush = false;
    orbit.webDeploy.siteURL = QStringLiteral("javascript:alert(1)");
    studio.store->setSelectedProfile(orbit);
    EXPECT_EQ(card.branchLine(),
        QStringLiteral("Copy release files to the linked website folder. Git publishing is disabled."));
    EXPECT_EQ(card.pushedContentLine(), QString());
    EXPECT_EQ(card.localCheckoutLine(), QString());
    // Only a web address opens.
    EXPECT_FALSE(card.showsOpenSite());
    ScopedRecordingWorkspace desktop;
    card.openSite();
    orbit.webDeploy.siteURL = QStringLiteral("https://orbit.app");
    studio.store->setSelectedProfile(orbit);
    EXPECT_TRUE(card.showsOpenSite());
    card.openSite();
    EXPECT_EQ(desktop.workspace->openedURLs, QList<QUrl> {QUrl(QStringLiteral("https://orbit.app"))});

    // Under the home folder the program's "~" stands for.
    orbit.webDeploy.websiteRepoPath = studio.studio->homeDirectory() + QStringLiteral("/Sites/orbit");
    studio.store->setSelectedProfile(orbit);
    // The home folder is the studio's own, not that of the account running the tests. Shortening
    // is for display only: Finder is handed the full path, as the check below shows.
    EXPECT_EQ(card.folderPath(), QStringLiteral("~/Sites/orbit"));
    card.showInFinder();
    EXPECT_EQ(desktop.workspace->selectedFiles, QStringList {orbit.webDeploy.websiteRepoPath});
}

// What the card says of the live site and the pushed content belongs to the folder linked now: a plain folder has
// pushed nothing, and a new website is not where the releases before it went live.
TEST(GitHubReleaseWebsiteCardModel, TheLiveLineAndThePushedContentBelongToTheLinkedFolder)
{
    Studio studio;
    GitHubReleaseWebsiteCardModel card;
    showOrbitInCard(card, studio);
    const QString home = studio.sandbox.home.path();
    // Runs the real git, so the test needs it installed. The folder is made first because the
    // process starts inside it. A git that does not start, fails or outlasts the time limit gives
    // false, and the assertions below then end the test before its cases run.
    const auto gitRepository = [](const QString &folder) {
        QDir().mkpath(folder);
        QProcess git;
        git.setWorkingDirectory(folder);
        git.start(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q")});
        return git.waitForFinished(kHangGuardMs) && git.exitCode() == 0;
    };
    ASSERT_TRUE(gitRepository(home + QStringLiteral("/site")));
    ASSERT_TRUE(gitRepository(home + QStringLiteral("/new-site")));
    // Left without `git init`: this is the folder that cannot have pushed anything.
    QDir().mkpath(home + QStringLiteral("/plain"));

    // v1.2.0 went live at orbit.app, published from ~/site.
    ProjectProfile orbit = studio.stored(studio.orbit.id);
    ReleaseManifest live
        = withPublication(makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.2.0")), WebsitePublicationState::live);
    // The feed address ties the release to a site. The cases compare it with the address linked at
    // the time, so 1.2.0 counts as live for orbit.app and not for the new website.
    live.websitePublication->feedURL = QUrl(QStringLiteral("https://orbit.app/downloads/appcast.xml"));
    orbit.recentReleases = QList<ReleaseManifest> {makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.3.0")), live};
    const QString pushed = QStringLiteral("Your release uses the website content already pushed to main.");
    struct Case
    {
        const char *name;
        QString folder;
        QString site;
        bool gitPublishing;
        bool showsLive;
        QString pushedLine;
    };
    const Case cases[] = {
        {"the website it was published from", QStringLiteral("~/site"), QStringLiteral("https://orbit.app"), true, true,
            pushed},
        {"a plain folder linked in its place", QStringLiteral("~/plain"), QStringLiteral("https://orbit.app"), true,
            false, QString()},
        {"a website created since", QStringLiteral("~/new-site"), QStringLiteral("https://jo.github.io/orbit-site"),
            true, false, pushed},
        {"a folder the release is copied into for the same site", QStringLiteral("~/plain"),
            QStringLiteral("https://orbit.app/"), false, true, QString()},
    };
    for (const Case &c : cases) {
        // One profile serves all cases, so each pass sets all three fields again and nothing is
        // left over from the row before.
        orbit.webDeploy.websiteRepoPath = c.folder;
        orbit.webDeploy.siteURL = c.site;
        orbit.webDeploy.gitCommitAndPush = c.gitPublishing;
        studio.store->setSelectedProfile(orbit);
        const WebsitePublicationLine line = card.publicationLine();
        EXPECT_EQ(line.isShown, c.showsLive) << c.name;
        if (c.showsLive) {
            EXPECT_EQ(line.text, QStringLiteral("Currently live: v1.2.0")) << c.name;
        }
        EXPECT_EQ(card.pushedContentLine(), c.pushedLine) << c.name;
    }
}

TEST(GitHubReleaseWebsiteCardModel, TheGuideOpensTheDetailsAndTheCardNeverClosesThem)
{
    // No store, app or view model is set: opening the details depends only on the guide's action
    // and on the card appearing.
    GitHubReleaseWebsiteCardModel card;
    card.setRefreshStarter([](StudioViewModel &, const ProjectProfile &) {});
    // Shown while the guide points at action 2: open at once.
    card.setGuideAction(2);
    EXPECT_TRUE(card.showingPublishingDetails());
    card.setShowingPublishingDetails(false);
    // The guide still points at action 2, so appearing opens the details again although they were
    // closed by hand.
    card.appear();
    EXPECT_TRUE(card.showingPublishingDetails());

    GitHubReleaseWebsiteCardModel second;
    // Action 0 does not concern the details and leaves them closed. Actions 1, 2 and 3 open them.
    second.setGuideAction(0);
    second.appear();
    EXPECT_FALSE(second.showingPublishingDetails());
    second.setGuideAction(1);
    EXPECT_TRUE(second.showingPublishingDetails());
    second.setGuideAction(3);
    EXPECT_TRUE(second.showingPublishingDetails());
    second.setShowingPublishingDetails(false);
    // Setting the same action again is no change, so details closed by hand stay closed. Moving
    // from 3 to 2 is a change and opens them once more.
    second.setGuideAction(3);
    EXPECT_FALSE(second.showingPublishingDetails());
    second.setGuideAction(2);
    EXPECT_TRUE(second.showingPublishingDetails());
    second.setShowingPublishingDetails(false);
    second.setGuideAction(2);
    EXPECT_FALSE(second.showingPublishingDetails());
    // Moving to -1 is a change too, but not to an action that opens the details.
    second.setGuideAction(-1);
    EXPECT_FALSE(second.showingPublishingDetails());
}

TEST(GitHubReleaseWebsiteCardModel, RefreshesOnScreenWhenTheAppFolderOrBranchChanges)
{
    Studio studio;
    GitHubReleaseWebsiteCardModel card;
    QStringList refreshed;
    // Notes the app and branch of each refresh in place of running it, so the list shows how many
    // there were, in which order and with which profile.
    card.setRefreshStarter([&](StudioViewModel &, const ProjectProfile &profile) {
        refreshed.append(profile.appName + QLatin1Char(':') + profile.webDeploy.gitBranch);
    });
    card.setProfileStore(studio.store.get());
    card.setViewModel(studio.studio.get());
    card.setProfileID(studio.orbit.id.toString());
    EXPECT_TRUE(refreshed.isEmpty()); // not on screen yet
    // Appearing runs exactly one refresh, whatever number of setters came before it.
    card.appear();
    ASSERT_EQ(refreshed.size(), 1);

    // A save that leaves the key alone refreshes nothing; a new branch, a new folder and another app do.
    ProjectProfile orbit = studio.stored(studio.orbit.id);
    // The draft setting is not part of the refresh key, so saving it must not ask git again.
    orbit.githubRelease.createDraft = true;
    studio.store->setSelectedProfile(orbit);
    EXPECT_EQ(refreshed.size(), 1);
    orbit.webDeploy.gitBranch = QStringLiteral("gh-pages");
    studio.store->setSelectedProfile(orbit);
    // Only the folder differs from the save before. That is why `Orbit:gh-pages` stands twice in
    // the expected list: once for the branch and once for the folder.
    orbit.webDeploy.websiteRepoPath = QStringLiteral("/elsewhere");
    studio.store->setSelectedProfile(orbit);
    card.setProfileID(studio.comet.id.toString());
    EXPECT_EQ(refreshed,
        (QStringList {QStringLiteral("Orbit:main"), QStringLiteral("Orbit:gh-pages"), QStringLiteral("Orbit:gh-pages"),
            QStringLiteral("Comet:main")}));

    // Off screen, even a change of app refreshes nothing, and the count stays at 4.
    card.disappear();
    card.setProfileID(studio.orbit.id.toString());
    EXPECT_EQ(refreshed.size(), 4);

    // Inside the design previews no refresh runs.
    qputenv("XCODE_RUNNING_FOR_PREVIEWS", "1");
    card.appear();
    // The environment belongs to the whole process, so a variable left set would switch off
    // refreshes in the tests that run after this one.
    qunsetenv("XCODE_RUNNING_FOR_PREVIEWS");
    EXPECT_EQ(refreshed.size(), 4);
}

TEST(GitHubReleaseWebsiteCardModel, NoticesComeFromTheStudiosHeldStatus)
{
    Studio studio;
    const QString site = studio.sandbox.home.filePath(QStringLiteral("site"));
    QDir().mkpath(site);
    // One status entry, ended by a NUL as `git status -z` writes it, and a count of 3. They come
    // back below as "1 uncommitted website change" and "3 local commits".
    websiteRepository(*studio.git, site, true, QStringLiteral(" M index.html") + QChar(0), 3);
    ProjectProfile orbit = studio.stored(studio.orbit.id);
    orbit.webDeploy.websiteRepoPath = site;
    orbit.webDeploy.gitCommitAndPush = true;
    studio.store->setSelectedProfile(orbit);
    // The studio is given the profile as read back from the store, so that it works with the
    // folder just saved.
    studio.select(studio.stored(orbit.id));
    studio.answerScans();

    // No refresh starter is set here, unlike in the tests above: the card's own refresh has to run
    // and reach the studio's prepared git.
    GitHubReleaseWebsiteCardModel card;
    card.setProfileStore(studio.store.get());
    card.setViewModel(studio.studio.get());
    card.setProfileID(orbit.id.toString());
    card.setWebDeployConfigured(true);
    card.appear();
    // The status arrives some time after the card appears, so the test waits for it. Without one
    // the checks below would say nothing, hence the assertion that ends the test.
    ASSERT_TRUE(settle([&] { return card.status().has_value(); }));
    EXPECT_TRUE(card.showsLocalChanges());
    EXPECT_EQ(card.localChangesLines(),
        (QStringList {QStringLiteral("Local website branch: main"), QStringLiteral("1 uncommitted website change"),
            QStringLiteral("3 local commits are not in origin/main")}));
    EXPECT_EQ(card.localCheckoutLine(), QStringLiteral("Local checkout: main"));
    EXPECT_FALSE(card.showsAttention());
}

TEST(WebsiteAdvancedSettingsModel, TheSiteDiffersFromTheFeedsDownloadFolder)
{
    const ReleaseManifest shipped = makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.0.0"));
    struct Case
    {
        const char *name;
        QString site;
        QString downloads;
        QString pattern;
        bool shipped;
        bool differs;
    };
    const QList<Case> cases {
        {"never shipped", QStringLiteral("https://a.app"), QString(), QStringLiteral("https://b.app/downloads/{dmg}"),
            false, false},
        {"same folder", QStringLiteral("https://a.app"), QString(), QStringLiteral("https://a.app/downloads/{dmg}"),
            true, false},
        {"host case", QStringLiteral("https://Orbit.APP/"), QString(),
            QStringLiteral("https://orbit.app/downloads/{dmg}"), true, false},
        {"other host", QStringLiteral("https://a.app"), QString(), QStringLiteral("https://b.app/downloads/{dmg}"),
            true, true},
        {"other port", QStringLiteral("https://a.app:8443"), QString(), QStringLiteral("https://a.app/downloads/{dmg}"),
            true, true},
        {"same port", QStringLiteral("http://a.app:8080/app"), QString(),
            QStringLiteral("http://a.app:8080/app/downloads/{app}-{dmg}"), true, false},
        {"other scheme", QStringLiteral("http://a.app"), QString(), QStringLiteral("https://a.app/downloads/{dmg}"),
            true, true},
        {"other folder", QStringLiteral("https://a.app"), QStringLiteral("files"),
            QStringLiteral("https://a.app/downloads/{dmg}"), true, true},
        {"custom folder", QStringLiteral("https://a.app/"), QStringLiteral("files/"),
            QStringLiteral("https://a.app/files/{dmg}"), true, false},
        {"empty site", QString(), QString(), QStringLiteral("https://a.app/downloads/{dmg}"), true, false},
        {"site does not parse", QStringLiteral("https://a app"), QString(),
            QStringLiteral("https://a.app/downloads/{dmg}"), true, false},
        {"pattern does not parse", QStringLiteral("https://a.app"), QString(), QStringLiteral("https://b app/{dmg}"),
            true, false},
    };
    for (const Case &c : cases) {
        ProjectProfile profile = orbitApp();
        profile.webDeploy.siteURL = c.site;
        profile.webDeploy.downloadsRelativePath = c.downloads;
        profile.sparkle.downloadURLPattern = c.pattern;
        // Without a release no warning is due, as no copy of the app is yet looking at the old
        // address.
        if (c.shipped)
            profile.setReleases({shipped});
        EXPECT_EQ(WebsiteAdvancedSettingsModel::siteDiffers(profile), c.differs) << c.name;
    }
}

TEST(WebsiteAdvancedSettingsModel, SyncFixesTheWarningAndUnlinkKeepsEverythingElse)
{
    ProjectProfile shipped = orbitApp();
    // A release has to be there, since an app that never shipped gets no warning that syncing
    // could clear.
    shipped.setReleases({makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.0.0"))});
    shipped.webDeploy.websiteRepoPath = QStringLiteral("/w/site");
    shipped.webDeploy.gitBranch = QStringLiteral("gh-pages");
    shipped.webDeploy.downloadsRelativePath.clear();
    OneApp<WebsiteAdvancedSettingsModel> app(shipped);
    EXPECT_FALSE(app.model.canSync());
    // One letter is enough to allow syncing: the check asks for some text, not for a complete
    // address.
    app.model.setSiteURL(QStringLiteral("h"));
    EXPECT_TRUE(app.model.canSync());
    // The address is stored exactly as typed, closing space included, unlike the mirror's
    // repository, which is trimmed.
    app.model.setSiteURL(QStringLiteral("https://orbit.app/ "));
    EXPECT_EQ(app.stored().webDeploy.siteURL, QStringLiteral("https://orbit.app/ "));

    app.model.setSiteURL(QStringLiteral("https://orbit.app/"));
    EXPECT_TRUE(app.model.siteDiffers());
    // Rebuilds both patterns from the site and the default downloads folder, with a single slash
    // between them although the site ends in one. The site address itself is left as it was, and
    // the warning goes because the two now agree.
    app.model.syncFeedAddresses();
    EXPECT_EQ(app.stored().sparkle.downloadURLPattern, QStringLiteral("https://orbit.app/downloads/{dmg}"));
    EXPECT_EQ(app.stored().sparkle.releaseNotesURLPattern, QStringLiteral("https://orbit.app/downloads/{app}.md"));
    EXPECT_EQ(app.stored().webDeploy.siteURL, QStringLiteral("https://orbit.app/"));
    EXPECT_FALSE(app.model.siteDiffers());

    // Expected is the current profile with only the folder emptied. Comparing whole profiles shows
    // that unlinking keeps the branch, the site address and the patterns just synced.
    ProjectProfile expected = app.stored();
    expected.webDeploy.websiteRepoPath.clear();
    app.model.unlinkWebsiteRepository();
    EXPECT_EQ(app.stored(), expected);
}

TEST(WebsiteBranchPickerModel, ListsOriginsBranchesAndMarksAnUnconfirmedChoice)
{
    Studio studio;
    const QString site = studio.sandbox.home.filePath(QStringLiteral("site"));
    QDir().mkpath(site);
    websiteRepository(*studio.git, site);
    ProjectProfile orbit = studio.stored(studio.orbit.id);
    orbit.webDeploy.websiteRepoPath = site;
    orbit.webDeploy.gitCommitAndPush = true;
    // A branch the prepared origin does not list. It has to stay visible as a marked choice, or
    // the picker would hide what is really stored.
    orbit.webDeploy.gitBranch = QStringLiteral("release");
    studio.store->setSelectedProfile(orbit);
    studio.select(studio.stored(orbit.id));
    studio.answerScans();

    WebsiteBranchPickerModel picker;
    picker.setProfileStore(studio.store.get());
    picker.setViewModel(studio.studio.get());
    picker.setProfileID(orbit.id.toString());
    EXPECT_FALSE(picker.isEnabled());
    // The picker stays disabled until the studio holds a status for the website, so the test asks
    // for one and waits for the picker to follow.
    auto refreshing = studio.studio->refreshWebsiteStatus(studio.stored(orbit.id));
    ASSERT_TRUE(settle([&] { return picker.isEnabled(); }));
    const QVariantList choices = picker.choices();
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices.at(0).toMap().value(QStringLiteral("title")).toString(), QStringLiteral("main"));
    EXPECT_EQ(choices.at(1).toMap().value(QStringLiteral("title")).toString(),
        QStringLiteral("release (not confirmed on origin)"));
    // The stored branch is selected even though origin does not confirm it: main is at 0 and the
    // marked release at 1.
    EXPECT_EQ(picker.selectedIndex(), 1);

    picker.choose(0);
    EXPECT_EQ(studio.stored(orbit.id).webDeploy.gitBranch, QStringLiteral("main"));
    // A status read for the old branch must not describe the new one. `orbit` still carries
    // release here, so even a question with the earlier profile no longer finds a status.
    EXPECT_FALSE(studio.studio->websiteStatus(orbit));
    // There are two choices, 0 and 1. An index beyond them is ignored and the stored branch stays
    // main.
    picker.choose(7);
    EXPECT_EQ(studio.stored(orbit.id).webDeploy.gitBranch, QStringLiteral("main"));
}
