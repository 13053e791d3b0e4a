#include "OriginPublishingBranch.h"

#include "ProcessAttempt.h"
#include "tools/GitInvocation.h"
#include "updates/PublishingBranchFetch.h"
#include "updates/ReleaseFeedValidator.h"

#include <QStringList>

namespace {

QCoro::Task<bool> isAncestor(
    ProcessRunner runner, QString ancestor, QString descendant, ProcessRunOptions inFolder, CancellationToken cancel)
{
    auto comparing = attemptGit(std::move(runner),
        {QStringLiteral("merge-base"), QStringLiteral("--is-ancestor"), ancestor, descendant}, inFolder, cancel);
    const std::optional<ProcessResult> compared = co_await comparing;
    co_return compared && compared->exitCode == 0;
}

// A branch moved on the origin since the folder last fetched it: during the release, or before it began.
VellportError movedFromFolder(
    const QString &branch, const QString &folder, OriginPublishingBranch::State state, bool duringRelease)
{
    if (duringRelease)
        return OriginPublishingBranch::movedError(branch, state, folder);
    return OriginPublishingBranch::folderError(branch, folder,
        state == OriginPublishingBranch::State::deleted ? OriginPublishingBranch::FolderProblem::deleted
                                                        : OriginPublishingBranch::FolderProblem::rewritten);
}

} // namespace

QCoro::Task<OriginPublishingBranch::Fetched> OriginPublishingBranch::fetch(
    ProcessRunner runner, QString folder, QString branch, QString baseCommit, CancellationToken cancel)
{
    const ProcessRunOptions inFolder = GitInvocation::options(folder);
    auto fetching = attemptGit(runner, {QStringLiteral("fetch"), QStringLiteral("origin"), branch}, inFolder, cancel);
    const std::optional<ProcessResult> fetched = co_await fetching;
    if (!fetched || fetched->exitCode != 0) {
        // A fetch fails alike for a branch that is gone and for an origin that can't be reached: ask which.
        auto listing = list(runner, folder, branch, cancel);
        const Listed listed = co_await listing;
        co_return Fetched {listed.answered && !listed.commit ? State::deleted : State::unknown, {}};
    }

    auto resolving = attemptGit(runner,
        {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
            QStringLiteral("FETCH_HEAD^{commit}")},
        inFolder, cancel);
    const std::optional<ProcessResult> resolved = co_await resolving;
    if (!resolved || resolved->exitCode != 0)
        co_return Fetched {};
    const QString tip = resolved->output.trimmed();

    // A clone of one commit still tells: the fetch brings the branch's history down to the commits it has.
    auto comparing = attemptGit(
        runner, {QStringLiteral("merge-base"), QStringLiteral("--is-ancestor"), baseCommit, tip}, inFolder, cancel);
    const std::optional<ProcessResult> compared = co_await comparing;
    if (!compared)
        co_return Fetched {};
    switch (compared->exitCode) {
    case 0:
        co_return Fetched {State::holdsBase, tip};
    case 1:
        co_return Fetched {State::rewritten, {}};
    default:
        co_return Fetched {};
    }
}

QCoro::Task<OriginPublishingBranch::Listed> OriginPublishingBranch::list(
    ProcessRunner runner, QString folder, QString branch, CancellationToken cancel, std::optional<double> timeout)
{
    const QString ref = QStringLiteral("refs/heads/") + branch;
    ProcessRunOptions inFolder = GitInvocation::options(folder);
    inFolder.timeout = timeout;
    auto listing
        = attemptGit(std::move(runner), {QStringLiteral("ls-remote"), QStringLiteral("origin"), ref}, inFolder, cancel);
    const std::optional<ProcessResult> listed = co_await listing;
    if (!listed || listed->exitCode != 0)
        co_return Listed {};
    // The pattern also matches longer names that end in it; only the branch itself counts.
    for (const QString &line : listed->output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.trimmed().split(QLatin1Char('\t'));
        if (fields.size() == 2 && fields[1] == ref)
            co_return Listed {true, fields[0]};
    }
    co_return Listed {true, std::nullopt};
}

QCoro::Task<std::optional<QString>> OriginPublishingBranch::readFolderBase(
    ProcessRunner runner, QString folder, QString branch, CancellationToken cancel)
{
    const ProcessRunOptions inFolder = GitInvocation::options(folder);
    const QString copy = QStringLiteral("refs/remotes/origin/") + branch;
    auto resolving = attemptGit(runner,
        {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
            copy + QStringLiteral("^{commit}")},
        inFolder, cancel);
    const std::optional<ProcessResult> resolved = co_await resolving;
    if (!resolved || resolved->exitCode != 0)
        co_return std::nullopt;
    const QString base = resolved->output.trimmed();

    // On top of its copy of the branch, or behind it: every commit the release replays is the folder's own.
    auto onTop = isAncestor(runner, base, QStringLiteral("HEAD"), inFolder, cancel);
    if (co_await onTop)
        co_return base;
    auto behind = isAncestor(runner, QStringLiteral("HEAD"), base, inFolder, cancel);
    if (co_await behind)
        co_return base;
    // Gone apart: fine while the branch left its copy of the origin's at a commit that copy still holds (new commits
    // of the folder's own beside newer ones fetched). Where the copy was before, its log tells.
    auto forking = attemptGit(runner,
        {QStringLiteral("merge-base"), QStringLiteral("--fork-point"), copy, QStringLiteral("HEAD")}, inFolder, cancel);
    const std::optional<ProcessResult> fork = co_await forking;
    if (fork && fork->exitCode == 0 && !fork->output.trimmed().isEmpty()) {
        auto held = isAncestor(runner, fork->output.trimmed(), base, inFolder, cancel);
        if (co_await held)
            co_return base;
    }
    throw folderError(branch, folder, FolderProblem::holdsRemovedCommits);
}

