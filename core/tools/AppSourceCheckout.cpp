#include "AppSourceCheckout.h"

#include "GitInvocation.h"
#include "foundation/OwnerOnlyTemporary.h"
#include "foundation/VellportError.h"
#include "profiles/ProjectPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>
#include <sys/stat.h>

namespace {

const QString kGit = GitInvocation::command;

// Links are followed: a project that links to nothing is not there to build.
bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

// Git's answers here are a line at most, and the rest of its output only explains a failure. A submodule that
// wants a password fails at once instead of waiting on a prompt nobody sees.
ProcessRunOptions inFolder(const QString &folder)
{
    ProcessRunOptions options = GitInvocation::options(folder);
    options.captureLimit = ProcessRunner::diagnosticCaptureLimit;
    return options;
}

// The first line of a small file of git's own (never through a link), trimmed; empty when it can't be read.
QString firstLine(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(65536)).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// A path git wrote into a file of `folder`: as it is when absolute, else taken from `folder`.
QString pathFrom(const QString &folder, const QString &written)
{
    return QDir::cleanPath(QDir(folder).absoluteFilePath(written));
}

// Whether `directory`'s registration in its repository is one of the program's own: the folder's ".git" file names
// it, it is locked with the program's reason, and it names this folder back. Its administrative folder, or empty.
QString ownRegistration(const QString &directory)
{
    const QString link = firstLine(QDir(directory).filePath(QStringLiteral(".git")));
    if (!link.startsWith(QLatin1String("gitdir:")))
        return {};
    const QString registration = pathFrom(directory, link.mid(7).trimmed());
    if (firstLine(QDir(registration).filePath(QStringLiteral("locked"))) != AppSourceCheckout::lockReason())
        return {};
    const QString named = pathFrom(registration, firstLine(QDir(registration).filePath(QStringLiteral("gitdir"))));
    const QString expected = QDir(directory).filePath(QStringLiteral(".git"));
    if (QFileInfo(named).canonicalFilePath() != QFileInfo(expected).canonicalFilePath()
        || QFileInfo(expected).canonicalFilePath().isEmpty())
        return {};
    return registration;
}

QStringList removeRegistration(const QString &directory)
{
    return {QStringLiteral("worktree"), QStringLiteral("remove"), QStringLiteral("--force"), QStringLiteral("--force"),
        QStringLiteral("--end-of-options"), directory};
}

// Unregisters the program's own worktrees of the repository whose folders are gone (a killed copy's, which the
// temporary folder's clean-up at a restart took): locked, git itself never prunes them. Any other registration
// stays, a stale one of the user's included. A failure changes nothing but a cancellation.
QCoro::Task<void> removeGoneRegistrations(
    ProcessRunner runner, ProcessRunOptions inRepository, CancellationToken cancel)
{
    const QStringList list {
        QStringLiteral("worktree"), QStringLiteral("list"), QStringLiteral("--porcelain"), QStringLiteral("-z")};
    QStringList gone;
    try {
        auto listing = runner.run(kGit, list, inRepository, cancel);
        const ProcessResult listed = co_await listing;
        if (listed.exitCode != 0)
            co_return;
        QString path;
        for (const QString &field : listed.output.split(QChar(0))) {
            if (field.isEmpty()) {
                path.clear();
            } else if (field.startsWith(QLatin1String("worktree "))) {
                path = field.mid(9);
            } else if (field.startsWith(QLatin1String("locked "))
                && field.mid(7).trimmed() == AppSourceCheckout::lockReason() && !path.isEmpty()
                && !QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) {
                gone.append(path);
            }
        }
    } catch (const CancellationError &) {
        throw;
    } catch (...) {
        co_return;
    }
    for (const QString &path : std::as_const(gone)) {
        try {
            auto removing = runner.run(kGit, removeRegistration(path), inRepository, cancel);
            co_await removing;
        } catch (const CancellationError &) {
            throw;
        } catch (...) {
        }
    }
}

} // namespace

const QString &AppSourceCheckout::lockReason()
{
    static const QString reason = QStringLiteral("A checkout of a Vellport release, removed when the release ends.");
    return reason;
}

