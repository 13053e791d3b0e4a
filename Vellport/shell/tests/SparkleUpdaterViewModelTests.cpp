#include "AwaitTask.h"
#include "FeedUpdaterController.h"
#include "LoopbackHttpServer.h"
#include "QtPrinters.h"
#include "ShellTestSupport.h"
#include "SparkleUpdaterViewModel.h"
#include "analytics/MonitoringRecorder.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// Takes the place of the real updater, so a handover is counted and nothing is checked. The flag
// is whatever the model passed to makeController, which lets a test read back whether the model
// decided to start its updater.
class RecordingController : public UpdaterController
{
public:
    explicit RecordingController(bool start)
        : m_started(start)
    {
    }
    bool isStarted() const override { return m_started; }
    bool canCheckForUpdates() const override { return m_started; }
    void checkForUpdates() override { ++checks; }
    // Stays 0 when the model settles a check by itself with an alert, and becomes 1 after one
    // handover.
    int checks = 0;

private:
    bool m_started;
};

// Flattens each monitoring call into one text line in call order, so a single list comparison
// checks the kind of event, its build, the order and that nothing else was reported.
class RecordingRecorder : public MonitoringRecorder
{
public:
    QStringList events;
    void updateStarted(const QString &targetBuild) override { events.append(QStringLiteral("started ") + targetBuild); }
    void updateDownloaded(const QString &targetBuild) override
    {
        events.append(QStringLiteral("downloaded ") + targetBuild);
    }
    void updateFinished(bool cancelled, std::exception_ptr error) override
    {
        // A cancellation may still carry an error: with code 4007 the line reads "cancelled 4007",
        // and with a null error just "cancelled".
        QString line = cancelled ? QStringLiteral("cancelled") : QStringLiteral("failed");
        if (error) {
            // An exception_ptr gives no direct access to its object, so it is rethrown here to
            // read the code. Only VellportError is caught; an exception of another type would
            // leave this method.
            try {
                std::rethrow_exception(error);
            } catch (const VellportError &e) {
                line += QStringLiteral(" %1").arg(e.code());
            }
        }
        events.append(line);
    }
};

struct Alert
{
    QString title;
    QString text;
    QStringList buttons;
    // Handed out by the presenter. A test passes it to AlertPresenter::answer() to press a button
    // of this alert.
    int id = 0;
};

// Describes a packaged program with an identifier, so the model accepts it for updates. Tests then
// spoil a single field to see the effect of that field alone.
ApplicationBundle installedBundle(const QString &feed)
{
    ApplicationBundle bundle;
    bundle.isPackaged = true;
    bundle.bundleIdentifier = QStringLiteral("com.vellport.Vellport");
    bundle.shortVersion = QStringLiteral("0.1.0");
    bundle.version = QStringLiteral("7");
    bundle.feedURL = feed;
    return bundle;
}

// Member order matters. The model is declared last and so destroyed first, while the network,
// clock, alerts and log list that its environment refers to still exist. The lambdas capture this,
// so a fixture has to stay at the address where it was built.
struct UpdaterFixture
{
    QNetworkAccessManager network;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RecordingWindows windows;
    AlertPresenter alerts {&windows};
    std::shared_ptr<RecordingRecorder> recorder = std::make_shared<RecordingRecorder>();
    // Not owned. The factory lambda sets it and gives the owning pointer to its caller, so it may
    // be used only while that owner keeps the controller alive.
    RecordingController *controller = nullptr;
    QStringList logLines;
    QList<Alert> shown;
    std::unique_ptr<SparkleUpdaterViewModel> model;

    explicit UpdaterFixture(ApplicationBundle bundle)
    {
        // Connected before the model is built, so an alert raised as early as its constructor
        // would be recorded as well.
        QObject::connect(&alerts, &AlertPresenter::alertRequested,
            [this](int id, const QString &title, const QString &text, const QStringList &buttons, QWindow *) {
                shown.append(Alert {title, text, buttons, id});
            });
        SparkleUpdaterViewModel::Environment environment;
        environment.bundle = std::move(bundle);
        environment.network = &network;
        environment.clock = clock;
        environment.alerts = &alerts;
        environment.recorder = [this] { return std::static_pointer_cast<MonitoringRecorder>(recorder); };
        environment.makeController = [this](bool start, UpdaterDelegate *) {
            auto made = std::make_unique<RecordingController>(start);
            // The raw pointer is taken before the return moves ownership out of the lambda;
            // afterwards made would be empty.
            controller = made.get();
            return made;
        };
        environment.log = [this](const QString &line) { logLines.append(line); };
        model = std::make_unique<SparkleUpdaterViewModel>(environment);
    }

