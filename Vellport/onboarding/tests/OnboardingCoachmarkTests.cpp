// The coach mark's rules: which collected controls an action spotlights, where the spotlight and the card go,
// what the card says and shows, and the continue button's style.

#include "GuideContinuationButtonModifier.h"
#include "OnboardingCoachmarkContent.h"
#include "OnboardingCoachmarkGeometry.h"
#include "OnboardingTargetPreferences.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using Stage = OnboardingStage;
using Geometry = OnboardingCoachmarkGeometry;

const QRectF kA(100, 100, 80, 30);
const QRectF kB(100, 200, 80, 30);
const QRectF kC(100, 300, 80, 30);
const QRectF kNext(600, 500, 120, 30);
const QSizeF kWindow(1040, 660);

} // namespace

TEST(OnboardingTargetPreferences, RecordsByStageTargetAndContinueButton)
{
    OnboardingTargetPreferences preferences;
    preferences.record(kA, true, std::nullopt, Stage::build);
    preferences.record(kA, true, 0, Stage::build);
    preferences.record(kB, true, 0, Stage::build);
    preferences.record(kC, false, 1, Stage::build);
    preferences.recordNextAction(kNext);
    EXPECT_EQ(preferences.stages.value(Stage::build), QList<QRectF> {kA});
    // Two controls with the same target, in registration order; a disabled mark adds nothing anywhere.
    EXPECT_EQ(preferences.actions.value(Stage::build).value(0), (QList<QRectF> {kA, kB}));
    EXPECT_FALSE(preferences.actions.value(Stage::build).contains(1));
    EXPECT_FALSE(preferences.stages.contains(Stage::signing));
    EXPECT_EQ(preferences.nextActions, QList<QRectF> {kNext});

    OnboardingTargetPreferences next;
    next.record(kC, true, std::nullopt, Stage::build);
    next.record(kC, true, 0, Stage::build);
    next.record(kC, true, 2, Stage::signing);
    next.recordNextAction(kA);
    preferences.merge(next);
    EXPECT_EQ(preferences.stages.value(Stage::build), (QList<QRectF> {kA, kC}));
    EXPECT_EQ(preferences.actions.value(Stage::build).value(0), (QList<QRectF> {kA, kB, kC}));
    EXPECT_EQ(preferences.actions.value(Stage::signing).value(2), QList<QRectF> {kC});
    EXPECT_EQ(preferences.nextActions, (QList<QRectF> {kNext, kA}));
}

TEST(OnboardingTargetPreferences, ChoosesTheCurrentActionsAnchors)
{
    OnboardingTargetPreferences stageOnly;
    for (const QRectF &anchor : {kA, kB, kC})
        stageOnly.record(anchor, true, std::nullopt, Stage::distribute);
    OnboardingTargetPreferences numbered = stageOnly;
    numbered.record(kB, true, 1, Stage::distribute);
    numbered.recordNextAction(kNext);

    struct Case
    {
        const char *name;
        const OnboardingTargetPreferences &preferences;
        int actionIndex;
        QList<QRectF> spotlight;
    };
    const QList<Case> cases {
        // Distribute's actions 2 and 4 point at targets 2 and 4.
        {"target 2 over stage anchors A, B, C", stageOnly, 2, {kC}},
        {"target 4 over three stage anchors", stageOnly, 4, {kA, kB, kC}},
        {"target 0 over stage anchors", stageOnly, 0, {kA, kB, kC}},
        {"a registered target", numbered, 1, {kB}},
        {"the continuation", numbered, 5, {kNext}},
        {"past the end is the continuation", numbered, 9, {kNext}},
        {"a continuation without a continue button", stageOnly, 5, {kA, kB, kC}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.preferences.spotlightAnchors(Stage::distribute, c.actionIndex), c.spotlight);
    }
    // Nothing registered for the stage: nothing to spotlight.
    EXPECT_TRUE(numbered.spotlightAnchors(Stage::addApp, 0).isEmpty());
}

