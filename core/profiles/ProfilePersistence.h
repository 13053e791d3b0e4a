#pragma once

// The profile file's writer. Saves hand over the whole list from the main thread; a serial queue encodes
// and writes it, coalescing bursts so only the newest list reaches the disk, and always replaces the file
// atomically with owner-only permissions (it holds deploy-hook and remote addresses), through a folder of the
// program's own that the next start removes when a write was cut short (ClaimedAtomicFile).

#include "ProjectProfile.h"
#include "foundation/SerialQueue.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ProfilePersistence
{
public:
    using FileWriter = std::function<bool(const QString &path, const QByteArray &bytes)>;

    // Defaults: a worker queue labelled "com.vellport.profile-persistence" and writeAtomically.
    explicit ProfilePersistence(
        QString url, std::shared_ptr<SerialQueue> queue = nullptr, FileWriter writer = FileWriter());

    // Writes whatever is still waiting before the writer goes away.
    ~ProfilePersistence();
    ProfilePersistence(const ProfilePersistence &) = delete;
    ProfilePersistence &operator=(const ProfilePersistence &) = delete;

    const QString &url() const { return m_url; }

    // Hands over the complete list; a list still waiting is dropped unwritten. Any thread.
    void schedule(const QList<ProjectProfile> &profiles);
    // Returns once every list handed over so far has been written (or dropped on failure). Not on the queue.
    void flushSynchronously();

    // Replaces the file in one step with mode 0600; false on any failure.
    static bool writeAtomically(const QString &path, const QByteArray &bytes);

private:
    void flush();

    std::shared_ptr<SerialQueue> m_queue;
    FileWriter m_writer;
    QString m_url;
    QMutex m_lock;
    std::optional<QList<ProjectProfile>> m_pending;
    bool m_scheduled = false;
};
