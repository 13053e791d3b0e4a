/*
 * Drives the main window's controller through its public calls, app-wide notices and router steps,
 * and checks the resulting window, studio, store and pipeline state. One fixture builds the whole
 * program around fakes: an in-memory store of two apps, a pipeline on fake release engines, and a
 * studio whose project reads, build lookups and site lookups are answered from fixture fields.
 * Controller, store and pipeline share one notification center, so a notice posted by a test takes
 * the same path as one posted by a run. Work is asynchronous: a test usually appears, settles,
 * acts, then delivers queued notices or waits before it checks. Tests that need to look inside a
 * review or release hold it with a manual clock or at the archive stage, and must release it
 * before settling.
 */
#include "AwaitTask.h"
#include "FakeReleaseEngines.h"
#include "MonitoringSettingsViewModel.h"
#include "QtPrinters.h"
#include "OnboardingSampleProfile.h"
#include "OnboardingTestSupport.h"
#include "ShellTestSupport.h"
#include "StudioInspectorController.h"
#include "StudioTestSupport.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The main window's controller over an in-memory store of two apps whose projects exist, a pipeline on release
// engines that answer at once (or hold), and a studio on fakes.
struct WindowFixture
{
    // Declared first because members are built in order and the engines' initializer already reads
    // the sandbox's home folder. It is also destroyed last, after everything that was given a path
    // inside it.
    StudioSandbox sandbox;
    // The store, pipeline and window get this as a plain pointer. Its place above them keeps it
    // alive until they are gone.
    AppNotificationCenter notifications;
    // Shared with the window, so a test can write a setting before the window reads it and load
    // afterwards what the window saved.
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    // The pipeline holds the same object, which lets a test choose where a run holds or fails
    // after construction and read the recorded engine calls afterwards.
    std::shared_ptr<FakeReleaseEngines> engines
        = std::make_shared<FakeReleaseEngines>(sandbox.home.filePath(QStringLiteral("work")));
    std::shared_ptr<FakeVersionManager> versions = std::make_shared<FakeVersionManager>();
    std::shared_ptr<RecordingGuides> guides = std::make_shared<RecordingGuides>();
    // What a project read returns, by path. The loaders look here when they are called, so a test
    // can add a project after the window exists; a path that is missing makes the read fail with a
    // 404 error.
    QHash<QString, XcodeProjectInfo> projects;
    // Paths both loaders were asked for, in order. A path is added before the lookup, so failed
    // reads are listed too.
    QStringList readProjects;
    // Counts the reviews that asked for the next allowed build. It goes up before the wait on the
    // gate, so a test can see that a review has arrived while it is still held.
    int reviews = 0;
    // When set, every review waits for the feed's answer until the test advances this clock.
    std::shared_ptr<ManualClock> reviewGate;
    // Website folder to site URL. A folder without an entry counts as one whose URL can't be
    // detected.
    QHash<QString, QString> siteURLs;
    // The apps as they were first put in the store. These copies don't follow later edits, which
    // makes them the baseline for "nothing changed" checks; use stored() for the current state.
    ProjectProfile orbit;
    ProjectProfile comet;
    std::unique_ptr<ProfileStore> store;
    std::unique_ptr<PipelineManager> pipeline;
    // Comes after the store and pipeline so that it is destroyed before them: its environment
    // holds both as plain pointers.
    std::unique_ptr<StudioInspectorController> window;

    // The guide's tool checks answer as the test scripts them.
    std::shared_ptr<ScriptedPrerequisiteChecker> prerequisites = std::make_shared<ScriptedPrerequisiteChecker>();

    // `adjust` changes the window's environment before the window is made.
    explicit WindowFixture(bool withApps = true,
        const std::function<void(StudioInspectorController::Environment &)> &adjust = {})
    {
        // The project is made on disk and its path goes into the profile. The path must be set,
        // since the project table below dereferences it.
        orbit = StudioSandbox::profile(QStringLiteral("Orbit"), sandbox.makeProject(QStringLiteral("Orbit")));
        // A published feed, so a review asks for the next allowed build.
        orbit.sparkle.appcastPath = sandbox.home.filePath(QStringLiteral("site/downloads/appcast.xml"));
        comet = StudioSandbox::profile(QStringLiteral("Comet"), sandbox.makeProject(QStringLiteral("Comet")));
        // Orbit offers two schemes, which is what gives it a scheme menu in the toolbar; Comet has
        // a single one.
        projects.insert(*orbit.sourceProjectPath, projectInfo({QStringLiteral("Orbit"), QStringLiteral("OrbitKit")}));
        projects.insert(*comet.sourceProjectPath, projectInfo({QStringLiteral("Comet")}));
        ProfileStoreEnvironment storeEnvironment;
        storeEnvironment.notifications = &notifications;
        storeEnvironment.homeDirectory = sandbox.home.path();
        // Without apps the store starts empty, yet orbit and comet still exist as values and their
        // projects can still be read.
        store = std::make_unique<ProfileStore>(
            withApps ? QList<ProjectProfile> {orbit, comet} : QList<ProjectProfile> {}, storeEnvironment);

        PipelineEnvironment pipelineEnvironment;
        pipelineEnvironment.engines = engines;
        pipelineEnvironment.sounds = std::make_shared<RecordingSounds>();
        pipelineEnvironment.notifications = &notifications;
        pipelineEnvironment.homeDirectory = sandbox.home.path();
        pipelineEnvironment.temporaryDirectory = sandbox.home.filePath(QStringLiteral("tmp"));
        QDir().mkpath(pipelineEnvironment.temporaryDirectory);
        pipeline = std::make_unique<PipelineManager>(nullptr, pipelineEnvironment);

        StudioEnvironment studio;
        studio.homeDirectory = sandbox.home.path();
        // The fixture keeps no handle on this clock, so the studio's time stands at 1000 for the
        // whole test. Reviews are held with a separate clock, reviewGate.
        studio.clock = std::make_shared<ManualClock>(1000);
        studio.versionManager = versions;
        studio.git = std::make_shared<FakeGit>();
        studio.iconResolver = std::make_shared<FakeIconResolver>();
        studio.guides = guides;
        studio.tips = std::make_shared<RecordingTips>();
        // The lambda refers to the fixture through this, as the ones below do, so a fixture must
        // stay where it was built. The error thrown for an unknown path ends up in the returned
        // task and surfaces where that task is awaited, not at the call.
        studio.loadProject = [this](QString path, CancellationToken) -> QCoro::Task<XcodeProjectInfo> {
            readProjects.append(path);
            if (!projects.contains(path))
                throw makeVellportError(QStringLiteral("No Xcode project or workspace found."), 404);
            co_return projects.value(path);
        };
        // Stands in for the question to the published feed and ignores which app is asked about.
        // Orbit reaches it because its profile has an appcast path.
        studio.nextAllowedBuild = [this](ProjectProfile) -> QCoro::Task<qint64> {
            ++reviews;
            // The gate is copied into the coroutine, so the clock outlives the wait even if the
            // test replaces or clears reviewGate meanwhile. With no gate set the answer comes at
            // once.
            if (std::shared_ptr<ManualClock> gate = reviewGate) {
                auto wait = gate->sleep(std::chrono::seconds(1));
                co_await wait;
            }
            co_return 1;
        };
        // Succeeds without running a tool, so a review doesn't depend on what is installed on the
        // machine.
        studio.validateXcode = []() -> QCoro::Task<void> { co_return; };

        StudioInspectorController::Environment environment;
        environment.profileStore = store.get();
        environment.pipelineManager = pipeline.get();
        environment.defaults = defaults;
        environment.notifications = &notifications;
        environment.studio = studio;
        environment.homeDirectory = sandbox.home.path();
        // The window's own reader, used when an app is added. It shares the table and the list of
        // paths with the studio's reader, so a check on readProjects covers both.
        environment.loadProject = [this](QString path) -> QCoro::Task<XcodeProjectInfo> {
            readProjects.append(path);
            if (!projects.contains(path))
                throw makeVellportError(QStringLiteral("No Xcode project or workspace found."), 404);
            co_return projects.value(path);
        };
        environment.detectSiteURL = [this](const QString &folder) -> std::optional<QString> {
            return siteURLs.contains(folder) ? std::optional<QString>(siteURLs.value(folder)) : std::nullopt;
        };
        environment.prerequisiteChecker = prerequisites;
        // Runs after every default is in place and just before the window is built, so a change
        // here wins. It can also make the constructor throw, as when a store that saves to disk is
        // put in for the preview.
        if (adjust)
            adjust(environment);
        window = std::make_unique<StudioInspectorController>(environment);
    }

    StudioViewModel &studio() const { return *window->viewModel(); }
    // QUuid writes lower-case digits here. Tests that want to show that an id's case doesn't
    // matter upper-case it themselves.
    QString id(const ProjectProfile &profile) const { return profile.id.toString(QUuid::WithoutBraces); }
    // Reads a fresh copy from the store each time. An id the store doesn't have gives a default
    // profile, so a comparison with an expected app fails instead of reading something invalid.
    ProjectProfile stored(const QUuid &profileID) const
    {
        for (const ProjectProfile &profile : store->profiles())
            if (profile.id == profileID)
                return profile;
        return {};
    }
    // Posts and then waits for the window to come to rest. While a review is held at the gate this
    // would wait for something that can't end; post on notifications directly and call
    // deliverPostedNotices() instead.
    void post(const QString &name, const QVariant &object = {}, const QVariantMap &userInfo = {})
    {
        notifications.post(name, object, userInfo);
        deliverNotices();
    }
    // App-wide notices arrive in a later turn of the event loop.
    void deliverNotices()
    {
        deliverPostedNotices();
        settle();
    }
    // Only the notices, for a test that holds work the window started (settling would wait for it in vain).
    void deliverPostedNotices()
    {
        // Sends only queued calls, the event type Qt uses for queued signals and slots, and leaves
        // other events such as deferred deletions alone. The repeated passes give calls queued by
        // an earlier pass their turn.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    // Lets the work the window started end (scheme scans, reviews, refreshes).
    void settle()
    {
        // Watches scheme loading and the release review, not the pipeline. A test that starts a
        // release has to wait for isRunning() itself.
        waitUntil([this] { return !studio().isLoadingSchemes() && !window->isPreparingRelease(); });
    }
    // The window shown and settled, then Ship pressed for the selected app: its review ran.
    void shipAndReview()
    {
        // The first settle lets the app's schemes load before the review begins, and the second
        // lets the review finish. Don't set reviewGate before calling this, or the second one has
        // nothing to end it.
        window->handleAppear();
        settle();
        window->shipSelectedProfile();
        settle();
    }
    // A release that stays in its archive stage until it is stopped.
    void startHeldRelease()
    {
        // The callback writes to this local, so it is taken off again below before the function
        // returns; left in place, a later hold would write to a dead variable.
        bool held = false;
        engines->holdAt = QStringLiteral("archive");
        engines->onHold = [&](const QString &) { held = true; };
        // Starts the pipeline directly, without a review or the window's sheet, for tests that
        // just need a release to be running. On return the run has reached the archive stage, so
        // isRunning() holds.
        pipeline->start(*orbit.sourceProjectPath, AppSourceSelection::workingCopy(), QStringLiteral("Orbit"),
            QStringLiteral("1.0"), 2, QString(), orbit);
        waitUntil([&] { return held; });
        engines->onHold = {};
    }
    void stopRelease()
    {
        // Cancelling only asks the run to stop. Waiting for the end keeps the next step of a test,
        // or the fixture's destruction, from meeting a run that is still winding down.
        pipeline->cancel();
        waitUntil([this] { return !pipeline->isRunning(); });
    }
};

ReleaseManifest manifest(const QString &appName, const QString &version, const QString &build)
{
    ReleaseManifest release;
    release.appName = appName;
    release.version = version;
    release.buildNumber = build;
    // The same date for every manifest, so two of them differ only in the name, version and build
    // a test passes.
    release.releaseDate = 800000000;
    return release;
}

} // namespace

