/*
 * Finds an app's icon by walking from the most specific source to the least and returning the
 * first picture that loads. A recursive walk collects icon sets and icon files from the project;
 * if none of them yields an image, a fixed list of bundle paths is tried, then the applications
 * folder. Size only decides between pictures within one icon set or one image file, not between
 * sources. A null image means that nothing was found, and AppIconDataCache turns it into an entry
 * without data.
 */
#include "AppIconResolver.h"

#include "profiles/ProjectPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <plist/PlistReader.h>
#include <algorithm>

namespace {

// Compared with the exact entry name, case included, at every depth of the walk. Since "build" is
// among them, bundles below it are reached only through the fixed paths in resolveIcon.
const QStringList kSkippedFolders {QStringLiteral(".build"), QStringLiteral("Pods"), QStringLiteral("DerivedData"),
    QStringLiteral("SourcePackages"), QStringLiteral("checkouts"), QStringLiteral(".git"), QStringLiteral("node_modules"),
    QStringLiteral("build")};
// Compared with the lowercased suffix, so icons inside such packages are not collected as project
// icons.
const QStringList kSkippedPackages {QStringLiteral("app"), QStringLiteral("framework"), QStringLiteral("photoslibrary"),
    QStringLiteral("musiclibrary")};
const QStringList kIconSetImages {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
    QStringLiteral("tiff"), QStringLiteral("heic"), QStringLiteral("icns")};
const QString kPreferredIconSet = QStringLiteral("appicon.appiconset");

struct ProjectIcons
{
    QStringList iconSets;
    QStringList iconFiles;
};

// Appends to `icons` depth first, in the order the file system lists entries, so callers that need
// a fixed order must sort. An icon set is recorded and then still entered, like other folders.
void collectIcons(const QString &folder, ProjectIcons &icons)
{
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (kSkippedFolders.contains(entry.fileName()))
            continue;
        const QString extension = entry.suffix().toLower();
        if (kSkippedPackages.contains(extension))
            continue;
        if (extension == QLatin1String("appiconset"))
            icons.iconSets.append(entry.filePath());
        else if (extension == QLatin1String("icns"))
            icons.iconFiles.append(entry.filePath());
        // Links are not followed, because one that points back to a parent folder would make the
        // recursion loop. A linked icon set has already been recorded above.
        if (entry.isDir() && !entry.isSymLink())
            collectIcons(entry.filePath(), icons);
    }
}

// The kept file of a ranking: the first candidate, replaced only by a strictly larger one.
struct LargestPicture
{
    QString file;
    qint64 area = -1;
    // On equal areas the earlier file stays: offered areas 0, 4096 and 4096, the second is kept.
    // The empty-file test lets the first candidate in whatever its area.
    void offer(const QString &candidate, qint64 candidateArea)
    {
        if (file.isEmpty() || candidateArea > area) {
            file = candidate;
            area = candidateArea;
        }
    }
};

QImage genericApplicationIcon()
{
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(50, 50, 412, 412), 90, 90);
    painter.fillPath(tile, QColor(0x8e, 0x8e, 0x93));
    painter.fillRect(QRectF(150, 150, 212, 212), QColor(0xf2, 0xf2, 0xf7));
    return image;
}

} // namespace

AppIconResolver::AppIconResolver(QString homeDirectory, QString applicationsDirectory)
    : m_homeDirectory(homeDirectory.isEmpty() ? QDir::homePath() : std::move(homeDirectory))
    , m_applicationsDirectory(std::move(applicationsDirectory))
{
}

QImage AppIconResolver::resolveIcon(
    const std::optional<QString> &projectPath, const QString &appName, const QString &outputDirectory) const
{
    QStringList candidates;
    if (projectPath) {
        const QString root = projectRootDirectory(expandTildeInPath(*projectPath, m_homeDirectory));
        ProjectIcons icons;
        if (QFileInfo(root).isDir())
            collectIcons(root, icons);
        // The preferred set comes first, the others follow by lowercased folder name: Beta,
        // AppIcon, Alpha becomes AppIcon, Alpha, Beta. The sort is stable, so sets of the same
        // name in different folders keep their walk order.
        std::stable_sort(icons.iconSets.begin(), icons.iconSets.end(), [](const QString &a, const QString &b) {
            const QString nameA = QFileInfo(a).fileName().toLower();
            const QString nameB = QFileInfo(b).fileName().toLower();
            const bool preferredA = nameA == kPreferredIconSet;
            const bool preferredB = nameB == kPreferredIconSet;
            if (preferredA != preferredB)
                return preferredA;
            return nameA < nameB;
        });
        for (const QString &iconSet : std::as_const(icons.iconSets)) {
            const QImage image = imageFromIconSet(iconSet);
            if (!image.isNull())
                return image;
        }
        for (const QString &iconFile : std::as_const(icons.iconFiles)) {
            const QImage image = loadImage(iconFile);
            if (!image.isNull())
                return image;
        }
        const QString bundle = appName + QStringLiteral(".app");
        // Release comes before Debug, and the last entry looks for the bundle directly in the
        // project root. Each string needs its slash at both ends, as it is joined without
        // separators.
        for (const char *folder : {"/build/DerivedData/Build/Products/Release/", "/build/DerivedData/Build/Products/Debug/",
                 "/build/Release/", "/build/Debug/", "/"})
            candidates.append(root + QLatin1StringView(folder) + bundle);
    }
    if (!outputDirectory.isEmpty())
        candidates.append(expandTildeInPath(outputDirectory, m_homeDirectory) + QLatin1Char('/') + appName + QStringLiteral(".app"));
    // The first bundle that exists ends the search even if it ships no icon, because workspaceIcon
    // then returns the generic picture rather than a null image.
    for (const QString &candidate : std::as_const(candidates)) {
        if (QFileInfo::exists(candidate))
            return workspaceIcon(candidate);
    }
    const QString installed = m_applicationsDirectory + QLatin1Char('/') + appName + QStringLiteral(".app");
    if (QFileInfo::exists(installed))
        return workspaceIcon(installed);
    return {};
}

