/*
 * Drives a real ProfileStore through the life of a pushed release: a completed release is posted,
 * the store records it in a profile, and a follow-up checks the website until it is live, needs
 * attention or is superseded. Time, disk writes and notices move only when a test says so, through
 * manual clocks, a manual queue and explicit event delivery, so the 30-second passes and the
 * 900-second limit can be counted exactly. The first tests script the website's answers; the last
 * three send real checks to loopback servers, where a test must wait for each answer.
 */
#include "ProfileTestSupport.h"
#include "analytics/MonitoringRecorder.h"
#include "foundation/ManualClock.h"
#include "profiles/JsonDecoding.h"
#include "profiles/ProfileFile.h"
#include "profiles/ReleaseNotificationEvent.h"
#include "publishing/WebsitePublicationProbe.h"

#include <deque>
#include <gtest/gtest.h>

namespace {

// What one finishRelease call reported, comparable as a whole so that a test can pin the complete
// list of calls and their order.
struct FinishCall
{
    std::optional<QString> releaseID;
    QString outcome;
    std::optional<QString> stage;
    bool operator==(const FinishCall &) const = default;
};

class RecordingMonitor : public MonitoringRecorder
{
public:
    // The exception argument is not kept, so an expected list says nothing about the error passed
    // along.
    void finishRelease(const std::optional<QString> &releaseID, const QString &outcome, std::exception_ptr,
        const std::optional<QString> &stage) override
    {
        calls.push_back({releaseID, outcome, stage});
    }
    std::vector<FinishCall> calls;
};

// A probe whose checker answers from a script (false once the script runs out), or waits on a gate clock.
struct ScriptedProbe
{
    // Used up from the front, one per check. A test that sets nothing therefore sees a website
    // that never goes live.
    std::deque<bool> answers;
    QStringList checkedIDs;
    std::shared_ptr<ManualClock> gate; // when set, each check waits until the gate is advanced one second
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // The checker captures this, so the object has to stay where it was built: copying or moving
    // it would leave the lambda pointing at the old one.
    WebsitePublicationProbe probe {
        [this](ReleaseManifest manifest, CancellationToken) -> QCoro::Task<PublicationAnswer> {
            // Noted before the gate, so checkedIDs counts the checks that were started, including
            // one still waiting for its answer.
            checkedIDs.append(manifest.id());
            if (gate) {
                auto opened = gate->sleep(std::chrono::seconds(1));
                co_await opened;
            }
            // The answer is taken after the gate opens, so a test may still set answers while a
            // check is waiting.
            bool answer = false;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            co_return answer;
        },
        clock};
};

// The moment at which the fixture's clock starts, in seconds. Releases pushed at small values such
// as 5, 10 or 100 are thus far older than the 900-second limit.
constexpr Instant kStart = 720000000.0;

// Hands out the app-wide notices posted so far (they are delivered in a later turn of the event loop),
// including those their observers post in turn.
void deliverNotices()
{
    // Only queued calls are delivered here, not timers or sockets. The fixed number of rounds
    // leaves room for notices posted by observers without looping forever if they keep posting.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Moves a manual clock on and lets the coroutines it wakes run.
void advance(ManualClock &clock, double seconds)
{
    // The order matters: the clock releases the sleepers, the event loop lets them run, and only
    // then can the notices they post be handed out.
    clock.advance(seconds);
    QCoreApplication::processEvents();
    deliverNotices();
}

// A home folder, clock, queue and notice centre for one test. The store from open() keeps pointers
// to notifications and probe, so a test declares it after the fixture and it is destroyed first.
struct FollowUpFixture
{
    TemporaryHome home;
    std::shared_ptr<ManualSerialQueue> queue = std::make_shared<ManualSerialQueue>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStart);
    std::shared_ptr<RecordingMonitor> monitor = std::make_shared<RecordingMonitor>();
    AppNotificationCenter notifications;
    ScriptedProbe probe;
    QObject context;
    std::vector<ReleaseNotificationEvent> events;

    FollowUpFixture()
    {
        notifications.observe(ReleaseNotificationEvent::notificationName(), &context,
            [this](const AppNotification &n) { events.push_back(n.object.value<ReleaseNotificationEvent>()); });
    }

    // Starts a store on whatever profile file the home folder holds. Calling it again after the
    // first store is reset plays the part of an app restart, because the home, clock and probe
    // stay the same.
    std::unique_ptr<ProfileStore> open()
    {
        ProfileStoreEnvironment env;
        env.homeDirectory = home.path();
        env.notifications = &notifications;
        env.clock = clock;
        env.probe = &probe.probe;
        env.persistenceQueue = queue;
        auto store = std::make_unique<ProfileStore>(monitor, env);
        // Loading may resume a follow-up that ends at once, so its notices are delivered here and
        // a test can look at events right after open().
        deliverNotices();
        return store;
    }
    // Writes the file directly, bypassing any store; call it before open() so that the profiles
    // are there to be loaded.
    void store(const QList<ProjectProfile> &profiles)
    {
        home.write(QStringLiteral(".vellport/profiles.json"), encodeProfileFile(profiles));
    }
    // Reads back what is really on disk. The queue has to run first, since saves wait in it and
    // the file would otherwise still show the older state.
    QList<ProjectProfile> stored()
    {
        queue->runAll();
        return decodeProfileFile(home.read(QStringLiteral(".vellport/profiles.json")));
    }
    // Posts a release as finished and delivers the notice, so on return the release is recorded
    // and its first check has been started.
    void complete(const ReleaseManifest &manifest)
    {
        notifications.post(AppNotificationName::releaseCompleted, QVariant::fromValue(manifest));
        deliverNotices();
    }
};

} // namespace

