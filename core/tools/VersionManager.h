#pragma once

// Reads an app's marketing version and build number from its "project.pbxproj", the highest published build
// from its local appcast, and writes a new version and build back. Also the version rules of a release:
// comparing dotted versions, validating a target against what was shipped, and the quick bumps.
// Starts no external tool.

#include "ProcessRunner.h"
#include "VersionManaging.h"
#include "VersionValidation.h"
#include "profiles/ReleaseManifest.h"

#include <QList>
#include <QString>
#include <optional>

class VersionManager : public VersionManaging
{
public:
    VersionManager() = default;
    explicit VersionManager(ProcessRunner runner)
        : runner(std::move(runner))
    {
    }

    // Kept for tools that may need it; nothing here runs one.
    ProcessRunner runner;

    VersionInfo readVersionInfo(const QString &projectPath, const std::optional<QString> &appcastPath) const override;
    QCoro::Task<VersionInfo> readVersionInfoAsync(
        QString projectPath, std::optional<QString> appcastPath) const override;

    // Rewrites the version and build settings of the project file atomically; without a project file it
    // changes nothing and succeeds. Throws VellportError when the version holds anything but letters, digits,
    // ".", "-" and "_", or when the file cannot be read or written; the file is then left as it was.
    QCoro::Task<void> writeVersion(QString projectPath, QString version, qint64 build) const override;

    // The "project.pbxproj" that belongs to a project bundle, a workspace (the first project its
    // "contents.xcworkspacedata" lists that has one, else the first project bundle beside it) or a folder.
    static std::optional<QString> locateProjectFile(const QString &path);

    // Completes `info` with the app's recorded releases (newest first) that reached the website or GitHub.
    static VersionInfo mergeReleaseHistory(
        const VersionInfo &info, const QList<ReleaseManifest> &releases, const QString &appName);

    QString bumpedVersion(const QString &version, BumpType kind) const override;
    // -1, 0 or 1, comparing the numeric dot-separated pieces; missing pieces count as 0.
    static int compareVersions(const QString &a, const QString &b);
    static VersionValidation validate(const VersionInfo &info, const QString &targetVersion, qint64 targetBuild);

    // The text a version or build may consist of when written into a project file.
    static bool isWritableVersionText(const QString &text);
};
