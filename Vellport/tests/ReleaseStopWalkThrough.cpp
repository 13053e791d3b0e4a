// Stop, pressed at each stage of a release the user ships again from the last release's summary in the guided
// steps: the studio comes back with its stepper header, a step chosen and that step's screen (never the empty
// step of the summary), also when the stopped tool's last lines reach the log after the run has ended. Release
// engines that hold a stage until the stop; the command bar's Stop button clicked in the real main window. And the
// run view, while a run waits in a stage, names the version it releases.

#include "LoadedShell.h"
#include "LoopbackHttpServer.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

struct StoppedStage
{
    const char *row;
    // The engine call the run waits in when the stop comes.
    QString heldCall;
    // The call takes no cancellation: it returns once the stop has been asked for, and the run stops after it.
    bool returnsAfterStop = false;
    // The tool prints its last lines after the run has ended: the website deployer's reach the log one by one
    // through the main thread's queue (a tool's lines through the inbox wait there for the next run).
    bool printsLate = false;
};

const QList<StoppedStage> kStoppedStages {
    {"preflight", QStringLiteral("sourceStatus")},
    {"version", QStringLiteral("readVersionInfo"), true},
    {"archive", QStringLiteral("archive")},
    {"inspection", QStringLiteral("inspect")},
    // The release notes are written without a tool: nothing to stop there.
    {"disk image", QStringLiteral("buildDiskImage")},
    {"notarization", QStringLiteral("notarize")},
    {"update feed", QStringLiteral("signUpdate")},
    {"GitHub release", QStringLiteral("publishGitHubRelease")},
    {"website push", QStringLiteral("deploy"), false, true},
};

// Orbit published to a website (pushed), notarized and mirrored on GitHub, so every stage runs.
class ReleaseStopWalkThrough : public testing::Test
{
protected:
    void SetUp() override
    {
        m_warnings = std::make_unique<QmlWarningTrap>();
        shell = std::make_unique<LoadedShell>(true, [this](LoadedShell &loading) {
            loading.endOnboardingGuide();
            const QString site = loading.home.filePath(QStringLiteral("site"));
            QDir().mkpath(site);
            ProjectProfile &orbit = loading.orbit;
            orbit = publishingThrough(orbit, site, server, *loading.engines);
            orbit.notarization.enabled = true;
            orbit.notarization.keychainProfileName = QStringLiteral("orbit-notary");
            orbit.githubRelease.enabled = true;
            orbit.githubRelease.repoOwnerAndName = QStringLiteral("orbitlabs/orbit");
        });
        ASSERT_NE(shell->root, nullptr);
        ASSERT_TRUE(shell->activate(shell->mainWindow()));
        shell->mainWindow()->resize(1300, 1400);
        shell->settle();
        // A user who works in the guided steps, also once the app has shipped.
        shell->controller()->showGuidedSteps();
    }
    void TearDown() override
    {
        if (shell && pipeline()->isRunning()) {
            shell->engines->release();
            shell->stopRelease();
        }
        shell.reset();
        const QStringList warnings = m_warnings->take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        m_warnings.reset();
    }

    PipelineManager *pipeline() const { return shell->app->pipelineManager(); }
    StudioRouter *router() const { return shell->controller()->router(); }
    QObject *canvas() const { return shell->item(QStringLiteral("centerCanvas")); }

    void start(const QString &version, qint64 build) const
    {
        pipeline()->start(*shell->orbit.sourceProjectPath, AppSourceSelection::workingCopy(), QStringLiteral("Orbit"),
            version, build, QStringLiteral("- Faster orbits"), shell->orbit);
    }

    // A release that goes through: the canvas shows its summary, on the summary's step.
    void shipToTheSummary(qint64 build) const
    {
        shell->engines->holdAt.clear();
        start(QStringLiteral("1.%1.0").arg(build), build);
        ASSERT_TRUE(waitUntil([this] { return pipeline()->completedManifest().has_value(); }))
            << pipeline()->errorMessageText().toStdString();
        ASSERT_NE(shell->waitForItem(QStringLiteral("summaryHeadline")), nullptr);
        ASSERT_TRUE(waitUntil([this] { return router()->currentStep() == StudioStep::distributionSuccess; }));
    }

    // The effective opacity of an item as drawn: its own and every holder's above it.
    static qreal drawnOpacity(QQuickItem *item)
    {
        qreal opacity = 1;
        for (; item; item = item->parentItem())
            opacity *= item->opacity();
        return opacity;
    }

    // The stepper header's node of the router's step, when one is the current node.
    QQuickItem *currentStepNode() const
    {
        const QList<QQuickItem *> current = shell->visibleItems([](QQuickItem *item) {
            return item->objectName().startsWith(QLatin1String("stepNode-")) && item->parentItem()
                && item->parentItem()->property("isCurrent").toBool();
        });
        return current.size() == 1 ? current.first() : nullptr;
    }

