/*
 * Drives the canvas controller through its properties and calls, and checks what it shows, stores
 * and sends on. The fixture connects it to a studio, a router and a pipeline manager; a test edits
 * the stored app or sets a property, then reads the controller's answer. Opened addresses land in
 * a recording workspace and the router's feature requests in a list, where they can be compared.
 * Other tests run a pipeline of their own, stop it or let it fail at a named stage, and read the
 * resulting state or the command bar's status.
 */
#include "CanvasTestSupport.h"
#include "PipelineTestSupport.h"
#include "StudioCanvasController.h"
#include "StudioCommandBarModel.h"
#include "StudioTestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Member order matters: members are destroyed in reverse, so the controller goes first, while the
// router, manager and stores it was given still exist.
struct CanvasFixture : ::testing::Test
{
    ScopedRecordingWorkspace recording;
    Studio studio;
    QTemporaryDir logFolder;
    std::unique_ptr<PipelineManager> pipeline;
    QStringList features;
    // The callback appends to features, which is declared above the router and so exists for as
    // long as the router can call it.
    StudioRouter router {[this](const QString &feature) { features.append(feature); }};
    StudioCanvasController canvas;

    void SetUp() override
    {
        // The manager works with a temporary directory owned by the fixture; QTemporaryDir removes
        // the folder after the manager is gone.
        PipelineEnvironment environment;
        environment.temporaryDirectory = logFolder.path();
        pipeline = std::make_unique<PipelineManager>(nullptr, environment);
        canvas.setProfileStore(studio.store.get());
        canvas.setPipelineManager(pipeline.get());
        canvas.setViewModel(studio.studio.get());
        canvas.setRouter(&router);
        show(studio.orbit);
    }

    // The studio's selection and the controller's app ID are set separately, so both are changed
    // here to keep them on the same app.
    void show(const ProjectProfile &profile)
    {
        studio.select(profile);
        canvas.setProfileID(profile.id.toString(QUuid::WithoutBraces));
    }
    // Starts from the stored copy rather than from studio.orbit, so earlier changes in the same
    // test are kept. studio.orbit itself stays as it was, and tests can compare against it.
    void edit(const std::function<void(ProjectProfile &)> &change)
    {
        ProjectProfile profile = studio.stored(studio.orbit.id);
        change(profile);
        studio.store->setSelectedProfile(profile);
    }
};

TEST_F(CanvasFixture, ShowsTheSelectedAppsStepScreenUnderTheHeader)
{
    EXPECT_EQ(canvas.content(), QStringLiteral("stepScreen"));
    EXPECT_TRUE(canvas.showsStepperHeader());
    EXPECT_EQ(canvas.profileValue().value(QStringLiteral("appName")), QStringLiteral("Orbit"));
    EXPECT_EQ(canvas.stepScreenName(), QStringLiteral("BuildStepView"));
    EXPECT_TRUE(canvas.stepScreenPadded());

    QSignalSpy changes(&canvas, &StudioCanvasController::stateChanged);
    // The success step has no screen of its own: the name becomes empty, yet the stepper header
    // stays.
    router.go(StudioStep::distributionSuccess);
    EXPECT_GE(changes.count(), 1);
    EXPECT_TRUE(canvas.stepScreenName().isEmpty());
    EXPECT_TRUE(canvas.showsStepperHeader());

    // From here each change outranks the one before without undoing it: the all-in-one mode
    // replaces the step screen, an invalid project replaces the overview, and a missing app
    // replaces everything.
    canvas.setProperty("isStudioUnifiedMode", true);
    EXPECT_EQ(canvas.content(), QStringLiteral("fullOverview"));
    EXPECT_FALSE(canvas.showsStepperHeader());
    canvas.setProperty("isProjectValid", false);
    EXPECT_EQ(canvas.content(), QStringLiteral("unlinkedProject"));
    canvas.setProfileID(QString());
    EXPECT_EQ(canvas.content(), QStringLiteral("emptyState"));
    EXPECT_TRUE(canvas.profileValue().isEmpty());
}

TEST_F(CanvasFixture, DismissingTheRunLeavesTheStudioOnTheDiskImageStepOrTheOverview)
{
    canvas.dismissPipelineRun();
    EXPECT_EQ(router.currentStep(), StudioStep::dmgPresentation);
    // Comparing the whole list also proves that the feature was asked for just once.
    EXPECT_EQ(features, QStringList {QStringLiteral("dmg_design")});

    canvas.setProperty("isStudioUnifiedMode", true);
    canvas.dismissPipelineRun();
    EXPECT_EQ(router.currentStep(), StudioStep::fullOverview);
}