// MARK: Unified mode and layout

TEST(MainWindowState, UnifiedModeFollowsTheAppsChoiceItsSetUpOrTheStoredSetting)
{
    // With no app to ask, the stored setting alone decides: off while it is missing, on once it is
    // true, even before the window has appeared.
    WindowFixture empty(false);
    EXPECT_FALSE(empty.window->isStudioUnifiedMode());
    empty.defaults->setValue(StudioInspectorController::allInOneKey(), true);
    EXPECT_TRUE(empty.window->isStudioUnifiedMode());
    empty.window->handleAppear();
    EXPECT_TRUE(empty.window->isInspectorVisible());

    WindowFixture fixture;
    fixture.defaults->setValue(StudioInspectorController::allInOneKey(), true);
    EXPECT_FALSE(fixture.window->isStudioUnifiedMode()); // Orbit is not set up
    // A recorded release is what makes Orbit count as set up. The stored setting was true all
    // along, so the change of mode below comes from the release history.
    ProjectProfile released = fixture.orbit;
    released.setReleases({manifest(QStringLiteral("Orbit"), QStringLiteral("1.0"), QStringLiteral("1"))});
    fixture.store->setSelectedProfile(released);
    EXPECT_TRUE(fixture.window->isStudioUnifiedMode());
    EXPECT_TRUE(fixture.window->isInspectorVisible()); // the reaction shows the column

    // The guided switch decides for this app and stores false; another app follows its own set-up.
    fixture.window->showGuidedSteps();
    EXPECT_FALSE(fixture.window->isStudioUnifiedMode());
    EXPECT_FALSE(fixture.window->isAllInOne());
    EXPECT_FALSE(fixture.window->isInspectorVisible());
    EXPECT_EQ(fixture.window->router()->currentStep(), StudioStep::xcodeScheme);
    // Comet has no release either, so its unified mode can only come from the explicit switch. The
    // switch also turns the stored setting back on.
    fixture.store->setSelectedProfileID(fixture.comet.id);
    fixture.window->switchToUnifiedMode();
    EXPECT_TRUE(fixture.window->isAllInOne());
    EXPECT_TRUE(fixture.window->isStudioUnifiedMode());
    // Orbit now has a release and the stored setting is true, which together gave unified mode
    // before. It stays guided because the choice made for it above is kept per app and outranks
    // both.
    fixture.store->setSelectedProfileID(fixture.orbit.id);
    EXPECT_FALSE(fixture.window->isStudioUnifiedMode());
}

TEST(MainWindowState, TheListSignatureNamesIdentityNamePathAndWebsiteFolder)
{
    // Each app becomes one string of four parts joined by bars. With the path removed its part
    // stays as an empty slot, so Comet reads as its upper-case id, then "|Comet||~/site"; the
    // folder is given as stored, with the tilde unexpanded.
    WindowFixture fixture;
    ProjectProfile unlinked = fixture.comet;
    unlinked.sourceProjectPath.reset();
    unlinked.webDeploy.websiteRepoPath = QStringLiteral("~/site");
    fixture.store->setSelectedProfile(unlinked);
    const QStringList signature = fixture.window->profileListSignature();
    // Stops the test here if an app is missing, because the next check indexes the second entry.
    ASSERT_EQ(signature.size(), 2);
    EXPECT_EQ(
        signature[1], fixture.comet.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("|Comet||~/site"));
}

TEST(MainWindowState, TheSidebarHandleStaysBetween200And280Points)
{
    // The drag takes the wanted width itself, not a distance, and the result is held to the range:
    // 600 gives 280, 50 gives 200, and 230 is kept as it is.
    WindowFixture fixture;
    EXPECT_EQ(fixture.window->sidebarWidthAccessibilityValue(), QStringLiteral("240 points"));
    fixture.window->dragSidebarHandle(600);
    EXPECT_EQ(fixture.window->sidebarWidth(), 280);
    fixture.window->dragSidebarHandle(50);
    EXPECT_EQ(fixture.window->sidebarWidth(), 200);
    fixture.window->dragSidebarHandle(230);
    EXPECT_EQ(fixture.window->sidebarWidth(), 230);
    // Keyboard-style steps obey the same limits. Starting 5 points from an edge, one step in
    // either direction lands exactly on it: 275 goes to 280 and, below, 205 goes to 200.
    fixture.window->dragSidebarHandle(275);
    fixture.window->adjustSidebarWidth(1);
    EXPECT_EQ(fixture.window->sidebarWidth(), 280);
    fixture.window->dragSidebarHandle(205);
    fixture.window->adjustSidebarWidth(-1);
    EXPECT_EQ(fixture.window->sidebarWidth(), 200);
    // A fractional width is cut, not rounded, in the spoken value: 263.7 reads as 263 points.
    // Hiding and showing the sidebar in between must bring the same width back.
    fixture.window->dragSidebarHandle(263.7);
    fixture.window->toggleSidebar();
    fixture.window->toggleSidebar();
    EXPECT_EQ(fixture.window->sidebarWidthAccessibilityValue(), QStringLiteral("263 points"));
}

TEST(MainWindowState, MenuTogglesFlipTheirPanelsAndTheHelpTextsFollow)
{
    // A new window shows the sidebar and hides the inspector, so the first help texts read Hide
    // and Show. One round of toggles flips each panel, and each text with it.
    WindowFixture fixture;
    EXPECT_EQ(fixture.window->sidebarToggleHelp(), QStringLiteral("Hide Apps Sidebar (Ctrl+Alt+S)"));
    EXPECT_EQ(fixture.window->inspectorToggleHelp(), QStringLiteral("Show Release Inspector (Ctrl+0)"));
    EXPECT_EQ(fixture.window->settingsHelp(), QStringLiteral("Vellport Settings (Ctrl+,)"));
    // The menu reaches the window through app-wide notices, so these take effect only once the
    // queued calls are delivered, which post() does.
    fixture.post(AppNotificationName::toggleSidebar);
    fixture.post(AppNotificationName::toggleInspector);
    fixture.post(AppNotificationName::toggleConsole);
    EXPECT_FALSE(fixture.window->isSidebarVisible());
    EXPECT_TRUE(fixture.window->isInspectorVisible());
    EXPECT_TRUE(fixture.window->isConsoleExpanded());
    EXPECT_EQ(fixture.window->sidebarToggleHelp(), QStringLiteral("Show Apps Sidebar (Ctrl+Alt+S)"));
    EXPECT_EQ(fixture.window->inspectorToggleHelp(), QStringLiteral("Hide Release Inspector (Ctrl+0)"));

    // The studio's own console request is followed only when it differs.
    QSignalSpy toggled(fixture.window.get(), &StudioInspectorController::panelToggled);
    // The console is already open from the toggle above, so this request matches the current state
    // and must stay silent; the next one differs and is reported once. Without that check the
    // studio and window could keep echoing each other's changes.
    fixture.studio().setConsoleExpanded(true);
    EXPECT_EQ(toggled.count(), 0);
    fixture.studio().setConsoleExpanded(false);
    EXPECT_FALSE(fixture.window->isConsoleExpanded());
    EXPECT_EQ(toggled.count(), 1);

    // The window opens no file panel itself. It emits a request for the view to act on, which is
    // why the test can count signals.
    QSignalSpy panel(fixture.window.get(), &StudioInspectorController::addAppPanelRequested);
    fixture.post(AppNotificationName::showAddApp);
    EXPECT_EQ(panel.count(), 1);
    fixture.post(AppNotificationName::openDeveloperIDGuide);
    EXPECT_TRUE(fixture.guides->calls.contains(QStringLiteral("showDeveloperID")));
}

// MARK: Toolbar

TEST(MainWindowToolbar, TitleAndSchemeControlFollowTheLoadedApp)
{
    WindowFixture empty(false);
    EXPECT_EQ(empty.window->toolbarTitle(), QStringLiteral("Vellport Studio"));
    EXPECT_EQ(empty.window->schemeControl(), QStringLiteral("none"));

    WindowFixture fixture;
    EXPECT_EQ(fixture.window->toolbarTitle(), QStringLiteral("Orbit"));
    // The title comes from the store and is right at once, while the scheme control has to wait
    // until the project has been read.
    EXPECT_EQ(fixture.window->schemeControl(), QStringLiteral("none")); // not loaded yet
    fixture.window->handleAppear();
    fixture.settle();
    EXPECT_EQ(fixture.window->schemeControl(), QStringLiteral("menu"));
    const QVariantList items = fixture.window->schemeItems();
    // Orbit's two schemes, with the one named like the app as the current choice. The assertion
    // protects the index below.
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0].toMap().value(QStringLiteral("isCurrent")).toBool());
    EXPECT_EQ(fixture.window->schemeHelp(), QStringLiteral("Build scheme: Orbit"));

    // A choice has to reach two places: the studio, which shows it, and the stored profile, which
    // keeps it for the next load.
    fixture.studio().selectScheme(fixture.id(fixture.orbit), QStringLiteral("OrbitKit"));
    EXPECT_EQ(fixture.studio().selectedScheme(), QStringLiteral("OrbitKit"));
    EXPECT_EQ(fixture.stored(fixture.orbit.id).selectedScheme, QStringLiteral("OrbitKit"));
    // A choice for an app that is no longer the selected one changes nothing.
    fixture.store->setSelectedProfileID(fixture.comet.id);
    // The id passed with the choice guards against a menu that was opened before the selection
    // moved. Comet is selected now, so the late choice for Orbit is dropped and its stored scheme
    // remains OrbitKit.
    fixture.studio().selectScheme(fixture.id(fixture.orbit), QStringLiteral("Orbit"));
    EXPECT_EQ(fixture.stored(fixture.orbit.id).selectedScheme, QStringLiteral("OrbitKit"));
}

