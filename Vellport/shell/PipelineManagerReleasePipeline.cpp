/*
 * Passes each call on to the pipeline manager while that exists; once it is gone, nothing is
 * running, there is no recorder, and clearing or starting does nothing.
 */
#include "PipelineManagerReleasePipeline.h"

#include "pipeline/PipelineManager.h"

PipelineManagerReleasePipeline::PipelineManagerReleasePipeline(PipelineManager *manager)
    : m_manager(manager)
{
}

bool PipelineManagerReleasePipeline::isRunning() const
{
    return m_manager && m_manager->isRunning();
}

void PipelineManagerReleasePipeline::clearLogs()
{
    if (m_manager)
        m_manager->clearLogs();
}

void PipelineManagerReleasePipeline::start(QString projectURL, AppSourceSelection appSource, QString scheme,
    std::optional<QString> version, std::optional<qint64> buildNumber, QString releaseNotes, ProjectProfile profile,
    Kind kind)
{
    if (!m_manager)
        return;
    // The arguments came by value and are moved on, so they must not be read after this call. Any
    // kind but localTestBuild runs as a release.
    m_manager->start(std::move(projectURL), std::move(appSource), std::move(scheme), std::move(version), buildNumber,
        std::move(releaseNotes), std::move(profile),
        kind == Kind::localTestBuild ? PipelineRunKind::localTestBuild : PipelineRunKind::release);
}

std::shared_ptr<MonitoringRecorder> PipelineManagerReleasePipeline::monitoring() const
{
    return m_manager ? m_manager->monitoring() : nullptr;
}
