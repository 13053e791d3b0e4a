#include "WebsiteRepositoryInspector.h"

#include "foundation/NaturalOrder.h"
#include "foundation/Utf8Text.h"
#include "foundation/VellportError.h"
#include "profiles/ProjectPaths.h"
#include "tools/GitCredentialHelper.h"
#include "tools/ProcessExecutionError.h"
#include "tools/PublishingInputs.h"
#include "tools/TextLines.h"
#include "updates/WebsiteFeedPaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// A git command that outlived its time limit: the check was not made.
bool timedOut(const std::exception &error)
{
    const auto *process = dynamic_cast<const ProcessExecutionError *>(&error);
    return process && process->kind() == ProcessExecutionError::Kind::timedOut;
}

WebsiteRepositoryStatus blocked(const QString &branch, const QString &blocker)
{
    WebsiteRepositoryStatus status;
    status.publishingBranch = branch;
    status.blocker = blocker;
    return status;
}

QString changesBlocker(qint64 count)
{
    return QStringLiteral("Website repository has ") + QString::number(count) + QStringLiteral(" uncommitted ")
        + (count == 1 ? QStringLiteral("change") : QStringLiteral("changes"))
        + QStringLiteral(". Commit or stash them before shipping.");
}

QString branchBlocker(const QString &current, const QString &publishing)
{
    const QString where
        = current.isEmpty() ? QStringLiteral("detached HEAD") : QLatin1Char('\'') + current + QLatin1Char('\'');
    return QStringLiteral("Website repository is on ") + where + QStringLiteral(". Prepare '") + publishing
        + QStringLiteral("' for release before shipping.");
}

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

WebsiteRepositoryInspector::WebsiteRepositoryInspector(
    std::shared_ptr<const GitCommandRunning> git, QString homeDirectory)
    : git(std::move(git))
    , m_homeDirectory(homeDirectory.isEmpty() ? QDir::homePath() : std::move(homeDirectory))
{
}

QString WebsiteRepositoryInspector::publishingBranch(const WebDeployConfig &config)
{
    return websitePublishingBranch(config);
}

QString WebsiteRepositoryInspector::folderPath(const WebDeployConfig &config) const
{
    return expandTildeInPath(config.websiteRepoPath, m_homeDirectory);
}

bool WebsiteRepositoryInspector::isRepositoryRoot(const QString &folder)
{
    const QDir top(folder);
    const QString dotGit = top.filePath(QStringLiteral(".git"));
    const QFileInfo entry(dotGit);
    QString gitFolder;
    if (entry.isDir()) {
        gitFolder = dotGit;
    } else if (entry.isFile()) {
        // A linked worktree's or a submodule's: "gitdir: <path>", relative to the folder holding it.
        const std::optional<QString> text = readUtf8File(dotGit);
        const QLatin1String prefix("gitdir: ");
        if (!text || !text->startsWith(prefix))
            return false;
        const QString pointed = text->mid(prefix.size()).section(QLatin1Char('\n'), 0, 0).trimmed();
        if (pointed.isEmpty())
            return false;
        gitFolder = top.filePath(pointed);
    } else {
        return false;
    }
    const QDir git(gitFolder);
    if (!QFileInfo(git.filePath(QStringLiteral("HEAD"))).isFile())
        return false;
    QDir common = git;
    if (const std::optional<QString> shared = readUtf8File(git.filePath(QStringLiteral("commondir"))))
        common = QDir(git.filePath(shared->trimmed()));
    return QFileInfo(common.filePath(QStringLiteral("objects"))).isDir()
        && QFileInfo(common.filePath(QStringLiteral("refs"))).isDir();
}

// Each field after its two-letter code and a space. A rename or copy entry is followed by a field holding its
// source path, which is the same change and not counted again.
QStringList WebsiteRepositoryInspector::statusPaths(const QString &output)
{
    QStringList paths;
    const QStringList fields = output.split(QChar(0), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString &field = fields[i];
        paths.append(field.size() > 3 ? field.mid(3) : QString());
        const QString code = field.left(2);
        if (code.contains(QLatin1Char('R')) || code.contains(QLatin1Char('C')))
            ++i;
    }
    return paths;
}

