/*
 * Delivers notifications through the desktop's notification service on D-Bus and reports clicks on
 * them. Each operation first asks the service for its capabilities: an answer means notifications
 * are allowed, and its content shapes the message that is sent. The ID the service returns is the
 * key under which the request's user info is kept, and the click and close signals look it up
 * there. The calls are coroutines that suspend while a reply is pending, so they don't block the
 * thread.
 */
#include "DesktopNotificationCenter.h"

#include "foundation/VellportError.h"

#include <QCoroDBusPendingCall>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// No service on the bus, or none that can be started: the same as a refused permission.
bool meansNoService(QDBusError::ErrorType type)
{
    // These errors are turned into "no service" rather than thrown; other errors reach the caller
    // as exceptions.
    return type == QDBusError::ServiceUnknown || type == QDBusError::NoServer || type == QDBusError::Disconnected
        || type == QDBusError::UnknownObject || type == QDBusError::UnknownInterface;
}

} // namespace

DesktopNotificationCenter::DesktopNotificationCenter(
    QDBusConnection bus, QString appName, QString desktopEntry, QObject *parent)
    : NotificationCenter(parent)
    , m_bus(std::move(bus))
    , m_appName(std::move(appName))
    , m_desktopEntry(std::move(desktopEntry))
{
    m_bus.connect(
        kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
        SLOT(onNotificationClosed(uint, uint)));
}

DesktopNotificationCenter::~DesktopNotificationCenter()
{
    // A D-Bus connection is undone only by the same service, path, interface, signal and slot, so
    // these arguments must stay in step with the constructor's.
    m_bus.disconnect(
        kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    m_bus.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
        SLOT(onNotificationClosed(uint, uint)));
}

QString DesktopNotificationCenter::escapedBody(const QString &body)
{
    // "A & <b>" becomes "A &amp; &lt;b&gt;", which a service that reads markup shows as the
    // original text.
    return body.toHtmlEscaped();
}

QCoro::Task<std::optional<QStringList>> DesktopNotificationCenter::capabilities()
{
    const QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    // An empty capability list is still an answer: the optional holds a value, and the service
    // counts as present.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        co_return reply.arguments().constFirst().toStringList();
    const QDBusError error(reply);
    // A reply without arguments is no error message, so it too ends here as "no service".
    if (reply.type() != QDBusMessage::ErrorMessage || meansNoService(error.type()))
        co_return std::nullopt;
    throw makeVellportError(QStringLiteral("The notification service could not answer: ") + error.message());
}

QCoro::Task<bool> DesktopNotificationCenter::requestAuthorization()
{
    auto probe = capabilities();
    const std::optional<QStringList> found = co_await probe;
    // Errors other than a missing service pass through to the caller, unlike in
    // authorizationStatus.
    co_return found.has_value();
}

QCoro::Task<NotificationCenter::AuthorizationStatus> DesktopNotificationCenter::authorizationStatus()
{
    std::optional<QStringList> found;
    try {
        auto probe = capabilities();
        found = co_await probe;
    } catch (const VellportError &) {
        // A status query has no failure result of its own, so a service that answers with an error
        // counts as denied.
        found = std::nullopt;
    }
    co_return found ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
}

QCoro::Task<void> DesktopNotificationCenter::add(Request request)
{
    // Asked again for each notification, so a service that was started or replaced since the last
    // one is judged by its own abilities.
    auto probe = capabilities();
    const std::optional<QStringList> capabilityList = co_await probe;
    if (!capabilityList)
        throw makeVellportError(QStringLiteral("No notification service is running."));

    // A service that reads markup would take tags and entities in an app name as its own.
    const QString body
        = capabilityList->contains(QStringLiteral("body-markup")) ? escapedBody(request.body) : request.body;
    // The default action is what a click on the notification invokes.
    const QStringList actions = capabilityList->contains(QStringLiteral("actions"))
        ? QStringList {QStringLiteral("default"), QStringLiteral("Open")}
        : QStringList();
    // The desktop entry lets the service tie the notification to the installed application; the
    // call below passes the same name as the icon.
    QVariantMap hints {{QStringLiteral("desktop-entry"), m_desktopEntry}};
    if (!request.playsDefaultSound)
        hints.insert(QStringLiteral("suppress-sound"), true);

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The order and exact integer types form the D-Bus signature of Notify, hence the explicit
    // casts. The 0 replaces no earlier notification, and -1 leaves the display time to the
    // service.
    call << m_appName << uint(0) << m_desktopEntry << request.title << body << actions << hints << int(-1);
    QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        throw makeVellportError(
            QStringLiteral("The notification service refused the notification: ") + QDBusError(reply).message());
    // The ID exists only once the service has replied, so the user info can't be filed any
    // earlier.
    m_delivered.insert(reply.arguments().constFirst().toUInt(), request.userInfo);
}

void DesktopNotificationCenter::onActionInvoked(uint id, const QString &actionKey)
{
    // "default" is the one action that add offers, so the key carries no choice.
    Q_UNUSED(actionKey)
    const auto found = m_delivered.constFind(id);
    // The service's signals can concern notifications of other programs; an ID that is not in the
    // hash is ignored.
    if (found != m_delivered.constEnd())
        Q_EMIT notificationClicked(found.value());
}

void DesktopNotificationCenter::onNotificationClosed(uint id, uint reason)
{
    // Whatever the reason, the entry goes, so the hash doesn't grow with closed notifications. A
    // click reported after this is ignored.
    Q_UNUSED(reason)
    m_delivered.remove(id);
}
