/*
 * Checks the path of a monitoring event from capture, through consent and allow-list checks, into
 * a queue kept as a JSON file, and out in batches over a transport. Most of the client tests share
 * one fixture holding the queue, transport, defaults and a hand-driven clock, so retry delays pass
 * without real waiting. Upload tests that need true HTTP behaviour swap the scripted transport for
 * the real one against a loopback server. The later tests drive the queue file directly for its
 * size limit, permissions, leftovers and damaged contents, and the last one reads the
 * configuration from a property list.
 */
#include "AnalyticsTestSupport.h"
#include "AwaitTask.h"
#include "LoopbackHttpServer.h"
#include "TestFiles.h"
#include "analytics/HttpMonitoringTransport.h"
#include "analytics/MonitoringConfiguration.h"
#include "analytics/MonitoringEventQueue.h"
#include "analytics/QueuedAnalyticsClient.h"
#include "foundation/ClaimedAtomicFile.h"
#include "foundation/ClaimedTemporaryFolder.h"
#include "foundation/ManualClock.h"
#include "foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Instants count seconds from the start of 2001 UTC: 740000000 is 8564 whole days and 70400
// seconds, which is 19:33:20. The extra half second makes the tests notice if milliseconds are
// lost in the timestamp.
constexpr Instant kNow = 740000000.5; // 2024-06-13T19:33:20.500Z

// Gives a configuration that counts as complete. Tests with a loopback server pass its address as
// the host; the others keep the default, which the scripted transport does not contact.
MonitoringConfiguration configured(const QUrl &host = QUrl(QStringLiteral("https://ingest.example")))
{
    return {QStringLiteral("phc_project_token"), host, QStringLiteral("0.1.0 (1)")};
}

// Members are initialised from top to bottom and lean on each other: the folder path needs the
// temporary directory, and the queue needs the folder path. Moving one above what it uses would
// read an object that is not yet built.
struct ClientFixture
{
    QTemporaryDir home;
    // Only the temporary directory exists at this point; neither level of this path does. The
    // queue therefore has to create the folders itself before its first write.
    QString folder = home.filePath(QStringLiteral("Application Support/Monitoring"));
    std::shared_ptr<MonitoringEventQueue> queue = std::make_shared<MonitoringEventQueue>(folder);
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kNow);

    // Each call builds a new client over the same queue, transport, defaults and clock, so calling
    // it twice stands in for quitting and starting again. The options it does not set keep their
    // defaults.
    std::unique_ptr<QueuedAnalyticsClient> makeClient(
        MonitoringConfiguration configuration = configured(), int batchSize = 50)
    {
        QueuedAnalyticsClient::Options options;
        options.batchSize = batchSize;
        auto client
            = std::make_unique<QueuedAnalyticsClient>(configuration, queue, transport, defaults, clock, options);
        // Usage consent is granted here, crash consent is not. A test about missing usage consent
        // has to withdraw it after this call.
        client->setUsageAllowed(true);
        return client;
    }
};

QMap<QString, QString> feature(const char *word)
{
    return {{QStringLiteral("feature"), QString::fromLatin1(word)}};
}

// Runs the work that is ready now, then delivers events which that work posted. It does not wait
// for time to pass, so a delayed upload starts only once the test has advanced the manual clock.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

} // namespace

