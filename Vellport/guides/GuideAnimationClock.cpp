/*
 * Keeps one process-wide clock in a function-local static made on first use; the getter hands out
 * shared ownership, so replacing the clock leaves earlier holders on theirs.
 */
#include "GuideAnimationClock.h"

namespace {

std::shared_ptr<Clock> &guideAnimationClockSlot()
{
    static std::shared_ptr<Clock> clock = Clock::system();
    return clock;
}

} // namespace

std::shared_ptr<Clock> GuideAnimationClock::shared()
{
    return guideAnimationClockSlot();
}

void GuideAnimationClock::setShared(std::shared_ptr<Clock> clock)
{
    guideAnimationClockSlot() = clock ? std::move(clock) : Clock::system();
}