TEST(MainWindowToolbar, AnUnlinkedAppShowsItsStoredSchemeUnlessItIsTheAppName)
{
    WindowFixture fixture;
    // Without a project path there are no schemes to list, so the toolbar falls back on the stored
    // name as plain text.
    ProjectProfile unlinked = fixture.orbit;
    unlinked.sourceProjectPath.reset();
    unlinked.appName = QStringLiteral("Demo");
    unlinked.selectedScheme = QStringLiteral("Beta");
    fixture.store->setSelectedProfile(unlinked);
    fixture.window->handleAppear();
    fixture.settle();
    EXPECT_EQ(fixture.window->schemeControl(), QStringLiteral("text"));
    EXPECT_EQ(fixture.window->schemeLabel(), QStringLiteral("Beta"));
    // Now the scheme and the app are both called Demo, so showing it would only repeat the title.
    // The control follows the store directly; no settling is needed in between.
    unlinked.selectedScheme = QStringLiteral("Demo");
    fixture.store->setSelectedProfile(unlinked);
    EXPECT_EQ(fixture.window->schemeControl(), QStringLiteral("none"));
}

// MARK: Change reactions

TEST(MainWindowReactions, SelectingAnotherAppResetsThePipelineLoadsItAndLeavesTheSummary)
{
    WindowFixture fixture;
    fixture.window->handleAppear();
    fixture.settle();
    // The summary belongs to the app that was released, so it can't stay up for another one and
    // the window returns to the first step.
    fixture.window->router()->setCurrentStep(StudioStep::distributionSuccess);
    fixture.store->setSelectedProfileID(fixture.comet.id);
    fixture.settle();
    EXPECT_EQ(fixture.window->router()->currentStep(), StudioStep::xcodeScheme);
    EXPECT_EQ(fixture.studio().activeProfileID(), fixture.comet.id);

    // An ordinary step means the same for each app, so it survives the switch. Only the summary is
    // left.
    fixture.window->router()->setCurrentStep(StudioStep::codeSigning);
    fixture.store->setSelectedProfileID(fixture.orbit.id);
    EXPECT_EQ(fixture.window->router()->currentStep(), StudioStep::codeSigning);
}

TEST(MainWindowReactions, EditorChangesAreTheActiveAppsDraft)
{
    WindowFixture fixture;
    fixture.window->handleAppear();
    fixture.settle();
    // The same editor object serves both apps, which is why this pointer stays usable across the
    // switches. What it shows is saved as the draft of the app being left and loaded again when
    // that app returns.
    ReleaseNotesViewModel *editor = fixture.studio().releaseNotesVM();
    editor->setTargetVersion(QStringLiteral("2.0.0"));
    editor->setTargetBuild(77);
    editor->setReleaseNotesText(QStringLiteral("# Big\n"));
    // Loading Comet fills the editor with Comet's values. If those changes were credited to Orbit,
    // the values checked at the end would be lost.
    fixture.store->setSelectedProfileID(fixture.comet.id);
    fixture.settle();
    fixture.store->setSelectedProfileID(fixture.orbit.id);
    fixture.settle();
    EXPECT_EQ(editor->targetVersion(), QStringLiteral("2.0.0"));
    EXPECT_EQ(editor->targetBuild(), 77);
    EXPECT_EQ(editor->releaseNotesText(), QStringLiteral("# Big\n"));
}

// MARK: The release review

TEST(MainWindowRelease, ShippingTwiceQuicklyStartsOneReview)
{
    WindowFixture fixture;
    fixture.window->handleAppear();
    fixture.settle();
    // Set after the window has settled, so that what is held is the review started by the next
    // line.
    fixture.reviewGate = std::make_shared<ManualClock>();
    fixture.window->shipSelectedProfile();
    // The flag and the sheet are up before any asynchronous work has answered. That immediate
    // state is what lets the requests below be recognised as repeats.
    EXPECT_TRUE(fixture.window->isPreparingRelease());
    EXPECT_TRUE(fixture.window->showingPreFlightSheet());
    EXPECT_TRUE(fixture.window->tipsSuppressed());
    EXPECT_EQ(fixture.window->preFlightSheetContent(), QStringLiteral("review"));
    fixture.window->shipSelectedProfile();
    // Posted without the helper's settling, since the review is held at the gate and would not
    // end.
    fixture.notifications.post(AppNotificationName::triggerActiveRelease, {}, {});
    fixture.deliverPostedNotices();
    // Once the count has risen the review is asleep on the gate's clock, so advancing it by the
    // one second it asked for wakes it.
    ASSERT_TRUE(waitUntil([&] { return fixture.reviews >= 1; }));
    fixture.reviewGate->advance(1);
    fixture.settle();
    // Three requests were made: two button presses and one menu notice. A single review ran, and
    // its result belongs to Orbit.
    EXPECT_EQ(fixture.reviews, 1);
    EXPECT_FALSE(fixture.window->isPreparingRelease());
    EXPECT_FALSE(fixture.window->preFlightPreparationError().has_value());
    ASSERT_TRUE(fixture.window->preFlightCheck().has_value());
    EXPECT_EQ(fixture.window->preFlightCheck()->profileID, fixture.orbit.id);
}

TEST(MainWindowRelease, AnotherAppSelectedDuringTheReviewEndsWithItsMessage)
{
    WindowFixture fixture;
    fixture.window->handleAppear();
    fixture.settle();
    fixture.reviewGate = std::make_shared<ManualClock>();
    // Names the app explicitly, so the window can tell after the wait that the selection no longer
    // matches the app under review.
    fixture.window->requestShipRelease(fixture.id(fixture.orbit));
    waitUntil([&] { return fixture.reviews == 1; });
    // Changes the selection while the review is asleep, then lets it finish. The result was worked
    // out for Orbit and must not be offered for Comet, so the sheet turns to its unavailable form.
    fixture.store->setSelectedProfileID(fixture.comet.id);
    fixture.reviewGate->advance(1);
    fixture.settle();
    EXPECT_EQ(fixture.window->preFlightPreparationError(), StudioInspectorController::selectionChangedMessage);
    EXPECT_EQ(fixture.window->preFlightSheetContent(), QStringLiteral("unavailable"));
    ASSERT_TRUE(fixture.window->preFlightCheck().has_value());
    // Closing keeps the message until the next review starts.
    fixture.window->setShowingPreFlightSheet(false);
    EXPECT_TRUE(fixture.window->preFlightPreparationError().has_value());
    // Checked without a turn of the event loop: the old message goes when the next review starts,
    // not when it ends.
    fixture.window->shipSelectedProfile();
    EXPECT_FALSE(fixture.window->preFlightPreparationError().has_value());
}

TEST(MainWindowRelease, ClosingTheSheetStopsThePreparation)
{
    WindowFixture fixture;
    fixture.window->handleAppear();
    fixture.settle();
    fixture.reviewGate = std::make_shared<ManualClock>();
    fixture.window->shipSelectedProfile();
    // The press on Ship and the dismissal follow each other directly, so the preparation is
    // stopped while it is still under way. The flag has to fall at once, without waiting for the
    // held answer.
    fixture.window->preFlightDismiss();
    EXPECT_FALSE(fixture.window->isPreparingRelease());
    // Lets the answer arrive late, after the sheet is gone. A late result must neither bring the
    // sheet back nor leave an error behind.
    fixture.reviewGate->advance(1);
    EXPECT_FALSE(fixture.window->showingPreFlightSheet());
    fixture.settle();
    // The review that still ran applied nothing of its own to the window.
    EXPECT_FALSE(fixture.window->preFlightPreparationError().has_value());
    EXPECT_FALSE(fixture.window->preparationTask().has_value());
}

TEST(MainWindowRelease, ShipActiveReleaseConfirmsAnOpenSheetOnlyWithoutBlockers)
{
    WindowFixture fixture;
    fixture.shipAndReview();
    ASSERT_TRUE(fixture.window->showingPreFlightSheet());
    // Works on a copy of the real check, so everything in it except the added item is what the
    // review produced.
    ReleasePreFlightCheck blocked = *fixture.studio().preFlightCheck();
    ReleasePreFlightCheck::Item blocker;
    blocker.status = ReleasePreFlightStatus::blocker;
    blocked.items.append(blocker);
    fixture.studio().setPreFlightCheck(blocked);
    // The menu command acts as the sheet's confirm button while the sheet is open. A blocker makes
    // it do nothing: the sheet stays and no run starts.
    fixture.post(AppNotificationName::triggerActiveRelease);
    EXPECT_TRUE(fixture.window->showingPreFlightSheet());
    EXPECT_FALSE(fixture.pipeline->isRunning());

    // Takes the added blocker off again, which restores the check as the review left it. The same
    // command now goes through.
    blocked.items.removeLast();
    fixture.studio().setPreFlightCheck(blocked);
    // Holding at the archive stage keeps the run alive long enough to be seen and to test a
    // further request against it.
    fixture.engines->holdAt = QStringLiteral("archive");
    fixture.post(AppNotificationName::triggerActiveRelease);
    EXPECT_FALSE(fixture.window->showingPreFlightSheet());
    waitUntil([&] { return fixture.pipeline->isRunning(); });
    EXPECT_TRUE(fixture.pipeline->isRunning());
    // While it runs, a ship request does nothing at all.
    fixture.post(AppNotificationName::triggerActiveRelease);
    EXPECT_FALSE(fixture.window->showingPreFlightSheet());
    fixture.stopRelease();
}

