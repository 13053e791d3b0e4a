// A release record a run saved as its website push began and never settled (the program was closed during the push,
// or killed), and one whose push some of the website folder's addresses took while another did not: the store asks
// what the website's publishing branch says of it, at the next start, on a check asked for and after a later release,
// and keeps the record as pushed, takes it out with a note that the release is not on the website, or keeps it
// unconfirmed while the branch can't be read; and notes which addresses hold it. A record a run still holds is the
// run's to settle.

#include "AwaitTask.h"
#include "GitSandbox.h"
#include "ProfileTestSupport.h"
#include "WaitUntil.h"
#include "foundation/ManualClock.h"
#include "foundation/VellportError.h"
#include "pipeline/WebsitePushSettling.h"
#include "profiles/ProfileFile.h"
#include "publishing/WebsitePublicationProbe.h"

#include <QUrl>
#include <deque>
#include <gtest/gtest.h>
#include <variant>

namespace {

constexpr Instant kPushedAt = 760000000.0;
const QString kSignature = QStringLiteral("RELEASESIG==");

using BranchAnswer = std::variant<PublishedFeeds, std::exception_ptr>;

// The website's publishing branch as a test scripts it: each reading answers its feeds or throws, in order; the
// readings asked for are noted.
struct BranchScript
{
    std::deque<BranchAnswer> answers;
    QList<std::pair<WebDeployConfig, QString>> asked;
};

QCoro::Task<PublishedFeeds> scriptedFeeds(
    std::shared_ptr<BranchScript> script, WebDeployConfig config, QString appName, CancellationToken)
{
    script->asked.append({config, appName});
    if (script->answers.empty())
        throw makeVellportError(QStringLiteral("Could not check the website publishing branch: offline."));
    const BranchAnswer answer = script->answers.front();
    script->answers.pop_front();
    if (const auto *failure = std::get_if<std::exception_ptr>(&answer))
        std::rethrow_exception(*failure);
    co_return std::get<PublishedFeeds>(answer);
}

// A branch whose newest commit holds `feed` (none: no feed), as every push address has it.
PublishedFeeds onEveryAddress(const std::optional<QString> &feed)
{
    return PublishedFeeds {feed, {}};
}

// A feed holding one item per (build, signature).
QString feedHolding(const QList<std::pair<QString, QString>> &items)
{
    QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
        "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><title>Orbit</title>");
    for (const auto &[build, signature] : items) {
        text += QStringLiteral("<item><title>Orbit</title><sparkle:version>%1</sparkle:version>"
                               "<sparkle:shortVersionString>1.0</sparkle:shortVersionString>"
                               "<enclosure url=\"https://orbit.example.org/downloads/Orbit.dmg\" length=\"2048\" "
                               "type=\"application/octet-stream\" sparkle:edSignature=\"%2\"/></item>")
                    .arg(build, signature);
    }
    return text + QStringLiteral("</channel></rss>");
}

ReleaseManifest orbitRelease(const QString &version, const QString &build, WebsitePublicationState state)
{
    ReleaseManifest release = pushedRelease(QStringLiteral("Orbit"), version, build, kPushedAt + build.toDouble());
    release.githubPublicationSucceeded = true;
    release.websitePublication->state = state;
    release.websitePublication->expectedSignature
        = build == QLatin1String("42") ? kSignature : QStringLiteral("EARLIER==");
    return release;
}

// Orbit's profile on file: v1.1.0 (build 41) live, and v1.2.0 (build 42) saved before its push by a run the program's
// end cut short, GitHub's release of it public; the website folder and publishing branch set. Each start is the
// store the program makes.
class UnconfirmedPushFixture
{
public:
    UnconfirmedPushFixture()
    {
        home.makeFolder(QStringLiteral("site"));
        profile = makeProfile(QStringLiteral("Orbit"));
        profile.webDeploy.websiteRepoPath = QStringLiteral("~/site");
        profile.webDeploy.gitCommitAndPush = true;
        profile.webDeploy.gitBranch = QStringLiteral("gh-pages");
        ReleaseManifest cut
            = orbitRelease(QStringLiteral("1.2.0"), QStringLiteral("42"), WebsitePublicationState::pending);
        cut.recordedBeforePush = true;
        profile.setReleases(
            {cut, orbitRelease(QStringLiteral("1.1.0"), QStringLiteral("41"), WebsitePublicationState::live)});
        profile.unfinishedGitHubRelease = UnfinishedGitHubRelease {
            QStringLiteral("1.2.0"), QStringLiteral("42"), GitHubReleaseHolding::published, std::nullopt};
        home.write(QStringLiteral(".vellport/profiles.json"), encodeProfileFile({profile}));
    }

