#pragma once

// Checks on the values from a profile that reach git while publishing: a branch name must be one git accepts and
// can't pass for an option or a forced push, and a remote address can't pass for an option. (The app name and
// the paths a release writes inside the website repository: WebsiteFeedPaths.)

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
        std::shared_ptr<const GitCommandRunning> git, QString branch, QString folder, CancellationToken cancel = {});
    static QString invalidBranchMessage(const QString &branch);
    // The same check through the system's git; throws a VellportError with that message when the name is refused,
    // CancellationError when `cancel` ended the check.
    static QCoro::Task<void> requireValidBranchName(
        ProcessRunner runner, QString branch, QString folder, CancellationToken cancel = {});

    // A remote address that git can't read as an option.
    static bool isSafeRemoteAddress(const QString &address);
};