    // Presses "Check for Updates…" and waits until the pre-check has an outcome.
    void check()
    {
        QSignalSpy checking(model.get(), &SparkleUpdaterViewModel::isCheckingForUpdatesChanged);
        model->checkForUpdates();
        // The flag is tested before each wait, because a check that ended inside checkForUpdates()
        // sends no further signal and wait() would sit out its full time. A wait that times out
        // ends the loop too, so a stuck probe shows up as a failed expectation and not as a hang.
        while (model->isCheckingForUpdates() && checking.wait(kHangGuardMs)) { }
    }
};

// Asks the system for a free port by binding to port 0, notes the number and closes the listener
// again. A later connection is refused as long as no other program has taken the port in between.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace

// The feed points at a live local server, so the empty request list shows that the model stopped
// before the probe and not merely that there was nowhere to send it. No wait is needed, as the
// alert is raised within the call.
TEST(OwnUpdateCheck, ADevelopmentBuildExplainsAndSendsNothing)
{
    LoopbackHttpServer server;
    ApplicationBundle bundle = installedBundle(server.url(QStringLiteral("/appcast.xml")).toString());
    bundle.isPackaged = false;
    UpdaterFixture fixture(bundle);
    EXPECT_FALSE(fixture.controller->isStarted());
    EXPECT_FALSE(fixture.model->canCheckForUpdates());
    fixture.model->checkForUpdates();
    EXPECT_FALSE(fixture.model->isCheckingForUpdates());
    ASSERT_EQ(fixture.shown.size(), 1);
    EXPECT_EQ(fixture.shown[0].title, QStringLiteral("Updates Unavailable in Development"));
    EXPECT_EQ(fixture.shown[0].text,
        QStringLiteral("Automatic updates require Vellport to be running from a packaged application bundle (.app).\n\n"
                       "In Xcode Debug and development builds, Sparkle updater background agents are disabled."));
    EXPECT_EQ(fixture.windows.activations, 1);
    EXPECT_TRUE(server.requests().empty());

    // An installed program without an identifier is no better.
    ApplicationBundle unnamed = installedBundle(server.url().toString());
    // isPackaged stays true here, so the missing identifier alone leads to the same alert.
    unnamed.bundleIdentifier.clear();
    UpdaterFixture second(unnamed);
    second.model->checkForUpdates();
    ASSERT_EQ(second.shown.size(), 1);
    EXPECT_EQ(second.shown[0].title, QStringLiteral("Updates Unavailable in Development"));
}

TEST(OwnUpdateCheck, TheFeedAddressComesFromTheInfoPlistElseTheBuiltInOne)
{
    // The temporary fixture lives until the end of the full expression, long enough for its model
    // to be asked for the address.
    EXPECT_EQ(UpdaterFixture(installedBundle(QString())).model->feedURLString(),
        QStringLiteral("https://vellport.app/downloads/appcast.xml"));
    EXPECT_EQ(UpdaterFixture(installedBundle(QStringLiteral("https://example.org/feed.xml")))
                  .model->feedURLStringForUpdater(),
        QStringLiteral("https://example.org/feed.xml"));
    const QUrl builtIn(SparkleUpdaterViewModel::defaultFeedURL());
    EXPECT_EQ(builtIn.scheme(), QStringLiteral("https"));
    EXPECT_EQ(builtIn.path(), QStringLiteral("/downloads/appcast.xml"));
}

