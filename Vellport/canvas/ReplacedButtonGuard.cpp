#include "ReplacedButtonGuard.h"

ReplacedButtonGuard::ReplacedButtonGuard(std::shared_ptr<Clock> clock)
    : m_clock(clock ? std::move(clock) : Clock::system())
{
}

void ReplacedButtonGuard::replaced()
{
    m_replacedAt = m_clock->now();
}

bool ReplacedButtonGuard::takesPress() const
{
    if (!m_replacedAt)
        return true;
    // The clock is the wall clock: one set back must not keep the button from ever taking a press.
    const double elapsed = m_clock->now() - *m_replacedAt;
    return elapsed < 0 || elapsed >= guardSeconds;
}