TEST(PublicationFollowUp, RecordedReleaseIsFollowedUntilLive)
{
    FollowUpFixture f;
    ProjectProfile notes = makeProfile(QStringLiteral("Notes"));
    // The stored record is already live, so opening the store starts no check and the counts below
    // belong to the new release alone.
    ReleaseManifest older = pushedRelease(QStringLiteral("Notes"), QStringLiteral("1.0"), QStringLiteral("7"), 100);
    older.websitePublication->state = WebsitePublicationState::live;
    notes.setReleases({older});
    f.store({makeProfile(QStringLiteral("Other")), notes});
    auto store = f.open();
    store->setSelectedProfileID(notes.id);

    // One answer for each check: at 0 and 30 seconds the release is not live, at 60 seconds it is.
    f.probe.answers = {false, false, true};
    // Same version and build as the stored record, other case of the app name: it replaces the record.
    const ReleaseManifest release
        = pushedRelease(QStringLiteral("NOTES"), QStringLiteral("1.0"), QStringLiteral("7"), kStart);
    f.complete(release);
    // Running checks are keyed by profile and release together: the profile's id text, a dash,
    // then the release id.
    const QString key = uuidText(notes.id) + QLatin1Char('-') + release.id();
    // Still one record, not two. The id now matches the new release, which shows that the old
    // record was replaced and not merely kept.
    ASSERT_EQ(store->profiles()[1].releases().size(), 1);
    EXPECT_EQ(store->profiles()[1].releases()[0].id(), release.id());
    EXPECT_TRUE(store->profiles()[1].hasCompletedInitialSetup);
    EXPECT_EQ(f.probe.checkedIDs.size(), 1);
    EXPECT_TRUE(store->activeWebsiteChecks().contains(key));

    // The first check was made at once. At 29.9 seconds the next is not due yet; the last 0.1
    // brings the clock to 30 and triggers it.
    advance(*f.clock, 29.9);
    EXPECT_EQ(f.probe.checkedIDs.size(), 1);
    advance(*f.clock, 0.1);
    EXPECT_EQ(f.probe.checkedIDs.size(), 2);
    advance(*f.clock, 30);
    EXPECT_EQ(f.probe.checkedIDs.size(), 3);

    const ReleaseManifest live = store->profiles()[1].releases()[0];
    EXPECT_EQ(live.websitePublication->state, WebsitePublicationState::live);
    // The time of the third check: two waits of 30 seconds after kStart.
    EXPECT_EQ(live.websitePublication->lastCheckedAt, kStart + 60);
    EXPECT_FALSE(store->activeWebsiteChecks().contains(key));
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0],
        (ReleaseNotificationEvent {notes.id, release.id(), QStringLiteral("NOTES"), QStringLiteral("1.0"),
            ReleaseNotificationEvent::Outcome::live}));
    // The live answer reports "succeeded" first, and the end of the follow-up reports
    // "unconfirmed" after it for the same attempt. The comparison fixes this order; a manual check
    // that finds a release live makes only the first of the two calls.
    const std::vector<FinishCall> expected {
        {QStringLiteral("attempt-7"), QStringLiteral("succeeded"), QStringLiteral("verification")},
        {QStringLiteral("attempt-7"), QStringLiteral("unconfirmed"), QStringLiteral("verification")}};
    EXPECT_EQ(f.monitor->calls, expected);
    EXPECT_EQ(f.stored()[1].releases()[0].websitePublication->state, WebsitePublicationState::live);

    // Time for ten more passes; the count stays at three because the follow-up is over.
    advance(*f.clock, 300);
    EXPECT_EQ(f.probe.checkedIDs.size(), 3);
}

