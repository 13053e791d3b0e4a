// Screenshots of the views that follow the studio and the release pipeline: the command bar in each of its
// states, the console after a long run, and the center canvas in its guided and all-in-one modes.

#include "CanvasScreenshotSupport.h"
#include "PipelineTestSupport.h"
#include "StudioRouter.h"
#include "StudioTestSupport.h"
#include "WaitUntil.h"

#include <QQuickItem>
#include <algorithm>

namespace {

// A pipeline over fake engines left in one state: idle, running (held in its archive stage), completed, failed
// or cancelled.
struct PipelineInState
{
    // Owns the manager and the fake engines. Pointers handed out by manager() are good only as
    // long as this object lives.
    PipelineFixture fixture;

    // CommandBarInEachState passes its pipelines to QML in this same order, so index 0 there is
    // idle and 4 is cancelled.
    enum class State { idle, running, completed, failed, cancelled };

    // The engines have to be prepared before the run starts in each case: a hold or a failure set
    // afterwards could come too late for the archive stage.
    explicit PipelineInState(State state)
    {
        switch (state) {
        case State::idle:
            break;
        case State::running:
            fixture.engines->holdAt = QStringLiteral("archive");
            fixture.manager->start(fixture.projectURL(), AppSourceSelection::workingCopy(), QStringLiteral("Orbit"),
                QStringLiteral("1.2.0"), 42, QString(), fixture.profile);
            // start returns with the run still under way, so this waits until the archive engine
            // has been called. The pipeline is then held in that stage, not merely started.
            settle([this] { return fixture.engines->calls.contains(QStringLiteral("archive")); });
            break;
        case State::completed:
            fixture.run();
            break;
        case State::failed:
            // The error is stored as an exception pointer under the stage's name. The run ends
            // with an error message, which the command bar test checks before drawing.
            fixture.engines->failures.insert(QStringLiteral("archive"),
                std::make_exception_ptr(makeVellportError(QStringLiteral("Archive failed."))));
            fixture.run();
            break;
        case State::cancelled:
            fixture.engines->holdAt = QStringLiteral("archive");
            // Cancelling from the hold itself makes sure the run is in its archive stage when the
            // cancel arrives. The lambda keeps this object's address, so the object must not be
            // copied or moved while the engines may still call it.
            fixture.engines->onHold = [this](const QString &) { fixture.manager->cancel(); };
            fixture.run();
            break;
        }
    }
    ~PipelineInState()
    {
        // Only the running state normally gets here with work left. The held run is cancelled and
        // waited for before the members go, as it still uses the engines and the manager in the
        // fixture.
        if (fixture.manager->isRunning()) {
            fixture.manager->cancel();
            settle([this] { return !fixture.manager->isRunning(); });
        }
    }
    PipelineManager *manager() { return fixture.manager.get(); }
};

} // namespace