QCoro::Task<AppSourceCheckout> AppSourceCheckout::prepare(QString projectURL, QString branch, QString commit,
    CancellationToken cancel, ProcessRunner runner, QString temporaryDirectory)
{
    const QString projectPath = QDir::cleanPath(projectURL);
    const QString projectFolder = QFileInfo(projectPath).absolutePath();

    const QStringList showTopLevel {QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")};
    const ProcessRunOptions inProjectFolder = inFolder(projectFolder);
    auto pendingTop = runner.run(kGit, showTopLevel, inProjectFolder, cancel);
    const ProcessResult top = co_await pendingTop;
    if (top.exitCode != 0)
        throw makeVellportError(QStringLiteral("The app project is not in a Git repository."));

    const QString repositoryRoot = top.output.trimmed();
    const QString canonicalRoot = standardizedResolvedPath(repositoryRoot);
    const QString canonicalProject = standardizedResolvedPath(projectPath);
    const QString rootPrefix = canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot : canonicalRoot + QLatin1Char('/');
    if (!canonicalProject.startsWith(rootPrefix))
        throw makeVellportError(QStringLiteral("The app project is outside its Git repository."));
    const QString relativeProjectPath = canonicalProject.mid(rootPrefix.size());

    // The ref is always spelled out in full and after "--end-of-options", so no branch name reads as an option.
    const QStringList verifyBranch {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--end-of-options"),
        QStringLiteral("refs/heads/") + branch};
    const ProcessRunOptions inRepository = inFolder(repositoryRoot);
    auto pendingHead = runner.run(kGit, verifyBranch, inRepository, cancel);
    const ProcessResult head = co_await pendingHead;
    if (head.exitCode != 0) {
        throw makeVellportError(
            QStringLiteral("App branch '") + branch + QStringLiteral("' no longer exists. Review the release source again."));
    }
    if (head.output.trimmed() != commit) {
        throw makeVellportError(QStringLiteral("App branch '") + branch
            + QStringLiteral("' changed after the release review. Open Ship Release again to review its new commit."));
    }

    auto sweeping = removeGoneRegistrations(runner, inRepository, cancel);
    co_await sweeping;

    AppSourceCheckout checkout;
    // A folder of the user's own, made new, that git fills: the temporary folder is shared with other users.
    checkout.directory = OwnerOnlyTemporary::makeFolder(folderPrefix, temporaryDirectory);
    checkout.projectURL = QDir(checkout.directory).filePath(relativeProjectPath);
    checkout.branch = branch;
    checkout.commit = commit;
    checkout.repositoryURL = repositoryRoot;

    // From here on a failure or a cancellation removes whatever git made before it is reported: a half-made
    // worktree (a failed or interrupted "worktree add") included.
    std::exception_ptr failure;
    try {
        // Locked from its first moment: a copy killed even during the add leaves a registration that tells itself
        // as the program's.
        const QStringList addWorktree {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("--detach"),
            QStringLiteral("--lock"), QStringLiteral("--reason"), lockReason(), QStringLiteral("--end-of-options"),
            checkout.directory, commit};
        auto pendingAdd = runner.run(kGit, addWorktree, inRepository, cancel);
        const ProcessResult added = co_await pendingAdd;
        if (added.exitCode != 0)
            throw makeVellportError(QStringLiteral("Could not prepare the selected app branch: ") + added.errorOutput);

        const ProcessRunOptions inWorktree = inFolder(checkout.directory);
        if (exists(QDir(checkout.directory).filePath(QStringLiteral(".gitmodules")))) {
            const QStringList updateSubmodules {
                QStringLiteral("submodule"), QStringLiteral("update"), QStringLiteral("--init"), QStringLiteral("--recursive")};
            auto pendingSubmodules = runner.run(kGit, updateSubmodules, inWorktree, cancel);
            const ProcessResult submodules = co_await pendingSubmodules;
            if (submodules.exitCode != 0)
                throw makeVellportError(QStringLiteral("Could not load app submodules: ") + submodules.errorOutput);
        }

        if (!exists(checkout.projectURL) && exists(QDir(checkout.directory).filePath(QStringLiteral("project.yml")))) {
            const QString xcodegen = QStringLiteral("xcodegen");
            const QStringList generate {QStringLiteral("generate")};
            auto pendingGenerate = runner.run(xcodegen, generate, inWorktree, cancel);
            const ProcessResult generated = co_await pendingGenerate;
            if (generated.exitCode != 0)
                throw makeVellportError(QStringLiteral("Could not generate the app's Xcode project: ") + generated.errorOutput);
        }

        if (!exists(checkout.projectURL)) {
            throw makeVellportError(QStringLiteral("The selected commit does not contain ") + relativeProjectPath
                + QStringLiteral(". Choose a branch with this project, or build the current working copy."));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto removing = remove(checkout, runner);
        co_await removing;
        std::rethrow_exception(failure);
    }
    co_return checkout;
}

QCoro::Task<void> AppSourceCheckout::remove(AppSourceCheckout checkout, ProcessRunner runner)
{
    // Never tied to the caller's cancellation: a cancelled release still cleans up. Forced twice: the worktree is
    // locked.
    const ProcessRunOptions inRepository = inFolder(checkout.repositoryURL);
    try {
        auto pending = runner.run(kGit, removeRegistration(checkout.directory), inRepository);
        const ProcessResult removed = co_await pending;
        if (removed.exitCode == 0)
            co_return;
    } catch (...) {
    }
    QDir(checkout.directory).removeRecursively();
    // git unregisters a worktree whose folder is gone: this one alone, where a prune would take the user's own stale
    // worktrees with it.
    try {
        auto pending = runner.run(kGit, removeRegistration(checkout.directory), inRepository);
        co_await pending;
    } catch (...) {
    }
}

QCoro::Task<void> AppSourceCheckout::removeLeftover(QString directory, ProcessRunner runner)
{
    const QString registration = ownRegistration(directory);
    if (registration.isEmpty())
        co_return;
    // Asked in the repository's own git folder, which the registration names: its working copy may be anywhere.
    const QString commonFolder
        = pathFrom(registration, firstLine(QDir(registration).filePath(QStringLiteral("commondir"))));
    try {
        auto pending = runner.run(kGit, removeRegistration(directory), inFolder(commonFolder));
        co_await pending;
    } catch (...) {
    }
}
