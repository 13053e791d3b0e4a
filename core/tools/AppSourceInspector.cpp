/*
 * Asks git about the repository around an app project and turns its plain output into a status or
 * a sorted list of branches. The work is done in readStatus() and listBranches(); status() and
 * branches() call them and drop the reason for a failure. Both readers treat a git run in the same
 * way: an exit with an error gives an empty answer, a signal or an exception gives an empty answer
 * with a reason, and output is parsed only after a zero exit code.
 */
#include "AppSourceInspector.h"

#include "TextLines.h"
#include "foundation/NaturalOrder.h"
#include "profiles/ProjectPaths.h"
#include "tools/ProcessExecutionError.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

QString parentFolder(const QString &path)
{
    // Cleaning comes first because a trailing slash would make the folder its own parent:
    // "/w/Orbit.xcodeproj/" has to give "/w".
    return QFileInfo(QDir::cleanPath(path)).absolutePath();
}

// A name with an extension, as the platform reads it: a name that only begins with a dot (".orbit") has none.
bool hasExtension(const QFileInfo &info)
{
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A final dot does not count either: in "Orbit." the last dot sits at size - 1. A name without
    // a dot gives -1 and fails the first test.
    return dot > 0 && dot < name.size() - 1;
}

// Run one after the other in the repository root; all must succeed.
QList<QStringList> statusCommands()
{
    // readStatus() reads the results by position, so a command added or moved here must be matched
    // there. In a repository without a commit the "HEAD" lookups fail, which makes the whole
    // status empty.
    return {
        {QStringLiteral("branch"), QStringLiteral("--show-current")},
        {QStringLiteral("rev-parse"), QStringLiteral("--short"), QStringLiteral("HEAD")},
        {QStringLiteral("rev-parse"), QStringLiteral("HEAD")},
        {QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("--untracked-files=all")},
    };
}

const QString kBranchRefPrefix = QStringLiteral("refs/heads/");

// The "for-each-ref" lines of full ref name, tab, commit; a line without both parts is skipped. A branch is
// named by its ref below "refs/heads/": git's short form turns into "heads/<name>" when a tag shares the
// name, and that can't be checked out as a branch.
QList<AppSourceBranch> parseBranches(const QString &output)
{
    QList<AppSourceBranch> branches;
    for (const QString &line : TextLines::nonEmptyLines(output)) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // The first test covers both a missing tab (-1) and an empty ref (0), the second an empty
        // commit.
        if (tab <= 0 || tab == line.size() - 1)
            continue;
        const QString ref = line.left(tab);
        if (!ref.startsWith(kBranchRefPrefix) || ref.size() == kBranchRefPrefix.size())
            continue;
        // Only the prefix is cut, so slashes in the name stay: "refs/heads/feature/login" becomes
        // "feature/login".
        branches.append({ref.mid(kBranchRefPrefix.size()), line.mid(tab + 1)});
    }
    return branches;
}

// Why git gave no answer: a run that outlived its time limit, was stopped (`failure` none: by a signal) or could
// not start.
QString unansweredRun(std::exception_ptr failure = {})
{
    // Rethrowing is how the type behind the pointer is found. An empty pointer must not be
    // rethrown, so it skips to the last line, where a cancellation also ends up.
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ProcessExecutionError &error) {
        if (error.kind() == ProcessExecutionError::Kind::timedOut && error.seconds())
            return QStringLiteral("Git did not answer within %1 seconds.").arg(qint64(*error.seconds()));
        return QString::fromUtf8(error.what());
    } catch (const CancellationError &) {
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("Git was stopped before it answered.");
}

} // namespace

AppSourceInspector::AppSourceInspector(std::shared_ptr<const GitCommandRunning> git, QString homeDirectory)
    : git(std::move(git))
    , m_homeDirectory(homeDirectory.isEmpty() ? QDir::homePath() : std::move(homeDirectory))
{
}

QCoro::Task<std::optional<AppSourceStatus>> AppSourceInspector::status(
    QString projectPath, CancellationToken cancel) const
{
    auto reading = readStatus(std::move(projectPath), std::move(cancel));
    co_return (co_await reading).status;
}

QCoro::Task<QList<AppSourceBranch>> AppSourceInspector::branches(QString projectPath) const
{
    auto listing = listBranches(std::move(projectPath));
    co_return (co_await listing).branches;
}

