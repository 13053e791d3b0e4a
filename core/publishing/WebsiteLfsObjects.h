#pragma once

// The Git LFS objects of a release commit's files, and their upload to every address the website folder pushes to.
// The folder's own `git push` uploads them in the pre-push hook Git LFS installs, which a folder may lack; the release
// runs that same Git LFS pre-push itself, from the clone's own store (where the clean filter put them at `git add`),
// before the folder's own pre-push hook runs (WebsiteHooks) and before any branch moves: a branch must never point at
// a file its host can't serve, and a file another user locked is refused as the folder's own push refuses it where its
// lfs.locksverify asks for that.

#include "WebsitePublishingCheckout.h"
#include "foundation/Cancellation.h"
#include "tools/GitLfsPointer.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class WebsiteLfsObjects
{
public:
    struct Object
    {
        // The file's path in the repository, as git spells it.
        QString path;
        GitLfsPointer pointer;
    };
    // The files among `paths` that the commit HEAD of the repository of `options` (its folder) stores with Git LFS and
    // its commit `base` did not store alike, as git-lfs lists them: what the release commit adds, as a push of it
    // would send it. Throws a VellportError when git-lfs can't list them, and CancellationError.
    static QCoro::Task<QList<Object>> addedSince(ProcessRunner runner, QString base, QStringList paths,
        ProcessRunOptions options, CancellationToken cancel = {});

    // Uploads what the release commit of the clone `publishing`, on its publishing branch `branch`, stores with Git
    // LFS among `paths`, to every address its website folder pushes to, side by side, through Git LFS's own pre-push
    // (which first checks the locks of the Git LFS server as lfs.locksverify asks), and logs what it sends. A transfer
    // that makes no progress for stallLimit seconds on the runner's clock is given up on. Throws a VellportError naming
    // the Git LFS server and saying what to do when git-lfs can't run, a server refuses the files or holds a lock on
    // one of them, or its transfer stalls (before the branch moves anywhere), and CancellationError.
    static QCoro::Task<void> upload(ProcessRunner runner, WebsitePublishingCheckout publishing, QString branch,
        QStringList paths, std::function<void(const QString &)> onLog = {}, CancellationToken cancel = {});

    // Seconds a Git LFS transfer may go without progress: as long as every other wait at a push address.
    static constexpr double stallLimit = 15;
};
