/*
 * Keeps the command bar's status in step with its inputs. A changed property emits inputsChanged,
 * which runs update; changes reported by the pipeline or the store call update directly. It
 * replaces m_status and emits statusChanged, on which QML rereads the getters, most of them plain
 * reads of m_status.
 */
#include "StudioCommandBarModel.h"

#include "StudioBinding.h"
#include "StudioProfileValues.h"
#include "StudioWorkspace.h"
#include "pipeline/PipelineManager.h"
#include "profiles/ProfileStore.h"

StudioCommandBarModel::StudioCommandBarModel(QObject *parent)
    : QObject(parent)
{
    // The MEMBER properties have no setter here, so this connection is what carries their changes
    // to update.
    connect(this, &StudioCommandBarModel::inputsChanged, this, &StudioCommandBarModel::update);
    // Gives the getters a worked-out status before any property is set.
    update();
}

void StudioCommandBarModel::setPipelineManager(PipelineManager *manager)
{
    // The followed manager's changes lead to update alone, since the property itself still holds
    // the same object.
    if (StudioBinding::follow(m_pipelineManager, manager, this, [this](PipelineManager *followed) {
            StudioPipelineState::connectChanges(followed, this, [this] { update(); });
        }))
        Q_EMIT inputsChanged();
}

void StudioCommandBarModel::setProfileStore(ProfileStore *store)
{
    if (StudioBinding::follow(m_profileStore, store, this, [this](ProfileStore *followed) {
            connect(followed, &ProfileStore::profilesChanged, this, &StudioCommandBarModel::update);
        }))
        Q_EMIT inputsChanged();
}

void StudioCommandBarModel::setProfileID(const QString &id)
{
    if (m_profileID == id)
        return;
    m_profileID = id;
    Q_EMIT inputsChanged();
}

void StudioCommandBarModel::setTargetVersion(const QString &version)
{
    if (m_targetVersion == version)
        return;
    m_targetVersion = version;
    Q_EMIT inputsChanged();
}

void StudioCommandBarModel::setReadiness(const CommandBarReadiness &readiness)
{
    // All four values are stored before the one signal, so update never sees a mix of old and new
    // readiness.
    m_readinessColor = readiness.color;
    m_readinessText = readiness.text;
    m_readinessHelp = readiness.help;
    m_readinessWebsiteFolderLost = readiness.websiteFolderLost;
    Q_EMIT inputsChanged();
}

std::optional<ProjectProfile> StudioCommandBarModel::profile() const
{
    // Looked up afresh on each call, so an edit in the store shows at the next update.
    return StudioProfileValues::find(m_profileStore, m_profileID);
}

void StudioCommandBarModel::update()
{
    m_status = StudioCommandBarRules::status(profile(), m_targetVersion,
        {m_readinessColor, m_readinessText, m_readinessHelp, m_readinessWebsiteFolderLost},
        StudioPipelineState::of(m_pipelineManager), m_projectFound);
    // Sent even when the status comes out equal, because isRunning and shipAccessibilityLabel
    // share this signal and don't read m_status.
    Q_EMIT statusChanged();
}

bool StudioCommandBarModel::isRunning() const
{
    // The QPointer turns null when the manager is destroyed, which then reads as not running.
    return m_pipelineManager && m_pipelineManager->isRunning();
}

QString StudioCommandBarModel::statusKind() const
{
    switch (m_status.kind) {
    case CommandBarStatus::Kind::noApp:
        return QStringLiteral("noApp");
    case CommandBarStatus::Kind::building:
        return QStringLiteral("building");
    case CommandBarStatus::Kind::completedRelease:
        return QStringLiteral("completedRelease");
    case CommandBarStatus::Kind::failedRun:
        return QStringLiteral("failedRun");
    case CommandBarStatus::Kind::notOnWebsite:
        return QStringLiteral("notOnWebsite");
    case CommandBarStatus::Kind::websiteNotConfirmed:
        return QStringLiteral("websiteNotConfirmed");
    case CommandBarStatus::Kind::websiteNeedsAttention:
        return QStringLiteral("websiteNeedsAttention");
    case CommandBarStatus::Kind::readiness:
        // Shares the return after the switch, so every path yields a string.
        break;
    }
    return QStringLiteral("readiness");
}

QString StudioCommandBarModel::shipAccessibilityLabel() const
{
    const auto selected = profile();
    return StudioCommandBarRules::shipAccessibilityLabel(selected ? selected->appName : QString(), m_targetVersion);
}

void StudioCommandBarModel::stop()
{
    if (m_pipelineManager)
        m_pipelineManager->cancel();
}

void StudioCommandBarModel::revealRelease()
{
    // Only a completed release's status can carry a path; for the other kinds this does nothing.
    if (m_status.revealPath)
        StudioWorkspace::shared()->selectFile(*m_status.revealPath, QString());
}

QString StudioCommandBarModel::consoleAccessibilityLabel(bool isConsoleExpanded)
{
    return StudioCommandBarRules::consoleAccessibilityLabel(isConsoleExpanded);
}
