// The studio's website status per app, the publishing branch choice, and the website recovery actions of the
// release review (committing the reviewed changes).

#include "AwaitTask.h"
#include "GitSandbox.h"
#include "LoopbackHttpServer.h"
#include "StudioTestSupport.h"
#include "TestFiles.h"
#include "tools/ProcessExecutionError.h"
#include "tools/SystemGitCommandRunner.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QString nulSeparated(const QStringList &entries)
{
    QString text;
    for (const QString &entry : entries)
        text += entry + QChar(0);
    return text;
}

// Answers the waiting git calls made in `folder` until `done` holds.
bool answerIn(FakeGit &git, const QString &folder, const std::function<bool()> &done)
{
    return settle([&] {
        for (qsizetype i = 0; i < git.gate.count(); ++i) {
            if (!git.gate.isAnswered(i) && git.gatedDirectories.at(i) == folder)
                git.answer(i);
        }
        return done();
    });
}

QString site(const Studio &fixture)
{
    return fixture.sandbox.home.filePath(QStringLiteral("site"));
}

// Orbit, signed with `identity`, publishing from the website repository `folder` whose live site is `liveSite`:
// selected, with version 4.1.0 (41) in the editor.
ProjectProfile shownPublishingFrom(
    Studio &fixture, const QString &folder, const LoopbackHttpServer &liveSite, const QString &identity)
{
    ProjectProfile orbit = publishingOrbit(fixture);
    orbit.notarization.signingIdentity = identity;
    orbit.webDeploy.websiteRepoPath = folder;
    orbit.sparkle.appcastPath = folder + QStringLiteral("/downloads/appcast.xml");
    orbit.sparkle.downloadURLPattern = liveSite.url(QStringLiteral("/downloads/")).toString() + QStringLiteral("{dmg}");
    fixture.store->setSelectedProfile(orbit);
    fixture.select(orbit);
    fixture.edit(QStringLiteral("4.1.0"), 41, QStringLiteral("# Orbit"));
    return orbit;
}

} // namespace

TEST(StudioWebsite, ARefreshStoresTheStatusAndTheOriginBranchesOfAPublishingApp)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    const ProjectProfile orbit = publishingOrbit(fixture);
    websiteRepository(*fixture.git, site(fixture), true, nulSeparated({QStringLiteral(" M index.html")}), 2);
    fixture.select(orbit);
    const QString id = orbit.id.toString(QUuid::WithoutBraces);

    QStringList refreshing;
    QObject::connect(&studio, &StudioViewModel::refreshingWebsiteProfileIDsChanged,
        [&] { refreshing.append(studio.property("refreshingWebsiteProfileIDs").toStringList().join(',')); });
    awaitTask(studio.refreshWebsiteStatus(orbit));

    EXPECT_EQ(refreshing, (QStringList {id, QString()}));
    ASSERT_TRUE(studio.websiteStatus(orbit).has_value());
    const WebsiteRepositoryStatus status = studio.websiteStatus(orbit).value();
    EXPECT_EQ(status.publishingBranch, QStringLiteral("main"));
    EXPECT_EQ(status.changedFileCount, 1);
    EXPECT_EQ(status.excludedCommitCount, 2);
    EXPECT_FALSE(status.blocker);
    EXPECT_EQ(studio.websiteAvailableBranches()[orbit.id], QStringList {QStringLiteral("main")});
    // QML reads the same through its getters.
    const QVariantMap shown = studio.websiteRepositoryStatus(id).toMap();
    EXPECT_EQ(shown.value(QStringLiteral("changedFileCount")).toLongLong(), 1);
    EXPECT_EQ(shown.value(QStringLiteral("excludedCommitCount")).toLongLong(), 2);
    EXPECT_FALSE(shown.contains(QStringLiteral("blocker")));
    EXPECT_EQ(studio.websiteAvailableBranches(id), QStringList {QStringLiteral("main")});
    EXPECT_FALSE(studio.isRefreshingWebsiteStatus(id));

    // An app that stops committing and pushing loses both entries, without a git run.
    ProjectProfile manual = orbit;
    manual.webDeploy.gitCommitAndPush = false;
    const qsizetype calls = fixture.git->calls.size();
    const int revision = studio.property("websiteStatusesRevision").toInt();
    awaitTask(studio.refreshWebsiteStatus(manual));
    EXPECT_FALSE(studio.websiteStatus(orbit).has_value());
    EXPECT_FALSE(studio.websiteAvailableBranches().contains(orbit.id));
    EXPECT_GT(studio.property("websiteStatusesRevision").toInt(), revision);
    EXPECT_EQ(fixture.git->calls.size(), calls);

    // A present but empty folder path never runs git in the program's own folder.
    ProjectProfile empty = orbit;
    empty.webDeploy.websiteRepoPath = QString();
    awaitTask(studio.refreshWebsiteStatus(empty));
    EXPECT_EQ(fixture.git->calls.size(), calls);
}

