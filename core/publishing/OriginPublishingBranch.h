#pragma once

// The website's publishing branch as its origin has it now, asked from a clone of it (WebsitePublishingCheckout):
// what became of the branch since the clone was made at one of its commits (moved on, rewritten, deleted), and which
// commit it is at. A release that replays its commits onto a rewritten branch would bring back what was removed from
// it, and a push to a deleted one would create it again.

#include "foundation/Cancellation.h"
#include "foundation/VellportError.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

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

    // Where the branch is asked: the clone's origin, or one of the website folder's push addresses, which git reaches
    // as the folder's own push does (WebsitePushAddresses).
    struct Remote
    {
        // Empty: the clone's origin.
        QString address;
        // The user's settings for reaching `address` (WebsitePushAddresses::settings).
        QList<std::pair<QString, QString>> settings;

        bool isOrigin() const { return address.isEmpty(); }
        // The name git is given.
        QString name() const;
        // A git run in the clone `folder` that reaches it.
        ProcessRunOptions options(const QString &folder) const;
        // How a sentence names it: "the website's origin", or the address, where the website folder pushes.
        QString described() const;
    };

    // Fetches `branch` from `remote` into the clone `folder` and tells what became of it since `baseCommit`.
    // Throws CancellationError only.
    static QCoro::Task<Fetched> fetch(ProcessRunner runner, QString folder, QString branch, QString baseCommit,
        CancellationToken cancel = {}, Remote remote = {});

    // A push address of the website folder and the commit its publishing branch was at when the clone was made.
    struct PushTarget
    {
        QString address;
        QString baseCommit;

        friend bool operator==(const PushTarget &, const PushTarget &) = default;
    };

    struct Followed
    {
        // Each target's branch as it is now, in the targets' order.
        QList<Fetched> targets;
        // The commit each target's branch was last seen at: as it is now, or, when it could not be asked, when the
        // clone was made.
        QStringList seen;
        // The newest of the clone's base and the commits seen, which lie on one line of history: a commit on top of
        // it goes onto each target as a fast-forward.
        QString newest;
    };

    // Fetches `branch` from each of `targets` (reached with `settings`) into the clone `folder`, made at `cloneBase`.
    // Throws movedError for a target whose branch was rewritten or deleted since its base, and the sentence of
    // separateWaysError when the clone's base and the targets' branches don't lie on one line of history (a clone of
    // one commit is deepened from its origin when it can't tell). Throws CancellationError.
    static QCoro::Task<Followed> followPushTargets(ProcessRunner runner, QString folder, QString branch,
        QString cloneBase, QList<PushTarget> targets, QList<std::pair<QString, QString>> settings,
        CancellationToken cancel = {});

    struct Listed
    {
        // Whether the origin answered.
        bool answered = false;
        // The commit the branch is at; none when the origin has no such branch.
        std::optional<QString> commit;
    };

    // Asks `remote` of the repository `folder` which commit `branch` is at, without fetching. Throws
    // CancellationError only.
    static QCoro::Task<Listed> list(
        ProcessRunner runner, QString folder, QString branch, CancellationToken cancel = {}, Remote remote = {});

    // The sentence of a publishing branch rewritten or deleted on `remote` during the release, when nothing was
    // pushed.
    static VellportError movedError(const QString &branch, State state, const Remote &remote = {});
    // Throws movedError when `state` says the branch was rewritten or deleted; a remote that could not be asked
    // is left to what follows.
    static void requireNotMoved(const QString &branch, State state, const Remote &remote = {});
    // The sentence of a push address whose branch went another way than the one the release is made on, when
    // nothing was pushed.
    static VellportError separateWaysError(const QString &branch, const Remote &remote);
};
