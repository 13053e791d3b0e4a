#pragma once

// The app repository as it stands: current branch, HEAD commit and the files changed on disk.

#include <QString>
#include <QStringList>

struct AppSourceStatus
{
    // The current branch, or "detached HEAD".
    QString branch;
    // HEAD abbreviated as git abbreviates it.
    QString commit;
    QString fullCommit;
    // One entry per changed, added, deleted or untracked file, as git lists them.
    QStringList changedPaths;

    qsizetype changedFileCount() const { return changedPaths.size(); }
    bool hasLocalChanges() const { return !changedPaths.isEmpty(); }

    friend bool operator==(const AppSourceStatus &, const AppSourceStatus &) = default;
};
