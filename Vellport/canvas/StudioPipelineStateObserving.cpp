// The pipeline state taken from the one release pipeline of the process.

#include "StudioPipelineState.h"
#include "pipeline/PipelineManager.h"

namespace {

const QString kRunRecordWatchName = QStringLiteral("studioRunRecordWatch");

// The record a run of its manager saved as its push began: the manager lets go of it as the run ends, and what
// became of the release is then read from the history by that record's id.
class RunRecordWatch : public QObject
{
public:
    explicit RunRecordWatch(PipelineManager *manager)
        : QObject(manager)
    {
        setObjectName(kRunRecordWatchName);
        record = manager->recordedBeforePush();
        connect(manager, &PipelineManager::recordedBeforePushChanged, this, [this, manager] {
            if (manager->recordedBeforePush())
                record = manager->recordedBeforePush();
        });
        connect(manager, &PipelineManager::isRunningChanged, this, [this, manager] {
            if (manager->isRunning())
                record.reset();
        });
    }

    std::optional<ReleaseRecordKey> record;
};

const RunRecordWatch *runRecordWatch(const PipelineManager *manager)
{
    return dynamic_cast<const RunRecordWatch *>(
        manager->findChild<QObject *>(kRunRecordWatchName, Qt::FindDirectChildrenOnly));
}

} // namespace

StudioPipelineState StudioPipelineState::of(const PipelineManager *manager)
{
    if (!manager)
        return {};
    // The pipeline clears its cancel flag when the run ends; its sentence still tells a cancelled run from a
    // failed one, so a cancelled release is not shown as a failure.
    const bool cancelled = manager->isCancelled() || PipelineManager::isCancellationMessage(manager->errorMessage());
    const RunRecordWatch *watch = runRecordWatch(manager);
    return {manager->isRunning(), manager->activeReleaseAppName(), manager->completedManifest(),
        manager->errorMessage(), cancelled, manager->isCompletedLocalTestBuild(), manager->activeReleaseVersion(),
        watch ? watch->record : std::nullopt};
}

void StudioPipelineState::followRunRecord(PipelineManager *manager)
{
    if (manager && !runRecordWatch(manager))
        new RunRecordWatch(manager);
}

void StudioPipelineState::connectChanges(
    PipelineManager *manager, QObject *context, const std::function<void()> &changed)
{
    followRunRecord(manager);
    QObject::connect(manager, &PipelineManager::isRunningChanged, context, changed);
    QObject::connect(manager, &PipelineManager::activeReleaseAppNameChanged, context, changed);
    QObject::connect(manager, &PipelineManager::activeReleaseVersionChanged, context, changed);
    QObject::connect(manager, &PipelineManager::completedManifestChanged, context, changed);
    QObject::connect(manager, &PipelineManager::errorMessageChanged, context, changed);
    QObject::connect(manager, &PipelineManager::isCancelledChanged, context, changed);
}