// Only an http or https address with a host is probed; anything else is reported as not configured.
TEST(OwnUpdateCheck, AFeedThatIsNoWebAddressIsNotConfigured)
{
    // The addresses fail for different reasons: a scheme other than http or https, https without a
    // host, a relative path without a scheme, and a host containing a space. Each is turned down
    // before any request, so the outcome can be read straight after the call.
    for (const QString &feed : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://example.org/appcast.xml"),
             QStringLiteral("https://"), QStringLiteral("appcast.xml"), QStringLiteral("javascript:alert(1)"),
             QStringLiteral("http://exa mple.org/x")}) {
        SCOPED_TRACE(feed.toStdString());
        UpdaterFixture fixture(installedBundle(feed));
        fixture.model->checkForUpdates();
        EXPECT_FALSE(fixture.model->isCheckingForUpdates());
        ASSERT_EQ(fixture.shown.size(), 1);
        EXPECT_EQ(fixture.shown[0].title, QStringLiteral("Update Feed Not Configured"));
        EXPECT_EQ(fixture.shown[0].text, QStringLiteral("No valid SUFeedURL was found in Vellport's Info.plist."));
        EXPECT_EQ(fixture.controller->checks, 0);
    }
}

// Among these answers only 404 ends the check with an alert. The others prove less about the feed:
// a 405, for instance, can come from a server that rejects HEAD but would serve the same address
// to GET. So the updater makes its own check and no alert is shown.
TEST(OwnUpdateCheck, TheHeadProbeAnswerDecidesBetweenAnAlertAndTheUpdaterCheck)
{
    struct Case
    {
        int status;
        bool handsOver;
    };
    for (const Case c : {Case {404, false}, Case {405, true}, Case {500, true}, Case {200, true}, Case {301, true}}) {
        SCOPED_TRACE(c.status);
        LoopbackHttpServer server;
        // The last field is false for a server that answers. The timeout test sets it to true to
        // keep the probe waiting.
        server.setReply("HEAD", QStringLiteral("/downloads/appcast.xml"), {c.status, {}, {}, false});
        const QString feed = server.url(QStringLiteral("/downloads/appcast.xml")).toString();
        UpdaterFixture fixture(installedBundle(feed));
        // A separate spy is needed because the one inside check() is gone when that method
        // returns. It has to exist before the check starts, or the first of the two changes would
        // be missed.
        QSignalSpy checking(fixture.model.get(), &SparkleUpdaterViewModel::isCheckingForUpdatesChanged);
        fixture.check();
        EXPECT_EQ(checking.count(), 2); // on, then off once the probe answered
        EXPECT_FALSE(fixture.model->isCheckingForUpdates());
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].method, QByteArray("HEAD"));
        EXPECT_EQ(fixture.controller->checks, c.handsOver ? 1 : 0);
        if (c.handsOver) {
            EXPECT_TRUE(fixture.shown.isEmpty());
        } else {
            ASSERT_EQ(fixture.shown.size(), 1);
            EXPECT_EQ(fixture.shown[0].title, QStringLiteral("Update Feed Not Found (404)"));
            EXPECT_EQ(fixture.shown[0].text,
                QStringLiteral("The update feed at ") + feed
                    + QStringLiteral(
                        " could not be found.\n\nEnsure that your website has been deployed and appcast.xml "
                        "has been published."));
        }
    }
}

TEST(OwnUpdateCheck, AServerThatRefusesTheConnectionIsUnreachable)
{
    // Nothing listens on this port, so the probe fails with a connection error and needs no
    // outside network. The feed is kept in a variable because the alert must quote it in full.
    const QString feed = QStringLiteral("http://127.0.0.1:%1/downloads/appcast.xml").arg(closedPort());
    UpdaterFixture fixture(installedBundle(feed));
    fixture.check();
    EXPECT_EQ(fixture.controller->checks, 0);
    ASSERT_EQ(fixture.shown.size(), 1);
    EXPECT_EQ(fixture.shown[0].title, QStringLiteral("Update Server Unreachable"));
    EXPECT_EQ(fixture.shown[0].text,
        QStringLiteral("Could not reach the update server at:\n") + feed
            + QStringLiteral("\n\nReason: The host '127.0.0.1' could not be resolved.\n\nIf you are running in local "
                             "development, deploy your website/worker to activate automatic updates."));
}