QCoro::Task<WebsiteRepositoryStatus> WebsiteRepositoryInspector::inspect(
    WebDeployConfig config, QSet<QString> allowing, bool requiringCleanCheckout, CancellationToken cancel) const
{
    const QString branch = publishingBranch(config);
    const QString folder = folderPath(config);
    if (!QFileInfo::exists(folder)) {
        co_return blocked(branch,
            QStringLiteral("Website repository not found at ") + folder
                + QStringLiteral(". Choose its folder before shipping."));
    }

    try {
        const QStringList showTopLevel {QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")};
        auto pendingTop = git->run(showTopLevel, folder, cancel);
        const ProcessResult top = co_await pendingTop;
        if (top.exitCode != 0 || standardizedResolvedPath(top.output.trimmed()) != standardizedResolvedPath(folder))
            co_return blocked(branch, notRepositoryRootSentence);

        const QStringList showCurrent {QStringLiteral("branch"), QStringLiteral("--show-current")};
        auto pendingBranch = git->run(showCurrent, folder, cancel);
        const ProcessResult current = co_await pendingBranch;
        if (current.exitCode != 0)
            throw WebsiteInspectionError();
        const QString currentBranch = current.output.trimmed();

        const QStringList showStatus {QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z"),
            QStringLiteral("--untracked-files=all")};
        auto pendingStatus = git->run(showStatus, folder, cancel);
        const ProcessResult changes = co_await pendingStatus;
        if (changes.exitCode != 0)
            throw WebsiteInspectionError();
        // git prints a name as it was committed or as it stands on disk, in either spelling of its accents; the
        // Mac's file system takes both for one name, and so does the comparison.
        QSet<QString> allowed;
        for (const QString &path : allowing)
            allowed.insert(comparableWebsiteName(path));
        qint64 changed = 0;
        for (const QString &path : statusPaths(changes.output)) {
            if (!allowed.contains(comparableWebsiteName(path)))
                ++changed;
        }

        if (requiringCleanCheckout) {
            WebsiteRepositoryStatus status;
            status.publishingBranch = branch;
            status.currentBranch = nonEmpty(currentBranch);
            if (changed > 0) {
                status.changedFileCount = changed;
                status.blocker = changesBlocker(changed);
                co_return status;
            }
            if (currentBranch != branch) {
                status.blocker = branchBlocker(currentBranch, branch);
                co_return status;
            }
        }

        const QStringList originURL {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")};
        auto pendingOrigin = git->run(originURL, folder, cancel);
        const ProcessResult origin = co_await pendingOrigin;
        WebsiteRepositoryStatus status;
        status.publishingBranch = branch;
        status.currentBranch = currentBranch;
        if (origin.exitCode != 0) {
            status.blocker = QStringLiteral("Website repository has no origin remote. Configure one before shipping.");
            co_return status;
        }
        status.changedFileCount = changed;
        co_return status;
    } catch (const CancellationError &) {
        throw;
    } catch (const std::exception &error) {
        WebsiteRepositoryStatus status
            = blocked(branch, QStringLiteral("Could not inspect the website repository: ") + describe(error));
        status.timedOut = timedOut(error);
        co_return status;
    }
}

QCoro::Task<WebsiteRepositoryStatus> WebsiteRepositoryInspector::inspectPublishingDestination(
    WebDeployConfig config, QString appName, CancellationToken cancel) const
{
    auto inspecting = inspectPublishingDestinationAndBranches(std::move(config), std::move(appName), cancel);
    const Destination destination = co_await inspecting;
    co_return destination.status;
}

QCoro::Task<WebsiteRepositoryInspector::Destination>
WebsiteRepositoryInspector::inspectPublishingDestinationAndBranches(
    WebDeployConfig config, QString appName, CancellationToken cancel) const
{
    auto inspecting = inspect(config, {}, false);
    const WebsiteRepositoryStatus inspected = co_await inspecting;
    Destination destination {inspected, {}};
    WebsiteRepositoryStatus &status = destination.status;
    const QString branch = status.publishingBranch;
    const QString folder = folderPath(config);
    const QStringList releasePaths = websiteReleasePaths(config, appName);
    if (!status.blocker) {
        try {
            requireWebsiteReleasePaths(config, appName);
        } catch (const VellportError &error) {
            status.blocker = error.message();
        }
    }
    if (!status.blocker) {
        auto validating = PublishingInputs::isValidBranchName(git, branch, folder);
        if (!co_await validating)
            status.blocker = PublishingInputs::invalidBranchMessage(branch);
    }
    if (!status.blocker) {
        auto configuring = GitCredentialHelper::ensureGitHubCredentialsConfigured(folder, git);
        co_await configuring;
    }

    // One listing of origin's branches, whatever the folder's status: the names to choose from, and whether the
    // publishing branch is among them.
    std::optional<ProcessResult> remote;
    std::exception_ptr unlisted;
    try {
        cancel.throwIfCancelled();
        const QStringList lsRemote {QStringLiteral("ls-remote"), QStringLiteral("--heads"), QStringLiteral("origin")};
        auto pendingRemote = git->run(lsRemote, folder);
        remote = co_await pendingRemote;
        if (remote->exitCode == 0)
            destination.branches = branchNames(remote->output);
    } catch (...) {
        unlisted = std::current_exception();
    }
    if (status.blocker)
        co_return destination;

    const QString remoteRef = QStringLiteral("refs/heads/") + branch;
    try {
        if (unlisted)
            std::rethrow_exception(unlisted);
        if (remote->exitCode != 0) {
            const QString said = remote->errorOutput.trimmed();
            status.blocker = GitCredentialHelper::isAuthenticationFailure(said)
                ? GitCredentialHelper::friendlyAuthenticationMessage(said)
                : QStringLiteral("Could not access 'origin/") + branch
                    + QStringLiteral("'. Check your connection and Git credentials, then refresh the status.");
            co_return destination;
        }
        if (!destination.branches.contains(branch)) {
            status.blocker = QStringLiteral("Publishing branch 'origin/") + branch
                + QStringLiteral(
                    "' was not found. Push that branch in your Git client, or choose a published branch in "
                    "Publishing details.");
            co_return destination;
        }

        const QStringList fetch {
            QStringLiteral("fetch"), QStringLiteral("--no-tags"), QStringLiteral("origin"), remoteRef};
        auto pendingFetch = git->run(fetch, folder);
        const ProcessResult fetched = co_await pendingFetch;
        // A failed fetch leaves the count unknown; it blocks nothing.
        if (fetched.exitCode != 0)
            co_return destination;

        // The release is written into a clone of this branch: a link or a submodule committed on the way to one of
        // its files, or an entry of the wrong kind where it writes, would stop it at the write, after the build.
        auto entryCheck = committedEntryRefusal(releasePaths, websitePagePath(config), QStringLiteral("FETCH_HEAD"),
            [git = git, folder](QStringList arguments) { return git->run(std::move(arguments), folder); });
        if (const std::optional<VellportError> refusal = co_await entryCheck) {
            status.blocker = refusal->message();
            co_return destination;
        }

        auto listing = localBranches(config);
        const QStringList local = co_await listing;
        QStringList count {QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")};
        if (local.contains(branch))
            count.append(remoteRef);
        count << QStringLiteral("--not") << QStringLiteral("FETCH_HEAD") << QStringLiteral("--");
        auto pendingCount = git->run(count, folder);
        const ProcessResult counted = co_await pendingCount;
        if (counted.exitCode == 0) {
            bool ok = false;
            const qint64 value = counted.output.trimmed().toLongLong(&ok, 10);
            if (ok)
                status.excludedCommitCount = value;
        }
        co_return destination;
    } catch (const std::exception &error) {
        status.blocker = QStringLiteral("Could not check the website publishing branch: ") + describe(error);
        status.excludedCommitCount.reset();
        status.timedOut = timedOut(error);
        co_return destination;
    }
}

QStringList WebsiteRepositoryInspector::branchNames(const QString &listing)
{
    QStringList names;
    const QString prefix = QStringLiteral("refs/heads/");
    for (const QString &line : TextLines::nonEmptyLines(listing)) {
        const QStringList fields = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (!fields.isEmpty() && fields.last().startsWith(prefix))
            names.append(fields.last().mid(prefix.size()));
    }
    sortNaturally(names);
    return names;
}

QCoro::Task<QStringList> WebsiteRepositoryInspector::localBranches(WebDeployConfig config) const
{
    const QString folder = folderPath(config);
    if (!QFileInfo::exists(folder))
        co_return {};
    ProcessResult result;
    try {
        const QStringList forEachRef {
            QStringLiteral("for-each-ref"), QStringLiteral("--format=%(refname)"), QStringLiteral("refs/heads")};
        auto pending = git->run(forEachRef, folder);
        result = co_await pending;
    } catch (...) {
        co_return {};
    }
    if (result.exitCode != 0)
        co_return {};
    const QString prefix = QStringLiteral("refs/heads/");
    QStringList names;
    for (const QString &ref : TextLines::nonEmptyLines(result.output)) {
        if (ref.startsWith(prefix) && ref.size() > prefix.size())
            names.append(ref.mid(prefix.size()));
    }
    sortNaturally(names);
    co_return names;
}