TEST(MainWindowRelease, ARefusedStartKeepsTheSheetWithItsReason)
{
    WindowFixture fixture;
    fixture.shipAndReview();
    ASSERT_TRUE(fixture.window->showingPreFlightSheet());
    ReleasePreFlightCheck another = *fixture.studio().preFlightCheck();
    // A fresh id can't match any app in the store, so the check no longer belongs to the app being
    // shipped and the studio refuses the start.
    another.profileID = QUuid::createUuid();
    fixture.studio().setPreFlightCheck(another);
    fixture.window->preFlightShipAnyway(fixture.id(fixture.orbit));
    // The sheet stays with the studio's reason instead of closing on nothing.
    EXPECT_TRUE(fixture.window->showingPreFlightSheet());
    // Compares only the opening sentence, so the rest of the message can change without breaking
    // this test.
    EXPECT_TRUE(fixture.studio().startReleaseError().startsWith(
        QStringLiteral("This release check was made for another app.")));
    EXPECT_FALSE(fixture.pipeline->isRunning());

    // A start that goes ahead closes it and clears the reason.
    another.profileID = fixture.orbit.id;
    fixture.studio().setPreFlightCheck(another);
    fixture.engines->holdAt = QStringLiteral("archive");
    // The same call as above with a check that matches. The sheet closes and the reason is cleared
    // right away, before the pipeline is seen running.
    fixture.window->preFlightShipAnyway(fixture.id(fixture.orbit));
    EXPECT_FALSE(fixture.window->showingPreFlightSheet());
    EXPECT_TRUE(fixture.studio().startReleaseError().isEmpty());
    waitUntil([&] { return fixture.pipeline->isRunning(); });
    fixture.stopRelease();
}

// The sheet's website commit is the studio's: it runs as a website recovery and answers through the change review.
TEST(MainWindowRelease, TheSheetsWebsiteCommitRunsTheStudiosCommit)
{
    WindowFixture fixture;
    fixture.window->handleAppear();
    fixture.settle();
    // Keeps the flag's value at each change signal. The order matters as much as the count: true
    // then false shows that the commit began and also ended.
    QList<bool> recovery;
    QObject::connect(&fixture.studio(), &StudioViewModel::isWebsiteRecoveryRunningChanged,
        [&] { recovery.append(fixture.studio().isWebsiteRecoveryRunning()); });

    // An app that is gone commits nothing.
    fixture.window->preFlightCommitWebsite(QUuid::createUuid().toString());
    EXPECT_TRUE(recovery.isEmpty());

    fixture.window->preFlightCommitWebsite(fixture.id(fixture.orbit));
    // Waits for the second change, so both the start and the end of the recovery are in. A refusal
    // still has to end it, or the sheet would look busy for good.
    ASSERT_TRUE(waitUntil([&] { return recovery.size() == 2; }));
    EXPECT_EQ(recovery, (QList<bool> {true, false}));
    // Nothing was reviewed, so the commit refuses with the review's sentence.
    EXPECT_EQ(fixture.studio().websiteChangeReview()->error(),
        QStringLiteral("Review the website changes before committing them."));
}

TEST(MainWindowRelease, TheAutomaticBuildFixSavesTheBuildThenShips)
{
    WindowFixture fixture;
    fixture.shipAndReview();
    // Keeps the release started by the fix in its first stage, where it can be observed and then
    // stopped.
    fixture.engines->holdAt = QStringLiteral("archive");
    fixture.window->preFlightAutoFixBuild(fixture.id(fixture.orbit), 58);
    EXPECT_FALSE(fixture.window->showingPreFlightSheet());
    // Build 58 has to be in both the editor and Orbit's draft. The draft is what gets loaded again
    // later, so setting the editor alone would lose the number on a switch of apps.
    EXPECT_EQ(fixture.studio().releaseNotesVM()->targetBuild(), 58);
    EXPECT_EQ(fixture.studio().drafts().value(fixture.orbit.id).targetBuild, 58);
    waitUntil([&] { return fixture.pipeline->isRunning(); });
    fixture.stopRelease();
}

TEST(MainWindowRelease, AStepOfTheSheetOpensInGuidedMode)
{
    WindowFixture fixture;
    // Both sources of unified mode are turned on, the stored setting and the app's own choice.
    // Going to a step has to override both, since single steps are shown in guided mode.
    fixture.defaults->setValue(StudioInspectorController::allInOneKey(), true);
    fixture.window->switchToUnifiedMode();
    fixture.window->shipSelectedProfile();
    fixture.window->preFlightGoToStep(fixture.id(fixture.orbit), rawValue(StudioStep::releaseNotes));
    EXPECT_FALSE(fixture.window->showingPreFlightSheet());
    EXPECT_FALSE(fixture.window->isAllInOne());
    EXPECT_FALSE(fixture.window->isStudioUnifiedMode());
    EXPECT_EQ(fixture.window->router()->currentStep(), StudioStep::releaseNotes);
}

TEST(MainWindowRelease, ALocalTestBuildStartsFromTheWorkingCopyWithoutPublishing)
{
    WindowFixture fixture;
    fixture.window->handleAppear();
    fixture.settle();
    // A test build has a check and sheet of its own, separate from the release review. The build
    // is started from that sheet below.
    fixture.window->runLocalTestCheck();
    waitUntil([&] { return fixture.studio().showingLocalTestSheet(); });
    ASSERT_TRUE(fixture.studio().localTestCheck().has_value());
    fixture.window->localTestBuild(fixture.id(fixture.orbit));
    EXPECT_FALSE(fixture.studio().showingLocalTestSheet());
    // Both conditions are needed. Right after the request the pipeline may not have started yet,
    // and "not running" alone would then pass before anything was built.
    waitUntil(
        [&] { return !fixture.pipeline->isRunning() && fixture.engines->calls.contains(QStringLiteral("archive")); });
    // Archiving without notarizing is what tells a local build from a release in the engines'
    // record.
    EXPECT_FALSE(fixture.engines->calls.contains(QStringLiteral("notarize")));
    // The stored app keeps its settings.
    EXPECT_EQ(fixture.stored(fixture.orbit.id).notarization, fixture.orbit.notarization);
    EXPECT_EQ(fixture.stored(fixture.orbit.id).sparkle, fixture.orbit.sparkle);
    EXPECT_EQ(fixture.stored(fixture.orbit.id).webDeploy, fixture.orbit.webDeploy);
}

// After a release the editor stands at the next version and build; a test build then packages that version
// without taking it: the editor, the draft, the step and the guide stay as the release left them.
TEST(MainWindowRelease, ATestBuildAfterAReleaseTakesNoVersion)
{
    WindowFixture fixture;
    fixture.window->handleAppear();
    fixture.settle();
    // The release runs on a copy with no appcast path, while the stored Orbit keeps its own.
    ProjectProfile shipped = fixture.orbit;
    shipped.sparkle.appcastPath.clear();
    // The fake engines' app carries the same version and build that the pipeline is asked to ship,
    // 1.1.1 and 4. The two are kept in step here and again for the test build below.
    fixture.engines->app.version = QStringLiteral("1.1.1");
    fixture.engines->app.build = QStringLiteral("4");
    fixture.pipeline->start(*fixture.orbit.sourceProjectPath, AppSourceSelection::workingCopy(),
        QStringLiteral("Orbit"), QStringLiteral("1.1.1"), 4, QStringLiteral("- Orbits"), shipped);
    ASSERT_TRUE(waitUntil([&] { return !fixture.pipeline->isRunning() && fixture.pipeline->completedManifest(); }));
    // The window learns of the finished release from a notice, so the editor moves on only after
    // this delivery.
    fixture.deliverNotices();
    ReleaseNotesViewModel *editor = fixture.studio().releaseNotesVM();
    // The released build was 4, so the next one is 5. The next version is read from the editor
    // instead of being written out, and serves as the reference for all that follows.
    ASSERT_EQ(editor->targetBuild(), 5);
    const QString nextVersion = editor->targetVersion();
    // The guide again, which a release would end; and a step of the studio, which a release would leave.
    fixture.window->runOnboardingGuide();
    ASSERT_TRUE(fixture.window->onboardingGuide()->activeStage());
    fixture.window->router()->go(StudioStep::releaseNotes);

    // The test build packages the version that is next in line, the one the following real release
    // should still be able to use.
    fixture.engines->app.version = nextVersion;
    fixture.engines->app.build = QStringLiteral("5");
    fixture.window->runLocalTestCheck();
    ASSERT_TRUE(waitUntil([&] { return fixture.studio().showingLocalTestSheet(); }));
    fixture.window->localTestBuild(fixture.id(fixture.orbit));
    ASSERT_TRUE(waitUntil([&] { return !fixture.pipeline->isRunning(); }));
    fixture.deliverNotices();
    // A test build leaves a manifest just as a release does, so the presence of one can't be what
    // the window goes by when it decides whether a version was taken.
    ASSERT_TRUE(fixture.pipeline->completedManifest());
    EXPECT_EQ(fixture.pipeline->completedManifest()->version, nextVersion);

    // Had this counted as a release, build 5 would have become 6, the step would have moved to the
    // summary and the guide would have ended. Each of these checks covers one of those effects.
    EXPECT_EQ(editor->targetVersion(), nextVersion);
    EXPECT_EQ(editor->targetBuild(), 5);
    EXPECT_EQ(fixture.studio().drafts().value(fixture.orbit.id).targetBuild, 5);
    EXPECT_EQ(fixture.window->router()->currentStep(), StudioStep::releaseNotes);
    EXPECT_TRUE(fixture.window->onboardingGuide()->activeStage());
}

// MARK: Notifications from the pipeline and the release notifications

TEST(MainWindowNotifications, ACompletedReleaseOfTheSelectedAppRaisesVersionAndBuild)
{
    // A build as the manifest spells it, and the build the editor should then show.
    struct Case
    {
        QString build;
        qint64 expected;
    };
    const qint64 largest = std::numeric_limits<qint64>::max();
    // The rows are a plain number (41 gives 42), text that isn't a number and empty text (both
    // give 1), and the largest 64-bit value, where adding one would overflow and the editor keeps
    // the 9 set below.
    for (const Case &c : QList<Case> {
             {QStringLiteral("41"), 42}, {QStringLiteral("4a1"), 1}, {QString(), 1}, {QString::number(largest), 9}}) {
        // Names the build in a failure message, since all rows share the same checks.
        SCOPED_TRACE(c.build.toStdString());
        WindowFixture fixture;
        fixture.window->handleAppear();
        fixture.settle();
        // A value that none of the computed results share, so the overflow row shows that the
        // editor was left alone and the others that it was written.
        fixture.studio().releaseNotesVM()->setTargetBuild(9);
        // The manifest names the app in capitals, so this also shows that the app's name is
        // matched without regard to case. The version's last part goes up by one: 1.4.2 becomes
        // 1.4.3.
        fixture.post(AppNotificationName::releaseCompleted,
            QVariant::fromValue(manifest(QStringLiteral("ORBIT"), QStringLiteral("1.4.2"), c.build)));
        EXPECT_EQ(fixture.studio().releaseNotesVM()->targetVersion(), QStringLiteral("1.4.3"));
        EXPECT_EQ(fixture.studio().releaseNotesVM()->targetBuild(), c.expected);
        EXPECT_EQ(fixture.studio().drafts().value(fixture.orbit.id).targetBuild, c.expected);
        EXPECT_EQ(fixture.window->router()->currentStep(), StudioStep::distributionSuccess);
    }

    WindowFixture other;
    other.window->handleAppear();
    other.settle();
    const qint64 build = other.studio().releaseNotesVM()->targetBuild();
    // A release of an app that isn't selected must not touch the editor or the step. The post
    // after it carries text in place of a manifest, which must be ignored as well.
    other.post(AppNotificationName::releaseCompleted,
        QVariant::fromValue(manifest(QStringLiteral("Comet"), QStringLiteral("1.4.2"), QStringLiteral("41"))));
    other.post(AppNotificationName::releaseCompleted, QStringLiteral("no manifest"));
    EXPECT_EQ(other.studio().releaseNotesVM()->targetBuild(), build);
    EXPECT_EQ(other.window->router()->currentStep(), StudioStep::xcodeScheme);
}

