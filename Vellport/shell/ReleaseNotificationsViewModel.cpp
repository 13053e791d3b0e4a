/*
 * Turns release events into desktop notifications, and a click on one back into a message for the
 * main window. An event runs from the observer through handleReleaseEvent and deliverIfNeeded to
 * recordDelivered, while the opt-in switch runs from setEnabled to requestPermission. Both paths
 * wait on the notification centre in coroutines, so the state they share (the switch, the stored
 * key list, the set of pending keys) can change during a wait and is read again afterwards. The
 * pending set covers an event from its first wait until it is recorded or dropped.
 */
#include "ReleaseNotificationsViewModel.h"

#include "ApplicationBundle.h"
#include "ApplicationWindows.h"
#include "DesktopNotificationCenter.h"
#include "foundation/SettingsUserDefaults.h"
#include "foundation/VellportError.h"
#include "profiles/ReleaseNotificationPolicy.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QUrl>

namespace {

// Shown, in this order, when there is no notification centre, when the system answers no, and when
// the request itself throws.
const QString kNeedsInstalledApp = QStringLiteral("Notifications require the installed Vellport app.");
const QString kPermissionRefused = QStringLiteral("Notifications are off in macOS. Enable them in System Settings.");
const QString kPermissionFailed = QStringLiteral("Could not enable notifications. Try again.");

// Takes an entry only if it is already a string. A missing key yields an invalid variant, so it
// gives nothing just as a number would, and no conversion is tried.
std::optional<QString> textEntry(const QVariantMap &userInfo, const QString &key)
{
    const QVariant value = userInfo.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

const QString &ReleaseNotificationsViewModel::enabledKey()
{
    // The name under which the choice is stored: with another text, a choice saved earlier would
    // no longer be found.
    static const QString key = QStringLiteral("releaseNotificationsEnabled");
    return key;
}

const QString &ReleaseNotificationsViewModel::deliveredKey()
{
    // With another text the remembered keys would be lost, and events announced before could be
    // announced again.
    static const QString key = QStringLiteral("deliveredReleaseNotifications");
    return key;
}

const QString &ReleaseNotificationsViewModel::notificationSettingsAddress()
{
    static const QString address
        = QStringLiteral("x-apple.systempreferences:com.apple.Notifications-Settings.extension");
    return address;
}

ReleaseNotificationsViewModel &ReleaseNotificationsViewModel::shared()
{
    // Built on the first call and held by a plain pointer, so its destructor does not run at
    // process exit.
    static ReleaseNotificationsViewModel *model = [] {
        Environment environment;
        // The standard defaults live for the whole process; the pointer does not own them.
        environment.defaults = std::shared_ptr<UserDefaults>(&SettingsUserDefaults::standard(), [](UserDefaults *) {});
        // The centre stays null unless both conditions hold. setEnabled then answers with a
        // message and deliverIfNeeded drops its events.
        const ApplicationBundle bundle = ApplicationBundle::current();
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bundle.canRunAsInstalledApplication() && bus.isConnected()) {
            environment.center
                = std::make_shared<DesktopNotificationCenter>(bus, QStringLiteral("Vellport"), bundle.bundleIdentifier);
        }
        return new ReleaseNotificationsViewModel(std::move(environment));
    }();
    return *model;
}

ReleaseNotificationsViewModel::ReleaseNotificationsViewModel(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    // Filling in defaults and notifications here lets the other methods use them without a null
    // check. The centre may stay null and is checked where it is used.
    if (!m_environment.defaults)
        m_environment.defaults = std::make_shared<InMemoryUserDefaults>();
    if (!m_environment.notifications)
        m_environment.notifications = &AppNotificationCenter::defaultCenter();
    m_isEnabled = m_environment.defaults->boolValue(enabledKey());
    if (m_environment.center) {
        connect(m_environment.center.get(), &NotificationCenter::notificationClicked, this,
            &ReleaseNotificationsViewModel::onNotificationClicked);
    }
    // Observing comes last, when the switch has been read and the environment is complete, as an
    // event handled earlier would be judged by the initial value.
    m_observer = m_environment.notifications->observe(ReleaseNotificationEvent::notificationName(), this,
        [this](const AppNotification &notification) { handleReleaseEvent(notification); });
}

ReleaseNotificationsViewModel::~ReleaseNotificationsViewModel() = default;

ApplicationWindows &ReleaseNotificationsViewModel::windows() const
{
    // Looked up at each call, so the application's own windows are not needed while the model is
    // being built.
    return m_environment.windows ? *m_environment.windows : ApplicationWindows::system();
}

void ReleaseNotificationsViewModel::setPermissionMessage(const std::optional<QString> &message)
{
    if (m_permissionMessage == message)
        return;
    m_permissionMessage = message;
    Q_EMIT permissionMessageChanged();
}

void ReleaseNotificationsViewModel::setIsEnabledValue(bool enabled)
{
    if (m_isEnabled == enabled)
        return;
    m_isEnabled = enabled;
    Q_EMIT isEnabledChanged();
}

void ReleaseNotificationsViewModel::setIsRequestingPermission(bool requesting)
{
    if (m_isRequestingPermission == requesting)
        return;
    m_isRequestingPermission = requesting;
    Q_EMIT isRequestingPermissionChanged();
}

// Without a centre nothing but the message changes. A call made during a permission request is
// ignored, whether it switches on or off, so the system's answer decides. Switching off takes
// effect at once; switching on leaves the switch as it is until the answer comes.
void ReleaseNotificationsViewModel::setEnabled(bool enabled)
{
    if (!m_environment.center) {
        setPermissionMessage(kNeedsInstalledApp);
        return;
    }
    if (m_isRequestingPermission)
        return;
    setPermissionMessage(std::nullopt);
    if (!enabled) {
        setIsEnabledValue(false);
        m_environment.defaults->setValue(enabledKey(), false);
        return;
    }
    // Must precede the call: the coroutine runs at once up to its first suspension and may even
    // finish there, and setting the flag afterwards would then leave it on.
    setIsRequestingPermission(true);
    requestPermission();
}

QCoro::Task<void> ReleaseNotificationsViewModel::requestPermission()
{
    // The model can be destroyed during the wait. The guarded pointer reveals that, and the
    // coroutine's own share of the centre keeps the centre alive until the request is over.
    QPointer<ReleaseNotificationsViewModel> self(this);
    std::shared_ptr<NotificationCenter> center = m_environment.center;
    std::optional<bool> granted;
    try {
        auto request = center->requestAuthorization();
        granted = co_await request;
    } catch (const VellportError &) {
        granted = std::nullopt;
    }
    if (!self)
        co_return;
    // Yes and no are both stored, so a refusal also switches off a setting that was on. A request
    // that threw leaves the setting and its stored value alone.
    if (granted) {
        setIsEnabledValue(*granted);
        m_environment.defaults->setValue(enabledKey(), *granted);
        if (!*granted)
            setPermissionMessage(kPermissionRefused);
    } else {
        setPermissionMessage(kPermissionFailed);
    }
    // Cleared after the result is in place, so whoever reacts to this signal already sees the
    // final switch and message.
    setIsRequestingPermission(false);
}

void ReleaseNotificationsViewModel::openNotificationSettings()
{
    const QUrl address(notificationSettingsAddress(), QUrl::StrictMode);
    if (!address.isValid())
        return;
    if (m_environment.openURL)
        m_environment.openURL(address);
    else
        QDesktopServices::openUrl(address);
}

void ReleaseNotificationsViewModel::handleReleaseEvent(const AppNotification &notification)
{
    // canConvert also accepts types that merely convert to an event; comparing the meta types
    // limits this to an actual event.
    if (!notification.object.canConvert<ReleaseNotificationEvent>()
        || notification.object.metaType() != QMetaType::fromType<ReleaseNotificationEvent>())
        return;
    deliverIfNeeded(notification.object.value<ReleaseNotificationEvent>());
}

// Takes the event by value, since the notification it came from may be gone by the time a wait
// ends.
QCoro::Task<void> ReleaseNotificationsViewModel::deliverIfNeeded(ReleaseNotificationEvent event)
{
    QPointer<ReleaseNotificationsViewModel> self(this);
    std::shared_ptr<NotificationCenter> center = m_environment.center;
    if (!center)
        co_return;
    // The stored list is checked first, which also covers events announced in an earlier run.
    const QStringList delivered = m_environment.defaults->stringListValue(deliveredKey());
    const QString key = event.identifier();
    if (delivered.contains(key))
        co_return;
    if (!ReleaseNotificationPolicy::shouldNotify(m_isEnabled, windows().isActive(), m_pendingIDs.contains(key)))
        co_return;
    // Inserted before the first wait, so that the same event arriving meanwhile is reported to the
    // policy as pending. Each later exit with the model still alive has to take the key out again.
    m_pendingIDs.insert(key);

    NotificationCenter::AuthorizationStatus status = NotificationCenter::AuthorizationStatus::notDetermined;
    try {
        auto settings = center->authorizationStatus();
        status = co_await settings;
    } catch (const VellportError &) {
        // A failed query counts as undecided, and the check below then drops the event.
        status = NotificationCenter::AuthorizationStatus::notDetermined;
    }
    if (!self)
        co_return;
    // The user may have switched off or come back to the program while the system answered.
    if (status != NotificationCenter::AuthorizationStatus::authorized || !m_isEnabled || windows().isActive()) {
        // Releasing the key lets the same event be judged afresh if it is posted again.
        m_pendingIDs.remove(key);
        co_return;
    }

    bool accepted = true;
    try {
        auto adding = center->add(postNotification(event));
        co_await adding;
    } catch (const VellportError &) {
        accepted = false;
    }
    if (!self)
        co_return;
    // recordDelivered releases the key too. After a failure the key is not stored, so a repeated
    // event gets another try.
    if (accepted)
        recordDelivered(key);
    else
        m_pendingIDs.remove(key);
}

QString ReleaseNotificationsViewModel::title(ReleaseNotificationEvent::Outcome outcome)
{
    switch (outcome) {
    case ReleaseNotificationEvent::Outcome::live:
        return QStringLiteral("Website live");
    case ReleaseNotificationEvent::Outcome::needsAttention:
        return QStringLiteral("Website needs attention");
    case ReleaseNotificationEvent::Outcome::failed:
        return QStringLiteral("Release needs attention");
    }
    // Reached when the value matches none of the cases above.
    return {};
}

// "Notes" with version "2.1" becomes "Notes v2.1 is live. Feed and download verified."; with an
// empty version the text starts "Notes is live".
QString ReleaseNotificationsViewModel::body(const ReleaseNotificationEvent &event)
{
    const QString subject
        = event.version.isEmpty() ? event.appName : event.appName + QStringLiteral(" v") + event.version;
    switch (event.outcome) {
    case ReleaseNotificationEvent::Outcome::live:
        return subject + QStringLiteral(" is live. Feed and download verified.");
    case ReleaseNotificationEvent::Outcome::needsAttention:
        return subject
            + QStringLiteral(" was uploaded, but publication is unconfirmed. Open Vellport to check the deployment.");
    case ReleaseNotificationEvent::Outcome::failed:
        return subject + QStringLiteral(" encountered a release problem. Open Vellport to review the result and logs.");
    }
    return subject;
}

NotificationCenter::Request ReleaseNotificationsViewModel::postNotification(const ReleaseNotificationEvent &event)
{
    NotificationCenter::Request request;
    // The same text serves as the key in the pending set and in the stored list.
    request.identifier = event.identifier();
    request.title = title(event.outcome);
    request.body = body(event);
    // onNotificationClicked reads these two entries back by the same names and accepts strings
    // only, so names and value types must change together on both sides.
    request.userInfo = {
        {QStringLiteral("profileID"), event.profileID.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("releaseID"), event.releaseID},
    };
    request.playsDefaultSound = true;
    return request;
}

void ReleaseNotificationsViewModel::recordDelivered(const QString &key)
{
    // Read again rather than handed over by deliverIfNeeded, because another event may have been
    // recorded during its waits.
    QStringList delivered = m_environment.defaults->stringListValue(deliveredKey());
    delivered.append(key);
    if (delivered.size() > maximumRememberedEvents)
        delivered = delivered.mid(delivered.size() - maximumRememberedEvents);
    m_environment.defaults->setValue(deliveredKey(), delivered);
    // Done after the key is stored, so the event is covered by the list or the set throughout.
    m_pendingIDs.remove(key);
}

void ReleaseNotificationsViewModel::onNotificationClicked(const QVariantMap &userInfo)
{
    handleResponse(textEntry(userInfo, QStringLiteral("profileID")), textEntry(userInfo, QStringLiteral("releaseID")));
}

// A click without usable identifiers still brings the window forward. The message then carries
// empty strings, so its receivers find both entries in any case.
void ReleaseNotificationsViewModel::handleResponse(
    const std::optional<QString> &profileID, const std::optional<QString> &releaseID)
{
    windows().activateAndShowMainWindow();
    m_environment.notifications->post(AppNotificationName::openReleaseNotification, QVariant(),
        QVariantMap {
            {QStringLiteral("profileID"), profileID.value_or(QString())},
            {QStringLiteral("releaseID"), releaseID.value_or(QString())},
        });
}
