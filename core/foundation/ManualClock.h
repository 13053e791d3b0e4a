#pragma once

// A clock that moves only when a test advances it; sleepers wake when their deadline is reached.

#include "Clock.h"

#include <QObject>

class ManualClock : public QObject, public Clock
{
    Q_OBJECT
public:
    explicit ManualClock(Instant start = 0.0, QObject *parent = nullptr);

    Instant now() const override { return m_now; }
    QCoro::Task<void> sleep(std::chrono::milliseconds duration, CancellationToken cancel = {}) override;

    void setNow(Instant instant);
    void advance(double seconds);
    // Number of coroutines currently waiting in sleep().
    int sleeperCount() const { return m_sleepers; }

Q_SIGNALS:
    void changed();

private:
    Instant m_now;
    int m_sleepers = 0;
};
