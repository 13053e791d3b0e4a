/*
 * Maps a review status to the words, colour, symbol and rank shown for it. One table holds them,
 * and the public functions read it through presentation(), so a changed row reaches them together.
 */
#include "ReleasePreFlightStatus.h"

#include "StudioColors.h"

#include <array>

namespace {

struct Presentation
{
    const char *key;
    const char *title;
    const QString &color;
    const char *symbol;
    qint64 priority;
};

const Presentation &presentation(ReleasePreFlightStatus status)
{
    // The rows stand in the order of the enum, because the status value is the index below:
    // skipped has value 2 and finds the third row. A new status needs its row at the same place,
    // or the lookup reads a wrong or missing one.
    static const std::array<Presentation, 4> table {{
        {"ready", "Ready", StudioColor::green, "checkmark.circle.fill", 1},
        {"warning", "Warning", StudioColor::orange, "exclamationmark.triangle.fill", 3},
        {"skipped", "Skipped", StudioColor::secondary, "forward.circle.fill", 2},
        {"blocker", "Blocker", StudioColor::red, "xmark.octagon.fill", 4},
    }};
    return table[static_cast<size_t>(status)];
}

} // namespace

QString title(ReleasePreFlightStatus status)
{
    return QString::fromLatin1(presentation(status).title);
}

QString color(ReleasePreFlightStatus status)
{
    return presentation(status).color;
}

QString symbolName(ReleasePreFlightStatus status)
{
    return QString::fromLatin1(presentation(status).symbol);
}

qint64 sortPriority(ReleasePreFlightStatus status)
{
    return presentation(status).priority;
}

QString key(ReleasePreFlightStatus status)
{
    return QString::fromLatin1(presentation(status).key);
}

std::optional<ReleasePreFlightStatus> releasePreFlightStatusFromKey(const QString &text)
{
    for (ReleasePreFlightStatus status : {ReleasePreFlightStatus::ready, ReleasePreFlightStatus::warning,
             ReleasePreFlightStatus::skipped, ReleasePreFlightStatus::blocker}) {
        if (key(status) == text)
            return status;
    }
    return std::nullopt;
}
