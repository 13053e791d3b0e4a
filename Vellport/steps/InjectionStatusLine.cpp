/*
 * Builds the line from an optional status, deriving symbol and colour from the one failure flag so
 * that they agree.
 */
#include "InjectionStatusLine.h"

#include "StudioColors.h"

InjectionStatusLine InjectionStatusLine::of(const std::optional<QString> &status)
{
    InjectionStatusLine line;
    if (!status)
        return line;
    // A status that is present but empty is still shown, as a failure.
    line.isShown = true;
    line.text = *status;
    line.isFailure = !status->contains(QStringLiteral("✓"));
    line.symbol = line.isFailure ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill");
    line.color = line.isFailure ? StudioColor::red : StudioColor::green;
    return line;
}