TEST(StudioWebsite, TheNewestRefreshWinsWhateverOrderTheAnswersComeIn)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    const ProjectProfile orbit = publishingOrbit(fixture);
    const QString oldSite = fixture.sandbox.home.filePath(QStringLiteral("old-site"));
    QDir().mkpath(oldSite);
    websiteRepository(*fixture.git, oldSite, false);
    websiteRepository(*fixture.git, site(fixture));
    fixture.select(orbit);
    fixture.git->gated = true;

    // The user points the app at another folder while the first refresh still runs.
    ProjectProfile before = orbit;
    before.webDeploy.websiteRepoPath = QStringLiteral("~/old-site");
    auto older = studio.refreshWebsiteStatus(before);
    auto newer = studio.refreshWebsiteStatus(orbit);
    EXPECT_TRUE(studio.isRefreshingWebsiteStatus(orbit.id.toString()));

    // The newer one finishes first, the older one last.
    ASSERT_TRUE(answerIn(*fixture.git, site(fixture), [&] { return newer.isReady(); }));
    ASSERT_TRUE(studio.websiteStatus(orbit).has_value());
    EXPECT_TRUE(studio.isRefreshingWebsiteStatus(orbit.id.toString()));
    ASSERT_TRUE(answerIn(*fixture.git, oldSite, [&] { return older.isReady(); }));
    EXPECT_FALSE(studio.websiteStatus(orbit).value().blocker);
    EXPECT_FALSE(studio.isRefreshingWebsiteStatus(orbit.id.toString()));

    // A refresh that ends after the user switched to another app stores nothing.
    fixture.git->gated = false;
    websiteRepository(*fixture.git, site(fixture), false);
    fixture.git->gated = true;
    auto left = studio.refreshWebsiteStatus(orbit);
    fixture.select(fixture.comet);
    ASSERT_TRUE(answerIn(*fixture.git, site(fixture), [&] { return left.isReady(); }));
    EXPECT_FALSE(studio.websiteStatus(orbit).value().blocker);
}

TEST(StudioWebsite, ARequestedRefreshRunsOnceAtATime)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    const ProjectProfile orbit = publishingOrbit(fixture);
    websiteRepository(*fixture.git, site(fixture));
    fixture.select(orbit);
    fixture.git->gated = true;
    studio.requestWebsiteStatusRefresh(orbit.id.toString());
    studio.requestWebsiteStatusRefresh(orbit);
    QCoreApplication::processEvents();
    // One refresh, which lists origin's branches once, after the folder's status.
    ASSERT_EQ(fixture.git->gate.count(), 1);
    EXPECT_EQ(fixture.git->gate.arguments(0).join(' '), QStringLiteral("rev-parse --show-toplevel"));
    ASSERT_TRUE(answerIn(*fixture.git, site(fixture), [&] { return studio.refreshingWebsiteProfileIDs().isEmpty(); }));
    EXPECT_TRUE(studio.websiteStatus(orbit).has_value());
}

TEST(StudioWebsite, ChoosingAPublishingBranchStoresItAndForgetsTheStatus)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    const ProjectProfile orbit = publishingOrbit(fixture);
    websiteRepository(*fixture.git, site(fixture));
    fixture.select(orbit);
    awaitTask(studio.refreshWebsiteStatus(orbit));
    ASSERT_TRUE(studio.websiteStatus(orbit).has_value());

    // The same branch, after trimming: nothing changes.
    QSignalSpy saves(fixture.store.get(), &ProfileStore::profilesChanged);
    studio.setPublishingBranch(QStringLiteral(" main\n"), orbit, *fixture.store);
    EXPECT_EQ(saves.count(), 0);
    EXPECT_TRUE(studio.websiteStatus(orbit).has_value());

    // A refresh of the old branch still running must not bring its status back.
    fixture.git->gated = true;
    auto stale = studio.refreshWebsiteStatus(orbit);
    studio.setPublishingBranch(QStringLiteral("  gh-pages \t"), orbit, *fixture.store);
    EXPECT_EQ(fixture.stored(orbit.id).webDeploy.gitBranch, QStringLiteral("gh-pages"));
    EXPECT_FALSE(studio.websiteStatus(orbit).has_value());
    ASSERT_TRUE(answerIn(*fixture.git, site(fixture), [&] { return stale.isReady(); }));
    EXPECT_FALSE(studio.websiteStatus(orbit).has_value());

    // An empty name means "main"; QML goes through the studio's store.
    studio.setPublishingBranch(QStringLiteral(" "), orbit.id.toString());
    EXPECT_EQ(fixture.stored(orbit.id).webDeploy.gitBranch, QStringLiteral("main"));
}

TEST(StudioWebsite, TheReviewReportsTheWebsiteRepositoryBlocker)
{
    Studio fixture;
    appRepository(*fixture.git);
    StudioViewModel &studio = *fixture.studio;
    const ProjectProfile orbit = publishingOrbit(fixture);
    websiteRepository(*fixture.git, site(fixture), false);
    fixture.select(orbit);
    awaitTask(studio.reviewRelease(orbit));
    const ReleasePreFlightItem website = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::websiteItem);
    EXPECT_EQ(website.status, ReleasePreFlightStatus::blocker);
    EXPECT_TRUE(website.explanation.startsWith(QStringLiteral("Publishing branch 'origin/main' was not found.")));
    // The sheet's website notice reads the status the review stored.
    ASSERT_TRUE(studio.websiteStatus(orbit).has_value());
    EXPECT_EQ(studio.websiteStatus(orbit).value().blocker, website.explanation);
}

