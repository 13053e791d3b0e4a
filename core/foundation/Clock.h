#pragma once

// The time source of the core: the wall clock as an Instant and an awaitable monotonic sleep.
// Tests inject ManualClock so nothing waits on real time.

#include "Cancellation.h"
#include "Instant.h"

#include <QCoroTask>
#include <chrono>
#include <memory>

class Clock
{
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
    // Waits the duration; throws CancellationError when the token is cancelled before or during the wait.
    virtual QCoro::Task<void> sleep(std::chrono::milliseconds duration, CancellationToken cancel = {}) = 0;

    // The process-wide real clock.
    static std::shared_ptr<Clock> system();
};

class SystemClock : public Clock
{
public:
    Instant now() const override;
    QCoro::Task<void> sleep(std::chrono::milliseconds duration, CancellationToken cancel = {}) override;
};