    // `readsRealBranch`: the store reads the branch with git, not from the script.
    std::unique_ptr<ProfileStore> start(bool readsRealBranch = false)
    {
        ProfileStoreEnvironment environment;
        environment.homeDirectory = home.path();
        environment.notifications = &notifications;
        environment.clock = clock;
        environment.probe = &probe;
        environment.settlePushes = WebsitePushSettling::settler(
            home.path(),
            readsRealBranch
                ? WebsitePushSettling::FeedsReader()
                : [script = script](WebDeployConfig config, QString appName, CancellationToken cancel) {
                      return scriptedFeeds(script, std::move(config), std::move(appName), std::move(cancel));
                  });
        return std::make_unique<ProfileStore>(nullptr, environment);
    }
    // What the store holds once its checks have answered.
    ProjectProfile settled(ProfileStore &store)
    {
        EXPECT_TRUE(waitUntil([&] { return store.activeCheckingReleaseIDs().isEmpty(); }));
        return store.profiles().value(0);
    }

    TemporaryHome home;
    ProjectProfile profile;
    AppNotificationCenter notifications;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kPushedAt + 600);
    std::shared_ptr<BranchScript> script = std::make_shared<BranchScript>();
    QStringList probed;
    WebsitePublicationProbe probe {
        [this](ReleaseManifest release, CancellationToken) -> QCoro::Task<PublicationAnswer> {
            probed.append(release.version);
            co_return false;
        }};
};

const QString kCutReleaseID
    = orbitRelease(QStringLiteral("1.2.0"), QStringLiteral("42"), WebsitePublicationState::pending).id();