TEST(StudioWebsite, CommittingTheReviewedChangesRefreshesTheStatusAndReviewsAgain)
{
    GitSandbox git;
    const QString folder = git.makeRepositoryWithOrigin(QStringLiteral("site"));
    Studio fixture(false, std::make_shared<SystemGitCommandRunner>());
    StudioViewModel &studio = *fixture.studio;
    ProjectProfile orbit = publishingOrbit(fixture);
    orbit.webDeploy.websiteRepoPath = folder;
    fixture.store->setSelectedProfile(orbit);
    fixture.select(orbit);
    git.writeFile(folder + QStringLiteral("/index.html"), "<h1>Orbit</h1>\n");

    awaitTask(studio.reviewRelease(orbit));
    ASSERT_TRUE(studio.websiteStatus(orbit).has_value());
    EXPECT_EQ(studio.websiteStatus(orbit).value().changedFileCount, 1);
    EXPECT_EQ(studio.websiteStatus(orbit).value().excludedCommitCount, 0);

    awaitTask(studio.reviewWebsiteChanges(orbit));
    WebsiteChangeReviewViewModel &changes = *studio.websiteChangeReview();
    ASSERT_TRUE(changes.hasReview());
    EXPECT_EQ(changes.changedPaths(), QStringList {QStringLiteral("index.html")});
    changes.setMessage(QStringLiteral("Add the download page"));

    QList<bool> recovery;
    QObject::connect(&studio, &StudioViewModel::isWebsiteRecoveryRunningChanged,
        [&] { recovery.append(studio.isWebsiteRecoveryRunning()); });
    QSignalSpy republished(&studio, &StudioViewModel::preFlightCheckChanged);
    awaitTask(studio.commitWebsiteChanges(orbit));

    EXPECT_EQ(recovery, (QList<bool> {true, false}));
    EXPECT_FALSE(changes.error());
    EXPECT_FALSE(changes.hasReview());
    EXPECT_EQ(git.git(folder, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}),
        QStringLiteral("Add the download page\n"));
    // The edit is now a local commit that origin lacks.
    EXPECT_EQ(studio.websiteStatus(orbit).value().changedFileCount, 0);
    EXPECT_EQ(studio.websiteStatus(orbit).value().excludedCommitCount, 1);
    EXPECT_GE(republished.count(), 1);
    EXPECT_EQ(studio.preFlightCheck()->profileID, orbit.id);

    // Without a review, the commit refuses with the model's sentence and the review still runs again.
    awaitTask(studio.commitWebsiteChanges(orbit));
    EXPECT_EQ(changes.error(), QStringLiteral("Review the website changes before committing them."));
    EXPECT_FALSE(studio.isWebsiteRecoveryRunning());
}

TEST(StudioWebsite, TheBranchPickerListsOriginsBranchesAndMarksAnUnconfirmedChoice)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    ProjectProfile orbit = publishingOrbit(fixture);
    websiteRepository(*fixture.git, site(fixture));
    fixture.select(orbit);
    const QString id = orbit.id.toString();
    using Choice = StudioViewModel::PublishingBranchChoice;

    // Before a refresh nothing is confirmed.
    EXPECT_EQ(studio.publishingBranchChoices(orbit),
        (QList<Choice> {{QStringLiteral("main"), QStringLiteral("main (not confirmed on origin)")}}));
    awaitTask(studio.refreshWebsiteStatus(orbit));
    EXPECT_EQ(
        studio.publishingBranchChoices(orbit), (QList<Choice> {{QStringLiteral("main"), QStringLiteral("main")}}));

    studio.setPublishingBranch(QStringLiteral("gh-pages"), orbit, *fixture.store);
    const QVariantList shown = studio.publishingBranchChoices(id);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].toMap().value(QStringLiteral("title")).toString(), QStringLiteral("main"));
    EXPECT_EQ(shown[1].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("gh-pages"));
    EXPECT_EQ(shown[1].toMap().value(QStringLiteral("title")).toString(),
        QStringLiteral("gh-pages (not confirmed on origin)"));
    EXPECT_EQ(studio.publishingBranch(id), QStringLiteral("gh-pages"));

    // An unset branch publishes to main.
    orbit.webDeploy.gitBranch = QString();
    EXPECT_EQ(StudioViewModel::publishingBranch(orbit), QStringLiteral("main"));
}

TEST(StudioWebsite, TheRefreshButtonFollowsTheRunningRefresh)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    const ProjectProfile orbit = publishingOrbit(fixture);
    websiteRepository(*fixture.git, site(fixture));
    fixture.select(orbit);
    const QString id = orbit.id.toString();
    EXPECT_EQ(studio.websiteStatusRefreshButton(id), WebsiteStatusRefreshButtonState::of(false));
    EXPECT_EQ(studio.websiteStatusRefreshButton(id).title, QStringLiteral("Refresh status"));
    EXPECT_EQ(studio.websiteStatusRefreshButton(id).accessibilityLabel, QStringLiteral("Refresh website status"));

    fixture.git->gated = true;
    studio.requestWebsiteStatusRefresh(id);
    const WebsiteStatusRefreshButtonState running = studio.websiteStatusRefreshButton(id);
    EXPECT_TRUE(running.isRefreshing);
    EXPECT_EQ(running.title, QStringLiteral("Refreshing…"));
    EXPECT_EQ(running.symbol, QStringLiteral("arrow.clockwise"));
    EXPECT_EQ(running.accessibilityLabel, QStringLiteral("Refreshing website status"));
    ASSERT_TRUE(answerIn(*fixture.git, site(fixture), [&] { return studio.refreshingWebsiteProfileIDs().isEmpty(); }));
    EXPECT_FALSE(studio.websiteStatusRefreshButton(id).isRefreshing);
}