// The errors in the loop must not count as an unreachable server, since that verdict ends the
// check with an alert. A probe that runs out of time, for example, has to end in a handover.
TEST(OwnUpdateCheck, OnlyHostAndConnectionFailuresAreReportedAsUnreachable)
{
    EXPECT_TRUE(SparkleUpdaterViewModel::meansServerUnreachable(QNetworkReply::HostNotFoundError));
    EXPECT_TRUE(SparkleUpdaterViewModel::meansServerUnreachable(QNetworkReply::ConnectionRefusedError));
    for (const auto other : {QNetworkReply::TimeoutError, QNetworkReply::OperationCanceledError,
             QNetworkReply::SslHandshakeFailedError, QNetworkReply::RemoteHostClosedError,
             QNetworkReply::TemporaryNetworkFailureError, QNetworkReply::UnknownNetworkError})
        EXPECT_FALSE(SparkleUpdaterViewModel::meansServerUnreachable(other));
}

// A feed server that never answers: after 4 seconds the updater's own check takes over, without an alert.
TEST(OwnUpdateCheck, AProbeThatTimesOutHandsOverToTheUpdater)
{
    LoopbackHttpServer server;
    server.setReply("HEAD", QStringLiteral("/downloads/appcast.xml"), {200, {}, {}, true});
    UpdaterFixture fixture(installedBundle(server.url(QStringLiteral("/downloads/appcast.xml")).toString()));
    QSignalSpy checking(fixture.model.get(), &SparkleUpdaterViewModel::isCheckingForUpdatesChanged);
    fixture.model->checkForUpdates();
    EXPECT_TRUE(fixture.model->isCheckingForUpdates());
    // The clock may move only once the probe is at the server, so that the time measured belongs
    // to a request under way.
    ASSERT_TRUE(waitUntil([&] { return !server.requests().empty(); }));
    // 3 seconds is still below the limit of 4. Running the event loop gives a timeout that came
    // too early the chance to show itself before the flag is tested.
    fixture.clock->advance(3);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fixture.model->isCheckingForUpdates());
    // 3 + 1 = 4 reaches the limit exactly. The fixture's check() could not be used here, because
    // it waits without moving the manual clock and the timeout would not come.
    fixture.clock->advance(1);
    while (fixture.model->isCheckingForUpdates() && checking.wait(kHangGuardMs)) { }
    EXPECT_EQ(fixture.controller->checks, 1);
    EXPECT_TRUE(fixture.shown.isEmpty());
}

// Four aborts give four log lines but only two reports. In the updater's own domain, 1001 just
// means that there is no newer build and is not reported, 4007 counts as cancelled and 2001 as
// failed. The code -1001 from the foreign domain is logged only.
TEST(OwnUpdaterDelegate, AbortsAreLoggedAndOnlyRealFailuresReported)
{
    UpdaterFixture fixture(installedBundle(QString()));
    const QString domain = UpdaterError::updaterErrorDomain();
    fixture.model->updaterDidAbortWithError({domain, 1001, QStringLiteral("You are up to date.")});
    fixture.model->updaterDidAbortWithError({domain, 4007, QStringLiteral("Installation cancelled.")});
    fixture.model->updaterDidAbortWithError({domain, 2001, QStringLiteral("Feed unavailable.")});
    fixture.model->updaterDidAbortWithError({QStringLiteral("NSURLErrorDomain"), -1001, QStringLiteral("Timed out.")});
    // Lets reports that are queued for the event loop reach the recorder before its list is
    // compared.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(
        fixture.recorder->events, (QStringList {QStringLiteral("cancelled 4007"), QStringLiteral("failed 2001")}));
    EXPECT_EQ(fixture.logLines,
        (QStringList {QStringLiteral("[Vellport Sparkle] Update check aborted: You are up to date."),
            QStringLiteral("[Vellport Sparkle] Update check aborted: Installation cancelled."),
            QStringLiteral("[Vellport Sparkle] Update check aborted: Feed unavailable."),
            QStringLiteral("[Vellport Sparkle] Update check aborted: Timed out.")}));
}

