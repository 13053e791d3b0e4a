// What a release run keeps in the app's history while it publishes: the record saved before its website push, which
// the run's own record replaces at its end, which goes when the push never landed and stays when it did; and what
// its GitHub release left on GitHub, for the window and the next review. Also after the program is killed at any
// moment of the run.

#include "PipelineTestSupport.h"
#include "ProfileTestSupport.h"
#include "TestFiles.h"
#include "WaitUntil.h"
#include "pipeline/WebsitePushSettling.h"
#include "profiles/ProfileFile.h"
#include "profiles/ProfileStore.h"
#include "publishing/WebDeployer.h"
#include "publishing/WebsitePublicationProbe.h"
#include "publishing/WebsitePushIncomplete.h"
#include "publishing/WebsitePushStopped.h"

#include <QProcess>
#include <QTimer>

namespace {

QCoro::Task<PublicationAnswer> notLiveYet(ReleaseManifest, CancellationToken)
{
    co_return false;
}

// The release of an earlier version, live since.
ReleaseManifest earlierRelease()
{
    ReleaseManifest release;
    release.appName = QStringLiteral("Orbit");
    release.version = QStringLiteral("1.1.0");
    release.buildNumber = QStringLiteral("41");
    release.releaseDate = 690000000.0;
    release.releaseNotes = QStringLiteral("- Orbits");
    release.dmgFileSize = 2048;
    WebsitePublication publication;
    publication.state = WebsitePublicationState::live;
    publication.feedURL = QUrl(kDeployedFeedURL);
    publication.downloadURL = QUrl(kDeployedDownloads + QStringLiteral("Orbit.dmg"));
    publication.expectedSignature = QStringLiteral("EARLIER==");
    publication.expectedSize = 2048;
    publication.pushedAt = 690000000.0;
    release.websitePublication = publication;
    return release;
}

// A branch whose feed holds one item of Orbit: `version` (build `build`) with `signature`.
PublishedFeeds branchHolding(const QString &version, const QString &build, const QString &signature)
{
    return PublishedFeeds {
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\" "
            "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><item><title>Orbit</title>"
            "<sparkle:version>%1</sparkle:version><sparkle:shortVersionString>%2</sparkle:shortVersionString>"
            "<enclosure url=\"https://orbit.example.org/downloads/Orbit.dmg\" length=\"2048\" "
            "type=\"application/octet-stream\" sparkle:edSignature=\"%3\"/></item></channel></rss>")
            .arg(build, version, signature),
        {}};
}

// The website's publishing branch holding the fake engines' release (build 42 with their signature), as the
// profile store reads it at its start.
QCoro::Task<PublishedFeeds> branchHoldingTheRelease(WebDeployConfig, QString, CancellationToken)
{
    co_return branchHolding(QStringLiteral("1.2.0"), QStringLiteral("42"), QStringLiteral("SIGNATUREBASE64=="));
}

QCoro::Task<PublishedFeeds> branchThatCantBeRead(WebDeployConfig, QString, CancellationToken)
{
    throw makeVellportError(QStringLiteral("Could not check the website publishing branch: offline."));
    co_return PublishedFeeds();
}

// The branch holding the earlier release alone.
QCoro::Task<PublishedFeeds> branchWithoutTheRelease(WebDeployConfig, QString, CancellationToken)
{
    co_return branchHolding(QStringLiteral("1.1.0"), QStringLiteral("41"), QStringLiteral("EARLIER=="));
}

// A pipeline over fake engines whose runs keep what they publish in a profile store on its file, with an earlier
// release of the app in its history.
class KeptReleaseFixture
{
public:
    KeptReleaseFixture()
    {
        publishToWebsite(f);
        f.profile.githubRelease.enabled = true;
        f.profile.githubRelease.repoOwnerAndName = QStringLiteral("octo/orbit");
        f.profile.setReleases({earlierRelease()});
        home = f.folder.filePath(QStringLiteral("home"));
        writeFile(home + QStringLiteral("/.vellport/profiles.json"), encodeProfileFile({f.profile}));
        store = open();
        f.environment.profileStore = store.get();
        f.manager = std::make_unique<PipelineManager>(nullptr, f.environment);
    }

    // The store as the program makes it at its start.
    std::unique_ptr<ProfileStore> open()
    {
        ProfileStoreEnvironment environment;
        environment.homeDirectory = home;
        environment.notifications = &f.notifications;
        environment.clock = f.clock;
        environment.probe = &probe;
        environment.settlePushes = WebsitePushSettling::settler(home,
            [reader = reader, readings = readings](WebDeployConfig config, QString appName, CancellationToken cancel) {
                ++*readings;
                return (*reader)(std::move(config), std::move(appName), std::move(cancel));
            });
        return std::make_unique<ProfileStore>(nullptr, environment);
    }
    // The app's profile as the profile file holds it now, which is what a killed program leaves.
    ProjectProfile onDisk() const
    {
        return decodeProfileFile(readFile(home + QStringLiteral("/.vellport/profiles.json"))).value(0);
    }
    // The app's profile after the program ended and started again.
    ProjectProfile afterRestart()
    {
        store.reset();
        f.environment.profileStore = nullptr;
        return open()->profiles().value(0);
    }

