/*
 * Compares the branch at each push target with the commit the clone was made from, and picks the
 * commit a release can be built on. The fetch results come first, a listing then settles the
 * fetches that failed, and local git commands judge the fetched tips. Rewritten or deleted
 * branches end the run before the newest commit is chosen, while targets that can't be judged keep
 * their base commit.
 */
#include "OriginPublishingBranch.h"

#include "tools/GitInvocation.h"
#include "tools/ProcessAttempt.h"

QCoro::Task<OriginPublishingBranch::Followed> OriginPublishingBranch::follow(ProcessRunner runner, WebsiteRemote remote,
    QString folder, QString branch, QString cloneBase, QList<PushTarget> targets, CancellationToken cancel)
{
    const ProcessRunOptions inFolder = GitInvocation::options(folder);
    const ProcessRunOptions local = remote.localOptions(inFolder);
    QList<qsizetype> indexes;
    for (const PushTarget &target : std::as_const(targets))
        indexes.append(target.index);
    // The lambda refers to the coroutine's own `branch` parameter, which stays alive in its frame
    // while the fetches are awaited.
    auto fetching = remote.onEach(
        runner, indexes, [&branch](qsizetype index) { return WebsiteRemote::branchFetch(index, branch, true); },
        inFolder, cancel);
    const QList<WebsiteRemote::Run> fetched = co_await fetching;
    cancel.throwIfCancelled();

    // Lists here run by position in `targets`, not by address index. Each entry starts as unknown
    // at its base commit, so a later step that learns nothing can simply skip it.
    Followed followed;
    QList<qsizetype> unanswered;
    for (qsizetype k = 0; k < targets.size(); ++k) {
        followed.states.append(State::unknown);
        followed.seen.append(targets[k].baseCommit);
        if (fetched[k].failure || fetched[k].result->exitCode != 0)
            unanswered.append(k);
    }
    // A fetch fails alike for a branch that is gone and for an address that can't be reached: ask which.
    if (!unanswered.isEmpty()) {
        // `unanswered` holds positions and `asked` the matching address indexes: if targets have
        // indexes 0 and 2 and the second fails, `unanswered` is {1}, `asked` is {2}, and
        // `listed[0]` decides `states[1]`.
        QList<qsizetype> asked;
        for (const qsizetype k : std::as_const(unanswered))
            asked.append(targets[k].index);
        auto listing = list(runner, remote, folder, branch, asked, cancel);
        const QList<Listed> listed = co_await listing;
        for (qsizetype j = 0; j < unanswered.size(); ++j) {
            // Only an answer without a commit proves deletion. An address that stays silent, or
            // still lists the branch, remains unknown.
            if (listed[j].answered && !listed[j].commit)
                followed.states[unanswered[j]] = State::deleted;
        }
    }
    for (qsizetype k = 0; k < targets.size(); ++k) {
        if (unanswered.contains(k))
            continue;
        // The suffix makes git resolve the ref to a commit, and a ref that doesn't resolve gives a
        // nonzero exit, leaving the target unknown.
        auto resolving = attemptGit(runner,
            {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
                WebsiteRemote::fetchedRef(targets[k].index) + QStringLiteral("^{commit}")},
            local, cancel);
        const std::optional<ProcessResult> resolved = co_await resolving;
        if (!resolved || resolved->exitCode != 0)
            continue;
        const QString tip = resolved->output.trimmed();
        // A clone of a few commits still tells: the fetch brings the branch's history down to the commits it has.
        auto comparing = attemptGit(runner,
            {QStringLiteral("merge-base"), QStringLiteral("--is-ancestor"), targets[k].baseCommit, tip}, local, cancel);
        const std::optional<ProcessResult> compared = co_await comparing;
        if (!compared)
            continue;
        // Exit status 0 means the base is an ancestor of the tip or the tip itself, and 1 means it
        // is not. Other statuses are git errors and prove no rewrite.
        if (compared->exitCode == 0) {
            followed.states[k] = State::holdsBase;
            followed.seen[k] = tip;
        } else if (compared->exitCode == 1) {
            followed.states[k] = State::rewritten;
        }
    }
    // Checked after the whole loop, so the first moved target in list order is the one reported.
    for (qsizetype k = 0; k < targets.size(); ++k) {
        if (followed.states[k] == State::rewritten || followed.states[k] == State::deleted)
            throw movedError(branch, followed.states[k], remote, targets[k].index);
    }

    // The release's commit goes onto the newest of them; each of the others is brought up to it.
    QList<WebsiteRemote::Tip> tips {{std::nullopt, cloneBase}};
    // Unknown targets take part with their base commit, so they too must lie on the common line.
    for (qsizetype k = 0; k < targets.size(); ++k)
        tips.append({targets[k].index, followed.seen[k]});
    auto deciding = remote.newestOnOneLine(runner, tips, local, {}, cancel);
    const WebsiteRemote::Line line = co_await deciding;
    if (line.wentAnotherWay)
        throw makeVellportError(remote.separateWaysSentence(branch, *line.wentAnotherWay));
    followed.newest = line.newest;
    co_return followed;
}

QCoro::Task<QList<OriginPublishingBranch::Listed>> OriginPublishingBranch::list(ProcessRunner runner,
    WebsiteRemote remote, QString folder, QString branch, QList<qsizetype> indexes, CancellationToken cancel)
{
    auto listing = remote.listBranch(
        std::move(runner), std::move(indexes), std::move(branch), GitInvocation::options(folder), {}, cancel);
    co_return co_await listing;
}

// Any state other than deleted gets the rewritten wording, so call this for those two states only.
VellportError OriginPublishingBranch::movedError(
    const QString &branch, State state, const WebsiteRemote &remote, qsizetype index)
{
    const QString named = QStringLiteral("The publishing branch '") + branch;
    if (state == State::deleted) {
        return makeVellportError(named + QStringLiteral("' was deleted from ") + remote.place(index)
            + QStringLiteral(" during the release; nothing was pushed. Restore the branch, or choose another one in "
                             "Distribution, and ship again."));
    }
    return makeVellportError(named + QStringLiteral("' was rewritten on ") + remote.place(index)
        + QStringLiteral(" during the release; nothing was pushed, so nothing removed from it comes back. Ship again "
                         "to publish onto the branch as it is now."));
}
