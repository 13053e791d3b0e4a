/*
 * Reads the wall clock and suspends coroutines on a Qt timer that a cancellation cuts short.
 */
#include "Clock.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QTimer>
#include <chrono>

std::shared_ptr<Clock> Clock::system()
{
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

Instant SystemClock::now() const
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return instantFromUnixSeconds(std::chrono::duration<double>(sinceEpoch).count());
}

QCoro::Task<void> SystemClock::sleep(std::chrono::milliseconds duration, CancellationToken cancel)
{
    cancel.throwIfCancelled();
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QMetaObject::Connection wake;
    if (auto *notifier = cancel.notifier())
        wake = QObject::connect(notifier, &CancellationState::cancelled, &timer, [&timer] { timer.start(0); });
    timer.start(duration);
    // A cancel from another thread before the connect above emits with no listener, so the flag is
    // read again.
    if (cancel.isCancelled())
        timer.start(0);
    co_await qCoro(&timer, &QTimer::timeout);
    QObject::disconnect(wake);
    // The timer ends a cancelled wait and a full one alike; the flag tells them apart.
    cancel.throwIfCancelled();
}
