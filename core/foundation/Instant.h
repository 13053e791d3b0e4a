#pragma once

// Instants are double seconds since 2001-01-01 00:00:00 UTC, kept exactly (no millisecond rounding),
// so identifiers built from them survive a save and a load.

#include <QDateTime>
#include <QString>

using Instant = double;

inline constexpr double kSecondsFrom1970To2001 = 978307200.0;

inline double instantToUnixSeconds(Instant instant) { return instant + kSecondsFrom1970To2001; }
inline Instant instantFromUnixSeconds(double seconds) { return seconds - kSecondsFrom1970To2001; }

QDateTime instantToDateTime(Instant instant);
Instant instantFromDateTime(const QDateTime &dateTime);

// Shortest decimal text that reads back as the same double, positional, at least one fraction digit
// ("1700000000.0", "1700000000.5").
QString shortestPositionalText(double value);
