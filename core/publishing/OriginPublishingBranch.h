#pragma once

// The website's publishing branch as its origin has it now, asked from a clone of it or from the website folder a
// release is committed in: what became of the branch since the clone was made at one of its commits, or since the
// folder last fetched it (moved on, rewritten, deleted), and which commit it is at. A release that replays its
// commits onto a rewritten branch would bring back what was removed from it, and a push to a deleted one would
// create it again.

#include "foundation/Cancellation.h"
#include "foundation/VellportError.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class OriginPublishingBranch
{
public:
    enum class State {
        // The branch still holds the base commit (it may have moved on from it).
        holdsBase,
        // The branch no longer holds the base commit: its history was rewritten, or it was moved back.
        rewritten,
        // The origin has no such branch any more.
        deleted,
        // The origin could not be asked.
        unknown,
    };

    struct Fetched
    {
        State state = State::unknown;
        // The commit the branch is at, fetched into the clone; empty unless the branch still holds the base.
        QString tip;
    };

    // Fetches `branch` from the origin of the clone `folder` and tells what became of it since `baseCommit`.
    // Throws CancellationError only.
    static QCoro::Task<Fetched> fetch(
        ProcessRunner runner, QString folder, QString branch, QString baseCommit, CancellationToken cancel = {});

    struct Listed
    {
        // Whether the origin answered.
        bool answered = false;
        // The commit the branch is at; none when the origin has no such branch.
        std::optional<QString> commit;
    };

    // Asks the origin of the repository `folder` which commit `branch` is at, without fetching; each git run within
    // `timeout` seconds when given. Throws CancellationError only.
    static QCoro::Task<Listed> list(ProcessRunner runner, QString folder, QString branch, CancellationToken cancel = {},
        std::optional<double> timeout = std::nullopt);

    // A release committed in the website folder itself (in place) builds on the folder's own copy of the
    // publishing branch, "origin/<branch>", as its last fetch left it. Returns that commit, none when the folder has
    // no copy of the branch, without changing the folder. Throws folderError(holdsRemovedCommits) when the folder's
    // branch holds commits its origin/<branch> held once and no longer does (a rewrite fetched into the folder, the
    // branch not brought up to date with it), or went apart from it where that can't be told: replayed onto the
    // branch, they would bring back what was taken out of it. Otherwise throws CancellationError only.
    static QCoro::Task<std::optional<QString>> readFolderBase(
        ProcessRunner runner, QString folder, QString branch, CancellationToken cancel = {});

    // Why a release committed in the website folder can't be published from it as it is.
    enum class FolderProblem {
        // The folder's branch holds removed commits (readFolderBase).
        holdsRemovedCommits,
        // The folder has no copy of a branch its origin has.
        notFetched,
        // The origin's branch no longer holds the folder's base: rewritten since the folder fetched it.
        rewritten,
        // The origin no longer has the branch the folder has a copy of.
        deleted,
    };

    // Asks the origin of the website folder `folder`, without changing the folder (its branch is read into a
    // private repository, PublishingBranchFetch), whether a release committed there can be published onto
    // `branch`, and throws the sentence for the user when it can't. `duringRelease`: the folder was found up to date
    // when the release began, so a branch rewritten or deleted since was moved during the release (movedError's
    // sentences); otherwise the folder is to be brought up to date (folderError's). An origin that can't be asked
    // is left to the push, which lands only on the folder's base. Throws CancellationError.
    static QCoro::Task<void> requireFolderFollowsOrigin(
        ProcessRunner runner, QString folder, QString branch, bool duringRelease, CancellationToken cancel = {});

    // The sentence of a publishing branch rewritten or deleted on the origin during the release, when nothing was
    // pushed; for a release committed in the website folder `inFolder`, it says to bring that folder up to date.
    static VellportError movedError(
        const QString &branch, State state, const std::optional<QString> &inFolder = std::nullopt);
    // Throws movedError when `state` says the branch was rewritten or deleted; an origin that could not be asked
    // is left to what follows.
    static void requireNotMoved(
        const QString &branch, State state, const std::optional<QString> &inFolder = std::nullopt);
    // The sentence of a website folder that a release can't be published from until it is brought up to date.
    static VellportError folderError(const QString &branch, const QString &folder, FolderProblem problem);
};
