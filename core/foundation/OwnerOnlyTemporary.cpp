#include "OwnerOnlyTemporary.h"

#include "VellportError.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fresh names taken by someone else in a row before giving up: with random names, more than one means that
// something other than chance is at work.
constexpr int kOwnerOnlyNameAttempts = 8;

QString ownerOnlyName(const QString &temporary, const QString &prefix, const QString &suffix)
{
    const QString folder = temporary.isEmpty() ? QDir::tempPath() : temporary;
    return QDir(folder).filePath(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + suffix);
}

QString makeOwnerOnlyItem(const QString &prefix, const QString &suffix, const QString &temporary, int errorCode,
    const std::function<bool(const QString &)> &create, const QString &what)
{
    QString path;
    int error = EEXIST;
    for (int attempt = 0; attempt < kOwnerOnlyNameAttempts && error == EEXIST; ++attempt) {
        path = ownerOnlyName(temporary, prefix, suffix);
        if (create(path))
            return path;
        error = errno;
    }
    throw makeVellportError(
        QStringLiteral("Could not create the %1 %2: %3.").arg(what, path, QString::fromLocal8Bit(std::strerror(error))),
        errorCode);
}

} // namespace

bool OwnerOnlyTemporary::createFolder(const QString &path)
{
    // mkdir never follows a link in the last place, nor takes a folder that is there already.
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0;
}

bool OwnerOnlyTemporary::createFile(const QString &path)
{
    const int file
        = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    ::close(file);
    return true;
}

QString OwnerOnlyTemporary::makeFolder(const QString &prefix, const QString &temporary, int errorCode)
{
    return makeOwnerOnlyItem(prefix, QString(), temporary, errorCode, &createFolder, QStringLiteral("folder"));
}

QString OwnerOnlyTemporary::makeFile(
    const QString &prefix, const QString &suffix, const QString &temporary, int errorCode)
{
    return makeOwnerOnlyItem(prefix, suffix, temporary, errorCode, &createFile, QStringLiteral("file"));
}
