// A first-time user's walk through the onboarding guide in the real main window over a temporary home: from the
// add-app card on the sidebar's add button through all seven stages, with clicks through the dim, a dragged card,
// Skip and a relaunch, and a replay that a completed release ends.

#include "AwaitTask.h"
#include "LoadedShell.h"
#include "OnboardingCoachmarkOverlayModel.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The main window of a fresh installation as the walk-through drives it.
struct GuidedShell : LoadedShell
{
    GuidedShell()
        : LoadedShell(false)
    {
    }

    QQuickWindow *main() const { return window("mainWindow"); }
    OnboardingGuideViewModel *guide() const { return controller()->onboardingGuide(); }
    QQuickItem *overlay() const { return main()->findChild<QQuickItem *>(QStringLiteral("onboardingOverlay")); }
    OnboardingCoachmarkOverlayModel *placement() const
    {
        return overlay()->property("model").value<OnboardingCoachmarkOverlayModel *>();
    }
    QQuickItem *card() const { return main()->findChild<QQuickItem *>(QStringLiteral("onboardingCoachmark")); }
    QQuickItem *named(const QString &name) const { return main()->findChild<QQuickItem *>(name); }
    // The first shown control whose text begins so.
    QQuickItem *control(const QString &textStart) const
    {
        for (QQuickItem *item : main()->findChildren<QQuickItem *>()) {
            if (item->isVisible() && item->property("text").toString().startsWith(textStart))
                return item;
        }
        return nullptr;
    }
    // Renders a frame so that the overlay maps the controls again.
    void frame() const
    {
        QCoreApplication::processEvents();
        main()->grabWindow();
        QCoreApplication::processEvents();
    }
    void click(QQuickItem *item) const
    {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isVisible());
        QTest::mouseClick(main(), Qt::LeftButton, {}, LoadedShell::sceneRect(item).center().toPoint());
        frame();
    }
    QString cardTitle() const { return placement()->title(); }
    std::optional<OnboardingStage> stage() const { return guide()->activeStage(); }
};

} // namespace