// Ready when a release pushes the feed to the website folder it publishes into, set or found (the feed's answer says
// which), with a feed path of the app's and nothing refusing the address; otherwise what refuses it in the review's
// words, the feed published unchecked without a feed path, or what to set up.
TEST(StudioWebsite, UpdatesArePublishableWithAWebsiteThatIsPushedToAndAFeed)
{
    ProjectProfile ready = StudioSandbox::profile(QStringLiteral("Orbit"), std::nullopt);
    ready.webDeploy.gitCommitAndPush = true;
    ready.sparkle.appcastPath = QStringLiteral("downloads/appcast.xml");
    ReleaseFeed published;
    published.websiteFolder = QStringLiteral("/home/jane/Releases/website");
    published.address = QUrl(QStringLiteral("https://orbit.dev/downloads/appcast.xml"));
    published.isConfigured = true;
    // No folder set: the one found is published to.
    const UpdatePublishingReadiness yes = UpdatePublishingReadiness::of(ready, published);
    EXPECT_TRUE(yes.isReady);
    EXPECT_EQ(yes.label, QStringLiteral("Update feed checked at release review"));
    EXPECT_EQ(yes.symbol, QStringLiteral("info.circle"));
    EXPECT_EQ(yes.color, StudioColor::secondary);
    EXPECT_TRUE(yes.text.startsWith(QStringLiteral("Integration is ready.")));

    const QString sentence = QStringLiteral("The update feed still has the placeholder address "
                                            "https://example.com/downloads/appcast.xml. Enter your site's address.");
    ReleaseFeed placeholder = published;
    placeholder.refusal = ReleaseFeed::Refusal::placeholderAddress;
    placeholder.refusalSentence = sentence;
    ProjectProfile withoutFeedPath = ready;
    withoutFeedPath.sparkle.appcastPath.clear();
    ProjectProfile withoutPush = ready;
    withoutPush.webDeploy.gitCommitAndPush = false;
    ProjectProfile withoutPushOrFeedPath = withoutPush;
    withoutPushOrFeedPath.sparkle.appcastPath.clear();
    const struct
    {
        const char *what;
        ProjectProfile profile;
        ReleaseFeed feed;
        QString label;
        QString text;
    } cases[] = {
        {"no folder set or found", ready, ReleaseFeed(), QStringLiteral("Public update destination needed"),
            QStringLiteral("In Distribution, create or link a website repository")},
        {"written in place", withoutPush, published, QStringLiteral("Public update destination needed"),
            QStringLiteral("In Distribution, create or link a website repository")},
        {"the address refused", ready, placeholder, QStringLiteral("Public update destination needed"), sentence},
        {"the address refused, no feed path", withoutFeedPath, placeholder,
            QStringLiteral("Public update destination needed"), sentence},
        // Nor is a feed written in place without a feed path published anywhere.
        {"written in place, no feed path", withoutPushOrFeedPath, published,
            QStringLiteral("Public update destination needed"),
            QStringLiteral("In Distribution, create or link a website repository and enable publishing.")},
        {"no feed path", withoutFeedPath, published, QStringLiteral("Update feed published unchecked"),
            QStringLiteral("Releases add their item to the update feed at https://orbit.dev/downloads/appcast.xml "
                           "without checking the build against it.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const UpdatePublishingReadiness no = UpdatePublishingReadiness::of(c.profile, c.feed);
        EXPECT_FALSE(no.isReady);
        EXPECT_EQ(no.label, c.label);
        EXPECT_EQ(no.symbol, QStringLiteral("exclamationmark.triangle"));
        EXPECT_EQ(no.color, StudioColor::orange);
        EXPECT_TRUE(no.text.startsWith(c.text)) << no.text.toStdString();
    }
}

// With an origin that serves filtered fetches, as hosting services do, and a release pushed there since the user
// last fetched: the review reads the published feeds and the publishing branch and leaves the website repository
// as it was, its configuration byte for byte and its origin branch readable with the origin out of reach.
TEST(StudioWebsite, TheReviewLeavesTheWebsiteRepositoryAsItWas)
{
    GitSandbox git;
    LoopbackHttpServer liveSite;
    const QString folder = git.makeRepositoryWithOrigin(QStringLiteral("site"));
    git.serveFilteredFetches(folder);
    git.git(folder, {QStringLiteral("fetch"), QStringLiteral("-q"), QStringLiteral("origin")});
    const QString elsewhere = git.path(QStringLiteral("elsewhere"));
    git.git(git.path(QString()),
        {QStringLiteral("clone"), QStringLiteral("-q"), git.path(QStringLiteral("site-origin.git")), elsewhere});
    const QByteArray feed = "<?xml version=\"1.0\"?>\n<rss xmlns:sparkle=\"s\"><channel><title>Orbit</title>"
                            "<item><sparkle:version>41</sparkle:version></item></channel></rss>";
    git.commit(
        elsewhere, QStringLiteral("Orbit 4.1"), QStringLiteral("downloads/Orbit.dmg"), QByteArray(512 * 1024, 'o'));
    git.commit(elsewhere, QStringLiteral("Orbit 4.1 feed"), QStringLiteral("downloads/appcast.xml"), feed);
    git.git(
        elsewhere, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    LoopbackHttpServer::Reply live;
    live.body = feed;
    liveSite.setReply("GET", QStringLiteral("/downloads/appcast.xml"), live);

    Studio fixture(false, std::make_shared<SystemGitCommandRunner>(), true);
    StudioViewModel &studio = *fixture.studio;
    const ProjectProfile orbit = shownPublishingFrom(fixture, folder, liveSite, kDeveloperID);
    const QString configuration = git.configuration(folder);

    awaitTask(studio.reviewRelease(orbit));

    // The published build was read from both feeds.
    const ReleasePreFlightItem updates = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::updatesItem);
    EXPECT_EQ(updates.status, ReleasePreFlightStatus::blocker) << updates.explanation.toStdString();
    EXPECT_EQ(updates.recommendedBuild, 42);
    EXPECT_EQ(git.configuration(folder), configuration);
    EXPECT_TRUE(git.logsWithPatchesOffline(folder, QStringLiteral("origin/main")));
}

// A website host that is not GitHub refuses git (HTTP 401): the review blocks at the website row, which names the
// host and leads to Distribution, with the update feed (whose branch git could not read either) standing aside, so
// the footer's Fix button goes there too; the app's readiness line says the same instead of "Local Testing", from
// the refresh of the website status as from the review, for a website folder set in Distribution as for one a
// release finds in the app's output folder: the status is kept with the folder it was read from, and the line asks
// it for the folder a release publishes from.
TEST(StudioWebsite, AnotherHostRefusingGitBlocksAtTheWebsiteRowAndTheReadinessLineSaysSo)
{
    const struct
    {
        const char *name;
        bool found;
    } cases[] = {{"a folder set in Distribution", false}, {"a folder found in the output folder", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GitSandbox git;
        LoopbackHttpServer host;
        host.setReply({}, QStringLiteral("/site.git/info/refs"),
            {401, QByteArray("Unauthorized"), {{"WWW-Authenticate", "Basic realm=\"site\""}}});
        LoopbackHttpServer liveSite;
        const QString folder = c.found ? git.path(QStringLiteral("output/website"))
                                       : git.makeRepositoryWithOrigin(QStringLiteral("site"));
        if (c.found) {
            git.makeRepositoryWithOrigin(QStringLiteral("site"));
            git.git(git.path(QString()),
                {QStringLiteral("clone"), QStringLiteral("-q"), git.path(QStringLiteral("site-origin.git")), folder});
        }
        git.git(folder,
            {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
                host.url(QStringLiteral("/site.git")).toString()});

        Studio fixture(false, std::make_shared<SystemGitCommandRunner>(), true);
        StudioViewModel &studio = *fixture.studio;
        // Signed for this Mac: no notary service to ask.
        ProjectProfile orbit = shownPublishingFrom(fixture, folder, liveSite, QStringLiteral("-"));
        if (c.found) {
            orbit.webDeploy.websiteRepoPath.clear();
            orbit.outputDirectory = git.path(QStringLiteral("output"));
            fixture.store->setSelectedProfile(orbit);
            ASSERT_EQ(studio.foundWebsiteFolder(orbit), folder);
        }
        const QString refused
            = QStringLiteral("Git Authentication Failed: 127.0.0.1:%1 did not accept Git's credentials for the "
                             "website repository, or Git had none for it. Set up a credential helper or an access "
                             "token for 127.0.0.1:%1 that can push, then try again.")
                  .arg(host.port());
        const auto expectBlocked = [&] {
            const ProfileReadiness readiness = studio.profileReadiness(orbit);
            EXPECT_EQ(readiness.text, QStringLiteral("Publishing Blocked"));
            EXPECT_EQ(readiness.color, StudioColor::red);
            EXPECT_EQ(readiness.help, refused);
            ASSERT_TRUE(studio.websiteStatusRecords().contains(orbit.id));
            EXPECT_EQ(studio.websiteStatusRecords().value(orbit.id).folder, folder);
        };
        EXPECT_EQ(studio.profileReadiness(orbit).text, QStringLiteral("Local Testing"));

        // The refresh the website cards start.
        awaitTask(studio.refreshWebsiteStatus(orbit));
        expectBlocked();

        // The review, with nothing read before it.
        studio.setPublishingBranch(QStringLiteral("gh-pages"), orbit, *fixture.store);
        studio.setPublishingBranch(QStringLiteral("main"), fixture.stored(orbit.id), *fixture.store);
        orbit = fixture.stored(orbit.id);
        EXPECT_EQ(studio.profileReadiness(orbit).text, QStringLiteral("Local Testing"));
        awaitTask(studio.reviewRelease(orbit));

        const ReleasePreFlightCheck &check = *studio.preFlightCheck();
        const QList<ReleasePreFlightItem> blockers = check.blockers();
        ASSERT_FALSE(blockers.isEmpty());
        EXPECT_EQ(blockers.first().id, ReleaseReviewBuilder::websiteItem);
        EXPECT_EQ(blockers.first().step, StudioStep::githubRelease);
        EXPECT_TRUE(blockers.first().explanation.endsWith(refused)) << blockers.first().explanation.toStdString();
        const ReleasePreFlightItem updates = itemWithID(check, ReleaseReviewBuilder::updatesItem);
        EXPECT_EQ(updates.status, ReleasePreFlightStatus::skipped) << updates.explanation.toStdString();
        EXPECT_EQ(updates.headline, QStringLiteral("Update feed not checked"));
        expectBlocked();

        // A status read from another folder than the one a release publishes from says nothing of it.
        ProjectProfile elsewhere = orbit;
        elsewhere.webDeploy.websiteRepoPath = git.makeRepositoryWithOrigin(QStringLiteral("other"));
        EXPECT_FALSE(studio.websiteStatus(elsewhere));
        EXPECT_EQ(studio.profileReadiness(elsewhere).text, QStringLiteral("Local Testing"));
    }
}

// A read of the website status whose git outlives its time limit, as on a busy machine, made no finding about the
// repository: the readiness line says the website was not checked, in grey, and never that publishing is blocked;
// the read's sentence is kept for the cards. A refusal git did answer still blocks, and a read that finishes again
// takes the line back.
TEST(StudioWebsite, AWebsiteCheckThatOutlivedItsTimeLimitBlocksNothing)
{
    SigningTools tools;
    tools.identities({{QStringLiteral("2222222222222222222222222222222222222222"), kDeveloperID}});
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    ProjectProfile orbit = publishingOrbit(fixture);
    orbit.notarization.enabled = false;
    websiteRepository(*fixture.git, site(fixture));
    fixture.store->setSelectedProfile(orbit);
    fixture.select(orbit);
    studio.signingVM()->scanCertificates();
    ASSERT_TRUE(settle([&] { return !studio.signingVM()->isScanningCerts(); }));
    awaitTask(studio.refreshWebsiteStatus(orbit));
    EXPECT_EQ(studio.profileReadiness(orbit).text, QStringLiteral("Website Linked"));

    const QString branchRead = QStringLiteral("ls-remote --heads origin");
    fixture.git->failures.insert(branchRead, std::make_exception_ptr(ProcessExecutionError::timedOut(15)));
    awaitTask(studio.refreshWebsiteStatus(orbit));
    const QString notChecked = QStringLiteral("Could not check the website publishing branch: The command did not "
                                              "finish within 15 seconds. Check your connection and try again.");
    ASSERT_TRUE(studio.websiteStatus(orbit));
    EXPECT_EQ(studio.websiteStatus(orbit)->blocker, notChecked);
    const ProfileReadiness timedOut = studio.profileReadiness(orbit);
    EXPECT_EQ(timedOut.text, QStringLiteral("Website Not Checked"));
    EXPECT_EQ(timedOut.color, StudioColor::secondary);
    EXPECT_EQ(timedOut.help, notChecked);

    // What the origin answers is a finding.
    fixture.git->failures.clear();
    websiteRepository(*fixture.git, site(fixture), false);
    awaitTask(studio.refreshWebsiteStatus(orbit));
    EXPECT_EQ(studio.profileReadiness(orbit).text, QStringLiteral("Publishing Blocked"));
    EXPECT_EQ(studio.profileReadiness(orbit).color, StudioColor::red);
    websiteRepository(*fixture.git, site(fixture));
    awaitTask(studio.refreshWebsiteStatus(orbit));
    EXPECT_EQ(studio.profileReadiness(orbit).text, QStringLiteral("Website Linked"));
}

// With commit and push on and no website folder set, the release is published from a clone of the publishing branch
// of the website folder found in the app's output folder, taken from the folder's origin, as from a configured one:
// what the origin took out (fetched into the folder or not) or what the folder never pushed can't reach it, so the
// review blocks only on what the origin holds: a publishing branch the origin no longer has. It leaves the folder's
// commits and settings as they were.
TEST(StudioWebsite, AFoundWebsiteFolderIsReviewedByWhatItsOriginHolds)
{
    enum class Move { otherCommit, leakTakenOut, leakTakenOutFetched, ownCommit, deleted };
    const struct
    {
        const char *name;
        Move move;
        QString headline;
        // After the sentence that names the found folder.
        QString explanation;
        bool blocker;
    } cases[] = {
        {"an ordinary commit by another clone", Move::otherCommit, QStringLiteral("Publishing to origin/main"),
            QStringLiteral("The website repository is ready to publish."), false},
        {"a leaked file taken out of the history", Move::leakTakenOut, QStringLiteral("Publishing to origin/main"),
            QStringLiteral("Local website edits and unpublished commits stay on this Mac."), false},
        {"the rewrite fetched, the folder's branch still holding the leaked file", Move::leakTakenOutFetched,
            QStringLiteral("Publishing to origin/main"),
            QStringLiteral("Local website edits and unpublished commits stay on this Mac."), false},
        {"a commit of the folder's own never pushed", Move::ownCommit, QStringLiteral("Publishing to origin/main"),
            QStringLiteral("Local website edits and unpublished commits stay on this Mac."), false},
        {"the branch deleted", Move::deleted, QStringLiteral("Website repository not ready"),
            QStringLiteral("Publishing branch 'origin/main' was not found. Push that branch in your Git client, or "
                           "choose a published branch in Publishing details."),
            true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GitSandbox git;
        const QString site = git.makeRepositoryWithOrigin(QStringLiteral("site"));
        const QString origin = git.path(QStringLiteral("site-origin.git"));
        const QString first = git.git(site, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
        git.commit(site, QStringLiteral("leak"), QStringLiteral("leak.txt"), "secret\n");
        git.commit(site, QStringLiteral("page"), QStringLiteral("page.html"), "page\n");
        git.git(site, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        const QString found = git.path(QStringLiteral("output/website"));
        git.git(git.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), origin, found});
        const QString other = git.path(QStringLiteral("other"));
        git.git(git.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), origin, other});
        switch (c.move) {
        case Move::otherCommit:
            git.commit(other, QStringLiteral("about"), QStringLiteral("about.html"), "about\n");
            break;
        case Move::leakTakenOut:
        case Move::leakTakenOutFetched:
            git.git(other, {QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), first});
            git.commit(other, QStringLiteral("page"), QStringLiteral("page.html"), "page\n");
            break;
        case Move::ownCommit:
            git.commit(found, QStringLiteral("draft"), QStringLiteral("draft.html"), "draft\n");
            break;
        case Move::deleted:
            git.git(origin, {QStringLiteral("update-ref"), QStringLiteral("-d"), QStringLiteral("refs/heads/main")});
            break;
        }
        if (c.move != Move::deleted && c.move != Move::ownCommit) {
            git.git(other,
                {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("--force"), QStringLiteral("origin"),
                    QStringLiteral("main")});
        }
        if (c.move == Move::leakTakenOutFetched)
            git.git(found, {QStringLiteral("fetch"), QStringLiteral("-q"), QStringLiteral("origin")});

        // The studio's git is the real one: the found folder is read as the release reads it.
        Studio fixture(false, std::make_shared<SystemGitCommandRunner>());
        StudioViewModel &studio = *fixture.studio;
        ProjectProfile orbit = fixture.stored(fixture.orbit.id);
        orbit.outputDirectory = git.path(QStringLiteral("output"));
        orbit.webDeploy.gitCommitAndPush = true;
        orbit.webDeploy.siteURL = QStringLiteral("https://orbit.example.org");
        fixture.store->setSelectedProfile(orbit);
        fixture.select(orbit);
        const QString configuration = git.configuration(found);
        const QStringList head {QStringLiteral("rev-parse"), QStringLiteral("HEAD")};
        const QString headBefore = git.git(found, head);

        awaitTask(studio.reviewRelease(orbit));

        ASSERT_TRUE(studio.preFlightCheck());
        const ReleasePreFlightItem website = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::websiteItem);
        EXPECT_EQ(website.status, c.blocker ? ReleasePreFlightStatus::blocker : ReleasePreFlightStatus::ready);
        EXPECT_EQ(website.step, StudioStep::githubRelease);
        EXPECT_EQ(website.headline, c.headline);
        EXPECT_EQ(website.explanation,
            QStringLiteral("Website repository found in the app's output folder: ") + found + QStringLiteral(". ")
                + c.explanation);
        EXPECT_EQ(studio.preFlightCheck()->hasBlockers(), c.blocker);
        EXPECT_EQ(git.configuration(found), configuration);
        EXPECT_EQ(git.git(found, head), headBefore);
    }
}

