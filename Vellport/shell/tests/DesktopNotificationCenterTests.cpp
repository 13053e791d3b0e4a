/*
 * Tests release notifications over a real D-Bus connection, from the view model through
 * DesktopNotificationCenter to a fake service in a process of its own. The service's control
 * interface tells what arrived and plays the user's click. DesktopFixture ties the parts together
 * with in-memory defaults and recording windows. A test first asserts that the service is ready,
 * since the center and the model don't exist otherwise, then usually opts in, and awaits each
 * delivery before it reads what the service received.
 */
#include "AwaitTask.h"
#include "DesktopNotificationCenter.h"
#include "QtPrinters.h"
#include "ReleaseNotificationsViewModel.h"
#include "ShellTestSupport.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The test's own notification service on a private session bus started by dbus-run-session.
class NotificationService
{
public:
    // A failed start is reported only through isReady(): without a "READY " line the constructor
    // returns early and m_bus stays null.
    explicit NotificationService(const QStringList &arguments = {})
    {
        m_process.setProgram(QStringLiteral("dbus-run-session"));
        m_process.setArguments(
            QStringList {QStringLiteral("--"),
                TestPaths::build(QStringLiteral("Vellport/shell/notification_service_fixture"))}
                + arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        QByteArray line;
        // The line may arrive in pieces, so they are joined until the line break. A time-out or an
        // ended process also stops the loop, and the prefix check then decides.
        while (!line.endsWith('\n') && m_process.waitForReadyRead(kHangGuardMs))
            line += m_process.readLine();
        if (!line.startsWith("READY "))
            return;
        // Drops the six characters of "READY " and the line break, leaving the bare bus address.
        const QString address = QString::fromUtf8(line.mid(6).trimmed());
        static int counter = 0;
        // Qt keeps connections by name for the whole process and hands back an existing one for a
        // known name. Counting up gives each service its own connection.
        m_name = QStringLiteral("notification-fixture-%1").arg(++counter);
        m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, m_name));
    }

    ~NotificationService()
    {
        // The service is asked to quit while the connection still exists; after that our handle
        // goes before the named connection is closed.
        if (m_bus && m_bus->isConnected())
            control().call(QStringLiteral("Quit"));
        m_bus.reset();
        if (!m_name.isEmpty())
            QDBusConnection::disconnectFromBus(m_name);
        // Killing is the fallback for a process that does not end by itself in time. The wait
        // after it keeps the QProcess from being destroyed while its process still runs.
        if (!m_process.waitForFinished(kHangGuardMs))
            m_process.kill();
        m_process.waitForFinished();
    }

    bool isReady() const { return m_bus && m_bus->isConnected(); }
    // Dereferences m_bus, so it may be called only once isReady() has returned true.
    QDBusConnection bus() const { return *m_bus; }

    QJsonArray received()
    {
        // A failed call yields an empty string and thus an empty array, which looks the same as no
        // notification. The tests therefore assert the size before they read an entry.
        const QDBusReply<QString> reply = control().call(QStringLiteral("Received"));
        return QJsonDocument::fromJson(reply.value().toUtf8()).array();
    }
    void click(uint id) { control().call(QStringLiteral("Click"), id); }

private:
    QDBusInterface control()
    {
        return QDBusInterface(QStringLiteral("org.vellport.NotificationServiceFixture"), QStringLiteral("/fixture"),
            QStringLiteral("org.vellport.NotificationServiceFixture"), *m_bus);
    }

    QProcess m_process;
    QString m_name;
    std::unique_ptr<QDBusConnection> m_bus;
};

ReleaseNotificationEvent liveEvent(const QString &appName = QStringLiteral("Notes"))
{
    return ReleaseNotificationEvent {QUuid::fromString(QStringLiteral("{6f1c2d3e-4b5a-4c6d-8e7f-90a1b2c3d4e5}")),
        QStringLiteral("1.4.2-42-780000000"), appName, QStringLiteral("1.4.2"),
        ReleaseNotificationEvent::Outcome::live};
}

struct DesktopFixture
{
    // Members are destroyed in reverse order: the model goes first, then the windows and
    // notifications it points to, then the center, and the service with its bus last.
    NotificationService service;
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<DesktopNotificationCenter> center;
    AppNotificationCenter notifications;
    RecordingWindows windows;
    std::unique_ptr<ReleaseNotificationsViewModel> model;

    explicit DesktopFixture(const QStringList &arguments = {})
        : service(arguments)
    {
        // Leaves center and model null, so a test must assert isReady() before it uses either,
        // optIn() included.
        if (!service.isReady())
            return;
        center = std::make_shared<DesktopNotificationCenter>(
            service.bus(), QStringLiteral("Vellport"), QStringLiteral("com.vellport.Vellport"));
        ReleaseNotificationsViewModel::Environment environment;
        environment.defaults = defaults;
        environment.center = center;
        environment.notifications = &notifications;
        environment.windows = &windows;
        model = std::make_unique<ReleaseNotificationsViewModel>(environment);
    }

    // Switches the opt-in on and waits for the service's answer.
    void optIn()
    {
        // The spy exists before the request starts, and the loop tests the state before waiting:
        // an answer that is already there needs no signal, and a time-out ends the loop.
        QSignalSpy answered(model.get(), &ReleaseNotificationsViewModel::isRequestingPermissionChanged);
        model->setEnabled(true);
        while (model->isRequestingPermission() && answered.wait(kHangGuardMs)) { }
    }
};

} // namespace

