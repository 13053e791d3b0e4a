/*
 * Drives MonitoringRecorder through whole releases, updates and setup attempts and checks which
 * events it hands to its client and what it keeps in the defaults. Most tests share one fixture: a
 * client that collects events, in-memory defaults and a clock that the test moves by hand, so
 * durations come out exact. The recorder follows each thing by an id, so a start has to come
 * before the stage reports and the end that refer to it. A restart is played by building a second
 * recorder over the same client, defaults and clock, which shows that the follow-up state lives in
 * the defaults.
 */
#include "AnalyticsTestSupport.h"
#include "analytics/DisabledAnalyticsClient.h"
#include "analytics/MonitoringRecorder.h"
#include "foundation/ManualClock.h"
#include "foundation/UserDefaults.h"
#include "foundation/VellportError.h"
#include "profiles/ProjectProfile.h"

#include <gtest/gtest.h>

namespace {

// An instant in seconds: advancing the clock by 2 later shows up as a duration of 2000 ms. The
// tests depend on differences from this value and not on the value itself.
constexpr Instant kStart = 740000000.0;

// Holds the collaborators by shared pointer so that a test can inspect them, change them behind
// the recorder's back, or give the same ones to a second recorder.
struct RecorderFixture
{
    std::shared_ptr<RecordingClient> client = std::make_shared<RecordingClient>();
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStart);
    // Has to stay below the three pointers. Members are initialised in the order of their
    // declaration, so a recorder declared first would be built from pointers that do not exist
    // yet.
    MonitoringRecorder recorder {client, defaults, clock};
    ProjectProfile profile;

    // A fixed id, so that the expected project_id can be written out as text instead of being
    // computed the way the recorder computes it.
    RecorderFixture() { profile.id = QUuid(QStringLiteral("{6a1f0c2e-93b4-4d2a-9e57-0b8c1d2e3f40}")); }

    // The same id as the profile's, in the form the events must carry: upper case and without
    // braces. QUuid's own toString gives lower case with braces, and the comparison of strings is
    // case-sensitive, so a change of format makes the tests fail.
    QString projectID() const { return QStringLiteral("6A1F0C2E-93B4-4D2A-9E57-0B8C1D2E3F40"); }
    // Needs at least one event, because QList::last must not be called on an empty list. It
    // returns the newest event whichever call sent it: when the call under test sends nothing, an
    // older event is read, which is why the silent cases compare the number of events instead.
    CapturedEvent last() const { return client->events.last(); }
};

// The defaults describe a guide that is running, unfinished and not a replay, so a call spells out
// just what differs from that.
OnboardingProgress progress(OnboardingStage stage, bool active = true, bool complete = false, bool replay = false)
{
    return {stage, std::nullopt, active, complete, replay};
}

} // namespace

TEST(MonitoringRecorderDefaults, RecordsNothingWithoutDefaults)
{
    const MonitoringRecorder recorder;
    EXPECT_FALSE(recorder.client()->isEnabled());
    // The pointer form of dynamic_cast gives null for another type, so this checks the class of
    // the client, where the line before would accept any client that is switched off.
    EXPECT_NE(dynamic_cast<DisabledAnalyticsClient *>(recorder.client().get()), nullptr);

    auto client = std::make_shared<RecordingClient>();
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    // No clock is passed here, so the recorder has to manage with its own default.
    MonitoringRecorder withClient(client, defaults);
    // No attempt is followed under these ids, so ending them has no effect, twice over.
    for (int i = 0; i < 2; ++i) {
        withClient.finishRelease(QStringLiteral("B0E5F8A2-0000-4000-8000-000000000001"), QStringLiteral("succeeded"),
            nullptr, QStringLiteral("verification"));
        // An absent release id must be accepted as quietly as an unknown one.
        withClient.finishRelease(std::nullopt, QStringLiteral("unconfirmed"), nullptr, QStringLiteral("verification"));
    }
    EXPECT_TRUE(client->events.isEmpty());
    EXPECT_TRUE(defaults->keys().isEmpty());
}

