#pragma once

// Checks on the values from a profile that reach git or the file system while publishing: a branch name must
// be one git accepts and can't pass for an option or a forced push, a remote address can't pass for an
// option, and a folder or file name can't lead out of the website repository.

#include "GitCommandRunning.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class PublishingInputs
{
public:
    // Whether `git check-ref-format --branch` accepts the name unchanged, and it begins with neither "-" (an
    // option) nor "+" (a forced push refspec). Runs git in `folder`; a git that cannot run answers false.
    static QCoro::Task<bool> isValidBranchName(
        std::shared_ptr<const GitCommandRunning> git, QString branch, QString folder);
    static QString invalidBranchMessage(const QString &branch);
    // The same check through the system's git; throws a VellportError with that message when the name is refused.
    static QCoro::Task<void> requireValidBranchName(ProcessRunner runner, QString branch, QString folder);

    // A remote address that git can't read as an option.
    static bool isSafeRemoteAddress(const QString &address);

    // The absolute path of `relative` inside the repository folder `root`, or nothing when it is absolute,
    // has a ".." component, or passes through a symbolic link that leads out of the repository or nowhere.
    // An empty `relative` is the root itself.
    static std::optional<QString> pathInsideRepository(const QString &root, const QString &relative);

    // A name that can be one file name: not empty, no "/" or NUL, not "." or "..".
    static bool isSingleFileName(const QString &name);
};
