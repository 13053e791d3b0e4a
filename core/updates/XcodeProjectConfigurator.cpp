#include "XcodeProjectConfigurator.h"

#include "profiles/ProjectPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

const QString kUpdaterFileName = QStringLiteral("SparkleUpdater.swift");

// Folders that the Finder shows as single files; their contents are not searched.
bool isPackage(const QFileInfo &info)
{
    static const QStringList extensions = {
        QStringLiteral("app"),
        QStringLiteral("appex"),
        QStringLiteral("bundle"),
        QStringLiteral("framework"),
        QStringLiteral("plugin"),
        QStringLiteral("kext"),
        QStringLiteral("xcodeproj"),
        QStringLiteral("xcworkspace"),
        QStringLiteral("xcarchive"),
        QStringLiteral("playground"),
        QStringLiteral("rtfd"),
        QStringLiteral("pkg"),
        QStringLiteral("mpkg"),
        QStringLiteral("docc"),
        QStringLiteral("xcappdata"),
    };
    return info.isDir() && extensions.contains(info.suffix().toLower());
}

bool mayDescend(const QFileInfo &info)
{
    static const QStringList skippedNames = {QStringLiteral(".build"), QStringLiteral("DerivedData"),
        QStringLiteral("Pods"), QStringLiteral("node_modules"), QStringLiteral("SourcePackages")};
    static const QStringList skippedParts
        = {QStringLiteral("/.build/"), QStringLiteral("/DerivedData/"), QStringLiteral("/.git/")};
    if (!info.isDir() || info.isSymLink() || isPackage(info) || skippedNames.contains(info.fileName()))
        return false;
    const QString path = info.absoluteFilePath();
    for (const QString &part : skippedParts) {
        if (path.contains(part))
            return false;
    }
    return true;
}

// Depth-first, each folder's entries in name order, hidden entries skipped.
std::optional<QString> walk(const QString &folder)
{
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (entry.fileName() == kUpdaterFileName)
            return entry.absoluteFilePath();
        if (mayDescend(entry)) {
            if (auto found = walk(entry.absoluteFilePath()))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> XcodeProjectConfigurator::findSparkleUpdaterFile(
    const QString &projectPath, const QString &appName)
{
    const QString root = projectRootDirectory(projectPath);
    const QStringList candidates = {
        QStringLiteral("Sources/") + appName + QLatin1Char('/') + kUpdaterFileName,
        QStringLiteral("Sources/") + appName + QStringLiteral("App/") + kUpdaterFileName,
        appName + QLatin1Char('/') + kUpdaterFileName,
        QStringLiteral("Sources/") + kUpdaterFileName,
        kUpdaterFileName,
    };
    for (const QString &candidate : candidates) {
        const QString path = QDir(root).filePath(candidate);
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            return path;
    }
    if (!QFileInfo(root).isDir())
        return std::nullopt;
    return walk(root);
}
