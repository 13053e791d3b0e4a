/*
 * Tests the consent model in four settings: over in-memory defaults, against a loopback HTTP
 * service, after the real crash of a child process, and under QML views. ModelFixture supplies the
 * surroundings for a model in this process and merely notes the folders for which crash handlers
 * were asked. CrashedRun joins two runs through one home folder: the child leaves its report
 * there, and the model from nextStart() sends or drops it. What went out is read back from the
 * loopback server's requests, so the tests flush the client before they look.
 */
#include "AwaitTask.h"
#include "CanvasScreenshotSupport.h"
#include "LoopbackHttpServer.h"
#include "MonitoringSettingsViewModel.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "VellportQmlModules.h"
#include "WindowScreenshot.h"
#include "analytics/MonitoringEventQueue.h"
#include "foundation/ManualClock.h"
#include "foundation/SettingsUserDefaults.h"

#include <QCoroProcess>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Surroundings for one model. The installer made by environment() captures this fixture, so the
// fixture has to outlive the model; the tests declare it first for that reason.
struct ModelFixture
{
    QTemporaryDir home;
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(740000000.0);
    QStringList installs; // folders the crash handlers were installed for
    // What the installer returns, and so what the model takes as the outcome of the installation.
    bool installSucceeds = true;

    // The default arguments give a configured model; an empty token gives an unconfigured one. The
    // transport stays null, so the model makes its own HTTP transport for the host, and tests that
    // look at uploads pass the loopback server's address.
    MonitoringSettingsViewModel::Environment environment(
        const QUrl &host = QUrl(QStringLiteral("http://127.0.0.1:9")), QString token = QStringLiteral("phc_token"))
    {
        MonitoringSettingsViewModel::Environment environment;
        environment.defaults = defaults;
        environment.homeDirectory = home.path();
        environment.monitoringFolder = monitoringFolder();
        environment.configuration = {token, host, QStringLiteral("1.0 (1)")};
        environment.clock = clock;
        // Notes the folder and installs nothing, so the test process keeps its own signal
        // handling.
        environment.installCrashHandlers = [this](const QString &folder, const QString &) {
            installs.append(folder);
            return installSucceeds;
        };
        return environment;
    }
    QString monitoringFolder() const { return home.filePath(QStringLiteral("Application Support/Monitoring")); }
};

// Joins the "batch" arrays of all requests so far into one list: two requests with one and two
// events give three entries. A body that is no JSON object, or has no batch, adds nothing, because
// Qt answers with empty values.
QList<QJsonObject> uploadedEvents(const LoopbackHttpServer &server)
{
    QList<QJsonObject> events;
    for (const LoopbackHttpServer::Request &request : server.requests()) {
        for (const QJsonValue &event :
            QJsonDocument::fromJson(request.body).object().value(QStringLiteral("batch")).toArray())
            events.append(event.toObject());
    }
    return events;
}

// Waits at most kHangGuardMs and drops the result of the wait, so the caller has to look at the
// exit status itself, as crash() does. The process must live until the task is done.
QCoro::Task<void> finished(QProcess *process)
{
    auto waiting = qCoro(process).waitForFinished(std::chrono::milliseconds(kHangGuardMs));
    co_await waiting;
}

} // namespace

// Follows a consent from the setter to the stored key, the client and the recorder. start() is not
// called: the setters alone have to reach all of them.
TEST(MonitoringConsent, ConsentIsStoredUnderMonitoringKeys)
{
    ModelFixture f;
    MonitoringSettingsViewModel model(f.environment());
    QSignalSpy usage(&model, &MonitoringSettingsViewModel::shareUsageChanged);
    EXPECT_FALSE(model.shareUsage());
    EXPECT_FALSE(model.shareCrashes());
    model.setShareUsage(true);
    // The same value again changes nothing, so the count below stays at one signal.
    model.setShareUsage(true);
    model.setShareCrashes(true);
    EXPECT_EQ(usage.count(), 1);
    EXPECT_TRUE(f.defaults->boolValue(QStringLiteral("monitoring.shareUsage")));
    EXPECT_TRUE(f.defaults->boolValue(QStringLiteral("monitoring.shareCrashes")));
    EXPECT_TRUE(model.client()->isEnabled());
    EXPECT_TRUE(model.recorder()->isEnabled());

    // Withdrawing the usage consent stops recording and forgets what was followed.
    model.recorder()->updateStarted(QStringLiteral("5"));
    // Asserted first, because the later check that the key is gone would prove nothing had it
    // never been written.
    ASSERT_TRUE(f.defaults->contains(QStringLiteral("monitoring.updateID")));
    model.setShareUsage(false);
    EXPECT_FALSE(model.recorder()->isEnabled());
    EXPECT_FALSE(f.defaults->contains(QStringLiteral("monitoring.updateID")));
    // No event from the time of the consent may stay queued, or it could go out after the
    // withdrawal.
    EXPECT_EQ(model.client()->queue()->count(), 0);
}

