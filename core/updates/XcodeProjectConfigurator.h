#pragma once

// Sets an Xcode project up for Sparkle updates; here, finding the project's updater helper source file.

#include <QString>
#include <optional>

class XcodeProjectConfigurator
{
public:
    // The "SparkleUpdater.swift" of the project or workspace at `projectPath`: first at the usual places below
    // the project's folder, then the first one a walk of that folder meets. Nothing when none is found or the
    // folder cannot be listed. Only reads the file system and may take as long as the walk: call it off the
    // main thread.
    static std::optional<QString> findSparkleUpdaterFile(const QString &projectPath, const QString &appName);
};
