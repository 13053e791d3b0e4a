#include "OriginPublishingBranch.h"

#include "ProcessAttempt.h"
#include "tools/GitInvocation.h"

#include <QStringList>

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
    ProcessRunner runner, QString folder, QString branch, CancellationToken cancel)
{
    const QString ref = QStringLiteral("refs/heads/") + branch;
    const ProcessRunOptions inFolder = GitInvocation::options(folder);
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

VellportError OriginPublishingBranch::movedError(const QString &branch, State state)
{
    const QString named = QStringLiteral("The publishing branch '") + branch;
    if (state == State::deleted) {
        return makeVellportError(named
            + QStringLiteral("' was deleted from the website's origin during the release; nothing was pushed. Restore "
                             "the branch, or choose another one in Distribution, and ship again."));
    }
    return makeVellportError(named
        + QStringLiteral("' was rewritten on the website's origin during the release; nothing was pushed, so nothing "
                         "removed from it comes back. Ship again to publish onto the branch as it is now."));
}

void OriginPublishingBranch::requireNotMoved(const QString &branch, State state)
{
    if (state == State::rewritten || state == State::deleted)
        throw movedError(branch, state);
}