// At the next start the publishing branch settles the record: holding the release's own item it stays, as a pushed
// release followed like any, and GitHub's note of it goes; without it (another build's item, the same build signed
// otherwise, no feed at all) it goes, the app notes the release as not on the website and GitHub's note says the
// website was not updated, and the release before it is followed again; and while the branch can't be read it stays,
// not confirmed, asked about again by a check, and never probed as publishing. The next start sees the same.
TEST(UnconfirmedPush, TheNextStartAsksThePublishingBranch)
{
    const QStringList kept {"1.2.0-42", "1.1.0-41"};
    const QStringList dropped {"1.1.0-41"};
    const struct
    {
        const char *name;
        BranchAnswer answer;
        QStringList history;
    } cases[] = {
        {"the branch holds it", onEveryAddress(feedHolding({{"41", "EARLIER=="}, {"42", kSignature}})), kept},
        {"the branch holds another build", onEveryAddress(feedHolding({{"41", "EARLIER=="}})), dropped},
        {"the branch holds the build signed otherwise", onEveryAddress(feedHolding({{"42", "OTHER=="}})), dropped},
        {"the branch holds no feed", onEveryAddress(std::nullopt), dropped},
        {"the branch can't be read",
            std::make_exception_ptr(makeVellportError(QStringLiteral("Could not check the website publishing "
                                                                     "branch: Could not resolve host."))),
            {"1.2.0-42*", "1.1.0-41"}},
        {"the feed can't be read", onEveryAddress(QStringLiteral("<rss")), {"1.2.0-42*", "1.1.0-41"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UnconfirmedPushFixture world;
        world.script->answers.push_back(c.answer);
        const std::unique_ptr<ProfileStore> store = world.start();
        const ProjectProfile settled = world.settled(*store);
        EXPECT_EQ(historyOf(settled), c.history);
        // The folder and branch the release published from, with "~" as the home folder.
        ASSERT_EQ(world.script->asked.size(), 1);
        EXPECT_EQ(world.script->asked[0].first.websiteRepoPath, world.home.file(QStringLiteral("site")));
        EXPECT_EQ(world.script->asked[0].first.gitBranch, QStringLiteral("gh-pages"));
        EXPECT_EQ(world.script->asked[0].second, QStringLiteral("Orbit"));

        if (c.history == kept) {
            EXPECT_FALSE(settled.releaseNotOnWebsite);
            EXPECT_EQ(settled.releases().first().publicationStatusTitle(), QStringLiteral("Website Publishing"));
            EXPECT_EQ(world.probed, QStringList {"1.2.0"});
            // Whole now, as a completed run's record: GitHub's note of the build has nothing left to say.
            EXPECT_FALSE(settled.unfinishedGitHubRelease);
        } else if (c.history == dropped) {
            EXPECT_EQ(settled.releaseNotOnWebsite, (ReleaseNotOnWebsite {"1.2.0", "42"}));
            EXPECT_EQ(settled.unfinishedGitHubRelease->runEnd, UnfinishedGitHubRelease::RunEnd::quit);
            // The live release before it is not probed again; nothing is publishing.
            EXPECT_TRUE(world.probed.isEmpty());
        } else {
            const ReleaseManifest unconfirmed = settled.releases().first();
            EXPECT_EQ(unconfirmed.publicationStatusTitle(), QStringLiteral("Website Not Confirmed"));
            EXPECT_TRUE(unconfirmed.publicationStatusMessage().endsWith(QStringLiteral("Check again.")));
            EXPECT_EQ(unconfirmed.websitePublication->lastCheckedAt, world.clock->now());
            EXPECT_EQ(unconfirmed.websitePublication->state, WebsitePublicationState::pending);
            EXPECT_TRUE(world.probed.isEmpty());
            EXPECT_FALSE(settled.releaseNotOnWebsite);

            // Checking again asks the branch again; this time it answers.
            world.script->answers.push_back(onEveryAddress(feedHolding({{"42", kSignature}})));
            store->recheckPublication(settled.id, kCutReleaseID);
            EXPECT_EQ(historyOf(world.settled(*store)), kept);
            EXPECT_EQ(world.script->asked.size(), 2);
        }
        store->flushSaves();
        const std::unique_ptr<ProfileStore> restarted = world.start();
        EXPECT_EQ(historyOf(world.settled(*restarted)), historyOf(store->profiles().value(0)));
    }
}

// A record a run saved before its push and still holds is the run's to settle: neither a check asked for nor a
// follow-up asks the branch about it or probes it, and the run's end settles it. A new run reaching its push takes
// the app's note of a release not on the website away.
TEST(UnconfirmedPush, ARecordARunHoldsIsTheRunsToSettle)
{
    UnconfirmedPushFixture world;
    ProjectProfile clean = world.profile;
    clean.setReleases({orbitRelease(QStringLiteral("1.1.0"), QStringLiteral("41"), WebsitePublicationState::live)});
    clean.releaseNotOnWebsite = ReleaseNotOnWebsite {QStringLiteral("1.2.0"), QStringLiteral("42")};
    world.home.write(QStringLiteral(".vellport/profiles.json"), encodeProfileFile({clean}));
    const std::unique_ptr<ProfileStore> store = world.start();

    ReleaseManifest record
        = orbitRelease(QStringLiteral("1.2.0"), QStringLiteral("43"), WebsitePublicationState::pending);
    awaitTask(store->recordReleaseBeforePush(clean.id, record));
    EXPECT_EQ(historyOf(store->profiles().value(0)), (QStringList {"1.2.0-43*", "1.1.0-41"}));
    EXPECT_FALSE(store->profiles().value(0).releaseNotOnWebsite);
    store->recheckPublication(clean.id, record.id());
    store->startPublicationCheck(clean.id, record.id());
    EXPECT_FALSE(store->isCheckingPublication(record.id()));
    EXPECT_TRUE(store->activeWebsiteChecks().isEmpty());
    EXPECT_TRUE(world.script->asked.isEmpty());

    store->settleReleaseRecordedBeforePush(clean.id, record.id(),
        PushSettlement {PushSettlement::Outcome::landed, {QStringLiteral("/srv/b.git")}, {}},
        UnfinishedGitHubRelease::RunEnd::failed);
    const ReleaseManifest pushed = store->profiles().value(0).releases().first();
    EXPECT_FALSE(pushed.recordedBeforePush);
    EXPECT_EQ(pushed.websitePublication->pushAddressesNotReached, QStringList {"/srv/b.git"});
    EXPECT_EQ(store->activeWebsiteChecks().size(), 1);
}

// The real reading of the branch: the record stays when the website folder's origin holds the release's item on its
// publishing branch, and goes when it holds another; what the folder has committed and not pushed counts for nothing.
TEST(UnconfirmedPush, TheRealBranchIsRead)
{
    GitSandbox sandbox;
    const QString website = sandbox.makeRepositoryWithOrigin(QStringLiteral("site"));
    sandbox.commit(website, QStringLiteral("Orbit v1.2.0"), QStringLiteral("downloads/appcast.xml"),
        feedHolding({{"42", kSignature}}).toUtf8());
    sandbox.git(
        website, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    sandbox.commit(website, QStringLiteral("local"), QStringLiteral("downloads/appcast.xml"), feedHolding({}).toUtf8());

    for (const QString &signature : {kSignature, QStringLiteral("OTHER==")}) {
        SCOPED_TRACE(signature.toStdString());
        UnconfirmedPushFixture world;
        ProjectProfile profile = world.profile;
        profile.webDeploy.websiteRepoPath = website;
        profile.webDeploy.gitBranch = QStringLiteral("main");
        QList<ReleaseManifest> releases = profile.releases();
        releases[0].websitePublication->expectedSignature = signature;
        profile.setReleases(releases);
        world.home.write(QStringLiteral(".vellport/profiles.json"), encodeProfileFile({profile}));
        const std::unique_ptr<ProfileStore> store = world.start(true);
        EXPECT_EQ(historyOf(world.settled(*store)),
            (signature == kSignature ? QStringList {"1.2.0-42", "1.1.0-41"} : QStringList {"1.1.0-41"}));
    }
}

// The push addresses of a release that reached only some, "/srv/b.git" refusing it and "/srv/c.git" not answering
// after the push, and what each of them holds when the branch is read again.
const QString kRefusing = QStringLiteral("/srv/b.git");
const QString kSilent = QStringLiteral("/srv/c.git");

PublishedFeeds partlyHeld(bool refusingHolds, bool silentHolds)
{
    const QString holding = feedHolding({{"41", "EARLIER=="}, {"42", kSignature}});
    const QString lacking = feedHolding({{"41", "EARLIER=="}});
    return PublishedFeeds {holding,
        {{QStringLiteral("/srv/a.git"), holding}, {kRefusing, refusingHolds ? holding : lacking},
            {kSilent, silentHolds ? holding : lacking}}};
}

// Orbit's v1.2.0 pushed where only /srv/a.git took it, live at its public address, on file.
void writePartlyPushed(UnconfirmedPushFixture &world)
{
    ReleaseManifest partly = orbitRelease(QStringLiteral("1.2.0"), QStringLiteral("42"), WebsitePublicationState::live);
    partly.websitePublication->pushAddressesNotReached = QStringList {kRefusing};
    partly.websitePublication->pushAddressesNotConfirmed = QStringList {kSilent};
    world.profile.setReleases(
        {partly, orbitRelease(QStringLiteral("1.1.0"), QStringLiteral("41"), WebsitePublicationState::live)});
    world.profile.unfinishedGitHubRelease.reset();
    world.home.write(QStringLiteral(".vellport/profiles.json"), encodeProfileFile({world.profile}));
}

// Which addresses hold a release that reached only some is read again at the next start, by "Check now" (which then
// asks the public site as before) and once a later release was pushed: an address brought up since holds it, and the
// record says so; one read without it does not hold it; while the branch can't be read, the record stays as it was.
TEST(PartlyPushedRelease, TheAddressesAreReadAgain)
{
    enum class Moment { start, checkNow, nextRelease };
    const struct
    {
        const char *name;
        Moment moment;
        BranchAnswer answer;
        std::optional<QStringList> notReached;
        std::optional<QStringList> notConfirmed;
    } cases[] = {
        {"the start, both brought up", Moment::start, partlyHeld(true, true), std::nullopt, std::nullopt},
        {"the start, the silent one lacking it", Moment::start, partlyHeld(true, false), QStringList {kSilent},
            std::nullopt},
        {"the start, the branch unread", Moment::start,
            std::make_exception_ptr(makeVellportError(QStringLiteral("offline"))), QStringList {kRefusing},
            QStringList {kSilent}},
        {"a check, both brought up", Moment::checkNow, partlyHeld(true, true), std::nullopt, std::nullopt},
        {"a check, the refusing one still lacking it", Moment::checkNow, partlyHeld(false, true),
            QStringList {kRefusing}, std::nullopt},
        {"the next release, both brought up", Moment::nextRelease, partlyHeld(true, true), std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UnconfirmedPushFixture world;
        writePartlyPushed(world);
        if (c.moment == Moment::start)
            world.script->answers.push_back(c.answer);
        const std::unique_ptr<ProfileStore> store = world.start();
        const QString partlyID = world.profile.releases().first().id();
        if (c.moment != Moment::start) {
            // The start read the branch without an answer: nothing changed.
            const ProjectProfile unread = world.settled(*store);
            EXPECT_EQ(unread.releases().first().websitePublication->pushAddressesNotReached, QStringList {kRefusing});
            world.script->answers.push_back(c.answer);
        }
        if (c.moment == Moment::checkNow)
            store->recheckPublication(world.profile.id, partlyID);
        if (c.moment == Moment::nextRelease) {
            ReleaseManifest next
                = orbitRelease(QStringLiteral("1.3.0"), QStringLiteral("43"), WebsitePublicationState::pending);
            world.notifications.post(AppNotificationName::releaseCompleted, QVariant::fromValue(next));
            EXPECT_TRUE(waitUntil([&] { return store->findRelease(world.profile.id, next.id()).has_value(); }));
        }
        world.settled(*store);
        const std::optional<ReleaseManifest> partly = store->findRelease(world.profile.id, partlyID);
        ASSERT_TRUE(partly);
        EXPECT_EQ(partly->websitePublication->pushAddressesNotReached, c.notReached);
        EXPECT_EQ(partly->websitePublication->pushAddressesNotConfirmed, c.notConfirmed);
        EXPECT_EQ(partly->websitePublication->state, WebsitePublicationState::live);
        EXPECT_EQ(partly->publicationStatusTitle(),
            c.notReached || c.notConfirmed ? QStringLiteral("Website Needs Attention")
                                           : QStringLiteral("Website Live"));
        // Read once by the start, and once more by the check or the release.
        EXPECT_EQ(world.script->asked.size(), c.moment == Moment::start ? 1 : 2);
        EXPECT_EQ(world.probed.contains(QStringLiteral("1.2.0")), c.moment == Moment::checkNow);
        // On file as the store holds it.
        store->flushSaves();
        const std::unique_ptr<ProfileStore> restarted = world.start();
        const std::optional<ReleaseManifest> reread = restarted->findRelease(world.profile.id, partlyID);
        EXPECT_EQ(reread->websitePublication->pushAddressesNotReached, c.notReached);
        EXPECT_TRUE(waitUntil([&] { return restarted->activeCheckingReleaseIDs().isEmpty(); }));
    }
}

// A push the program's end cut short, that the mirror did not take before the end: the start finds the release on the
// branch where the origin took it, keeps the record as pushed and notes that the mirror does not hold it.
TEST(PartlyPushedRelease, ACutPushThatReachedOneAddressIsKeptWithTheOther)
{
    UnconfirmedPushFixture world;
    world.script->answers.push_back(partlyHeld(false, true));
    const std::unique_ptr<ProfileStore> store = world.start();
    const ProjectProfile settled = world.settled(*store);
    EXPECT_EQ(historyOf(settled), (QStringList {"1.2.0-42", "1.1.0-41"}));
    EXPECT_EQ(settled.releases().first().websitePublication->pushAddressesNotReached, QStringList {kRefusing});
    EXPECT_FALSE(settled.releaseNotOnWebsite);
}

// The real reading of the branch at each address the website folder pushes to: a mirror that lags behind the
// release does not hold it; brought up by a later push, it does; gone, nothing can be read, and nothing is decided.
TEST(PartlyPushedRelease, TheRealBranchIsReadAtEachAddress)
{
    GitSandbox sandbox;
    const QString website = sandbox.makeRepositoryWithOrigin(QStringLiteral("site"));
    sandbox.commit(website, QStringLiteral("Orbit v1.1.0"), QStringLiteral("downloads/appcast.xml"),
        feedHolding({{"41", "EARLIER=="}}).toUtf8());
    const QStringList pushMain {
        QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")};
    sandbox.git(website, pushMain);
    const QString origin
        = sandbox.git(website, {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")})
              .trimmed();
    const QString mirror = sandbox.path(QStringLiteral("mirror.git"));
    sandbox.git(sandbox.path(QString()),
        {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), origin, mirror});
    sandbox.git(
        website, {QStringLiteral("config"), QStringLiteral("--add"), QStringLiteral("remote.origin.url"), mirror});
    // The release reaches the origin alone.
    sandbox.commit(website, QStringLiteral("Orbit v1.2.0"), QStringLiteral("downloads/appcast.xml"),
        feedHolding({{"41", "EARLIER=="}, {"42", kSignature}}).toUtf8());
    sandbox.git(website, {QStringLiteral("push"), QStringLiteral("-q"), origin, QStringLiteral("main")});

    WebDeployConfig config;
    config.websiteRepoPath = website;
    config.gitBranch = QStringLiteral("main");
    config.gitCommitAndPush = true;
    const ReleaseManifest release
        = orbitRelease(QStringLiteral("1.2.0"), QStringLiteral("42"), WebsitePublicationState::live);
    const auto decided = [&] {
        return WebsitePushSettling::decide(
            release, awaitTask(WebsitePushSettling::readFeeds(sandbox.home(), config, QStringLiteral("Orbit"))));
    };
    EXPECT_EQ(decided(), (PushSettlement {PushSettlement::Outcome::landed, {mirror}, {}}));

    sandbox.git(website, {QStringLiteral("push"), QStringLiteral("-q"), mirror, QStringLiteral("main")});
    EXPECT_EQ(decided(), (PushSettlement {PushSettlement::Outcome::landed, {}, {}}));

    ASSERT_TRUE(QDir().rename(mirror, mirror + QStringLiteral(".gone")));
    EXPECT_THROW(decided(), VellportError);
}

// As hosts serve them: the addresses give the branch without its files' contents, and the releases were committed and
// pushed from another clone (as the program's own is), so the website folder lacks their feeds. The feed at each
// address is fetched to be read: the mirror one release behind does not hold the release, the origin does.
TEST(PartlyPushedRelease, FeedsTheFolderLacksAreFetchedToBeRead)
{
    GitSandbox sandbox;
    const QString website = sandbox.makeRepositoryWithOrigin(QStringLiteral("site"));
    sandbox.serveFilteredFetches(website);
    const QString origin = sandbox.path(QStringLiteral("site-origin.git"));
    const QString mirror = sandbox.path(QStringLiteral("mirror.git"));
    const QString publisher = sandbox.path(QStringLiteral("publisher"));
    sandbox.git(sandbox.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), origin, publisher});
    const QStringList pushMain {
        QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")};
    sandbox.commit(publisher, QStringLiteral("Orbit v1.1.0"), QStringLiteral("downloads/appcast.xml"),
        feedHolding({{"41", "EARLIER=="}}).toUtf8());
    sandbox.git(publisher, pushMain);
    sandbox.git(sandbox.path(QString()),
        {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), origin, mirror});
    sandbox.git(mirror, {QStringLiteral("config"), QStringLiteral("uploadpack.allowFilter"), QStringLiteral("true")});
    sandbox.git(website,
        {QStringLiteral("config"), QStringLiteral("--add"), QStringLiteral("remote.origin.pushurl"),
            QUrl::fromLocalFile(origin).toString()});
    sandbox.git(website,
        {QStringLiteral("config"), QStringLiteral("--add"), QStringLiteral("remote.origin.pushurl"),
            QUrl::fromLocalFile(mirror).toString()});
    sandbox.commit(publisher, QStringLiteral("Orbit v1.2.0"), QStringLiteral("downloads/appcast.xml"),
        feedHolding({{"41", "EARLIER=="}, {"42", kSignature}}).toUtf8());
    sandbox.git(publisher, pushMain);
    const QString released = sandbox.git(publisher, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    ASSERT_NE(sandbox.gitStatus(website, {QStringLiteral("cat-file"), QStringLiteral("-e"), released}), 0);

    WebDeployConfig config;
    config.websiteRepoPath = website;
    config.gitBranch = QStringLiteral("main");
    config.gitCommitAndPush = true;
    const ReleaseManifest release
        = orbitRelease(QStringLiteral("1.2.0"), QStringLiteral("42"), WebsitePublicationState::live);
    EXPECT_EQ(WebsitePushSettling::decide(
                  release, awaitTask(WebsitePushSettling::readFeeds(sandbox.home(), config, QStringLiteral("Orbit")))),
        (PushSettlement {PushSettlement::Outcome::landed, {QUrl::fromLocalFile(mirror).toString()}, {}}));
}

// A push not confirmed (the branch could not be read at the start) and a later release pushed meanwhile: the branch
// read after that release tells of the earlier one too. Holding its item, it is kept as pushed; without it, it goes,
// and no note says the earlier release is not on the website: a later one reached its push.
TEST(UnconfirmedPush, TheNextReleaseSettlesAnEarlierPushNotConfirmed)
{
    const struct
    {
        const char *name;
        PublishedFeeds branch;
        QStringList history;
    } cases[] = {
        {"the branch holds both",
            onEveryAddress(feedHolding({{"41", "EARLIER=="}, {"42", kSignature}, {"43", "NEXT=="}})),
            {"1.3.0-43", "1.2.0-42", "1.1.0-41"}},
        {"the branch holds the later one alone", onEveryAddress(feedHolding({{"41", "EARLIER=="}, {"43", "NEXT=="}})),
            {"1.3.0-43", "1.1.0-41"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UnconfirmedPushFixture world;
        const std::unique_ptr<ProfileStore> store = world.start();
        ASSERT_EQ(historyOf(world.settled(*store)), (QStringList {"1.2.0-42*", "1.1.0-41"}));

        world.script->answers.push_back(c.branch);
        ReleaseManifest next
            = orbitRelease(QStringLiteral("1.3.0"), QStringLiteral("43"), WebsitePublicationState::pending);
        next.websitePublication->expectedSignature = QStringLiteral("NEXT==");
        world.notifications.post(AppNotificationName::releaseCompleted, QVariant::fromValue(next));
        EXPECT_TRUE(waitUntil([&] { return store->findRelease(world.profile.id, next.id()).has_value(); }));
        const ProjectProfile settled = world.settled(*store);
        EXPECT_EQ(historyOf(settled), c.history);
        EXPECT_EQ(world.script->asked.size(), 2);
        EXPECT_FALSE(settled.releaseNotOnWebsite);
    }
}

// What a run left on GitHub stays noted while its release's record is not whole; once Check now or a later release
// finds every push address holding it, the record says all there is, as a completed run's does, and the note of that
// build goes. A note of another build is another run's and stays.
TEST(PartlyPushedRelease, AWholeRecordTakesGitHubsNoteWithIt)
{
    const UnfinishedGitHubRelease failedThisBuild {QStringLiteral("1.2.0"), QStringLiteral("42"),
        GitHubReleaseHolding::published, UnfinishedGitHubRelease::RunEnd::failed};
    UnfinishedGitHubRelease failedOtherBuild = failedThisBuild;
    failedOtherBuild.buildNumber = QStringLiteral("40");
    const struct
    {
        const char *name;
        bool checkNow;
        UnfinishedGitHubRelease note;
        PublishedFeeds branch;
        bool noteStays;
    } cases[] = {
        {"Check now, made whole", true, failedThisBuild, partlyHeld(true, true), false},
        {"the next release, made whole", false, failedThisBuild, partlyHeld(true, true), false},
        {"Check now, still partial", true, failedThisBuild, partlyHeld(false, true), true},
        {"the next release, another build's note", false, failedOtherBuild, partlyHeld(true, true), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UnconfirmedPushFixture world;
        writePartlyPushed(world);
        world.profile.unfinishedGitHubRelease = c.note;
        world.home.write(QStringLiteral(".vellport/profiles.json"), encodeProfileFile({world.profile}));
        const std::unique_ptr<ProfileStore> store = world.start();
        const QString partlyID = world.profile.releases().first().id();
        // The start read the branch without an answer.
        EXPECT_EQ(world.settled(*store).unfinishedGitHubRelease, c.note);

        world.script->answers.push_back(c.branch);
        if (c.checkNow) {
            store->recheckPublication(world.profile.id, partlyID);
        } else {
            ReleaseManifest next
                = orbitRelease(QStringLiteral("1.3.0"), QStringLiteral("43"), WebsitePublicationState::pending);
            world.notifications.post(AppNotificationName::releaseCompleted, QVariant::fromValue(next));
            EXPECT_TRUE(waitUntil([&] { return store->findRelease(world.profile.id, next.id()).has_value(); }));
        }
        const ProjectProfile settled = world.settled(*store);
        EXPECT_EQ(settled.unfinishedGitHubRelease, c.noteStays ? std::optional(c.note) : std::nullopt);
        store->flushSaves();
        EXPECT_EQ(world.start()->profiles().value(0).unfinishedGitHubRelease, settled.unfinishedGitHubRelease);
    }
}

} // namespace