// Every operation, with analytics off: nothing is handed over and nothing is stored, yet a release id is given.
TEST(MonitoringRecorderDefaults, AnalyticsOffSendsAndStoresNothing)
{
    RecorderFixture f;
    // The recorder already exists when the flag changes, so it has to notice the client's state at
    // the time of a call and cannot rely on what it saw when it was built.
    f.client->enabled = false;
    const QString releaseID = f.recorder.releaseStarted(f.profile);
    // QUuid::fromString gives a null id for text it cannot parse, so this proves the returned id
    // is well formed. Callers can therefore pass the id on without asking whether analytics is on.
    EXPECT_FALSE(QUuid::fromString(releaseID).isNull());
    f.recorder.stageStarted(QStringLiteral("archive"));
    f.recorder.stageCompleted(QStringLiteral("preflight"), QStringLiteral("succeeded"));
    f.recorder.releaseCompleted(releaseID, true);
    f.recorder.finishRelease(releaseID, QStringLiteral("succeeded"), nullptr, QStringLiteral("verification"));
    f.recorder.featureUsed(QStringLiteral("signing"));
    f.recorder.helpOpened(QStringLiteral("studio"), QStringLiteral("onboarding"));
    f.recorder.updateStarted(QStringLiteral("42"));
    f.recorder.updateDownloaded(QStringLiteral("42"));
    f.recorder.updateFinished(false, nullptr);
    f.recorder.recordOnboardingProgress(std::nullopt, progress(OnboardingStage::addApp), false, false);
    f.recorder.appLaunched(true);
    EXPECT_TRUE(f.client->events.isEmpty());
    // Empty defaults matter as much as absent events: a stored attempt could be picked up and
    // reported after analytics is turned on.
    EXPECT_TRUE(f.defaults->keys().isEmpty());

    // The recorder a store or pipeline builds for itself when given none.
    MonitoringRecorder plain;
    EXPECT_FALSE(QUuid::fromString(plain.releaseStarted(f.profile)).isNull());
    plain.stageStarted(QStringLiteral("archive"));
    // The id comes from another recorder, so this one does not know it. The call has no
    // expectation of its own and must simply return.
    plain.releaseCompleted(releaseID, true);
}

// Walks one release along the clock: start at 0 s, version opened at 1.25 s, preflight closed at 2
// s, version closed at 5.0004 s, upload, then the verified end 60 s later.
TEST(MonitoringRecorderRelease, FollowsAnUploadedReleaseToItsVerifiedPublication)
{
    RecorderFixture f;
    const QString id = f.recorder.releaseStarted(f.profile);
    EXPECT_EQ(f.client->names(), QStringList {QStringLiteral("release_started")});
    EXPECT_EQ(f.last().properties,
        (QMap<QString, QString> {{QStringLiteral("release_id"), id}, {QStringLiteral("project_id"), f.projectID()}}));

    // Nothing starts preflight explicitly, yet it is completed below with 1.25 + 0.75 = 2 s, or
    // 2000 ms. That works because releaseStarted opens preflight itself. Version opens while
    // preflight is still running, so several stages can be open at once, each with its own start
    // time.
    f.clock->advance(1.25);
    f.recorder.stageStarted(QStringLiteral("version"));
    f.clock->advance(0.75);
    f.recorder.stageCompleted(QStringLiteral("preflight"), QStringLiteral("succeeded"));
    EXPECT_EQ(f.last().event, QStringLiteral("release_stage_completed"));
    EXPECT_EQ(f.last().properties,
        (QMap<QString, QString> {{QStringLiteral("stage"), QStringLiteral("preflight")},
            {QStringLiteral("outcome"), QStringLiteral("succeeded")},
            {QStringLiteral("duration_ms"), QStringLiteral("2000")}, {QStringLiteral("release_id"), id},
            {QStringLiteral("project_id"), f.projectID()}}));
    // Version opened at 1.25 s and closes at 5.0004 s, which is 3750.4 ms and is reported as 3750:
    // durations are whole milliseconds.
    f.clock->advance(3.0004);
    f.recorder.stageCompleted(QStringLiteral("version"), QStringLiteral("succeeded"));
    EXPECT_EQ(f.last().properties.value(QStringLiteral("duration_ms")), QStringLiteral("3750"));

    // A stage whose start was never remembered, or was already reported, sends nothing.
    const qsizetype before = f.client->events.size();
    f.recorder.stageCompleted(QStringLiteral("version"), QStringLiteral("succeeded"));
    f.recorder.stageCompleted(QStringLiteral("archive"), QStringLiteral("failed"));
    EXPECT_EQ(f.client->events.size(), before);

    // The second argument says that the release was uploaded. The attempt then stays open, because
    // the publication still has to be confirmed through finishRelease.
    f.recorder.releaseCompleted(id, true);
    EXPECT_EQ(f.last().event, QStringLiteral("release_uploaded"));

    // The program restarts: a new recorder over the same defaults still follows the upload.
    MonitoringRecorder afterRestart(f.client, f.defaults, f.clock);
    f.clock->advance(60);
    // The duration counts from the start of the release and not from the upload or the restart:
    // 5.0004 + 60 = 65.0004 s, reported as 65000. The project id also comes back, although the new
    // recorder was never given the profile.
    afterRestart.finishRelease(id, QStringLiteral("succeeded"), nullptr, QStringLiteral("verification"));
    EXPECT_EQ(f.last().event, QStringLiteral("release_finished"));
    EXPECT_EQ(f.last().properties,
        (QMap<QString, QString> {{QStringLiteral("release_id"), id}, {QStringLiteral("project_id"), f.projectID()},
            {QStringLiteral("outcome"), QStringLiteral("succeeded")},
            {QStringLiteral("stage"), QStringLiteral("verification")},
            {QStringLiteral("duration_ms"), QStringLiteral("65000")}}));

    // Ended once: a later "unconfirmed" from the store's give-up has no effect.
    const qsizetype ended = f.client->events.size();
    afterRestart.finishRelease(id, QStringLiteral("unconfirmed"), nullptr, QStringLiteral("verification"));
    EXPECT_EQ(f.client->events.size(), ended);
    // The key itself goes away with the last attempt, instead of staying behind with an empty
    // list.
    EXPECT_FALSE(f.defaults->contains(MonitoringDefaultsKey::releaseAttempts));
}