TEST(OnboardingCoachmarkGeometry, NoUsableTargetCentresTheCardWithoutDim)
{
    struct Case
    {
        const char *name;
        QList<QRectF> targets;
    };
    const QList<Case> cases {
        {"no target", {}},
        {"outside the 8-point margin", {QRectF(1100, 100, 40, 40), QRectF(-60, 20, 50, 50)}},
        {"2 points wide", {QRectF(100, 100, 2, 40)}},
        {"2 points high", {QRectF(100, 100, 40, 2)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Geometry::Layout layout = Geometry::layout(kWindow, c.targets, {kNext}, QSizeF(320, 180), std::nullopt);
        EXPECT_FALSE(layout.spotlight);
        EXPECT_EQ(layout.center, QPointF(520, 330));
        // The continue button does not move a centred card.
        EXPECT_EQ(layout.avoid.size(), 1);
    }
    EXPECT_EQ(Geometry::dimPath(kWindow, std::nullopt), QStringLiteral("M 0 0 L 1040.00 0 L 1040.00 660.00 L 0 660.00 Z"));
}

TEST(OnboardingCoachmarkGeometry, SpotlightsTheFirstUsableTargetGrownBySevenPoints)
{
    const QRectF tooThin(10, 10, 1, 30);
    const Geometry::Layout layout
        = Geometry::layout(kWindow, {tooThin, kA, kB}, {}, QSizeF(320, 180), std::nullopt);
    ASSERT_TRUE(layout.spotlight);
    EXPECT_EQ(*layout.spotlight, QRectF(93, 93, 94, 44));
    // Right of the target, 20 points away, centred on it vertically.
    EXPECT_EQ(layout.center, QPointF(187 + 20 + 160, 115));
    // The ring hugs the window's margin when the target touches the edge.
    const Geometry::Layout edge
        = Geometry::layout(kWindow, {QRectF(0, 0, 100, 40)}, {}, QSizeF(320, 180), std::nullopt);
    EXPECT_EQ(*edge.spotlight, QRectF(8, 8, 99, 39));
    EXPECT_TRUE(Geometry::dimPath(kWindow, edge.spotlight).contains(QStringLiteral(" A 11.00 11.00 0 0 1 ")));
}

TEST(OnboardingCoachmarkGeometry, ATargetAtTheRightEdgePutsTheCardWhereItFits)
{
    // A tall target at the right edge: right of it there is no room, so the card goes left.
    const QRectF right(900, 200, 120, 260);
    const Geometry::Layout layout = Geometry::layout(kWindow, {right}, {}, QSizeF(320, 180), std::nullopt);
    const QRectF card(layout.center.x() - 160, layout.center.y() - 90, 320, 180);
    EXPECT_FALSE(card.intersects(*layout.spotlight));
    EXPECT_LT(card.right(), layout.spotlight->left());
    EXPECT_DOUBLE_EQ(layout.center.y(), right.center().y());

    // A wide target along the right top: below it fits.
    const QRectF banner(700, 40, 320, 60);
    const Geometry::Layout below = Geometry::layout(kWindow, {banner}, {}, QSizeF(320, 180), std::nullopt);
    EXPECT_GT(below.center.y() - 90, below.spotlight->bottom());
    EXPECT_DOUBLE_EQ(below.center.y(), below.spotlight->bottom() + 20 + 90);
}

TEST(OnboardingCoachmarkGeometry, TheCardKeepsOffTheContinueButton)
{
    // The continue button lies where the card would go right of the target.
    const QRectF target(100, 300, 100, 40);
    const QRectF button(220, 260, 340, 120);
    const Geometry::Layout avoiding = Geometry::layout(kWindow, {target}, {button}, QSizeF(320, 180), std::nullopt);
    ASSERT_EQ(avoiding.avoid.size(), 1);
    const QRectF card(avoiding.center.x() - 160, avoiding.center.y() - 90, 320, 180);
    EXPECT_FALSE(card.intersects(avoiding.avoid.first()));
    EXPECT_FALSE(card.intersects(*avoiding.spotlight));
    const Geometry::Layout ignoring = Geometry::layout(kWindow, {target}, {}, QSizeF(320, 180), std::nullopt);
    EXPECT_NE(ignoring.center, avoiding.center);
}

TEST(OnboardingCoachmarkGeometry, NarrowAndShortWindows)
{
    // Under 360 points the card is 40 less than the window and centred by the 20-point clamp.
    const Geometry::Layout narrow
        = Geometry::layout(QSizeF(300, 600), {QRectF(20, 20, 60, 30)}, {}, QSizeF(260, 150), std::nullopt);
    EXPECT_EQ(narrow.cardWidth, 260);
    EXPECT_EQ(narrow.center.x(), 150);
    EXPECT_EQ(Geometry::cardWidth(QSizeF(30, 600)), 0);
    EXPECT_EQ(Geometry::cardWidth(QSizeF(2000, 600)), 320);

    // A card taller than the window less its margins sits on the lower margin and runs past the upper one.
    const Geometry::Layout tall = Geometry::layout(QSizeF(800, 300), {}, {}, QSizeF(320, 400), std::nullopt);
    EXPECT_EQ(tall.center.y() + 200, 280);

    // Before the first measurement the card is placed as if 0 high.
    const Geometry::Layout unmeasured = Geometry::layout(kWindow, {kA}, {}, QSizeF(), std::nullopt);
    EXPECT_EQ(unmeasured.halfHeight, 0);
}

TEST(OnboardingCoachmarkGeometry, ADragStopsTwentyPointsInside)
{
    const Geometry::Layout layout = Geometry::layout(kWindow, {kA}, {}, QSizeF(320, 180), std::nullopt);
    const QPointF beyond = Geometry::draggedCenter(layout, layout.center, QPointF(5000, -5000));
    EXPECT_EQ(beyond, QPointF(1040 - 20 - 160, 20 + 90));
    const QPointF moved = Geometry::draggedCenter(layout, layout.center, QPointF(-30, 40));
    EXPECT_EQ(moved, layout.center + QPointF(-30, 40));
    // A dragged card stays where it was put whatever the spotlight does, clamped as the window shrinks.
    const Geometry::Layout kept = Geometry::layout(kWindow, {kC}, {}, QSizeF(320, 180), moved);
    EXPECT_EQ(kept.center, moved);
    const Geometry::Layout smaller = Geometry::layout(QSizeF(500, 300), {kC}, {}, QSizeF(320, 180), beyond);
    EXPECT_EQ(smaller.center, QPointF(500 - 20 - 160, 20 + 90));
}

TEST(OnboardingCoachmarkContent, TheCardsTextsAndButtons)
{
    EXPECT_EQ(OnboardingCoachmarkContent::progressText(Stage::addApp, 0), QStringLiteral("Add App · 1 of 1"));
    EXPECT_EQ(OnboardingCoachmarkContent::progressText(Stage::dmg, 1), QStringLiteral("DMG · 2 of 3"));
    EXPECT_EQ(OnboardingCoachmarkContent::title(Stage::build, 0), QStringLiteral("Choose the build scheme"));
    // Past the end: the last action's texts, while the count goes on as given.
    EXPECT_EQ(OnboardingCoachmarkContent::progressText(Stage::updates, 4), QStringLiteral("Updates · 5 of 2"));
    EXPECT_EQ(OnboardingCoachmarkContent::title(Stage::updates, 4), QStringLiteral("Continue to distribution"));
    EXPECT_EQ(OnboardingCoachmarkContent::instruction(Stage::updates, 4),
        QStringLiteral("Click Continue to Distribution."));
    EXPECT_EQ(OnboardingCoachmarkContent::accessibilityLabel(Stage::notes, 1),
        QStringLiteral("Vellport guide: Write the release notes"));

    struct Case
    {
        Stage stage;
        int index;
        bool hasNext;
        bool showsNext;
    };
    const QList<Case> cases {
        {Stage::addApp, 0, true, false},
        {Stage::build, 0, true, true},
        {Stage::build, 0, false, false},
        // The last action of a stage is the screen's continuation: no Next on the card.
        {Stage::build, 3, true, false},
        {Stage::distribute, 4, true, true},
        {Stage::distribute, 7, true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(OnboardingCoachmarkContent::showsNext(c.stage, c.index, c.hasNext), c.showsNext)
            << rawValue(c.stage) << " " << c.index;
    }
    EXPECT_TRUE(OnboardingCoachmarkContent::showsUseSelectedApp(Stage::addApp, true));
    EXPECT_FALSE(OnboardingCoachmarkContent::showsUseSelectedApp(Stage::addApp, false));
    EXPECT_FALSE(OnboardingCoachmarkContent::showsUseSelectedApp(Stage::build, true));
}

TEST(GuideContinuationButtonModifier, BorderedOnlyWhileTheGuidePointsElsewhereOnTheScreen)
{
    EXPECT_EQ(GuideContinuationButtonModifier::buttonStyle(std::nullopt, false), QStringLiteral("prominent"));
    EXPECT_EQ(GuideContinuationButtonModifier::buttonStyle(1, false), QStringLiteral("bordered"));
    EXPECT_TRUE(GuideContinuationButtonModifier::usesPrimaryTint(0, false));
    EXPECT_EQ(GuideContinuationButtonModifier::buttonStyle(3, true), QStringLiteral("prominent"));
    EXPECT_FALSE(GuideContinuationButtonModifier::usesPrimaryTint(3, true));
}