TEST(OnboardingWalkThrough, AFirstTimeUserIsLedFromAddingAnAppToTheRelease)
{
    GuidedShell shell;
    ASSERT_NE(shell.root, nullptr);
    shell.main()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.main(), kHangGuardMs));
    shell.frame();

    // The card opens at "Add an app", spotlighting the sidebar's add button.
    ASSERT_EQ(shell.stage(), OnboardingStage::addApp);
    ASSERT_TRUE(shell.overlay()->isVisible());
    EXPECT_EQ(shell.cardTitle(), QStringLiteral("Add an app"));
    QQuickItem *sidebar = shell.named(QStringLiteral("appsSidebar"));
    QQuickItem *addButton = sidebar->property("addButton").value<QQuickItem *>();
    ASSERT_TRUE(shell.placement()->hasSpotlight());
    EXPECT_EQ(shell.placement()->spotlight(),
        shell.overlay()->mapRectFromScene(LoadedShell::sceneRect(addButton)).adjusted(-7, -7, 7, 7));
    // No Next at add app.
    EXPECT_FALSE(shell.named(QStringLiteral("onboarding-next-step"))->isVisible());

    // A click through the dim reaches the command bar beneath it.
    QQuickItem *logs = shell.control(QStringLiteral("Logs"));
    shell.click(logs);
    EXPECT_TRUE(shell.controller()->isConsoleExpanded());
    shell.click(logs);
    EXPECT_FALSE(shell.controller()->isConsoleExpanded());

    // Adding a project moves the guide to Build, following the new app.
    const QString project = shell.writeOrbitProject();
    awaitTask(shell.controller()->addXcodeProject(project));
    shell.frame();
    ASSERT_EQ(shell.stage(), OnboardingStage::build);
    const ProjectProfile added = *shell.controller()->selectedProfile();
    EXPECT_EQ(shell.guide()->progress()->profileID, added.id);
    EXPECT_EQ(shell.controller()->router()->currentStep(), StudioStep::xcodeScheme);
    EXPECT_EQ(shell.cardTitle(), QStringLiteral("Choose the build scheme"));

    // Next and Back on the card.
    shell.click(shell.named(QStringLiteral("onboarding-next-step")));
    EXPECT_EQ(shell.guide()->actionIndex(), 1);
    EXPECT_EQ(shell.cardTitle(), QStringLiteral("Choose the source branch"));
    EXPECT_EQ(shell.placement()->progressText(), QStringLiteral("Build · 2 of 4"));
    shell.click(shell.named(QStringLiteral("onboarding-previous-step")));
    EXPECT_EQ(shell.guide()->actionIndex(), 0);

    // A dragged card stays where it was put across Next.
    QQuickItem *card = shell.card();
    const QPoint grab = card->mapToScene(QPointF(card->width() / 2, 10)).toPoint();
    QTest::mousePress(shell.main(), Qt::LeftButton, {}, grab);
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(shell.main(), grab + QPoint(-step * 15, step * 10));
    QTest::mouseRelease(shell.main(), Qt::LeftButton, {}, grab + QPoint(-120, 80));
    shell.frame();
    ASSERT_TRUE(shell.placement()->isCardDragged());
    const QPointF dragged = shell.placement()->cardCenter();
    shell.click(shell.named(QStringLiteral("onboarding-next-step")));
    EXPECT_EQ(shell.guide()->actionIndex(), 1);
    EXPECT_EQ(shell.placement()->cardCenter(), dragged);

    // The router's steps take the guide through the other stages, the card following.
    struct StageStep
    {
        StudioStep step;
        OnboardingStage stage;
        const char *title;
    };
    const QList<StageStep> stages {
        {StudioStep::codeSigning, OnboardingStage::signing, "Choose a signing certificate"},
        {StudioStep::dmgPresentation, OnboardingStage::dmg, "Choose the installer background"},
        {StudioStep::releaseNotes, OnboardingStage::notes, "Set the release version and build"},
        {StudioStep::sparkle, OnboardingStage::updates, "Configure optional in-app updates"},
        {StudioStep::githubRelease, OnboardingStage::distribute, "Choose the website destination"},
    };
    for (const StageStep &next : stages) {
        SCOPED_TRACE(next.title);
        shell.controller()->router()->setCurrentStep(next.step);
        shell.frame();
        EXPECT_EQ(shell.stage(), next.stage);
        EXPECT_EQ(shell.guide()->actionIndex(), 0);
        EXPECT_EQ(shell.cardTitle(), QString::fromLatin1(next.title));
        EXPECT_TRUE(shell.card()->isVisible());
    }
    // The summary step has no stage: the studio goes back to the guide's step.
    shell.controller()->router()->setCurrentStep(StudioStep::distributionSuccess);
    shell.frame();
    EXPECT_EQ(shell.stage(), OnboardingStage::distribute);
    EXPECT_EQ(shell.controller()->router()->currentStep(), StudioStep::githubRelease);

    // Back across stages: from the distribute stage's first action to the updates stage's last, and the studio
    // follows to its step.
    shell.click(shell.named(QStringLiteral("onboarding-previous-step")));
    EXPECT_EQ(shell.stage(), OnboardingStage::updates);
    EXPECT_EQ(shell.guide()->actionIndex(), 1);
    EXPECT_EQ(shell.controller()->router()->currentStep(), StudioStep::sparkle);
    EXPECT_TRUE(shell.controller()->isGuideContinuationActive());
    EXPECT_FALSE(shell.named(QStringLiteral("onboarding-next-step"))->isVisible());

    // Skip ends the guide; a relaunch over the same defaults shows no guide.
    shell.click(shell.named(QStringLiteral("onboarding-skip-guide")));
    EXPECT_EQ(shell.guide()->activeStage(), std::nullopt);
    EXPECT_TRUE(shell.guide()->progress()->isComplete);
    EXPECT_EQ(shell.guide()->progress()->stage, OnboardingStage::updates);
    EXPECT_FALSE(shell.overlay()->isVisible());
    shell.relaunch();
    ASSERT_NE(shell.root, nullptr);
    shell.main()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.main(), kHangGuardMs));
    shell.frame();
    EXPECT_EQ(shell.guide()->activeStage(), std::nullopt);
    EXPECT_FALSE(shell.overlay()->isVisible());

    // The toolbar's replay starts again at Build for the selected app; a completed release ends it at distribute.
    shell.click(shell.named(QStringLiteral("onboardingButton")));
    ASSERT_EQ(shell.stage(), OnboardingStage::build);
    EXPECT_TRUE(shell.guide()->progress()->isReplay);
    EXPECT_TRUE(shell.overlay()->isVisible());
    EXPECT_TRUE(shell.controller()->tipsSuppressed());
    const ProjectProfile app = *shell.controller()->selectedProfile();
    shell.app->pipelineManager()->start(*app.sourceProjectPath, AppSourceSelection::workingCopy(), app.appName,
        QStringLiteral("1.0.0"), 1, QStringLiteral("- First release"), app);
    ASSERT_TRUE(waitUntil([&] { return shell.guide()->progress()->isComplete; }));
    EXPECT_EQ(shell.guide()->progress()->stage, OnboardingStage::distribute);
    EXPECT_FALSE(shell.guide()->progress()->isActive);
    shell.frame();
    EXPECT_FALSE(shell.overlay()->isVisible());
}