TEST(MonitoringRecorderRelease, FailureClosesOpenStagesWithTheErrorsCategory)
{
    RecorderFixture f;
    const QString id = f.recorder.releaseStarted(f.profile);
    // Closes the preflight stage that the start opened. Left open, it would be closed by
    // finishRelease too and add a third event to the list expected below.
    f.recorder.stageCompleted(QStringLiteral("preflight"), QStringLiteral("succeeded"));
    f.recorder.stageStarted(QStringLiteral("archive"));
    f.clock->advance(2);
    // Drops the events of the start and of preflight, so that the indexes below count from the
    // first event caused by the failure.
    f.client->events.clear();
    const std::exception_ptr error
        = std::make_exception_ptr(makeVellportError(QStringLiteral("xcodebuild failed."), 500));
    f.recorder.finishRelease(id, QStringLiteral("failed"), error, QStringLiteral("archive"));
    // The open stage is reported before the release it belongs to. This is an ASSERT because the
    // lines below index both events, which would be out of range if one were absent.
    ASSERT_EQ(f.client->names(),
        (QStringList {QStringLiteral("release_stage_completed"), QStringLiteral("release_finished")}));
    EXPECT_EQ(f.client->events[0].properties.value(QStringLiteral("stage")), QStringLiteral("archive"));
    EXPECT_EQ(f.client->events[0].properties.value(QStringLiteral("outcome")), QStringLiteral("failed"));
    // Archive opened at 0 s and the failure comes at 2 s, so the stage closed on its behalf gets a
    // real duration of 2000 ms.
    EXPECT_EQ(f.client->events[0].properties.value(QStringLiteral("duration_ms")), QStringLiteral("2000"));
    const QMap<QString, QString> finished = f.client->events[1].properties;
    EXPECT_EQ(finished.value(QStringLiteral("outcome")), QStringLiteral("failed"));
    EXPECT_EQ(finished.value(QStringLiteral("stage")), QStringLiteral("archive"));
    EXPECT_EQ(finished.value(QStringLiteral("error_category")), QStringLiteral("tool_failure"));
    // The error's own text never leaves.
    for (const QString &value : finished)
        EXPECT_FALSE(value.contains(QStringLiteral("xcodebuild")));

    // After the end no attempt runs: stage reports go nowhere.
    f.client->events.clear();
    f.recorder.stageStarted(QStringLiteral("dmg"));
    f.recorder.stageCompleted(QStringLiteral("dmg"), QStringLiteral("succeeded"));
    EXPECT_TRUE(f.client->events.isEmpty());
}

