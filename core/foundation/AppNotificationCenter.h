#pragma once

// App-wide notifications: a name, an optional object and a user-info map, delivered to every observer of
// that name. Delivery is always queued: post() returns before any observer runs, the observers run in a later
// turn of the centre's event loop (the main thread's for the default centre), in posting order, each on its
// context object's thread.

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

struct AppNotification
{
    QString name;
    QVariant object;
    QVariantMap userInfo;
};
Q_DECLARE_METATYPE(AppNotification)

class AppNotificationCenter : public QObject
{
    Q_OBJECT
public:
    explicit AppNotificationCenter(QObject *parent = nullptr);

    // The default centre of the process.
    static AppNotificationCenter &defaultCenter();

    void post(const QString &name, const QVariant &object = {}, const QVariantMap &userInfo = {});

    // Calls handler for every notification with this name until context is destroyed or the returned
    // connection is disconnected.
    QMetaObject::Connection observe(const QString &name, const QObject *context,
                                    std::function<void(const AppNotification &)> handler);

Q_SIGNALS:
    void posted(const AppNotification &notification);
};

// The notification names the program posts.
namespace AppNotificationName {
inline const QString releaseCompleted = QStringLiteral("VellportReleaseCompleted");
inline const QString releaseNotificationEvent = QStringLiteral("VellportReleaseNotificationEvent");
inline const QString openReleaseNotification = QStringLiteral("VellportOpenReleaseNotification");
inline const QString triggerActiveRelease = QStringLiteral("VellportTriggerActiveRelease");
inline const QString showAddApp = QStringLiteral("VellportShowAddApp");
inline const QString openDeveloperIDGuide = QStringLiteral("VellportOpenDeveloperIDGuide");
inline const QString toggleSidebar = QStringLiteral("VellportToggleSidebar");
inline const QString toggleConsole = QStringLiteral("VellportToggleConsole");
inline const QString toggleInspector = QStringLiteral("VellportToggleInspector");
} // namespace AppNotificationName
