/*
 * Runs git in the user's website folder to find out whether a release can be published from it,
 * and reports the first obstacle met as a sentence in the status's blocker. The local inspection
 * covers the repository root, current branch, changed files and origin remote. The destination
 * inspection builds on it: it lists origin's branches, fetches the publishing branch, and checks
 * the committed entries, ignore rules and required filters before it counts the commits a release
 * would leave out. Those later steps read FETCH_HEAD or the folder's own configuration, so their
 * order after the fetch matters. Results travel by value in the status, and nothing is kept
 * between calls.
 */
#include "WebsiteRepositoryInspector.h"

#include "foundation/NaturalOrder.h"
#include "foundation/Sentences.h"
#include "foundation/Utf8Text.h"
#include "foundation/VellportError.h"
#include "profiles/ProjectPaths.h"
#include "tools/GitCredentialHelper.h"
#include "tools/ProcessExecutionError.h"
#include "tools/PublishingInputs.h"
#include "tools/ShellCommandLine.h"
#include "tools/TextLines.h"
#include "tools/WebsiteRemote.h"
#include "updates/WebsiteFeedPaths.h"
#include "updates/WebsiteIgnoreRules.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace {

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// A git command that outlived its time limit: the check was not made.
bool timedOut(const std::exception &error)
{
    // The pointer form of the cast gives null for another kind of exception, so such an error
    // simply counts as no time-out.
    const auto *process = dynamic_cast<const ProcessExecutionError *>(&error);
    return process && process->kind() == ProcessExecutionError::Kind::timedOut;
}

// The failure of git working on `folder` alone: a time-out there says the computer is busy, not that a connection
// failed.
QString describeOnDisk(const std::exception &error, const QString &folder)
{
    if (!timedOut(error))
        return describe(error);
    // The reference form throws on a wrong type, which can't happen here: timedOut has just found
    // this very type. An error that carries no limit is worded with 0 seconds.
    const auto &process = dynamic_cast<const ProcessExecutionError &>(error);
    return WebsiteRemote::tookTooLong(folder, process.seconds().value_or(0)).message();
}

// Shared by the local inspection and the filter check. It ends in a space because git's words are
// appended directly.
const QString kInspectionPrefix = QStringLiteral("Could not inspect the website repository: ");

// Sets the branch and the blocker and leaves the other fields at their defaults, for the cases
// where inspection ended before anything could be reported about the folder.
WebsiteRepositoryStatus blocked(const QString &branch, const QString &blocker)
{
    WebsiteRepositoryStatus status;
    status.publishingBranch = branch;
    status.blocker = blocker;
    return status;
}

// A count of 1 reads "1 uncommitted change", a count of 3 "3 uncommitted changes". inspect asks
// for it only when the count is above 0.
QString changesBlocker(qint64 count)
{
    return QStringLiteral("Website repository has ") + QString::number(count) + QStringLiteral(" uncommitted ")
        + (count == 1 ? QStringLiteral("change") : QStringLiteral("changes"))
        + QStringLiteral(". Commit or stash them before shipping.");
}

// An empty `current` is what git prints for a detached HEAD, so it gets those words without
// quotes. With "draft" and "main" the sentence begins "Website repository is on 'draft'. Prepare
// 'main' for release".
QString branchBlocker(const QString &current, const QString &publishing)
{
    const QString where
        = current.isEmpty() ? QStringLiteral("detached HEAD") : QLatin1Char('\'') + current + QLatin1Char('\'');
    return QStringLiteral("Website repository is on ") + where + QStringLiteral(". Prepare '") + publishing
        + QStringLiteral("' for release before shipping.");
}

// Turns the empty name git prints for a detached HEAD into no branch at all.
std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