TEST(OwnUpdaterDelegate, DownloadsAreMarkedAndTheUsersChoiceReported)
{
    UpdaterFixture fixture(installedBundle(QString()));
    QNetworkRequest request(QUrl(QStringLiteral("https://vellport.app/downloads/Vellport.dmg")));
    // The request is passed by reference and gains its marking headers in this call.
    fixture.model->updaterWillDownloadUpdate(QStringLiteral("0.2.0\r\nX-Injected: 1"), request);
    EXPECT_EQ(request.rawHeader("X-Vellport-Download-Source"), QByteArray("sparkle"));
    // A line break would end an HTTP header, so carriage return and line feed are dropped from the
    // value and the rest closes up. The recorder still receives the build text unchanged, as the
    // comparison below shows.
    EXPECT_EQ(request.rawHeader("X-Vellport-Download-Build"), QByteArray("0.2.0X-Injected: 1"));
    fixture.model->updaterDidDownloadUpdate(QStringLiteral("0.2.0"));
    // The three choices together add one line to the events. It is "cancelled" without a code,
    // because no error goes with it.
    fixture.model->updaterUserDidMakeChoice(UpdateChoice::install, QStringLiteral("0.2.0"));
    fixture.model->updaterUserDidMakeChoice(UpdateChoice::dismiss, QStringLiteral("0.2.0"));
    fixture.model->updaterUserDidMakeChoice(UpdateChoice::skip, QStringLiteral("0.2.0"));
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.recorder->events,
        (QStringList {QStringLiteral("started 0.2.0\r\nX-Injected: 1"), QStringLiteral("downloaded 0.2.0"),
            QStringLiteral("cancelled")}));
}

// Each new model takes over the shared reference when it is constructed.
TEST(OwnUpdaterModel, TheSharedReferenceFollowsTheNewestLiveModel)
{
    {
        UpdaterFixture first(installedBundle(QString()));
        EXPECT_EQ(SparkleUpdaterViewModel::shared(), first.model.get());
        {
            UpdaterFixture second(installedBundle(QString()));
            EXPECT_EQ(SparkleUpdaterViewModel::shared(), second.model.get());
        }
        // The first model is still alive here. Destroying the newer one clears the reference and
        // does not give it back to the older one, so callers have to expect null even while a
        // model exists.
        EXPECT_EQ(SparkleUpdaterViewModel::shared(), nullptr);
    }
    EXPECT_EQ(SparkleUpdaterViewModel::shared(), nullptr);
}

namespace {

// Builds a feed with one item per build, in the order given; build 12 gets the short version
// 0.12.0. An empty list yields a well-formed feed without items. The text goes into the XML
// unescaped, so builds must be free of markup characters.
QByteArray feedWith(const QStringList &builds)
{
    QByteArray xml
        = "<?xml version=\"1.0\"?><rss version=\"2.0\" "
          "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><title>Vellport</title>";
    for (const QString &build : builds) {
        xml += "<item><title>Version " + build.toUtf8() + "</title><sparkle:version>" + build.toUtf8()
            + "</sparkle:version><sparkle:shortVersionString>0." + build.toUtf8()
            + ".0</sparkle:shortVersionString><enclosure url=\"https://vellport.app/downloads/Vellport.dmg\" "
              "length=\"1\" "
              "type=\"application/octet-stream\"/></item>";
    }
    return xml + "</channel></rss>";
}

// The fixture is itself the delegate and passes this to the controller. The controller is declared
// last and so destroyed first, before the lists and the presenter that its callbacks use.
struct FeedUpdaterFixture : UpdaterDelegate
{
    LoopbackHttpServer server;
    QNetworkAccessManager network;
    RecordingWindows windows;
    AlertPresenter alerts {&windows};
    QList<Alert> shown;
    QList<UpdaterError> aborts;
    QList<QPair<UpdateChoice, QString>> choices;
    QList<QUrl> opened;
    // Initialised from the server, which must therefore be declared above it. The controller asks
    // for the address when a check runs, so a test can still change it after construction.
    QString feed = server.url(QStringLiteral("/downloads/appcast.xml")).toString();
    std::unique_ptr<FeedUpdaterController> controller;

    explicit FeedUpdaterFixture(bool start = true)
    {
        QObject::connect(&alerts, &AlertPresenter::alertRequested,
            [this](int id, const QString &title, const QString &text, const QStringList &buttons, QWindow *) {
                shown.append(Alert {title, text, buttons, id});
            });
        FeedUpdaterController::Environment environment;
        environment.currentShortVersion = QStringLiteral("0.7.0");
        environment.currentBuild = QStringLiteral("7");
        environment.network = &network;
        environment.alerts = &alerts;
        // Returns true as a browser launch that worked would, while only noting the address, so no
        // browser opens during the tests.
        environment.openURL = [this](const QUrl &url) {
            opened.append(url);
            return true;
        };
        controller = std::make_unique<FeedUpdaterController>(start, this, environment);
    }

