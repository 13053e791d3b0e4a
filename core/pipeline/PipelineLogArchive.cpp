#include "PipelineLogArchive.h"

#include "foundation/ClaimedTemporaryFolder.h"
#include "foundation/Utf8Text.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QMutex>
#include <QPromise>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += n;
    }
}

// "Vellport-Logs-<UUID>" and "vellport-logs-<UUID>.txt" in it, a new UUID each time.
std::pair<QString, QString> newLogNames(const QString &base)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString folder = QDir(base).filePath(PipelineLogArchive::folderPrefix() + uuid);
    return {folder, QDir(folder).filePath(QStringLiteral("vellport-logs-") + uuid + QStringLiteral(".txt"))};
}

// Names tried in a row when each is taken by something else: with random names, more than one means that
// something other than chance is at work.
constexpr int kLogFolderAttempts = 8;

} // namespace

const QString &PipelineLogArchive::queueLabel()
{
    static const QString label = QStringLiteral("com.vellport.log-archive");
    return label;
}

// What the next write takes: the bytes of the lines appended since the last write, whether a reset came
// first, and whether the archive is gone. Any thread; the write takes it all at once on the queue.
struct PipelineLogArchive::Pending
{
    QMutex lock;
    QByteArray bytes;
    bool truncate = false;
    bool writeQueued = false;
    bool closed = false;
    // Held by a write from taking what is pending until it is done with the file, so a removal never comes
    // between a write's decision and its bytes. Always taken before `lock`, never while `lock` is held.
    QMutex fileLock;
    // The private folder, held from the first write to the removal (under `fileLock`): a later start's clean-up
    // takes only a marked folder no running copy holds.
    ClaimedTemporaryFolder folder;
    // Where the folder and the file are (under `lock`): changed only by a write, when the name was taken.
    QString folderPath;
    QString filePath;
};

PipelineLogArchive::PipelineLogArchive(QString temporaryDirectory, std::shared_ptr<SerialQueue> queue)
    : m_queue(queue ? std::move(queue) : std::make_shared<WorkerSerialQueue>(queueLabel()))
    , m_pending(std::make_shared<Pending>())
{
    const QString base = temporaryDirectory.isEmpty() ? QDir::tempPath() : temporaryDirectory;
    std::tie(m_pending->folderPath, m_pending->filePath) = newLogNames(base);
    // The log folders of copies that were killed, which nothing else removes.
    m_queue->async([base] { ClaimedTemporaryFolder::removeLeftovers(base, folderPrefix()); });
}

QString PipelineLogArchive::url() const
{
    QMutexLocker locker(&m_pending->lock);
    return m_pending->filePath;
}

QString PipelineLogArchive::folder() const
{
    QMutexLocker locker(&m_pending->lock);
    return m_pending->folderPath;
}

const QString &PipelineLogArchive::folderPrefix()
{
    static const QString prefix = QStringLiteral("Vellport-Logs-");
    return prefix;
}

PipelineLogArchive::~PipelineLogArchive()
{
    close();
}

void PipelineLogArchive::close()
{
    // The removal is the last write: whichever write runs from now on removes the file and its folder instead
    // of writing, so no late write can make them again.
    {
        QMutexLocker locker(&m_pending->lock);
        if (m_pending->closed)
            return;
        m_pending->closed = true;
        m_pending->bytes.clear();
        if (m_pending->writeQueued)
            return;
        m_pending->writeQueued = true;
    }
    scheduleWrite();
}

void PipelineLogArchive::append(const QString &text)
{
    const QByteArray line = text.toUtf8() + '\n';
    {
        QMutexLocker locker(&m_pending->lock);
        m_pending->bytes += line;
        if (m_pending->writeQueued)
            return;
        m_pending->writeQueued = true;
    }
    scheduleWrite();
}

void PipelineLogArchive::reset()
{
    {
        QMutexLocker locker(&m_pending->lock);
        // Lines not written yet would be truncated anyway.
        m_pending->bytes.clear();
        m_pending->truncate = true;
        if (m_pending->writeQueued)
            return;
        m_pending->writeQueued = true;
    }
    scheduleWrite();
}

void PipelineLogArchive::scheduleWrite()
{
    m_queue->async([pending = m_pending] {
        QMutexLocker fileLocker(&pending->fileLock);
        QByteArray bytes;
        bool truncate = false;
        bool closed = false;
        QString folder;
        QString file;
        {
            QMutexLocker locker(&pending->lock);
            bytes.swap(pending->bytes);
            truncate = std::exchange(pending->truncate, false);
            closed = pending->closed;
            pending->writeQueued = false;
            folder = pending->folderPath;
            file = pending->filePath;
        }
        if (closed) {
            ::unlink(QFile::encodeName(file).constData());
            if (pending->folder.isStillThere())
                pending->folder.removeIfEmpty();
            else
                ::rmdir(QFile::encodeName(folder).constData());
            return;
        }
        // Made owner-only on first use (and again when something removed it), or taken only when it already is
        // a folder of this user that nobody else can enter: a link or a foreign folder would expose the log.
        if (!pending->folder.isStillThere())
            pending->folder = ClaimedTemporaryFolder::claim(folder);
        // Something else stands under the name (another user's folder, a link, a folder others may enter): the log
        // goes under a new name, as every other temporary item of a release would.
        struct stat taken = {};
        for (int attempt = 0; attempt < kLogFolderAttempts && !pending->folder.isValid()
             && ::lstat(QFile::encodeName(folder).constData(), &taken) == 0;
             ++attempt) {
            std::tie(folder, file) = newLogNames(QFileInfo(folder).absolutePath());
            {
                QMutexLocker locker(&pending->lock);
                pending->folderPath = folder;
                pending->filePath = file;
            }
            pending->folder = ClaimedTemporaryFolder::claim(folder);
        }
        if (!pending->folder.isValid())
            return;
        const int fd = ::open(QFile::encodeName(file).constData(),
            (truncate ? O_TRUNC : O_APPEND) | O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        writeAll(fd, bytes);
        ::close(fd);
    });
}

QCoro::Task<QString> PipelineLogArchive::contents() const
{
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> read = promise->future();
    promise->start();
    m_queue->async([promise, pending = m_pending] {
        QString file;
        {
            QMutexLocker locker(&pending->lock);
            file = pending->filePath;
        }
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        QByteArray bytes;
        bool readable = fd >= 0;
        if (readable) {
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    readable = false;
                if (n <= 0)
                    break;
                bytes.append(buffer, n);
            }
            ::close(fd);
        }
        promise->addResult(readable ? decodeUtf8Strictly(bytes, true).value_or(QString()) : QString());
        promise->finish();
    });
    co_return co_await read;
}

void PipelineLogArchive::waitForPendingWrites() const
{
    m_queue->sync([] {});
}
