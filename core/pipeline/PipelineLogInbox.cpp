#include "PipelineLogInbox.h"

PipelineLogInbox::PipelineLogInbox(std::shared_ptr<PipelineLogArchive> archive, std::shared_ptr<Clock> clock)
    : m_archive(std::move(archive))
    , m_clock(std::move(clock))
{
}

void PipelineLogInbox::append(const QString &text)
{
    // The file write is queued before the lock is taken: no lock is ever held while another is taken.
    m_archive->append(text);
    ReleaseLogEntry entry = ReleaseLogEntry::make(m_clock->now(), text, false);
    QMutexLocker locker(&m_lock);
    if (m_pending.size() >= capacity)
        m_pending.remove(0, m_pending.size() - capacity + 1);
    m_pending.append(std::move(entry));
}

QList<ReleaseLogEntry> PipelineLogInbox::drain()
{
    QList<ReleaseLogEntry> taken;
    QMutexLocker locker(&m_lock);
    taken.swap(m_pending);
    // Keeps the storage for the next burst.
    m_pending.reserve(taken.capacity());
    return taken;
}

std::function<void(const QString &)> PipelineLogInbox::callback(QString prefix)
{
    return [inbox = shared_from_this(), prefix = std::move(prefix)](
               const QString &line) { inbox->append(prefix.isEmpty() ? line : prefix + line); };
}
