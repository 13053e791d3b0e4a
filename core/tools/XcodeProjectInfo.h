#pragma once

// What the release flow needs to know of the user's Xcode project or workspace: where it is, its schemes and
// configurations, the scheme to build by default, and the app's bundle identifier and team when found.

#include "ProcessRunner.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

struct XcodeProjectInfo
{
    // The located ".xcodeproj" or ".xcworkspace".
    QString projectURL;
    bool isWorkspace = false;
    QString name;
    QStringList schemes;
    QStringList configurations;
    std::optional<QString> defaultScheme;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> developmentTeam;

    bool operator==(const XcodeProjectInfo &) const = default;

    // The project or workspace at `url`, or the one inside the folder `url` (a workspace first).
    static std::optional<QString> locateProject(const QString &url);
    // Never fails for a project that exists: tool failures fall back to defaults, and so does a cancelled
    // caller, whose tool runs then end at once. Throws a VellportError with code 404 when there is no project.
    static QCoro::Task<XcodeProjectInfo> load(
        QString url, ProcessRunner runner = ProcessRunner(), CancellationToken cancel = {});

    static QCoro::Task<std::optional<QString>> detectBundleIdentifier(QString projectURL, bool isWorkspace,
        std::optional<QString> scheme, ProcessRunner runner = ProcessRunner(), CancellationToken cancel = {});
    static QCoro::Task<std::optional<QString>> detectDevelopmentTeam(QString projectURL, bool isWorkspace,
        std::optional<QString> scheme, ProcessRunner runner = ProcessRunner(), CancellationToken cancel = {});
};
