#include "ReplacedButtonGuard.h"

ReplacedButtonGuard::ReplacedButtonGuard(std::shared_ptr<Clock> clock)
    : m_clock(clock ? std::move(clock) : Clock::system())
{
}

void ReplacedButtonGuard::replaced()
{
    m_awaitingFrame = true;
    m_shownAt.reset();
}

void ReplacedButtonGuard::shown()
{
    if (!m_awaitingFrame)
        return;
    m_awaitingFrame = false;
    m_shownAt = m_clock->now();
}

bool ReplacedButtonGuard::takesPress() const
{
    if (m_awaitingFrame)
        return false;
    if (!m_shownAt)
        return true;
    // The clock is the wall clock: one set back must not keep the button from ever taking a press.
    const double elapsed = m_clock->now() - *m_shownAt;
    return elapsed < 0 || elapsed >= guardSeconds;
}
