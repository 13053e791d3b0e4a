#include "AtomicFile.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kCopyPieceSize = 1 << 20;

// Qt's text for the device's last failure, or the system's for the last call when Qt recorded none (a short
// write, for instance, is no error to Qt).
QString failureReason(const QFileDevice &file, int systemError)
{
    if (file.error() != QFileDevice::NoError && !file.errorString().isEmpty())
        return file.errorString();
    if (systemError != 0)
        return QString::fromLocal8Bit(std::strerror(systemError));
    return QStringLiteral("The file could not be written");
}

AtomicFile::Result abandon(QSaveFile &file, const QString &reason)
{
    // The temporary file goes with the QSaveFile; the target is never touched.
    file.cancelWriting();
    return {false, reason};
}

bool open(QSaveFile &file, std::optional<QFileDevice::Permissions> permissions, AtomicFile::Result &failure)
{
    // Unbuffered: every write reaches the file at once, so its failure is seen where it happens.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        failure = {false, failureReason(file, errno)};
        return false;
    }
    // Set on the temporary file, so the replaced file never exists with other permissions.
    if (permissions && !file.setPermissions(*permissions)) {
        failure = abandon(file, failureReason(file, errno));
        return false;
    }
    return true;
}

// Writes every byte, going on after a short write so that the one that fails reports why.
bool writeAll(QSaveFile &file, const char *data, qint64 size, AtomicFile::Result &failure)
{
    qint64 done = 0;
    while (done < size) {
        errno = 0;
        const qint64 written = file.write(data + done, size - done);
        if (written <= 0) {
            failure = abandon(file, failureReason(file, errno));
            return false;
        }
        done += written;
    }
    return true;
}

// On the disk before the rename, and checked: commit() syncs too but does not look at the outcome.
bool settle(QSaveFile &file, AtomicFile::Result &failure)
{
    errno = 0;
    if (!file.flush()) {
        failure = abandon(file, failureReason(file, errno));
        return false;
    }
    if (::fsync(file.handle()) != 0) {
        failure = abandon(file, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

AtomicFile::Result commit(QSaveFile &file)
{
    errno = 0;
    if (!file.commit())
        return {false, failureReason(file, errno)};
    return {true, QString()};
}

AtomicFile::Result finish(QSaveFile &file)
{
    AtomicFile::Result failure;
    if (!settle(file, failure))
        return failure;
    return commit(file);
}

} // namespace

AtomicFile::Result AtomicFile::write(
    const QString &path, const QByteArray &bytes, std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    Result failure;
    if (!open(file, permissions, failure) || !writeAll(file, bytes.constData(), bytes.size(), failure))
        return failure;
    return finish(file);
}

AtomicFile::Result AtomicFile::copy(const QString &source, const QString &destination)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return {false, failureReason(input, errno)};
    QSaveFile file(destination);
    Result failure;
    if (!open(file, input.permissions(), failure))
        return failure;
    QByteArray piece(kCopyPieceSize, Qt::Uninitialized);
    for (;;) {
        errno = 0;
        const qint64 read = input.read(piece.data(), piece.size());
        if (read < 0)
            return abandon(file, failureReason(input, errno));
        if (read == 0)
            break;
        if (!writeAll(file, piece.constData(), read, failure))
            return failure;
    }
    return finish(file);
}

AtomicFile::GroupResult AtomicFile::writeGroup(const QList<GroupFile> &files)
{
    // Every temporary file stays open until the renames: one that is not committed goes with its QSaveFile.
    std::vector<std::unique_ptr<QSaveFile>> written;
    for (const GroupFile &file : files) {
        auto &saved = written.emplace_back(std::make_unique<QSaveFile>(file.path));
        Result failure;
        if (!open(*saved, std::nullopt, failure)
            || !writeAll(*saved, file.bytes.constData(), file.bytes.size(), failure) || !settle(*saved, failure))
            return {false, file.path, failure.reason};
    }
    for (std::size_t n = 0; n < written.size(); ++n) {
        const Result committed = commit(*written[n]);
        if (!committed)
            return {false, files.at(qsizetype(n)).path, committed.reason};
    }
    return {true, QString(), QString()};
}
