#pragma once

// How the app starts git: by its bare name, in a folder, and never waiting on a password prompt
// that nobody can see (a remote that wants a password fails at once instead).

#include "ProcessRunner.h"

class GitInvocation
{
public:
    static inline const QString command = QStringLiteral("git");

    // Runs in `folder` (empty: the program's own folder) with GIT_TERMINAL_PROMPT=0; no time-out.
    static ProcessRunOptions options(const QString &folder = {});
};
