#pragma once

// A button that comes up where another one just was takes no press for a moment: a click or a key meant for the
// button it replaced, sent as the two changed places, must not reach it. Time is read from the given clock.

#include "foundation/Clock.h"

#include <memory>
#include <optional>

class ReplacedButtonGuard
{
public:
    // How long the new button takes no press, in seconds.
    static constexpr double guardSeconds = 0.5;

    // The system clock when null.
    explicit ReplacedButtonGuard(std::shared_ptr<Clock> clock = nullptr);

    // The button has just taken the other one's place.
    void replaced();
    // Whether a press reaches the button now: always, unless it took another's place less than the guard time ago.
    bool takesPress() const;

private:
    std::shared_ptr<Clock> m_clock;
    std::optional<Instant> m_replacedAt;
};