TEST(DesktopNotifications, AReleaseOutcomeAppearsOnceAndItsClickOpensTheRelease)
{
    DesktopFixture fixture;
    ASSERT_TRUE(fixture.service.isReady());
    fixture.optIn();
    ASSERT_TRUE(fixture.model->isEnabled());

    // Posted twice while the first delivery is on its way, and once more afterwards.
    auto first = fixture.model->deliverIfNeeded(liveEvent());
    // Started before the first one is awaited, so the first has not yet been waited for when the
    // same event comes again.
    auto second = fixture.model->deliverIfNeeded(liveEvent());
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    auto third = fixture.model->deliverIfNeeded(liveEvent());
    awaitTask(std::move(third));

    const QJsonArray received = fixture.service.received();
    // Three deliveries of one event must reach the service as a single notification.
    ASSERT_EQ(received.size(), 1);
    const QJsonObject shown = received[0].toObject();
    EXPECT_EQ(shown.value(QStringLiteral("appName")).toString(), QStringLiteral("Vellport"));
    EXPECT_EQ(shown.value(QStringLiteral("summary")).toString(), QStringLiteral("Website live"));
    EXPECT_EQ(shown.value(QStringLiteral("body")).toString(),
        QStringLiteral("Notes v1.4.2 is live. Feed and download verified."));
    // "default" is the action key that desktop notifications use for a click on the notification
    // itself.
    EXPECT_EQ(shown.value(QStringLiteral("actions")).toArray().first().toString(), QStringLiteral("default"));
    EXPECT_EQ(shown.value(QStringLiteral("hints")).toObject().value(QStringLiteral("desktop-entry")).toString(),
        QStringLiteral("com.vellport.Vellport"));
    EXPECT_EQ(fixture.defaults->stringListValue(ReleaseNotificationsViewModel::deliveredKey()),
        QStringList {liveEvent().identifier()});

    // Set up before the click, so that the post can't be missed. The click travels over the bus
    // and the post follows only once events are processed.
    QSignalSpy posted(&fixture.notifications, &AppNotificationCenter::posted);
    fixture.service.click(uint(shown.value(QStringLiteral("id")).toInteger()));
    ASSERT_TRUE(posted.wait(kHangGuardMs));
    const auto notification = posted.takeFirst().at(0).value<AppNotification>();
    EXPECT_EQ(notification.name, AppNotificationName::openReleaseNotification);
    // The ID was given in lower case with braces; it is passed on in upper case without them.
    EXPECT_EQ(notification.userInfo.value(QStringLiteral("profileID")).toString(),
        QStringLiteral("6F1C2D3E-4B5A-4C6D-8E7F-90A1B2C3D4E5"));
    EXPECT_EQ(
        notification.userInfo.value(QStringLiteral("releaseID")).toString(), QStringLiteral("1.4.2-42-780000000"));
    EXPECT_EQ(fixture.windows.mainWindowActivations, 1);
}

// An app name is text, not markup, on a service that reads markup in bodies.
TEST(DesktopNotifications, BodiesAreEscapedOnlyForServicesThatReadMarkup)
{
    for (const bool markup : {true, false}) {
        SCOPED_TRACE(markup ? "markup" : "plain");
        DesktopFixture fixture({markup ? QStringLiteral("--capabilities=body,body-markup,actions")
                                       : QStringLiteral("--capabilities=body")});
        ASSERT_TRUE(fixture.service.isReady());
        fixture.optIn();
        auto delivery = fixture.model->deliverIfNeeded(liveEvent(QStringLiteral("<b>A&B</b>")));
        awaitTask(std::move(delivery));
        const QJsonArray received = fixture.service.received();
        ASSERT_EQ(received.size(), 1);
        const QJsonObject shown = received[0].toObject();
        EXPECT_EQ(shown.value(QStringLiteral("body")).toString(),
            markup ? QStringLiteral("&lt;b&gt;A&amp;B&lt;/b&gt; v1.4.2 is live. Feed and download verified.")
                   : QStringLiteral("<b>A&B</b> v1.4.2 is live. Feed and download verified."));
        // The plain service doesn't list "actions" among its capabilities, so it must be sent
        // none.
        EXPECT_EQ(shown.value(QStringLiteral("actions")).toArray().isEmpty(), !markup);
    }
}

TEST(DesktopNotifications, ABusWithoutAServiceRefusesPermission)
{
    DesktopFixture fixture({QStringLiteral("--no-service")});
    // The bus and the fixture's control interface are up even here; only the notification service
    // is absent.
    ASSERT_TRUE(fixture.service.isReady());
    auto request = fixture.center->requestAuthorization();
    EXPECT_FALSE(awaitTask(std::move(request)));
    auto status = fixture.center->authorizationStatus();
    EXPECT_EQ(awaitTask(std::move(status)), NotificationCenter::AuthorizationStatus::denied);

    fixture.optIn();
    EXPECT_FALSE(fixture.model->isEnabled());
    EXPECT_EQ(fixture.model->permissionMessage(),
        QStringLiteral("Notifications are off in macOS. Enable them in System Settings."));
}

TEST(DesktopNotifications, ARefusedNotificationIsNotRecorded)
{
    DesktopFixture fixture({QStringLiteral("--refuse")});
    ASSERT_TRUE(fixture.service.isReady());
    fixture.optIn();
    // Permission is granted in this mode; only the notification itself is refused, so the failure
    // comes at delivery.
    ASSERT_TRUE(fixture.model->isEnabled());
    auto delivery = fixture.model->deliverIfNeeded(liveEvent());
    awaitTask(std::move(delivery));
    // After a refusal the event is neither listed as delivered nor left among the pending ones.
    EXPECT_TRUE(fixture.defaults->stringListValue(ReleaseNotificationsViewModel::deliveredKey()).isEmpty());
    EXPECT_TRUE(fixture.model->pendingIDs().isEmpty());
}
