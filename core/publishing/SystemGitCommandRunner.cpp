#include "SystemGitCommandRunner.h"

QCoro::Task<ProcessResult> SystemGitCommandRunner::run(QStringList arguments, QString directory) const
{
    ProcessRunOptions options;
    options.currentDirectory = directory;
    options.timeout = timeoutSeconds;
    co_return co_await runner.run(QStringLiteral("git"), arguments, options);
}
