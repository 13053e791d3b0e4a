#pragma once

// The program's git runner: the real `git` through the process runner, each run limited to 15 seconds and
// never waiting on a password prompt.

#include "GitCommandRunning.h"
#include "tools/ProcessRunner.h"

class SystemGitCommandRunner : public GitCommandRunning
{
public:
    explicit SystemGitCommandRunner(
        ProcessRunner runner = ProcessRunner(), QList<std::pair<QString, QString>> gitConfiguration = {})
        : runner(std::move(runner))
        , gitConfiguration(std::move(gitConfiguration))
    {
    }

    QCoro::Task<ProcessResult> run(
        QStringList arguments, QString directory, CancellationToken cancel = {}) const override;

    static constexpr double timeoutSeconds = 15.0;

    ProcessRunner runner;
    // Settings every run takes (ProcessRunOptions::gitConfiguration).
    QList<std::pair<QString, QString>> gitConfiguration;
};