    QString feedURLStringForUpdater() override { return feed; }
    void updaterDidAbortWithError(const UpdaterError &error) override { aborts.append(error); }
    void updaterWillDownloadUpdate(const QString &, QNetworkRequest &) override
    {
        // Fails the running test on any call, because choosing to install only opens a web page
        // here.
        ADD_FAILURE() << "downloads nothing";
    }
    void updaterDidDownloadUpdate(const QString &) override { ADD_FAILURE() << "downloads nothing"; }
    void updaterUserDidMakeChoice(UpdateChoice choice, const QString &version) override
    {
        choices.append({choice, version});
    }
};

} // namespace

TEST(OwnUpdaterCheck, ANewerBuildIsOfferedAndItsPageOpenedInTheBrowser)
{
    FeedUpdaterFixture fixture;
    // The newest build stands in the middle, so neither the first nor the last item will do.
    // Comparing as text would rank "9" above "12"; only a comparison by number offers 12 to
    // someone who has 7.
    fixture.server.setReply("GET", QStringLiteral("/downloads/appcast.xml"),
        {200, feedWith({QStringLiteral("6"), QStringLiteral("12"), QStringLiteral("9")}), {}, false});
    // The task finishes once the alert is up and does not wait for the user. The choice arrives
    // later through the button's callback, which is why another check is already possible while
    // the alert is open.
    auto check = fixture.controller->runCheck();
    awaitTask(std::move(check));
    EXPECT_TRUE(fixture.controller->canCheckForUpdates());
    ASSERT_EQ(fixture.shown.size(), 1);
    EXPECT_EQ(fixture.shown[0].title, QStringLiteral("A New Version of Vellport Is Available"));
    EXPECT_EQ(fixture.shown[0].text,
        QStringLiteral("Vellport 0.12.0 is available; you have 0.7.0. Open the download page to get it."));
    EXPECT_EQ(fixture.shown[0].buttons.size(), 3);
    EXPECT_TRUE(fixture.aborts.isEmpty());

    // Button 0 is the install choice. The callback runs inside answer(), so the results can be
    // read at once.
    fixture.alerts.answer(fixture.shown[0].id, 0);
    ASSERT_EQ(fixture.choices.size(), 1);
    EXPECT_EQ(fixture.choices[0].first, UpdateChoice::install);
    EXPECT_EQ(fixture.choices[0].second, QStringLiteral("12"));
    EXPECT_EQ(fixture.opened, QList<QUrl> {fixture.server.url(QStringLiteral("/"))});
    // Only the feed was fetched: nothing is downloaded.
    EXPECT_EQ(fixture.server.requests().size(), 1u);
}

TEST(OwnUpdaterCheck, SkippingOrPostponingReportsTheChoice)
{
    // The pairs fix the button order of the alert: index 1 skips and index 2 postpones. Build 8 is
    // just above the installed 7, enough to be offered.
    for (const auto &[button, choice] : {std::pair {1, UpdateChoice::skip}, std::pair {2, UpdateChoice::dismiss}}) {
        FeedUpdaterFixture fixture;
        fixture.server.setReply(
            "GET", QStringLiteral("/downloads/appcast.xml"), {200, feedWith({QStringLiteral("8")}), {}, false});
        auto check = fixture.controller->runCheck();
        awaitTask(std::move(check));
        ASSERT_EQ(fixture.shown.size(), 1);
        fixture.alerts.answer(fixture.shown[0].id, button);
        ASSERT_EQ(fixture.choices.size(), 1);
        EXPECT_EQ(fixture.choices[0].first, choice);
        EXPECT_TRUE(fixture.opened.isEmpty());
    }
}

