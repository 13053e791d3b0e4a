#pragma once

// A button that comes up where another one just was takes no press for a moment, counted from the first frame that
// shows it: a click or a key meant for the button it replaced, sent as the two changed places or while the screen
// still showed the other one, must not reach it. Time is read from the given clock.

#include "foundation/Clock.h"

#include <memory>
#include <optional>

class ReplacedButtonGuard
{
public:
    // How long the new button takes no press once it shows, in seconds.
    static constexpr double guardSeconds = 0.5;

    // The system clock when null.
    explicit ReplacedButtonGuard(std::shared_ptr<Clock> clock = nullptr);

    // The button has just taken the other one's place; the screen does not show it yet.
    void replaced();
    // The first frame that shows the button has reached the screen: the guard time starts now.
    void shown();
    // Whether a press reaches the button now: always, unless it took another's place and either does not show yet
    // or has shown for less than the guard time.
    bool takesPress() const;

private:
    std::shared_ptr<Clock> m_clock;
    bool m_awaitingFrame = false;
    std::optional<Instant> m_shownAt;
};
