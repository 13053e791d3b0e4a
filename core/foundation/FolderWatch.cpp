#include "FolderWatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>

namespace {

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
        // A folder moved or removed is no longer watched by the file system: it is added again once it is back.
        QSet<QString> wanted;
        for (const QString &folder : folders) {
            if (QFileInfo(folder).isDir())
                wanted.insert(folder);
        }
        const QStringList watched = m_watcher.directories();
        QStringList dropped;
        for (const QString &folder : watched) {
            if (!wanted.remove(folder))
                dropped.append(folder);
        }
        if (!dropped.isEmpty())
            m_watcher.removePaths(dropped);
        if (!wanted.isEmpty())
            m_watcher.addPaths(QStringList(wanted.cbegin(), wanted.cend()));
    }

private:
    QFileSystemWatcher m_watcher;
};

} // namespace

std::unique_ptr<FolderWatch> FolderWatch::system()
{
    return std::make_unique<SystemFolderWatch>();
}