// Each case lacks just one thing, either consent or a usable token or host. The cases share one
// fixture, so an event let through by one case would also fail those after it.
TEST(QueuedAnalyticsClientConsent, NothingIsQueuedOrSentWithoutConsentAndConfiguration)
{
    ClientFixture f;
    struct Case
    {
        const char *name;
        MonitoringConfiguration configuration;
        bool usage;
    };
    const std::vector<Case> cases {
        {"consent off", configured(), false},
        {"empty token", {QString(), QUrl(QStringLiteral("https://ingest.example")), {}}, true},
        {"blank token", {QStringLiteral("  "), QUrl(QStringLiteral("https://ingest.example")), {}}, true},
        {"no host", {QStringLiteral("phc"), QUrl(), {}}, true},
        {"file host", {QStringLiteral("phc"), QUrl(QStringLiteral("file:///tmp/x")), {}}, true},
    };
    for (const Case &c : cases) {
        auto client = f.makeClient(c.configuration);
        // Overrides the consent that makeClient granted. In the configuration cases it stays true,
        // which shows that consent alone does not enable the client.
        client->setUsageAllowed(c.usage);
        EXPECT_FALSE(client->isEnabled()) << c.name;
        client->capture(QStringLiteral("feature_used"), feature("signing"));
        // A flush with nothing to send counts as success, even on a disabled client.
        EXPECT_TRUE(awaitTask(client->flush())) << c.name;
        EXPECT_EQ(f.queue->count(), 0) << c.name;
        EXPECT_TRUE(f.transport->batches.isEmpty()) << c.name;
        // Counting zero events is not enough: a disabled client must not even create the queue
        // file on disk.
        EXPECT_FALSE(QFile::exists(f.queue->path())) << c.name;
    }
}

// One event waits under each consent. Withdrawing usage takes the count from 2 to 1, and
// withdrawing crash reports takes it to 0, so each consent clears only its own kind.
TEST(QueuedAnalyticsClientConsent, WithdrawingConsentDropsWhatWaitsUnderIt)
{
    ClientFixture f;
    auto client = f.makeClient();
    client->setCrashReportsAllowed(true);
    client->capture(QStringLiteral("feature_used"), feature("signing"));
    CrashReport report;
    report.kind = QStringLiteral("signal");
    report.signal = QStringLiteral("SIGSEGV");
    client->captureCrashReport(report);
    ASSERT_EQ(f.queue->count(), 2);

    client->setUsageAllowed(false);
    ASSERT_EQ(f.queue->count(), 1);
    // The survivor must be the crash event. A queue that simply dropped its oldest or newest entry
    // could also give a count of 1.
    EXPECT_EQ(f.queue->events().first().kind, MonitoringEventKind::crash);
    client->setCrashReportsAllowed(false);
    EXPECT_EQ(f.queue->count(), 0);
    EXPECT_TRUE(awaitTask(client->flush()));
    EXPECT_TRUE(f.transport->batches.isEmpty());
}

// Eight events are captured and two are kept. A single property or value that breaks the rules
// drops the whole event; it is not stripped and sent without the offending part.
TEST(QueuedAnalyticsClientAllowList, EventsOffTheListNeverLeave)
{
    ClientFixture f;
    auto client = f.makeClient();
    client->capture(QStringLiteral("project_opened"), {});
    client->capture(QStringLiteral("feature_used"),
        {{QStringLiteral("feature"), QStringLiteral("signing")},
            {QStringLiteral("app_name"), QStringLiteral("Secret App")}});
    // A crash event cannot enter by the general capture call. It has to come through
    // captureCrashReport, which has its own consent and cleans the report's paths.
    client->capture(QStringLiteral("$exception"), {{QStringLiteral("$exception_type"), QStringLiteral("SIGSEGV")}});
    // A direct capture meets the value rules as the recorder's does: no path, name or free text leaves.
    client->capture(QStringLiteral("feature_used"), {{QStringLiteral("feature"), QStringLiteral("/Users/ada/Secret")}});
    // The event and its screen are acceptable, since another test sends the same pair with the
    // topic "onboarding". Here the topic's value alone causes the refusal.
    client->capture(QStringLiteral("help_opened"),
        {{QStringLiteral("screen"), QStringLiteral("studio")}, {QStringLiteral("topic"), QStringLiteral("Acme")}});
    // The project identifier has the form of a UUID, but the release identifier is a path, and one
    // bad value is enough.
    client->capture(QStringLiteral("release_started"),
        {{QStringLiteral("release_id"), QStringLiteral("~/Projects/App")},
            {QStringLiteral("project_id"), QStringLiteral("8F1C2E4A-0B3D-4C5E-9F60-718293A4B5C6")}});
    // The guide's set-up events are the one exception the recorder makes, and the client keeps it.
    client->capture(QStringLiteral("setup_step_completed"),
        {{QStringLiteral("setup_id"), QStringLiteral("x")}, {QStringLiteral("setup_step"), QStringLiteral("build")}});
    // An ordinary valid event comes last, so the checks below also show that the refusals before
    // it did not stop later captures.
    client->capture(QStringLiteral("feature_used"), feature("signing"));
    const QList<QueuedMonitoringEvent> events = f.queue->events();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.first().event, QStringLiteral("setup_step_completed"));
    EXPECT_EQ(events.last().properties, feature("signing"));
}

