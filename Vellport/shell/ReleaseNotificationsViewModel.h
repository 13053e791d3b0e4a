#pragma once

// Release outcomes ("VellportReleaseNotificationEvent") as system notifications: shown only when the user opted
// in, the program is in the background and the system grants permission, and each event (profile, release,
// outcome) at most once; the newest 200 announced event keys are remembered. A click brings the main window
// forward and posts "VellportOpenReleaseNotification". Main thread.

#include "NotificationCenter.h"
#include "foundation/AppNotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "profiles/ReleaseNotificationEvent.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class ApplicationWindows;
class QUrl;

class ReleaseNotificationsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The release notifications model is created once for the process.")
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(bool isRequestingPermission READ isRequestingPermission NOTIFY isRequestingPermissionChanged)
    Q_PROPERTY(QString permissionMessage READ permissionMessageText NOTIFY permissionMessageChanged)
    Q_PROPERTY(bool hasPermissionMessage READ hasPermissionMessage NOTIFY permissionMessageChanged)

public:
    struct Environment
    {
        std::shared_ptr<UserDefaults> defaults;
        // Absent when the program does not run as the installed application.
        std::shared_ptr<NotificationCenter> center;
        AppNotificationCenter *notifications = nullptr; // the default centre when null
        ApplicationWindows *windows = nullptr; // the application's windows when null
        std::function<bool(const QUrl &)> openURL; // the desktop's handler when null
    };

    static const QString &enabledKey();
    static const QString &deliveredKey();
    static constexpr int maximumRememberedEvents = 200;
    static const QString &notificationSettingsAddress();

    // The process-wide model on the standard defaults; the desktop notification service when the program
    // runs installed and a session bus is there.
    static ReleaseNotificationsViewModel &shared();

    explicit ReleaseNotificationsViewModel(Environment environment, QObject *parent = nullptr);
    ~ReleaseNotificationsViewModel() override;

    bool isEnabled() const { return m_isEnabled; }
    bool isRequestingPermission() const { return m_isRequestingPermission; }
    const std::optional<QString> &permissionMessage() const { return m_permissionMessage; }
    bool hasCenter() const { return m_environment.center != nullptr; }
    const QSet<QString> &pendingIDs() const { return m_pendingIDs; }

    // The opt-in toggles call it with their new value; switching on waits for the system's answer.
    Q_INVOKABLE void setEnabled(bool enabled);
    Q_INVOKABLE void openNotificationSettings();

    // The observer of "VellportReleaseNotificationEvent".
    void handleReleaseEvent(const AppNotification &notification);
    // The delivery rule; finishes when the event was announced or dropped.
    QCoro::Task<void> deliverIfNeeded(ReleaseNotificationEvent event);
    // The notification an event becomes.
    static NotificationCenter::Request postNotification(const ReleaseNotificationEvent &event);
    void recordDelivered(const QString &key);
    // A click on a delivered notification.
    void handleResponse(const std::optional<QString> &profileID, const std::optional<QString> &releaseID);

    static QString title(ReleaseNotificationEvent::Outcome outcome);
    static QString body(const ReleaseNotificationEvent &event);

Q_SIGNALS:
    void isEnabledChanged();
    void isRequestingPermissionChanged();
    void permissionMessageChanged();

private:
    QString permissionMessageText() const { return m_permissionMessage.value_or(QString()); }
    bool hasPermissionMessage() const { return m_permissionMessage.has_value(); }
    void setPermissionMessage(const std::optional<QString> &message);
    void setIsEnabledValue(bool enabled);
    void setIsRequestingPermission(bool requesting);
    QCoro::Task<void> requestPermission();
    void onNotificationClicked(const QVariantMap &userInfo);
    ApplicationWindows &windows() const;

    Environment m_environment;
    bool m_isEnabled = false;
    bool m_isRequestingPermission = false;
    std::optional<QString> m_permissionMessage;
    QSet<QString> m_pendingIDs;
    QMetaObject::Connection m_observer;
};