TEST(MonitoringConsent, InvitationShowsOnlyWhenItMayAndRemembersItsDismissal)
{
    struct Case
    {
        const char *name;
        bool preview;
        QString token;
        bool usage;
        bool crashes;
        bool dismissed;
        bool shows;
    };
    // The first row is the one that shows the invitation; each other row changes a single
    // condition against it, so the name printed on failure points to the condition that was not
    // respected.
    const std::vector<Case> cases {
        {"first time", false, QStringLiteral("phc"), false, false, false, true},
        {"preview", true, QStringLiteral("phc"), false, false, false, false},
        {"not configured", false, QString(), false, false, false, false},
        {"usage on", false, QStringLiteral("phc"), true, false, false, false},
        {"crashes on", false, QStringLiteral("phc"), false, true, false, false},
        {"dismissed before", false, QStringLiteral("phc"), false, false, true, false},
    };
    for (const Case &c : cases) {
        // A new fixture for each row, since the consents and the dismissal live in its defaults
        // and would carry over.
        ModelFixture f;
        f.defaults->setValue(QStringLiteral("monitoring.shareUsage"), c.usage);
        f.defaults->setValue(QStringLiteral("monitoring.shareCrashes"), c.crashes);
        // Written for the dismissed row alone, so the other rows also cover a key that was never
        // stored, which has to read as false.
        if (c.dismissed)
            f.defaults->setValue(QStringLiteral("monitoring.consentInvitationDismissed"), true);
        auto environment = f.environment(QUrl(QStringLiteral("http://127.0.0.1:9")), c.token);
        environment.isPreview = c.preview;
        MonitoringSettingsViewModel model(environment);
        model.presentConsentInvitationIfNeeded();
        EXPECT_EQ(model.showingConsentInvitation(), c.shows) << c.name;
    }

    ModelFixture f;
    MonitoringSettingsViewModel model(f.environment());
    QSignalSpy showing(&model, &MonitoringSettingsViewModel::showingConsentInvitationChanged);
    model.presentConsentInvitationIfNeeded();
    // The invitation is already showing, so the second request sends no second signal.
    model.presentConsentInvitationIfNeeded();
    EXPECT_EQ(showing.count(), 1);
    // The sheet closes (its binding writes false): that is the dismissal.
    model.setShowingConsentInvitation(false);
    EXPECT_TRUE(f.defaults->boolValue(QStringLiteral("monitoring.consentInvitationDismissed")));
    // Both consents are still off and reporting is configured, so the stored dismissal alone keeps
    // the invitation away.
    model.presentConsentInvitationIfNeeded();
    EXPECT_FALSE(model.showingConsentInvitation());
}