// The upload carries the project key: a redirect, to whatever host, is not followed; the batch stays queued.
TEST(QueuedAnalyticsClientUpload, ARedirectIsNeverFollowed)
{
    // HTTP has 307 and 308 repeat the request with the same method and body, which would carry the
    // key along, while clients commonly turn a 302 into a GET. Both behaviours must be ruled out.
    for (const int status : {307, 308, 302}) {
        SCOPED_TRACE(status);
        LoopbackHttpServer service;
        LoopbackHttpServer elsewhere;
        // The second server would accept the batch. If the redirect were followed, the flush would
        // succeed and empty the queue, so the checks below would fail clearly.
        elsewhere.setReply("POST", QStringLiteral("/batch/"), {200, QByteArrayLiteral("{}"), {}, false});
        service.setReply("POST", QStringLiteral("/batch/"),
            {status, {}, {{QByteArrayLiteral("Location"), elsewhere.url(QStringLiteral("/batch/")).toEncoded()}},
                false});
        ClientFixture f;
        const MonitoringConfiguration configuration = configured(service.url(QStringLiteral("/")));
        auto http = std::make_shared<HttpMonitoringTransport>(configuration);
        QueuedAnalyticsClient client(configuration, f.queue, http, f.defaults, f.clock);
        client.setUsageAllowed(true);
        client.capture(QStringLiteral("feature_used"), feature("signing"));
        EXPECT_FALSE(awaitTask(client.flush()));
        // Exactly one request shows that the flush did reach the service and did not try again by
        // itself after the redirect.
        EXPECT_EQ(service.requestCount(QStringLiteral("/batch/")), 1);
        // Looks at requests of every method and path, so a redirect followed as a GET would be
        // noticed too.
        EXPECT_TRUE(elsewhere.requests().empty());
        EXPECT_EQ(f.queue->count(), 1);
    }
}

