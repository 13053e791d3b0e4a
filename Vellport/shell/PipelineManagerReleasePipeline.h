/*
 * Adapts a PipelineManager, which it does not own, to the ReleasePipeline interface.
 */
#pragma once

// The application's pipeline manager as the studio hands releases to it.

#include "ReleasePipeline.h"

#include <QPointer>

class PipelineManager;

class PipelineManagerReleasePipeline : public ReleasePipeline
{
public:
    explicit PipelineManagerReleasePipeline(PipelineManager *manager);

    bool isRunning() const override;
    void clearLogs() override;
    void start(QString projectURL, AppSourceSelection appSource, QString scheme, std::optional<QString> version,
        std::optional<qint64> buildNumber, QString releaseNotes, ProjectProfile profile, Kind kind) override;
    std::shared_ptr<MonitoringRecorder> monitoring() const override;

private:
    // Turns null by itself when the manager is destroyed, which is why every call tests it first.
    QPointer<PipelineManager> m_manager;
};
