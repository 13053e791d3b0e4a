// The drawn pointer of the replicas: where it ends and starts, its arrow, its loop on a manual clock, how the
// overlay follows the marked control, and that it never takes a click.

#include "GuidesTestSupport.h"
#include "SchematicCursorGeometry.h"
#include "SchematicCursorPlacement.h"
#include "SchematicCursorTimeline.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// Without an inset the end point is the middle of the target, here 40 + 100/2 and 20 + 30/2, so
// (90, 35). An inset counts from the top left corner and each axis is held to the target's own
// size: (500, 80) is cut to (100, 30) and lands on the far corner (140, 50), while (-20, -5) is
// raised to (0, 0) and lands on (40, 20).
TEST(SchematicCursorGeometry, TheEndPointIsTheCentreOrTheInsetHeldInsideTheTarget)
{
    const QRectF target(40, 20, 100, 30);
    const struct
    {
        const char *why;
        std::optional<QSizeF> inset;
        QPointF expected;
    } cases[] = {
        {"no inset", std::nullopt, {90, 35}},
        {"inside", QSizeF(35, 10), {75, 30}},
        {"larger than the target", QSizeF(500, 80), {140, 50}},
        {"negative", QSizeF(-20, -5), {40, 20}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SchematicCursorGeometry::endPoint(target, c.inset), c.expected) << c.why;
    // The end point is never clamped to the container.
    EXPECT_EQ(SchematicCursorGeometry::endPoint(QRectF(-30, -10, 20, 10), std::nullopt), QPointF(-20, -5));
}

// The start is the end plus the approach, then held on each axis between 0 and the overlay's size
// less the 14 by 18 arrow. Near the far edges 380 + 60 = 440 becomes 400 - 14 = 386, and 290 + 40
// = 330 becomes 300 - 18 = 282. In an overlay 10 wide the upper bound would be -4, and the lower
// bound 0 has to win; the other axis is still worked out normally, 50 + 40 = 90.
TEST(SchematicCursorGeometry, TheStartKeepsTheWholeArrowInsideTheOverlay)
{
    const struct
    {
        const char *why;
        QPointF end;
        QSizeF approach;
        QSizeF overlay;
        QPointF expected;
    } cases[] = {
        {"room enough", {100, 50}, {60, 40}, {400, 300}, {160, 90}},
        {"right and bottom edges", {380, 290}, {60, 40}, {400, 300}, {386, 282}},
        {"left and above", {30, 10}, {-80, -25}, {400, 300}, {0, 0}},
        {"narrower than the arrow", {5, 50}, {60, 40}, {10, 300}, {0, 90}},
        {"lower than the arrow", {100, 5}, {60, 40}, {400, 12}, {160, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SchematicCursorGeometry::startPoint(c.end, c.approach, c.overlay), c.expected) << c.why;
}

TEST(SchematicCursorGeometry, TheArrowOutlineAt14By18)
{
    // The points scale with the size, for example 16.56 is 0.92 of 18 and 13.3 is 0.95 of 14. The
    // first point is the tip and lies at the origin, so placing the item at an offset puts the tip
    // there.
    const QPolygonF outline = SchematicCursorGeometry::arrowOutline(QSizeF(14, 18));
    const QList<QPointF> expected {{0, 0}, {0, 16.56}, {4.48, 12.24}, {8.4, 18}, {10.92, 16.2}, {6.72, 10.8}, {13.3, 10.8}};
    // A fatal check, because the loop below indexes the outline by the expected list's size.
    ASSERT_EQ(outline.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(outline[i].x(), expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(outline[i].y(), expected[i].y(), 1e-9) << i;
    }
}

TEST(SchematicCursorGeometry, TheLoopKeyWritesEachNumberWithItsFraction)
{
    // The order is start x, start y, target x, target y. Whole numbers keep their ".0" and small
    // ones are written out, not as exponents. The separator is also the minus sign, so 0.5
    // followed by -3 gives a double hyphen.
    EXPECT_EQ(SchematicCursorGeometry::loopKey({40, 120}, {96, 24}), QStringLiteral("40.0-120.0-96.0-24.0"));
    EXPECT_EQ(SchematicCursorGeometry::loopKey({0.5, -3}, {96.25, 1e-3}), QStringLiteral("0.5--3.0-96.25-0.001"));
}

TEST(SchematicCursorTimeline, JumpsGlidesPressesAndReleasesEvery27Seconds)
{
    // The clock is declared before the timeline so that it is destroyed after it.
    ManualGuideClock time;
    SchematicCursorTimeline timeline;
    timeline.setStartOffset({40, 120});
    timeline.setTargetOffset({96, 24});
    ManualGuideClock::settle();
    // The first entry is written by hand: the signal is connected only after the loop has started,
    // so the opening None is not reported through it.
    QList<QPair<double, SchematicCursorTimeline::Motion>> motions {{0, timeline.motion()}};
    QObject::connect(&timeline, &SchematicCursorTimeline::stateChanged,
        [&] { motions.append({time.clock->now(), timeline.motion()}); });
    EXPECT_EQ(timeline.cursorOffset(), QPointF(40, 120));
    // The stop is just past the end of the loop at 2.7 and before the next glide, due at 2.7 + 0.3
    // = 3.0, so exactly five entries are expected.
    time.advance(2.75);
    const QList<SchematicCursorTimeline::Motion> order {SchematicCursorTimeline::Motion::None,
        SchematicCursorTimeline::Motion::Glide, SchematicCursorTimeline::Motion::Press,
        SchematicCursorTimeline::Motion::Release, SchematicCursorTimeline::Motion::None};
    // Counted from the start, the pointer rests for 0.3 s, glides for 1.2 s, presses for 0.4 s and
    // releases for 0.8 s, which adds up to 2.7 s.
    const double at[] = {0, 0.3, 1.5, 1.9, 2.7};
    ASSERT_EQ(motions.size(), order.size());
    for (int i = 0; i < order.size(); ++i) {
        EXPECT_EQ(motions[i].second, order[i]) << i;
        EXPECT_NEAR(motions[i].first, at[i], 0.01) << i;
    }
    EXPECT_EQ(timeline.cursorOffset(), QPointF(40, 120));
    EXPECT_FALSE(timeline.isClicking());
    // Setting two offsets before one settle counts as a single restart, and coming round to a new
    // loop adds none.
    EXPECT_EQ(timeline.restarts(), 1);
}

TEST(SchematicCursorTimeline, ANewTargetRestartsFromTheJumpAndReducedMotionRestsOnTheTarget)
{
    ManualGuideClock time;
    SchematicCursorTimeline timeline;
    timeline.setStartOffset({0, 0});
    timeline.setTargetOffset({50, 50});
    ManualGuideClock::settle();
    // Half a second lies inside the glide (0.3 to 1.5), so the change of points below interrupts a
    // moving pointer.
    time.advance(0.5);
    ASSERT_EQ(timeline.motion(), SchematicCursorTimeline::Motion::Glide);

    timeline.setStartOffset({10, 10});
    timeline.setTargetOffset({70, 20});
    ManualGuideClock::settle();
    EXPECT_EQ(timeline.restarts(), 2);
    EXPECT_EQ(timeline.cursorOffset(), QPointF(10, 10));
    EXPECT_EQ(timeline.motion(), SchematicCursorTimeline::Motion::None);
    // The same points again restart nothing.
    timeline.setTargetOffset({70, 20});
    ManualGuideClock::settle();
    EXPECT_EQ(timeline.restarts(), 2);

    // Reduced motion shows the pointer still, at the target and not at the start; no sleeper may
    // stay on the clock, or the loop would still be running unseen.
    timeline.setReduceMotion(true);
    ManualGuideClock::settle();
    EXPECT_EQ(timeline.cursorOffset(), QPointF(70, 20));
    EXPECT_FALSE(timeline.isClicking());
    EXPECT_EQ(time.clock->sleeperCount(), 0);

    timeline.setReduceMotion(false);
    // Set before settling, so the loop that ending reduced motion would allow is held back by the
    // stopped state.
    timeline.setRunning(false);
    ManualGuideClock::settle();
    EXPECT_EQ(time.clock->sleeperCount(), 0);
}

namespace {

// A replica: a container with a marked button inside a row, the pointer's overlay over it and, under it all,
// something that counts the clicks that reach it.
const QByteArray kReplica = R"(
import QtQuick
import Vellport.Guides
Window {
    width: 400; height: 300; visible: true
    property alias clicks: behind.clicks
    property alias overlay: overlay
    property alias target: button
    property alias row: row
    property bool marked: true
    MouseArea {
        id: behind
        property int clicks: 0
        anchors.fill: parent
        onClicked: clicks++
    }
    Item {
        id: container
        x: 20; y: 10; width: 300; height: 200
        Row {
            id: row
            x: 10; y: 40
            Item { width: 50; height: 10 }
            Rectangle { id: button; objectName: "button"; width: 80; height: 20; color: "steelblue" }
        }
        SchematicCursorOverlay {
            id: overlay
            objectName: "overlay"
            target: marked ? button : null
            targetInset: Qt.size(35, 10)
            approachOffset: Qt.size(-80, -25)
        }
    }
}
)";

} // namespace

TEST(SchematicCursorOverlay, FollowsTheMarkedControlAndDrawsNothingWithoutOne)
{
    ManualGuideClock time;
    QQmlEngine engine;
    // The window comes after the engine so that it is destroyed first, while the engine that made
    // it still exists.
    std::unique_ptr<QObject> window(makeQml(engine, kReplica));
    ASSERT_NE(window, nullptr);
    auto *overlay = window->property("overlay").value<QQuickItem *>();
    auto *placement = overlay->property("placement").value<SchematicCursorPlacement *>();
    ASSERT_NE(placement, nullptr);
    ManualGuideClock::settle();
    EXPECT_TRUE(placement->hasTarget());
    // The button's corner is (60, 40) in the container; the tip ends 35 right and 10 down of it.
    EXPECT_EQ(placement->targetOffset(), QPointF(95, 50));
    // The start is the tip's end plus the approach offset: 95 - 80 = 15 and 50 - 25 = 25.
    EXPECT_EQ(placement->startOffset(), QPointF(15, 25));

    // The row moves (another layout): the points follow.
    window->property("row").value<QQuickItem *>()->setX(110);
    ManualGuideClock::settle();
    // Moving the row from 10 to 110 shifts both points by 100 in x, although neither the button
    // nor the overlay was touched itself.
    EXPECT_EQ(placement->targetOffset(), QPointF(195, 50));
    EXPECT_EQ(placement->startOffset(), QPointF(115, 25));
    EXPECT_GT(time.clock->sleeperCount(), 0);

    window->setProperty("marked", false);
    ManualGuideClock::settle();
    EXPECT_FALSE(placement->hasTarget());
    EXPECT_EQ(time.clock->sleeperCount(), 0);
    // The pointer item is still found without a target: it is hidden, not destroyed.
    auto *cursor = overlay->findChild<QQuickItem *>(QStringLiteral("schematicCursor"));
    ASSERT_NE(cursor, nullptr);
    EXPECT_FALSE(cursor->isVisible());
}

TEST(SchematicCursorOverlay, NeverTakesTheClickMeantForWhatLiesUnderIt)
{
    ManualGuideClock time;
    QQmlEngine engine;
    std::unique_ptr<QObject> window(makeQml(engine, kReplica));
    ASSERT_NE(window, nullptr);
    auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
    ManualGuideClock::settle();
    // At 1.6 s the pointer is in its press, which runs from 1.5 to 1.9, so the click arrives while
    // the drawn one is showing.
    time.advance(1.6);
    auto *cursor = quickWindow->findChild<QQuickItem *>(QStringLiteral("schematicCursor"));
    ASSERT_NE(cursor, nullptr);
    ASSERT_TRUE(cursor->isVisible());
    // A point slightly inside the tip, not the tip itself, so the real click falls on the drawn
    // arrow. The only mouse area of the replica lies behind the container, and its count of 1
    // shows that the click went through.
    const QPointF tip = cursor->mapToScene(QPointF(2, 4));
    QTest::mouseClick(quickWindow, Qt::LeftButton, Qt::NoModifier, tip.toPoint());
    EXPECT_EQ(window->property("clicks").toInt(), 1);
    EXPECT_EQ(cursor->property("isClicking").toBool(), true);
}
