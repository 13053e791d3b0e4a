/*
 * Collects what is pending in a website repository and commits it once the caller has confirmed
 * the same content. `review` runs a fixed series of git commands in the configured folder and
 * gathers their output into one value. `commit` runs that series again, compares the new value
 * with the caller's, and only then stages and commits. A failing git command becomes an exception,
 * so the steps after it are not reached. The service keeps no review between the two calls; the
 * caller has to hand it back.
 */
#include "WebsiteChangeReviewService.h"

#include "profiles/ProjectPaths.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString kGitFailed = QStringLiteral("Git could not complete this action.");

// Git can fail without printing anything; the fallback keeps the error from reaching the user as
// an empty message.
QString failureText(const ProcessResult &result)
{
    return result.errorOutput.isEmpty() ? kGitFailed : result.errorOutput;
}

QString inFolder(const QString &folder, const QString &relative)
{
    return QDir(folder).filePath(relative);
}

} // namespace

VellportError websiteReviewError(const QString &message)
{
    return VellportError(kWebsiteReviewErrorDomain, 1, message);
}

WebsiteChangeReviewService::WebsiteChangeReviewService(
    std::shared_ptr<const GitCommandRunning> git, QString homeDirectory)
    : git(std::move(git))
    , m_homeDirectory(homeDirectory.isEmpty() ? QDir::homePath() : std::move(homeDirectory))
{
}

QString WebsiteChangeReviewService::folderPath(const WebDeployConfig &config) const
{
    return expandTildeInPath(config.websiteRepoPath, m_homeDirectory);
}

// Runs one git command and gives its standard output. A status other than 0 throws, so this suits
// only commands for which that means failure. The token is looked at before git starts and is not
// handed to the runner.
QCoro::Task<QString> WebsiteChangeReviewService::runGit(
    QStringList arguments, QString folder, CancellationToken cancel) const
{
    cancel.throwIfCancelled();
    auto pending = git->run(arguments, folder);
    const ProcessResult result = co_await pending;
    if (result.exitCode != 0)
        throw websiteReviewError(failureText(result));
    co_return result.output;
}

