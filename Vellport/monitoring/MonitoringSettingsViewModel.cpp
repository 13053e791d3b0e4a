/*
 * Keeps the two consents in the user defaults and passes each change on to the analytics client,
 * so that the stored answer and the client's switches move together. The constructor builds the
 * chain from queue to client to recorder; start() then hands the stored consents to the client and
 * is the one place that installs crash handlers. The restart hint is therefore derived, not
 * stored: it sets the present consent against what happened at the start. Methods that can change
 * the hint note the old state first and let announceRestartState() emit the signals for real
 * differences.
 */
#include "MonitoringSettingsViewModel.h"

#include "analytics/CrashReporter.h"
#include "analytics/HttpMonitoringTransport.h"
#include "analytics/MonitoringDefaultsKey.h"
#include "analytics/MonitoringEventQueue.h"
#include "foundation/SettingsUserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

MonitoringSettingsViewModel::Environment MonitoringSettingsViewModel::Environment::standard()
{
    // The transport and the clock stay null here; the constructor fills them in.
    Environment environment;
    // The standard defaults live for the whole process; the pointer does not own them.
    environment.defaults = std::shared_ptr<UserDefaults>(&SettingsUserDefaults::standard(), [](UserDefaults *) {});
    environment.homeDirectory = QDir::homePath();
    environment.monitoringFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                       .filePath(QStringLiteral("Monitoring"));
    environment.configuration = MonitoringConfiguration::fromInfoPlist();
    environment.isPreview = qEnvironmentVariable("XCODE_RUNNING_FOR_PREVIEWS") == QLatin1String("1");
    environment.installCrashHandlers = &CrashReporter::install;
    return environment;
}

MonitoringSettingsViewModel &MonitoringSettingsViewModel::shared()
{
    static MonitoringSettingsViewModel *model = new MonitoringSettingsViewModel(Environment::standard());
    return *model;
}

MonitoringSettingsViewModel::MonitoringSettingsViewModel(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    // The fallbacks come before the client is built, because the client receives these very
    // pointers.
    if (!m_environment.clock)
        m_environment.clock = Clock::system();
    if (!m_environment.transport)
        m_environment.transport = std::make_shared<HttpMonitoringTransport>(m_environment.configuration);
    auto queue = std::make_shared<MonitoringEventQueue>(m_environment.monitoringFolder);
    m_client = std::make_shared<QueuedAnalyticsClient>(
        m_environment.configuration, queue, m_environment.transport, m_environment.defaults, m_environment.clock);
    // The recorder works through this same client, so flushing client() sends what recorder() has
    // recorded.
    m_recorder = std::make_shared<MonitoringRecorder>(m_client, m_environment.defaults, m_environment.clock);
}

MonitoringSettingsViewModel::~MonitoringSettingsViewModel() = default;

bool MonitoringSettingsViewModel::shareUsage() const
{
    // Read from the defaults on each call, with no copy in the model; without a defaults object
    // the answer is no.
    return m_environment.defaults && m_environment.defaults->boolValue(MonitoringDefaultsKey::shareUsage);
}

bool MonitoringSettingsViewModel::shareCrashes() const
{
    return m_environment.defaults && m_environment.defaults->boolValue(MonitoringDefaultsKey::shareCrashes);
}