TEST_F(CanvasFixture, DoneMarksTheStoredAppAsSetUpAndAsksForTheAllInOneMode)
{
    QSignalSpy unified(&canvas, &StudioCanvasController::switchToUnified);
    // The flag must start out false, or the check after closing the summary would prove nothing.
    ASSERT_FALSE(studio.stored(studio.orbit.id).hasCompletedInitialSetup);
    canvas.closeReleaseSummary();
    EXPECT_TRUE(studio.stored(studio.orbit.id).hasCompletedInitialSetup);
    EXPECT_EQ(unified.count(), 1);
    EXPECT_EQ(router.currentStep(), StudioStep::dmgPresentation);
}

TEST_F(CanvasFixture, TheWebsiteOpensOnlyForAWebAddress)
{
    // The refused address comes first: the exact list at the end then shows that only the https
    // address was ever opened.
    edit([](ProjectProfile &profile) { profile.webDeploy.siteURL = QStringLiteral("file:///etc/passwd"); });
    canvas.openPublishedWebsite();
    EXPECT_TRUE(recording.workspace->openedURLs.isEmpty());

    edit([](ProjectProfile &profile) { profile.webDeploy.siteURL = QStringLiteral("https://orbit.example.com"); });
    canvas.openPublishedWebsite();
    EXPECT_EQ(recording.workspace->openedURLs, QList<QUrl> {QUrl(QStringLiteral("https://orbit.example.com"))});
}

TEST_F(CanvasFixture, TheReleasesPageOfTheRepository)
{
    canvas.openGitHubReleasesPage();
    EXPECT_TRUE(recording.workspace->openedURLs.isEmpty());
    edit([](ProjectProfile &profile) { profile.githubRelease.repoOwnerAndName = QStringLiteral("jane/orbit"); });
    canvas.openGitHubReleasesPage();
    EXPECT_EQ(
        recording.workspace->openedURLs, QList<QUrl> {QUrl(QStringLiteral("https://github.com/jane/orbit/releases"))});
}

TEST_F(CanvasFixture, RelinkPointsTheAppAtTheProjectFoundAtTheChosenPlace)
{
    const QString moved = studio.sandbox.makeProject(QStringLiteral("OrbitMoved"));
    const QString folder = QFileInfo(moved).absolutePath();
    const QString emptyFolder = studio.sandbox.home.filePath(QStringLiteral("Empty"));
    QDir().mkpath(emptyFolder);

    // A folder without a project is refused and the stored path is left alone.
    EXPECT_FALSE(canvas.relinkProject(QUrl::fromLocalFile(emptyFolder)));
    EXPECT_EQ(studio.stored(studio.orbit.id).sourceProjectPath, studio.orbit.sourceProjectPath);

    // The folder is passed in, but the path of the project found inside it is stored. The app
    // keeps its ID and stays the active one.
    EXPECT_TRUE(canvas.relinkProject(QUrl::fromLocalFile(folder)));
    EXPECT_EQ(studio.stored(studio.orbit.id).sourceProjectPath, moved);
    EXPECT_EQ(studio.studio->activeProfileID(), studio.orbit.id);
}

TEST_F(CanvasFixture, ADropUsesTheFirstAddressOnlyAndHandsItOnLater)
{
    QSignalSpy added(&canvas, &StudioCanvasController::addXcodeProjectURL);
    EXPECT_FALSE(canvas.acceptProjectDrop({}));
    const QUrl first = QUrl::fromLocalFile(QStringLiteral("/tmp/A.xcodeproj"));
    EXPECT_TRUE(canvas.acceptProjectDrop({first, QUrl::fromLocalFile(QStringLiteral("/tmp/B.xcodeproj"))}));
    // Accepting the drop must not emit the signal within the call. It arrives once wait() runs the
    // event loop, and kHangGuardMs only limits how long a failing test hangs.
    EXPECT_EQ(added.count(), 0);
    ASSERT_TRUE(added.wait(kHangGuardMs));
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toUrl(), first);
}

