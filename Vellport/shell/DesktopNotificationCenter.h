#pragma once

// The desktop's notification service ("org.freedesktop.Notifications" on the session bus) behind the
// NotificationCenter seam. The service has no permission of its own: a service that answers counts as
// permission granted, a bus without one as refused. A click on a notification (its default action) is
// reported with the user info it was delivered with.

#include "NotificationCenter.h"

#include <QDBusConnection>
#include <QHash>
#include <QStringList>
#include <optional>

class DesktopNotificationCenter : public NotificationCenter
{
    Q_OBJECT
public:
    // appName is shown by the service; desktopEntry (the desktop file's name without ".desktop") lets the
    // service show the program's icon and bring it forward.
    explicit DesktopNotificationCenter(
        QDBusConnection bus, QString appName, QString desktopEntry, QObject *parent = nullptr);
    ~DesktopNotificationCenter() override;

    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<AuthorizationStatus> authorizationStatus() override;
    QCoro::Task<void> add(Request request) override;

    // Texts the service reads as markup keep their characters (an app name such as "<b>A&B</b>").
    static QString escapedBody(const QString &body);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    // The service's capabilities, or nothing when no service answers; throws on any other bus error.
    QCoro::Task<std::optional<QStringList>> capabilities();

    QDBusConnection m_bus;
    QString m_appName;
    QString m_desktopEntry;
    // Delivered and not yet closed: the notification id given by the service and its user info.
    QHash<uint, QVariantMap> m_delivered;
};