    LoopbackHttpServer server;
    std::unique_ptr<LoadedShell> shell;

private:
    std::unique_ptr<QmlWarningTrap> m_warnings;
};

TEST_F(ReleaseStopWalkThrough, AStopAtEveryStageGivesTheStepScreenAndHeaderBack)
{
    qint64 build = 10;
    for (const StoppedStage &stage : kStoppedStages) {
        SCOPED_TRACE(stage.row);
        shipToTheSummary(++build);

        // Shipped again from the summary; the run waits in the stage.
        bool held = false;
        shell->engines->holdAt = stage.heldCall;
        shell->engines->onHold = [&](const QString &) { held = true; };
        start(QStringLiteral("1.%1.0").arg(build + 1), build + 1);
        ASSERT_TRUE(waitUntil([&] { return held; })) << pipeline()->errorMessageText().toStdString();
        shell->engines->onHold = {};
        ASSERT_EQ(shell->waitForItem(QStringLiteral("runTitle"))->property("text").toString(),
            QStringLiteral("Shipping Release\u2026"));
        EXPECT_EQ(shell->item(QStringLiteral("stepperHeader"))->isVisible(), false);

        const QList<QQuickItem *> stop = shell->visibleItems([](QQuickItem *item) {
            return QByteArray(item->metaObject()->className()).startsWith("StudioButton")
                && item->property("text").toString() == QStringLiteral("Stop Build (Ctrl+.)");
        });
        ASSERT_EQ(stop.size(), 1);
        shell->click(stop.first());
        ASSERT_TRUE(pipeline()->isCancelling());
        if (stage.returnsAfterStop)
            shell->engines->release();
        ASSERT_TRUE(waitUntil([this] { return !pipeline()->isRunning(); }));
        EXPECT_TRUE(PipelineManager::isCancellationMessage(pipeline()->errorMessage()))
            << pipeline()->errorMessageText().toStdString();

        if (stage.printsLate) {
            const ReleaseEngines::Log late = shell->engines->givenLogs.value(stage.heldCall);
            ASSERT_TRUE(late);
            late(QStringLiteral("To github.com:orbitlabs/orbit-site.git"));
            late(QStringLiteral(" ! [remote rejected] main -> main (push interrupted)"));
            // They come after the run's closing line, so they stay out of the ended run's console.
            QCoreApplication::processEvents();
            EXPECT_FALSE(pipeline()->logs().last().text.endsWith(QStringLiteral("(push interrupted)")));
        }

        // The studio is back: the header with the first step chosen and that step's screen, all drawn.
        EXPECT_EQ(shell->visibleItem(QStringLiteral("runTitle")), nullptr);
        QQuickItem *header = shell->item(QStringLiteral("stepperHeader"));
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(header->isVisible());
        QQuickItem *node = currentStepNode();
        ASSERT_NE(node, nullptr) << "no step chosen on step " << rawValue(router()->currentStep());
        EXPECT_EQ(node->objectName(), QStringLiteral("stepNode-Build"));
        EXPECT_EQ(canvas()->property("content").toString(), QStringLiteral("stepScreen"));
        auto *screen = canvas()->property("loadedScreen").value<QQuickItem *>();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(canvas()->property("shownScreen").toString(), QStringLiteral("BuildStepView"));
        EXPECT_TRUE(screen->isVisible() && screen->width() > 0 && screen->height() > 0);
        EXPECT_TRUE(waitUntil([screen] { return drawnOpacity(screen) == 1; })) << drawnOpacity(screen);
        if (HasFailure())
            return;
    }
}

// While a release of v1.4.0 runs and the editor already holds v1.4.1 (as it does once the release is recorded, before
// the run ends), the run view's subtitle names the version the run releases, as the command bar does; the toolbar
// names the editor's.
TEST_F(ReleaseStopWalkThrough, TheRunViewNamesTheVersionTheRunReleases)
{
    bool held = false;
    shell->engines->holdAt = QStringLiteral("archive");
    shell->engines->onHold = [&](const QString &) { held = true; };
    start(QStringLiteral("1.4.0"), 42);
    ASSERT_TRUE(waitUntil([&] { return held; })) << pipeline()->errorMessageText().toStdString();
    shell->engines->onHold = {};
    ReleaseNotesViewModel *editor = shell->controller()->viewModel()->releaseNotesVM();
    editor->setTargetVersion(QStringLiteral("1.4.1"));

    QQuickItem *badge = shell->waitForItem(QStringLiteral("versionBadge"));
    ASSERT_NE(badge, nullptr);
    QQuickItem *toolbar = shell->waitForItem(QStringLiteral("toolbarVersionBadge"));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(waitUntil([&] { return toolbar->property("text").toString() == QStringLiteral("1.4.1"); }));
    EXPECT_EQ(badge->property("text").toString(), QStringLiteral("1.4.0"));
    EXPECT_EQ(shell->visibleItem(QStringLiteral("runTitle"))->property("text").toString(),
        QStringLiteral("Shipping Release\u2026"));
}

} // namespace