TEST(MonitoringRecorderRelease, CancelledAndPackagedRunsEnd)
{
    RecorderFixture f;
    const QString cancelled = f.recorder.releaseStarted(f.profile);
    // With no stage and no error given, the two properties are left out altogether, and the checks
    // below use contains because value() would return an empty string for an absent key as well as
    // for an empty one.
    f.recorder.finishRelease(cancelled, QStringLiteral("cancelled"), nullptr, std::nullopt);
    EXPECT_EQ(f.last().event, QStringLiteral("release_finished"));
    EXPECT_EQ(f.last().properties.value(QStringLiteral("outcome")), QStringLiteral("cancelled"));
    EXPECT_FALSE(f.last().properties.contains(QStringLiteral("stage")));
    EXPECT_FALSE(f.last().properties.contains(QStringLiteral("error_category")));

    const QString packaged = f.recorder.releaseStarted(f.profile);
    f.recorder.stageCompleted(QStringLiteral("preflight"), QStringLiteral("succeeded"));
    // With false for uploaded there is no publication to wait for, so this call ends the attempt
    // at once with the outcome "packaged" and sends release_finished instead of release_uploaded.
    f.recorder.releaseCompleted(packaged, false);
    EXPECT_EQ(f.last().event, QStringLiteral("release_finished"));
    EXPECT_EQ(f.last().properties.value(QStringLiteral("outcome")), QStringLiteral("packaged"));
    // Nothing waits for a publication check.
    const qsizetype count = f.client->events.size();
    // The attempt is already gone, so neither a late result of a check nor a second completion may
    // bring it back. An absent id is ignored too.
    f.recorder.finishRelease(packaged, QStringLiteral("succeeded"), nullptr, QStringLiteral("verification"));
    f.recorder.releaseCompleted(packaged, true);
    f.recorder.releaseCompleted(std::nullopt, true);
    EXPECT_EQ(f.client->events.size(), count);
}

// A new run ends the run that never reported its end and an upload not heard of for a day, but keeps a recent
// upload waiting for its publication check.
TEST(MonitoringRecorderRelease, NewRunEndsAbandonedAttemptsOnly)
{
    RecorderFixture f;
    const QString old = f.recorder.releaseStarted(f.profile);
    f.recorder.releaseCompleted(old, true);
    // 25 hours are 90000 s, past the day of 86400 s after which a silent upload counts as
    // abandoned.
    f.clock->advance(25 * 60 * 60);
    const QString uploaded = f.recorder.releaseStarted(f.profile);
    // Starting the new run sends two events, first the end of the old upload and then
    // release_started, so the end is the last but one.
    EXPECT_EQ(f.client->events[f.client->events.size() - 2].event, QStringLiteral("release_finished"));
    EXPECT_EQ(f.client->events[f.client->events.size() - 2].properties.value(QStringLiteral("release_id")), old);
    // An abandoned upload is ended at the verification stage, since that is what it was still
    // waiting for.
    EXPECT_EQ(f.client->events[f.client->events.size() - 2].properties.value(QStringLiteral("stage")),
        QStringLiteral("verification"));
    f.recorder.releaseCompleted(uploaded, true);

    const QString crashed = f.recorder.releaseStarted(f.profile);
    // Gives notarize a later start than preflight. Both are still open when the next run begins,
    // and the end is expected to name notarize.
    f.clock->advance(1);
    f.recorder.stageStarted(QStringLiteral("notarize"));
    f.client->events.clear();
    const QString next = f.recorder.releaseStarted(f.profile);
    // Four events in this order: the two open stages, preflight and notarize, are closed, the
    // crashed run ends, and the new run starts. There is no release_finished for the recent
    // upload, which is one second old at this point.
    ASSERT_EQ(f.client->names(),
        (QStringList {QStringLiteral("release_stage_completed"), QStringLiteral("release_stage_completed"),
            QStringLiteral("release_finished"), QStringLiteral("release_started")}));
    const QMap<QString, QString> ended = f.client->events[2].properties;
    EXPECT_EQ(ended.value(QStringLiteral("release_id")), crashed);
    // Nobody reported how the run ended, so it counts as unconfirmed and not as failed.
    EXPECT_EQ(ended.value(QStringLiteral("outcome")), QStringLiteral("unconfirmed"));
    EXPECT_EQ(ended.value(QStringLiteral("stage")), QStringLiteral("notarize"));
    EXPECT_EQ(f.client->events[3].properties.value(QStringLiteral("release_id")), next);

    // The recent upload is still followed.
    f.recorder.finishRelease(uploaded, QStringLiteral("succeeded"), nullptr, QStringLiteral("verification"));
    EXPECT_EQ(f.last().properties.value(QStringLiteral("release_id")), uploaded);
    EXPECT_EQ(f.last().properties.value(QStringLiteral("outcome")), QStringLiteral("succeeded"));
}

