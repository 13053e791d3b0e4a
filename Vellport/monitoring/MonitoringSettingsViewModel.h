#pragma once

// The process's consent and monitoring model: the user's yes or no to usage analytics and to crash reports
// (user defaults "monitoring.shareUsage" and "monitoring.shareCrashes"), the first-run consent invitation, and the
// one MonitoringRecorder over the program's analytics client. start() applies the stored consent, installs the
// crash handlers when crash reports are allowed, hands on the report a crashed run left behind and records the
// launch. Main thread.

#include "analytics/MonitoringConfiguration.h"
#include "analytics/MonitoringRecorder.h"
#include "analytics/MonitoringTransport.h"
#include "analytics/QueuedAnalyticsClient.h"
#include "foundation/Clock.h"
#include "foundation/UserDefaults.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class MonitoringSettingsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The consent model is created once for the process.")
    Q_PROPERTY(bool shareUsage READ shareUsage WRITE setShareUsage NOTIFY shareUsageChanged)
    Q_PROPERTY(bool shareCrashes READ shareCrashes WRITE setShareCrashes NOTIFY shareCrashesChanged)
    Q_PROPERTY(bool showingConsentInvitation READ showingConsentInvitation WRITE setShowingConsentInvitation NOTIFY
            showingConsentInvitationChanged)
    Q_PROPERTY(bool isReportingConfigured READ isReportingConfigured CONSTANT)
    Q_PROPERTY(bool crashReportingNeedsRestart READ crashReportingNeedsRestart NOTIFY crashReportingNeedsRestartChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

public:
    // What the model reaches outside itself; tests replace each part.
    struct Environment
    {
        std::shared_ptr<UserDefaults> defaults;
        QString homeDirectory;
        // "Monitoring" under the application-support folder: the event queue and the crash report files.
        QString monitoringFolder;
        MonitoringConfiguration configuration;
        std::shared_ptr<MonitoringTransport> transport; // HTTP to the configured service when null
        std::shared_ptr<Clock> clock; // the system clock when null
        bool isPreview = false;
        std::function<bool(const QString &folder, const QString &appVersion)> installCrashHandlers;

        // The standard user defaults, the user's home and application-support folders, the program's Info.plist,
        // preview mode from "XCODE_RUNNING_FOR_PREVIEWS", and the real crash handlers.
        static Environment standard();
    };

    // Created on first access with the standard environment; never released.
    static MonitoringSettingsViewModel &shared();

    explicit MonitoringSettingsViewModel(Environment environment, QObject *parent = nullptr);
    ~MonitoringSettingsViewModel() override;

    // The process's one recorder, handed to the profile store, the pipeline and the screens.
    const std::shared_ptr<MonitoringRecorder> &recorder() const { return m_recorder; }
    const std::shared_ptr<QueuedAnalyticsClient> &client() const { return m_client; }

    // Once per process (later calls do nothing): notes whether the profile file already exists, applies the
    // stored consent, collects crash reports of earlier runs (sent when allowed, dropped otherwise), installs the
    // crash handlers when crash reports are allowed, records the launch and starts sending what waits.
    Q_INVOKABLE void start();
    bool isStarted() const { return m_started; }
    bool isExistingInstallation() const { return m_existingInstallation; }

    // Shows the invitation when this is not a preview, reporting is configured, both consents are off and the
    // invitation was never dismissed.
    Q_INVOKABLE void presentConsentInvitationIfNeeded();
    // The sheet's dismissal: hides it and remembers that it was dismissed.
    Q_INVOKABLE void dismissConsentInvitation();

    bool shareUsage() const;
    void setShareUsage(bool share);
    bool shareCrashes() const;
    void setShareCrashes(bool share);
    bool showingConsentInvitation() const { return m_showingConsentInvitation; }
    // Setting it to false is the sheet's dismissal.
    void setShowingConsentInvitation(bool showing);
    bool isReportingConfigured() const { return m_environment.configuration.isConfigured(); }
    // Crash reports were allowed after the handlers could have been installed at start.
    bool crashReportingNeedsRestart() const;
    // "Reporting unavailable in this build", the restart hint, or nothing.
    QString notice() const;

Q_SIGNALS:
    void shareUsageChanged();
    void shareCrashesChanged();
    void showingConsentInvitationChanged();
    void crashReportingNeedsRestartChanged();
    void noticeChanged();

private:
    void announceRestartState(bool neededRestart, const QString &oldNotice);

    Environment m_environment;
    std::shared_ptr<QueuedAnalyticsClient> m_client;
    std::shared_ptr<MonitoringRecorder> m_recorder;
    bool m_started = false;
    bool m_existingInstallation = false;
    bool m_crashHandlersInstalled = false;
    bool m_showingConsentInvitation = false;
};
