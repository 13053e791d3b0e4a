#pragma once

// What a finished tool run gave back: its exit status and what was kept of its two output streams.

#include <QString>

struct ProcessResult
{
    // The termination status as the platform reports it (the signal number for a tool killed by a signal).
    int exitCode = 0;
    // Standard output, decoded as UTF-8 with replacement characters.
    QString output;
    // Standard error, decoded the same way.
    QString errorOutput;
    // Whether a signal ended the tool: its words then stop wherever it was cut off.
    bool killedBySignal = false;
};
