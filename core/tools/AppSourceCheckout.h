#pragma once

// A reviewed commit of a local branch checked out into a fresh detached worktree in the temporary folder,
// so a release builds exactly what was reviewed and the user's own checkout is never touched. The worktree is
// registered locked, with `lockReason` as its reason: that tells the program's own registrations in the user's
// repository from the user's, so a registration a killed copy left can go while a stale worktree of the user's stays.

#include "ProcessRunner.h"
#include "foundation/Cancellation.h"

#include <QCoroTask>
#include <QString>

struct AppSourceCheckout
{
    // The project or workspace inside the worktree.
    QString projectURL;
    QString branch;
    // The full hash of the reviewed commit.
    QString commit;
    // The repository root as git printed it; worktree commands run there.
    QString repositoryURL;
    // The worktree folder: "<temp>/Vellport-App-<UUID>", for the user alone.
    QString directory;

    // Creates the worktree of `branch` at `commit`, loads submodules and generates the project from
    // "project.yml" when the commit keeps only that. Refuses a branch that moved since the review. A failed
    // or cancelled preparation leaves no worktree folder and no registered worktree behind.
    // `temporaryDirectory` empty: the user's temporary folder.
    static QCoro::Task<AppSourceCheckout> prepare(QString projectURL, QString branch, QString commit,
        CancellationToken cancel = {}, ProcessRunner runner = ProcessRunner(), QString temporaryDirectory = {});

    // Deletes the worktree and unregisters it, as far as that succeeds; never raises. Never prunes: the
    // repository's other stale registrations stay.
    static QCoro::Task<void> remove(AppSourceCheckout checkout, ProcessRunner runner = ProcessRunner());

    // For the worktree folder `directory` a program that was killed left behind: removes it and unregisters it from
    // the repository it names, when that registration is one of the program's own (locked with `lockReason`, and
    // naming this folder); anything else stays as it is. Never raises.
    static QCoro::Task<void> removeLeftover(QString directory, ProcessRunner runner = ProcessRunner());

    // The worktree folder's name begins with it.
    static inline const QString folderPrefix = QStringLiteral("Vellport-App-");
    // The reason the program's worktrees are locked with in their repository.
    static const QString &lockReason();
};