TEST(MonitoringRecorderRelease, StageDurationIsNeverNegative)
{
    RecorderFixture f;
    f.recorder.releaseStarted(f.profile);
    // A system clock can be set back in the middle of a stage. Preflight opened at kStart and
    // closes at kStart - 10, a difference of -10 s, which must be reported as 0. The filter test
    // below also expects a duration of -5 to be refused.
    f.clock->setNow(kStart - 10);
    f.recorder.stageCompleted(QStringLiteral("preflight"), QStringLiteral("succeeded"));
    EXPECT_EQ(f.last().properties.value(QStringLiteral("duration_ms")), QStringLiteral("0"));
}

// Tests captureAllowed directly with raw events, then the calls that build their events from words
// given by the caller.
TEST(MonitoringRecorderFilter, OnlyAllowedNamesKeysAndValuesAreHandedOver)
{
    RecorderFixture f;
    struct Case
    {
        const char *event;
        QMap<QString, QString> properties;
        // Stands for two things that must agree: the value captureAllowed returns, and whether
        // exactly one event reaches the client.
        bool handedOver;
    };
    // Accepted and refused events stand side by side. An unknown event name is refused, and so is
    // a feature outside the known words. One unexpected key, such as a path beside a valid
    // feature, refuses the whole event and is not merely stripped from it. A release id has to
    // look like an id, so "My App 1.0" fails. A build may contain dots, a hyphen and a plus, as in
    // "1.4.2-beta+7", but not a space or angle brackets.
    const std::vector<Case> cases {
        {"feature_used", {{QStringLiteral("feature"), QStringLiteral("dmg_design")}}, true},
        {"feature_used", {{QStringLiteral("feature"), QStringLiteral("xcode_scheme")}}, false},
        {"feature_used",
            {{QStringLiteral("feature"), QStringLiteral("signing")},
                {QStringLiteral("path"), QStringLiteral("/Users/a")}},
            false},
        {"project_opened", {}, false},
        {"help_opened",
            {{QStringLiteral("screen"), QStringLiteral("signing")},
                {QStringLiteral("topic"), QStringLiteral("developer_id")}},
            true},
        {"help_opened",
            {{QStringLiteral("screen"), QStringLiteral("settings")},
                {QStringLiteral("topic"), QStringLiteral("onboarding")}},
            false},
        {"release_started", {{QStringLiteral("release_id"), QStringLiteral("My App 1.0")}}, false},
        {"release_stage_completed", {{QStringLiteral("stage"), QStringLiteral("upload")}}, false},
        {"release_stage_completed", {{QStringLiteral("duration_ms"), QStringLiteral("-5")}}, false},
        {"update_started", {{QStringLiteral("target_build"), QStringLiteral("1.4.2-beta+7")}}, true},
        {"update_started", {{QStringLiteral("target_build"), QStringLiteral("1.4 <script>")}}, false},
    };
    for (const Case &c : cases) {
        f.client->events.clear();
        // The event's name is printed on a failure, because the loop's line number does not tell
        // the cases apart.
        EXPECT_EQ(f.recorder.captureAllowed(QString::fromLatin1(c.event), c.properties), c.handedOver) << c.event;
        EXPECT_EQ(f.client->events.size(), c.handedOver ? 1 : 0) << c.event;
    }

    // The studio's features and help's screens and topics.
    f.client->events.clear();
    for (const char *feature : {"release_notes", "dmg_design", "signing", "updates", "distribution", "overview", ""})
        f.recorder.featureUsed(QString::fromLatin1(feature));
    // Seven names go in and five events come out. A name that is turned down costs its own event
    // and does not stop the ones after it.
    EXPECT_EQ(f.client->events.size(), 5);
    for (const CapturedEvent &event : f.client->events)
        EXPECT_EQ(event.properties.keys(), QStringList {QStringLiteral("feature")});
    f.client->events.clear();
    f.recorder.helpOpened(QStringLiteral("studio"), QStringLiteral("onboarding"));
    f.recorder.helpOpened(QStringLiteral("signing"), QStringLiteral("developer_id"));
    f.recorder.helpOpened(QStringLiteral("signing"), QStringLiteral("notary"));
    // Three pairs go in and two events come out. A pair that is turned down shows up here merely
    // as an absent event.
    EXPECT_EQ(f.client->names(), (QStringList {QStringLiteral("help_opened"), QStringLiteral("help_opened")}));
}

