#pragma once

// The process runner's own failures: a run that outlived its time-out, and protected input that is too large.

#include "foundation/VellportError.h"

#include <optional>

class ProcessExecutionError : public VellportError
{
public:
    enum class Kind { timedOut, inputTooLarge };

    static ProcessExecutionError timedOut(double seconds);
    static ProcessExecutionError inputTooLarge();

    Kind kind() const { return m_kind; }
    // The time-out the caller gave, for timedOut.
    std::optional<double> seconds() const { return m_seconds; }

private:
    ProcessExecutionError(Kind kind, std::optional<double> seconds, QString message);
    Kind m_kind;
    std::optional<double> m_seconds;
};