// Each outcome has its own code. A highest build of 7 equals the installed one and is not newer,
// so it gives 1001, as does a feed without items. Status 500 gives 2001, and a 200 answer whose
// body is no feed gives 1000.
TEST(OwnUpdaterCheck, NoNewerBuildOrABadFeedAbortsWithAMessage)
{
    struct Case
    {
        const char *name;
        LoopbackHttpServer::Reply reply;
        int code;
    };
    const std::vector<Case> cases {
        {"same build", {200, feedWith({QStringLiteral("7"), QStringLiteral("3")}), {}, false}, 1001},
        {"empty feed", {200, feedWith({}), {}, false}, 1001},
        {"server error", {500, "down", {}, false}, 2001},
        {"not a feed", {200, "<html></html>", {}, false}, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FeedUpdaterFixture fixture;
        fixture.server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), c.reply);
        auto check = fixture.controller->runCheck();
        awaitTask(std::move(check));
        ASSERT_EQ(fixture.aborts.size(), 1);
        EXPECT_EQ(fixture.aborts[0].domain, UpdaterError::updaterErrorDomain());
        EXPECT_EQ(fixture.aborts[0].code, c.code);
        ASSERT_EQ(fixture.shown.size(), 1);
        // The user and the delegate get the same wording.
        EXPECT_EQ(fixture.shown[0].text, fixture.aborts[0].description);
        // A failed check must release the updater, or no later check could start.
        EXPECT_TRUE(fixture.controller->canCheckForUpdates());
    }
}

TEST(OwnUpdaterCheck, ANotStartedUpdaterOrAFeedThatIsNoWebAddressFetchesNothing)
{
    // The task still completes when the updater was not started, so awaiting it returns although
    // there was neither a request nor an alert.
    FeedUpdaterFixture notStarted(false);
    auto idle = notStarted.controller->runCheck();
    awaitTask(std::move(idle));
    EXPECT_TRUE(notStarted.server.requests().empty());
    EXPECT_TRUE(notStarted.shown.isEmpty());

    FeedUpdaterFixture local;
    // This updater is started, so the scheme alone stops the check. It ends with one abort before
    // any request is sent.
    local.feed = QStringLiteral("file:///etc/passwd");
    auto check = local.controller->runCheck();
    awaitTask(std::move(check));
    EXPECT_TRUE(local.server.requests().empty());
    ASSERT_EQ(local.aborts.size(), 1);
}

// The file name, the downloads folder and the query all fall away. Both examples end at the root
// of the site, whether the feed lies in the folder or directly at the top.
TEST(OwnUpdaterCheck, TheDownloadPageIsTheSiteAboveTheFeedFolder)
{
    EXPECT_EQ(FeedUpdaterController::downloadPage(QUrl(QStringLiteral("https://vellport.app/downloads/appcast.xml"))),
        QUrl(QStringLiteral("https://vellport.app/")));
    EXPECT_EQ(FeedUpdaterController::downloadPage(QUrl(QStringLiteral("https://example.org/appcast.xml?x=1"))),
        QUrl(QStringLiteral("https://example.org/")));
}

TEST(ShellAlerts, AnAlertGoesOnTheKeyWindowUnlessItShowsASheet)
{
    RecordingWindows windows;
    AlertPresenter alerts(&windows);
    QWindow window;
    EXPECT_EQ(alerts.showAlert(QStringLiteral("T"), QStringLiteral("x")).sheetWindow, nullptr); // no window
    windows.window = &window;
    EXPECT_EQ(alerts.showAlert(QStringLiteral("T"), QStringLiteral("x")).sheetWindow, &window);
    // A window that already shows a sheet is passed over, and the alert stands alone as if there
    // were no window.
    windows.windowShowsSheet = true;
    EXPECT_EQ(alerts.showAlert(QStringLiteral("T"), QStringLiteral("x")).sheetWindow, nullptr);
    // Each of the three alerts brought the program forward once, with or without a sheet. The
    // count is read before present() is called below.
    EXPECT_EQ(windows.activations, 3);

    // -1 matches no button, so it would reveal a callback that was not called.
    int answered = -1;
    const auto presentation = alerts.present({QStringLiteral("T"), QStringLiteral("x"),
        {QStringLiteral("A"), QStringLiteral("B")}, [&](int button) { answered = button; }});
    alerts.answer(presentation.alertID, 1);
    // If the callback were still registered, this second answer would change the result from 1 to
    // 0.
    alerts.answer(presentation.alertID, 0); // answered once only
    EXPECT_EQ(answered, 1);
}
