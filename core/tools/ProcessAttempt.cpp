/*
 * Turns a run that throws into an empty result, so callers test a value instead of catching
 * errors; the git form lets cancellation through as an exception.
 */
#include "ProcessAttempt.h"

#include "tools/GitInvocation.h"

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

QCoro::Task<std::optional<ProcessResult>> attemptGit(
    ProcessRunner runner, QStringList arguments, ProcessRunOptions options, CancellationToken cancel)
{
    auto attempt
        = attemptRun(std::move(runner), GitInvocation::command, std::move(arguments), std::move(options), cancel);
    std::optional<ProcessResult> result = co_await attempt;
    // attemptRun has swallowed the CancellationError, so the token is asked again here. A run that
    // finished also throws if the cancel came in the meantime.
    cancel.throwIfCancelled();
    co_return result;
}
