#include "ManualClock.h"

#include <QCoroSignal>

// Named, not anonymous: coroutine frames hold these (see "Unity builds" in docs/architecture.md).
namespace ManualClockDetail {

// Wakes one sleeper exactly once. The awaited signal resumes its coroutine through a queued call; a second
// emission before that call is delivered would queue another resumption of a coroutine that is gone by then.
class ManualClockWaker : public QObject
{
    Q_OBJECT
public:
    void wake()
    {
        if (m_woken)
            return;
        m_woken = true;
        Q_EMIT woken();
    }

Q_SIGNALS:
    void woken();

private:
    bool m_woken = false;
};

} // namespace ManualClockDetail

using ManualClockDetail::ManualClockWaker;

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
    if (m_now >= deadline)
        co_return;
    ManualClockWaker waker;
    connect(this, &ManualClock::changed, &waker, [this, deadline, &waker] {
        if (m_now >= deadline)
            waker.wake();
    });
    if (auto *notifier = cancel.notifier())
        connect(notifier, &CancellationState::cancelled, &waker, &ManualClockWaker::wake);
    if (cancel.isCancelled())
        waker.wake();
    ++m_sleepers;
    co_await qCoro(&waker, &ManualClockWaker::woken);
    --m_sleepers;
    cancel.throwIfCancelled();
}

#include "ManualClock.moc"
