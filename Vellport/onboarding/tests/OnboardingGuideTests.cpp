// The guide's action table and its state machine: stages moved by the studio's snapshots, the card's Back and
// Next, skip, replay and release completion, with what each reports to the usage recorder and stores.

#include "OnboardingGuideViewModel.h"
#include "OnboardingTestSupport.h"
#include "QtPrinters.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Stage = OnboardingStage;

// A view model over in-memory defaults, with a recorder that keeps what the guide reports. Passing
// a progress value simulates a launch that finds it already stored.
struct GuideFixture
{
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<RecordingRecorder> recorder = std::make_shared<RecordingRecorder>();
    std::unique_ptr<OnboardingGuideViewModel> guide;

    explicit GuideFixture(std::optional<OnboardingProgress> stored = std::nullopt)
    {
        // Saved before the view model is built, since the model takes up stored progress on
        // construction. Writing through the store directly also keeps this step out of the
        // recorder's calls.
        if (stored)
            OnboardingProgressStore(defaults, OnboardingProgressStore::standardKey()).save(*stored);
        guide = std::make_unique<OnboardingGuideViewModel>(defaults, OnboardingProgressStore::standardKey());
        guide->setMonitoring(recorder);
    }

    // Reads back through a fresh store over the same defaults, so it shows what was persisted and
    // not what the view model holds in memory.
    std::optional<OnboardingProgress> stored() const
    {
        return OnboardingProgressStore(defaults, OnboardingProgressStore::standardKey()).load();
    }
    void evaluate(std::optional<QUuid> app, StudioStep route, bool followRoute)
    {
        guide->evaluate({app, route}, followRoute);
    }
};

// The state of a guide under way. The two flags after the app are true, false here; an ended guide
// has them as false, true.
OnboardingProgress running(Stage stage, std::optional<QUuid> app = std::nullopt, bool replay = false)
{
    return {stage, app, true, false, replay};
}

} // namespace

TEST(OnboardingGuideAction, TheTableHasTwentyTwoActionsEndingInContinuations)
{
    // Indexed by the stage's raw value, so the order matters: build is 1 and has 4 actions. The
    // counts add up to the 22 checked at the end.
    const QList<int> counts {1, 4, 3, 3, 3, 2, 6};
    int total = 0;
    for (Stage stage : allOnboardingStages()) {
        const QList<OnboardingGuideAction> &actions = OnboardingGuideAction::actions(stage);
        ASSERT_EQ(actions.size(), counts.at(rawValue(stage)));
        total += int(actions.size());
        for (int index = 0; index < actions.size(); ++index) {
            // Add app is the exception: its single action is completed by choosing an app, so it
            // is last without being a continuation. In build, with four actions, only index 3 is
            // one.
            const bool last = index == actions.size() - 1 && stage != Stage::addApp;
            EXPECT_EQ(actions.at(index).isScreenContinuation, last) << rawValue(stage) << " " << index;
            if (last) {
                // A continuation is located by the continue button and not by a numbered target,
                // so its index stays at 0.
                EXPECT_EQ(actions.at(index).targetIndex, 0);
            }
        }
    }
    EXPECT_EQ(total, 22);
    EXPECT_EQ(OnboardingGuideAction::actions(Stage::build).at(3).instruction,
        QStringLiteral("Click Continue to Signing & Notary."));
    EXPECT_EQ(OnboardingGuideAction::actions(Stage::dmg).at(2).instruction,
        QStringLiteral("Click Continue to Version & Notes."));
    EXPECT_TRUE(OnboardingGuideAction::actions(Stage::distribute).at(4).instruction.contains(
        QStringLiteral("confirm its owner/repository.")));
}