TEST(MainWindowNotifications, OpeningAReleaseNotificationSelectsTheAppAndItsHistory)
{
    WindowFixture fixture;
    ProjectProfile released = fixture.comet;
    ReleaseManifest release = manifest(QStringLiteral("Comet"), QStringLiteral("3.1"), QStringLiteral("31"));
    // The later release comes first in the list. It is the one history falls back on, so the
    // notification asks for the second entry to make the difference visible.
    released.setReleases({manifest(QStringLiteral("Comet"), QStringLiteral("3.2"), QStringLiteral("32")), release});
    fixture.store->setSelectedProfile(released);
    fixture.window->handleAppear();
    fixture.settle();
    // A finished run's outcome stays on screen when the notification switches the app.
    fixture.engines->failures.insert(
        QStringLiteral("archive"), std::make_exception_ptr(makeVellportError(QStringLiteral("Archive failed."))));
    fixture.pipeline->start(*fixture.orbit.sourceProjectPath, AppSourceSelection::workingCopy(),
        QStringLiteral("Orbit"), QStringLiteral("1.0"), 2, QString(), fixture.orbit);
    waitUntil([&] { return !fixture.pipeline->isRunning() && !fixture.pipeline->errorMessageText().isEmpty(); });
    // A review open for Orbit closes.
    fixture.window->shipSelectedProfile();
    fixture.settle();

    // The id is upper-cased on purpose: the window has to find the app however the digits are
    // written. The release is named by the manifest's own id.
    const QVariantMap info {{QStringLiteral("profileID"), fixture.comet.id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("releaseID"), release.id()}};
    fixture.post(AppNotificationName::openReleaseNotification, {}, info);
    EXPECT_EQ(fixture.store->selectedProfileID(), fixture.comet.id);
    // Selecting an app normally clears the last run's outcome, as the end of this test shows.
    // Opening from a notification is the exception, and its flag has to be down again afterwards.
    EXPECT_EQ(fixture.pipeline->errorMessage(), QStringLiteral("Archive failed."));
    EXPECT_FALSE(fixture.window->isOpeningReleaseNotification());
    EXPECT_FALSE(fixture.window->showingPreFlightSheet());
    EXPECT_TRUE(fixture.window->isConsoleExpanded());
    EXPECT_TRUE(fixture.window->showingHistorySheet());
    EXPECT_EQ(fixture.window->historyInitialVersion(), QStringLiteral("3.1"));
    // Closing history drops the requested release, so the next opening starts at the first entry,
    // 3.2, and not at 3.1 again.
    fixture.window->historyDone();
    EXPECT_EQ(fixture.window->historyInitialVersion(), QStringLiteral("3.2"));

    // The same app again: no reset of the flag, history at the release.
    fixture.post(AppNotificationName::openReleaseNotification, {}, info);
    EXPECT_TRUE(fixture.window->showingHistorySheet());
    fixture.window->historyDone();

    // A release no longer recorded: the app is selected, no history opens; a malformed id does nothing.
    fixture.post(AppNotificationName::openReleaseNotification, {},
        {{QStringLiteral("profileID"), fixture.id(fixture.orbit)},
            {QStringLiteral("releaseID"), QStringLiteral("9-9-9")}});
    EXPECT_EQ(fixture.store->selectedProfileID(), fixture.orbit.id);
    EXPECT_FALSE(fixture.window->showingHistorySheet());
    // Any other change of the selection clears the last run's outcome.
    fixture.store->setSelectedProfileID(fixture.comet.id);
    EXPECT_FALSE(fixture.pipeline->errorMessage().has_value());
    // A number is not an app id. The notice has to be dropped without moving the selection away
    // from Comet.
    fixture.post(AppNotificationName::openReleaseNotification, {}, {{QStringLiteral("profileID"), 42}});
    EXPECT_EQ(fixture.store->selectedProfileID(), fixture.comet.id);
}

TEST(MainWindowNotifications, WhileAReleaseRunsANotificationOnlyShowsTheLog)
{
    WindowFixture fixture;
    fixture.window->handleAppear();
    fixture.settle();
    // The run belongs to Orbit and the notice names Comet. Switching apps in the middle of a
    // release would pull the window away from it, so only the console opens.
    fixture.startHeldRelease();
    fixture.post(AppNotificationName::openReleaseNotification, {},
        {{QStringLiteral("profileID"), fixture.id(fixture.comet)}, {QStringLiteral("releaseID"), QString()}});
    EXPECT_TRUE(fixture.window->isConsoleExpanded());
    EXPECT_EQ(fixture.store->selectedProfileID(), fixture.orbit.id);
    fixture.stopRelease();
}

// MARK: Adding an app and its folders

TEST(MainWindowAddApp, AKnownProjectIsSelectedEvenWhenSpelledDifferently)
{
    WindowFixture fixture;
    // Moves the selection off Orbit first, otherwise finding it again would leave nothing to see.
    fixture.store->setSelectedProfileID(fixture.comet.id);
    // The added "/./" names the same place with different text. Paths have to be compared in a
    // normalised form, or the same project would be added a second time.
    auto adding = fixture.window->addXcodeProject(*fixture.orbit.sourceProjectPath + QStringLiteral("/./"));
    awaitTask(std::move(adding));
    EXPECT_EQ(fixture.store->profiles().size(), 2);
    EXPECT_EQ(fixture.store->selectedProfileID(), fixture.orbit.id);
    // The odd spelling must not reach a loader: the app is recognised by its path before any
    // project is read.
    EXPECT_TRUE(fixture.readProjects.isEmpty()
        || !fixture.readProjects.contains(*fixture.orbit.sourceProjectPath + QStringLiteral("/./")));
}

TEST(MainWindowAddApp, ANewProjectBecomesASelectedAppWithItsFacts)
{
    WindowFixture fixture;
    const QString path = fixture.sandbox.makeProject(QStringLiteral("Nova"));
    // Two schemes, with "Nova Beta" also given separately. The new app is expected to take that
    // one, not the first in the list.
    XcodeProjectInfo info
        = projectInfo({QStringLiteral("Nova"), QStringLiteral("Nova Beta")}, QStringLiteral("Nova Beta"));
    info.name = QStringLiteral("Nova");
    info.bundleIdentifier = QStringLiteral("dev.nova.app");
    // Put in the table before the project is added, since the read happens during that call.
    fixture.projects.insert(path, info);
    auto adding = fixture.window->addXcodeProject(path);
    awaitTask(std::move(adding));
    ASSERT_EQ(fixture.store->profiles().size(), 3);
    const ProjectProfile added = fixture.store->profiles().last();
    EXPECT_EQ(fixture.store->selectedProfileID(), added.id);
    EXPECT_EQ(added.appName, QStringLiteral("Nova"));
    EXPECT_EQ(added.bundleIdentifier, QStringLiteral("dev.nova.app"));
    EXPECT_EQ(added.selectedScheme, QStringLiteral("Nova Beta"));
    EXPECT_EQ(added.sourceProjectPath, path);
    // Adding has to do more than select: the studio must also have the new app loaded by the time
    // the task ends.
    EXPECT_EQ(fixture.studio().activeProfileID(), added.id);

    // Unreadable: named after the file.
    const QString unreadable = fixture.sandbox.makeProject(QStringLiteral("Deep Space"));
    auto second = fixture.window->addXcodeProject(unreadable);
    awaitTask(std::move(second));
    EXPECT_EQ(fixture.store->profiles().last().appName, QStringLiteral("Deep Space"));
    EXPECT_EQ(fixture.store->profiles().last().bundleIdentifier, QStringLiteral("com.example.deepspace"));
}

TEST(MainWindowAddApp, AFolderWithoutAProjectIsRefusedWithTheAlert)
{
    WindowFixture fixture;
    // A real folder with nothing in it, so the refusal is about its contents and not about a
    // missing path.
    QTemporaryDir empty;
    auto adding = fixture.window->addXcodeProject(empty.path());
    awaitTask(std::move(adding));
    EXPECT_TRUE(fixture.window->projectImport()->showingError());
    EXPECT_EQ(fixture.window->projectImport()->errorMessage(),
        QStringLiteral("Choose an .xcodeproj or .xcworkspace, or a folder that contains one."));
    // The alert counts as a sheet, so whatever depends on "a sheet is open" also holds back for
    // it.
    EXPECT_TRUE(fixture.window->showsSheet());
    EXPECT_EQ(fixture.store->profiles().size(), 2);
}

