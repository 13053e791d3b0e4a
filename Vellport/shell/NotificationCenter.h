#pragma once

// The system's user-notification service as the release notifications use it: permission, the current
// permission state, delivery of a notification that shows at once, and the user's click on one.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>

class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    enum class AuthorizationStatus { notDetermined, denied, authorized, provisional, ephemeral };

    struct Request
    {
        QString identifier;
        QString title;
        QString body;
        QVariantMap userInfo;
        bool playsDefaultSound = true;
        friend bool operator==(const Request &, const Request &) = default;
    };

    using QObject::QObject;
    ~NotificationCenter() override = default;

    // Asks for permission to show alerts with sound; the answer is whether it was granted. Throws
    // VellportError when the service could not answer.
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    virtual QCoro::Task<AuthorizationStatus> authorizationStatus() = 0;
    // Shows the notification now; throws VellportError when the service refuses it.
    virtual QCoro::Task<void> add(Request request) = 0;

Q_SIGNALS:
    // The user clicked a delivered notification; carries the user info it was delivered with.
    void notificationClicked(const QVariantMap &userInfo);
};
