#include "FolderWatch.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QHash>
#include <optional>
#include <sys/stat.h>

namespace {

// Which folder a path names: a folder moved away and another made in its place are two folders.
struct FolderIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FolderIdentity &, const FolderIdentity &) = default;
};

std::optional<FolderIdentity> folderAt(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return FolderIdentity {info.st_dev, info.st_ino};
}

class SystemFolderWatch : public FolderWatch
{
public:
    SystemFolderWatch()
    {
        QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_watcher,
            [this](const QString &folder) { changed(folder); });
    }

    void watch(const QStringList &folders) override
    {
        // The file system watches a folder, not its path: one moved away goes on being watched where it went. A
        // path whose folder is gone, or another folder now, is let go of, and watched again once a folder is there.
        QHash<QString, FolderIdentity> wanted;
        for (const QString &folder : folders) {
            if (const std::optional<FolderIdentity> identity = folderAt(folder))
                wanted.insert(folder, *identity);
        }
        const QStringList watching = m_watcher.directories();
        // A folder removed is let go of by the file system itself.
        m_watched.removeIf([&watching](const auto &entry) { return !watching.contains(entry.key()); });
        QStringList dropped;
        for (const QString &folder : watching) {
            const auto want = wanted.constFind(folder);
            if (want != wanted.cend() && m_watched.value(folder) == *want)
                wanted.erase(want);
            else
                dropped.append(folder);
        }
        if (!dropped.isEmpty())
            m_watcher.removePaths(dropped);
        for (const QString &folder : std::as_const(dropped))
            m_watched.remove(folder);
        for (auto added = wanted.cbegin(); added != wanted.cend(); ++added) {
            if (m_watcher.addPath(added.key()))
                m_watched.insert(added.key(), added.value());
        }
    }

private:
    QFileSystemWatcher m_watcher;
    // The folder each watched path named when it was added.
    QHash<QString, FolderIdentity> m_watched;
};

} // namespace

std::unique_ptr<FolderWatch> FolderWatch::system()
{
    return std::make_unique<SystemFolderWatch>();
}