TEST_F(CanvasFixture, NotesFromTheOverviewAreNotGeneratedInTheOnboardingPreview)
{
    canvas.setProperty("isOnboardingPreview", true);
    // Only this call looks at the preview flag. generateNotes() works in the preview too, so the
    // count goes 0, 1, 2 through the test.
    canvas.generateNotesUnlessPreview();
    EXPECT_EQ(studio.notes.count(), 0);
    canvas.generateNotes();
    EXPECT_EQ(studio.notes.count(), 1);
    canvas.setProperty("isOnboardingPreview", false);
    canvas.generateNotesUnlessPreview();
    EXPECT_EQ(studio.notes.count(), 2);
}

TEST_F(CanvasFixture, TheGuideTargetFollowsTheStageAndItsActions)
{
    // No actions are set yet, so the stage's default target is used.
    canvas.setProperty("guideStage", 2);
    EXPECT_EQ(canvas.guideScrollTargetID(), QStringLiteral("guide-signing-credentials"));
    // Action 1 picks the second entry of the list, and the target is named by that entry's
    // targetIndex, not its position: stage 2 with index 3 gives "guide-action-2-3".
    canvas.setProperty("guideAction", 1);
    canvas.setProperty("guideStageActions",
        QVariantList {QVariantMap {{QStringLiteral("targetIndex"), 0}, {QStringLiteral("isScreenContinuation"), false}},
            QVariantMap {{QStringLiteral("targetIndex"), 3}, {QStringLiteral("isScreenContinuation"), false}}});
    EXPECT_EQ(canvas.guideScrollTargetID(), QStringLiteral("guide-action-2-3"));
    // The task key is the target, the current step's number (1 here) and the app's ID in upper
    // case, joined by dashes.
    EXPECT_EQ(canvas.guideScrollTaskKey(),
        QStringLiteral("guide-action-2-3-1-") + studio.orbit.id.toString(QUuid::WithoutBraces).toUpper());
    // A negative stage means no stage, so the actions still set above no longer yield a target.
    canvas.setProperty("guideStage", -1);
    EXPECT_TRUE(canvas.guideScrollTargetID().isEmpty());
}

TEST(StudioPipelineState, ARunThatEndedCancelledIsNotAFailure)
{
    PipelineFixture f;
    // The engines call onHold when the run reaches the stage named in holdAt. Cancelling from
    // there stops the run at a known point, without timers.
    f.engines->holdAt = QStringLiteral("archive");
    f.engines->onHold = [&](const QString &) { f.manager->cancel(); };
    f.run();
    ASSERT_FALSE(f.manager->isRunning());
    const StudioPipelineState cancelled = StudioPipelineState::of(f.manager.get());
    EXPECT_TRUE(cancelled.isCancelled);
    EXPECT_FALSE(StudioCanvasRules::showsPipelineRun(f.profile, cancelled));

    // Stopped while the website is pushed, after the GitHub release went public: it says so, and is still stopped.
    PipelineFixture h;
    publishToWebsite(h);
    h.profile.githubRelease.enabled = true;
    h.profile.githubRelease.repoOwnerAndName = QStringLiteral("octo/orbit");
    h.engines->holdAt = QStringLiteral("deploy");
    h.engines->onHold = [&](const QString &) { h.manager->cancel(); };
    h.run();
    // The message is optional and is dereferenced next, so the test has to stop here if it is
    // missing.
    ASSERT_TRUE(h.manager->errorMessage());
    EXPECT_TRUE(h.manager->errorMessage()->endsWith(QStringLiteral("is already public, but the website update was "
                                                                   "stopped before it finished.")));
    // This run carries an error message and still counts as cancelled, so a message alone does not
    // make a run a failure.
    const StudioPipelineState stoppedAfterGitHub = StudioPipelineState::of(h.manager.get());
    EXPECT_TRUE(stoppedAfterGitHub.isCancelled);
    EXPECT_FALSE(StudioCanvasRules::showsPipelineRun(h.profile, stoppedAfterGitHub));

    // The counterpart: a stage that throws leaves a failed run, which stays on the canvas until it
    // is dismissed.
    PipelineFixture g;
    g.engines->failures.insert(
        QStringLiteral("archive"), std::make_exception_ptr(makeVellportError(QStringLiteral("Archive failed."))));
    g.run();
    const StudioPipelineState failed = StudioPipelineState::of(g.manager.get());
    EXPECT_FALSE(failed.isCancelled);
    EXPECT_TRUE(StudioCanvasRules::showsPipelineRun(g.profile, failed));
}