TEST(OnboardingGuideAction, ScrollIdentitiesComeFromTheTargetIndexOrTheContinueButton)
{
    struct Case
    {
        Stage stage;
        int index;
        // Numbered identities join the stage's raw value and the action's target index: signing is
        // stage 2, so its target 1 gives guide-action-2-1. The continuation's identity is the same
        // in each stage listed here.
        const char *identity;
    };
    const QList<Case> cases {
        {Stage::addApp, 0, "guide-action-0-0"},
        {Stage::build, 0, "guide-action-1-0"},
        {Stage::build, 2, "guide-action-1-2"},
        {Stage::build, 3, "guide-next-action"},
        {Stage::signing, 1, "guide-action-2-1"},
        // Past the end stands for the last action, the continuation.
        {Stage::signing, 9, "guide-next-action"},
        {Stage::dmg, 1, "guide-action-3-1"},
        {Stage::notes, 1, "guide-action-4-1"},
        {Stage::updates, 0, "guide-action-5-0"},
        {Stage::distribute, 2, "guide-action-6-2"},
        {Stage::distribute, 3, "guide-action-6-3"},
        {Stage::distribute, 5, "guide-next-action"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(OnboardingGuideAction::clampedAction(c.stage, c.index).scrollIdentity(c.stage),
            QString::fromLatin1(c.identity))
            << rawValue(c.stage) << " " << c.index;
    }
    // Unlike clampedAction, which turns 9 into the last action, actionAt answers an index outside
    // the stage's range with null, so its result has to be checked before use.
    EXPECT_EQ(OnboardingGuideAction::actionAt(Stage::signing, 9), nullptr);
    EXPECT_EQ(OnboardingGuideAction::actionAt(Stage::signing, -1), nullptr);
    const QVariantList list = OnboardingGuideAction::variantList(Stage::updates);
    // An assertion and not an expectation, because the lines below index into the list.
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(list.at(1).toMap().value(QStringLiteral("isScreenContinuation")).toBool());
    EXPECT_EQ(list.at(0).toMap().value(QStringLiteral("title")).toString(),
        QStringLiteral("Configure optional in-app updates"));
}

TEST(OnboardingGuide, StartsOnAFirstLaunchOnlyWithoutApps)
{
    GuideFixture fresh;
    EXPECT_EQ(fresh.guide->progress(), std::nullopt);
    // The argument is the number of apps already present; with none, the guide starts at add app
    // and stores that at once.
    fresh.guide->startIfNeeded(0);
    EXPECT_EQ(fresh.guide->progress(), running(Stage::addApp));
    EXPECT_EQ(fresh.guide->activeStage(), Stage::addApp);
    EXPECT_EQ(fresh.guide->actionIndex(), 0);
    EXPECT_EQ(fresh.stored(), running(Stage::addApp));
    ASSERT_EQ(fresh.recorder->progressCalls.size(), 1);
    // An empty previous value is how the recorder can tell a first start from a move between
    // stages.
    EXPECT_EQ(fresh.recorder->progressCalls.first().previous, std::nullopt);

    GuideFixture withApps;
    withApps.guide->startIfNeeded(2);
    // With apps present the guide is stored as ended without ever having run. That record makes
    // the later call with 0 apps do nothing, so the recorder still has a single call.
    const OnboardingProgress ended {Stage::addApp, std::nullopt, false, true, false};
    EXPECT_EQ(withApps.guide->progress(), ended);
    EXPECT_EQ(withApps.guide->activeStage(), std::nullopt);
    withApps.guide->startIfNeeded(0);
    EXPECT_EQ(withApps.stored(), ended);
    EXPECT_EQ(withApps.recorder->progressCalls.size(), 1);

    // Stored progress survives a restart; stored data that does not decode counts as a first launch.
    GuideFixture restarted(running(Stage::notes, QUuid::createUuid()));
    EXPECT_EQ(restarted.guide->activeStage(), Stage::notes);
    GuideFixture corrupt;
    // The object has only a stage, and 7 lies past the highest raw value, 6.
    corrupt.defaults->setValue(OnboardingProgressStore::standardKey(), QByteArray(R"({"stage":7})"));
    // The fixture's own model was built before this value was stored, so a second one is needed to
    // read it.
    OnboardingGuideViewModel reloaded(corrupt.defaults, OnboardingProgressStore::standardKey());
    EXPECT_EQ(reloaded.progress(), std::nullopt);
}

// The studio's snapshots: the selected app and the step on show, with and without the follow-route flag.
TEST(OnboardingGuide, FollowsTheStudioOnlyForItsOwnApp)
{
    // Two distinct apps, so a case can tell the guide's own app from another one the studio has
    // selected.
    const QUuid orbit = QUuid::createUuid();
    const QUuid comet = QUuid::createUuid();
    struct Case
    {
        const char *name;
        OnboardingProgress before;
        std::optional<QUuid> selected;
        StudioStep route;
        bool followRoute;
        // Expected both in memory and in storage. Where the guide has no app and is past add app,
        // it moves with the route but does not adopt the selected app.
        OnboardingProgress after;
    };
    const QList<Case> cases {
        {"no app selected at add app", running(Stage::addApp), std::nullopt, StudioStep::codeSigning, true,
            running(Stage::addApp)},
        {"an app chosen at add app, whatever the route", running(Stage::addApp), orbit, StudioStep::releaseNotes, false,
            running(Stage::build, orbit)},
        {"the app the guide came back with", running(Stage::addApp, orbit), orbit, StudioStep::xcodeScheme, false,
            running(Stage::addApp, orbit)},
        {"another app at add app", running(Stage::addApp, orbit), comet, StudioStep::xcodeScheme, false,
            running(Stage::build, comet)},
        {"another app's step", running(Stage::notes, orbit), comet, StudioStep::sparkle, true,
            running(Stage::notes, orbit)},
        {"its own app without following the route", running(Stage::notes, orbit), orbit, StudioStep::sparkle, false,
            running(Stage::notes, orbit)},
        {"its own app's next step", running(Stage::notes, orbit), orbit, StudioStep::sparkle, true,
            running(Stage::updates, orbit)},
        {"back to an earlier step", running(Stage::notes, orbit), orbit, StudioStep::codeSigning, true,
            running(Stage::signing, orbit)},
        {"the overview has no stage", running(Stage::notes, orbit), orbit, StudioStep::fullOverview, true,
            running(Stage::notes, orbit)},
        {"the summary has no stage", running(Stage::notes, orbit), orbit, StudioStep::distributionSuccess, true,
            running(Stage::notes, orbit)},
        {"a guide without an app follows any", running(Stage::build), comet, StudioStep::dmgPresentation, true,
            running(Stage::dmg)},
        {"an ended guide ignores the studio", {Stage::build, orbit, false, true, false}, orbit,
            StudioStep::sparkle, true, {Stage::build, orbit, false, true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GuideFixture fixture(c.before);
        // Moves off the first action where the stage has more than one, so that a reset to 0 can
        // be told from an index that was left alone. Add app has one action and stays at 0.
        fixture.guide->nextAction();
        const int indexBefore = fixture.guide->actionIndex();
        fixture.evaluate(c.selected, c.route, c.followRoute);
        EXPECT_EQ(fixture.guide->progress(), c.after);
        EXPECT_EQ(fixture.stored(), c.after);
        // The recorder is expected to hear of a snapshot only when the stage changes: notes to
        // updates gives one call, an ignored route gives none.
        const bool moved = c.after.stage != c.before.stage;
        EXPECT_EQ(fixture.recorder->progressCalls.size(), moved ? 1 : 0);
        // A new stage starts at its first action.
        EXPECT_EQ(fixture.guide->actionIndex(), moved ? 0 : indexBefore);
    }
}

TEST(OnboardingGuide, UseSelectedAppMovesOnOnlyAtAddApp)
{
    const QUuid orbit = QUuid::createUuid();
    GuideFixture atAddApp(running(Stage::addApp));
    atAddApp.guide->useSelectedApp(orbit);
    EXPECT_EQ(atAddApp.guide->progress(), running(Stage::build, orbit));

    GuideFixture atSigning(running(Stage::signing));
    // Past add app the call is ignored entirely: neither the stage nor the guide's empty app
    // changes.
    atSigning.guide->useSelectedApp(orbit);
    EXPECT_EQ(atSigning.guide->progress(), running(Stage::signing));
}

TEST(OnboardingGuide, NextAndBackStepThroughActionsAndAcrossStages)
{
    GuideFixture fixture(running(Stage::signing, QUuid::createUuid()));
    // Counts committed progress only. Moving between actions of one stage changes the index but
    // not the progress, so the signal stays silent until the stage itself changes.
    QSignalSpy progressed(fixture.guide.get(), &OnboardingGuideViewModel::progressChanged);
    fixture.guide->nextAction();
    fixture.guide->nextAction();
    // Signing has three actions, so two steps from 0 reach the last index, 2.
    EXPECT_EQ(fixture.guide->actionIndex(), 2);
    // At the stage's last action Next waits for the studio to move on.
    fixture.guide->nextAction();
    EXPECT_EQ(fixture.guide->actionIndex(), 2);
    EXPECT_EQ(fixture.guide->activeStage(), Stage::signing);
    EXPECT_EQ(progressed.count(), 0);

    fixture.guide->previousAction();
    fixture.guide->previousAction();
    EXPECT_EQ(fixture.guide->actionIndex(), 0);
    EXPECT_EQ(progressed.count(), 0);
    // Back at the first action goes to the previous stage's last action.
    fixture.guide->previousAction();
    EXPECT_EQ(fixture.guide->activeStage(), Stage::build);
    // Build has four actions, so its last one is index 3; the guide lands there and not at the
    // stage's start.
    EXPECT_EQ(fixture.guide->actionIndex(), 3);
    EXPECT_EQ(fixture.stored()->stage, Stage::build);
    EXPECT_EQ(progressed.count(), 1);
    // Going back reports no completed step.
    EXPECT_FALSE(fixture.recorder->progressCalls.last().abandoned);

    // A replay that started at build for an app has nowhere to go back to.
    GuideFixture replay(running(Stage::build, QUuid::createUuid(), true));
    // Add app lies before build, but the replay already has its app, so the step back is refused
    // and nothing is reported. The replay test below shows the opposite for a replay without an
    // app.
    replay.guide->previousAction();
    EXPECT_EQ(replay.guide->activeStage(), Stage::build);
    EXPECT_EQ(replay.guide->actionIndex(), 0);
    EXPECT_TRUE(replay.recorder->progressCalls.isEmpty());
    // At add app (one action) neither moves.
    GuideFixture addApp(running(Stage::addApp));
    addApp.guide->nextAction();
    addApp.guide->previousAction();
    EXPECT_EQ(addApp.guide->actionIndex(), 0);
    EXPECT_EQ(addApp.guide->activeStage(), Stage::addApp);
}

TEST(OnboardingGuide, CommittingTheSameStageKeepsTheAction)
{
    const QUuid orbit = QUuid::createUuid();
    GuideFixture fixture(running(Stage::notes, orbit));
    fixture.guide->nextAction();
    OnboardingProgress same = running(Stage::notes, orbit);
    // Committing an unchanged stage leaves the action index alone, so a repeated commit does not
    // throw the user back to the first action.
    fixture.guide->commit(same);
    EXPECT_EQ(fixture.guide->actionIndex(), 1);
    // The third argument forces the return to the first action even though the stage is the same.
    fixture.guide->commit(same, false, true);
    EXPECT_EQ(fixture.guide->actionIndex(), 0);
}

TEST(OnboardingGuide, SkipEndsAtTheStageAsAbandoned)
{
    const QUuid orbit = QUuid::createUuid();
    GuideFixture fixture(running(Stage::notes, orbit));
    // Works on a copy: the guide must still hold the running state when commit is called, because
    // that is what the recorder receives as the previous value.
    OnboardingProgress skipped = *fixture.guide->progress();
    skipped.complete();
    // The second argument marks the end as abandoned. The stage stays at notes, which records how
    // far the user got.
    fixture.guide->commit(skipped, true, false);
    EXPECT_EQ(fixture.stored(), (OnboardingProgress {Stage::notes, orbit, false, true, false}));
    EXPECT_EQ(fixture.guide->activeStage(), std::nullopt);
    ASSERT_EQ(fixture.recorder->progressCalls.size(), 1);
    EXPECT_TRUE(fixture.recorder->progressCalls.first().abandoned);
    EXPECT_EQ(fixture.recorder->progressCalls.first().previous, running(Stage::notes, orbit));
    // An ended guide does not start again by itself.
    fixture.guide->startIfNeeded(0);
    EXPECT_EQ(fixture.guide->activeStage(), std::nullopt);
}

TEST(OnboardingGuide, ReplayStartsAgainAndReportsHelp)
{
    const QUuid orbit = QUuid::createUuid();
    // Starts from an ended guide, which startIfNeeded would leave alone; replay is the way to run
    // it again.
    GuideFixture fixture(OnboardingProgress {Stage::build, orbit, false, true, false});
    // With an app given, add app has nothing left to do, so the replay begins at build.
    fixture.guide->replay(orbit);
    EXPECT_EQ(fixture.guide->progress(), running(Stage::build, orbit, true));
    EXPECT_EQ(fixture.recorder->helpTopics, QStringList {QStringLiteral("studio/onboarding")});
    ASSERT_EQ(fixture.recorder->progressCalls.size(), 1);
    EXPECT_TRUE(fixture.recorder->progressCalls.first().restarted);

    // A replay at the same stage still starts at its first action.
    fixture.guide->nextAction();
    // The stage is build before and after, so a plain commit would keep index 1; replay has to ask
    // for the first action explicitly.
    fixture.guide->replay(orbit);
    EXPECT_EQ(fixture.guide->actionIndex(), 0);

    // Without an app the replay has to begin at add app.
    fixture.guide->replay(std::nullopt);
    EXPECT_EQ(fixture.guide->progress(), running(Stage::addApp, std::nullopt, true));
    // A replay without an app can go back from build to add app.
    EXPECT_TRUE(running(Stage::build, std::nullopt, true).canGoBack());
}

TEST(OnboardingGuide, AReleaseOfItsAppEndsTheGuide)
{
    const QUuid orbit = QUuid::createUuid();
    const QUuid comet = QUuid::createUuid();
    GuideFixture fixture(running(Stage::signing, orbit));
    // A release of another app leaves the guide running where it was.
    fixture.guide->completeAfterRelease(comet);
    EXPECT_EQ(fixture.guide->activeStage(), Stage::signing);
    fixture.guide->completeAfterRelease(orbit);
    // The guide jumps from signing straight to distribute before ending, so a release made ahead
    // of the guide counts as finishing it and not as abandoning it.
    EXPECT_EQ(fixture.stored(), (OnboardingProgress {Stage::distribute, orbit, false, true, false}));
    ASSERT_EQ(fixture.recorder->progressCalls.size(), 1);
    EXPECT_FALSE(fixture.recorder->progressCalls.first().abandoned);
    // Once ended, nothing more.
    fixture.guide->completeAfterRelease(orbit);
    EXPECT_EQ(fixture.recorder->progressCalls.size(), 1);

    // A guide that follows no app ends with any release.
    GuideFixture noApp(running(Stage::addApp));
    noApp.guide->completeAfterRelease(comet);
    // The released app is not adopted: the stored progress still has none.
    EXPECT_EQ(noApp.stored(), (OnboardingProgress {Stage::distribute, std::nullopt, false, true, false}));
}

// The recorder's own rules turn the guide's commits into the set-up events.
TEST(OnboardingGuide, AWalkThroughSendsTheSetUpEvents)
{
    // Uses the real recorder over a client that keeps the events, where the other tests only look
    // at the calls made to the recorder.
    auto client = std::make_shared<RecordingClient>();
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    OnboardingGuideViewModel guide(defaults, OnboardingProgressStore::standardKey());
    // Set before startIfNeeded, because the start is reported as it is committed and would
    // otherwise be missing from the events.
    guide.setMonitoring(std::make_shared<MonitoringRecorder>(client, defaults));
    const QUuid orbit = QUuid::createUuid();
    guide.startIfNeeded(0);
    // Choosing an app at add app moves on even without following the route, and so completes that
    // step.
    guide.evaluate({orbit, StudioStep::xcodeScheme}, false);
    // From build on, the route has to be followed for the stage to change; arriving at signing
    // completes build.
    guide.evaluate({orbit, StudioStep::codeSigning}, true);
    OnboardingProgress skipped = *guide.progress();
    skipped.complete();
    guide.commit(skipped, true, false);
    // Four commits give four events in order: the start, add app to build, build to signing, and
    // the skip.
    EXPECT_EQ(client->names(),
        (QStringList {QStringLiteral("setup_started"), QStringLiteral("setup_step_completed"),
            QStringLiteral("setup_step_completed"), QStringLiteral("setup_abandoned")}));
    // A completed step is named after the stage being left, not the one entered: the move from add
    // app to build reports add_app.
    EXPECT_EQ(client->events.at(1).properties.value(QStringLiteral("setup_step")), QStringLiteral("add_app"));
    EXPECT_EQ(client->events.at(2).properties.value(QStringLiteral("setup_step")), QStringLiteral("build"));
    // The abandoned event names the stage the user was on when skipping.
    EXPECT_EQ(client->events.at(3).properties.value(QStringLiteral("setup_step")), QStringLiteral("signing"));
}