TEST(PublicationFollowUp, ACompletedReleaseIsRecordedOnlyAfterThePostReturns)
{
    FollowUpFixture f;
    f.store({makeProfile(QStringLiteral("Notes"))});
    auto store = f.open();
    const ReleaseManifest release = pushedRelease(QStringLiteral("Notes"), QStringLiteral("1.0"), QStringLiteral("3"), kStart);
    // Posted without complete(), which would deliver the notice as well. This leaves the moment
    // between posting and delivery open to inspection: nothing may be recorded or checked inside
    // the call to post().
    f.notifications.post(AppNotificationName::releaseCompleted, QVariant::fromValue(release));
    EXPECT_TRUE(store->profiles()[0].releases().isEmpty());
    EXPECT_TRUE(f.probe.checkedIDs.isEmpty());
    deliverNotices();
    EXPECT_EQ(store->profiles()[0].releases().size(), 1);
    EXPECT_EQ(f.probe.checkedIDs, QStringList({release.id()}));
}

TEST(PublicationFollowUp, GivesUpWithNeedsAttentionNineHundredSecondsAfterThePush)
{
    FollowUpFixture f;
    f.store({makeProfile(QStringLiteral("Notes"))});
    auto store = f.open();
    // The app name is empty, yet the release still lands in this single profile, unlike a release
    // that carries the name of some other app.
    const ReleaseManifest release = pushedRelease(QString(), QStringLiteral("2.0"), QStringLiteral("9"), kStart);
    f.complete(release);
    // One check at the push and 29 more at 30-second steps make 30 checks by 870 seconds, still
    // inside the limit.
    for (int pass = 0; pass < 29; ++pass)
        advance(*f.clock, 30);
    EXPECT_EQ(f.probe.checkedIDs.size(), 30);
    EXPECT_EQ(store->profiles()[0].releases()[0].websitePublication->state, WebsitePublicationState::pending);
    EXPECT_TRUE(f.events.empty());
    // This step reaches 900 seconds. The 31st check is still made, and only its negative answer
    // ends the follow-up, so a release that goes live at the last moment is not missed.
    advance(*f.clock, 30);
    EXPECT_EQ(f.probe.checkedIDs.size(), 31);
    EXPECT_EQ(store->profiles()[0].releases()[0].websitePublication->state, WebsitePublicationState::needsAttention);
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0].outcome, ReleaseNotificationEvent::Outcome::needsAttention);
    EXPECT_TRUE(store->activeWebsiteChecks().isEmpty());
}

TEST(PublicationFollowUp, RestartProbesAPendingReleaseOnceAndGivesUpWhenTooOld)
{
    FollowUpFixture f;
    ProjectProfile notes = makeProfile(QStringLiteral("Notes"));
    // Pushed 1200 seconds before the clock's start, so it passed the 900-second limit while no
    // store was open.
    const ReleaseManifest old
        = pushedRelease(QStringLiteral("Notes"), QStringLiteral("1.0"), QStringLiteral("5"), kStart - 20 * 60);
    notes.setReleases({old});
    f.store({notes});
    auto store = f.open();
    // Age alone does not condemn the record: it gets one check first, here answered false, and
    // then gives up without waiting for another pass.
    EXPECT_EQ(f.probe.checkedIDs, QStringList({old.id()}));
    EXPECT_EQ(store->profiles()[0].releases()[0].websitePublication->state, WebsitePublicationState::needsAttention);
    EXPECT_EQ(f.events.size(), 1u);
    // The id survived the file: the follow-up found the record by it.
    EXPECT_EQ(store->profiles()[0].releases()[0].id(), old.id());
}

TEST(PublicationFollowUp, NewerReleaseEndsTheOlderFollowUp)
{
    FollowUpFixture f;
    f.store({makeProfile(QStringLiteral("Notes"))});
    auto store = f.open();
    const ReleaseManifest first
        = pushedRelease(QStringLiteral("Notes"), QStringLiteral("1.0"), QStringLiteral("1"), kStart);
    const ReleaseManifest second
        = pushedRelease(QStringLiteral("Notes"), QStringLiteral("1.1"), QStringLiteral("2"), kStart);
    // Both are pushed at the same moment, so it is the order of completion that makes the second
    // one the newer.
    f.complete(first);
    f.complete(second);
    EXPECT_EQ(f.probe.checkedIDs, QStringList({first.id(), second.id()}));
    // Both follow-ups would be due now, but only the second checks again; the first has been
    // superseded.
    advance(*f.clock, 30);
    EXPECT_EQ(f.probe.checkedIDs, QStringList({first.id(), second.id(), second.id()}));
    EXPECT_EQ(store->activeWebsiteChecks().size(), 1);
    const QList<ReleaseManifest> releases = store->profiles()[0].releases();
    // Records are kept newest first, so index 1 is the first release. It stays pending: being
    // superseded is neither success nor a reason to ask for attention.
    EXPECT_EQ(releases[1].websitePublication->state, WebsitePublicationState::pending);
    // The superseded attempt is closed for monitoring, while the second has no entry because its
    // follow-up is still running.
    EXPECT_EQ(f.monitor->calls,
        (std::vector<FinishCall> {
            {QStringLiteral("attempt-1"), QStringLiteral("unconfirmed"), QStringLiteral("verification")}}));

    // After a restart only the newest is resumed.
    store.reset();
    f.probe.checkedIDs.clear();
    // Both records are still pending at this point. The queue is not run by the test, so the saves
    // must have reached the file by the time the new store loads it.
    auto reopened = f.open();
    EXPECT_EQ(f.probe.checkedIDs, QStringList({second.id()}));
}