// With no website folder set, or nothing at the one set, a release publishes to the one found in the app's output
// folder: with commit and push on from a clone of the folder's publishing branch, which the folder's own edits don't
// reach; with it off it writes the files there. The review's website row says so and names the folder.
TEST(StudioWebsite, TheReviewNamesTheWebsiteFolderFoundInTheOutputFolder)
{
    const struct
    {
        const char *name;
        bool push;
        bool changed;
        // A website folder set where nothing is.
        bool setGone;
        ReleasePreFlightStatus status;
        QString headline;
        // After the sentence that names the found folder.
        QString explanation;
    } cases[] = {
        {"committed and pushed", true, false, false, ReleasePreFlightStatus::ready,
            QStringLiteral("Publishing to origin/main"), QStringLiteral("The website repository is ready to publish.")},
        {"a change besides the release's", true, true, false, ReleasePreFlightStatus::ready,
            QStringLiteral("Publishing to origin/main"),
            QStringLiteral("Local website edits and unpublished commits stay on this Mac.")},
        {"the folder set gone, committed and pushed", true, false, true, ReleasePreFlightStatus::ready,
            QStringLiteral("Publishing to origin/main"), QStringLiteral("The website repository is ready to publish.")},
        {"written in place", false, true, false, ReleasePreFlightStatus::warning,
            QStringLiteral("Website publishing is off"),
            QStringLiteral("The release files are written there but not committed or pushed.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GitSandbox git;
        git.makeRepositoryWithOrigin(QStringLiteral("site"));
        const QString found = git.path(QStringLiteral("output/website"));
        git.git(git.path(QString()),
            {QStringLiteral("clone"), QStringLiteral("-q"), git.path(QStringLiteral("site-origin.git")), found});
        if (c.changed)
            git.writeFile(found + QStringLiteral("/draft.html"), "draft\n");

        // The studio's git is the real one: the found folder is read as the release reads it.
        Studio fixture(false, std::make_shared<SystemGitCommandRunner>());
        StudioViewModel &studio = *fixture.studio;
        ProjectProfile orbit = fixture.stored(fixture.orbit.id);
        orbit.outputDirectory = git.path(QStringLiteral("output"));
        orbit.webDeploy.gitCommitAndPush = c.push;
        if (c.setGone)
            orbit.webDeploy.websiteRepoPath = git.path(QStringLiteral("moved-away/site"));
        fixture.store->setSelectedProfile(orbit);
        fixture.select(orbit);

        awaitTask(studio.reviewRelease(orbit));

        ASSERT_TRUE(studio.preFlightCheck());
        const ReleasePreFlightItem website = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::websiteItem);
        EXPECT_EQ(website.status, c.status);
        EXPECT_EQ(website.step, StudioStep::githubRelease);
        EXPECT_EQ(website.headline, c.headline);
        EXPECT_EQ(website.explanation,
            QStringLiteral("Website repository found in the app's output folder: ") + found + QStringLiteral(". ")
                + c.explanation);
    }
}

// The review asks each of the website's addresses once in each of its two website checks, and gh whether it is
// logged in once: the feed check fetches the fetch address's branch, lists the other's and tries a push at each; the
// website check lists origin's branches once, for the publishing branch and the branch picker alike.
TEST(StudioWebsite, TheReviewAsksEachAddressOnceInEachCheck)
{
    GitSandbox git;
    LoopbackHttpServer liveSite;
    const QString folder = git.makeRepositoryWithOrigin(QStringLiteral("site"));
    const QString origin = git.path(QStringLiteral("site-origin.git"));
    const QString mirror = git.path(QStringLiteral("mirror.git"));
    git.git(
        git.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), origin, mirror});
    git.git(folder, {QStringLiteral("config"), QStringLiteral("remote.origin.pushurl"), origin});
    git.git(
        folder, {QStringLiteral("config"), QStringLiteral("--add"), QStringLiteral("remote.origin.pushurl"), mirror});
    LoopbackHttpServer::Reply missing;
    missing.status = 404;
    liveSite.setReply("GET", QStringLiteral("/downloads/appcast.xml"), missing);
    git.logGitCalls();
    // Logged in to GitHub, as the stand-in says of every question.
    const QString asked = git.path(QStringLiteral("gh-asked"));
    git.writeScript(QStringLiteral("logging-bin/gh"), "echo \"$*\" >> '" + asked.toUtf8() + "'");
    Studio fixture(false, std::make_shared<SystemGitCommandRunner>(), true);
    const ProjectProfile orbit = shownPublishingFrom(fixture, folder, liveSite, QStringLiteral("-"));
    const qsizetype before = git.gitCalls().size();

    awaitTask(fixture.studio->reviewRelease(orbit));

    // By address: the stand-in remotes of the feed check, and origin (its fetch address) of the website check.
    QList<int> listed {0, 0};
    QList<int> tried {0, 0};
    for (const QStringList &call : git.gitCalls().mid(before)) {
        const qsizetype address = call.contains(QStringLiteral("vellport-website-2"))                        ? 1
            : call.contains(QStringLiteral("vellport-website-1")) || call.contains(QStringLiteral("origin")) ? 0
                                                                                                             : -1;
        if (address < 0)
            continue;
        listed[address] += call.contains(QStringLiteral("ls-remote"));
        tried[address] += call.contains(QStringLiteral("push")) && call.contains(QStringLiteral("--dry-run"));
    }
    EXPECT_EQ(listed, (QList<int> {1, 1}));
    EXPECT_EQ(tried, (QList<int> {1, 1}));
    EXPECT_EQ(QString::fromUtf8(readFile(asked)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        QStringList {QStringLiteral("auth status")});
}

