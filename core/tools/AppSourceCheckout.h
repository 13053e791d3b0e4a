#pragma once

// A reviewed commit of a local branch checked out into a fresh detached worktree in the temporary folder,
// so a release builds exactly what was reviewed and the user's own checkout is never touched.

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

    // Deletes the worktree and unregisters it, as far as that succeeds; never raises.
    static QCoro::Task<void> remove(AppSourceCheckout checkout, ProcessRunner runner = ProcessRunner());
};