TEST(PublicationFollowUp, ReleasesThatMatchNoProfileOrCarryNoPublication)
{
    FollowUpFixture f;
    f.store({makeProfile(QStringLiteral("Notes"))});
    auto store = f.open();
    // With a name that fits no profile the release is dropped, even though there is only one
    // profile it could go to.
    f.complete(pushedRelease(QStringLiteral("Photos"), QStringLiteral("1"), QStringLiteral("1"), kStart));
    // A payload of the wrong type under the right notice name has to be ignored, not recorded as
    // an empty release.
    f.notifications.post(AppNotificationName::releaseCompleted, QStringLiteral("not a release"));
    deliverNotices();
    EXPECT_TRUE(store->profiles()[0].releases().isEmpty());
    // The optional list is still unset, which is stricter than being empty: the ignored notices
    // did not even create it.
    EXPECT_FALSE(store->profiles()[0].recentReleases.has_value());
    EXPECT_TRUE(f.probe.checkedIDs.isEmpty());

    ReleaseManifest local = pushedRelease(QStringLiteral("notes"), QStringLiteral("1"), QStringLiteral("1"), kStart);
    // Without a publication there is no website to check. The release is still recorded, matched
    // by name regardless of case, but neither a follow-up nor a manual check may reach the probe.
    local.websitePublication.reset();
    f.complete(local);
    EXPECT_EQ(store->profiles()[0].releases().size(), 1);
    EXPECT_TRUE(f.probe.checkedIDs.isEmpty());
    store->recheckPublication(store->profiles()[0].id, local.id());
    EXPECT_TRUE(f.probe.checkedIDs.isEmpty());
    EXPECT_FALSE(store->isCheckingPublication(local.id()));
}

TEST(PublicationFollowUp, DeletedProfileEndsTheFollowUpAtItsNextPass)
{
    FollowUpFixture f;
    f.store({makeProfile(QStringLiteral("Notes"))});
    auto store = f.open();
    const ReleaseManifest release
        = pushedRelease(QStringLiteral("Notes"), QStringLiteral("1"), QStringLiteral("3"), kStart);
    f.complete(release);
    // Deleting does not stop the sleeping follow-up. It wakes at 30 seconds, finds its profile
    // gone and ends without a further check or event, though the monitored attempt is still closed
    // once.
    store->deleteProfile(store->profiles()[0].id);
    advance(*f.clock, 30);
    EXPECT_EQ(f.probe.checkedIDs.size(), 1);
    EXPECT_TRUE(store->activeWebsiteChecks().isEmpty());
    EXPECT_EQ(f.monitor->calls.size(), 1u);
    EXPECT_TRUE(f.events.empty());
}

TEST(PublicationRecheck, ManualChecksRefreshAndPromoteButNeverGiveUp)
{
    FollowUpFixture f;
    ProjectProfile notes = makeProfile(QStringLiteral("Notes"));
    // Listed newest first, so attention is at index 0 and live at index 1 below. Neither is
    // pending, so opening the store checks nothing by itself.
    ReleaseManifest attention = pushedRelease(QStringLiteral("Notes"), QStringLiteral("1"), QStringLiteral("1"), 10);
    attention.websitePublication->state = WebsitePublicationState::needsAttention;
    ReleaseManifest live = pushedRelease(QStringLiteral("Notes"), QStringLiteral("0.9"), QStringLiteral("0"), 5);
    live.websitePublication->state = WebsitePublicationState::live;
    notes.setReleases({attention, live});
    f.store({notes});
    auto store = f.open();
    // From here each check hangs until the gate moves on a second, which makes the state during a
    // check visible.
    f.probe.gate = std::make_shared<ManualClock>();

    // A live record: refreshed, no event, whatever the answer.
    store->recheckPublication(notes.id, live.id());
    EXPECT_TRUE(store->isCheckingPublication(live.id()));
    // A second request while the first is still waiting starts nothing, so the count stays at one.
    store->recheckPublication(notes.id, live.id());
    EXPECT_EQ(f.probe.checkedIDs.size(), 1);
    // The script is empty, so the answer is false; a release once live is not demoted by it.
    advance(*f.probe.gate, 1);
    EXPECT_FALSE(store->isCheckingPublication(live.id()));
    EXPECT_EQ(store->profiles()[0].releases()[1].websitePublication->lastCheckedAt, kStart);
    EXPECT_EQ(store->profiles()[0].releases()[1].websitePublication->state, WebsitePublicationState::live);
    EXPECT_TRUE(f.events.empty());

    // needsAttention stays when not live, becomes live with an event when live.
    advance(*f.clock, 5);
    store->recheckPublication(notes.id, attention.id());
    // The fixture's clock was moved on by 5 seconds before this check, so its time can be told
    // apart from the earlier one at kStart.
    advance(*f.probe.gate, 1);
    EXPECT_EQ(store->profiles()[0].releases()[0].websitePublication->state, WebsitePublicationState::needsAttention);
    EXPECT_EQ(store->profiles()[0].releases()[0].websitePublication->lastCheckedAt, kStart + 5);
    f.probe.answers = {true};
    store->recheckPublication(notes.id, attention.id());
    advance(*f.probe.gate, 1);
    EXPECT_EQ(store->profiles()[0].releases()[0].websitePublication->state, WebsitePublicationState::live);
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0].outcome, ReleaseNotificationEvent::Outcome::live);
    // One call in all: the checks that changed no state reported nothing, and a manual check adds
    // no "unconfirmed".
    EXPECT_EQ(f.monitor->calls,
        (std::vector<FinishCall> {
            {QStringLiteral("attempt-1"), QStringLiteral("succeeded"), QStringLiteral("verification")}}));
    EXPECT_EQ(f.stored()[0].releases()[0].websitePublication->state, WebsitePublicationState::live);
}