QCoro::Task<void> OriginPublishingBranch::requireFolderFollowsOrigin(
    ProcessRunner runner, QString folder, QString branch, bool duringRelease, CancellationToken cancel)
{
    auto reading = readFolderBase(runner, folder, branch, cancel);
    const std::optional<QString> base = co_await reading;

    auto listing = list(runner, folder, branch, cancel, ReleaseFeedValidator::requestTimeout);
    const Listed listed = co_await listing;
    if (!listed.answered)
        co_return;
    if (!listed.commit) {
        // A branch new to the origin and to the folder is published as new.
        if (base)
            throw movedFromFolder(branch, folder, State::deleted, duringRelease);
        co_return;
    }
    if (!base)
        throw folderError(branch, folder, FolderProblem::notFetched);
    if (listed.commit == base)
        co_return;

    // Moved on since the folder fetched it: read into a repository of its own, which sees the folder's commits too.
    std::shared_ptr<PublishingBranchFetch> fetched;
    std::optional<ProcessResult> compared;
    try {
        auto fetching
            = PublishingBranchFetch::fetch(runner, folder, branch, ReleaseFeedValidator::requestTimeout, cancel);
        fetched = co_await fetching;
        auto comparing = fetched->git(
            {QStringLiteral("merge-base"), QStringLiteral("--is-ancestor"), *base, QStringLiteral("FETCH_HEAD")},
            std::nullopt, cancel);
        compared = co_await comparing;
    } catch (const CancellationError &) {
        throw;
    } catch (...) {
        co_return;
    }
    cancel.throwIfCancelled();
    if (compared->exitCode == 1)
        throw movedFromFolder(branch, folder, State::rewritten, duringRelease);
}

VellportError OriginPublishingBranch::movedError(
    const QString &branch, State state, const std::optional<QString> &inFolder)
{
    const QString named = QStringLiteral("The publishing branch '") + branch;
    if (state == State::deleted) {
        const QString deleted = named
            + QStringLiteral("' was deleted from the website's origin during the release; nothing was pushed. ");
        if (inFolder) {
            return makeVellportError(deleted
                + QStringLiteral("Restore the branch, or choose another one in Distribution, and bring the website "
                                 "folder ")
                + *inFolder
                + QStringLiteral(" up to date first (git fetch --prune origin in that folder), then ship again."));
        }
        return makeVellportError(
            deleted + QStringLiteral("Restore the branch, or choose another one in Distribution, and ship again."));
    }
    const QString rewritten = named
        + QStringLiteral("' was rewritten on the website's origin during the release; nothing was pushed, so nothing "
                         "removed from it comes back. ");
    if (inFolder) {
        return makeVellportError(rewritten + QStringLiteral("Bring the website folder ") + *inFolder
            + QStringLiteral(" up to date with it first (git pull --rebase origin ") + branch
            + QStringLiteral(" in that folder), then ship again."));
    }
    return makeVellportError(rewritten + QStringLiteral("Ship again to publish onto the branch as it is now."));
}

void OriginPublishingBranch::requireNotMoved(const QString &branch, State state, const std::optional<QString> &inFolder)
{
    if (state == State::rewritten || state == State::deleted)
        throw movedError(branch, state, inFolder);
}

VellportError OriginPublishingBranch::folderError(const QString &branch, const QString &folder, FolderProblem problem)
{
    const QString update = QStringLiteral("Run git pull --rebase origin ") + branch
        + QStringLiteral(" in that folder to bring it up to date, then ship again.");
    switch (problem) {
    case FolderProblem::holdsRemovedCommits:
        return makeVellportError(QStringLiteral("The website folder ") + folder
            + QStringLiteral(" is not up to date with the publishing branch '") + branch
            + QStringLiteral("' on the website's origin: its branch holds commits that were taken out of the origin's, "
                             "and a release from it would bring them back. ")
            + update);
    case FolderProblem::notFetched:
        return makeVellportError(QStringLiteral("The website folder ") + folder
            + QStringLiteral(" has not fetched the publishing branch '") + branch
            + QStringLiteral("' from the website's origin. ") + update);
    case FolderProblem::rewritten:
        return makeVellportError(QStringLiteral("The publishing branch '") + branch
            + QStringLiteral("' was rewritten on the website's origin since the website folder ") + folder
            + QStringLiteral(" last fetched it, and a release from the folder would bring back what was removed from "
                             "it. ")
            + update);
    case FolderProblem::deleted:
        break;
    }
    return makeVellportError(QStringLiteral("The publishing branch '") + branch
        + QStringLiteral("' is no longer on the website's origin, but the website folder ") + folder
        + QStringLiteral(" still holds it from an earlier fetch, and a release from the folder would create it again "
                         "with what it held. Restore the branch or choose another one in Distribution, or run git "
                         "fetch --prune origin in that folder to publish it anew, then ship again."));
}
