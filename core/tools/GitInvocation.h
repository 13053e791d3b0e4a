#pragma once

// How the app starts git: by its bare name, in a folder, and never waiting on a password prompt
// that nobody can see (a remote that wants a password fails at once instead).

#include "ProcessRunner.h"
#include "foundation/Cancellation.h"

#include <QCoroTask>

class GitInvocation
{
public:
    static inline const QString command = QStringLiteral("git");

    // Runs in `folder` (empty: the program's own folder) with GIT_TERMINAL_PROMPT=0; no time-out.
    static ProcessRunOptions options(const QString &folder = {});

    // `address` as git reaches it from `folder`: a relative path made whole against the folder (a run elsewhere would
    // read it from there), any other address as it is.
    static QString wholeAddress(const QString &address, const QString &folder);
    // Whether git takes `address` as a folder's path: no "scheme://", and no colon before its first slash, which
    // makes "host:path" an ssh address.
    static bool isPath(const QString &address);

    // `git clone <arguments> -- <address> <folder>` with the address kept off git's command line, where every user
    // of the machine could read a token in it: git is given a stand-in name it rewrites to the address through its
    // environment (once, not again through the user's rewrites), and the clone's origin is then set to the address
    // in its configuration file. A failure to set it removes the clone and throws a VellportError; otherwise as
    // ProcessRunner::run.
    static QCoro::Task<ProcessResult> clone(ProcessRunner runner, QStringList arguments, QString address,
        QString folder, ProcessRunOptions options, CancellationToken cancel = {});
};
