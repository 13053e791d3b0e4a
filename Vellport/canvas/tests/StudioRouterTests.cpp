/*
 * Drives a router through its steps and checks two separate outputs: the words passed to its
 * callback and the currentStepChanged signals. Both are recorded from a fresh router for each
 * test, so a test that first moves to a starting step clears the records before the move it
 * checks. Steps are reached by enum value, by raw number, through the Qt property and by stepping
 * forward or back.
 */
#include "StudioRouter.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct RouterFixture : ::testing::Test
{
    // Declared before the router because members are built in order and the callback appends here;
    // the spy comes last since it needs a finished router.
    QStringList features;
    StudioRouter router {[this](const QString &feature) { features.append(feature); }};
    QSignalSpy changes {&router, &StudioRouter::currentStepChanged};
};

TEST_F(RouterFixture, StartsAtTheSchemeStepAndSendsNothing)
{
    EXPECT_EQ(router.currentStep(), StudioStep::xcodeScheme);
    EXPECT_EQ(router.property("currentStep").toInt(), 1);
    EXPECT_TRUE(features.isEmpty());
}

TEST_F(RouterFixture, EachEnteredFeatureStepSendsItsWordAndTheOthersSendNothing)
{
    // Each entry differs from the step before it, beginning from xcodeScheme, so all eight calls
    // are real moves and the final count is 8. A null word means the callback must stay silent.
    const std::pair<StudioStep, const char *> cases[] = {
        {StudioStep::codeSigning, "signing"},
        {StudioStep::dmgPresentation, "dmg_design"},
        {StudioStep::releaseNotes, "release_notes"},
        {StudioStep::sparkle, "updates"},
        {StudioStep::githubRelease, "distribution"},
        {StudioStep::distributionSuccess, nullptr},
        {StudioStep::fullOverview, nullptr},
        {StudioStep::xcodeScheme, nullptr},
    };
    for (const auto &[step, word] : cases) {
        features.clear();
        router.go(step);
        EXPECT_EQ(router.currentStep(), step);
        EXPECT_EQ(features, word ? QStringList {QString::fromLatin1(word)} : QStringList {}) << rawValue(step);
    }
    EXPECT_EQ(changes.count(), 8);
}

TEST_F(RouterFixture, WritingTheStepShownTellsObserversButSendsNothing)
{
    // This first move already sends "signing" and one signal, so both records are emptied before
    // the repeat.
    router.go(StudioStep::codeSigning);
    features.clear();
    changes.clear();
    router.go(StudioStep::codeSigning);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(features.isEmpty());
}

TEST_F(RouterFixture, MovingBackToAStepThatIsNoFeatureSendsNothing)
{
    router.go(StudioStep::codeSigning);
    features.clear();
    router.previous();
    EXPECT_EQ(router.currentStep(), StudioStep::xcodeScheme);
    EXPECT_TRUE(features.isEmpty());
    router.next();
    EXPECT_EQ(features, QStringList {QStringLiteral("signing")});
}

TEST_F(RouterFixture, NextAndPreviousAtTheEndsDoNothingAtAll)
{
    router.previous();
    EXPECT_EQ(router.currentStep(), StudioStep::xcodeScheme);
    EXPECT_EQ(changes.count(), 0);

    // Starts one step before the end, so the first next() still moves and only the second has
    // nowhere to go.
    router.go(StudioStep::distributionSuccess);
    router.next();
    EXPECT_EQ(router.currentStep(), StudioStep::fullOverview);
    changes.clear();
    features.clear();
    router.next();
    EXPECT_EQ(router.currentStep(), StudioStep::fullOverview);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(features.isEmpty());
}

TEST_F(RouterFixture, AWriteThroughThePropertyReportsLikeGo)
{
    // The property takes the raw number, here 5 for sparkle, and the callback still runs.
    EXPECT_TRUE(router.setProperty("currentStep", 5));
    EXPECT_EQ(router.currentStep(), StudioStep::sparkle);
    EXPECT_EQ(features, QStringList {QStringLiteral("updates")});
}

TEST_F(RouterFixture, RawValuesOutsideTheStepsAreIgnored)
{
    for (int raw : {0, 9, -1}) {
        router.go(raw);
        EXPECT_EQ(router.currentStep(), StudioStep::xcodeScheme);
    }
    EXPECT_EQ(changes.count(), 0);
}

} // namespace