    // Runs `request` and ends the program while the website push is under way, as a quit does: the run is settled
    // at the quit, then the store goes, then the pipeline.
    void quitDuringThePush(const RunRequest &request = {})
    {
        f.engines->holdAt = QStringLiteral("deploy");
        f.engines->onHold = [this](const QString &) {
            QTimer::singleShot(0, [this] {
                f.manager->settleRunAtQuit();
                store.reset();
                f.manager.reset();
            });
        };
        PipelineManager *manager = f.manager.get();
        awaitTask(manager->runPipeline(f.projectURL(), request.appSource, request.scheme, request.version,
            request.buildNumber, request.releaseNotes, f.profile));
    }

    PipelineFixture f;
    // How the store reads the website's publishing branch.
    std::shared_ptr<WebsitePushSettling::FeedsReader> reader
        = std::make_shared<WebsitePushSettling::FeedsReader>(branchHoldingTheRelease);
    // How often the branch was read.
    std::shared_ptr<int> readings = std::make_shared<int>(0);
    WebsitePublicationProbe probe {notLiveYet};
    QString home;
    std::unique_ptr<ProfileStore> store;
};

// A deployer stopped while git pushed, which found the addresses `reached` holding the release right after.
QCoro::Task<bool> stoppedPush(QStringList reached, QStringList notConfirmed)
{
    throw WebsitePushStopped(reached, notConfirmed);
    co_return false;
}

// A deployer that ends with `end`.
QCoro::Task<bool> failingDeploy(std::exception_ptr end)
{
    std::rethrow_exception(end);
    co_return false;
}

UnfinishedGitHubRelease gitHubLeft(GitHubReleaseHolding holding, std::optional<UnfinishedGitHubRelease::RunEnd> end)
{
    return {QStringLiteral("1.2.0"), QStringLiteral("42"), holding, end};
}

// Before gh runs, the profile file says GitHub may hold the version's release; before the website push, it holds the
// release's record, marked as saved before its push, with the publication the push makes. So a program closed at
// either moment leaves both known.
TEST(PipelineReleaseRecords, WhatIsAboutToBePublicIsOnDiskFirst)
{
    for (const QString &heldAt : {QStringLiteral("publishGitHubRelease"), QStringLiteral("deploy")}) {
        SCOPED_TRACE(heldAt.toStdString());
        KeptReleaseFixture world;
        std::optional<ProjectProfile> held;
        std::optional<ReleaseRecordKey> named;
        world.f.engines->holdAt = heldAt;
        world.f.engines->onHold = [&](const QString &) {
            held = world.onDisk();
            named = world.f.manager->recordedBeforePush();
            QTimer::singleShot(0, [&] { world.f.engines->release(); });
        };
        world.f.run();
        ASSERT_FALSE(world.f.manager->errorMessage()) << world.f.manager->errorMessage()->toStdString();
        ASSERT_TRUE(held);
        if (heldAt == QLatin1String("publishGitHubRelease")) {
            EXPECT_EQ(historyOf(*held), QStringList {"1.1.0-41"});
            EXPECT_EQ(held->unfinishedGitHubRelease, gitHubLeft(GitHubReleaseHolding::unknown, std::nullopt));
            EXPECT_EQ(held->unfinishedGitHubRelease->sentence(),
                QStringLiteral("The GitHub release v1.2.0 may already be public (GitHub's answer could not be "
                               "checked), left by a release that was still running when Vellport was closed."));
            EXPECT_FALSE(named);
            continue;
        }
        ASSERT_EQ(historyOf(*held), (QStringList {"1.2.0-42*", "1.1.0-41"}));
        const ReleaseManifest saved = held->releases().first();
        // The run names the record as its own, a release under way, while it lasts.
        EXPECT_EQ(named, (ReleaseRecordKey {world.f.profile.id, saved.id()}));
        ASSERT_TRUE(saved.websitePublication);
        EXPECT_EQ(saved.websitePublication->state, WebsitePublicationState::pending);
        EXPECT_EQ(saved.websitePublication->downloadURL, QUrl(kDeployedDownloads + QStringLiteral("Orbit.dmg")));
        EXPECT_EQ(saved.websitePublication->expectedSignature, QStringLiteral("SIGNATUREBASE64=="));
        EXPECT_EQ(saved.githubPublicationSucceeded, true);
        EXPECT_EQ(held->unfinishedGitHubRelease, gitHubLeft(GitHubReleaseHolding::published, std::nullopt));
    }
}