TEST(MonitoringConsent, NoticeTellsAboutAMissingConfigurationOrAPendingRestart)
{
    {
        ModelFixture f;
        // The empty token makes the configuration count as missing, and the notice has to say so
        // even before start().
        MonitoringSettingsViewModel model(f.environment(QUrl(QStringLiteral("http://127.0.0.1:9")), QString()));
        EXPECT_FALSE(model.isReportingConfigured());
        EXPECT_EQ(model.notice(), QStringLiteral("Reporting unavailable in this build"));
        model.start();
        EXPECT_TRUE(f.installs.isEmpty());
    }
    ModelFixture f;
    MonitoringSettingsViewModel model(f.environment());
    model.start();
    // Crash reports were off at the start, so the installer was not called. The restart hint
    // checked below rests on this.
    EXPECT_TRUE(f.installs.isEmpty());
    EXPECT_TRUE(model.notice().isEmpty());
    // The spies are made after start(), so they count the consent changes alone.
    QSignalSpy restart(&model, &MonitoringSettingsViewModel::crashReportingNeedsRestartChanged);
    QSignalSpy notice(&model, &MonitoringSettingsViewModel::noticeChanged);
    // The handlers are installed at start only: allowing crash reports later needs a restart.
    model.setShareCrashes(true);
    EXPECT_TRUE(model.crashReportingNeedsRestart());
    EXPECT_EQ(model.notice(), QStringLiteral("Restart Vellport to start sending crash reports."));
    // The need goes from false to true and the notice from empty to the hint, which makes one
    // signal of each kind.
    EXPECT_EQ(restart.count(), 1);
    EXPECT_EQ(notice.count(), 1);
    // The need depends on the consent as well as on the handlers, so withdrawing the consent takes
    // the hint away without a restart.
    model.setShareCrashes(false);
    EXPECT_FALSE(model.crashReportingNeedsRestart());
    EXPECT_TRUE(model.notice().isEmpty());

    // Allowed before the start: installed, no hint.
    ModelFixture g;
    g.defaults->setValue(QStringLiteral("monitoring.shareCrashes"), true);
    MonitoringSettingsViewModel allowed(g.environment());
    allowed.start();
    allowed.start();
    // Two starts but one entry: the second start() returned before it reached the installer.
    EXPECT_EQ(g.installs, QStringList {g.monitoringFolder()});
    EXPECT_FALSE(allowed.crashReportingNeedsRestart());
}