// The run view and the command bar name the version the run releases while it runs, whatever the editor proposes
// meanwhile; once the run has ended, the editor's.
TEST(StudioPipelineState, ARunIsShownWithItsOwnVersionWhileItRuns)
{
    StudioPipelineState pipeline;
    pipeline.activeReleaseVersion = QStringLiteral("1.4.0");
    // The run's version is already set but ignored, because nothing is running.
    EXPECT_EQ(pipeline.runVersion(QStringLiteral("1.4.1")), QStringLiteral("1.4.1"));
    pipeline.isRunning = true;
    EXPECT_EQ(pipeline.runVersion(QStringLiteral("1.4.1")), QStringLiteral("1.4.0"));
    // A run without a version of its own falls back to the one passed in.
    pipeline.activeReleaseVersion.reset();
    EXPECT_EQ(pipeline.runVersion(QStringLiteral("1.4.1")), QStringLiteral("1.4.1"));
}

TEST(StudioCommandBarModel, TheStatusLineFollowsTheRun)
{
    PipelineFixture f;
    // The manager and the store are declared before the bar, so they outlive the bar that points
    // to them.
    ProfileStore store(QList<ProjectProfile> {f.profile});
    StudioCommandBarModel bar;
    bar.setPipelineManager(f.manager.get());
    bar.setProfileStore(&store);
    bar.setProfileID(f.profile.id.toString(QUuid::WithoutBraces));
    bar.setTargetVersion(QStringLiteral("1.2.0"));
    bar.setReadiness({QStringLiteral("systemGreen"), QStringLiteral("Ready"), QStringLiteral("All set.")});
    EXPECT_EQ(bar.statusKind(), QStringLiteral("readiness"));
    EXPECT_FALSE(bar.isRunning());

    // Kinds are collected as they change, because "building" is over by the time run() returns.
    // Repeats in a row are dropped.
    QStringList seen;
    QObject::connect(&bar, &StudioCommandBarModel::statusChanged, [&] {
        if (seen.isEmpty() || seen.last() != bar.statusKind())
            seen.append(bar.statusKind());
    });
    f.engines->holdAt = QStringLiteral("archive");
    // Stops the run through the bar itself, which has to reach the manager it was given.
    f.engines->onHold = [&](const QString &) {
        EXPECT_TRUE(bar.isRunning());
        bar.stop();
    };
    f.run();
    EXPECT_TRUE(seen.contains(QStringLiteral("building")));
    // The bar files a cancelled run under the same kind as a failed one; only the text tells that
    // it was cancelled.
    EXPECT_EQ(bar.statusKind(), QStringLiteral("failedRun"));
    EXPECT_EQ(bar.statusText(), QStringLiteral("Release cancelled: Orbit"));

    // Resetting the manager clears the ended run, and the bar returns to readiness. Its text joins
    // the readiness title, the app's name and the target version: "Ready", "Orbit" and "1.2.0"
    // give "Ready: Orbit v1.2.0".
    f.manager->reset();
    EXPECT_EQ(bar.statusKind(), QStringLiteral("readiness"));
    EXPECT_EQ(bar.statusText(), QStringLiteral("Ready: Orbit v1.2.0"));
}

TEST_F(CanvasFixture, TheRepositoryOfTheAppsProjectComesFromItsOriginRemote)
{
    const QString folder = QFileInfo(*studio.orbit.sourceProjectPath).absolutePath();
    // Needs git on the path. Each command must finish before the next, as they share one QProcess
    // and a remote can only be added to an existing repository. Adding it writes configuration and
    // contacts no server.
    QProcess git;
    git.setWorkingDirectory(folder);
    git.start(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q")});
    ASSERT_TRUE(git.waitForFinished(kHangGuardMs));
    git.start(QStringLiteral("git"),
        {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
            QStringLiteral("git@github.com:jane/orbit.git")});
    ASSERT_TRUE(git.waitForFinished(kHangGuardMs));
    // The host and the ".git" ending are cut from the SSH form of the address, leaving owner and
    // name.
    EXPECT_EQ(
        canvas.autoDetectGitHubRepo(studio.orbit.id.toString(QUuid::WithoutBraces)), QStringLiteral("jane/orbit"));

    // Without a project path there is no folder to look in, and the answer is a null string, not
    // merely an empty one.
    edit([](ProjectProfile &profile) { profile.sourceProjectPath.reset(); });
    EXPECT_TRUE(canvas.autoDetectGitHubRepo(studio.orbit.id.toString(QUuid::WithoutBraces)).isNull());
}

} // namespace