// Every manual re-check refreshes the check time; only a live answer changes a state that is not live yet,
// and it alone posts an event and ends the monitored attempt.
TEST(PublicationRecheck, StateTable)
{
    using State = WebsitePublicationState;
    // Every state with both answers. The last two rows show that a release already live announces
    // nothing again, even when the answer confirms it.
    const struct
    {
        State from;
        bool answer;
        State to;
        bool announced;
    } cases[] = {
        {State::pending, false, State::pending, false},
        {State::pending, true, State::live, true},
        {State::needsAttention, false, State::needsAttention, false},
        {State::needsAttention, true, State::live, true},
        {State::live, false, State::live, false},
        {State::live, true, State::live, false},
    };
    // Each row gets a fresh fixture, because events, monitor calls and the saved file would
    // otherwise carry over from the row before.
    for (const auto &c : cases) {
        const std::string label = rawValue(c.from).toStdString() + (c.answer ? " live" : " not live");
        FollowUpFixture f;
        ProjectProfile notes = makeProfile(QStringLiteral("Notes"));
        ReleaseManifest newest = pushedRelease(QStringLiteral("Notes"), QStringLiteral("2"), QStringLiteral("2"), 50);
        // Only the newest record is resumed when a store opens. With a live one in front, the
        // record under test is left alone even when it is pending, and the manual check is the
        // only one made.
        newest.websitePublication->state = State::live;
        // Pushed long ago: a manual check never gives up on it.
        ReleaseManifest checked = pushedRelease(QStringLiteral("Notes"), QStringLiteral("1"), QStringLiteral("1"), 10);
        checked.websitePublication->state = c.from;
        notes.setReleases({newest, checked});
        f.store({notes});
        auto store = f.open();
        ASSERT_TRUE(f.probe.checkedIDs.isEmpty()) << label;

        f.probe.answers = {c.answer};
        store->recheckPublication(notes.id, checked.id());
        QCoreApplication::processEvents();
        EXPECT_FALSE(store->isCheckingPublication(checked.id())) << label;
        const WebsitePublication after = *store->profiles()[0].releases()[1].websitePublication;
        EXPECT_EQ(after.state, c.to) << label;
        EXPECT_EQ(after.lastCheckedAt, kStart) << label;
        // The new check time is saved even in rows where the state does not change.
        EXPECT_EQ(f.stored()[0].releases()[1].websitePublication->lastCheckedAt, kStart) << label;
        EXPECT_EQ(f.events.size(), c.announced ? 1u : 0u) << label;
        const std::vector<FinishCall> expectedCalls = c.announced
            ? std::vector<FinishCall> {{QStringLiteral("attempt-1"), QStringLiteral("succeeded"),
                QStringLiteral("verification")}}
            : std::vector<FinishCall> {};
        EXPECT_EQ(f.monitor->calls, expectedCalls) << label;
    }
}

TEST(PublicationFollowUp, FirstLiveAnswerEndsTheFollowUpWithoutWaiting)
{
    FollowUpFixture f;
    f.store({makeProfile(QStringLiteral("Notes"))});
    auto store = f.open();
    // The very first check succeeds, so the whole follow-up runs without the clock moving and
    // lastCheckedAt equals kStart.
    f.probe.answers = {true};
    const ReleaseManifest release
        = pushedRelease(QStringLiteral("Notes"), QStringLiteral("3.0"), QStringLiteral("30"), kStart);
    f.complete(release);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.probe.checkedIDs.size(), 1);
    EXPECT_EQ(store->profiles()[0].releases()[0].websitePublication->state, WebsitePublicationState::live);
    EXPECT_EQ(store->profiles()[0].releases()[0].websitePublication->lastCheckedAt, kStart);
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0].outcome, ReleaseNotificationEvent::Outcome::live);
    EXPECT_TRUE(store->activeWebsiteChecks().isEmpty());
    // Two more passes would have fallen due in this time.
    advance(*f.clock, 60);
    EXPECT_EQ(f.probe.checkedIDs.size(), 1);
}

