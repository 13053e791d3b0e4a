#pragma once

// Runs the event loop until a condition holds, for tests whose work answers through events (child processes,
// replies, timers). A generous guard turns a condition that never comes into a failure instead of a stuck run;
// it never decides a test's outcome by waiting.

#include "HangGuard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <functional>

// False when the condition still does not hold after the guard time.
inline bool waitUntil(const std::function<bool()> &condition, int guardMs = kHangGuardMs)
{
    QTimer wake;
    wake.start(20); // keeps the loop turning while the work under test waits on another thread
    const QDeadlineTimer guard(guardMs);
    while (!condition()) {
        if (guard.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