void MonitoringSettingsViewModel::start()
{
    if (m_started)
        return;
    // Taken before m_started turns true, as no restart is needed until then. If crash reports are
    // allowed but the installer fails, the need goes from false to true and both signals fire at
    // the end.
    const bool neededRestart = crashReportingNeedsRestart();
    const QString oldNotice = notice();
    m_started = true;
    m_existingInstallation
        = QFileInfo::exists(QDir(m_environment.homeDirectory).filePath(QStringLiteral(".vellport/profiles.json")));

    // The client has to know both answers before it gets old reports, is asked whether crash
    // reports are enabled, or hears of the launch.
    m_client->setUsageAllowed(shareUsage());
    m_client->setCrashReportsAllowed(shareCrashes());

    // Reports left by runs that crashed go out only with the consent; without it they are deleted unread.
    for (const CrashReport &report : CrashReporter::collectPendingReports(m_environment.monitoringFolder))
        m_client->captureCrashReport(report);
    // A missing installer, or one that returns false, leaves the flag false, and the restart hint
    // then shows.
    if (m_client->crashReportsEnabled() && m_environment.installCrashHandlers)
        m_crashHandlersInstalled = m_environment.installCrashHandlers(
            m_environment.monitoringFolder, m_environment.configuration.appVersion);

    m_recorder->appLaunched(m_existingInstallation);
    m_client->flushSoon();
    announceRestartState(neededRestart, oldNotice);
}

void MonitoringSettingsViewModel::setShareUsage(bool share)
{
    if (!m_environment.defaults || share == shareUsage())
        return;
    m_environment.defaults->setValue(MonitoringDefaultsKey::shareUsage, share);
    m_client->setUsageAllowed(share);
    // Also erases what the recorder keeps in the defaults between events, such as
    // "monitoring.updateID".
    if (!share)
        m_recorder->forgetFollowUpState();
    Q_EMIT shareUsageChanged();
}

void MonitoringSettingsViewModel::setShareCrashes(bool share)
{
    if (!m_environment.defaults || share == shareCrashes())
        return;
    const bool neededRestart = crashReportingNeedsRestart();
    const QString oldNotice = notice();
    m_environment.defaults->setValue(MonitoringDefaultsKey::shareCrashes, share);
    m_client->setCrashReportsAllowed(share);
    Q_EMIT shareCrashesChanged();
    announceRestartState(neededRestart, oldNotice);
}

bool MonitoringSettingsViewModel::crashReportingNeedsRestart() const
{
    // The installed flag is set in start() and not cleared afterwards, so a run that has its
    // handlers asks for no restart when the consent is turned off and on again.
    return m_started && isReportingConfigured() && shareCrashes() && !m_crashHandlersInstalled;
}

QString MonitoringSettingsViewModel::notice() const
{
    if (!isReportingConfigured())
        return tr("Reporting unavailable in this build");
    if (crashReportingNeedsRestart())
        return tr("Restart Vellport to start sending crash reports.");
    return {};
}

void MonitoringSettingsViewModel::announceRestartState(bool neededRestart, const QString &oldNotice)
{
    if (neededRestart != crashReportingNeedsRestart())
        Q_EMIT crashReportingNeedsRestartChanged();
    if (oldNotice != notice())
        Q_EMIT noticeChanged();
}

void MonitoringSettingsViewModel::presentConsentInvitationIfNeeded()
{
    if (m_environment.isPreview || !isReportingConfigured() || shareUsage() || shareCrashes())
        return;
    // Without a defaults object no dismissal can be on record, so the invitation shows.
    if (m_environment.defaults && m_environment.defaults->boolValue(MonitoringDefaultsKey::consentInvitationDismissed))
        return;
    setShowingConsentInvitation(true);
}

void MonitoringSettingsViewModel::dismissConsentInvitation()
{
    // Stored even when the invitation is not showing, so a direct call also prevents later ones.
    if (m_environment.defaults)
        m_environment.defaults->setValue(MonitoringDefaultsKey::consentInvitationDismissed, true);
    if (m_showingConsentInvitation) {
        m_showingConsentInvitation = false;
        Q_EMIT showingConsentInvitationChanged();
    }
}

void MonitoringSettingsViewModel::setShowingConsentInvitation(bool showing)
{
    // A false written while nothing is showing is ignored; otherwise it would be stored as a
    // dismissal the user never made.
    if (!showing) {
        if (m_showingConsentInvitation)
            dismissConsentInvitation();
        return;
    }
    if (m_showingConsentInvitation)
        return;
    m_showingConsentInvitation = true;
    Q_EMIT showingConsentInvitationChanged();
}