TEST(MainWindowAddApp, PanelAnswersWriteTheAppTheyWereOpenedFor)
{
    WindowFixture fixture;
    QTemporaryDir site;
    // The file's presence is what marks the host as Netlify; its content here is no valid
    // configuration.
    writeFile(site.filePath(QStringLiteral("netlify.toml")), "x");
    fixture.siteURLs.insert(site.path(), QStringLiteral("https://orbit.app"));
    // One accepted folder fills several settings: the folder itself, the site URL found for it,
    // the hosting provider and a download pattern built from that URL.
    fixture.window->applyWebsiteFolder(fixture.id(fixture.orbit), true, QUrl::fromLocalFile(site.path()));
    const ProjectProfile edited = fixture.stored(fixture.orbit.id);
    EXPECT_EQ(edited.webDeploy.websiteRepoPath, site.path());
    EXPECT_EQ(edited.webDeploy.siteURL, QStringLiteral("https://orbit.app"));
    EXPECT_EQ(edited.webDeploy.provider, WebHostingProvider::netlify);
    EXPECT_EQ(edited.sparkle.downloadURLPattern, QStringLiteral("https://orbit.app/downloads/{dmg}"));

    // The second argument is whether the panel was accepted. A cancelled panel still passes a
    // folder here, and the whole profile must stay equal to its first state.
    fixture.window->applyWebsiteFolder(fixture.id(fixture.comet), false, QUrl::fromLocalFile(site.path()));
    EXPECT_EQ(fixture.stored(fixture.comet.id), fixture.comet);

    const QString picture = fixture.sandbox.home.filePath(QStringLiteral("art.png"));
    QImage(4, 4, QImage::Format_ARGB32).save(picture);
    // Orbit is the first app and the panel answer names Comet. The picture goes to the app named
    // in the answer.
    fixture.window->applyDMGBackground(fixture.id(fixture.comet), true, QUrl::fromLocalFile(picture));
    EXPECT_EQ(fixture.stored(fixture.comet.id).dmgDesign.backgroundPath, picture);
    EXPECT_EQ(fixture.studio().cachedDmgBackgroundPath(), picture);

    // A file the drop would refuse (named like a picture, or a picture of another kind) is refused here too: the
    // app keeps its picture, and its artwork chooser is told.
    QSignalSpy refused(&fixture.studio(), &StudioViewModel::backgroundPictureRefused);
    // Two ways to be wrong: text under a picture's name, and a real picture of a kind that isn't
    // accepted. The check therefore can't rest on the file name, nor on whether the file can be
    // decoded.
    const QString notes = fixture.sandbox.home.filePath(QStringLiteral("notes.png"));
    writeFile(notes, "These are notes, not a picture.");
    const QString bitmap = fixture.sandbox.home.filePath(QStringLiteral("art.bmp"));
    ASSERT_TRUE(QImage(4, 4, QImage::Format_ARGB32).save(bitmap, "BMP"));
    for (const QString &file : {notes, bitmap}) {
        fixture.window->applyDMGBackground(fixture.id(fixture.comet), true, QUrl::fromLocalFile(file));
        EXPECT_EQ(fixture.stored(fixture.comet.id).dmgDesign.backgroundPath, picture) << file.toStdString();
        EXPECT_EQ(fixture.studio().cachedDmgBackgroundPath(), picture);
    }
    // One signal for each refused file, carrying the app's id so that the right artwork chooser
    // can show the refusal.
    ASSERT_EQ(refused.count(), 2);
    EXPECT_EQ(refused.first().first().toUuid(), fixture.comet.id);
}

// A panel starts at what the app holds now: the website folder it links, the custom picture it shows.
TEST(MainWindowAddApp, EachPanelIsAskedForWithTheChoiceTheAppHoldsNow)
{
    WindowFixture fixture;
    fixture.store->setSelectedProfileID(fixture.orbit.id);
    ProjectProfile orbit = fixture.stored(fixture.orbit.id);
    // An empty folder and a leftover picture path: in both cases the panel should open without a
    // starting point, which the request expresses as an empty string.
    orbit.webDeploy.websiteRepoPath = QString();
    orbit.dmgDesign.backgroundType = DMGBackgroundType::defaultTemplate;
    orbit.dmgDesign.backgroundPath = QStringLiteral("~/Art/old.png");
    fixture.store->setSelectedProfile(orbit);
    QSignalSpy folderPanel(fixture.window.get(), &StudioInspectorController::websiteFolderPanelRequested);
    QSignalSpy picturePanel(fixture.window.get(), &StudioInspectorController::backgroundPicturePanelRequested);
    const QString id = fixture.id(fixture.orbit);

    fixture.window->chooseWebsiteFolder();
    fixture.window->chooseDMGBackground(id);
    ASSERT_EQ(folderPanel.count(), 1);
    EXPECT_EQ(folderPanel.last(), (QVariantList {id, QString()}));
    // A picture kept from before the default artwork was chosen again is not the current value.
    ASSERT_EQ(picturePanel.count(), 1);
    EXPECT_EQ(picturePanel.last(), (QVariantList {id, QString()}));

    // Same app, now with a linked folder and custom artwork chosen. Both paths are stored with a
    // tilde and have to come out expanded against the window's home folder, here the sandbox:
    // "~/site" becomes the site folder inside it.
    orbit.webDeploy.websiteRepoPath = QStringLiteral("~/site");
    orbit.dmgDesign.backgroundType = DMGBackgroundType::custom;
    fixture.store->setSelectedProfile(orbit);
    fixture.window->chooseWebsiteFolder();
    fixture.window->chooseDMGBackground(id);
    EXPECT_EQ(folderPanel.last(), (QVariantList {id, fixture.sandbox.home.filePath(QStringLiteral("site"))}));
    EXPECT_EQ(picturePanel.last(), (QVariantList {id, fixture.sandbox.home.filePath(QStringLiteral("Art/old.png"))}));

    // An app the store no longer has asks for no panel.
    fixture.window->chooseDMGBackground(QUuid::createUuid().toString(QUuid::WithoutBraces));
    EXPECT_EQ(picturePanel.count(), 2);
}

TEST(MainWindowSheets, CreatingARepositoryAndRemovingAnApp)
{
    {
        // Without an app no sheet opens, nor waits to open for the first app added.
        WindowFixture empty(false);
        // The request must be dropped, not kept: a remembered one would open the sheet by itself
        // when the first app arrives.
        empty.window->showCreateRepoSheet();
        EXPECT_FALSE(empty.window->showingCreateRepoSheet());
    }
    WindowFixture fixture;
    // The cards ask for the sheet as often as they like.
    for (int request = 0; request < 2; ++request) {
        fixture.window->showCreateRepoSheet();
        EXPECT_TRUE(fixture.window->showingCreateRepoSheet());
        EXPECT_TRUE(fixture.window->showsSheet());
        fixture.window->closeCreateRepoSheet();
        EXPECT_FALSE(fixture.window->showingCreateRepoSheet());
    }

    ProjectProfile owned = fixture.orbit;
    // An owner with nothing before the slash. The sheet has to offer the bare name, "orbit-labs",
    // as its starting owner.
    owned.githubRelease.repoOwnerAndName = QStringLiteral("/orbit-labs");
    owned.outputDirectory = QStringLiteral("~/Builds/Orbit");
    fixture.store->setSelectedProfile(owned);
    // The output folder is passed on as stored, while the parent folder is the same path with the
    // tilde expanded, since the new site is created there.
    const QVariantMap inputs = fixture.window->createRepoInputs();
    EXPECT_EQ(inputs.value(QStringLiteral("initialOwner")), QStringLiteral("orbit-labs"));
    EXPECT_EQ(inputs.value(QStringLiteral("outputDirectory")), QStringLiteral("~/Builds/Orbit"));
    EXPECT_EQ(
        inputs.value(QStringLiteral("parentFolder")), fixture.sandbox.home.filePath(QStringLiteral("Builds/Orbit")));
    EXPECT_EQ(inputs.value(QStringLiteral("folderName")), QStringLiteral("website"));
    EXPECT_EQ(inputs.value(QStringLiteral("downloadsFolder")), QStringLiteral("downloads"));

    // The folder doesn't have to exist: the site's URL comes from this table.
    fixture.siteURLs.insert(QStringLiteral("/w/site"), QStringLiteral("https://orbit.dev"));
    // The new repository is linked to the app in one step: the feed path is the folder plus
    // "downloads/appcast.xml", and the release notes pattern is built on the detected URL.
    fixture.window->repositoryCreated(fixture.id(fixture.orbit), QStringLiteral("/w/site"));
    EXPECT_EQ(fixture.stored(fixture.orbit.id).sparkle.appcastPath, QStringLiteral("/w/site/downloads/appcast.xml"));
    EXPECT_EQ(fixture.stored(fixture.orbit.id).sparkle.releaseNotesURLPattern,
        QStringLiteral("https://orbit.dev/downloads/{app}.md"));
    // The site it scaffolds follows the app's downloads folder.
    owned.webDeploy.downloadsRelativePath = QStringLiteral("files/mac/");
    fixture.store->setSelectedProfile(owned);
    EXPECT_EQ(fixture.window->createRepoInputs().value(QStringLiteral("downloadsFolder")), QStringLiteral("files/mac"));

    // Asking and deleting are separate steps. Setting the id only opens the confirmation with the
    // app's name; the store changes at confirmDelete().
    fixture.window->setProfileToDeleteText(fixture.id(fixture.orbit));
    EXPECT_EQ(fixture.window->profileToDeleteAppName(), QStringLiteral("Orbit"));
    EXPECT_TRUE(fixture.window->showsSheet());
    fixture.window->confirmDelete(fixture.id(fixture.orbit));
    // With Orbit gone the selection must land on an app that still exists, which leaves Comet.
    ASSERT_EQ(fixture.store->profiles().size(), 1);
    EXPECT_EQ(fixture.store->selectedProfileID(), fixture.comet.id);
}