#include "LoopbackHttpProxy.h"
#include "LoopbackHttpServer.h"
#include "WaitUntil.h"
#include "publishing/PublicationLiveCheck.h"

#include <QNetworkAccessManager>

namespace {

// The watch of one pushed release of Notes, whose checks go through a real proxy on loopback to `site`; it begins
// with start().
struct ProxiedWatch
{
    // Builds its own environment in place of calling f.open(), which would hand the store the
    // scripted probe and no request would ever be sent.
    explicit ProxiedWatch(const QString &scheme)
    {
        f.store({makeProfile(QStringLiteral("Notes"))});
        ProfileStoreEnvironment env;
        env.homeDirectory = f.home.path();
        env.notifications = &f.notifications;
        env.clock = f.clock;
        env.probe = &probe;
        env.persistenceQueue = f.queue;
        store = std::make_unique<ProfileStore>(f.monitor, env);
        deliverNotices();
        release = pushedRelease(QStringLiteral("Notes"), QStringLiteral("2.0"), QStringLiteral("9"), kStart);
        // Names under .test do not resolve in public DNS, so a check can only get to the site
        // through the proxy and never directly by accident.
        release.websitePublication->feedURL
            = QUrl(scheme + QStringLiteral("://downloads.vellport.test/downloads/appcast.xml"));
        release.websitePublication->downloadURL
            = QUrl(scheme + QStringLiteral("://downloads.vellport.test/downloads/App.dmg"));
    }
    void start() { f.complete(release); }
    // A copy of the record as it stands now. It needs start() to have run, since before that the
    // profile has no release to index.
    WebsitePublication publication() const { return *store->profiles()[0].releases()[0].websitePublication; }
    QString message() const { return store->profiles()[0].releases()[0].publicationStatusMessage(); }
    // Waits until the watch has made `expected` checks in all.
    bool pass(int expected) const
    {
        // The comparison is for equality, which works because checks start only when the manual
        // clock moves or a test asks for one, so the count cannot run past the expected value.
        return waitUntil([&] { return answered == expected; });
    }

    // The declaration order carries meaning: the proxy needs the site's port, the environment
    // needs the proxy's address, and the store comes after everything it points to so that it is
    // destroyed before them.
    LoopbackHttpServer site;
    LoopbackHttpProxy proxy {site.port()};
    const ProxyEnvironment environment {proxy.address()};
    QNetworkAccessManager session;
    FollowUpFixture f;
    int answered = 0;
    const PublicationLiveCheck check {&session, f.clock};
    WebsitePublicationProbe probe {
        [this](ReleaseManifest manifest, CancellationToken cancel) -> QCoro::Task<PublicationAnswer> {
            auto checking = check.check(std::move(manifest), std::move(cancel));
            const PublicationAnswer answer = co_await checking;
            // Counted before the answer goes back to the store. After pass() a test therefore
            // processes events once more before it relies on the updated record.
            ++answered;
            co_return answer;
        },
        f.clock};
    std::unique_ptr<ProfileStore> store;
    ReleaseManifest release;
};

// The release's checks go through a real proxy on loopback, which stops after the push: the record says so while
// the watch goes on, and the watch ends at its limit with a sentence that names the proxy, not the host. Once a
// check gets through again, the proxy is forgotten.
TEST(PublicationFollowUp, AProxyThatStopsIsNamedUntilTheWatchEnds)
{
    ProxiedWatch w(QStringLiteral("http"));
    // A well-formed feed without a single item: the site is reached, but the release is not in it,
    // so the answer is "not live" and not an error.
    w.site.setReply("GET", QStringLiteral("/downloads/appcast.xml"),
        {200, QByteArray("<?xml version=\"1.0\"?><rss xmlns:sparkle=\"s\"><channel></channel></rss>"), {}});
    w.start();
    FollowUpFixture &f = w.f;

    // Carried, and not live yet: the host is still publishing.
    ASSERT_TRUE(w.pass(1));
    // The request arrived at the site, so the unset proxy below means that the proxy worked, not
    // that no check was made.
    EXPECT_EQ(w.site.requestCount(QStringLiteral("/downloads/appcast.xml")), 1);
    EXPECT_FALSE(w.publication().unreachableProxy);
    EXPECT_TRUE(w.message().contains(QStringLiteral("Your hosting provider is still publishing")));

    w.proxy.stop();
    const QString address = QString::fromUtf8(w.proxy.address());
    // Moves the clock alone; a real connection attempt takes real time, so the wait for its answer
    // follows separately.
    f.clock->advance(30);
    ASSERT_TRUE(w.pass(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.publication().state, WebsitePublicationState::pending);
    EXPECT_EQ(w.publication().unreachableProxy, std::optional(address));
    EXPECT_EQ(w.message(),
        QStringLiteral("Upload complete. The website can't be checked: the proxy %1 could not be reached. This release "
                       "is not confirmed live yet.")
            .arg(address));
    EXPECT_EQ(f.stored()[0].releases()[0].websitePublication->unreachableProxy, std::optional(address));
    EXPECT_TRUE(f.events.empty());

    // Check n falls at (n - 1) * 30 seconds, so check 31 is made at 900 seconds and ends the
    // watch. Each answer is awaited before the next step, or the follow-up might not be asleep yet
    // when the clock moves.
    for (int next = 3; next <= 31; ++next) {
        f.clock->advance(30);
        ASSERT_TRUE(w.pass(next)) << next;
        QCoreApplication::processEvents();
        deliverNotices();
    }
    EXPECT_EQ(w.publication().state, WebsitePublicationState::needsAttention);
    EXPECT_EQ(w.message(),
        QStringLiteral("The release was uploaded, but its publication could not be checked: the proxy %1 could not be "
                       "reached. Check the proxy, then check publication again.")
            .arg(address));
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0].outcome, ReleaseNotificationEvent::Outcome::needsAttention);
    EXPECT_TRUE(w.store->activeWebsiteChecks().isEmpty());
    const WebsitePublication stored = *f.stored()[0].releases()[0].websitePublication;
    EXPECT_EQ(stored.state, WebsitePublicationState::needsAttention);
    EXPECT_EQ(stored.unreachableProxy, std::optional(address));