// An app whose website folder is found in its output folder, its updater integrated, no feed path, the default
// download pattern. Its release would publish a feed, so the review, the readiness line, the Distribution mark and the
// updates card say the one thing the run does (SparkleAutoResolver::releaseFeed): blocked while the feed's address is
// still the placeholder's, however the site is written, with one sentence that leads to the Live Site URL; published,
// unchecked, at the site's address once it is set.
TEST(StudioWebsite, TheReviewTheReadinessAndTheUpdatesCardSayWhatTheRunDoesWithAFoundFoldersFeed)
{
    SigningTools signing;
    signing.identities({{QStringLiteral("2222222222222222222222222222222222222222"), kDeveloperID}});
    GitSandbox git;
    git.makeRepositoryWithOrigin(QStringLiteral("site"));
    const QString found = git.path(QStringLiteral("output/website"));
    git.git(git.path(QString()),
        {QStringLiteral("clone"), QStringLiteral("-q"), git.path(QStringLiteral("site-origin.git")), found});
    Studio fixture(false, std::make_shared<SystemGitCommandRunner>());
    StudioViewModel &studio = *fixture.studio;
    studio.signingVM()->scanCertificates();
    ASSERT_TRUE(settle([&] { return !studio.signingVM()->isScanningCerts(); }));
    // The updater is integrated: the signing key and the app's helper are there.
    writeFile(fixture.sandbox.home.filePath(QStringLiteral(".sparkle/ed25519_priv")), "key");
    writeFile(fixture.sandbox.home.filePath(QStringLiteral("Projects/Orbit/Orbit/SparkleUpdater.swift")), "// helper");
    studio.refreshSparkleKeyState();
    ProjectProfile orbit = fixture.stored(fixture.orbit.id);
    orbit.notarization.signingIdentity = kDeveloperID;
    orbit.outputDirectory = git.path(QStringLiteral("output"));
    orbit.webDeploy.gitCommitAndPush = true;
    orbit.sparkle.appcastPath.clear();
    orbit.sparkle.downloadURLPattern = kDefaultDownloadURLPattern;
    ASSERT_TRUE(studio.isSparkleConfigured(orbit));
    const QString id = orbit.id.toString(QUuid::WithoutBraces);
    const QString sentence = QStringLiteral("The update feed still has the placeholder address "
                                            "https://example.com/downloads/appcast.xml. Enter your site's address as "
                                            "the Live Site URL under Publishing details in Distribution, then press "
                                            "the sync button beside it.");

    for (const QString &siteURL : {QString(), QStringLiteral("https://example.com."), QStringLiteral("example.com"),
             QStringLiteral("EXAMPLE.COM/")}) {
        SCOPED_TRACE(siteURL.toStdString());
        orbit.webDeploy.siteURL = siteURL;
        fixture.store->setSelectedProfile(orbit);
        fixture.select(orbit);
        EXPECT_EQ(studio.releaseFeed(orbit).websiteFolder, found);

        awaitTask(studio.reviewRelease(orbit));
        ASSERT_TRUE(studio.preFlightCheck());
        const ReleasePreFlightItem updates = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::updatesItem);
        EXPECT_EQ(updates.status, ReleasePreFlightStatus::blocker);
        EXPECT_EQ(updates.headline, QStringLiteral("Update feed address not set"));
        EXPECT_EQ(updates.explanation, sentence);
        EXPECT_EQ(updates.step, StudioStep::githubRelease);
        EXPECT_EQ(updates.control, ReleaseReviewBuilder::liveSiteURLControl);
        const ProfileReadiness bar = studio.profileReadiness(orbit);
        EXPECT_EQ(bar.text, QStringLiteral("Publishing Blocked"));
        EXPECT_EQ(bar.color, StudioColor::red);
        EXPECT_EQ(bar.help, sentence);
        EXPECT_EQ(studio.stepStatus(StudioStep::githubRelease, orbit), WizardStepStatus::warning(sentence));
        const UpdatePublishingReadiness card = studio.updatePublishingReadiness(id);
        EXPECT_FALSE(card.isReady);
        EXPECT_EQ(card.text, sentence);
    }

    orbit.webDeploy.siteURL = QStringLiteral("https://orbit.example.org");
    fixture.store->setSelectedProfile(orbit);
    awaitTask(studio.reviewRelease(orbit));
    ASSERT_TRUE(studio.preFlightCheck());
    const ReleasePreFlightItem updates = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::updatesItem);
    EXPECT_EQ(updates.status, ReleasePreFlightStatus::warning);
    EXPECT_EQ(updates.headline, QStringLiteral("Update feed published unchecked"));
    EXPECT_TRUE(updates.explanation.contains(QStringLiteral("https://orbit.example.org/downloads/appcast.xml")))
        << updates.explanation.toStdString();
    EXPECT_FALSE(studio.preFlightCheck()->hasBlockers());
    EXPECT_EQ(studio.profileReadiness(orbit).text, QStringLiteral("Ready to Ship"));
    EXPECT_EQ(studio.stepStatus(StudioStep::githubRelease, orbit), WizardStepStatus::complete());
    EXPECT_EQ(studio.updatePublishingReadiness(id).label, QStringLiteral("Update feed published unchecked"));
}