// Upload through the real HTTP transport to a loopback service: the exact body, then an empty queue.
TEST(QueuedAnalyticsClientUpload, PostsBatchesAsJsonToTheBatchPath)
{
    LoopbackHttpServer server;
    // The configured host has a path of its own, "/ingest". The batch path must be added after it,
    // giving "/ingest/batch/", and must not replace it.
    server.setReply("POST", QStringLiteral("/ingest/batch/"), {200, QByteArrayLiteral("{\"status\":1}"), {}, false});
    ClientFixture f;
    // Drops the fixture's scripted transport, as this test uploads through the real one built
    // below.
    f.transport.reset();
    const MonitoringConfiguration configuration = configured(server.url(QStringLiteral("/ingest")));
    auto http = std::make_shared<HttpMonitoringTransport>(configuration);
    QueuedAnalyticsClient client(configuration, f.queue, http, f.defaults, f.clock);
    client.setUsageAllowed(true);
    client.capture(QStringLiteral("feature_used"), feature("updates"));
    // Sets the two timestamps apart: 20.500 plus 1.25 gives 21.750 seconds. The step is far
    // shorter than the 30 seconds the retry test advances to start an upload, so both events leave
    // together in the flush.
    f.clock->advance(1.25);
    client.capture(QStringLiteral("help_opened"),
        {{QStringLiteral("screen"), QStringLiteral("studio")},
            {QStringLiteral("topic"), QStringLiteral("onboarding")}});
    ASSERT_EQ(f.queue->count(), 2);
    // Copied before the flush, because a successful upload empties the queue and the generated
    // uuids are needed for the comparison afterwards.
    const QList<QueuedMonitoringEvent> queued = f.queue->events();

    EXPECT_TRUE(awaitTask(client.flush()));
    ASSERT_EQ(server.requestCount(QStringLiteral("/ingest/batch/")), 1);
    const LoopbackHttpServer::Request &request = server.requests().front();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // QJsonObject returns its keys sorted, so comparing the list does not depend on the order in
    // which the body was written. An extra top-level key would fail here.
    EXPECT_EQ(body.keys(), (QStringList {QStringLiteral("api_key"), QStringLiteral("batch")}));
    EXPECT_EQ(body.value(QStringLiteral("api_key")).toString(), QStringLiteral("phc_project_token"));
    const QString distinctID = f.defaults->stringValue(QStringLiteral("monitoring.distinctID"));
    // Parsing gives a null QUuid both for a missing value and for malformed text, so one check
    // covers the identifier not being stored and being stored in the wrong form.
    ASSERT_FALSE(QUuid::fromString(distinctID).isNull());
    const QJsonArray batch = body.value(QStringLiteral("batch")).toArray();
    ASSERT_EQ(batch.size(), 2);
    // Compares the whole object, so an unexpected extra field in the event or its properties fails
    // too. The distinct identifier is added to the properties on upload, beside the captured ones.
    EXPECT_EQ(batch.at(0).toObject(),
        (QJsonObject {{QStringLiteral("event"), QStringLiteral("feature_used")},
            {QStringLiteral("properties"),
                QJsonObject {{QStringLiteral("feature"), QStringLiteral("updates")},
                    {QStringLiteral("distinct_id"), distinctID}}},
            {QStringLiteral("timestamp"), QStringLiteral("2024-06-13T19:33:20.500Z")},
            {QStringLiteral("uuid"), queued.at(0).uuid}}));
    EXPECT_EQ(batch.at(1).toObject().value(QStringLiteral("timestamp")).toString(),
        QStringLiteral("2024-06-13T19:33:21.750Z"));
    EXPECT_EQ(
        batch.at(1).toObject().value(QStringLiteral("properties")).toObject().value(QStringLiteral("topic")).toString(),
        QStringLiteral("onboarding"));
    EXPECT_EQ(f.queue->count(), 0);
}

// A refused, failed or timed-out upload keeps every event, in order, for the next try.
TEST(QueuedAnalyticsClientUpload, FailedUploadsKeepTheQueue)
{
    // The failures differ in kind: an error status, a refused key, and no answer at all. Each must
    // be treated alike, as a batch that has not been delivered.
    struct Case
    {
        const char *name;
        LoopbackHttpServer::Reply reply;
    };
    const std::vector<Case> cases {
        {"server error", {500, QByteArrayLiteral("oops"), {}, false}},
        {"refused", {401, QByteArrayLiteral("{\"detail\":\"bad key\"}"), {}, false}},
        {"no answer", {200, {}, {}, true}},
    };
    for (const Case &c : cases) {
        LoopbackHttpServer server;
        server.setReply("POST", QStringLiteral("/batch/"), c.reply);
        ClientFixture f;
        const MonitoringConfiguration configuration = configured(server.url(QStringLiteral("/")));
        // The short limit is what ends the case without an answer, so the test does not wait for
        // the transport's default.
        auto http = std::make_shared<HttpMonitoringTransport>(configuration, std::chrono::milliseconds(300));
        QueuedAnalyticsClient client(configuration, f.queue, http, f.defaults, f.clock);
        client.setUsageAllowed(true);
        client.capture(QStringLiteral("feature_used"), feature("signing"));
        client.capture(QStringLiteral("feature_used"), feature("updates"));
        const QList<QueuedMonitoringEvent> before = f.queue->events();
        EXPECT_FALSE(awaitTask(client.flush())) << c.name;
        EXPECT_EQ(server.requestCount(QStringLiteral("/batch/")), 1) << c.name;
        // Compares the full list and not just its size, so lost, reordered or altered events are
        // noticed, uuids included.
        EXPECT_EQ(f.queue->events(), before) << c.name;
    }
}