QCoro::Task<WebsiteChangeReview> WebsiteChangeReviewService::review(
    WebDeployConfig config, CancellationToken cancel) const
{
    const QString folder = folderPath(config);
    WebsiteChangeReview review;

    auto showTop = runGit({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")}, folder, cancel);
    const QString top = co_await showTop;
    // From a subfolder git prints the enclosing repository's root, so the two paths differ and the
    // review stops. The later steps depend on this: `diff --name-only` gives paths from the root,
    // and `inFolder` joins them to the folder.
    if (standardizedResolvedPath(top.trimmed()) != standardizedResolvedPath(folder))
        throw websiteReviewError(QStringLiteral("Choose the root of the website Git repository."));

    auto showBranch = runGit({QStringLiteral("branch"), QStringLiteral("--show-current")}, folder, cancel);
    const QString branch = co_await showBranch;
    review.branch = branch.trimmed();
    // On a detached HEAD git succeeds but prints nothing, so an empty name means that no branch is
    // checked out.
    if (review.branch.isEmpty())
        throw websiteReviewError(QStringLiteral("Choose a website branch before committing changes."));

    // With `all`, git lists each file inside a new folder instead of the folder's name alone. With
    // `-z`, unusual characters in paths arrive unquoted.
    auto showStatus = runGit({QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z"),
                                 QStringLiteral("--untracked-files=all")},
        folder, cancel);
    review.status = co_await showStatus;

    const QStringList diffBase {QStringLiteral("diff"), QStringLiteral("--no-ext-diff"), QStringLiteral("--no-color")};
    // Against HEAD, staged and unstaged edits appear together. A repository without a commit has
    // no HEAD, so git fails here and the review throws.
    auto tracked = runGit(diffBase + QStringList {QStringLiteral("HEAD"), QStringLiteral("--")}, folder, cancel);
    review.diff = co_await tracked;
    // A change that was staged and then undone in the work tree is absent from the diff against
    // HEAD; only the `--cached` diff shows it.
    auto staged = runGit(diffBase + QStringList {QStringLiteral("--cached"), QStringLiteral("--")}, folder, cancel);
    const QString stagedDiff = co_await staged;
    if (!stagedDiff.isEmpty())
        review.diff += QStringLiteral("\nAlready staged changes:\n") + stagedDiff;

    auto listUntracked = runGit({QStringLiteral("ls-files"), QStringLiteral("--others"),
                                    QStringLiteral("--exclude-standard"), QStringLiteral("-z")},
        folder, cancel);
    const QString untrackedOutput = co_await listUntracked;
    const QStringList untracked = untrackedOutput.split(QChar(0), Qt::SkipEmptyParts);
    for (const QString &path : untracked) {
        const QStringList newFile = diffBase
            + QStringList {QStringLiteral("--no-index"), QStringLiteral("--"), QStringLiteral("/dev/null"),
                inFolder(folder, path)};
        // This goes to the runner directly because `runGit` would throw on status 1. Comparing
        // with /dev/null prints the whole new file as added lines.
        auto pending = git->run(newFile, folder);
        const ProcessResult result = co_await pending;
        // 1 is git's answer when the two sides differ, which they always do here.
        if (result.exitCode != 0 && result.exitCode != 1)
            throw websiteReviewError(failureText(result));
        review.diff += QLatin1Char('\n') + result.output;
    }

    auto namesTracked = runGit({QStringLiteral("diff"), QStringLiteral("--name-only"), QStringLiteral("-z"),
                                   QStringLiteral("HEAD"), QStringLiteral("--")},
        folder, cancel);
    const QString trackedNames = co_await namesTracked;
    auto namesStaged = runGit({QStringLiteral("diff"), QStringLiteral("--name-only"), QStringLiteral("-z"),
                                  QStringLiteral("--cached"), QStringLiteral("--")},
        folder, cancel);
    const QString stagedNames = co_await namesStaged;
    // Each name ends in NUL, so the three outputs can be joined as they are. For example "b\0" +
    // "a\0b\0" + "c\0" splits into b, a, b, c and ends as a, b, c. Sorting must come first, since
    // `std::unique` drops only neighbouring duplicates.
    QStringList paths = (trackedNames + stagedNames + untrackedOutput).split(QChar(0), Qt::SkipEmptyParts);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());

    for (const QString &path : paths) {
        // A deleted file has nothing to sign.
        if (!QFileInfo::exists(inFolder(folder, path)))
            continue;
        cancel.throwIfCancelled();
        // Without `-w` git only computes the object name and stores nothing. For a binary file,
        // whose diff shows no content, this name stands for the content.
        const QStringList hashObject {QStringLiteral("hash-object"), QStringLiteral("--"), path};
        auto pending = git->run(hashObject, folder);
        const ProcessResult result = co_await pending;
        if (result.exitCode != 0)
            throw websiteReviewError(failureText(result));
        review.fileSignatures += path + QChar(0) + result.output;
    }
    co_return review;
}

QCoro::Task<void> WebsiteChangeReviewService::commit(
    WebDeployConfig config, WebsiteChangeReview reviewed, QString message, CancellationToken cancel) const
{
    const QString trimmed = message.trimmed();
    if (trimmed.isEmpty())
        throw websiteReviewError(QStringLiteral("Enter a commit message."));
    auto reviewing = review(config, cancel);
    const WebsiteChangeReview fresh = co_await reviewing;
    // The comparison covers branch, status, diff and signatures, so switching the branch also
    // makes the earlier review stale.
    if (fresh != reviewed)
        throw websiteReviewError(
            QStringLiteral("Website files changed since this review. Refresh and review them again."));
    if (fresh.status.isEmpty())
        throw websiteReviewError(QStringLiteral("There are no website changes to commit."));

    const QString folder = folderPath(config);
    // The review has just confirmed that the folder is the repository's root, so "." covers the
    // whole work tree, deletions and untracked files included.
    auto adding = runGit(
        {QStringLiteral("add"), QStringLiteral("--all"), QStringLiteral("--"), QStringLiteral(".")}, folder, cancel);
    co_await adding;
    // If this fails, the files stay staged. A status entry such as " M" has then become "M ", so
    // the earlier review no longer matches and a new one is needed.
    auto committing = runGit({QStringLiteral("commit"), QStringLiteral("-m"), trimmed}, folder, cancel);
    co_await committing;
}
