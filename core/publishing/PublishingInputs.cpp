/*
 * Screens publishing values before git or a file write uses them. Branch names pass cheap prefix
 * tests first and then git's own check, with requireValidBranchName turning a refusal into an
 * exception. Paths are judged against the disk as it is at the call, so a result holds only until
 * links or folders change.
 */
#include "PublishingInputs.h"

#include "SystemGitCommandRunner.h"
#include "foundation/VellportError.h"

#include <QDir>
#include <QFileInfo>

QCoro::Task<bool> PublishingInputs::isValidBranchName(
    std::shared_ptr<const GitCommandRunning> git, QString branch, QString folder)
{
    // Tested before git starts, so such a name never reaches its command line.
    if (branch.isEmpty() || branch.startsWith(QLatin1Char('-')) || branch.startsWith(QLatin1Char('+')))
        co_return false;
    try {
        const QStringList arguments {QStringLiteral("check-ref-format"), QStringLiteral("--branch"), branch};
        auto pending = git->run(arguments, folder);
        const ProcessResult result = co_await pending;
        // "--branch" also expands "@{-1}" and the like; only a name that comes back as it went in is a name.
        co_return result.exitCode == 0 && result.output.trimmed() == branch;
    } catch (...) {
        // Whatever the run throws becomes false, so requireValidBranchName reports a git that
        // can't start as an invalid name too.
        co_return false;
    }
}

QString PublishingInputs::invalidBranchMessage(const QString &branch)
{
    return QStringLiteral("The publishing branch '") + branch + QStringLiteral("' is not a valid Git branch name.");
}

QCoro::Task<void> PublishingInputs::requireValidBranchName(ProcessRunner runner, QString branch, QString folder)
{
    auto validating = isValidBranchName(std::make_shared<SystemGitCommandRunner>(std::move(runner)), branch, folder);
    if (!co_await validating)
        throw makeVellportError(invalidBranchMessage(branch));
}

bool PublishingInputs::isSafeRemoteAddress(const QString &address)
{
    return !address.isEmpty() && !address.startsWith(QLatin1Char('-'));
}

std::optional<QString> PublishingInputs::pathInsideRepository(const QString &root, const QString &relative)
{
    if (relative.startsWith(QLatin1Char('/')) || relative.contains(QChar(0)))
        return std::nullopt;
    // Empty when the root doesn't exist, so the repository must be on disk before this is asked.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return std::nullopt;
    const QStringList components = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.contains(QStringLiteral("..")))
        return std::nullopt;

    // Each prefix is checked in turn: for "a/b" first root/a, then root/a/b, so a link midway is
    // caught as well as one at the end.
    QString path = QDir::cleanPath(root);
    for (const QString &component : components) {
        if (component == QLatin1String("."))
            continue;
        path += QLatin1Char('/') + component;
        const QFileInfo info(path);
        if (info.isSymLink()) {
            // A link to nothing would be followed by the next write, wherever it points.
            const QString target = info.canonicalFilePath();
            if (target.isEmpty())
                return std::nullopt;
            // The added slash keeps siblings out: with root /srv/site, a link to /srv/site2 is
            // refused.
            if (target != canonicalRoot && !target.startsWith(canonicalRoot + QLatin1Char('/')))
                return std::nullopt;
        } else if (!info.exists()) {
            // Nothing can exist below a missing component, so no links are left to check; the path
            // may still be created later.
            break;
        }
    }
    // Built on the root as given, not its canonical form; cleanPath drops any "." components.
    return QDir::cleanPath(root + QLatin1Char('/') + components.join(QLatin1Char('/')));
}

bool PublishingInputs::isSingleFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) && name != QLatin1String(".")
        && name != QLatin1String("..");
}