// How the run ends decides what stays: a completed run's record takes the place of the one saved before its push;
// a push that never landed (refused, or stopped before it landed) takes its record out again; a push that landed
// keeps it, as a pushed release followed like any, also when the run is stopped after it, whose closing line says
// so. A GitHub release left public by a run that did not complete stays noted, with how the run ended, after a
// restart too, unless the push reached the website: its record then says what GitHub holds, as a completed run's.
TEST(PipelineReleaseRecords, TheRunsEndDecidesWhatStays)
{
    const QString landed = QStringLiteral("Success: Release pushed to origin/main; waiting for the live appcast...");
    const struct
    {
        const char *name;
        // The push is refused; else the run is stopped during it, or completes when `stop` is false too.
        bool refused;
        bool stop;
        bool pushLanded;
        QStringList history;
        std::optional<UnfinishedGitHubRelease> gitHub;
        QString closing;
    } cases[] = {
        {"completed", false, false, true, {"1.2.0-42", "1.1.0-41"}, std::nullopt, QString()},
        {"the push refused", true, false, false, {"1.1.0-41"},
            gitHubLeft(GitHubReleaseHolding::published, UnfinishedGitHubRelease::RunEnd::failed),
            QStringLiteral("Error: Could not publish release to origin/main: rejected. The GitHub release v1.2.0 is "
                           "already public, but the website was not updated.")},
        {"stopped before the push landed", false, true, false, {"1.1.0-41"},
            gitHubLeft(GitHubReleaseHolding::published, UnfinishedGitHubRelease::RunEnd::stopped),
            QStringLiteral("Pipeline cancelled by user. The GitHub release v1.2.0 is already public, but the website "
                           "update was stopped before it finished.")},
        {"stopped after the push landed", false, true, true, {"1.2.0-42", "1.1.0-41"}, std::nullopt,
            QStringLiteral("Pipeline cancelled by user. The GitHub release v1.2.0 is already public. The website had "
                           "already taken the release v1.2.0, which stays in the release history.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeptReleaseFixture world;
        if (c.pushLanded)
            world.f.engines->logLines.insert(QStringLiteral("deploy"), {landed});
        if (c.refused) {
            world.f.engines->failures.insert(QStringLiteral("deploy"),
                std::make_exception_ptr(
                    makeVellportError(QStringLiteral("Could not publish release to origin/main: rejected"), 1)));
        }
        if (c.stop) {
            world.f.engines->holdAt = QStringLiteral("deploy");
            world.f.engines->onHold = [&](const QString &) { world.f.manager->cancel(); };
        }
        // The run stops naming its record as under way only once the history holds what stays of it: never a
        // moment in which the window would count it as a version released before.
        QStringList named;
        QObject::connect(world.f.manager.get(), &PipelineManager::recordedBeforePushChanged, [&] {
            named.append(world.f.manager->recordedBeforePush()
                    ? QStringLiteral("named")
                    : QStringLiteral("cleared: ") + historyOf(world.store->profiles().value(0)).join(QLatin1Char(' ')));
        });
        world.f.run();
        EXPECT_EQ(named, (QStringList {"named", QStringLiteral("cleared: ") + c.history.join(QLatin1Char(' '))}));
        if (c.closing.isEmpty())
            EXPECT_FALSE(world.f.manager->errorMessage()) << world.f.manager->errorMessage()->toStdString();
        else
            EXPECT_EQ(world.f.errorLines().value(world.f.errorLines().size() - 1), c.closing);

        const ProjectProfile stored = world.store->profiles().value(0);
        ASSERT_EQ(historyOf(stored), c.history);
        EXPECT_EQ(stored.unfinishedGitHubRelease, c.gitHub);
        if (c.pushLanded) {
            const ReleaseManifest pushed = stored.releases().first();
            ASSERT_TRUE(pushed.websitePublication);
            EXPECT_EQ(pushed.websitePublication->state, WebsitePublicationState::pending);
            // Followed until it is live.
            EXPECT_FALSE(world.store->activeWebsiteChecks().isEmpty());
            EXPECT_EQ(pushed.githubPublicationSucceeded, true);
        }
        const ProjectProfile restarted = world.afterRestart();
        EXPECT_EQ(historyOf(restarted), c.history);
        EXPECT_EQ(restarted.unfinishedGitHubRelease, c.gitHub);
    }
}

// A website folder that pushes to two addresses, the first of which took the release and the second refused it: the run
// fails, and the release, public at the first, stays in the history as a pushed release, followed like any.
TEST(PipelineReleaseRecords, AReleaseSomeOfTheWebsitesAddressesTookStaysAsPushed)
{
    KeptReleaseFixture world;
    world.f.engines->logLines.insert(QStringLiteral("deploy"),
        {WebDeployer::pushPartlyLandedLinePrefix + QStringLiteral("/srv/a.git, but not /srv/b.git.")});
    world.f.engines->failures.insert(QStringLiteral("deploy"),
        std::make_exception_ptr(makeVellportError(
            QStringLiteral("Could not publish release to origin/main at /srv/b.git, where the website folder pushes, "
                           "though /srv/a.git took it already: rejected"),
            1)));
    world.f.run();

    ASSERT_TRUE(world.f.manager->errorMessage());
    EXPECT_TRUE(world.f.manager->errorMessage()->contains(
        QStringLiteral("The website had already taken the release v1.2.0, which stays in the release history.")))
        << world.f.manager->errorMessage()->toStdString();
    EXPECT_FALSE(world.f.manager->completedManifest());
    const ProjectProfile stored = world.store->profiles().value(0);
    ASSERT_EQ(historyOf(stored), (QStringList {"1.2.0-42", "1.1.0-41"}));
    ASSERT_TRUE(stored.releases().first().websitePublication);
    EXPECT_FALSE(world.store->activeWebsiteChecks().isEmpty());
}

// A later run takes the note of an earlier one's GitHub release over only while it leaves one of its own: a run of
// another version that completes, or whose GitHub release made nothing, leaves the earlier note as it was; one of the
// same version that completes puts this build's disk image there, so the note goes.
TEST(PipelineReleaseRecords, AnEarlierRunsGitHubNoteStaysUntilItsVersionIsShipped)
{
    const UnfinishedGitHubRelease earlier {QStringLiteral("1.2.0"), QStringLiteral("41"),
        GitHubReleaseHolding::publishedWithoutDiskImage, UnfinishedGitHubRelease::RunEnd::failed};
    const struct
    {
        const char *name;
        QString version;
        bool gitHubFails;
        std::optional<UnfinishedGitHubRelease> left;
    } cases[] = {
        {"another version completes", QStringLiteral("1.3.0"), false, earlier},
        {"another version's GitHub release makes nothing", QStringLiteral("1.3.0"), true, earlier},
        {"the same version completes", QStringLiteral("1.2.0"), false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeptReleaseFixture world;
        ProjectProfile profile = world.store->profiles().value(0);
        profile.unfinishedGitHubRelease = earlier;
        world.store->setSelectedProfile(profile);
        world.f.engines->app.version = c.version;
        if (c.gitHubFails) {
            world.f.engines->failures.insert(QStringLiteral("publishGitHubRelease"),
                std::make_exception_ptr(makeVellportError(QStringLiteral("GitHub release failed: HTTP 502"), 500)));
        }
        RunRequest request;
        request.version = c.version;
        world.f.run(request);
        ASSERT_FALSE(world.f.manager->errorMessage()) << world.f.manager->errorMessage()->toStdString();
        EXPECT_EQ(world.store->profiles().value(0).unfinishedGitHubRelease, c.left);
    }
}

// The program quits during a run (its Quit, a closed window or a signal: all end the event loop, so the run never
// reaches its end): what the run keeps in the history is settled at the quit, on disk before the program's writers
// go. A push that never began can't have landed: the record goes, as after a stop, and the app notes the release as
// not on the website, GitHub's note saying so; one under way is cut short, and only the website can tell, so the
// record stays marked for the next start to settle; one that landed stays as pushed, its record saying what GitHub
// holds (no note beside it). Ended during GitHub's turn,
// GitHub's note says the website was not updated.
TEST(PipelineReleaseRecords, AQuitSettlesWhatTheRunKeeps)
{
    const QString starting = WebDeployer::pushStartingLinePrefix + QStringLiteral("main)...");
    const QString landed = WebDeployer::pushLandedLinePrefix + QStringLiteral("main; waiting for the live appcast...");
    using RunEnd = UnfinishedGitHubRelease::RunEnd;
    const struct
    {
        const char *name;
        QString heldAt;
        QStringList deployerLines;
        QStringList history;
        std::optional<UnfinishedGitHubRelease> gitHub;
        bool notedNotOnWebsite;
    } cases[] = {
        {"during GitHub's turn", QStringLiteral("publishGitHubRelease"), {}, {"1.1.0-41"},
            gitHubLeft(GitHubReleaseHolding::unknown, RunEnd::quit), false},
        {"before the push began", QStringLiteral("deploy"), {}, {"1.1.0-41"},
            gitHubLeft(GitHubReleaseHolding::published, RunEnd::quit), true},
        {"during the push", QStringLiteral("deploy"), {starting}, {"1.2.0-42*", "1.1.0-41"},
            gitHubLeft(GitHubReleaseHolding::published, std::nullopt), false},
        {"after the push landed", QStringLiteral("deploy"), {starting, landed}, {"1.2.0-42", "1.1.0-41"}, std::nullopt,
            false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeptReleaseFixture world;
        world.f.engines->logLines.insert(QStringLiteral("deploy"), c.deployerLines);
        world.f.engines->holdAt = c.heldAt;
        std::optional<ProjectProfile> atQuit;
        world.f.engines->onHold = [&](const QString &) {
            QTimer::singleShot(0, [&] {
                world.f.manager->settleRunAtQuit();
                atQuit = world.onDisk();
                // As the program ends: the store goes first, then the pipeline.
                world.store.reset();
                world.f.manager.reset();
            });
        };
        PipelineManager *manager = world.f.manager.get();
        awaitTask(manager->runPipeline(world.f.projectURL(), AppSourceSelection::workingCopy(), QStringLiteral("Orbit"),
            QStringLiteral("1.2.0"), 42, QStringLiteral("- Faster orbits"), world.f.profile));
        ASSERT_TRUE(atQuit);
        EXPECT_EQ(historyOf(*atQuit), c.history);
        EXPECT_EQ(atQuit->unfinishedGitHubRelease, c.gitHub);
        EXPECT_EQ(atQuit->releaseNotOnWebsite,
            c.notedNotOnWebsite ? std::optional(ReleaseNotOnWebsite {"1.2.0", "42"}) : std::nullopt);
        // What the run did after the quit changed nothing.
        EXPECT_EQ(world.onDisk(), *atQuit);
    }
}

// A push one of the website folder's addresses took and another refused, or could not be asked about afterwards: the
// deployer says which, the run fails and its record stays as pushed, noting the address that does not hold the
// release or may not; the run's last line adds only that the record stays. A push no address is known to hold, that
// one may hold, stays in the history as not confirmed, and the website's publishing branch is asked at once.
TEST(PipelineReleaseRecords, APartlyLandedPushKeepsTheAddressesItDidNotReach)
{
    const QString refusal = QStringLiteral("Could not publish release to origin/main at /srv/b.git: rejected");
    const QString stays = QStringLiteral(" The GitHub release v1.2.0 is already public. The release v1.2.0 stays in "
                                         "the release history.");
    // Said once, by the deployer, that an address could not tell; then what stays and what to do.
    const QString staysUnconfirmed = QStringLiteral(
        " The GitHub release v1.2.0 is already public. The release v1.2.0 stays in the release history, where Check "
        "now asks the website's publishing branch whether it holds it.");
    const QStringList a {QStringLiteral("/srv/a.git")};
    const QStringList b {QStringLiteral("/srv/b.git")};
    const struct
    {
        const char *name;
        QStringList reached;
        QStringList notReached;
        QStringList notConfirmed;
        // Whether the branch can be read when the store asks it.
        bool branchReadable;
        QString errorEnd;
        QStringList history;
        std::optional<QStringList> storedNotReached;
        std::optional<QStringList> storedNotConfirmed;
    } cases[] = {
        {"another address refused", a, b, {}, true, stays, {"1.2.0-42", "1.1.0-41"}, b, std::nullopt},
        {"another address could not be asked", a, {}, b, true, stays, {"1.2.0-42", "1.1.0-41"}, std::nullopt, b},
        {"no address is known to hold it, the branch unread", {}, {}, a, false, staysUnconfirmed,
            {"1.2.0-42*", "1.1.0-41"}, std::nullopt, std::nullopt},
        {"no address is known to hold it, the branch holding it", {}, {}, a, true, staysUnconfirmed,
            {"1.2.0-42", "1.1.0-41"}, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeptReleaseFixture world;
        if (!c.branchReadable)
            *world.reader = branchThatCantBeRead;
        world.f.engines->failures.insert(QStringLiteral("deploy"),
            std::make_exception_ptr(WebsitePushIncomplete(refusal, c.reached, c.notReached, c.notConfirmed)));
        world.f.run();

        ASSERT_TRUE(world.f.manager->errorMessage());
        EXPECT_EQ(*world.f.manager->errorMessage(), refusal + QLatin1Char('.') + c.errorEnd);
        EXPECT_TRUE(waitUntil([&] { return world.store->activeCheckingReleaseIDs().isEmpty(); }));
        world.store->flushSaves();
        const ProjectProfile stored = world.onDisk();
        ASSERT_EQ(historyOf(stored), c.history);
        const ReleaseManifest pushed = stored.releases().first();
        EXPECT_EQ(pushed.websitePublication->pushAddressesNotReached, c.storedNotReached);
        EXPECT_EQ(pushed.websitePublication->pushAddressesNotConfirmed, c.storedNotConfirmed);
        EXPECT_FALSE(stored.releaseNotOnWebsite);
    }
}

// A copy of the program killed at any moment of a release: before the push, during it, after it landed while the
// completed record had not reached the disk, and after it was written. Whenever the push may have landed, the release
// is in the history the next start reads (marked as saved before its push, until the run's own record replaced it);
// that start asks the website's publishing branch about a marked one, and, the branch holding it, follows its
// publication from there, the release whole (GitHub's note of it goes, as after a completed run); before the push it
// is not, and the GitHub release that may be public is noted.
TEST(PipelineReleaseRecords, AReleaseKilledAtAnyMomentKeepsWhatItPublished)
{
    const struct
    {
        const char *point;
        QStringList history;
        std::optional<UnfinishedGitHubRelease> gitHub;
    } cases[] = {
        {"gitHub", {}, gitHubLeft(GitHubReleaseHolding::unknown, std::nullopt)},
        {"push", {"1.2.0-42*"}, std::nullopt},
        {"pushed", {"1.2.0-42*"}, std::nullopt},
        {"recorded", {"1.2.0-42"}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.point);
        QTemporaryDir home;
        QProcess copy;
        copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ASSERT_EQ(startHolder(copy, QStringLiteral("core/pipeline/release_record_holder"),
                      {home.path(), QString::fromLatin1(c.point)}),
            QString::fromLatin1(c.point));
        ASSERT_TRUE(killHolder(copy));

        const QString file = home.filePath(QStringLiteral(".vellport/profiles.json"));
        ASSERT_EQ(historyOf(decodeProfileFile(readFile(file)).value(0)), c.history);

        AppNotificationCenter notifications;
        WebsitePublicationProbe probe(notLiveYet);
        ProfileStoreEnvironment environment;
        environment.homeDirectory = home.path();
        environment.notifications = &notifications;
        environment.probe = &probe;
        environment.settlePushes = WebsitePushSettling::settler(home.path(), branchHoldingTheRelease);
        ProfileStore started(nullptr, environment);
        const ProjectProfile profile = started.profiles().value(0);
        EXPECT_EQ(historyOf(profile), c.history.isEmpty() ? QStringList() : QStringList {"1.2.0-42"});
        EXPECT_EQ(profile.unfinishedGitHubRelease, c.gitHub);
        if (!c.history.isEmpty()) {
            const ReleaseManifest kept = profile.releases().first();
            ASSERT_TRUE(kept.websitePublication);
            EXPECT_EQ(kept.websitePublication->state, WebsitePublicationState::pending);
            EXPECT_EQ(started.activeWebsiteChecks().size(), 1);
        }
    }
}

// Stop pressed while git pushes: the deployer asked the addresses right after. Those seen holding the release took it:
// the record stays as pushed, followed like any, and the closing line names them and the addresses not confirmed
// ("the website" only when every address took it, and then GitHub's note goes: the record says what GitHub holds).
// None seen holding it: whether the website took it is not known, the record stays marked, saying the run was stopped,
// and the branch is not asked at once (a host may still apply the push); the next start asks it. Never "stopped
// before it finished" once git pushed.
TEST(PipelineReleaseRecords, AStopDuringThePushKeepsTheRecordToWhatIsKnown)
{
    const QStringList a {QStringLiteral("/srv/a.git")};
    const QStringList b {QStringLiteral("/srv/b.git")};
    const QString gitHubPublic
        = QStringLiteral("Pipeline cancelled by user. The GitHub release v1.2.0 is already public.");
    const std::optional<UnfinishedGitHubRelease> leftByStop
        = gitHubLeft(GitHubReleaseHolding::published, UnfinishedGitHubRelease::RunEnd::stopped);
    const struct
    {
        const char *name;
        QStringList reached;
        QStringList notConfirmed;
        QString closing;
        QStringList history;
        std::optional<QStringList> storedNotConfirmed;
        std::optional<UnfinishedGitHubRelease> gitHub;
    } cases[] = {
        {"every address took it", a, {},
            gitHubPublic
                + QStringLiteral(
                    " The website had already taken the release v1.2.0, which stays in the release history."),
            {"1.2.0-42", "1.1.0-41"}, std::nullopt, std::nullopt},
        {"one took it, the other not seen holding it", a, b,
            gitHubPublic
                + QStringLiteral(" /srv/a.git had already taken the release v1.2.0, which stays in the release "
                                 "history. Whether /srv/b.git holds this release is not confirmed; the next release "
                                 "brings it up to date."),
            {"1.2.0-42", "1.1.0-41"}, b, leftByStop},
        {"none seen holding it", {}, a,
            gitHubPublic
                + QStringLiteral(" Whether the website took the release v1.2.0 is not confirmed: it stays in the "
                                 "release history, where Check now asks the website's publishing branch whether it "
                                 "holds it."),
            {"1.2.0-42*", "1.1.0-41"}, std::nullopt, leftByStop},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeptReleaseFixture world;
        world.f.engines->logLines.insert(
            QStringLiteral("deploy"), {WebDeployer::pushStartingLinePrefix + QStringLiteral("main)...")});
        world.f.engines->deployer = [&world, &c](WebDeployConfig, ReleaseEngines::Log, CancellationToken) {
            world.f.manager->cancel();
            return stoppedPush(c.reached, c.notConfirmed);
        };
        world.f.run();

        EXPECT_EQ(world.f.manager->errorMessage(), c.closing);
        EXPECT_TRUE(PipelineManager::isCancellationMessage(world.f.manager->errorMessage()));
        world.store->flushSaves();
        const ProjectProfile stored = world.onDisk();
        ASSERT_EQ(historyOf(stored), c.history);
        const ReleaseManifest kept = stored.releases().first();
        EXPECT_EQ(kept.websitePublication->pushAddressesNotConfirmed, c.storedNotConfirmed);
        EXPECT_EQ(stored.unfinishedGitHubRelease, c.gitHub);
        EXPECT_FALSE(stored.releaseNotOnWebsite);
        // Not asked at once: the deployer asked the addresses right after the stop.
        EXPECT_EQ(*world.readings, 0);
        if (!kept.isUnconfirmedPush()) {
            EXPECT_EQ(kept.publicationStatusTitle(),
                c.storedNotConfirmed ? QStringLiteral("Website Needs Attention")
                                     : QStringLiteral("Website Publishing"));
            EXPECT_EQ(world.store->activeWebsiteChecks().size(), 1);
            continue;
        }
        EXPECT_EQ(kept.runEnd, UnfinishedGitHubRelease::RunEnd::stopped);
        EXPECT_TRUE(world.store->activeWebsiteChecks().isEmpty());

        // The next start reads the branch, which holds the release after all.
        const ProjectProfile restarted = world.afterRestart();
        EXPECT_EQ(*world.readings, 1);
        EXPECT_EQ(historyOf(restarted), (QStringList {"1.2.0-42", "1.1.0-41"}));
        EXPECT_FALSE(restarted.releases().first().runEnd);
    }
}

// A release whose push was not known to have landed, found afterwards not on the website's publishing branch: the
// note says how its run ended (stopped during the push, failed with no address able to tell, or cut short by the
// program's end), never that Vellport was closed when it was not.
TEST(PipelineReleaseRecords, ARecordFoundNotOnTheBranchSaysHowItsRunEnded)
{
    const QString starting = WebDeployer::pushStartingLinePrefix + QStringLiteral("main)...");
    const QStringList a {QStringLiteral("/srv/a.git")};
    const struct
    {
        const char *name;
        std::exception_ptr deployerEnd;
        QString sentence;
    } cases[] = {
        {"stopped", std::make_exception_ptr(WebsitePushStopped({}, a)),
            QStringLiteral("v1.2.0 (build 42) did not reach the website: its release was stopped during its website "
                           "push, so the website was not updated.")},
        {"failed", std::make_exception_ptr(WebsitePushIncomplete(QStringLiteral("Could not publish"), {}, {}, a)),
            QStringLiteral("v1.2.0 (build 42) did not reach the website: its website push failed, so the website was "
                           "not updated.")},
        {"closed", nullptr,
            QStringLiteral("v1.2.0 (build 42) did not reach the website: Vellport was closed before its website push "
                           "landed, so the website was not updated.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeptReleaseFixture world;
        // The branch could not be read when the failed run ended.
        *world.reader = branchThatCantBeRead;
        world.f.engines->logLines.insert(QStringLiteral("deploy"), {starting});
        if (c.deployerEnd) {
            world.f.engines->failures.insert(QStringLiteral("deploy"), c.deployerEnd);
            world.f.run();
            EXPECT_TRUE(waitUntil([&] { return world.store->activeCheckingReleaseIDs().isEmpty(); }));
            world.store->flushSaves();
        } else {
            world.quitDuringThePush();
        }
        ASSERT_EQ(historyOf(world.onDisk()), (QStringList {"1.2.0-42*", "1.1.0-41"}));

        *world.reader = branchWithoutTheRelease;
        const ProjectProfile restarted = world.afterRestart();
        EXPECT_EQ(historyOf(restarted), QStringList {"1.1.0-41"});
        ASSERT_TRUE(restarted.releaseNotOnWebsite);
        EXPECT_EQ(restarted.releaseNotOnWebsite->sentence(), c.sentence);
    }
}

// A build whose push no address was seen holding after a Stop, shipped again: the new try's record takes the place of
// the one not confirmed (had that push landed, the checks before the new try would have refused the build as
// published), so the history lists the build once whatever the new try's push does; a quit during it is said as a
// quit once the branch is read without it. Of two records the branch lacks, the note is the newest's.
TEST(PipelineReleaseRecords, ATryAfterAPushNotConfirmedListsTheBuildOnce)
{
    const QString starting = WebDeployer::pushStartingLinePrefix + QStringLiteral("main)...");
    const QStringList a {QStringLiteral("/srv/a.git")};
    const struct
    {
        const char *name;
        QString secondVersion;
        QString secondBuild;
        // The second try is stopped as the first; else the program quits during its push.
        bool stoppedAgain;
        QStringList history;
        QString note;
    } cases[] = {
        {"stopped again", QStringLiteral("1.2.0"), QStringLiteral("42"), true, {"1.2.0-42*", "1.1.0-41"},
            QStringLiteral("v1.2.0 (build 42) did not reach the website: its release was stopped during its website "
                           "push, so the website was not updated.")},
        {"cut short by a quit", QStringLiteral("1.2.0"), QStringLiteral("42"), false, {"1.2.0-42*", "1.1.0-41"},
            QStringLiteral("v1.2.0 (build 42) did not reach the website: Vellport was closed before its website push "
                           "landed, so the website was not updated.")},
        {"a later build cut short by a quit", QStringLiteral("1.2.1"), QStringLiteral("43"), false,
            {"1.2.1-43*", "1.2.0-42*", "1.1.0-41"},
            QStringLiteral("v1.2.1 (build 43) did not reach the website: Vellport was closed before its website push "
                           "landed, so the website was not updated.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeptReleaseFixture world;
        world.f.engines->logLines.insert(QStringLiteral("deploy"), {starting});
        world.f.engines->deployer = [&world, &a](WebDeployConfig, ReleaseEngines::Log, CancellationToken) {
            world.f.manager->cancel();
            return stoppedPush({}, a);
        };
        world.f.run();
        ASSERT_EQ(historyOf(world.store->profiles().value(0)), (QStringList {"1.2.0-42*", "1.1.0-41"}));

        world.f.clock->advance(60);
        world.f.engines->app.version = c.secondVersion;
        world.f.engines->app.build = c.secondBuild;
        RunRequest again;
        again.version = c.secondVersion;
        again.buildNumber = c.secondBuild.toLongLong();
        if (c.stoppedAgain) {
            world.f.run(again);
            world.store->flushSaves();
        } else {
            world.f.engines->deployer = nullptr;
            world.quitDuringThePush(again);
        }
        ASSERT_EQ(historyOf(world.onDisk()), c.history);

        *world.reader = branchWithoutTheRelease;
        const ProjectProfile restarted = world.afterRestart();
        EXPECT_EQ(historyOf(restarted), QStringList {"1.1.0-41"});
        ASSERT_TRUE(restarted.releaseNotOnWebsite);
        EXPECT_EQ(restarted.releaseNotOnWebsite->sentence(), c.note);
    }
}

// Every way a record saved as its push began turns out to hold a release some address took is announced once, as the
// record is kept as pushed (what follows a release moves on above it then): a stop after every address or some took
// it, a push some refused, a quit after it landed, a check that finds it on the branch after a stop none was seen
// holding. A push that never landed, or is still not confirmed, and a completed run (its own notice) announce nothing.
TEST(PipelineReleaseRecords, EveryRecordThatTurnsOutPushedIsAnnounced)
{
    const QString starting = WebDeployer::pushStartingLinePrefix + QStringLiteral("main)...");
    const QString landedLine
        = WebDeployer::pushLandedLinePrefix + QStringLiteral("main; waiting for the live appcast...");
    const QStringList a {QStringLiteral("/srv/a.git")};
    const QStringList b {QStringLiteral("/srv/b.git")};
    enum class End { completed, stopped, failed, quit };
    const struct
    {
        const char *name;
        End end;
        std::exception_ptr deployerEnd;
        QStringList deployerLines;
        // Check now afterwards, the branch holding the release.
        bool checked;
        int announced;
    } cases[] = {
        {"completed", End::completed, nullptr, {starting, landedLine}, false, 0},
        {"stopped, every address took it", End::stopped, std::make_exception_ptr(WebsitePushStopped(a, {})), {starting},
            false, 1},
        {"stopped, one took it", End::stopped, std::make_exception_ptr(WebsitePushStopped(a, b)), {starting}, false, 1},
        {"stopped, none seen holding it", End::stopped, std::make_exception_ptr(WebsitePushStopped({}, a)), {starting},
            false, 0},
        {"stopped, none seen holding it, found on the branch by a check", End::stopped,
            std::make_exception_ptr(WebsitePushStopped({}, a)), {starting}, true, 1},
        {"refused by one address, another took it", End::failed,
            std::make_exception_ptr(WebsitePushIncomplete(QStringLiteral("Could not publish"), a, b)), {starting},
            false, 1},
        {"refused everywhere", End::failed,
            std::make_exception_ptr(makeVellportError(QStringLiteral("Could not publish: rejected"), 1)), {starting},
            false, 0},
        {"quit after it landed", End::quit, nullptr, {starting, landedLine}, false, 1},
        {"quit during the push", End::quit, nullptr, {starting}, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeptReleaseFixture world;
        QStringList announced;
        QObject::connect(
            world.store.get(), &ProfileStore::pushLanded, [&](const QUuid &profileID, const QString &releaseID) {
                EXPECT_EQ(profileID, world.f.profile.id);
                // Kept as pushed by then.
                const std::optional<ReleaseManifest> record = world.store->findRelease(profileID, releaseID);
                EXPECT_TRUE(record && !record->isUnconfirmedPush());
                announced.append(releaseID);
            });
        world.f.engines->logLines.insert(QStringLiteral("deploy"), c.deployerLines);
        if (c.deployerEnd) {
            const std::exception_ptr end = c.deployerEnd;
            const bool stop = c.end == End::stopped;
            world.f.engines->deployer = [&world, end, stop](WebDeployConfig, ReleaseEngines::Log, CancellationToken) {
                if (stop)
                    world.f.manager->cancel();
                return failingDeploy(end);
            };
        }
        if (c.end == End::quit) {
            world.quitDuringThePush();
            EXPECT_EQ(announced.size(), c.announced);
            continue;
        }
        world.f.run();
        EXPECT_TRUE(waitUntil([&] { return world.store->activeCheckingReleaseIDs().isEmpty(); }));
        if (c.checked) {
            EXPECT_TRUE(announced.isEmpty());
            world.store->recheckPublication(
                world.f.profile.id, world.store->profiles().value(0).releases().first().id());
            EXPECT_TRUE(waitUntil([&] { return world.store->activeCheckingReleaseIDs().isEmpty(); }));
        }
        EXPECT_EQ(announced.size(), c.announced) << announced.join(QLatin1Char(' ')).toStdString();
        if (!announced.isEmpty()) {
            EXPECT_EQ(historyOf(world.store->profiles().value(0)).first(), QStringLiteral("1.2.0-42"));
        }
    }
}

} // namespace
