// A small desktop notification service for the tests, run on a private session bus under dbus-run-session.
// It owns "org.freedesktop.Notifications", records every notification it is given, and answers the test on
// "org.vellport.NotificationServiceFixture": the recorded notifications, a click on one, and quitting.
//
//   notification_service_fixture [--capabilities=body,actions,...] [--refuse] [--no-service]
//
// Prints "READY <bus address>" once it can be reached.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

// Plays the desktop's notification server over D-Bus while a test steers it through a second
// object. Each accepted Notify call adds an entry to a JSON array, which the control object
// returns as text, and a simulated click makes the service send the signals that clients listen
// for. Both objects live on main's stack and are served by one event loop, so the shared array
// needs no lock. The command-line options are applied before either object is put on the bus.
class FixtureNotifications : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList capabilities;
    bool refuse = false;
    QJsonArray received;
    // Starts at 1 because 0 is not a valid notification id in the desktop notification protocol.
    uint nextID = 1;

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }

    uint Notify(const QString &appName, uint replacesID, const QString &icon, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        // A refused call is not recorded and uses up no id. The error sent here is the caller's
        // answer, so the 0 below only satisfies the signature.
        if (refuse) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Notifications are blocked."));
            return 0;
        }
        const uint id = nextID++;
        QJsonObject hintObject;
        for (auto it = hints.begin(); it != hints.end(); ++it)
            hintObject.insert(it.key(), QJsonValue::fromVariant(it.value()));
        // The ids are widened to qint64 because QJsonValue has no constructor for uint and the
        // conversion would be ambiguous.
        received.append(QJsonObject {
            {QStringLiteral("id"), qint64(id)},
            {QStringLiteral("appName"), appName},
            {QStringLiteral("replacesID"), qint64(replacesID)},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("summary"), summary},
            {QStringLiteral("body"), body},
            {QStringLiteral("actions"), QJsonArray::fromStringList(actions)},
            {QStringLiteral("hints"), hintObject},
            {QStringLiteral("timeout"), timeout},
        });
        return id;
    }

    // Reason 3 is the protocol's code for a notification closed by this very call. The id is not
    // checked against the recorded ones.
    void CloseNotification(uint id) { Q_EMIT NotificationClosed(id, 3); }

    // Qt sends the return value as the first D-Bus result and the reference parameters after it,
    // so the order must stay name, vendor, version, protocol version.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("Vellport tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("notification fixture");
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
};

class FixtureControl : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vellport.NotificationServiceFixture")
public:
    explicit FixtureControl(FixtureNotifications *service)
        : m_service(service)
    {
    }

public Q_SLOTS:
    QString Received() { return QString::fromUtf8(QJsonDocument(m_service->received).toJson(QJsonDocument::Compact)); }

    // The user clicks the notification: its default action, then the service closes it.
    void Click(uint id)
    {
        // Emitted on the service object, so the signals reach the bus from its path and interface,
        // not from the control object's. Reason 2 means dismissed by the user.
        Q_EMIT m_service->ActionInvoked(id, QStringLiteral("default"));
        Q_EMIT m_service->NotificationClosed(id, 2);
    }

    void Quit()
    {
        // Queued so that this slot returns and its reply can go out before the event loop ends.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    }

private:
    // Not owned; the service must outlive this object, which main ensures by declaring it first.
    FixtureNotifications *m_service;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FixtureNotifications service;
    service.capabilities = QStringList {QStringLiteral("body"), QStringLiteral("actions")};
    bool registerService = true;
    for (const QString &argument : app.arguments().mid(1)) {
        if (argument.startsWith(QLatin1String("--capabilities=")))
            service.capabilities = argument.mid(15).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (argument == QLatin1String("--refuse"))
            service.refuse = true;
        else if (argument == QLatin1String("--no-service"))
            registerService = false;
    }
    FixtureControl control(&service);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no session bus\n");
        return 1;
    }
    // The object is exported before the name is taken, so a client that sees the name finds the
    // object behind it. With --no-service neither happens, yet the control object still answers.
    if (registerService) {
        bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        if (!bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
            std::fprintf(stderr, "could not own org.freedesktop.Notifications\n");
            return 1;
        }
    }
    bus.registerObject(QStringLiteral("/fixture"), &control, QDBusConnection::ExportAllSlots);
    bus.registerService(QStringLiteral("org.vellport.NotificationServiceFixture"));

    std::printf("READY %s\n", qgetenv("DBUS_SESSION_BUS_ADDRESS").constData());
    // Standard output on a pipe is fully buffered, so without the flush a test waiting for the
    // READY line would wait on while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}

#include "NotificationServiceFixture.moc"
