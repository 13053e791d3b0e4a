#pragma once

// The process runner's own failures: a run that outlived its time-out or wrote nothing for longer than its silence
// limit, and protected input that is too large.

#include "foundation/VellportError.h"

#include <optional>

class ProcessExecutionError : public VellportError
{
public:
    enum class Kind { timedOut, inputTooLarge, fellSilent };

    static ProcessExecutionError timedOut(double seconds);
    static ProcessExecutionError fellSilent(double seconds);
    static ProcessExecutionError inputTooLarge();

    Kind kind() const { return m_kind; }
    // The time-out or the silence limit the caller gave, for timedOut and fellSilent.
    std::optional<double> seconds() const { return m_seconds; }

private:
    ProcessExecutionError(Kind kind, std::optional<double> seconds, QString message);
    Kind m_kind;
    std::optional<double> m_seconds;
};
