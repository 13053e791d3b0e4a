// The pipeline state taken from the one release pipeline of the process.

#include "StudioPipelineState.h"
#include "pipeline/PipelineManager.h"

StudioPipelineState StudioPipelineState::of(const PipelineManager *manager)
{
    if (!manager)
        return {};
    // The pipeline clears its cancel flag when the run ends; its sentence still tells a cancelled run from a
    // failed one, so a cancelled release is not shown as a failure.
    const bool cancelled = manager->isCancelled() || PipelineManager::isCancellationMessage(manager->errorMessage());
    return {manager->isRunning(), manager->activeReleaseAppName(), manager->completedManifest(),
        manager->errorMessage(), cancelled, manager->isCompletedLocalTestBuild(), manager->activeReleaseVersion()};
}

void StudioPipelineState::connectChanges(
    PipelineManager *manager, QObject *context, const std::function<void()> &changed)
{
    QObject::connect(manager, &PipelineManager::isRunningChanged, context, changed);
    QObject::connect(manager, &PipelineManager::activeReleaseAppNameChanged, context, changed);
    QObject::connect(manager, &PipelineManager::activeReleaseVersionChanged, context, changed);
    QObject::connect(manager, &PipelineManager::completedManifestChanged, context, changed);
    QObject::connect(manager, &PipelineManager::errorMessageChanged, context, changed);
    QObject::connect(manager, &PipelineManager::isCancelledChanged, context, changed);
}
