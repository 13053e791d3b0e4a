/*
 * Carries out the program's commands in two ways: checking for updates and stopping a build call
 * the updater model and the pipeline manager directly, while the others post a named notification
 * for its observers to act on. Either model may be null, in which case its state reads false and
 * its direct command does nothing. The models' change signals are re-emitted as this object's own.
 */
#include "VellportCommands.h"

#include "SparkleUpdaterViewModel.h"
#include "pipeline/PipelineManager.h"
#include "profiles/VellportLocalization.h"

// VellportApp owns both models and destroys this object before them. A null centre falls back to
// the default one, so `post` needs no check.
VellportCommands::VellportCommands(
    PipelineManager *pipeline, SparkleUpdaterViewModel *updater, AppNotificationCenter *notifications, QObject *parent)
    : QObject(parent)
    , m_pipeline(pipeline)
    , m_updater(updater)
    , m_notifications(notifications ? notifications : &AppNotificationCenter::defaultCenter())
{
    if (m_pipeline)
        connect(m_pipeline, &PipelineManager::isRunningChanged, this, &VellportCommands::isReleaseRunningChanged);
    if (m_updater) {
        connect(m_updater, &SparkleUpdaterViewModel::isCheckingForUpdatesChanged, this,
            &VellportCommands::isCheckingForUpdatesChanged);
    }
}

bool VellportCommands::isReleaseRunning() const
{
    return m_pipeline && m_pipeline->isRunning();
}

bool VellportCommands::isCheckingForUpdates() const
{
    return m_updater && m_updater->isCheckingForUpdates();
}

QString VellportCommands::checkForUpdatesTitle() const
{
    return m_updater ? m_updater->checkForUpdatesTitle()
                     : VellportLocalization::string(QStringLiteral("Check for Updates…"));
}

void VellportCommands::post(const QString &name)
{
    m_notifications->post(name);
}

void VellportCommands::checkForUpdates()
{
    // A request made during a running check is dropped, not queued.
    if (m_updater && !m_updater->isCheckingForUpdates())
        m_updater->checkForUpdates();
}

void VellportCommands::newMacApp()
{
    post(AppNotificationName::showAddApp);
}

void VellportCommands::toggleAppsSidebar()
{
    post(AppNotificationName::toggleSidebar);
}

void VellportCommands::toggleReleaseLogs()
{
    post(AppNotificationName::toggleConsole);
}

void VellportCommands::toggleReleaseInspector()
{
    post(AppNotificationName::toggleInspector);
}

void VellportCommands::shipActiveRelease()
{
    // Without a pipeline this still posts, since `isReleaseRunning` is then false.
    if (!isReleaseRunning())
        post(AppNotificationName::triggerActiveRelease);
}

void VellportCommands::stopActiveBuild()
{
    if (m_pipeline && m_pipeline->isRunning())
        m_pipeline->cancel();
}

void VellportCommands::setUpDeveloperID()
{
    post(AppNotificationName::openDeveloperIDGuide);
}
