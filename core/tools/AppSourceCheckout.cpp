#include "AppSourceCheckout.h"

#include "GitInvocation.h"
#include "foundation/OwnerOnlyTemporary.h"
#include "foundation/VellportError.h"
#include "profiles/ProjectPaths.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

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

} // namespace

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

    AppSourceCheckout checkout;
    // A folder of the user's own, made new, that git fills: the temporary folder is shared with other users.
    checkout.directory = OwnerOnlyTemporary::makeFolder(QStringLiteral("Vellport-App-"), temporaryDirectory);
    checkout.projectURL = QDir(checkout.directory).filePath(relativeProjectPath);
    checkout.branch = branch;
    checkout.commit = commit;
    checkout.repositoryURL = repositoryRoot;

    // From here on a failure or a cancellation removes whatever git made before it is reported: a half-made
    // worktree (a failed or interrupted "worktree add") included.
    std::exception_ptr failure;
    try {
        const QStringList addWorktree {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("--detach"),
            QStringLiteral("--end-of-options"), checkout.directory, commit};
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
    // Never tied to the caller's cancellation: a cancelled release still cleans up.
    const ProcessRunOptions inRepository = inFolder(checkout.repositoryURL);
    try {
        const QStringList removeWorktree {QStringLiteral("worktree"), QStringLiteral("remove"), QStringLiteral("--force"),
            QStringLiteral("--end-of-options"), checkout.directory};
        auto pending = runner.run(kGit, removeWorktree, inRepository);
        const ProcessResult removed = co_await pending;
        if (removed.exitCode == 0)
            co_return;
    } catch (...) {
    }
    QDir(checkout.directory).removeRecursively();
    // A "worktree add" that was killed midway leaves its registration locked, which prune would keep.
    try {
        const QStringList unlockWorktree {
            QStringLiteral("worktree"), QStringLiteral("unlock"), QStringLiteral("--end-of-options"), checkout.directory};
        auto pending = runner.run(kGit, unlockWorktree, inRepository);
        co_await pending;
    } catch (...) {
    }
    try {
        const QStringList pruneWorktrees {QStringLiteral("worktree"), QStringLiteral("prune")};
        auto pending = runner.run(kGit, pruneWorktrees, inRepository);
        co_await pending;
    } catch (...) {
    }
}