TEST(MainWindowSheets, TheDeveloperIDGuideSheetFinishesIntoARescanAndFloatsWithItsOpeningValues)
{
    // The fake keychain is set up before the window exists, so the scan below finds exactly this
    // identity.
    SigningTools tools;
    tools.identities({{QString(40, QLatin1Char('A')), QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)")}});
    WindowFixture fixture;
    SigningViewModel *signing = fixture.studio().signingVM();
    // The certificates have to be loaded before the sheet opens, because the guide takes what is
    // known at that moment as its opening values.
    awaitTask(signing->loadCertificates());

    fixture.window->setShowingXcodeGuideModal(true);
    EXPECT_TRUE(fixture.window->showsSheet());
    // A guarded pointer, which turns null when the object is deleted. The last line of the test
    // relies on that to see the first model go.
    QPointer<XcodeGuideViewModel> model = fixture.window->xcodeGuideSheetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->isCertificateDetected());
    EXPECT_EQ(model->detectedCertificateName(), QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)"));
    EXPECT_FALSE(model->isFloating());
    EXPECT_TRUE(model->showsFloatButton());
    model->openXcode();
    EXPECT_TRUE(fixture.guides->calls.contains(QStringLiteral("openXcode")));

    // At the last step the primary button finishes the guide. That closes the sheet and starts a
    // new scan, since the user may have just created a certificate.
    model->goToStep(4);
    model->primary();
    EXPECT_FALSE(fixture.window->showingXcodeGuideModal());
    EXPECT_FALSE(fixture.window->showsSheet());
    EXPECT_TRUE(signing->isScanningCerts());
    // This is the free helper that waits for a condition, not the fixture's method of the same
    // name. The scan has to be over before the sheet is opened again.
    ASSERT_TRUE(settle([&] { return !signing->isScanningCerts(); }));

    // Each presentation has a model of its own, at its first step; floating ends the sheet first.
    fixture.window->setShowingXcodeGuideModal(true);
    XcodeGuideViewModel *second = fixture.window->xcodeGuideSheetModel();
    EXPECT_EQ(second->currentStep(), 1);
    second->goToStep(3);
    // Floating hands the detected state and the certificate's name over to the guides, so the
    // separate window opens with the same facts the sheet had.
    second->floatWindow();
    EXPECT_FALSE(fixture.window->showingXcodeGuideModal());
    EXPECT_EQ(fixture.guides->calls.count(QStringLiteral("showDeveloperID")), 1);
    EXPECT_TRUE(fixture.guides->lastDetected);
    EXPECT_EQ(fixture.guides->lastName, QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)"));
    // Any scan has to be over first, otherwise the check after the next call couldn't tell who
    // started the one it sees.
    ASSERT_TRUE(settle([&] { return !signing->isScanningCerts(); }));
    // The floating guide's finish rescans the window's certificates too.
    fixture.guides->lastDone();
    EXPECT_TRUE(signing->isScanningCerts());
    ASSERT_TRUE(settle([&] { return !signing->isScanningCerts(); }));
    // The first sheet's model went with the second presentation (deleted once the event loop gets to it).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(model.isNull());
}

// MARK: Onboarding guide

namespace {

OnboardingProgress runningGuide(OnboardingStage stage, std::optional<QUuid> app, bool replay = false)
{
    // The third and fourth fields are true and false for a guide that is running. After a skip the
    // stored progress has them the other way round, as the skip test checks.
    return {stage, app, true, false, replay};
}

// A window that opens with the guide running at the stage, following the app of that name (none when empty).
std::function<void(StudioInspectorController::Environment &)> guideRunningAt(
    OnboardingStage stage, const QString &appName)
{
    // Captures by value, because the function is called after this helper has returned. The app is
    // looked up by name only then: its id is created with the fixture and isn't known when the
    // test asks for this adjustment.
    return [=](StudioInspectorController::Environment &environment) {
        std::optional<QUuid> app;
        for (const ProjectProfile &profile : environment.profileStore->profiles())
            if (profile.appName == appName)
                app = profile.id;
        // Saved under the standard key before the window is built, so the window finds a guide in
        // progress just as it would after a restart. A name that matches no app saves the stage
        // without one.
        OnboardingProgressStore(environment.defaults, OnboardingProgressStore::standardKey())
            .save(runningGuide(stage, app));
    };
}

} // namespace

TEST(MainWindowOnboarding, AFirstLaunchWithoutAppsShowsTheAddAppCard)
{
    WindowFixture fixture(false);
    // The script for the first tool check. Its false answers lead to the hint that Xcode is
    // unavailable, checked below.
    fixture.prerequisites->answers.push_back({{false, true, false, false}, 0});
    fixture.window->handleAppear();
    // Takes the running check out of the window and waits for it. The hint on the card is filled
    // in only when that check has finished.
    awaitTask(std::move(*fixture.window->prerequisitesRefresh()));
    ASSERT_EQ(fixture.window->onboardingGuide()->activeStage(), OnboardingStage::addApp);
    EXPECT_EQ(fixture.window->guideActionIndex(), 0);
    EXPECT_TRUE(fixture.window->tipsSuppressed());
    EXPECT_FALSE(fixture.window->isGuideContinuationActive());
    const auto overlay = fixture.window->onboardingOverlay();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->stage, OnboardingStage::addApp);
    // Adding an app is the guide's first stage, so there is nothing to go back to.
    EXPECT_FALSE(overlay->showsPrevious);
    EXPECT_FALSE(overlay->hasExistingApps);
    // Without an app there is nothing to use; the hint comes from the finished check.
    EXPECT_FALSE(overlay->canUseSelectedApp);
    EXPECT_EQ(overlay->prerequisiteHint, OnboardingPrerequisitesViewModel::xcodeUnavailableHint);
    EXPECT_EQ(fixture.window->onboardingOverlayMap().value(QStringLiteral("shown")), true);

    // With apps, a first launch ends the guide at once.
    WindowFixture withApps;
    withApps.window->handleAppear();
    // The apps already in the store show that the user isn't new, so no guide starts: no card, no
    // action (index -1) and tips allowed.
    EXPECT_EQ(withApps.window->onboardingGuide()->activeStage(), std::nullopt);
    EXPECT_FALSE(withApps.window->onboardingOverlay());
    EXPECT_EQ(withApps.window->guideActionIndex(), -1);
    EXPECT_FALSE(withApps.window->tipsSuppressed());
}

TEST(MainWindowOnboarding, TheGuideTakesTheStudioToItsAppAndStage)
{
    // The saved guide follows Comet while Orbit is the first app in the store, so appearing has to
    // change the selection as well as the step.
    WindowFixture fixture(true, guideRunningAt(OnboardingStage::dmg, QStringLiteral("Comet")));
    fixture.window->handleAppear();
    fixture.settle();
    // The guide's app is selected, shown step by step, at its stage's step.
    EXPECT_EQ(fixture.store->selectedProfileID(), fixture.comet.id);
    EXPECT_EQ(fixture.window->router()->currentStep(), StudioStep::dmgPresentation);
    // The fallback passed here is true, so the check holds only if the window really recorded
    // guided mode for Comet.
    EXPECT_FALSE(fixture.window->perProfileUnifiedMode().value(fixture.comet.id, true));

    // Back at the stage's first action goes to signing's last action, and the studio follows.
    fixture.window->previousOnboardingAction(rawValue(OnboardingStage::dmg));
    EXPECT_EQ(fixture.window->onboardingGuide()->activeStage(), OnboardingStage::signing);
    EXPECT_EQ(fixture.window->guideActionIndex(), 2);
    EXPECT_EQ(fixture.window->router()->currentStep(), StudioStep::codeSigning);
    EXPECT_TRUE(fixture.window->isGuideContinuationActive());

    // The studio's steps move the guide; a step without a stage sends the studio back. Each write of the router
    // ends (the step reaction fires only for a real change).
    fixture.window->router()->setCurrentStep(StudioStep::releaseNotes);
    EXPECT_EQ(fixture.window->onboardingGuide()->activeStage(), OnboardingStage::notes);
    fixture.window->router()->setCurrentStep(StudioStep::fullOverview);
    EXPECT_EQ(fixture.window->router()->currentStep(), StudioStep::releaseNotes);

    // Another app selected: the guide ignores the studio until its next stage screen selects its app again.
    fixture.store->setSelectedProfileID(fixture.orbit.id);
    fixture.settle();
    // Orbit is selected, so this step isn't taken as progress: the guide stays at notes instead of
    // moving to updates. Showing that stage again selects Comet and returns the router to release
    // notes.
    fixture.window->router()->setCurrentStep(StudioStep::sparkle);
    EXPECT_EQ(fixture.window->onboardingGuide()->activeStage(), OnboardingStage::notes);
    EXPECT_EQ(fixture.store->selectedProfileID(), fixture.comet.id);
    EXPECT_EQ(fixture.window->router()->currentStep(), StudioStep::releaseNotes);
}

TEST(MainWindowOnboarding, TheCardsButtonsSkipUseAndStep)
{
    // An app is selected and the guide came back to add app with it: Use Selected App is offered.
    WindowFixture sentBack(true, guideRunningAt(OnboardingStage::addApp, QStringLiteral("Orbit")));
    sentBack.window->handleAppear();
    sentBack.settle();
    ASSERT_EQ(sentBack.window->onboardingGuide()->activeStage(), OnboardingStage::addApp);
    EXPECT_TRUE(sentBack.window->onboardingOverlay()->canUseSelectedApp);
    // Takes the app that is already selected instead of adding another, which completes this stage
    // and moves the guide on to build.
    sentBack.window->useSelectedAppForOnboarding();
    EXPECT_EQ(sentBack.window->onboardingGuide()->activeStage(), OnboardingStage::build);

    // The argument is the action the button was shown for. From action 0 the guide goes to 1, and
    // from there a way back is offered.
    sentBack.window->nextOnboardingAction(0);
    EXPECT_EQ(sentBack.window->guideActionIndex(), 1);
    EXPECT_TRUE(sentBack.window->onboardingOverlay()->showsPrevious);
    sentBack.window->skipOnboardingGuide();
    EXPECT_EQ(sentBack.window->onboardingGuide()->activeStage(), std::nullopt);
    EXPECT_FALSE(sentBack.window->onboardingOverlay());
    // Loads the progress again through a store of its own over the same defaults, which proves
    // that the skip was saved and not just held by the window. The stage and app are kept, so it
    // is known where the guide was left.
    const std::optional<OnboardingProgress> stored
        = OnboardingProgressStore(sentBack.defaults, OnboardingProgressStore::standardKey()).load();
    EXPECT_EQ(stored, (OnboardingProgress {OnboardingStage::build, sentBack.orbit.id, false, true, false}));
}

TEST(MainWindowOnboarding, ReplayAndReleaseCompletion)
{
    WindowFixture fixture;
    fixture.window->handleAppear();
    fixture.settle();
    // While a release runs the replay is ignored and no coach mark shows.
    fixture.startHeldRelease();
    fixture.window->runOnboardingGuide();
    EXPECT_EQ(fixture.window->onboardingGuide()->activeStage(), std::nullopt);
    fixture.stopRelease();

    // The same call that was ignored during the release now works. As an app is selected, the
    // replay begins at build and the card leaves out the add-app stage.
    fixture.window->runOnboardingGuide();
    ASSERT_EQ(fixture.window->onboardingGuide()->activeStage(), OnboardingStage::build);
    EXPECT_TRUE(fixture.window->onboardingOverlay()->skipsAddApp);
    // A replay at build for an app cannot go back to add app.
    EXPECT_FALSE(fixture.window->onboardingOverlay()->showsPrevious);
    // The guide already silences the tips, so the run changes only the guide button's state: it is told anyway.
    EXPECT_TRUE(fixture.window->tipsSuppressed());
    // Created after the replay began, so it counts only what the release does: one change when the
    // run starts and one when it ends.
    QSignalSpy guideButton(fixture.window.get(), &StudioInspectorController::canRunOnboardingGuideChanged);
    fixture.startHeldRelease();
    // The card is hidden for the length of the run while the guide stays active underneath, so it
    // returns at the same stage once the run stops.
    EXPECT_FALSE(fixture.window->onboardingOverlay());
    EXPECT_TRUE(fixture.window->tipsSuppressed());
    EXPECT_FALSE(fixture.window->canRunOnboardingGuide());
    EXPECT_EQ(guideButton.size(), 1);
    fixture.stopRelease();
    EXPECT_TRUE(fixture.window->onboardingOverlay());
    EXPECT_TRUE(fixture.window->canRunOnboardingGuide());
    EXPECT_EQ(guideButton.size(), 2);

    // A release of another app changes nothing; one of the guide's app, named in another case, ends it.
    fixture.post(AppNotificationName::releaseCompleted,
        QVariant::fromValue(manifest(QStringLiteral("Comet"), QStringLiteral("1.0"), QStringLiteral("1"))));
    EXPECT_EQ(fixture.window->onboardingGuide()->activeStage(), OnboardingStage::build);
    // The guide was still at build, yet a finished release of its app completes it. The stored
    // stage jumps to distribute, and the window shows the summary.
    fixture.post(AppNotificationName::releaseCompleted,
        QVariant::fromValue(manifest(QStringLiteral("oRBIT"), QStringLiteral("1.0"), QStringLiteral("1"))));
    EXPECT_EQ(fixture.window->onboardingGuide()->activeStage(), std::nullopt);
    EXPECT_EQ(fixture.window->onboardingGuide()->progress()->stage, OnboardingStage::distribute);
    EXPECT_EQ(fixture.window->router()->currentStep(), StudioStep::distributionSuccess);
}

