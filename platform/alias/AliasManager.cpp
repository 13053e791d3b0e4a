/*
 * Builds an alias record as one big-endian byte string. newAliasFromPath() checks its input, asks
 * volumeOf() which volume the target lies on, then appends the fixed part field by field, the
 * tagged extra fields and an end mark. The append helpers write at the end of the same array, so
 * the order of the calls is the record's layout. The record's size is filled in last, when it is
 * known.
 */
#include "AliasManager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringList>
#include <optional>
#include <sys/stat.h>

namespace {

using Tag = AliasManager::ExtraTag;

// 66 years with 17 leap days: 24107 days of 86400 seconds.
constexpr qint64 kSecondsFrom1904To1970 = 2082844800;

void appendUInt16(QByteArray &out, quint16 value)
{
    out.append(char(value >> 8)).append(char(value & 0xFF));
}

void appendUInt32(QByteArray &out, quint32 value)
{
    appendUInt16(out, quint16(value >> 16));
    appendUInt16(out, quint16(value & 0xFFFF));
}

// Classic names are 8-bit; anything beyond ASCII is written as '?' (the Unicode fields carry the real name).
QByteArray eightBitName(const QString &name, qsizetype maximum)
{
    QByteArray bytes;
    for (const QChar c : name) {
        if (bytes.size() == maximum)
            break;
        // This works per UTF-16 unit, so "ä" becomes one '?' and a character stored as a surrogate
        // pair becomes two.
        bytes.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
    }
    return bytes;
}

// Takes fieldSize + 1 bytes whatever the text's length, so the fields after it keep their
// positions. The text must already be cut to fieldSize, which the callers do through
// eightBitName().
void appendPascalString(QByteArray &out, const QByteArray &text, int fieldSize)
{
    out.append(char(text.size()));
    out.append(text);
    out.append(fieldSize - text.size(), '\0');
}

// The inode number, cut to the low 32 bits that the field can hold. stat() follows symbolic links;
// 0 means that it failed.
quint32 fileNumber(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return quint32(info.st_ino);
}

// Dates that do not fit in 32 unsigned bits become 0 instead of wrapping. Unix time 1700000000
// gives 3782844800.
quint32 hfsDate(const QDateTime &time)
{
    if (!time.isValid())
        return 0;
    const qint64 seconds = time.toSecsSinceEpoch() + kSecondsFrom1904To1970;
    return seconds < 0 || seconds > 0xFFFFFFFFll ? 0 : quint32(seconds);
}

quint32 hfsDate(const QFileInfo &info)
{
    return hfsDate(info.birthTime().isValid() ? info.birthTime() : info.lastModified());
}

// The leading count is in UTF-16 units, not bytes: "ab" gives 00 02 00 61 00 62.
QByteArray unicodeField(const QString &text)
{
    QByteArray out;
    appendUInt16(out, quint16(text.size()));
    for (const QChar c : text)
        appendUInt16(out, c.unicode());
    return out;
}

struct Volume
{
    QString mountPoint;
    QString name;
    quint32 created = 0;
    bool ejectable = false;
};

// A mounted disk image labels its root with its name (see AliasManager.h): the nearest labelled folder above
// the path is its volume.
std::optional<Volume> labelledVolumeOf(const QString &path)
{
    // The climb starts at the parent, so a labelled folder is not taken as its own volume. An
    // unreadable or empty label does not stop it, and "/" is examined too before the loop ends
    // there.
    for (QString folder = QFileInfo(path).absolutePath();; folder = QFileInfo(folder).absolutePath()) {
        const QFileInfo label(QDir(folder).filePath(QString::fromLatin1(AliasManager::volumeLabelName)));
        if (label.isFile()) {
            QFile file(label.absoluteFilePath());
            if (file.open(QIODevice::ReadOnly)) {
                QString name = QString::fromUtf8(file.read(4096));
                if (name.endsWith(QLatin1Char('\n')))
                    name.chop(1);
                if (!name.isEmpty())
                    return Volume {folder, name, hfsDate(label.lastModified()), true};
            }
        }
        if (folder == QLatin1String("/"))
            return std::nullopt;
    }
}

// A disk image mounts under /Volumes/<name>; elsewhere the file system's own mount point serves.
Volume volumeOf(const QString &path)
{
    if (std::optional<Volume> labelled = labelledVolumeOf(path))
        return *labelled;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() >= 2 && parts[0] == QLatin1String("Volumes")) {
        const QString mountPoint = QStringLiteral("/Volumes/") + parts[1];
        return {mountPoint, parts[1], hfsDate(QFileInfo(mountPoint)), true};
    }
    const QStorageInfo storage(path);
    QString root = storage.isValid() ? storage.rootPath() : QStringLiteral("/");
    // The root "/" has no file name, so the name falls back to the storage's own and then to a
    // fixed one.
    QString name = QFileInfo(root).fileName();
    if (name.isEmpty())
        name = storage.name().isEmpty() ? QStringLiteral("Macintosh HD") : storage.name();
    return {root, name, hfsDate(QFileInfo(root)), false};
}

// The path below the mount point, always starting with "/".
QString pathInVolume(const QString &path, const QString &mountPoint)
{
    if (mountPoint == QLatin1String("/"))
        return path;
    return path.mid(mountPoint.size()).isEmpty() ? QStringLiteral("/") : path.mid(mountPoint.size());
}

