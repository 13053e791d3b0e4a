#pragma once

// The folder in which a release's engines make their temporary items: the worktree of a committed branch, the
// archive's build folder, the disk image's folders, image and artwork, and the website's clone. It is one folder of
// the program's own in the temporary folder ("Vellport-Release-*", a ClaimedTemporaryFolder), so that the end of a
// run removes every item at once, whichever engine made it and however the run ended, and so that the next start
// removes what a copy that was killed during a release left: the registrations of its worktrees in the app's
// repository first, then the folder.

#include "foundation/ClaimedTemporaryFolder.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class ReleaseTemporaryFolder
{
public:
    // `temporary` empty: the system's temporary folder. Makes nothing yet.
    explicit ReleaseTemporaryFolder(QString temporary = {});
    ReleaseTemporaryFolder(const ReleaseTemporaryFolder &) = delete;
    ReleaseTemporaryFolder &operator=(const ReleaseTemporaryFolder &) = delete;

    // The folder, made when it is not there (at the first use, or after something removed it); the temporary folder
    // itself when none can be made. Main thread.
    QString path();
    // Removes every item in the folder, on the thread pool. `keepBuildLog`: the build log a failed archive names in
    // its message stays, as the release log stays after its run, until the next call without it.
    QCoro::Task<void> removeItems(bool keepBuildLog);

    // Removes the folders copies that were killed left in `temporary` (empty: the system's temporary folder), each
    // after its worktrees are unregistered from their repositories. Marked folders nobody holds only.
    static QCoro::Task<void> removeLeftovers(QString temporary = {});
    // "Vellport-Release-": the name of each folder begins with it.
    static const QString &prefix();

private:
    struct Held;

    QString m_temporary;
    // Shared with a removal on the thread pool; the folder goes with its last holder.
    std::shared_ptr<Held> m_held;
};