TEST_P(CanvasScreenshots, CommandBarInEachState)
{
    using State = PipelineInState::State;
    // All five are locals of the test, so they outlive the window that shows them. The running one
    // stays held during the whole shot and is ended by its destructor.
    PipelineInState idle(State::idle);
    PipelineInState running(State::running);
    PipelineInState completed(State::completed);
    PipelineInState failed(State::failed);
    PipelineInState cancelled(State::cancelled);
    // These checks prove that each pipeline reached its state before it is drawn; a bar in the
    // wrong state would still give a picture. The second one also guards the manifest that is
    // dereferenced below.
    ASSERT_TRUE(running.manager()->isRunning());
    ASSERT_TRUE(completed.manager()->completedManifest());
    ASSERT_TRUE(failed.manager()->errorMessage());
    ASSERT_EQ(cancelled.manager()->errorMessage(), QStringLiteral("Pipeline cancelled by user."));

    // The store's copy of the completed release is live on the website; the pipeline's manifest knows nothing of it.
    ProjectProfile orbit = completed.fixture.profile;
    // A copy with the same id, so one profileID finds the app in both stores.
    ProjectProfile liveOrbit = orbit;
    liveOrbit.setReleases({withPublication(*completed.manager()->completedManifest(), WebsitePublicationState::live)});
    ProfileStore store(QList<ProjectProfile> {orbit});
    ProfileStore liveStore(QList<ProjectProfile> {liveOrbit});

    // Eight bars, top to bottom: idle and running without a profile, then idle, running,
    // completed, completed and live, failed and cancelled with one. The fifth and sixth share the
    // completed pipeline and differ only in their store, so any difference between them comes from
    // the stored release. The empty item at the end takes the spare height and keeps the bars at
    // the top.
    shoot(QStringLiteral("command-bar"), R"(
import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
Window {
    id: root
    required property ProfileStore store
    required property ProfileStore liveStore
    required property string profileID
    required property var pipelines
    width: 900; height: 560; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        StudioCommandBar { Layout.fillWidth: true; pipelineManager: root.pipelines[0]; profileStore: root.store }
        StudioCommandBar { Layout.fillWidth: true; pipelineManager: root.pipelines[1]; profileStore: root.store }
        StudioCommandBar {
            Layout.fillWidth: true; pipelineManager: root.pipelines[0]; profileStore: root.store
            profileID: root.profileID; targetVersion: "1.3.0"
            readiness: ({ color: "systemGreen", text: "Ready to Ship", help: "Every step is set up." })
        }
        StudioCommandBar {
            Layout.fillWidth: true; pipelineManager: root.pipelines[1]; profileStore: root.store
            profileID: root.profileID; targetVersion: "1.2.0"; isConsoleExpanded: true
        }
        StudioCommandBar {
            Layout.fillWidth: true; pipelineManager: root.pipelines[2]; profileStore: root.store
            profileID: root.profileID; targetVersion: "1.2.0"
        }
        StudioCommandBar {
            Layout.fillWidth: true; pipelineManager: root.pipelines[2]; profileStore: root.liveStore
            profileID: root.profileID; targetVersion: "1.2.0"
        }
        StudioCommandBar {
            Layout.fillWidth: true; pipelineManager: root.pipelines[3]; profileStore: root.store
            profileID: root.profileID; targetVersion: "1.2.0"
        }
        StudioCommandBar {
            Layout.fillWidth: true; pipelineManager: root.pipelines[4]; profileStore: root.store
            profileID: root.profileID; targetVersion: "1.2.0"
        }
        Item { Layout.fillHeight: true }
    }
})",
        {{QStringLiteral("store"), QVariant::fromValue(&store)},
            {QStringLiteral("liveStore"), QVariant::fromValue(&liveStore)},
            {QStringLiteral("profileID"), orbit.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("pipelines"),
                QVariantList {QVariant::fromValue(idle.manager()), QVariant::fromValue(running.manager()),
                    QVariant::fromValue(completed.manager()), QVariant::fromValue(failed.manager()),
                    QVariant::fromValue(cancelled.manager())}}});
}

TEST_P(CanvasScreenshots, ConsoleAfterALongRun)
{
    PipelineInState completed(PipelineInState::State::completed);
    PipelineManager &pipeline = *completed.manager();
    // The remainder picks the kind of line: of the indexes 0 to 6, 0 is a success, 3 a warning, 5
    // an error, and 1, 2, 4 and 6 are plain compiler lines. The kinds are thus mixed all through
    // the log, including the part in view.
    for (int index = 0; index < 2400; ++index) {
        switch (index % 7) {
        case 0:
            pipeline.appendLog(QStringLiteral("   Success: step %1 finished").arg(index));
            break;
        case 3:
            pipeline.appendLog(QStringLiteral("   Warning: slow response from the feed (%1 ms)").arg(index));
            break;
        case 5:
            pipeline.appendLog(QStringLiteral("Error: a tool exited with status 65 on line %1").arg(index), true);
            break;
        default:
            pipeline.appendLog(
                QStringLiteral("   CompileSwift normal arm64 /Users/jane/Orbit/Sources/File%1.swift").arg(index));
        }
    }
    // Appended lines wait in a buffer, so the count below is only meaningful after a flush.
    pipeline.flushPendingLogs();
    // The loop alone adds 2400 lines, 400 more than are kept, so the list is at its cap when the
    // consoles open.
    ASSERT_EQ(pipeline.logs().size(), 2000);

    // Both consoles show the same pipeline: the upper one is 220 high, and the detached one gets
    // the remaining 200 of the 420.
    shoot(QStringLiteral("console-long-run"), R"(
import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
Window {
    id: root
    required property PipelineManager pipeline
    width: 900; height: 420; visible: true
    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        StudioConsoleView { Layout.fillWidth: true; Layout.preferredHeight: 220; pipelineManager: root.pipeline }
        StudioConsoleView { Layout.fillWidth: true; Layout.fillHeight: true; isDetached: true; pipelineManager: root.pipeline }
    }
})",
        {{QStringLiteral("pipeline"), QVariant::fromValue(&pipeline)}},
        // Lines that arrive while the consoles are shown, with the list at its cap: both follow the newest, once
        // they have taken up the long log (a few rows more each turn).
        [&pipeline, this] {
            pipeline.appendLog(QStringLiteral("   Success: Disk image signed"));
            pipeline.appendLog(QStringLiteral("   Warning: Notarization skipped for a local build"));
            pipeline.appendLog(QStringLiteral("Successfully packaged Orbit in 12.4s!"));
            pipeline.flushPendingLogs();
            const QList<QQuickItem *> lists = shownWindow->findChildren<QQuickItem *>(QStringLiteral("logList"));
            // all_of is true for an empty list, so without this check the wait below would succeed
            // even if no console had been found.
            ASSERT_EQ(lists.size(), 2);
            EXPECT_TRUE(waitUntil([&] {
                return std::all_of(lists.begin(), lists.end(), [](QQuickItem *list) {
                    // Both conditions are needed. A list that has taken up only part of the log
                    // can already be at its end, and a full list can be scrolled elsewhere.
                    return list->property("count").toInt() == 2000 && list->property("atYEnd").toBool();
                });
            }));
        });
}

