/*
 * Runs a tool and catches whatever starting or awaiting it throws, so callers see only an empty
 * optional.
 */
#include "ProcessAttempt.h"

QCoro::Task<std::optional<ProcessResult>> attemptRun(
    ProcessRunner runner, QString command, QStringList arguments, ProcessRunOptions options, CancellationToken cancel)
{
    try {
        auto pending = runner.run(command, arguments, options, cancel);
        co_return co_await pending;
    } catch (...) {
        co_return std::nullopt;
    }
}
