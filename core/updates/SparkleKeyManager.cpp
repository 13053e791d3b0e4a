/*
 * Loads the update-signing seed from its file in the user's home, or creates it, and returns the
 * public key computed from it. ensureSparkleKeys drives the rest: it takes the process-wide lock,
 * makes the folder, then reads an existing file through seedFromKeyText or has createKeyFile write
 * a new one. Threads are kept apart by the lock, other programs by the hard link that gives the
 * file its name.
 */
#include "SparkleKeyManager.h"

#include "foundation/Utf8Text.h"
#include "foundation/VellportError.h"
#include "updates/Ed25519FileSigner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// One creation at a time within the program; across programs the final link below decides.
QMutex &creationLock()
{
    static QMutex lock;
    return lock;
}

QString publicKeyText(const QByteArray &seed)
{
    return QString::fromLatin1(Ed25519FileSigner::publicKey(seed).toBase64());
}

// Writes the key to a private temporary file in the folder and links it under its name: the file is 0600 from
// its first byte, appears complete, and a key created meanwhile by someone else is never overwritten.
// Returns false when a key file appeared first.
bool createKeyFile(const QString &folder, const QString &file, const QByteArray &content)
{
    // In the same folder, because a hard link cannot cross file systems; the UUID keeps two
    // writers off one name.
    const QString temporary
        = QDir(folder).filePath(QStringLiteral(".ed25519_priv-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QByteArray temporaryPath = QFile::encodeName(temporary);
    // O_EXCL refuses a name that already exists, a symbolic link included. The umask can only take
    // bits away from 0600, and the fchmod below sets them exactly.
    const int fd = ::open(temporaryPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw makeVellportError(
            QStringLiteral("Could not write the update-signing key \"%1\": %2.").arg(file, systemReason()));
    (void)::fchmod(fd, 0600);
    qsizetype written = 0;
    // A write may take only part: if 20 of 44 bytes go through, the next round starts at byte 20
    // with 24 left.
    while (written < content.size()) {
        const ssize_t result = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            break;
        written += result;
    }
    // Synced before the link, so the final name is not given to data that is still unwritten.
    const bool complete = written == content.size() && ::fsync(fd) == 0;
    // Taken now, because close and unlink may overwrite errno.
    const QString reason = systemReason();
    ::close(fd);
    if (!complete) {
        ::unlink(temporaryPath.constData());
        throw makeVellportError(QStringLiteral("Could not write the update-signing key \"%1\": %2.").arg(file, reason));
    }
    const QByteArray finalPath = QFile::encodeName(file);
    // link fails with EEXIST when the name is taken, where a rename would replace the other key.
    const int linked = ::link(temporaryPath.constData(), finalPath.constData());
    const int linkError = errno;
    ::unlink(temporaryPath.constData());
    if (linked == 0)
        return true;
    if (linkError == EEXIST)
        return false;
    throw makeVellportError(QStringLiteral("Could not write the update-signing key \"%1\": %2.")
                                .arg(file, QString::fromLocal8Bit(std::strerror(linkError))));
}

} // namespace

SparkleKeyManager::SparkleKeyManager(QString homeDirectory)
    : m_homeDirectory(homeDirectory.isEmpty() ? QDir::homePath() : std::move(homeDirectory))
{
}

QString SparkleKeyManager::keyFolder() const
{
    return QDir(m_homeDirectory).filePath(QStringLiteral(".sparkle"));
}

QString SparkleKeyManager::keyFile() const
{
    return QDir(keyFolder()).filePath(QStringLiteral("ed25519_priv"));
}

std::optional<QByteArray> SparkleKeyManager::seedFromKeyText(const QString &text)
{
    // A stray character inside the text fails the decoding instead of being skipped, so a damaged
    // file is not read as a different key.
    const auto decoded
        = QByteArray::fromBase64Encoding(text.trimmed().toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < Ed25519FileSigner::seedSize)
        return std::nullopt;
    return decoded.decoded.left(Ed25519FileSigner::seedSize);
}

SparkleKeyPair SparkleKeyManager::ensureSparkleKeys() const
{
    QMutexLocker locker(&creationLock());
    const QString folder = keyFolder();
    const QString file = keyFile();

    if (!QFileInfo(folder).isDir()) {
        // The mkdir below makes one level only, so the home directory must exist first.
        if (!QDir().mkpath(m_homeDirectory))
            throw makeVellportError(QStringLiteral("Could not create the folder \"%1\".").arg(m_homeDirectory));
        // Created with 0700 from the start; an existing folder keeps its permissions.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            throw makeVellportError(
                QStringLiteral("Could not create the folder \"%1\": %2.").arg(folder, systemReason()));
    }

    // The second round is for a lost race: the first finds no file, createKeyFile returns false,
    // the second loads the winner's key. If creation is lost twice, the loop ends in the error
    // below.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // exists follows links and is false for a dangling one; isSymLink sends that case to the
        // read error instead of to a link call that would meet EEXIST.
        if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
            QString reason;
            const std::optional<QString> text = readUtf8File(file, &reason);
            if (!text)
                throw makeVellportError(
                    QStringLiteral("Could not read the update-signing key \"%1\": %2.").arg(file, reason));
            const std::optional<QByteArray> seed = seedFromKeyText(*text);
            if (!seed)
                throw makeVellportError(QStringLiteral("The update-signing key file \"%1\" does not hold an Ed25519 "
                                                       "private key. Repair or move it, then retry.")
                                            .arg(file));
            return {keyPath, publicKeyText(*seed)};
        }
        QByteArray seed = Ed25519FileSigner::generateSeed();
        const QByteArray content = seed.toBase64();
        const bool created = createKeyFile(folder, file, content);
        if (created) {
            const SparkleKeyPair keys {keyPath, publicKeyText(seed)};
            seed.fill('\0');
            return keys;
        }
        seed.fill('\0');
        // Another program created the key first: load that one.
    }
    throw makeVellportError(QStringLiteral("Could not create the update-signing key \"%1\".").arg(file));
}
