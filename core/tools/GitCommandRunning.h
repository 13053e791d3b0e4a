#pragma once

// How git runs: an argument list (without the word "git") in a folder, giving back the tool's result.
// A non-zero exit status is a result; only a run that cannot start, does not finish or is cancelled raises.

#include "foundation/Cancellation.h"
#include "tools/ProcessResult.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

class GitCommandRunning
{
public:
    virtual ~GitCommandRunning() = default;
    // `cancel` ends the run (CancellationError) when it is cancelled.
    virtual QCoro::Task<ProcessResult> run(
        QStringList arguments, QString directory, CancellationToken cancel = {}) const = 0;
};
