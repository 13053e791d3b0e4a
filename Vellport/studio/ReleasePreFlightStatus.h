#pragma once

// The verdict of one release review item, with what the views show for it. Items are shown by sort priority,
// which ranks a skipped item between ready and warning.

#include <QString>
#include <optional>

enum class ReleasePreFlightStatus { ready, warning, skipped, blocker };

QString title(ReleasePreFlightStatus status);
// A colour role of StudioColor.
QString color(ReleasePreFlightStatus status);
QString symbolName(ReleasePreFlightStatus status);
qint64 sortPriority(ReleasePreFlightStatus status);
// "ready", "warning", "skipped", "blocker": the key QML compares with.
QString key(ReleasePreFlightStatus status);
std::optional<ReleasePreFlightStatus> releasePreFlightStatusFromKey(const QString &key);