// A service that answers a byte every 2 seconds never lets a transfer time-out fire; the upload is given up once
// its limit has passed on the clock since it began, and the batch waits for the next try.
TEST(QueuedAnalyticsClientUpload, ADrippingServiceIsGivenUpAtTheLimit)
{
    LoopbackHttpServer server;
    // At one byte every 2 seconds, 4096 bytes would take 8192 seconds, over two hours, so the
    // response cannot finish during the test.
    LoopbackHttpServer::Reply dripping {200, QByteArray(4096, ' '), {}, false};
    dripping.dripIntervalMs = 2000;
    server.setReply("POST", QStringLiteral("/batch/"), dripping);
    ClientFixture f;
    // The transport gets a clock of its own. Moving it by the upload limit leaves the client's
    // clock still, so the client's delayed upload is not set off as well.
    auto uploadClock = std::make_shared<ManualClock>();
    const MonitoringConfiguration configuration = configured(server.url(QStringLiteral("/")));
    auto http = std::make_shared<HttpMonitoringTransport>(configuration, std::chrono::seconds(8), uploadClock);
    QueuedAnalyticsClient client(configuration, f.queue, http, f.defaults, f.clock);
    client.setUsageAllowed(true);
    client.capture(QStringLiteral("feature_used"), feature("signing"));

    // Once the upload has begun, its limit passes; nothing else moves the clock.
    QTimer limit;
    limit.setInterval(10);
    QObject::connect(&limit, &QTimer::timeout, [&] {
        // Both conditions matter. The request must have arrived, and the transport must already be
        // waiting on the clock: a wait begun after the advance would count its 8 seconds from the
        // later time and not end.
        if (server.requestCount(QStringLiteral("/batch/")) == 1 && uploadClock->sleeperCount() > 0) {
            // Stops the polling so that the clock is advanced only once. The check after the flush
            // uses the stopped timer as proof that the advance took place.
            limit.stop();
            uploadClock->advance(8);
        }
    });
    limit.start();
    EXPECT_FALSE(awaitTask(client.flush()));
    EXPECT_FALSE(limit.isActive());
    EXPECT_EQ(f.queue->count(), 1);
}

TEST(QueuedAnalyticsClientUpload, RetriesAfterTheDelayAndAcrossARestart)
{
    ClientFixture f;
    // The first two uploads fail. The third comes after the scripted answers have run out and
    // succeeds.
    f.transport->answers = {false, false};
    {
        auto client = f.makeClient();
        client->capture(QStringLiteral("feature_used"), feature("signing"));
        // Nothing goes out before the delay.
        settle();
        EXPECT_TRUE(f.transport->batches.isEmpty());
        // The delay runs on the manual clock, so this advance makes the upload due, and settle
        // then lets it run.
        f.clock->advance(30);
        settle();
        ASSERT_EQ(f.transport->batches.size(), 1);
        EXPECT_EQ(f.queue->count(), 1);
        // The failure schedules another try after the delay.
        f.clock->advance(30);
        settle();
        EXPECT_EQ(f.transport->batches.size(), 2);
        EXPECT_EQ(f.queue->count(), 1);
    }
    // The program quits and starts again: the event is still there and goes out now.
    auto client = f.makeClient();
    // The new client sends at once when flushed, without waiting for the delay that the failed
    // attempt had scheduled.
    EXPECT_TRUE(awaitTask(client->flush()));
    ASSERT_EQ(f.transport->batches.size(), 3);
    EXPECT_EQ(f.transport->batches.last().size(), 1);
    EXPECT_EQ(f.queue->count(), 0);
}