TEST(MonitoringRecorderUpdates, FollowsOneUpdateFromStartToItsEnd)
{
    RecorderFixture f;
    f.recorder.updateStarted(QStringLiteral("57"));
    // The id is read from the defaults, where it has to be kept because installing an update can
    // replace the running program between the start and the end.
    const QString updateID = f.defaults->stringValue(MonitoringDefaultsKey::updateID);
    ASSERT_FALSE(QUuid::fromString(updateID).isNull());
    EXPECT_EQ(f.last().event, QStringLiteral("update_started"));
    EXPECT_EQ(f.last().properties,
        (QMap<QString, QString> {
            {QStringLiteral("update_id"), updateID}, {QStringLiteral("target_build"), QStringLiteral("57")}}));

    f.recorder.updateDownloaded(QStringLiteral("57"));
    EXPECT_EQ(f.last().event, QStringLiteral("update_downloaded"));
    // The download must continue the id of the start. A new id here would leave the two events
    // unconnected.
    EXPECT_EQ(f.last().properties.value(QStringLiteral("update_id")), updateID);
    EXPECT_EQ(f.defaults->stringValue(MonitoringDefaultsKey::updateTarget), QStringLiteral("57"));

    // The first argument marks a cancellation, which is reported as update_cancelled and carries
    // the id alone, with neither a target build nor an error category. Ending the update also
    // clears both stored keys, so a second end finds nothing to report.
    f.recorder.updateFinished(true, nullptr);
    EXPECT_EQ(f.last().event, QStringLiteral("update_cancelled"));
    EXPECT_EQ(f.last().properties, (QMap<QString, QString> {{QStringLiteral("update_id"), updateID}}));
    EXPECT_FALSE(f.defaults->contains(MonitoringDefaultsKey::updateID));
    EXPECT_FALSE(f.defaults->contains(MonitoringDefaultsKey::updateTarget));

    // No update followed: nothing.
    const qsizetype count = f.client->events.size();
    f.recorder.updateFinished(false, nullptr);
    EXPECT_EQ(f.client->events.size(), count);

    // A download seen without its start still gets an id, so its failure is reported.
    f.recorder.updateDownloaded(QStringLiteral("58"));
    const QString second = f.defaults->stringValue(MonitoringDefaultsKey::updateID);
    EXPECT_FALSE(second.isEmpty());
    // The ended update's id must not be reused, or two updates would look like one.
    EXPECT_NE(second, updateID);
    // The domain is that of the Sparkle update framework, and it is reported as "external". The
    // comparison covers the complete set of properties, so the domain, the code 2001 and the text
    // cannot slip in beside the category.
    f.recorder.updateFinished(false,
        std::make_exception_ptr(VellportError(QStringLiteral("SUSparkleErrorDomain"), 2001, QStringLiteral("x"))));
    EXPECT_EQ(f.last().event, QStringLiteral("update_failed"));
    EXPECT_EQ(f.last().properties,
        (QMap<QString, QString> {
            {QStringLiteral("update_id"), second}, {QStringLiteral("error_category"), QStringLiteral("external")}}));
}