// The home folder matters only for expanding "~" in the configured path. An empty one falls back
// to the user's own, and a given one lets a caller resolve the path against another folder.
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
        // Only the first line counts, without surrounding blanks. An empty path is turned down,
        // since it would otherwise resolve to the website folder itself.
        const QString pointed = text->mid(prefix.size()).section(QLatin1Char('\n'), 0, 0).trimmed();
        if (pointed.isEmpty())
            return false;
        // QDir::filePath keeps an absolute path as it is and puts a relative one under the folder:
        // in /work/site, "../main/.git/worktrees/site" becomes
        // /work/site/../main/.git/worktrees/site.
        gitFolder = top.filePath(pointed);
    } else {
        return false;
    }
    const QDir git(gitFolder);
    if (!QFileInfo(git.filePath(QStringLiteral("HEAD"))).isFile())
        return false;
    // A linked worktree has its own HEAD but shares objects and refs with its main repository,
    // which its commondir file points to. From /work/main/.git/worktrees/site, "../.." leads to
    // /work/main/.git. Without this step such a worktree would be refused. When there is no
    // commondir, the git folder is its own store.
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
    // Expects `git status --porcelain=v1 -z`, where NUL ends each field and names are not quoted.
    // The fields "R  new.html", "old.html" and " M app.css" give new.html and app.css: two
    // changes, not three.
    QStringList paths;
    const QStringList fields = output.split(QChar(0), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString &field = fields[i];
        // The path starts after two code letters and a space, at index 3. A field too short to
        // hold one still adds an empty path, so it is counted as a change.
        paths.append(field.size() > 3 ? field.mid(3) : QString());
        // The two letters stand for the index and the working copy, and a rename or copy may show
        // in either, so both are searched.
        const QString code = field.left(2);
        if (code.contains(QLatin1Char('R')) || code.contains(QLatin1Char('C')))
            ++i;
    }
    return paths;
}