TEST(QueuedAnalyticsClientUpload, SendsInBatchesAndStartsOnceABatchIsFull)
{
    ClientFixture f;
    // With a batch size of 2, the first capture has to wait, and the second fills the batch and
    // starts the upload without the clock moving.
    auto client = f.makeClient(configured(), 2);
    client->capture(QStringLiteral("feature_used"), feature("signing"));
    settle();
    EXPECT_TRUE(f.transport->batches.isEmpty());
    client->capture(QStringLiteral("feature_used"), feature("updates"));
    settle();
    ASSERT_EQ(f.transport->batches.size(), 1);
    EXPECT_EQ(f.queue->count(), 0);

    // Three events make one full batch of 2 and leave one over. With the pair sent earlier, the
    // flush brings the total to 3 uploads.
    for (const char *word : {"signing", "updates", "dmg_design"})
        client->capture(QStringLiteral("feature_used"), feature(word));
    settle();
    // The second batch went out when full; the odd one waits for the delay or the next flush.
    f.transport->answers = {true, false};
    // Only the first scripted answer is a success. A needless second upload would meet the failure
    // and turn the flush result false.
    EXPECT_TRUE(awaitTask(client->flush()));
    EXPECT_EQ(f.transport->batches.size(), 3);
    EXPECT_EQ(f.transport->batches.last()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("properties"))
                  .toObject()
                  .value(QStringLiteral("feature"))
                  .toString(),
        QStringLiteral("dmg_design"));
}

// Usage consent is off throughout, so the report that finally goes out does so under crash consent
// alone.
TEST(QueuedAnalyticsClientCrash, CrashReportsNeedTheirOwnConsentAndLeaveNoFolderNames)
{
    ClientFixture f;
    auto client = f.makeClient();
    client->setUsageAllowed(false);
    CrashReport report;
    report.kind = QStringLiteral("terminate");
    report.reason = QStringLiteral("Could not open /home/ada/Projects/Secret/App.xcodeproj");
    report.appVersion = QStringLiteral("0.1.0 (1)");
    report.crashedAt = kNow;
    // The frames cover a program in a private folder, a system library and a bare address. The
    // first two are cut to the file name with their symbol and offset kept, the last has no path
    // and stays as it is, and newlines join them.
    report.frames = {QStringLiteral("/home/ada/Apps/Vellport(_Z5crashv+0x12) [0x55d0]"),
        QStringLiteral("/lib/x86_64-linux-gnu/libc.so.6(+0x271ca) [0x7f01]"), QStringLiteral("[0x7f02]")};
    client->captureCrashReport(report);
    // A report made without consent is dropped at once, not held back until consent is given.
    EXPECT_EQ(f.queue->count(), 0);

    client->setCrashReportsAllowed(true);
    client->captureCrashReport(report);
    EXPECT_TRUE(awaitTask(client->flush()));
    ASSERT_EQ(f.transport->batches.size(), 1);
    const QJsonObject event = f.transport->batches.first().at(0).toObject();
    EXPECT_EQ(event.value(QStringLiteral("event")).toString(), QStringLiteral("$exception"));
    EXPECT_EQ(event.value(QStringLiteral("timestamp")).toString(), QStringLiteral("2024-06-13T19:33:20.500Z"));
    const QJsonObject properties = event.value(QStringLiteral("properties")).toObject();
    EXPECT_EQ(properties.value(QStringLiteral("$exception_type")).toString(), QStringLiteral("std::terminate"));
    // The folders give way to a placeholder while the last path component stays, so the message is
    // still useful for diagnosis.
    EXPECT_EQ(properties.value(QStringLiteral("$exception_message")).toString(),
        QStringLiteral("Could not open <path>/App.xcodeproj"));
    EXPECT_EQ(properties.value(QStringLiteral("$exception_level")).toString(), QStringLiteral("fatal"));
    EXPECT_EQ(properties.value(QStringLiteral("$exception_stack_trace_raw")).toString(),
        QStringLiteral("Vellport(_Z5crashv+0x12) [0x55d0]\nlibc.so.6(+0x271ca) [0x7f01]\n[0x7f02]"));
    EXPECT_EQ(properties.value(QStringLiteral("app_version")).toString(), QStringLiteral("0.1.0 (1)"));
}