// The launch is recorded once, with whether a profile file was already there, and goes to the service.
TEST(MonitoringStart, RecordsTheLaunchOnceAndSendsIt)
{
    // One server takes both rounds of the loop, so its events add up: one after the first round,
    // two after the second. That is why the loop looks at the last event.
    LoopbackHttpServer server;
    server.setReply("POST", QStringLiteral("/batch/"), {200, QByteArrayLiteral("{}"), {}, false});
    for (const bool existing : {false, true}) {
        ModelFixture f;
        // start() checks only that the file exists, so an empty list will do as its content.
        if (existing)
            writeFile(f.home.filePath(QStringLiteral(".vellport/profiles.json")), "[]");
        f.defaults->setValue(QStringLiteral("monitoring.shareUsage"), true);
        MonitoringSettingsViewModel model(f.environment(server.url(QStringLiteral("/"))));
        model.start();
        model.start();
        EXPECT_EQ(model.isExistingInstallation(), existing);
        // start() merely asks for sending soon; waiting for the flush makes sure the upload is
        // over before the requests are read.
        EXPECT_TRUE(awaitTask(model.client()->flush()));
        const QList<QJsonObject> events = uploadedEvents(server);
        ASSERT_FALSE(events.isEmpty());
        EXPECT_EQ(events.last().value(QStringLiteral("event")).toString(), QStringLiteral("app_launched"));
        // The property travels as the text "true" or "false". Were it a JSON boolean, toString()
        // would give an empty string and the comparison would fail.
        EXPECT_EQ(events.last()
                      .value(QStringLiteral("properties"))
                      .toObject()
                      .value(QStringLiteral("existing_installation"))
                      .toString(),
            existing ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // Four calls of start() on two models give two launches.
    EXPECT_EQ(uploadedEvents(server).size(), 2);

    // Without consent the launch is not recorded and nothing is sent.
    LoopbackHttpServer silent;
    ModelFixture f;
    MonitoringSettingsViewModel model(f.environment(silent.url(QStringLiteral("/"))));
    model.start();
    EXPECT_TRUE(awaitTask(model.client()->flush()));
    EXPECT_TRUE(silent.requests().empty());
    // Not even a queue file is made, so no launch waits on disk for a consent given later.
    EXPECT_FALSE(QFile::exists(model.client()->queue()->path()));
}

namespace {

// A home folder and a loopback service shared by a run of the crashing child and the start after it. The home
// folder's name and the child's own folder hold the characters a path parser trips over.
struct CrashedRun
{
    LoopbackHttpServer server;
    // Has to stay ahead of the paths below: members are initialised in the order of their
    // declaration, and those paths are built from this one. QTemporaryDir replaces the XXXXXX with
    // random letters.
    QTemporaryDir home {QDir::tempPath() + QStringLiteral("/Zorblat Client (Acme) [QxSecret] XXXXXX")};
    QString ini = home.filePath(QStringLiteral("defaults.ini"));
    QString folder = home.filePath(QStringLiteral("Application Support/Monitoring"));
    QString childProgram = home.filePath(QStringLiteral("Qx Tools (x) [1]/bin/monitoring_crashing_child"));

    CrashedRun()
    {
        // Set before any run, since the child's model already has this service as its host when it
        // starts.
        server.setReply("POST", QStringLiteral("/batch/"), {200, QByteArrayLiteral("{}"), {}, false});
        QDir().mkpath(QFileInfo(childProgram).path());
        QFile::copy(TestPaths::build(QStringLiteral("Vellport/monitoring/monitoring_crashing_child")), childProgram);
    }

    // A link to the child whose name the user chose, next to it.
    QString launcher = home.filePath(QStringLiteral("Qx Tools (x) [1]/Lena Kowalski launcher"));

    // Runs the child with crash reports allowed, by its own path or through the launcher link; true when it
    // crashed.
    bool crash(const char *mode, bool shareUsage, bool throughLauncher = false)
    {
        {
            // The inner block closes the defaults before the child starts, because the child reads
            // the consents from this file in a process of its own.
            SettingsUserDefaults defaults(ini);
            defaults.setValue(QStringLiteral("monitoring.shareUsage"), shareUsage);
            defaults.setValue(QStringLiteral("monitoring.shareCrashes"), true);
            defaults.sync();
        }
        QProcess child;
        // The link is made on first use and kept for later calls. ADD_FAILURE is used because the
        // fatal assertions of GoogleTest work only in functions that return void.
        if (throughLauncher && !QFile::exists(launcher) && !QFile::link(childProgram, launcher))
            ADD_FAILURE() << "could not link " << launcher.toStdString();
        child.start(throughLauncher ? launcher : childProgram,
            {QString::fromLatin1(mode), home.path(), server.url(QStringLiteral("/")).toString()});
        awaitTask(finished(&child));
        // CrashExit means that a signal ended the child. Its own returns, 2 for wrong arguments
        // and 3 for handlers that were not installed, are normal exits, and its error output then
        // tells the reason.
        if (child.exitStatus() != QProcess::CrashExit)
            ADD_FAILURE() << mode << ": " << child.readAllStandardError().constData();
        return child.exitStatus() == QProcess::CrashExit;
    }

    // Both crash tests first expect one file here and later none; the first check proves that the
    // pattern fits the report names, so the empty list means something.
    QStringList reportFiles() const { return QDir(folder).entryList({QStringLiteral("crash-*.report")}, QDir::Files); }

    // The program's next start over the same defaults, folder and service.
    std::unique_ptr<MonitoringSettingsViewModel> nextStart()
    {
        MonitoringSettingsViewModel::Environment environment;
        environment.defaults = std::make_shared<SettingsUserDefaults>(ini);
        environment.homeDirectory = home.path();
        environment.monitoringFolder = folder;
        // The version differs from the one the child sets, so a test can tell which run a report
        // speaks for.
        environment.configuration
            = {QStringLiteral("phc_test_token"), server.url(QStringLiteral("/")), QStringLiteral("9.8.7 (655)")};
        // Claims success without installing anything: the test process must not take on the real
        // handlers.
        environment.installCrashHandlers = [](const QString &, const QString &) { return true; };
        // Returned before start(), so that a test can still change a consent.
        return std::make_unique<MonitoringSettingsViewModel>(environment);
    }
};

} // namespace

// A child process starts the model with crash reports allowed and really crashes; the next start sends the report.
TEST(MonitoringCrashReports, ARealCrashIsReportedAtTheNextStart)
{
    // A way to crash, as the child's first argument, and the exception type its report has to
    // carry.
    struct Case
    {
        const char *mode;
        const char *type;
        bool throughLauncher = false;
    };
    // Running off the stack also ends in SIGSEGV, but there the report has to be written although
    // the thread's own stack is used up. The last row repeats the first through the launcher link,
    // where the name the program was started under differs from its file name.
    for (const Case &c : {Case {"segv", "SIGSEGV"}, Case {"terminate", "std::terminate"}, Case {"overflow", "SIGSEGV"},
             Case {"segv", "SIGSEGV", true}}) {
        SCOPED_TRACE(c.throughLauncher ? "started through the launcher link" : "started as itself");
        CrashedRun run;
        // The usage consent is on as well, so the child records its launch; the count of two
        // launches below needs that.
        ASSERT_TRUE(run.crash(c.mode, true, c.throughLauncher));
        const QStringList reports = run.reportFiles();
        ASSERT_EQ(reports.size(), 1) << c.mode;
        // Neither the group nor others may read the report, which can hold messages and paths from
        // the user's machine.
        EXPECT_EQ(QFile::permissions(QDir(run.folder).filePath(reports.first()))
                & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());

        auto model = run.nextStart();
        model->start();
        EXPECT_TRUE(awaitTask(model->client()->flush())) << c.mode;
        // The file has to be gone once its report is handed on, or the start after this one would
        // send the same crash again.
        EXPECT_TRUE(run.reportFiles().isEmpty()) << c.mode;

        QStringList names;
        // Stays empty when no "$exception" event arrived; the assertion below then ends the test
        // before the value is used.
        std::optional<QJsonObject> crash;
        for (const QJsonObject &event : uploadedEvents(run.server)) {
            names.append(event.value(QStringLiteral("event")).toString());
            if (names.last() == QLatin1String("$exception"))
                crash = event.value(QStringLiteral("properties")).toObject();
        }
        // The crashed run's own launch event waited in the queue file and goes out too.
        EXPECT_EQ(names.count(QStringLiteral("app_launched")), 2) << c.mode;
        ASSERT_TRUE(crash.has_value()) << c.mode;
        EXPECT_EQ(crash->value(QStringLiteral("$exception_type")).toString(), QString::fromLatin1(c.type));
        // The version of the run that crashed, 654, and not that of the run that sends the report,
        // 655.
        EXPECT_EQ(crash->value(QStringLiteral("app_version")).toString(), QStringLiteral("9.8.7 (654)"));
        // The program's own frames go under its own name, whatever name it was started under.
        const QStringList trace = crash->value(QStringLiteral("$exception_stack_trace_raw")).toString().split(u'\n');
        // One such frame is enough, since a trace can also hold frames of system libraries under
        // their own names.
        EXPECT_TRUE(std::any_of(trace.begin(), trace.end(),
            [](const QString &frame) { return frame.startsWith(QLatin1String("Vellport(+0x")); }))
            << c.mode << ": " << trace.join(QLatin1Char('|')).toStdString();
        // No folder of the paths in the message or the frames leaves, whatever characters it holds, nor the name
        // of the link the program was started through.
        const QString everything = QString::fromUtf8(QJsonDocument(*crash).toJson());
        // The names come from the home folder, the child's own folder, the link and the child's
        // file name. "Projects" occurs in the message of the terminate case alone.
        for (const char *folderName : {"Zorblat", "(Acme)", "QxSecret", "Qx Tools", "Projects", "Lena", "Kowalski",
                 "launcher", "monitoring_crashing_child"})
            EXPECT_FALSE(everything.contains(QLatin1String(folderName))) << c.mode << ": " << folderName;
        // The child throws this message itself, with the home folder followed by
        // "/Projects/App/Info.plist". The whole folder part has to become "<path>", while the file
        // name stays.
        if (QLatin1String(c.mode) == QLatin1String("terminate")) {
            EXPECT_EQ(crash->value(QStringLiteral("$exception_message")).toString(),
                QStringLiteral("Could not read <path>/Info.plist"));
        }
    }
}

// The child crashes while crash reports are allowed, and the consent is withdrawn before the next
// start, so a report exists that may no longer go out.
TEST(MonitoringCrashReports, AReportIsDroppedWhenCrashReportsWereWithdrawn)
{
    CrashedRun run;
    // Usage is off in both runs, so no launch event is sent and a request of any kind would be a
    // failure.
    ASSERT_TRUE(run.crash("segv", false));
    ASSERT_EQ(run.reportFiles().size(), 1);
    auto model = run.nextStart();
    // Has to come before start(), which deals with old reports under the consent it finds at that
    // moment.
    model->setShareCrashes(false);
    model->start();
    EXPECT_TRUE(awaitTask(model->client()->flush()));
    EXPECT_TRUE(run.server.requests().empty());
    // The report is deleted and not just held back, so a consent given later cannot send it.
    EXPECT_TRUE(run.reportFiles().isEmpty());
}

// The consent sheet and the settings section drawn over the model; the pictures go to build/screenshots.
TEST(MonitoringViews, ConsentSheetAndSettingsSectionFollowTheModel)
{
    ModelFixture f;
    MonitoringSettingsViewModel model(f.environment());
    model.start();
    // Allowed after start(), which brings up the restart hint and so gives the notice a text to
    // show.
    model.setShareCrashes(true);
    model.setShareUsage(true);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Monitoring
ApplicationWindow {
    id: window
    required property MonitoringSettingsViewModel consent
    width: 900; height: 420; visible: true
    color: palette.window
    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 24
        MonitoringSettingsSection { objectName: "section"; model: window.consent; Layout.preferredWidth: 380; Layout.alignment: Qt.AlignTop }
        MonitoringConsentView { model: window.consent; Layout.preferredWidth: 460; Layout.alignment: Qt.AlignTop }
    }
}
)",
        QUrl(QStringLiteral("qrc:/test/MonitoringViews.qml")));
    // The errors are reported before the status is asserted, so that a failed import shows its
    // reason.
    for (const QQmlError &error : component.errors())
        ADD_FAILURE() << error.toString().toStdString();
    ASSERT_EQ(component.status(), QQmlComponent::Ready);
    // "consent" is a required property, so it has to be handed over at creation. The root is
    // declared after the model and therefore destroyed before it, so no view is left over a model
    // that is gone.
    std::unique_ptr<QObject> root(
        component.createWithInitialProperties({{QStringLiteral("consent"), QVariant::fromValue(&model)}}));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    ASSERT_NE(window, nullptr);

    // The items are found by their object names, so renaming them in the QML views breaks this
    // test.
    auto *usage = root->findChild<QObject *>(QStringLiteral("shareUsageSwitch"));
    auto *notice = root->findChild<QObject *>(QStringLiteral("monitoringNotice"));
    ASSERT_NE(usage, nullptr);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(usage->property("checked").toBool());
    EXPECT_EQ(notice->property("text").toString(), QStringLiteral("Restart Vellport to start sending crash reports."));

    // Drawn in the light and the dark appearance, each once the window has settled.
    for (const bool dark : {false, true}) {
        QGuiApplication::setPalette(paletteFor(dark));
        const QImage frame = SettledScreenshot::frame(window, {&model});
        ASSERT_FALSE(frame.isNull());
        EXPECT_TRUE(WindowScreenshot::save(frame,
            TestPaths::screenshots() + QStringLiteral("/monitoring-consent") + (dark ? "-dark.png" : "-light.png")));
    }
    // The palette belongs to the whole application; without this reset the dark one from the last
    // round would stay for tests that run later in this process.
    QGuiApplication::setPalette(QPalette());

    // The switches follow the model, and switching one writes the consent back.
    model.setShareUsage(false);
    EXPECT_FALSE(usage->property("checked").toBool());
    // A user's click flips the switch and emits toggled(). Calling toggle() flips it without that
    // signal, so the signal is sent by hand, and it is what makes the view write the consent back.
    QMetaObject::invokeMethod(usage, "toggle");
    QMetaObject::invokeMethod(usage, "toggled");
    EXPECT_TRUE(model.shareUsage());
    // The switch still follows the model after the user flipped it (the sheet and the settings share it).
    model.setShareUsage(false);
    EXPECT_FALSE(usage->property("checked").toBool());
    model.setShareCrashes(false);
    // Without the crash consent no restart is needed, the notice is empty, and its item has to be
    // hidden.
    EXPECT_FALSE(notice->property("visible").toBool());
}
