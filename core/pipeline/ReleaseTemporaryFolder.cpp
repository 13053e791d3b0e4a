/*
 * Gives a run one claimed folder, made by path() when it is first asked for, and does the deleting
 * on worker threads. The claim lives in a shared Held, which a removal under way holds too, so the
 * folder goes when the last of them lets go. removeLeftovers needs no object: it takes over
 * abandoned folders, unregisters their worktrees one by one and then deletes the folders.
 */
#include "ReleaseTemporaryFolder.h"

#include "foundation/WorkerThread.h"
#include "tools/AppSourceCheckout.h"
#include "tools/XcodeArchiver.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

struct ReleaseTemporaryFolder::Held
{
    ClaimedTemporaryFolder folder;

    ~Held() { folder.remove(); }
};

namespace {

using Leftovers = std::vector<ClaimedTemporaryFolder>;

QString orSystemFolder(const QString &temporary)
{
    return temporary.isEmpty() ? QDir::tempPath() : temporary;
}

} // namespace

ReleaseTemporaryFolder::ReleaseTemporaryFolder(QString temporary)
    : m_temporary(std::move(temporary))
    , m_held(std::make_shared<Held>())
{
}

const QString &ReleaseTemporaryFolder::prefix()
{
    static const QString prefix = QStringLiteral("Vellport-Release-");
    return prefix;
}

QString ReleaseTemporaryFolder::path()
{
    // Covers both a folder not made yet and one that was deleted meanwhile. The new one gets a
    // unique name, so a path returned earlier may no longer be current.
    if (!m_held->folder.isStillThere())
        m_held->folder = ClaimedTemporaryFolder::makeUnique(orSystemFolder(m_temporary), prefix());
    return m_held->folder.isValid() ? m_held->folder.path() : m_temporary;
}

QCoro::Task<void> ReleaseTemporaryFolder::removeItems(bool keepBuildLog)
{
    // The coroutine and its worker use this copy instead of the object, which may be destroyed
    // while they run.
    const std::shared_ptr<Held> held = m_held;
    if (!held->folder.isValid())
        co_return;
    // A real app's archive is hundreds of megabytes: never deleted on the main thread.
    auto removing = onWorkerThread<void>([held, keepBuildLog] {
        const QDir folder(held->folder.path());
        QStringList keep;
        if (keepBuildLog) {
            for (const QString &build : folder.entryList(
                     {XcodeArchiver::buildFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoSymLinks)) {
                // Relative to the claimed folder, as the build folder's name, "/" and the log's
                // name; an empty list keeps nothing.
                const QString log = build + QLatin1Char('/') + XcodeArchiver::errorLogName;
                if (QFileInfo(folder.filePath(log)).isFile())
                    keep.append(log);
            }
        }
        held->folder.removeContents(keep);
    });
    co_await removing;
}

QCoro::Task<void> ReleaseTemporaryFolder::removeLeftovers(QString temporary)
{
    const QString base = orSystemFolder(temporary);
    auto taking = onWorkerThread<std::shared_ptr<Leftovers>>(
        [base] { return std::make_shared<Leftovers>(ClaimedTemporaryFolder::takeLeftovers(base, prefix())); });
    const std::shared_ptr<Leftovers> leftovers = co_await taking;
    if (leftovers->empty())
        co_return;
    // A worktree's folder tells its registration: once the folder is gone, nothing tells it any more.
    for (const ClaimedTemporaryFolder &leftover : *leftovers) {
        const QDir folder(leftover.path());
        // Hidden lets a worktree folder whose name starts with a dot be found too; symbolic links
        // are passed over.
        for (const QString &worktree : folder.entryList(
                 {AppSourceCheckout::folderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden)) {
            auto unregistering = AppSourceCheckout::removeLeftover(folder.filePath(worktree));
            co_await unregistering;
        }
    }
    auto removing = onWorkerThread<void>([leftovers] {
        for (ClaimedTemporaryFolder &leftover : *leftovers)
            leftover.remove();
    });
    co_await removing;
}
