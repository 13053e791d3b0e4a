#pragma once

// The facts of a built app bundle that a release needs; gaps are filled with fixed fallbacks.

#include <QString>
#include <QStringList>
#include <optional>

struct AppInfo
{
    // The inspected bundle, as given.
    QString appURL;
    QString bundleIdentifier;
    QString displayName;
    QString version;
    QString build;
    QString minimumOSVersion;
    bool isCodesigned = false;
    std::optional<QString> signingTeam;
    QStringList architectures;
    std::optional<QString> executableURL;
    std::optional<QString> iconURL;
    std::optional<QString> sparkleFeedURL;
};
