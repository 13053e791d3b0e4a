/*
 * Builds the program's description from a property list and from where its executable lies. The
 * list is read first, because the identifier found there names the desktop entry whose presence
 * decides whether the program counts as installed.
 */
#include "ApplicationBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <plist/PlistReader.h>

namespace {

QString stringValue(const PlistDictionary &info, const QString &key)
{
    const PlistValue value = info.value(key);
    return value.isString() ? value.toString() : QString();
}

} // namespace

ApplicationBundle ApplicationBundle::current()
{
    // The ":/" path is a Qt resource. The executable path needs an application object; without one
    // it is empty and the result is not packaged.
    return fromInfoPlist(QStringLiteral(":/Info.plist"), QCoreApplication::applicationFilePath());
}

ApplicationBundle ApplicationBundle::fromInfoPlist(const QString &infoPlistPath, const QString &executablePath)
{
    ApplicationBundle bundle;
    bundle.executablePath = executablePath;
    const PlistReadResult read = PlistReader::readFile(infoPlistPath);
    // A list that can't be read leaves the strings empty, and the empty identifier then makes
    // isPackaged false.
    if (read.ok() && read.value.isDictionary()) {
        const PlistDictionary &info = read.value.dictionary();
        bundle.bundleIdentifier = stringValue(info, QStringLiteral("CFBundleIdentifier")).trimmed();
        bundle.shortVersion = stringValue(info, QStringLiteral("CFBundleShortVersionString"));
        bundle.version = stringValue(info, QStringLiteral("CFBundleVersion"));
        bundle.feedURL = stringValue(info, QStringLiteral("SUFeedURL"));
    }
    bundle.isPackaged = isInstalled(executablePath, bundle.bundleIdentifier);
    return bundle;
}

QString ApplicationBundle::desktopEntryPath(const QString &executablePath, const QString &bundleIdentifier)
{
    // "/opt/v/bin/app" with "com.example.app" gives
    // "/opt/v/share/applications/com.example.app.desktop", once cleanPath has folded "bin/..".
    const QDir binFolder = QFileInfo(executablePath).absoluteDir();
    return QDir::cleanPath(binFolder.absoluteFilePath(
        QStringLiteral("../share/applications/") + bundleIdentifier + QStringLiteral(".desktop")));
}

bool ApplicationBundle::isInstalled(const QString &executablePath, const QString &bundleIdentifier)
{
    if (executablePath.isEmpty() || bundleIdentifier.isEmpty())
        return false;
    // A build folder such as "/src/build" stops here, whatever lies beside it.
    if (QFileInfo(executablePath).absoluteDir().dirName() != QLatin1String("bin"))
        return false;
    return QFileInfo(desktopEntryPath(executablePath, bundleIdentifier)).isFile();
}
