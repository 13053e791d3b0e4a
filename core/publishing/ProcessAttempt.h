#pragma once

// A tool run whose failure to start is an answer, not an error: nothing when the tool could not run, was stopped
// or the run was cancelled; the result (whatever its exit status) otherwise.

#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <optional>

QCoro::Task<std::optional<ProcessResult>> attemptRun(ProcessRunner runner, QString command, QStringList arguments,
    ProcessRunOptions options = {}, CancellationToken cancel = {});
