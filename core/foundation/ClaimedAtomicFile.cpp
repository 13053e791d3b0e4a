/*
 * Replaces a file by staging its new bytes in a locked folder beside the target and renaming them
 * over it. Writing and clean-up resolve links and build the folder prefix the same way, so a later
 * clean-up looks where an interrupted write left its folder. A failed step removes the folder and
 * returns the reason.
 */
#include "ClaimedAtomicFile.h"

#include "ClaimedTemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The file a write replaces: the end of the links at `path`, as an atomic write follows them; `path` itself when
// they go round in a circle.
QString claimedWriteTarget(const QString &path)
{
    QFileInfo target(path);
    for (int depth = 0; depth < 128 && target.isSymLink(); ++depth)
        target.setFile(target.symLinkTarget());
    return target.isSymLink() ? path : target.absoluteFilePath();
}

QString claimedWriteFailure(int error, const char *fallback)
{
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QString::fromLatin1(fallback);
}

} // namespace

QString ClaimedAtomicFile::folderPrefix(const QString &path)
{
    // For "/a/settings.json" this gives ".settings.json.vellport-".
    return QLatin1Char('.') + QFileInfo(path).fileName() + QStringLiteral(".vellport-");
}

AtomicFile::Result ClaimedAtomicFile::write(
    const QString &path, const QByteArray &bytes, std::optional<QFileDevice::Permissions> permissions)
{
    const QString target = claimedWriteTarget(path);
    const QFileInfo targetInfo(target);
    // The staged file is new, so it takes the kept permissions explicitly.
    if (!permissions && targetInfo.isFile())
        permissions = targetInfo.permissions();

    // Cleared so that a failure which sets no errno gives the fallback text, not an older call's
    // error.
    errno = 0;
    ClaimedTemporaryFolder folder = ClaimedTemporaryFolder::makeUnique(targetInfo.path(), folderPrefix(target));
    if (!folder.isValid())
        return {false, claimedWriteFailure(errno, "The temporary folder of the write could not be made")};
    const QString staged = QDir(folder.path()).filePath(targetInfo.fileName());
    AtomicFile::Result written = AtomicFile::write(staged, bytes, permissions);
    if (!written) {
        folder.remove();
        return written;
    }
    errno = 0;
    // The staging folder lies in the target's own directory, so the rename stays on one file
    // system and swaps the file in one step.
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0) {
        // Saved first, since removing the folder may change errno.
        const int error = errno;
        folder.remove();
        return {false, claimedWriteFailure(error, "The file could not be replaced")};
    }
    // The rename moved the staged file out, so only the mark is left inside.
    folder.removeIfEmpty();
    return {true, QString()};
}

void ClaimedAtomicFile::removeLeftovers(const QString &path)
{
    const QString target = claimedWriteTarget(path);
    ClaimedTemporaryFolder::removeLeftovers(QFileInfo(target).path(), folderPrefix(target));
}
