#pragma once

// What the running program is: the installed application (its executable in "<prefix>/bin" beside its desktop
// entry in "<prefix>/share/applications"), the desktop's counterpart of a ".app" bundle, or a development build;
// and the facts of its own Info.plist (identifier, version, build, update feed).

#include <QString>

struct ApplicationBundle
{
    bool isPackaged = false;
    QString bundleIdentifier;
    QString shortVersion;
    QString version;
    QString feedURL; // "SUFeedURL"; empty when missing or not a string
    QString executablePath;

    // Starting the updater and delivering notifications need both.
    bool canRunAsInstalledApplication() const { return isPackaged && !bundleIdentifier.isEmpty(); }

    // This process, with the Info.plist compiled into the program.
    static ApplicationBundle current();
    static ApplicationBundle fromInfoPlist(const QString &infoPlistPath, const QString &executablePath);
    // Whether the executable lies in an installation prefix that holds the program's desktop entry.
    static bool isInstalled(const QString &executablePath, const QString &bundleIdentifier);
    static QString desktopEntryPath(const QString &executablePath, const QString &bundleIdentifier);
};