// Asks git in turn for the repository root, the current branch, the changes and the origin.
// `allowing` names files whose changes don't count. With `requiringCleanCheckout`, remaining
// changes or another branch than the publishing one block; without it the change count and the
// branch are only reported. The parameters are taken by value because the coroutine still uses
// them after it has been suspended.
QCoro::Task<WebsiteRepositoryStatus> WebsiteRepositoryInspector::inspect(
    WebDeployConfig config, QSet<QString> allowing, bool requiringCleanCheckout, CancellationToken cancel) const
{
    const QString branch = publishingBranch(config);
    const QString folder = folderPath(config);
    // Checked before git is started, since the folder is to be git's working directory; a missing
    // one gets a sentence that tells the user what to choose.
    if (!QFileInfo::exists(folder)) {
        co_return blocked(branch,
            QStringLiteral("Website repository not found at ") + folder
                + QStringLiteral(". Choose its folder before shipping."));
    }

    try {
        const QStringList showTopLevel {QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")};
        auto pendingTop = git->run(showTopLevel, folder, cancel);
        const ProcessResult top = co_await pendingTop;
        // Both paths are resolved before they are compared, so a folder reached through a link
        // still matches. For /work/site/docs inside the repository /work/site, git answers
        // /work/site and the folder is refused.
        if (top.exitCode != 0 || standardizedResolvedPath(top.output.trimmed()) != standardizedResolvedPath(folder))
            co_return blocked(branch, notRepositoryRootSentence);

        const QStringList showCurrent {QStringLiteral("branch"), QStringLiteral("--show-current")};
        auto pendingBranch = git->run(showCurrent, folder, cancel);
        const ProcessResult current = co_await pendingBranch;
        if (current.exitCode != 0)
            throw WebsiteInspectionError(GitCredentialHelper::failedRunWords(current));
        const QString currentBranch = current.output.trimmed();

        // With all untracked files listed, a new folder holding two files gives two entries
        // instead of one for the folder. This lets `allowing` match single files inside a folder
        // git doesn't track yet.
        const QStringList showStatus {QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z"),
            QStringLiteral("--untracked-files=all")};
        auto pendingStatus = git->run(showStatus, folder, cancel);
        const ProcessResult changes = co_await pendingStatus;
        if (changes.exitCode != 0)
            throw WebsiteInspectionError(GitCredentialHelper::failedRunWords(changes));
        // git prints a name as it was committed or as it stands on disk, in either spelling of its accents; the
        // Mac's file system takes both for one name, and so does the comparison.
        QSet<QString> allowed;
        for (const QString &path : allowing)
            allowed.insert(comparableWebsiteName(path));
        // If only appcast.xml is allowed while appcast.xml and index.html have changed, the count
        // is 1.
        qint64 changed = 0;
        for (const QString &path : statusPaths(changes.output)) {
            if (!allowed.contains(comparableWebsiteName(path)))
                ++changed;
        }

        // Changes are tested before the branch, so a folder with both problems names the changes.
        // Either blocker returns before the origin is asked for.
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

        // Reads the address from the configuration only, with no connection made. A non-zero
        // status is taken to mean that no origin is set up.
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
        // A stop is no finding about the folder, so it goes on to the caller. This handler has to
        // stand before the general one, which would turn it into a blocker.
        throw;
    } catch (const std::exception &error) {
        // Everything up to here works on the folder alone, so a time-out is worded for the folder,
        // not for a connection. The timedOut flag tells the caller that the check wasn't
        // completed, as opposed to a check that found something wrong.
        WebsiteRepositoryStatus status = blocked(branch, kInspectionPrefix + describeOnDisk(error, folder));
        status.timedOut = timedOut(error);
        co_return status;
    }
}

// The same work as the call below, listing and fetch included, for a caller that needs no branch
// names.
QCoro::Task<WebsiteRepositoryStatus> WebsiteRepositoryInspector::inspectPublishingDestination(
    WebDeployConfig config, QString appName, CancellationToken cancel) const
{
    auto inspecting = inspectPublishingDestinationAndBranches(std::move(config), std::move(appName), cancel);
    const Destination destination = co_await inspecting;
    co_return destination.status;
}

// Goes from cheap local checks to those that need origin. Once a blocker is set the later checks
// are skipped, so the user sees the first one. The branch listing is the exception: it is made
// even when the folder is blocked, so that there are names to choose from.
QCoro::Task<WebsiteRepositoryInspector::Destination>
WebsiteRepositoryInspector::inspectPublishingDestinationAndBranches(
    WebDeployConfig config, QString appName, CancellationToken cancel) const
{
    // Neither changed files nor another current branch block here, since the release is written
    // into a clone of the publishing branch and not into this folder.
    auto inspecting = inspect(config, {}, false);
    const WebsiteRepositoryStatus inspected = co_await inspecting;
    Destination destination {inspected, {}};
    // A reference into `destination`, so what is written to the status below is part of whatever
    // is returned.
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
    // The name has to be valid before it becomes part of a ref and is handed to git as an
    // argument.
    if (!status.blocker) {
        auto validating = PublishingInputs::isValidBranchName(git, branch, folder);
        if (!co_await validating)
            status.blocker = PublishingInputs::invalidBranchMessage(branch);
    }
    // Done ahead of the listing and the fetch, which both talk to origin and may need the
    // credentials.
    if (!status.blocker) {
        auto configuring = GitCredentialHelper::ensureGitHubCredentialsConfigured(folder, git);
        co_await configuring;
    }

    // One listing of origin's branches, whatever the folder's status: the names to choose from, and whether the
    // publishing branch is among them.
    std::optional<ProcessResult> remote;
    // A failure of the listing is held back rather than reported at once: a blocker found earlier
    // takes precedence, and without one the failure is thrown again below.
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
    // The branch names go along with the earlier blocker when the listing succeeded; otherwise the
    // list is empty.
    if (status.blocker)
        co_return destination;

    // The full ref name can't be mistaken for a tag of the same name. It serves both for origin's
    // branch in the fetch and for the local branch in the count.
    const QString remoteRef = QStringLiteral("refs/heads/") + branch;
    // Past the fetch, git reads only what the folder holds.
    bool onDisk = false;
    try {
        // Thrown again inside this block so that the handler at its end words it. onDisk is still
        // false then, so the error keeps its own message.
        if (unlisted)
            std::rethrow_exception(unlisted);
        // Rejected credentials get their own advice; other failures get the general sentence about
        // connection and credentials.
        if (remote->exitCode != 0) {
            const QString said = remote->errorOutput.trimmed();
            status.blocker = GitCredentialHelper::isAuthenticationFailure(said)
                ? GitCredentialHelper::friendlyAuthenticationMessage(said)
                : QStringLiteral("Could not access 'origin/") + branch
                    + QStringLiteral("'. Check your connection and Git credentials, then refresh the status.");
            co_return destination;
        }
        // Whole names are compared, so "main" is not satisfied by "main-old". Asking here gives a
        // missing branch its own sentence, where the failed fetch below would pass without one.
        if (!destination.branches.contains(branch)) {
            status.blocker = QStringLiteral("Publishing branch 'origin/") + branch
                + QStringLiteral(
                    "' was not found. Push that branch in your Git client, or choose a published branch in "
                    "Publishing details.");
            co_return destination;
        }

        // Without a destination in the ref, the fetched commit is found under FETCH_HEAD, which
        // the checks and the count below read. Another fetch in this folder before they are done
        // would replace it. --no-tags keeps origin's tags out of the user's repository.
        const QStringList fetch {
            QStringLiteral("fetch"), QStringLiteral("--no-tags"), QStringLiteral("origin"), remoteRef};
        auto pendingFetch = git->run(fetch, folder);
        const ProcessResult fetched = co_await pendingFetch;
        // A failed fetch leaves the count unknown; it blocks nothing.
        if (fetched.exitCode != 0)
            co_return destination;
        onDisk = true;

        // The release is written into a clone of this branch: a link or a submodule committed on the way to one of
        // its files, or an entry of the wrong kind where it writes, would stop it at the write, after the build.
        auto entryCheck = committedEntryRefusal(releasePaths, websitePagePath(config), QStringLiteral("FETCH_HEAD"),
            [git = git, folder](QStringList arguments) { return git->run(std::move(arguments), folder); });
        if (const std::optional<VellportError> refusal = co_await entryCheck) {
            status.blocker = refusal->message();
            co_return destination;
        }
        // A file the release adds that the website's ignore rules leave out would stop its commit, after the build.
        auto ignoreCheck = ignoredReleaseFileRefusal(
            websiteAddedReleaseFiles(config, appName), QStringLiteral("FETCH_HEAD"), folder,
            [git = git, folder](QStringList arguments) { return git->run(std::move(arguments), folder); },
            [git = git, cancel](QStringList arguments, QString directory) {
                return git->run(std::move(arguments), directory, cancel);
            });
        if (const std::optional<VellportError> refusal = co_await ignoreCheck) {
            status.blocker = refusal->message();
            co_return destination;
        }
        auto filterCheck = requiredFilterRefusal(folder, cancel);
        if (std::optional<QString> refusal = co_await filterCheck) {
            status.blocker = std::move(refusal);
            co_return destination;
        }

        // Counts the commits on HEAD or on the local publishing branch that the fetched branch
        // lacks. If HEAD has two such commits and the local branch has another one, the result is
        // 3; a commit on both counts once. The local branch is named only when it exists, because
        // rev-list fails on an unknown ref.
        auto listing = localBranches(config);
        const QStringList local = co_await listing;
        QStringList count {QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")};
        if (local.contains(branch))
            count.append(remoteRef);
        // The closing "--" tells git that all names before it are revisions, even where a file has
        // the same name.
        count << QStringLiteral("--not") << QStringLiteral("FETCH_HEAD") << QStringLiteral("--");
        auto pendingCount = git->run(count, folder);
        const ProcessResult counted = co_await pendingCount;
        // A count that fails or can't be read stays unset, meaning unknown rather than zero, and
        // blocks nothing.
        if (counted.exitCode == 0) {
            bool ok = false;
            const qint64 value = counted.output.trimmed().toLongLong(&ok, 10);
            if (ok)
                status.excludedCommitCount = value;
        }
        co_return destination;
    } catch (const std::exception &error) {
        // Before the fetch has succeeded a time-out may come from the connection and keeps its own
        // words; afterwards it is worded for the folder.
        status.blocker = QStringLiteral("Could not check the website publishing branch: ")
            + (onDisk ? describeOnDisk(error, folder) : describe(error));
        status.excludedCommitCount.reset();
        status.timedOut = timedOut(error);
        co_return destination;
    }
}

namespace WebsiteRepositoryInspectorDetail {

// Whether git finds `program` (run through the shell, or alone, in the repository's top folder).
QCoro::Task<bool> filterProgramFound(
    std::shared_ptr<const GitCommandRunning> git, QString program, QString folder, CancellationToken cancel)
{
    // An empty name can't be started, so it counts as not found.
    if (program.isEmpty())
        co_return false;
    // A name with a slash is a path and isn't searched for. A relative one is taken from the
    // repository's top: "tools/clean" in /work/site is /work/site/tools/clean. It must be a file
    // the user may execute.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo file(QDir(folder).filePath(program));
        co_return file.isFile() && file.isExecutable();
    }
    // The search path git is given, then the folder of git's own commands, which git puts before it.
    if (!QStandardPaths::findExecutable(program, ProcessRunner::searchPath()).isEmpty())
        co_return true;
    // Asked only when the ordinary search found nothing, which saves a git run in the usual case.
    auto pendingExecPath = git->run({QStringLiteral("--exec-path")}, folder, cancel);
    const ProcessResult execPath = co_await pendingExecPath;
    co_return execPath.exitCode == 0
        && !QStandardPaths::findExecutable(program, {execPath.output.trimmed()}).isEmpty();
}

// The first program a filter's command line starts that git can't find; none when every one is found or can't be
// told without running the shell (an expansion, a "~").
QCoro::Task<std::optional<QString>> missingFilterProgram(
    std::shared_ptr<const GitCommandRunning> git, ShellCommandLine command, QString folder, CancellationToken cancel)
{
    // An entry without a value is a program that can't be told; it is passed over, so doubt alone
    // never makes a filter count as missing.
    for (const std::optional<QString> &program : command.programs) {
        if (!program)
            continue;
        auto finding = filterProgramFound(git, *program, folder, cancel);
        if (!co_await finding)
            co_return program;
    }
    co_return std::nullopt;
}

} // namespace WebsiteRepositoryInspectorDetail

// Looks for a filter marked as required that would fail when git stores the website's files. For
// each driver it checks that tracked files use it, finds the command git would start, and tests
// whether its programs exist. The first failing driver gives the refusal; none means that no
// obstacle was found.
QCoro::Task<std::optional<QString>> WebsiteRepositoryInspector::requiredFilterRefusal(
    QString folder, CancellationToken cancel) const
{
    const QString prefix = QStringLiteral("filter.");
    const QString suffix = QStringLiteral(".required");
    // With -z each entry is the key, a line break, the value and a NUL. --type=bool turns
    // spellings such as "yes" or "on" into "true", so one comparison is enough below.
    const QStringList listRequired {QStringLiteral("config"), QStringLiteral("-z"), QStringLiteral("--type=bool"),
        QStringLiteral("--get-regexp"), QStringLiteral("^filter\\..*\\.required$")};
    auto pendingRequired = git->run(listRequired, folder, cancel);
    const ProcessResult required = co_await pendingRequired;
    // Status 1: none is set. A value that is no truth value fails the folder's own git as it fails here.
    if (required.exitCode != 0)
        co_return std::nullopt;
    for (const QString &entry : required.output.split(QChar(0), Qt::SkipEmptyParts)) {
        const QString key = entry.section(QLatin1Char('\n'), 0, 0);
        // Prefix and suffix take 7 and 9 characters, so a key of 16 or fewer has no driver name
        // between them.
        if (entry.section(QLatin1Char('\n'), 1) != QLatin1String("true") || key.size() <= prefix.size() + suffix.size())
            continue;
        // For "filter.lfs.required", 19 characters long, this takes 19 - 7 - 9 = 3 characters from
        // index 7: "lfs".
        const QString driver = key.mid(prefix.size(), key.size() - prefix.size() - suffix.size());
        // A name the attribute pathspec can't hold is not looked for.
        if (std::any_of(driver.cbegin(), driver.cend(),
                [](QChar c) { return c.isSpace() || c == QLatin1Char(')') || c == QLatin1Char('\\'); }))
            continue;
        // Asks for the tracked files whose filter attribute names this driver. With none of them,
        // the driver's program isn't needed and its absence is no obstacle.
        auto pendingTracked = git->run({QStringLiteral("ls-files"), QStringLiteral("-z"), QStringLiteral("--"),
                                           QStringLiteral(":(attr:filter=") + driver + QLatin1Char(')')},
            folder, cancel);
        const ProcessResult tracked = co_await pendingTracked;
        // One file is enough: the probe below needs a path only so that git applies that path's
        // attributes.
        const QString path = tracked.output.section(QChar(0), 0, 0);
        if (tracked.exitCode != 0 || path.isEmpty())
            continue;
        // git starts the driver's long-running process when one is set, else its clean command.
        std::optional<QString> setting;
        std::optional<ShellCommandLine> command;
        // The order matters: the first setting that isn't blank wins and ends the loop. Its full
        // name is kept for the sentence shown to the user.
        for (const QString &kind : {QStringLiteral(".process"), QStringLiteral(".clean")}) {
            auto pendingCommand
                = git->run({QStringLiteral("config"), QStringLiteral("--get"), prefix + driver + kind}, folder, cancel);
            const ProcessResult set = co_await pendingCommand;
            if (set.exitCode == 0 && !set.output.trimmed().isEmpty()) {
                setting = prefix + driver + kind;
                command = ShellCommandLine::read(set.output.trimmed());
                break;
            }
        }
        // Stays empty when no command is set at all. That case isn't passed over but goes on to
        // the probe, where git itself judges a required filter without a command.
        std::optional<QString> missing;
        if (command) {
            auto finding = WebsiteRepositoryInspectorDetail::missingFilterProgram(git, *command, folder, cancel);
            missing = co_await finding;
            if (!missing)
                continue;
        }
        // On the path without a probe, both `missing` and `setting` hold a value: a command was
        // read, and one whose programs were all found has already moved on to the next driver.
        QString words;
        if (!command || command->isSimple) {
            // git's own verdict and words, on no content: the shell finds no program to start, so nothing reads it.
            auto pendingProbe
                = git->run({QStringLiteral("hash-object"), QStringLiteral("--stdin"), QStringLiteral("--path=") + path},
                    folder, cancel);
            const ProcessResult probed = co_await pendingProbe;
            // git's own result outweighs the search: if it can store content for this path, the
            // driver is no obstacle.
            if (probed.exitCode == 0)
                continue;
            words = GitCredentialHelper::failedRunWords(probed);
        } else {
            // The other commands of the line would run on the probe (and a pipeline may hide the failure): said
            // without it.
            words = QStringLiteral("%1, which %2 runs, is not found").arg(*missing, *setting);
        }
        // Both places marked %1 take the driver's name, so the sentence names the filter and the
        // section to correct.
        co_return joinedAsSentences(kInspectionPrefix + words,
            QStringLiteral("The website folder's Git configuration requires the filter '%1' for its files: install "
                           "its program or correct filter.%1 there, then refresh the status.")
                .arg(driver));
    }
    co_return std::nullopt;
}

// Reads the output of `git ls-remote --heads`, a commit and a ref parted by a tab on each line.
// Only the prefix is cut off, so refs/heads/release/next gives "release/next" with its slash kept.
// Lines with another kind of ref are dropped.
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

// An empty list means either that there are no local branches or that they couldn't be read: a
// missing folder, a git that can't run and a failed command all end there. The count of excluded
// commits then looks at HEAD alone.
QCoro::Task<QStringList> WebsiteRepositoryInspector::localBranches(WebDeployConfig config) const
{
    const QString folder = folderPath(config);
    if (!QFileInfo::exists(folder))
        co_return {};
    ProcessResult result;
    try {
        // Full ref names are asked for and shortened below, because git's short form may become
        // "heads/main" when a tag is also called "main", and would no longer match the branch
        // name.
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
