#include "DesktopFileChooser.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>

namespace DesktopFileChooser {

QByteArray platformTheme(const QByteArray &usersTheme, bool portalAnswers)
{
    if (!usersTheme.isEmpty() || !portalAnswers)
        return {};
    return QByteArray(portalTheme);
}

bool portalAnswers(const QString &busAddress, std::chrono::milliseconds timeout)
{
    if (busAddress.isEmpty())
        return false;
    // A connection of its own: the application's session bus connection is made later, by the application.
    const QString name = QStringLiteral("vellport-file-chooser-probe");
    bool answers = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, name);
        if (bus.isConnected()) {
            QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("Get"));
            ask << QStringLiteral("org.freedesktop.portal.FileChooser") << QStringLiteral("version");
            const QDBusMessage reply = bus.call(ask, QDBus::Block, int(timeout.count()));
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                // Versions before 3 cannot choose a folder, and most panels here choose one.
                answers = reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt() >= 3;
            }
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

QByteArray choosePlatformTheme()
{
    const QByteArray usersTheme = qgetenv("QT_QPA_PLATFORMTHEME");
    if (!usersTheme.isEmpty())
        return {};
    // A portal that has not answered within two seconds is no portal for this start.
    const QByteArray theme = platformTheme(usersTheme, portalAnswers(sessionBusAddress(), std::chrono::seconds(2)));
    if (theme.isEmpty())
        return {};
    qputenv("QT_QPA_PLATFORMTHEME", theme);
    // Runs while the application object is made, after Qt has loaded its platform theme.
    qAddPreRoutine(takeBackTheme);
    return theme;
}

} // namespace DesktopFileChooser
