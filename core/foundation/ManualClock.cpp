#include "ManualClock.h"

#include <QCoroSignal>

ManualClock::ManualClock(Instant start, QObject *parent)
    : QObject(parent)
    , m_now(start)
{
}

void ManualClock::setNow(Instant instant)
{
    m_now = instant;
    Q_EMIT changed();
}

void ManualClock::advance(double seconds)
{
    setNow(m_now + seconds);
}

QCoro::Task<void> ManualClock::sleep(std::chrono::milliseconds duration, CancellationToken cancel)
{
    cancel.throwIfCancelled();
    const Instant deadline = m_now + std::chrono::duration<double>(duration).count();
    QMetaObject::Connection wake;
    if (auto *notifier = cancel.notifier())
        wake = connect(notifier, &CancellationState::cancelled, this, &ManualClock::changed);
    ++m_sleepers;
    while (m_now < deadline && !cancel.isCancelled())
        co_await qCoro(this, &ManualClock::changed);
    --m_sleepers;
    disconnect(wake);
    cancel.throwIfCancelled();
}
