#pragma once

// A tool run whose failure to start is an answer, not an error: nothing when the tool could not run, was stopped
// or the run was cancelled; the result (whatever its exit status) otherwise.

#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <optional>

QCoro::Task<std::optional<ProcessResult>> attemptRun(ProcessRunner runner, QString command, QStringList arguments,
    ProcessRunOptions options = {}, CancellationToken cancel = {});

// A git step in the repository `folder` whose failure is an answer (attemptRun), while a stop of the work it
// belongs to is not: throws CancellationError once `cancel` is cancelled.
QCoro::Task<std::optional<ProcessResult>> attemptGit(
    ProcessRunner runner, QStringList arguments, ProcessRunOptions options, CancellationToken cancel);
