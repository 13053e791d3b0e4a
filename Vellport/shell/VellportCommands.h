#pragma once

// The menu commands. Except for the update check and Stop Active Build, a command does no work itself: it posts
// an app-wide notification, with no object, that the main window acts on. Ship Active Release is disabled and
// Stop Active Build present exactly while a release runs. Main thread.

#include "foundation/AppNotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PipelineManager;
class SparkleUpdaterViewModel;

class VellportCommands : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The menu commands belong to the application.")
    Q_PROPERTY(bool isReleaseRunning READ isReleaseRunning NOTIFY isReleaseRunningChanged)
    Q_PROPERTY(bool canShipActiveRelease READ canShipActiveRelease NOTIFY isReleaseRunningChanged)
    Q_PROPERTY(bool showsStopActiveBuild READ showsStopActiveBuild NOTIFY isReleaseRunningChanged)
    Q_PROPERTY(bool isCheckingForUpdates READ isCheckingForUpdates NOTIFY isCheckingForUpdatesChanged)
    Q_PROPERTY(QString checkForUpdatesTitle READ checkForUpdatesTitle NOTIFY isCheckingForUpdatesChanged)

public:
    VellportCommands(PipelineManager *pipeline, SparkleUpdaterViewModel *updater,
        AppNotificationCenter *notifications = nullptr, QObject *parent = nullptr);

    bool isReleaseRunning() const;
    bool canShipActiveRelease() const { return !isReleaseRunning(); }
    bool showsStopActiveBuild() const { return isReleaseRunning(); }
    bool isCheckingForUpdates() const;
    // "Checking…" while a check runs, else "Check for Updates…".
    QString checkForUpdatesTitle() const;

    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void newMacApp();
    Q_INVOKABLE void toggleAppsSidebar();
    Q_INVOKABLE void toggleReleaseLogs();
    Q_INVOKABLE void toggleReleaseInspector();
    Q_INVOKABLE void shipActiveRelease();
    // Cancels the run directly, so it works from any window, even without a main window.
    Q_INVOKABLE void stopActiveBuild();
    Q_INVOKABLE void setUpDeveloperID();

Q_SIGNALS:
    void isReleaseRunningChanged();
    void isCheckingForUpdatesChanged();

private:
    void post(const QString &name);

    QPointer<PipelineManager> m_pipeline;
    QPointer<SparkleUpdaterViewModel> m_updater;
    AppNotificationCenter *m_notifications;
};
