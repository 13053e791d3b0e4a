/*
 * Screens branch names by their first character and then by asking git, and remote addresses by
 * their first character alone. The branch check answers with a bool; requireValidBranchName turns
 * a false into an exception for callers that must not go on.
 */
#include "PublishingInputs.h"

#include "SystemGitCommandRunner.h"
#include "foundation/VellportError.h"

#include <QDir>
#include <QFileInfo>

QCoro::Task<bool> PublishingInputs::isValidBranchName(
    std::shared_ptr<const GitCommandRunning> git, QString branch, QString folder, CancellationToken cancel)
{
    // Decided before git runs, so such a name never reaches its command line.
    if (branch.isEmpty() || branch.startsWith(QLatin1Char('-')) || branch.startsWith(QLatin1Char('+')))
        co_return false;
    try {
        const QStringList arguments {QStringLiteral("check-ref-format"), QStringLiteral("--branch"), branch};
        auto pending = git->run(arguments, folder, cancel);
        // Trimming removes the line end git prints after the name.
        const ProcessResult result = co_await pending;
        // "--branch" also expands "@{-1}" and the like; only a name that comes back as it went in is a name.
        co_return result.exitCode == 0 && result.output.trimmed() == branch;
    } catch (...) {
        co_return false;
    }
}

QString PublishingInputs::invalidBranchMessage(const QString &branch)
{
    return QStringLiteral("The publishing branch '") + branch + QStringLiteral("' is not a valid Git branch name.");
}

QCoro::Task<void> PublishingInputs::requireValidBranchName(
    ProcessRunner runner, QString branch, QString folder, CancellationToken cancel)
{
    auto validating
        = isValidBranchName(std::make_shared<SystemGitCommandRunner>(std::move(runner)), branch, folder, cancel);
    const bool valid = co_await validating;
    // A cancelled check also comes back as false, since isValidBranchName catches every exception;
    // without this line, cancelling would be reported as an invalid name.
    cancel.throwIfCancelled();
    if (!valid)
        throw makeVellportError(invalidBranchMessage(branch));
}

bool PublishingInputs::isSafeRemoteAddress(const QString &address)
{
    return !address.isEmpty() && !address.startsWith(QLatin1Char('-'));
}