// Levels from `from` up to the folder it shares with `to`, and from `to` up to it.
std::pair<qint16, qint16> relativeLevels(const QString &fromFolder, const QString &toFolder)
{
    // "/a/b/c" and "/a/d" share one component, which gives 2 levels up and 1 down.
    const QStringList from = fromFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList to = toFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    qsizetype common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    return {qint16(from.size() - common), qint16(to.size() - common)};
}

// The stored length leaves out the padding byte: 3 bytes of data are written with length 3 and one
// zero after them, so the next tag starts at an even offset.
void appendExtra(QByteArray &out, qint16 tag, const QByteArray &data)
{
    appendUInt16(out, quint16(tag));
    appendUInt16(out, quint16(data.size()));
    out.append(data);
    if (data.size() % 2 != 0)
        out.append('\0');
}

} // namespace

AliasManager::Result AliasManager::newAliasFromPath(
    const std::optional<QString> &fromFilePath, const QString &targetPath, quint32 options)
{
    if (options != 0 || targetPath.isEmpty())
        return {paramErr, std::nullopt, false};
    const QFileInfo target(targetPath);
    if (!target.exists())
        return {fnfErr, std::nullopt, false};
    std::optional<QString> fromFolder;
    if (fromFilePath) {
        const QFileInfo from(*fromFilePath);
        if (!from.exists())
            return {fnfErr, std::nullopt, false};
        fromFolder = from.isDir() ? from.absoluteFilePath() : from.absolutePath();
    }

    // Cleaned before anything is derived from it, because pathInVolume() and the folder walk below
    // rely on the lengths of the path and the mount point.
    const QString path = QDir::cleanPath(target.absoluteFilePath());
    const QString parentPath = QFileInfo(path).absolutePath();
    const Volume volume = volumeOf(path);
    const QString inVolume = pathInVolume(path, volume.mountPoint);
    const QString name = target.fileName();

    QStringList hfsComponents {volume.name};
    // A colon separates the components of an HFS path, so one inside a name is written as "/".
    for (const QString &part : inVolume.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        hfsComponents.append(QString(part).replace(QLatin1Char(':'), QLatin1Char('/')));

    // Folder numbers from the parent up to, not including, the volume's root.
    QByteArray folderNumbers;
    // Each step shortens the path, so comparing lengths is enough to stop at the mount point. For
    // a parent /m/a/b on a volume at /m, the numbers are b's, then a's.
    for (QString folder = parentPath; folder.size() > volume.mountPoint.size() && folder != QLatin1String("/");
         folder = QFileInfo(folder).absolutePath())
        appendUInt32(folderNumbers, fileNumber(folder));

    QByteArray record;
    appendUInt32(record, 0); // application-specific type
    appendUInt16(record, 0); // record size, filled in below
    appendUInt16(record, 2); // version
    appendUInt16(record, target.isDir() ? 1 : 0);
    appendPascalString(record, eightBitName(volume.name, 27), 27);
    appendUInt32(record, volume.created);
    record.append("H+");
    appendUInt16(record, volume.ejectable ? 5 : 0); // 5: other ejectable media, as a disk image is
    appendUInt32(record, fileNumber(parentPath));
    appendPascalString(record, eightBitName(name, 63), 63);
    appendUInt32(record, fileNumber(path));
    appendUInt32(record, hfsDate(target));
    appendUInt32(record, 0); // file type
    appendUInt32(record, 0); // creator
    if (fromFolder) {
        // Counted to the target's parent, not to the target: a file one folder below the start
        // gives 0 and 1.
        const auto [levelsFrom, levelsTo] = relativeLevels(*fromFolder, parentPath);
        appendUInt16(record, quint16(levelsFrom));
        appendUInt16(record, quint16(levelsTo));
    } else {
        appendUInt16(record, 0xFFFF);
        appendUInt16(record, 0xFFFF);
    }
    appendUInt32(record, 0); // volume attributes
    appendUInt16(record, 0); // volume file-system id
    // These zeros end the fixed part at 150 bytes.
    record.append(10, '\0');

    if (parentPath != volume.mountPoint)
        appendExtra(record, Tag::parentDirectoryName, eightBitName(QFileInfo(parentPath).fileName(), 255));
    if (!folderNumbers.isEmpty())
        appendExtra(record, Tag::directoryIDs, folderNumbers);
    appendExtra(record, Tag::absolutePath, eightBitName(hfsComponents.join(QLatin1Char(':')), 32767));
    appendExtra(record, Tag::unicodeFilename, unicodeField(name));
    appendExtra(record, Tag::unicodeVolumeName, unicodeField(volume.name));
    appendExtra(record, Tag::posixPath, inVolume.toUtf8());
    appendExtra(record, Tag::posixMountPoint, volume.mountPoint.toUtf8());
    appendUInt16(record, quint16(Tag::endOfRecord));
    appendUInt16(record, 0);

    // The size field has 16 bits, so a longer record cannot be described. This also rejects any
    // extra field whose own length did not fit in 16 bits.
    if (record.size() > 0xFFFF)
        return {paramErr, std::nullopt, false};
    // Overwrites the zero placeholder that follows the four type bytes, high byte first.
    record[4] = char(record.size() >> 8);
    record[5] = char(record.size() & 0xFF);
    return {noErr, record, target.isDir()};
}