// Five events go into a queue limited to 3. The oldest two, 0 and 1, are pushed out, and appending
// still reports success when that happens.
TEST(MonitoringEventQueueFile, IsPrivateAtomicAndBounded)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("Monitoring"));
    MonitoringEventQueue queue(folder, 3);
    for (int i = 0; i < 5; ++i) {
        QueuedMonitoringEvent event;
        event.uuid = QString::number(i);
        event.event = QStringLiteral("feature_used");
        event.properties = feature("signing");
        event.timestamp = QStringLiteral("2024-06-13T19:33:20.500Z");
        ASSERT_TRUE(queue.append(event));
    }
    QStringList ids;
    for (const QueuedMonitoringEvent &event : queue.events())
        ids.append(event.uuid);
    EXPECT_EQ(ids, (QStringList {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(QFileInfo(queue.path()).fileName(), QStringLiteral("events.json"));
    // Qt reports the owner bits and the current user's bits separately, so a file with mode 0600
    // shows all four. Testing for equality means that any group or other access fails.
    EXPECT_EQ(QFile::permissions(queue.path()),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(QFile::permissions(folder)
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::WriteGroup),
        QFileDevice::Permissions());
    // Hidden files are listed too, so a temporary file left by one of the five writes would show
    // up.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("events.json")});

    // The stored form reads back the same, from a second queue over the same folder.
    MonitoringEventQueue again(folder, 3);
    EXPECT_EQ(again.events(), queue.events());
    EXPECT_TRUE(again.remove({QStringLiteral("3")}));
    // The removal went through the second queue, yet the first one sees it. The count follows the
    // shared file, not a private copy taken earlier.
    EXPECT_EQ(queue.count(), 2);
}

// A process killed while it rewrote the queue leaves its write's folder behind; the next start removes it and
// nothing else beside the queue, not even a file named as a plain atomic write names its temporary file.
TEST(MonitoringEventQueueFile, LeftoversOfAnUnfinishedWriteAreRemovedAtStart)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("Monitoring"));
    QueuedMonitoringEvent event {QStringLiteral("u"), QStringLiteral("feature_used"), feature("signing"),
        QStringLiteral("t"), MonitoringEventKind::usage};
    {
        MonitoringEventQueue queue(folder);
        ASSERT_TRUE(queue.append(event));
    }
    {
        // The folder's prefix is derived from the queue file's own path, so the leftover bears the
        // name that a real interrupted write would give it.
        const ClaimedTemporaryFolder unfinished = ClaimedTemporaryFolder::makeUnique(
            folder, ClaimedAtomicFile::folderPrefix(folder + QStringLiteral("/events.json")));
        // The content is cut off in the middle. If it were taken for the queue, the event stored
        // before would be lost.
        writeFile(unfinished.path() + QStringLiteral("/events.json"), "[{\"half");
    }
    for (const char *name : {"events.json.a1B2c3", "events.json.unreadable", "notes.txt"})
        writeFile(folder + QLatin1Char('/') + QString::fromLatin1(name), "keep");
    MonitoringEventQueue queue(folder);
    // Sorting by name gives a fixed order to compare with, and folders are listed too, so a
    // surviving leftover folder would fail the test.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList {QStringLiteral("events.json"), QStringLiteral("events.json.a1B2c3"),
            QStringLiteral("events.json.unreadable"), QStringLiteral("notes.txt")}));
    EXPECT_EQ(queue.events(), QList<QueuedMonitoringEvent> {event});
}

