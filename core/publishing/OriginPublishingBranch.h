#pragma once

// The website's publishing branch at each address the website folder pushes to, as it is now, asked from a clone of
// it (WebsitePublishingCheckout): what became of the branch there since the clone was made (moved on, rewritten,
// deleted), which commit it is at, and the newest of them all. A release that replays its commits onto a rewritten
// branch would bring back what was removed from it, and a push to a deleted one would create it again.

#include "foundation/Cancellation.h"
#include "foundation/VellportError.h"
#include "tools/ProcessRunner.h"
#include "tools/WebsiteRemote.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class OriginPublishingBranch
{
public:
    enum class State {
        // The branch still holds the base commit (it may have moved on from it).
        holdsBase,
        // The branch no longer holds the base commit: its history was rewritten, or it was moved back.
        rewritten,
        // The address has no such branch any more.
        deleted,
        // The address could not be asked.
        unknown,
    };

    // An address the website folder pushes to (its index in WebsiteRemote::addresses) and the commit its branch was at
    // when the clone was made, which it must still hold when the release is pushed.
    struct PushTarget
    {
        qsizetype index = 0;
        QString baseCommit;

        friend bool operator==(const PushTarget &, const PushTarget &) = default;
    };

    struct Followed
    {
        // Each target's branch as it is now, in the targets' order.
        QList<State> states;
        // The commit each target's branch was last seen at: as it is now, or, when it could not be asked, when the
        // clone was made.
        QStringList seen;
        // The newest of the clone's base and the commits seen, which lie on one line of history: a commit on top of
        // it goes onto each target as a fast-forward.
        QString newest;
    };

    // Fetches `branch` from every target, side by side, into the clone `folder` made at `cloneBase`, each reached as
    // `remote` reaches it. Throws movedError for a target whose branch was rewritten or deleted since its base, and the
    // sentence of WebsiteRemote::separateWaysSentence when the clone's base and the targets' branches don't lie on one
    // line of history; a target that does not answer is left to what follows. Throws CancellationError.
    static QCoro::Task<Followed> follow(ProcessRunner runner, WebsiteRemote remote, QString folder, QString branch,
        QString cloneBase, QList<PushTarget> targets, CancellationToken cancel = {});

    using Listed = WebsiteRemote::Listed;

    // Asks the addresses at `indexes`, side by side, which commit `branch` is at there, without fetching, from the
    // repository `folder`. Throws CancellationError only.
    static QCoro::Task<QList<Listed>> list(ProcessRunner runner, WebsiteRemote remote, QString folder, QString branch,
        QList<qsizetype> indexes, CancellationToken cancel = {});

    // The sentence of a publishing branch rewritten or deleted at `remote.addresses[index]` during the release, when
    // nothing was pushed.
    static VellportError movedError(const QString &branch, State state, const WebsiteRemote &remote, qsizetype index);
};
