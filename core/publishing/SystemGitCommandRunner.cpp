/*
 * Runs git by its bare name through the process runner, limited by timeoutSeconds, and returns the
 * result unchanged.
 */
#include "SystemGitCommandRunner.h"

QCoro::Task<ProcessResult> SystemGitCommandRunner::run(QStringList arguments, QString directory) const
{
    ProcessRunOptions options;
    options.currentDirectory = directory;
    options.timeout = timeoutSeconds;
    const QString git = QStringLiteral("git");
    auto pending = runner.run(git, arguments, options);
    co_return co_await pending;
}
