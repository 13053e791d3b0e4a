#pragma once

// The website's publishing branch as its origin has it now, asked from a clone of it (WebsitePublishingCheckout):
// what became of the branch since the clone was made at one of its commits (moved on, rewritten, deleted), and which
// commit it is at. A release that replays its commits onto a rewritten branch would bring back what was removed from
// it, and a push to a deleted one would create it again.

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

    // Asks the origin of the repository `folder` which commit `branch` is at, without fetching. Throws
    // CancellationError only.
    static QCoro::Task<Listed> list(
        ProcessRunner runner, QString folder, QString branch, CancellationToken cancel = {});

    // The sentence of a publishing branch rewritten or deleted on the origin during the release, when nothing was
    // pushed.
    static VellportError movedError(const QString &branch, State state);
    // Throws movedError when `state` says the branch was rewritten or deleted; an origin that could not be asked
    // is left to what follows.
    static void requireNotMoved(const QString &branch, State state);
};