// Each call passes the progress before and after a change, then whether the guide was skipped and
// whether it was restarted as a replay. The recorder works out the event from the difference
// between the two.
TEST(MonitoringRecorderOnboarding, ReportsTheSetupAttemptStepByStep)
{
    RecorderFixture f;
    // The guide starts: a new attempt is announced.
    f.recorder.recordOnboardingProgress(std::nullopt, progress(OnboardingStage::addApp), false, false);
    ASSERT_EQ(f.client->names(), QStringList {QStringLiteral("setup_started")});
    const QString setupID = f.last().properties.value(QStringLiteral("setup_id"));
    EXPECT_EQ(f.last().properties.value(QStringLiteral("is_replay")), QStringLiteral("false"));
    EXPECT_EQ(f.defaults->stringValue(MonitoringDefaultsKey::setupAttemptID), setupID);

    // Moving on from addApp to build completes the stage that was left, so the event says add_app
    // and not build.
    f.recorder.recordOnboardingProgress(
        progress(OnboardingStage::addApp), progress(OnboardingStage::build), false, false);
    EXPECT_EQ(f.last().event, QStringLiteral("setup_step_completed"));
    EXPECT_EQ(f.last().properties,
        (QMap<QString, QString> {
            {QStringLiteral("setup_id"), setupID}, {QStringLiteral("setup_step"), QStringLiteral("add_app")}}));

    // Back and forward again: the stage is reported once.
    f.recorder.recordOnboardingProgress(
        progress(OnboardingStage::build), progress(OnboardingStage::addApp), false, false);
    f.recorder.recordOnboardingProgress(
        progress(OnboardingStage::addApp), progress(OnboardingStage::build), false, false);
    // Still the two events from before, setup_started and the one for add_app: going back sends
    // nothing, and leaving addApp a second time finds it already reported.
    EXPECT_EQ(f.client->events.size(), 2);

    // A new recorder (a restart) continues the stored attempt with its reported stages.
    RecordingClient &client = *f.client;
    MonitoringRecorder afterRestart(f.client, f.defaults, f.clock);
    afterRestart.recordOnboardingProgress(
        progress(OnboardingStage::addApp), progress(OnboardingStage::build), false, false);
    EXPECT_EQ(client.events.size(), 2);
    afterRestart.recordOnboardingProgress(
        progress(OnboardingStage::build), progress(OnboardingStage::signing), false, false);
    EXPECT_EQ(f.last().properties.value(QStringLiteral("setup_step")), QStringLiteral("build"));
    EXPECT_EQ(f.last().properties.value(QStringLiteral("setup_id")), setupID);
    // The stages reported so far, add_app and build, are stored as the numbers 0 and 1.
    // Renumbering the stages would make an attempt that is already stored stand for different
    // ones.
    EXPECT_EQ(f.defaults->value(MonitoringDefaultsKey::setupStages).toList(), (QVariantList {0, 1}));

    // Completing at the last stage reports it; the guide skipped reports the abandoned step.
    afterRestart.recordOnboardingProgress(
        progress(OnboardingStage::distribute), progress(OnboardingStage::distribute, false, true), false, false);
    EXPECT_EQ(f.last().properties.value(QStringLiteral("setup_step")), QStringLiteral("distribute"));
    // The two progress values have the same shape as in the completion above, with complete set in
    // the second one. The skipped flag alone turns this into setup_abandoned, with the stage at
    // which the guide was left.
    afterRestart.recordOnboardingProgress(
        progress(OnboardingStage::notes), progress(OnboardingStage::notes, false, true), true, false);
    EXPECT_EQ(f.last().event, QStringLiteral("setup_abandoned"));
    EXPECT_EQ(f.last().properties,
        (QMap<QString, QString> {{QStringLiteral("setup_id"), setupID},
            {QStringLiteral("setup_step"), QStringLiteral("notes")},
            {QStringLiteral("reason_category"), QStringLiteral("guide_skipped")}}));

    // Neither progress active: nothing. A replay restarts the attempt under a new id.
    const qsizetype count = client.events.size();
    afterRestart.recordOnboardingProgress(
        progress(OnboardingStage::notes, false, true), progress(OnboardingStage::notes, false, true), false, false);
    EXPECT_EQ(client.events.size(), count);
    // The guide goes from inactive to active with the replay flag set, and that opens a new
    // attempt even though an id is still stored.
    afterRestart.recordOnboardingProgress(progress(OnboardingStage::notes, false, true),
        progress(OnboardingStage::build, true, false, true), false, true);
    EXPECT_EQ(f.last().event, QStringLiteral("setup_started"));
    EXPECT_EQ(f.last().properties.value(QStringLiteral("is_replay")), QStringLiteral("true"));
    EXPECT_NE(f.last().properties.value(QStringLiteral("setup_id")), setupID);
    // The reported stages belong to the old attempt. If they stayed, the replay would not report
    // add_app and build again.
    EXPECT_FALSE(f.defaults->contains(MonitoringDefaultsKey::setupStages));
}

