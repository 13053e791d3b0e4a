#include "ReplacedButtonGuard.h"
#include "foundation/ManualClock.h"

#include <gtest/gtest.h>

namespace {

struct GuardCase
{
    const char *name;
    bool replaced;
    // Seconds after the replacement (or after the start) that the press comes.
    double later;
    bool takesPress;
};

TEST(ReplacedButtonGuard, TakesNoPressForHalfASecondAfterItReplacedAnother)
{
    const GuardCase cases[] = {
        {"never replaced", false, 0, true},
        {"at once", true, 0, false},
        {"just short of the guard time", true, 0.499, false},
        {"at the guard time", true, 0.5, true},
        {"long after", true, 30, true},
        {"clock set back", true, -3600, true},
    };
    for (const GuardCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<ManualClock>(760000000);
        ReplacedButtonGuard guard(clock);
        if (c.replaced)
            guard.replaced();
        clock->advance(c.later);
        EXPECT_EQ(guard.takesPress(), c.takesPress);
    }
}

TEST(ReplacedButtonGuard, EveryReplacementStartsTheGuardTimeAgain)
{
    auto clock = std::make_shared<ManualClock>(760000000);
    ReplacedButtonGuard guard(clock);
    guard.replaced();
    clock->advance(0.4);
    guard.replaced();
    clock->advance(0.4);
    EXPECT_FALSE(guard.takesPress());
    clock->advance(0.1);
    EXPECT_TRUE(guard.takesPress());
}

} // namespace