TEST_P(CanvasScreenshots, EmptyConsole)
{
    PipelineInState idle(PipelineInState::State::idle);
    // The idle pipeline has not been started, so the console is drawn before any run.
    shoot(QStringLiteral("console-empty"), R"(
import QtQuick
import Vellport.Canvas
Window {
    id: root
    required property PipelineManager pipeline
    width: 900; height: 220; visible: true
    StudioConsoleView { anchors.fill: parent; pipelineManager: root.pipeline }
})",
        {{QStringLiteral("pipeline"), QVariant::fromValue(idle.manager())}});
}

TEST_P(CanvasScreenshots, CanvasInGuidedAndAllInOneModes)
{
    Studio studio;
    studio.select(studio.orbit);
    studio.answerScans();
    // Read back after the scans are answered, so that writing this copy into the store below does
    // not put back an older state of the profile.
    ProjectProfile orbit = studio.stored(studio.orbit.id);
    orbit.notarization.signingIdentity = QStringLiteral("Developer ID Application: Jane (TEAM123456)");
    studio.store->setSelectedProfile(orbit);
    PipelineInState idle(PipelineInState::State::idle);
    // The router is given a callback that does nothing, as the test has no use for what it
    // reports.
    StudioRouter router([](const QString &) {});
    // Chooses the step that the guided picture opens on; the signing identity set above gives that
    // step something to show.
    router.go(StudioStep::codeSigning);

    // These are pointers to locals, and both shots use them, so the studio, the pipeline and the
    // router have to live until the end of the test.
    const QVariantMap properties {{QStringLiteral("store"), QVariant::fromValue(studio.store.get())},
        {QStringLiteral("studio"), QVariant::fromValue(studio.studio.get())},
        {QStringLiteral("pipeline"), QVariant::fromValue(idle.manager())},
        {QStringLiteral("router"), QVariant::fromValue(&router)},
        {QStringLiteral("profileID"), orbit.id.toString(QUuid::WithoutBraces)}};
    const QByteArray qml = R"(
import QtQuick
import Vellport.Canvas
import Vellport.Studio
Window {
    id: root
    required property ProfileStore store
    required property StudioViewModel studio
    required property PipelineManager pipeline
    required property StudioRouter router
    required property string profileID
    property bool unified: false
    width: 960; height: 640; visible: true
    StudioCenterCanvasView {
        anchors.fill: parent
        profileStore: root.store; viewModel: root.studio; pipelineManager: root.pipeline; router: root.router
        profileID: root.profileID; isStudioUnifiedMode: root.unified
    }
})";
    shoot(QStringLiteral("canvas-guided"), qml, properties);
    // A copy with one more entry: the initial value true replaces the QML default of false. Both
    // pictures thus come from the same QML and the same objects, and only the mode differs.
    QVariantMap unified = properties;
    unified.insert(QStringLiteral("unified"), true);
    shoot(QStringLiteral("canvas-overview"), qml, unified);
}