QImage AppIconResolver::imageFromIconSet(const QString &folder)
{
    const QDir directory(folder);
    QFile contents(directory.filePath(QStringLiteral("Contents.json")));
    if (contents.open(QIODevice::ReadOnly)) {
        const QJsonDocument document = QJsonDocument::fromJson(contents.readAll());
        // A missing key or malformed JSON gives an empty array here, so nothing is listed and the
        // folder scan below takes over.
        const QJsonArray images = document.object().value(QStringLiteral("images")).toArray();
        // The list is only trusted when every element is an object; otherwise the folder's pictures decide.
        const bool listOfObjects
            = std::all_of(images.begin(), images.end(), [](const QJsonValue &value) { return value.isObject(); });
        LargestPicture listed;
        for (const QJsonValue &value : listOfObjects ? images : QJsonArray()) {
            const QJsonValue filename = value.toObject().value(QStringLiteral("filename"));
            if (!filename.isString() || filename.toString().isEmpty())
                continue;
            const QString file = directory.filePath(filename.toString());
            // A listed file of unknown size counts with area 0 and can still win if nothing larger
            // is listed. Should the winner fail to load, the folder scan follows.
            if (QFileInfo::exists(file))
                listed.offer(file, pixelArea(file));
        }
        if (!listed.file.isEmpty()) {
            const QImage image = loadImage(listed.file);
            if (!image.isNull())
                return image;
        }
    }

    if (!directory.exists())
        return {};
    LargestPicture onDisk;
    for (const QFileInfo &entry : directory.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (entry.fileName().startsWith(QLatin1Char('.')) || !kIconSetImages.contains(entry.suffix().toLower()))
            continue;
        const qint64 area = pixelArea(entry.filePath());
        // Unlike listed files, pictures whose header gives no size are left out here.
        if (area > 0)
            onDisk.offer(entry.filePath(), area);
    }
    return onDisk.file.isEmpty() ? QImage() : loadImage(onDisk.file);
}

qint64 AppIconResolver::pixelArea(const QString &file)
{
    QImageReader reader(file);
    const QSize size = reader.size();
    if (!size.isValid())
        return 0;
    // Widened before multiplying: 65536 by 65536 is 4294967296, too large for a 32-bit int.
    return qint64(size.width()) * size.height();
}

QImage AppIconResolver::loadImage(const QString &file)
{
    QImageReader reader(file);
    QImage best;
    // The count can be 0 when the format doesn't report one, so at least one read is attempted.
    const int count = std::max(1, reader.imageCount());
    for (int index = 0; index < count; ++index) {
        // The first picture is read without a jump, since not every format supports jumping.
        if (index > 0 && !reader.jumpToImage(index))
            break;
        const QImage image = reader.read();
        if (!image.isNull() && (best.isNull() || qint64(image.width()) * image.height() > qint64(best.width()) * best.height()))
            best = image;
    }
    return best;
}

QImage AppIconResolver::workspaceIcon(const QString &path)
{
    const QDir resources(path + QStringLiteral("/Contents/Resources"));
    QStringList icons = resources.entryList({QStringLiteral("*.icns")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // The icon the bundle names first, then the conventional name, then the rest by name.
    const qsizetype conventional = icons.indexOf(QStringLiteral("AppIcon.icns"));
    // Index 0 is already in front and -1 means absent, so only a positive index needs a move.
    if (conventional > 0)
        icons.move(conventional, 0);
    const PlistReadResult info = PlistReader::readFile(path + QStringLiteral("/Contents/Info.plist"));
    if (info.ok() && info.value.isDictionary()) {
        QString named = info.value.dictionary().value(QStringLiteral("CFBundleIconFile")).toString();
        if (!named.isEmpty() && !named.endsWith(QLatin1String(".icns")))
            named += QStringLiteral(".icns");
        const qsizetype index = icons.indexOf(named);
        // Moved after the conventional name so that it ends up ahead of it: a, AppIcon, Main with
        // "Main" named becomes Main, AppIcon, a.
        if (index > 0)
            icons.move(index, 0);
    }
    for (const QString &icon : std::as_const(icons)) {
        const QImage image = loadImage(resources.filePath(icon));
        if (!image.isNull())
            return image;
    }
    // Reached when no icon loads, which keeps the result from being null.
    return genericApplicationIcon();
}
