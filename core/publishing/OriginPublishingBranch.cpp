#include "OriginPublishingBranch.h"

#include "ProcessAttempt.h"
#include "tools/GitInvocation.h"
#include "updates/WebsitePushAddresses.h"

#include <QStringList>

namespace OriginPublishingBranchDetail {

// Whether `older` is `newer` or came before it in the clone `folder`. A clone of one commit knows nothing before it:
// then, once, it is deepened from its origin and asked again.
QCoro::Task<bool> cameBefore(ProcessRunner runner, QString folder, QString branch, QString older, QString newer,
    bool &deepened, CancellationToken cancel)
{
    if (older == newer)
        co_return true;
    const ProcessRunOptions inFolder = GitInvocation::options(folder);
    const QStringList compare {QStringLiteral("merge-base"), QStringLiteral("--is-ancestor"), older, newer};
    auto comparing = attemptGit(runner, compare, inFolder, cancel);
    const std::optional<ProcessResult> compared = co_await comparing;
    if (compared && compared->exitCode == 0)
        co_return true;
    if (deepened)
        co_return false;
    deepened = true;
    auto asking = attemptGit(
        runner, {QStringLiteral("rev-parse"), QStringLiteral("--is-shallow-repository")}, inFolder, cancel);
    const std::optional<ProcessResult> shallow = co_await asking;
    if (!shallow || shallow->output.trimmed() != QLatin1String("true"))
        co_return false;
    auto deepening = attemptGit(runner,
        {QStringLiteral("fetch"), QStringLiteral("--unshallow"), QStringLiteral("--no-tags"), QStringLiteral("origin"),
            branch},
        inFolder, cancel);
    co_await deepening;
    auto again = attemptGit(runner, compare, inFolder, cancel);
    const std::optional<ProcessResult> comparedAgain = co_await again;
    co_return comparedAgain && comparedAgain->exitCode == 0;
}

} // namespace OriginPublishingBranchDetail

QString OriginPublishingBranch::Remote::name() const
{
    return isOrigin() ? QStringLiteral("origin") : WebsitePushAddresses::remoteName;
}

ProcessRunOptions OriginPublishingBranch::Remote::options(const QString &folder) const
{
    if (isOrigin())
        return GitInvocation::options(folder);
    WebsitePushAddresses reaching;
    reaching.settings = settings;
    return reaching.options(GitInvocation::options(folder), address);
}

QString OriginPublishingBranch::Remote::described() const
{
    if (isOrigin())
        return QStringLiteral("the website's origin");
    return WebsitePushAddresses::named(address) + QLatin1Char(',');
}

QCoro::Task<OriginPublishingBranch::Fetched> OriginPublishingBranch::fetch(
    ProcessRunner runner, QString folder, QString branch, QString baseCommit, CancellationToken cancel, Remote remote)
{
    const ProcessRunOptions inFolder = GitInvocation::options(folder);
    auto fetching
        = attemptGit(runner, {QStringLiteral("fetch"), remote.name(), branch}, remote.options(folder), cancel);
    const std::optional<ProcessResult> fetched = co_await fetching;
    if (!fetched || fetched->exitCode != 0) {
        // A fetch fails alike for a branch that is gone and for a remote that can't be reached: ask which.
        auto listing = list(runner, folder, branch, cancel, remote);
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

QCoro::Task<OriginPublishingBranch::Followed> OriginPublishingBranch::followPushTargets(ProcessRunner runner,
    QString folder, QString branch, QString cloneBase, QList<PushTarget> targets,
    QList<std::pair<QString, QString>> settings, CancellationToken cancel)
{
    Followed followed;
    for (const PushTarget &target : targets) {
        const Remote remote {target.address, settings};
        auto following = fetch(runner, folder, branch, target.baseCommit, cancel, remote);
        const Fetched fetched = co_await following;
        requireNotMoved(branch, fetched.state, remote);
        followed.targets.append(fetched);
        followed.seen.append(fetched.tip.isEmpty() ? target.baseCommit : fetched.tip);
    }
    // The release's commit goes onto the newest of them; each of the others is brought up to it, which only a line
    // of history allows.
    followed.newest = cloneBase;
    bool deepened = false;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const QString tip = followed.seen[i];
        auto forward
            = OriginPublishingBranchDetail::cameBefore(runner, folder, branch, followed.newest, tip, deepened, cancel);
        if (co_await forward) {
            followed.newest = tip;
            continue;
        }
        auto back
            = OriginPublishingBranchDetail::cameBefore(runner, folder, branch, tip, followed.newest, deepened, cancel);
        if (!co_await back)
            throw separateWaysError(branch, Remote {targets[i].address, settings});
    }
    co_return followed;
}

QCoro::Task<OriginPublishingBranch::Listed> OriginPublishingBranch::list(
    ProcessRunner runner, QString folder, QString branch, CancellationToken cancel, Remote remote)
{
    const QString ref = QStringLiteral("refs/heads/") + branch;
    auto listing = attemptGit(
        std::move(runner), {QStringLiteral("ls-remote"), remote.name(), ref}, remote.options(folder), cancel);
    const std::optional<ProcessResult> listed = co_await listing;
    if (!listed || listed->exitCode != 0)
        co_return Listed {};
    co_return Listed {true, WebsitePushAddresses::listedCommit(listed->output, ref)};
}

VellportError OriginPublishingBranch::movedError(const QString &branch, State state, const Remote &remote)
{
    const QString named = QStringLiteral("The publishing branch '") + branch;
    if (state == State::deleted) {
        return makeVellportError(named + QStringLiteral("' was deleted from ") + remote.described()
            + QStringLiteral(" during the release; nothing was pushed. Restore the branch, or choose another one in "
                             "Distribution, and ship again."));
    }
    return makeVellportError(named + QStringLiteral("' was rewritten on ") + remote.described()
        + QStringLiteral(" during the release; nothing was pushed, so nothing removed from it comes back. Ship again "
                         "to publish onto the branch as it is now."));
}

void OriginPublishingBranch::requireNotMoved(const QString &branch, State state, const Remote &remote)
{
    if (state == State::rewritten || state == State::deleted)
        throw movedError(branch, state, remote);
}

VellportError OriginPublishingBranch::separateWaysError(const QString &branch, const Remote &remote)
{
    return makeVellportError(QStringLiteral("The publishing branch '") + branch + QStringLiteral("' at ")
        + remote.described()
        + QStringLiteral(" has gone another way than the one the release is made on; nothing was pushed. Bring them "
                         "together in the website folder (pull, then push), then ship again."));
}