// The tool checks that appearing asks for wait until the window has drawn its first frame, then run once.
TEST(MainWindowOnboarding, TheToolsAreCheckedOnceTheFirstFrameIsDrawn)
{
    WindowFixture fixture(false);
    fixture.prerequisites->answers.push_back({{false, true, false, false}, 0});
    // Has to come before the appearance, because that is what would otherwise start the check.
    fixture.window->holdToolRunsUntilFirstFrame();
    fixture.window->handleAppear();
    EXPECT_FALSE(fixture.window->prerequisitesRefresh());
    EXPECT_EQ(fixture.prerequisites->checks, 0);

    // Releases the held check. Waiting for it below and then counting one shows that it was
    // delayed, not dropped and not doubled.
    fixture.window->handleFirstFrame();
    ASSERT_TRUE(fixture.window->prerequisitesRefresh());
    awaitTask(std::move(*fixture.window->prerequisitesRefresh()));
    EXPECT_EQ(fixture.prerequisites->checks, 1);
    EXPECT_EQ(fixture.studio().gitHubCLIReadiness(), GitHubReleaseEngine::Readiness::notInstalled);
    const auto overlay = fixture.window->onboardingOverlay();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->prerequisiteHint, OnboardingPrerequisitesViewModel::xcodeUnavailableHint);
}

TEST(MainWindowOnboarding, TheToolsAreCheckedAgainWhenTheProgramComesBack)
{
    WindowFixture fixture;
    // Two scripted checks, taken in order. They differ only in the last answer, which here turns
    // GitHub CLI from signed out to ready.
    fixture.prerequisites->answers.push_back({{true, true, true, false}, 0});
    fixture.prerequisites->answers.push_back({{true, true, true, true}, 0});
    // Until a check is in, the studio knows nothing of GitHub CLI (the inspector's GitHub card follows it).
    EXPECT_EQ(fixture.studio().gitHubCLIReadiness(), std::nullopt);
    fixture.window->handleAppear();
    awaitTask(std::move(*fixture.window->prerequisitesRefresh()));
    EXPECT_EQ(fixture.window->onboardingPrerequisites()->githubState(),
        OnboardingPrerequisitesViewModel::GitHubState::notAuthenticated);
    EXPECT_EQ(fixture.studio().gitHubCLIReadiness(), GitHubReleaseEngine::Readiness::signedOut);
    // Coming back to the program is when a user may have just signed in elsewhere, so the tools
    // are asked again and the new answer replaces the old one.
    fixture.window->handleAppDidBecomeActive();
    awaitTask(std::move(*fixture.window->prerequisitesRefresh()));
    EXPECT_EQ(fixture.window->onboardingPrerequisites()->githubState(),
        OnboardingPrerequisitesViewModel::GitHubState::authenticated);
    EXPECT_EQ(fixture.studio().gitHubCLIReadiness(), GitHubReleaseEngine::Readiness::ready);
    // Opening the certificate guide asks for the tools as well. Together with appearing and coming
    // back that makes three checks.
    fixture.post(AppNotificationName::openDeveloperIDGuide);
    EXPECT_EQ(fixture.prerequisites->checks, 3);
}

// Reaching the last stage is when the guide asks once for the monitoring consent, unless the user has answered.
TEST(MainWindowOnboarding, ReachingDistributeInvitesTheMonitoringConsent)
{
    QTemporaryDir monitoringHome;
    MonitoringSettingsViewModel::Environment settings;
    settings.defaults = std::make_shared<InMemoryUserDefaults>();
    settings.homeDirectory = monitoringHome.path();
    settings.monitoringFolder = monitoringHome.filePath(QStringLiteral("Monitoring"));
    settings.configuration = {QStringLiteral("phc_token"), QUrl(QStringLiteral("http://127.0.0.1:9")),
        QStringLiteral("1.0 (1)")};
    settings.clock = std::make_shared<ManualClock>(740000000.0);
    // Reports success without installing anything, so the test process keeps its own crash
    // handling.
    settings.installCrashHandlers = [](const QString &, const QString &) { return true; };
    // Lives above the fixture because the window is given its address: the fixture, and the window
    // with it, must be destroyed first.
    MonitoringSettingsViewModel monitoring(settings);

    WindowFixture fixture(true, [&](StudioInspectorController::Environment &environment) {
        // A fixture takes a single adjustment, so this one does both jobs and calls the guide's
        // adjustment itself.
        environment.monitoringSettings = &monitoring;
        guideRunningAt(OnboardingStage::notes, QStringLiteral("Orbit"))(environment);
    });
    fixture.window->handleAppear();
    fixture.settle();
    // The updates stage lies just before distribute and must not bring up the invitation yet.
    fixture.window->router()->setCurrentStep(StudioStep::sparkle);
    EXPECT_FALSE(monitoring.showingConsentInvitation());
    fixture.window->router()->setCurrentStep(StudioStep::githubRelease);
    ASSERT_EQ(fixture.window->onboardingGuide()->activeStage(), OnboardingStage::distribute);
    EXPECT_TRUE(monitoring.showingConsentInvitation());

    // Closed, the invitation does not come back when the guide reaches distribute again.
    monitoring.setShowingConsentInvitation(false);
    // Leaves distribute and enters it again. The stage is reached a second time, but the question
    // has already been put.
    fixture.window->router()->setCurrentStep(StudioStep::sparkle);
    fixture.window->router()->setCurrentStep(StudioStep::githubRelease);
    EXPECT_FALSE(monitoring.showingConsentInvitation());
}

// The preview runs the guide on a sample app in a store of its own; a store that saves is refused.
TEST(MainWindowOnboarding, ThePreviewWorksOnASampleAppInMemoryOnly)
{
    ProfileStoreEnvironment onDisk;
    QTemporaryDir home;
    onDisk.homeDirectory = home.path();
    ProfileStore fileStore(nullptr, onDisk);
    // The window is built inside the fixture's constructor, so the refusal comes out of it as an
    // exception. The preview edits its store freely, and here that store would be one that saves.
    EXPECT_THROW(WindowFixture(true,
                     [&](StudioInspectorController::Environment &environment) {
                         environment.profileStore = &fileStore;
                         environment.onboardingPreviewStage = OnboardingStage::notes;
                     }),
        VellportError);

    // The store starts empty on purpose: the single app found in it below must then be the sample
    // that the preview put there.
    WindowFixture preview(false, [](StudioInspectorController::Environment &environment) {
        environment.onboardingPreviewStage = OnboardingStage::notes;
        environment.onboardingPreviewGuideVisible = true;
    });
    preview.window->handleAppear();
    preview.settle();
    EXPECT_TRUE(preview.window->isOnboardingPreview());
    EXPECT_TRUE(preview.window->tipsSuppressed());
    ASSERT_EQ(preview.store->profiles().size(), 1);
    EXPECT_EQ(preview.store->profiles().first().appName, onboardingSampleProfile().appName);
    EXPECT_EQ(preview.window->router()->currentStep(), StudioStep::releaseNotes);
    EXPECT_EQ(preview.studio().activeProfileID(), preview.store->profiles().first().id);
    // The live guide is untouched.
    EXPECT_EQ(preview.window->onboardingGuide()->progress(), std::nullopt);
    // Asking for the release review (the hosting step's button, the menu) reviews nothing: no tool runs.
    preview.window->shipSelectedProfile();
    // Both ways of asking for a review are tried, by selection and by id, since each is a separate
    // entry point.
    preview.window->requestShipRelease(preview.id(preview.store->profiles().first()));
    EXPECT_FALSE(preview.window->showingPreFlightSheet());
    EXPECT_FALSE(preview.window->isPreparingRelease());
    // Gives any work that was started by mistake the chance to run, so that the zero below isn't
    // just read too early.
    drainWork();
    EXPECT_EQ(preview.reviews, 0);

    // Each call names the action it leaves: 0 goes to 1 and 1 goes to 2. The third leaves the
    // preview at 2, the stage's last action.
    preview.window->nextOnboardingAction(0);
    preview.window->nextOnboardingAction(1);
    preview.window->nextOnboardingAction(2);
    EXPECT_EQ(preview.window->onboardingPreviewAction(), 2);
    // Choosing a stage moves the studio's step with it, as the live guide does.
    preview.window->setOnboardingPreviewStage(OnboardingStage::dmg);
    EXPECT_EQ(preview.window->router()->currentStep(), StudioStep::dmgPresentation);
    // Back at the first action goes to the previous stage's first action.
    preview.window->previousOnboardingAction(rawValue(OnboardingStage::dmg));
    EXPECT_EQ(preview.window->onboardingPreviewStage(), OnboardingStage::signing);
    EXPECT_EQ(preview.window->onboardingPreviewAction(), 0);
    // The studio's steps move the preview.
    preview.window->router()->setCurrentStep(StudioStep::sparkle);
    EXPECT_EQ(preview.window->onboardingPreviewStage(), OnboardingStage::updates);
    // Adding an app adds the sample instead; add app empties the preview's list.
    preview.window->setOnboardingPreviewStage(OnboardingStage::addApp);
    EXPECT_TRUE(preview.store->profiles().isEmpty());
    QSignalSpy panel(preview.window.get(), &StudioInspectorController::addAppPanelRequested);
    // No file panel is requested in the preview. The sample comes back at once and the preview
    // moves on to build, as if a project had been chosen.
    preview.window->presentAddAppPanel();
    EXPECT_EQ(panel.count(), 0);
    EXPECT_EQ(preview.store->profiles().size(), 1);
    EXPECT_EQ(preview.window->onboardingPreviewStage(), OnboardingStage::build);
    // Skip only hides the card.
    preview.window->skipOnboardingGuide();
    EXPECT_FALSE(preview.window->onboardingOverlay());
    EXPECT_EQ(preview.window->onboardingPreviewStage(), OnboardingStage::build);
}