    // A check by hand that gets through (to a proxy that answers again) forgets it.
    LoopbackHttpProxy again(w.site.port());
    // Points later checks to the new proxy; the address of the stopped one no longer answers.
    const ProxyEnvironment restored(again.address());
    w.store->recheckPublication(w.store->profiles()[0].id, w.release.id());
    ASSERT_TRUE(w.pass(32));
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.publication().unreachableProxy);
    // The feed is still empty, so getting through clears the proxy but does not make the release
    // live, and a manual check does not move it back to pending either.
    EXPECT_EQ(w.publication().state, WebsitePublicationState::needsAttention);
    EXPECT_GE(again.connectionCount(), 1);
}

// A proxy that answers 407 stands in the way too, but it was reached: the record says it asks for credentials, in
// the file as well, for a tunnel (https), and says "could not be reached" only once the proxy no longer answers.
TEST(PublicationFollowUp, AProxyThatAsksForCredentialsIsSaidToAskForThem)
{
    // With https the client first asks the proxy for a tunnel, so the refusal comes before
    // anything is sent to the site.
    ProxiedWatch w(QStringLiteral("https"));
    w.proxy.requireCredentials();
    w.start();
    const QString address = QString::fromUtf8(w.proxy.address());

    ASSERT_TRUE(w.pass(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.publication().unreachableProxy, std::optional(address));
    EXPECT_EQ(w.publication().proxyAsksForCredentials, std::optional(true));
    EXPECT_EQ(w.message(),
        QStringLiteral("Upload complete. The website can't be checked: the proxy %1 asks for credentials. This "
                       "release is not confirmed live yet.")
            .arg(address));
    EXPECT_EQ(w.f.stored()[0].releases()[0].websitePublication->proxyAsksForCredentials, std::optional(true));

    // The address stays the same while the reason changes: the next check finds nobody listening,
    // so the earlier note about credentials has to go.
    w.proxy.stop();
    w.f.clock->advance(30);
    ASSERT_TRUE(w.pass(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.publication().unreachableProxy, std::optional(address));
    // The optional is empty again, not false, both in memory and in the saved file.
    EXPECT_FALSE(w.publication().proxyAsksForCredentials);
    EXPECT_FALSE(w.f.stored()[0].releases()[0].websitePublication->proxyAsksForCredentials);
    // Neither check got past the proxy, so the site saw no request at all.
    EXPECT_EQ(w.site.requestCount(QStringLiteral("/downloads/appcast.xml")), 0);
}

// A host that serves the pointer Git LFS commits where the disk image should be never makes the release live: the first
// check that finds it ends the watch at once, the record needs attention and says why and what to do; once the host
// serves the disk image itself, a check by hand finds the release live and forgets the pointer.
TEST(PublicationFollowUp, AHostServingAGitLfsPointerNeedsAttentionAtOnce)
{
    // These objects are declared before the store, which is given the address of the probe, while
    // the probe's lambda refers to check and answered. All of them must outlive it.
    LoopbackHttpServer site;
    QNetworkAccessManager session;
    FollowUpFixture f;
    const PublicationLiveCheck check {&session, f.clock};
    int answered = 0;
    WebsitePublicationProbe probe {
        [&](ReleaseManifest manifest, CancellationToken cancel) -> QCoro::Task<PublicationAnswer> {
            auto checking = check.check(std::move(manifest), std::move(cancel));
            const PublicationAnswer answer = co_await checking;
            ++answered;
            co_return answer;
        },
        f.clock};
    f.store({makeProfile(QStringLiteral("Notes"))});
    ProfileStoreEnvironment env;
    env.homeDirectory = f.home.path();
    env.notifications = &f.notifications;
    env.clock = f.clock;
    env.probe = &probe;
    env.persistenceQueue = f.queue;
    auto store = std::make_unique<ProfileStore>(f.monitor, env);
    deliverNotices();

    ReleaseManifest release
        = pushedRelease(QStringLiteral("Notes"), QStringLiteral("2.0"), QStringLiteral("9"), kStart);
    const QUrl download = site.url(QStringLiteral("/downloads/App.dmg"));
    release.websitePublication->feedURL = site.url(QStringLiteral("/downloads/appcast.xml"));
    release.websitePublication->downloadURL = download;
    // The feed agrees with the release in every detail: build 9, version 2.0, length 1234 and
    // signature "sig". Only the download itself can then keep the release from being live.
    site.setReply("GET", QStringLiteral("/downloads/appcast.xml"),
        {200,
            QStringLiteral("<?xml version=\"1.0\"?><rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/"
                           "sparkle\"><channel><item><sparkle:version>9</sparkle:version><sparkle:shortVersionString>"
                           "2.0</sparkle:shortVersionString><enclosure url=\"%1\" length=\"1234\" "
                           "sparkle:edSignature=\"sig\"/></item></channel></rss>")
                .arg(download.toString())
                .toUtf8(),
            {}});
    // The pointer names a size of 1234, the size of the real image, but is itself only 129 bytes
    // long.
    const QByteArray pointer = "version https://git-lfs.github.com/spec/v1\noid "
                               "sha256:4d7a214614ab2935c943f9e0ff69d22eadbb8f32b1258daaa5e2ca24d17e2393\nsize 1234\n";
    // HEAD announces the 129 bytes of the pointer where 1234 are expected, and GET returns its
    // text, so the check can tell a pointer from an image of the wrong size.
    site.setReply("HEAD", QStringLiteral("/downloads/App.dmg"),
        {200, {}, {{"Content-Length", QByteArray::number(pointer.size())}}});
    site.setReply("GET", QStringLiteral("/downloads/App.dmg"), {200, pointer, {}});

    f.complete(release);
    // The clock is never moved: unlike an ordinary negative answer, a pointer ends the watch at
    // the first check instead of after 900 seconds.
    ASSERT_TRUE(waitUntil([&] { return answered == 1; }));
    QCoreApplication::processEvents();
    deliverNotices();
    const ReleaseManifest found = store->profiles()[0].releases()[0];
    EXPECT_EQ(found.websitePublication->state, WebsitePublicationState::needsAttention);
    // The record keeps the address that served the pointer, which the message below then quotes.
    EXPECT_EQ(found.websitePublication->lfsPointerServedAt, std::optional(download.toString()));
    EXPECT_EQ(found.publicationStatusTitle(), QStringLiteral("Website Needs Attention"));
    EXPECT_EQ(found.publicationStatusMessage(),
        QStringLiteral("The release was uploaded, but %1 serves a Git LFS pointer in place of the disk image: the host "
                       "does not serve Git LFS files. Keep that file in the website repository without Git LFS, or "
                       "publish through a host that serves Git LFS files, then check publication again.")
            .arg(download.toString()));
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0].outcome, ReleaseNotificationEvent::Outcome::needsAttention);
    EXPECT_TRUE(store->activeWebsiteChecks().isEmpty());
    EXPECT_EQ(f.stored()[0].releases()[0].websitePublication->lfsPointerServedAt, std::optional(download.toString()));

    // The host serves the disk image itself now.
    site.setReply("HEAD", QStringLiteral("/downloads/App.dmg"), {200, {}, {{"Content-Length", "1234"}}});
    // Only the HEAD reply was changed; GET would still return the pointer. A length of 1234, equal
    // to the expected size, together with the matching feed is enough for a live answer.
    store->recheckPublication(store->profiles()[0].id, release.id());
    ASSERT_TRUE(waitUntil([&] { return answered == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(store->profiles()[0].releases()[0].websitePublication->state, WebsitePublicationState::live);
    // The stored address is cleared along with the change of state, so a live release does not go
    // on carrying the old reason.
    EXPECT_FALSE(store->profiles()[0].releases()[0].websitePublication->lfsPointerServedAt);
}

} // namespace