QCoro::Task<AppSourceInspector::StatusReading> AppSourceInspector::readStatus(
    QString projectPath, CancellationToken cancel) const
{
    const QString path = QDir::cleanPath(expandTildeInPath(projectPath, m_homeDirectory));
    const QFileInfo info(path);
    // A plain folder is itself the place to ask, while a folder with an extension is taken as a
    // project bundle and git starts beside it: "/w/Orbit" stays, "/w/Orbit.xcodeproj" gives "/w".
    // A file or a path that does not exist also gives its parent.
    const QString start = info.isDir() && !hasExtension(info) ? path : parentFolder(path);

    std::optional<QString> failure;
    try {
        const QStringList showTopLevel {QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")};
        auto pendingTop = git->run(showTopLevel, start, cancel);
        const ProcessResult top = co_await pendingTop;
        if (top.killedBySignal)
            co_return StatusReading {std::nullopt, unansweredRun()};
        if (top.exitCode != 0)
            co_return StatusReading {};
        const QString root = top.output.trimmed();
        // Both sides are resolved so that a link in either path can't hide a match. The slash
        // added in the prefix test keeps "/home/al" from matching "/home/alice"; for "/" it would
        // make "//", hence the separate test for the root.
        const QString canonicalRoot = standardizedResolvedPath(root);
        const QString canonicalHome = standardizedResolvedPath(m_homeDirectory);
        // A repository that is the home folder or holds it is never the app's own.
        if (canonicalRoot == canonicalHome || canonicalHome.startsWith(canonicalRoot + QLatin1Char('/'))
            || canonicalRoot == QLatin1String("/"))
            co_return StatusReading {};

        const QList<QStringList> commands = statusCommands();
        QList<ProcessResult> results;
        // A signal ends the reading at once, but exit codes are judged only after the loop. A
        // later command that is killed is therefore reported as a failure even when an earlier one
        // exited with an error.
        for (const QStringList &command : commands) {
            auto pending = git->run(command, root, cancel);
            const ProcessResult result = co_await pending;
            if (result.killedBySignal)
                co_return StatusReading {std::nullopt, unansweredRun()};
            results.append(result);
        }
        for (const ProcessResult &result : results) {
            if (result.exitCode != 0)
                co_return StatusReading {};
        }

        AppSourceStatus status;
        // Git prints an empty line or nothing here when no branch is checked out, yet still exits
        // with 0.
        status.branch = results[0].output.trimmed();
        if (status.branch.isEmpty())
            status.branch = QStringLiteral("detached HEAD");
        status.commit = results[1].output.trimmed();
        status.fullCommit = results[2].output.trimmed();
        for (const QString &line : TextLines::nonEmptyLines(results[3].output))
            status.changedPaths.append(line.mid(3));
        co_return StatusReading {status, std::nullopt};
    } catch (...) {
        // A cancellation lands here as well and comes back as a reason, not as an exception.
        failure = unansweredRun(std::current_exception());
    }
    co_return StatusReading {std::nullopt, failure};
}

QCoro::Task<AppSourceInspector::BranchListing> AppSourceInspector::listBranches(QString projectPath) const
{
    const QString folder = parentFolder(expandTildeInPath(projectPath, m_homeDirectory));
    ProcessResult result;
    std::optional<QString> failure;
    try {
        // "%09" is git's escape for a tab, the separator parseBranches() splits at; the two must
        // change together.
        const QStringList listBranches {QStringLiteral("for-each-ref"),
            QStringLiteral("--format=%(refname)%09%(objectname)"), QStringLiteral("refs/heads")};
        auto pending = git->run(listBranches, folder);
        result = co_await pending;
    } catch (...) {
        failure = unansweredRun(std::current_exception());
    }
    // This has to be tested before the result: when the run threw, `result` still holds its
    // initial values and says nothing about git.
    if (failure)
        co_return BranchListing {{}, failure};
    if (result.killedBySignal)
        co_return BranchListing {{}, unansweredRun()};
    if (result.exitCode != 0)
        co_return BranchListing {};

    QList<AppSourceBranch> branches = parseBranches(result.output);
    sortBranches(branches);
    co_return BranchListing {branches, std::nullopt};
}

void AppSourceInspector::sortBranches(QList<AppSourceBranch> &branches)
{
    // Numbers compare by value, so "fix-2" comes before "fix-10". The sort is stable: names the
    // collator holds equal keep the order git listed them in.
    const QCollator collator = naturalOrderCollator();
    std::stable_sort(branches.begin(), branches.end(),
        [&collator](const AppSourceBranch &a, const AppSourceBranch &b) { return collator.compare(a.name, b.name) < 0; });
}