// errorCategory is static, so no recorder is needed. It reduces an exception to one fixed word
// that can be sent in place of the error's text.
TEST(MonitoringRecorderErrors, CategoriesAreFixedWords)
{
    struct Case
    {
        std::exception_ptr error;
        // Empty when there is no error, which is different from an error that fits no category:
        // that one is "unknown".
        std::optional<QString> category;
    };
    // The same text "Bad." gets different categories, so here the code and the domain decide: no
    // code gives release_error, 401 authentication, 503 network. The two errors with their own
    // domains share code 1 and are told apart by the domain. Of the last two, runtime_error
    // derives from std::exception and is "unexpected", while a thrown int does not and is
    // "unknown".
    const std::vector<Case> cases {
        {nullptr, std::nullopt},
        {std::make_exception_ptr(CancellationError()), QStringLiteral("cancelled")},
        {std::make_exception_ptr(makeVellportError(QStringLiteral("Bad."))), QStringLiteral("release_error")},
        {std::make_exception_ptr(makeVellportError(QStringLiteral("Bad."), 401)), QStringLiteral("authentication")},
        {std::make_exception_ptr(makeVellportError(QStringLiteral("Bad."), 503)), QStringLiteral("network")},
        {std::make_exception_ptr(VellportError(QStringLiteral("Vellport.ReleaseFeed"), 1, QStringLiteral("Bad."))),
            QStringLiteral("release_feed")},
        {std::make_exception_ptr(VellportError(QStringLiteral("Vellport.WebsiteReview"), 1, QStringLiteral("Bad."))),
            QStringLiteral("website_review")},
        {std::make_exception_ptr(std::runtime_error("boom")), QStringLiteral("unexpected")},
        {std::make_exception_ptr(42), QStringLiteral("unknown")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MonitoringRecorder::errorCategory(c.error), c.category);
}

TEST(MonitoringRecorderConsent, ForgettingDropsEveryFollowedThing)
{
    RecorderFixture f;
    // Opens one of each followed thing, a release, an update and a setup attempt, so that the
    // defaults hold state of all three kinds.
    const QString id = f.recorder.releaseStarted(f.profile);
    f.recorder.updateStarted(QStringLiteral("3"));
    f.recorder.recordOnboardingProgress(std::nullopt, progress(OnboardingStage::addApp), false, false);
    // Completes a step so that the list of reported stages is stored as well and has to be removed
    // too.
    f.recorder.recordOnboardingProgress(
        progress(OnboardingStage::addApp), progress(OnboardingStage::build), false, false);
    f.recorder.forgetFollowUpState();
    EXPECT_TRUE(f.defaults->keys().isEmpty());
    // The events sent before the forgetting are still in the client and would hide whether the
    // calls below send anything.
    f.client->events.clear();
    // Uses the same recorder and not a new one, so this also shows that it keeps no copy of the
    // attempt in memory from which it could still report an end.
    f.recorder.finishRelease(id, QStringLiteral("failed"), nullptr, std::nullopt);
    f.recorder.updateFinished(false, nullptr);
    EXPECT_TRUE(f.client->events.isEmpty());
}
