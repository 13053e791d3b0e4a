#pragma once

// The release pipeline as the studio hands a release to it: whether a run is in progress, emptying the log,
// starting a run, and the usage recorder the pipeline reports through. The pipeline manager is the real one.

#include "profiles/ProjectProfile.h"
#include "tools/AppSourceSelection.h"

#include <QString>
#include <memory>
#include <optional>

class MonitoringRecorder;

class ReleasePipeline
{
public:
    // A full release, or a local test disk image that publishes nothing and touches no feed or website folder.
    enum class Kind { release, localTestBuild };

    virtual ~ReleasePipeline() = default;
    virtual bool isRunning() const = 0;
    virtual void clearLogs() = 0;
    virtual void start(QString projectURL, AppSourceSelection appSource, QString scheme, std::optional<QString> version,
        std::optional<qint64> buildNumber, QString releaseNotes, ProjectProfile profile, Kind kind)
        = 0;
    // Null when the pipeline reports to nobody.
    virtual std::shared_ptr<MonitoringRecorder> monitoring() const = 0;
};
