#include "AppNotificationCenter.h"

AppNotificationCenter::AppNotificationCenter(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<AppNotification>();
}

AppNotificationCenter &AppNotificationCenter::defaultCenter()
{
    static AppNotificationCenter center;
    return center;
}

void AppNotificationCenter::post(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    // Never inside post(): an observer that reacts (records a release, saves, starts a check) must not run
    // in the middle of the poster's own work.
    QMetaObject::invokeMethod(
        this, [this, notification = AppNotification {name, object, userInfo}] { Q_EMIT posted(notification); },
        Qt::QueuedConnection);
}

QMetaObject::Connection AppNotificationCenter::observe(
    const QString &name, const QObject *context, std::function<void(const AppNotification &)> handler)
{
    return connect(this, &AppNotificationCenter::posted, context,
        [name, handler = std::move(handler)](const AppNotification &notification) {
            if (notification.name == name)
                handler(notification);
        });
}
