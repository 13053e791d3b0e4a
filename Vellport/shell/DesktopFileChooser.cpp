#include "DesktopFileChooser.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <optional>

namespace DesktopFileChooser {

QByteArray platformTheme(const QByteArray &usersTheme, bool portalAnswers)
{
    if (!usersTheme.isEmpty() || !portalAnswers)
        return {};
    return QByteArray(portalTheme);
}

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");

// The first value of the answer to `question`; none for an error, or for no answer before `deadline`.
std::optional<QVariant> ask(const QDBusConnection &bus, const QDBusMessage &question, const QDeadlineTimer &deadline)
{
    const int wait = int(qMax<qint64>(deadline.remainingTime(), 1));
    const QDBusMessage reply = bus.call(question, QDBus::Block, wait);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst();
}

QDBusMessage busQuestion(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), method);
}

// Whether a portal is there to ask, as the bus itself answers: a process owns the portal's name, or the bus
// starts one when asked.
bool portalIsThere(const QDBusConnection &bus, const QDeadlineTimer &deadline)
{
    QDBusMessage owned = busQuestion(QStringLiteral("NameHasOwner"));
    owned << kPortalService;
    if (const std::optional<QVariant> answer = ask(bus, owned, deadline); answer && answer->toBool())
        return true;
    const std::optional<QVariant> startable = ask(bus, busQuestion(QStringLiteral("ListActivatableNames")), deadline);
    return startable && startable->toStringList().contains(kPortalService);
}

} // namespace

bool portalAnswers(const QString &busAddress, std::chrono::milliseconds wait)
{
    if (busAddress.isEmpty())
        return false;
    const QDeadlineTimer deadline(wait);
    // A connection of its own: the application's session bus connection is made later, by the application.
    const QString name = QStringLiteral("vellport-file-chooser-probe");
    bool answers = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, name);
        if (bus.isConnected() && portalIsThere(bus, deadline)) {
            QDBusMessage version
                = QDBusMessage::createMethodCall(kPortalService, QStringLiteral("/org/freedesktop/portal/desktop"),
                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
            version << QStringLiteral("org.freedesktop.portal.FileChooser") << QStringLiteral("version");
            // Versions before 3 cannot choose a folder, and most panels here choose one.
            if (const std::optional<QVariant> answer = ask(bus, version, deadline))
                answers = answer->value<QDBusVariant>().variant().toUInt() >= 3;
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return answers;
}

QString sessionBusAddress()
{
    const QString given = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!given.isEmpty())
        return given;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = runtime + QStringLiteral("/bus");
    if (runtime.isEmpty() || !QFileInfo::exists(socket))
        return {};
    return QStringLiteral("unix:path=") + socket;
}

namespace {

void takeBackTheme()
{
    qunsetenv("QT_QPA_PLATFORMTHEME");
}

} // namespace

QByteArray choosePlatformTheme(std::chrono::milliseconds wait)
{
    const QByteArray usersTheme = qgetenv("QT_QPA_PLATFORMTHEME");
    if (!usersTheme.isEmpty())
        return {};
    const QByteArray theme = platformTheme(usersTheme, portalAnswers(sessionBusAddress(), wait));
    if (theme.isEmpty())
        return {};
    qputenv("QT_QPA_PLATFORMTHEME", theme);
    // Runs while the application object is made, after Qt has loaded its platform theme.
    qAddPreRoutine(takeBackTheme);
    return theme;
}

} // namespace DesktopFileChooser
