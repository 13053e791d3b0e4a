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
    Q_EMIT posted(AppNotification{name, object, userInfo});
}

QMetaObject::Connection AppNotificationCenter::observe(const QString &name, const QObject *context,
                                                       std::function<void(const AppNotification &)> handler)
{
    return connect(this, &AppNotificationCenter::posted, context,
                   [name, handler = std::move(handler)](const AppNotification &notification) {
                       if (notification.name == name)
                           handler(notification);
                   });
}
