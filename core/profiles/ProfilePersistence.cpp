#include "ProfilePersistence.h"

#include "JsonDecoding.h"
#include "ProfileFile.h"
#include "foundation/ClaimedAtomicFile.h"

ProfilePersistence::ProfilePersistence(QString url, std::shared_ptr<SerialQueue> queue, FileWriter writer)
    : m_queue(queue ? std::move(queue)
                    : std::make_shared<WorkerSerialQueue>(QStringLiteral("com.vellport.profile-persistence")))
    , m_writer(writer ? std::move(writer) : FileWriter(&ProfilePersistence::writeAtomically))
    , m_url(std::move(url))
{
}

ProfilePersistence::~ProfilePersistence()
{
    flushSynchronously();
}

void ProfilePersistence::schedule(const QList<ProjectProfile> &profiles)
{
    bool wasScheduled = false;
    {
        const QMutexLocker locker(&m_lock);
        m_pending = profiles;
        wasScheduled = m_scheduled;
        m_scheduled = true;
    }
    if (!wasScheduled)
        m_queue->async([this] { flush(); });
}

void ProfilePersistence::flushSynchronously()
{
    m_queue->sync([this] { flush(); });
}

void ProfilePersistence::flush()
{
    QMutexLocker locker(&m_lock);
    while (m_pending) {
        const QList<ProjectProfile> profiles = std::move(*m_pending);
        m_pending.reset();
        locker.unlock();
        try {
            // A failed write is dropped: the store hands over its whole list again with the next save.
            m_writer(m_url, encodeProfileFile(profiles));
        } catch (const JsonEncodingError &) {
        }
        locker.relock();
    }
    m_scheduled = false;
}

bool ProfilePersistence::writeAtomically(const QString &path, const QByteArray &bytes)
{
    // Owner-only from the temporary file's first byte, so the replaced file never exists with wider permissions.
    return ClaimedAtomicFile::write(path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner).written;
}