TEST(MonitoringEventQueueFile, AnUnreadableQueueIsSetAsideNotEmptied)
{
    // The samples are cut-off JSON, an object in place of a list, a number where a property needs
    // text, an unknown kind, and an empty file. One bad entry makes the whole file unreadable; it
    // is not skipped.
    const std::vector<QByteArray> damaged {
        QByteArrayLiteral("[{\"uuid\":\"1\",\"event\":\"feature_used\""),
        QByteArrayLiteral("{\"not\":\"a list\"}"),
        QByteArrayLiteral("[{\"uuid\":\"1\",\"event\":\"feature_used\",\"properties\":{\"feature\":7},\"timestamp\":"
                          "\"t\",\"kind\":\"usage\"}]"),
        QByteArrayLiteral(
            "[{\"uuid\":\"1\",\"event\":\"feature_used\",\"properties\":{},\"timestamp\":\"t\",\"kind\":\"other\"}]"),
        QByteArray(),
    };
    for (const QByteArray &bytes : damaged) {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("Monitoring"));
        writeFile(folder + QStringLiteral("/events.json"), bytes);
        // An earlier set-aside file already holds the plain name. The new one must take the next
        // free name, ending in "-2", and leave the earlier one untouched.
        writeFile(folder + QStringLiteral("/events.json.unreadable"), "earlier");
        MonitoringEventQueue queue(folder);
        EXPECT_EQ(queue.count(), 0);
        ASSERT_TRUE(queue.setAsidePath().has_value());
        EXPECT_EQ(*queue.setAsidePath(), folder + QStringLiteral("/events.json.unreadable-2"));
        EXPECT_EQ(readFile(*queue.setAsidePath()), bytes);
        EXPECT_EQ(readFile(folder + QStringLiteral("/events.json.unreadable")), QByteArray("earlier"));
        QueuedMonitoringEvent event {QStringLiteral("u"), QStringLiteral("feature_used"), feature("signing"),
            QStringLiteral("t"), MonitoringEventKind::usage};
        // After the damaged file has been moved away, the queue starts empty and accepts events
        // again.
        EXPECT_TRUE(queue.append(event));
        EXPECT_EQ(queue.count(), 1);
    }
}

TEST(MonitoringConfigurationFile, ReadsTokenHostAndVersionFromInfoPlist)
{
    // The default property list holds no token, so a client built from it would stay disabled, as
    // in the consent test, though the version is still known.
    const MonitoringConfiguration shipped = MonitoringConfiguration::fromInfoPlist();
    EXPECT_TRUE(shipped.projectToken.isEmpty());
    EXPECT_FALSE(shipped.isConfigured());
    EXPECT_FALSE(shipped.appVersion.isEmpty());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Info.plist"));
    // The token has spaces around it, which must be trimmed. The host ends in a slash, and the
    // batch address must not get a second one. The two version keys combine to "2.3 (77)".
    writeFile(path,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>PostHogProjectToken</key><string> phc_abc </string>"
        "<key>PostHogHost</key><string>https://eu.i.example.com/</string>"
        "<key>CFBundleShortVersionString</key><string>2.3</string><key>CFBundleVersion</key><string>77</string>"
        "</dict></plist>");
    const MonitoringConfiguration configuration = MonitoringConfiguration::fromInfoPlist(path);
    EXPECT_EQ(configuration.projectToken, QStringLiteral("phc_abc"));
    EXPECT_TRUE(configuration.isConfigured());
    EXPECT_EQ(configuration.batchURL(), QUrl(QStringLiteral("https://eu.i.example.com/batch/")));
    EXPECT_EQ(configuration.appVersion, QStringLiteral("2.3 (77)"));
    // A missing file gives an unconfigured result and not an error.
    EXPECT_FALSE(
        MonitoringConfiguration::fromInfoPlist(folder.filePath(QStringLiteral("missing.plist"))).isConfigured());
}
