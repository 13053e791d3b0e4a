#pragma once

// The program's own updater model: owns the updater controller (started only when the program runs as the
// installed application with an identifier), answers as its delegate, and guards every check the user asks for:
// no check from a development build, none without an http or https feed address, and first a 4-second HEAD
// request to the feed that explains a missing feed (404) or an unreachable server in an alert of its own. It
// reports the course of an update to the usage recorder and marks the program's download requests. Main thread.

#include "AlertPresenter.h"
#include "ApplicationBundle.h"
#include "UpdaterController.h"
#include "foundation/Clock.h"

#include <QCoroTask>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class MonitoringRecorder;
class QNetworkAccessManager;

class SparkleUpdaterViewModel : public QObject, public UpdaterDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The updater model is created once for the process.")
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool isCheckingForUpdates READ isCheckingForUpdates NOTIFY isCheckingForUpdatesChanged)
    Q_PROPERTY(QString checkForUpdatesTitle READ checkForUpdatesTitle NOTIFY isCheckingForUpdatesChanged)

public:
    struct Environment
    {
        ApplicationBundle bundle = ApplicationBundle::current();
        QNetworkAccessManager *network = nullptr; // the program's shared session when null
        std::shared_ptr<Clock> clock; // the system clock when null; times the HEAD request
        AlertPresenter *alerts = nullptr; // the shared presenter when null
        // The recorder of the consent model when null.
        std::function<std::shared_ptr<MonitoringRecorder>()> recorder;
        // Builds the controller from the start decision and the delegate; the feed updater when null.
        std::function<std::unique_ptr<UpdaterController>(bool start, UpdaterDelegate *delegate)> makeController;
        std::function<void(const QString &)> log; // the system log when null
    };

    static const QString &defaultFeedURL();
    static constexpr std::chrono::milliseconds preCheckLimit {4000};

    SparkleUpdaterViewModel();
    explicit SparkleUpdaterViewModel(Environment environment, QObject *parent = nullptr);
    ~SparkleUpdaterViewModel() override;

    // The most recently created model while it lives; never keeps it alive.
    static SparkleUpdaterViewModel *shared();

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    bool isCheckingForUpdates() const { return m_isCheckingForUpdates; }
    // The check button's text: "Checking…" while a check runs, else "Check for Updates…".
    QString checkForUpdatesTitle() const;
    UpdaterController &updaterController() const { return *m_controller; }

    // The check the user asks for; returns at once, the HEAD request runs in a task.
    Q_INVOKABLE void checkForUpdates();
    // "SUFeedURL" of the Info.plist when it is a non-empty text, else the program's own feed.
    QString feedURLString() const;
    void showAlert(const QString &title, const QString &text);

    // The HEAD request and what follows it; exposed so a test can await it.
    QCoro::Task<void> preCheck(QUrl feedURL, QString feedText, QString host);
    // What the pre-check does with a failed request: alert the user (host or connection) or hand over.
    static bool meansServerUnreachable(QNetworkReply::NetworkError error);

    // UpdaterDelegate
    QString feedURLStringForUpdater() override;
    void updaterDidAbortWithError(const UpdaterError &error) override;
    void updaterWillDownloadUpdate(const QString &versionString, QNetworkRequest &request) override;
    void updaterDidDownloadUpdate(const QString &versionString) override;
    void updaterUserDidMakeChoice(UpdateChoice choice, const QString &versionString) override;

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void isCheckingForUpdatesChanged();

private:
    void setCanCheckForUpdates(bool canCheck);
    void setIsCheckingForUpdates(bool checking);
    void report(std::function<void(MonitoringRecorder &)> event);
    QNetworkAccessManager &network();

    Environment m_environment;
    std::unique_ptr<UpdaterController> m_controller;
    bool m_canCheckForUpdates = false;
    bool m_isCheckingForUpdates = false;
};
