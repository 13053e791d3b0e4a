#pragma once

// Tells when something changes in a folder it watches: an entry added, removed or renamed in it, or the folder
// itself moved or removed. The studio follows the apps' project and website folders with it; tests put a watch of
// their own in its place and say when a folder changed.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class FolderWatch
{
public:
    virtual ~FolderWatch() = default;

    // Watches these folders from now on, and no others; a folder that does not exist is left out. A path that
    // names another folder than when it was last given (the one there moved away, another put in its place) is
    // watched anew.
    virtual void watch(const QStringList &folders) = 0;

    // Called on the watch's thread with the folder that changed.
    void setOnChange(std::function<void(const QString &folder)> onChange) { m_onChange = std::move(onChange); }

    // The file system's own notices (QFileSystemWatcher).
    static std::unique_ptr<FolderWatch> system();

protected:
    void changed(const QString &folder) const
    {
        if (m_onChange)
            m_onChange(folder);
    }

private:
    std::function<void(const QString &)> m_onChange;
};
