#include "PresentedFrameWatch.h"
#include "ReplacedButtonGuard.h"
#include "WaitUntil.h"
#include "foundation/ManualClock.h"

#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct GuardCase
{
    const char *name;
    bool replaced;
    // Seconds after the replacement that the first frame showing the button comes; none when no frame came.
    std::optional<double> shownAfter;
    // Seconds after that frame (or after the replacement, when none came) that the press comes.
    double later;
    bool takesPress;
};

TEST(ReplacedButtonGuard, TakesNoPressUntilShownAndForHalfASecondAfter)
{
    const GuardCase cases[] = {
        {"never replaced", false, std::nullopt, 0, true},
        {"a frame of nothing new", false, 0, 0, true},
        {"not shown yet", true, std::nullopt, 0, false},
        {"never shown, long after", true, std::nullopt, 30, false},
        {"shown at once, pressed then", true, 0, 0, false},
        {"just short of the guard time", true, 0, 0.499, false},
        {"at the guard time", true, 0, 0.5, true},
        {"a late frame: 0.4 s after it", true, 0.3, 0.4, false},
        {"a late frame: half a second after it", true, 0.3, 0.5, true},
        {"long after", true, 0.3, 30, true},
        {"clock set back", true, 0, -3600, true},
    };
    for (const GuardCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<ManualClock>(760000000);
        ReplacedButtonGuard guard(clock);
        if (c.replaced)
            guard.replaced();
        if (c.shownAfter) {
            clock->advance(*c.shownAfter);
            guard.shown();
        }
        clock->advance(c.later);
        EXPECT_EQ(guard.takesPress(), c.takesPress);
    }
}

TEST(ReplacedButtonGuard, EveryReplacementWaitsForItsOwnFrame)
{
    auto clock = std::make_shared<ManualClock>(760000000);
    ReplacedButtonGuard guard(clock);
    guard.replaced();
    guard.shown();
    clock->advance(0.4);
    guard.replaced();
    clock->advance(1);
    EXPECT_FALSE(guard.takesPress());
    guard.shown();
    clock->advance(0.4);
    EXPECT_FALSE(guard.takesPress());
    clock->advance(0.1);
    EXPECT_TRUE(guard.takesPress());
    // A later frame does not start the time again.
    guard.shown();
    EXPECT_TRUE(guard.takesPress());
}

// The first frame the window presents after the watch expects one tells it, once; without a window, at once.
TEST(PresentedFrameWatch, TellsOfTheFirstFramePresentedAfterItExpectsOne)
{
    QQuickWindow window;
    window.resize(120, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kHangGuardMs));
    PresentedFrameWatch frames;
    frames.setWindow(&window);
    int presented = 0;
    QObject::connect(&frames, &PresentedFrameWatch::presented, [&presented] { ++presented; });

    frames.expect();
    EXPECT_EQ(presented, 0);
    ASSERT_TRUE(waitUntil([&presented] { return presented == 1; }));
    window.update();
    int swapped = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&swapped] { ++swapped; });
    ASSERT_TRUE(waitUntil([&swapped] { return swapped > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(presented, 1);

    PresentedFrameWatch windowless;
    bool told = false;
    QObject::connect(&windowless, &PresentedFrameWatch::presented, [&told] { told = true; });
    windowless.expect();
    EXPECT_TRUE(told);
}

} // namespace
