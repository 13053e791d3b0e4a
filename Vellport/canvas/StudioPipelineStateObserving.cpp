// The pipeline state taken from the one release pipeline of the process.

#include "StudioPipelineState.h"
#include "pipeline/PipelineManager.h"

StudioPipelineState StudioPipelineState::of(const PipelineManager *manager)
{
    if (!manager)
        return {};
    return {manager->isRunning(), manager->activeReleaseAppName(), manager->completedManifest(),
        manager->errorMessage(), manager->isCancelled()};
}

void StudioPipelineState::connectChanges(
    PipelineManager *manager, QObject *context, const std::function<void()> &changed)
{
    QObject::connect(manager, &PipelineManager::isRunningChanged, context, changed);
    QObject::connect(manager, &PipelineManager::activeReleaseAppNameChanged, context, changed);
    QObject::connect(manager, &PipelineManager::completedManifestChanged, context, changed);
    QObject::connect(manager, &PipelineManager::errorMessageChanged, context, changed);
    QObject::connect(manager, &PipelineManager::isCancelledChanged, context, changed);
}
