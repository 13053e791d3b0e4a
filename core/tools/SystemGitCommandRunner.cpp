/*
 * Runs git through the shared process runner, adding the time limit and this object's git settings
 * to the options built for the directory.
 */
#include "SystemGitCommandRunner.h"

#include "tools/GitInvocation.h"

QCoro::Task<ProcessResult> SystemGitCommandRunner::run(
    QStringList arguments, QString directory, CancellationToken cancel) const
{
    ProcessRunOptions options = GitInvocation::options(directory);
    options.timeout = timeoutSeconds;
    options.gitConfiguration = gitConfiguration;
    auto pending = runner.run(GitInvocation::command, arguments, options, cancel);
    co_return co_await pending;
}
