#pragma once

// What an app's project holds and what was last shipped: the numbers the next release is checked against.

#include <QString>
#include <optional>

struct VersionInfo
{
    // "1.0.0" when the project file has none.
    QString currentVersion;
    // 1 when the project file has none.
    qint64 currentBuild = 1;
    std::optional<QString> lastPublishedVersion;
    std::optional<qint64> lastPublishedBuild;
    qint64 nextSuggestedBuild = 2;

    friend bool operator==(const VersionInfo &, const VersionInfo &) = default;
};
