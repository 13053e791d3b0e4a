/*
 * Searches folders on disk for Xcode projects and for Info.plist files. Both searches share one
 * recursive walk, which hands each entry to a callback; the callback collects matches and answers
 * whether to go deeper. The project search limits depth and number of results, while the plist
 * search prunes by folder name and runs to the end. discoverProjects moves its walk to a worker
 * thread and awaits the list; findInfoPlists walks on the calling thread.
 */
#include "ProjectFinder.h"

#include "foundation/WorkerThread.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QCoroFuture>
#include <functional>

namespace {

bool isProjectExtension(const QString &suffix)
{
    return suffix == QLatin1String("xcodeproj") || suffix == QLatin1String("xcworkspace");
}

// Folders the platform shows as one file: they are never entered.
bool isPackage(const QFileInfo &entry)
{
    // The suffix is compared without regard to case, so "Demo.APP" counts as a package too.
    static const QStringList packages {QStringLiteral("xcodeproj"), QStringLiteral("xcworkspace"), QStringLiteral("app"),
        QStringLiteral("framework"), QStringLiteral("bundle"), QStringLiteral("plugin"), QStringLiteral("kext"),
        QStringLiteral("appex"), QStringLiteral("xcarchive"), QStringLiteral("playground"), QStringLiteral("photoslibrary"),
        QStringLiteral("musiclibrary"), QStringLiteral("pkg"), QStringLiteral("rtfd"), QStringLiteral("xpc")};
    return entry.isDir() && packages.contains(entry.suffix(), Qt::CaseInsensitive);
}

// Depth-first walk in listing order without hidden entries; `visit` returns whether to enter a folder,
// and may stop the walk by setting `stop`.
void walk(const QString &folder, const std::function<bool(const QFileInfo &, bool &stop)> &visit, bool &stop)
{
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        // All levels of the recursion share one flag, so a stop set deep inside ends each
        // enclosing loop here.
        if (stop)
            return;
        if (entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        // The callback sees packages and symbolic links as well, though neither is entered below;
        // that is how a project, itself a package, gets reported.
        const bool enter = visit(entry, stop);
        if (stop)
            return;
        // Not following links keeps a link to a parent folder from making the recursion endless.
        if (enter && entry.isDir() && !entry.isSymLink() && !isPackage(entry))
            walk(entry.filePath(), visit, stop);
    }
}

QList<DiscoveredProject> discover(const QString &root)
{
    QList<DiscoveredProject> found;
    const qsizetype rootDepth = QDir::cleanPath(root).count(QLatin1Char('/'));
    bool stop = false;
    walk(
        root,
        [&](const QFileInfo &entry, bool &stopWalk) {
            // Depth is the difference in slashes: with root "/u/Documents" (2), "/u/Documents/a/b"
            // has 4, so 2 < 3 and it is entered; "/u/Documents/a/b/c" gives 3, so it is still
            // examined but not entered.
            const bool enter = QDir::cleanPath(entry.filePath()).count(QLatin1Char('/')) - rootDepth < 3;
            if (!isProjectExtension(entry.suffix()))
                return enter;
            const QString path = entry.filePath();
            if (path.contains(QLatin1String("DerivedData")) || path.contains(QLatin1String("SourcePackages")))
                return enter;
            // The complete base name drops the last extension alone: "Shop.v2.xcodeproj" becomes
            // "Shop.v2".
            found.append({entry.completeBaseName(), path, entry.suffix() == QLatin1String("xcworkspace")});
            // Tested right after each append, so the list can't grow past the limit.
            if (found.size() >= ProjectFinder::discoveryLimit)
                stopWalk = true;
            return enter;
        },
        stop);
    return found;
}

} // namespace

QList<QString> ProjectFinder::findInfoPlists(const QString &root)
{
    static const QStringList skipped {QStringLiteral(".build"), QStringLiteral("DerivedData"), QStringLiteral("Pods"),
        QStringLiteral("node_modules"), QStringLiteral("SourcePackages"), QStringLiteral("build")};
    QList<QString> found;
    bool stop = false;
    walk(
        root,
        [&](const QFileInfo &entry, bool &) {
            // Returning false prunes the whole subtree. The name must match exactly, so "build" is
            // skipped and "builder" is not.
            if (skipped.contains(entry.fileName()))
                return false;
            if (isProjectExtension(entry.suffix()))
                return false;
            if (entry.fileName() == QLatin1String("Info.plist"))
                found.append(entry.filePath());
            return true;
        },
        stop);
    return found;
}

QCoro::Task<QList<DiscoveredProject>> ProjectFinder::discoverProjects(QString homeDirectory)
{
    const QString home = homeDirectory.isEmpty() ? QDir::homePath() : homeDirectory;
    const QString root = QDir(home).filePath(QStringLiteral("Documents"));
    // The lambda holds its own copy of the root, so the walk on the other thread doesn't lean on
    // this coroutine's locals.
    auto future = onWorkerThread<QList<DiscoveredProject>>([root] { return discover(root); });
    co_return co_await std::move(future);
}
