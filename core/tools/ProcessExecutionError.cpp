/*
 * Builds the exceptions for a run that timed out, fell silent or got too much input; the kind
 * doubles as the base class's numeric code, so reordering the enum changes those codes.
 */
#include "ProcessExecutionError.h"

#include <cmath>
#include <limits>

static const QString kDomain = QStringLiteral("Vellport.ProcessExecutionError");

ProcessExecutionError::ProcessExecutionError(Kind kind, std::optional<double> seconds, QString message)
    : VellportError(kDomain, static_cast<int>(kind), std::move(message))
    , m_kind(kind)
    , m_seconds(seconds)
{
}

namespace {

// Callers pass small constants; keep an absurd value from overflowing the whole-seconds text.
QString wholeSeconds(double seconds)
{
    // Cuts toward zero, so 2.9 reads as "2" and 0.5 as "0"; seconds() still returns the exact
    // value.
    const double whole = std::trunc(seconds);
    // Casting a double outside qint64's range (about 9.22e18) is undefined, and NaN or infinity
    // must not reach the cast either.
    const bool representable = std::isfinite(whole) && std::fabs(whole) < 9.2e18;
    return representable ? QString::number(static_cast<qint64>(whole)) : QString::number(whole, 'f', 0);
}

} // namespace

ProcessExecutionError ProcessExecutionError::timedOut(double seconds)
{
    // run() also throws this before launching anything when the time-out is zero or below, so the
    // text can say 0 or a negative number.
    return ProcessExecutionError(Kind::timedOut, seconds,
        QStringLiteral("The command did not finish within ") + wholeSeconds(seconds)
            + QStringLiteral(" seconds. Check your connection and try again."));
}

ProcessExecutionError ProcessExecutionError::fellSilent(double seconds)
{
    return ProcessExecutionError(Kind::fellSilent, seconds,
        QStringLiteral("The command made no progress for ") + wholeSeconds(seconds)
            + QStringLiteral(" seconds. Check your connection and try again."));
}

ProcessExecutionError ProcessExecutionError::inputTooLarge()
{
    // The 4096 is spelled out here, so it must change together with
    // ProcessRunner::maximumStandardInput.
    return ProcessExecutionError(
        Kind::inputTooLarge, std::nullopt, QStringLiteral("Protected command input must be at most 4096 bytes."));
}
