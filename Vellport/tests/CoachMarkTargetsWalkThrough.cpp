// The onboarding guide pointing into the studio's real step screens: a replay driven with clicks on the card's
// Next and on each screen's own continue button, from Build to Distribute, checking at every action that the
// coach mark's ring sits on the control the action is about and that the canvas finds that control by the
// action's scroll identity. Then the three discovery tips in the main window: shown below their controls while
// eligible and not silenced, retired by the action they suggest.

#include "FeatureTipCenter.h"
#include "GitSandbox.h"
#include "LoadedShell.h"
#include "OnboardingCoachmarkOverlayModel.h"
#include "OnboardingTargetRegistry.h"
#include "onboarding/OnboardingProgressStore.h"

#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The sample app's checkout on "main": one commit, and an uncommitted file when `withLocalChange`.
void makeOrbitCheckout(LoadedShell &loaded, GitSandbox &git, bool withLocalChange)
{
    const QString folder = loaded.home.filePath(QStringLiteral("Projects/Orbit"));
    git.git(folder, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    git.commit(folder, QStringLiteral("Faster orbit planning"));
    if (withLocalChange)
        git.writeFile(folder + QStringLiteral("/Sources/Draft.swift"), "// not committed yet\n");
}

// Whether the item is an instance of that QML type.
bool isA(QQuickItem *item, const char *type)
{
    return item && QByteArray(item->metaObject()->className()).startsWith(type);
}

// Shows the loaded main window without motion, once its scheme scan and folder checks are done.
bool showStill(LoadedShell &shell)
{
    if (!shell.root)
        return false;
    shell.setReduceMotion(true);
    shell.settle();
    return shell.activate(shell.mainWindow());
}

// The main window with the guide's overlay, driven by clicks at the middle of the controls shown.
struct CoachMarkDriver
{
    LoadedShell &shell;

    QQuickWindow *window() const { return shell.mainWindow(); }
    QQuickItem *overlay() const { return shell.item(QStringLiteral("onboardingOverlay")); }
    OnboardingCoachmarkOverlayModel *placement() const
    {
        return overlay()->property("model").value<OnboardingCoachmarkOverlayModel *>();
    }
    OnboardingGuideViewModel *guide() const { return shell.controller()->onboardingGuide(); }
    QQuickItem *canvas() const { return shell.item(QStringLiteral("centerCanvas")); }

    // Renders a frame, so that the overlay collects the marked controls where they now are.
    void frame() const
    {
        QCoreApplication::processEvents();
        window()->grabWindow();
        QCoreApplication::processEvents();
    }
    // The first shown item with that object name and a size, waiting for it to come.
    QQuickItem *shown(const QString &name) const
    {
        QQuickItem *found = nullptr;
        waitUntil([&] {
            const QList<QQuickItem *> items = shell.visibleItems([&](QQuickItem *item) {
                return item->objectName() == name && item->width() > 0 && item->height() > 0
                    && OnboardingTargetRegistry::isShown(item);
            });
            found = items.isEmpty() ? nullptr : items.first();
            return found != nullptr;
        });
        return found;
    }
    // The shown items with that name that take room.
    QList<QQuickItem *> allShown(const QString &name) const
    {
        return shell.visibleItems([&](QQuickItem *item) { return item->objectName() == name && item->height() > 0; });
    }
    void click(QQuickItem *item) const
    {
        ASSERT_NE(item, nullptr);
        shell.click(item);
        frame();
    }
    void clickNext() const
    {
        const int before = guide()->actionIndex();
        click(shown(QStringLiteral("onboarding-next-step")));
        EXPECT_EQ(guide()->actionIndex(), before + 1);
    }

    // Where the ring must be for the control: its part that the canvas shows, grown by 7 and kept 8 inside the
    // window.
    QRectF expectedSpotlight(QQuickItem *control) const
    {
        QRectF rect = overlay()->mapRectFromItem(control, QRectF(0, 0, control->width(), control->height()));
        for (QQuickItem *ancestor = control->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
            if (ancestor->clip())
                rect &= overlay()->mapRectFromItem(ancestor, QRectF(0, 0, ancestor->width(), ancestor->height()));
        }
        return rect.adjusted(-7, -7, 7, 7) & QRectF(0, 0, overlay()->width(), overlay()->height()).adjusted(8, 8, -8, -8);
    }
    static std::string describe(const QRectF &rect)
    {
        return QStringLiteral("(%1, %2) %3 x %4")
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height())
            .toStdString();
    }
    static bool sameRect(const QRectF &a, const QRectF &b)
    {
        return std::abs(a.left() - b.left()) < 0.5 && std::abs(a.top() - b.top()) < 0.5
            && std::abs(a.right() - b.right()) < 0.5 && std::abs(a.bottom() - b.bottom()) < 0.5;
    }

    // The guide's current action points at the control: the ring lies on it once the canvas has scrolled it into
    // view, and the canvas's scroll identity for the action finds it.
    void expectPointsAt(const QString &name, const char *title) const
    {
        SCOPED_TRACE(title);
        EXPECT_EQ(placement()->title(), QString::fromUtf8(title));
        QQuickItem *control = shown(name);
        ASSERT_NE(control, nullptr) << name.toStdString();
        const bool onControl = waitUntil(
            [&] {
                frame();
                return placement()->hasSpotlight() && sameRect(placement()->spotlight(), expectedSpotlight(control))
                    && expectedSpotlight(control).height() > 14;
            });
        EXPECT_TRUE(onControl) << name.toStdString() << ": the ring is at " << describe(placement()->spotlight())
                               << ", the control's place at " << describe(expectedSpotlight(control));
        auto *canvasController = canvas()->property("controller").value<QObject *>();
        const QString identity = canvasController->property("guideScrollTargetID").toString();
        EXPECT_EQ(OnboardingTargetRegistry::of(window())->itemWithIdentity(canvas(), identity), control)
            << identity.toStdString();
    }
    // The stage's fixed scroll identity, which the canvas uses without an action, is borne by the named control.
    void expectStageIdentity(const QString &identity, const QString &name) const
    {
        EXPECT_EQ(OnboardingTargetRegistry::of(window())->itemWithIdentity(canvas(), identity), shown(name))
            << identity.toStdString();
    }
    // At the stage's continuation the ring is on the screen's continue button, drawn prominent; a click on it
    // takes the guide to the next stage's first action.
    void continueWith(OnboardingStage next) const
    {
        EXPECT_TRUE(shell.controller()->isGuideContinuationActive());
        expectPointsAt(QStringLiteral("guide-next-action"), placement()->title().toUtf8().constData());
        QQuickItem *button = shown(QStringLiteral("guide-next-action"));
        EXPECT_EQ(button->property("buttonStyle").toString(), QStringLiteral("prominent"));
        click(button);
        EXPECT_TRUE(waitUntil([&] { return guide()->activeStage() == next; }));
        EXPECT_EQ(guide()->actionIndex(), 0);
    }
};

} // namespace

TEST(CoachMarkTargetsWalkThrough, TheGuidePointsAtEachActionsControlFromBuildToDistribute)
{
    QmlWarningTrap qmlWarnings;
    GitSandbox git;
    LoadedShell shell(true, [&](LoadedShell &loaded) {
        makeOrbitCheckout(loaded, git, true);
        loaded.endOnboardingGuide();
    });
    ASSERT_TRUE(showStill(shell));
    const CoachMarkDriver coach {shell};
    StudioViewModel *studio = shell.controller()->viewModel();
    ASSERT_TRUE(waitUntil([&] { return studio->appSourceStatuses().contains(shell.orbit.id); }));

    // The toolbar's replay starts at Build for the selected app.
    coach.click(coach.shown(QStringLiteral("onboardingButton")));
    ASSERT_EQ(coach.guide()->activeStage(), OnboardingStage::build);
    coach.expectPointsAt(QStringLiteral("guide-action-1-0"), "Choose the build scheme");
    coach.expectStageIdentity(QStringLiteral("guide-build-scheme"), QStringLiteral("guide-action-1-0"));
    // Before its continuation the screen's continue button is the bordered one.
    EXPECT_EQ(coach.shown(QStringLiteral("guide-next-action"))->property("buttonStyle").toString(),
        QStringLiteral("bordered"));
    coach.clickNext();
    coach.expectPointsAt(QStringLiteral("guide-action-1-1"), "Choose the source branch");
    coach.clickNext();
    coach.expectPointsAt(QStringLiteral("guide-action-1-2"), "Decide whether to include local changes");
    // While the guide runs the include-local-changes tip is silenced, though the switch is off and could be on.
    EXPECT_FALSE(coach.shown(QStringLiteral("guide-action-1-2"))->property("checked").toBool());
    QQuickItem *silencedTip = shell.item(QStringLiteral("includeLocalChangesTip"));
    ASSERT_NE(silencedTip, nullptr);
    EXPECT_FALSE(silencedTip->isVisible());
    coach.clickNext();
    coach.continueWith(OnboardingStage::signing);

    // Signing to updates: each action's control, the stage's fixed identity, then the screen's continue button.
    struct StageWalk
    {
        const char *fixedIdentity;
        const char *bearer;
        QList<std::pair<const char *, const char *>> actions;
        OnboardingStage next;
    };
    const QList<StageWalk> stages {
        {"guide-signing-credentials", "guide-action-2-1",
            {{"guide-action-2-0", "Choose a signing certificate"},
                {"guide-action-2-1", "Verify notarization credentials"}},
            OnboardingStage::dmg},
        {"guide-dmg-artwork", "guide-action-3-0",
            {{"guide-action-3-0", "Choose the installer background"},
                {"guide-action-3-1", "Review the installer layout"}},
            OnboardingStage::notes},
        {"guide-notes-editor", "guide-action-4-1",
            {{"guide-action-4-0", "Set the release version and build"},
                {"guide-action-4-1", "Write the release notes"}},
            OnboardingStage::updates},
        {"guide-updates-setup", "guide-action-5-0", {{"guide-action-5-0", "Configure optional in-app updates"}},
            OnboardingStage::distribute},
    };
    for (const StageWalk &walk : stages) {
        SCOPED_TRACE(walk.fixedIdentity);
        for (qsizetype index = 0; index < walk.actions.size(); ++index) {
            if (index > 0)
                coach.clickNext();
            coach.expectPointsAt(QString::fromLatin1(walk.actions[index].first), walk.actions[index].second);
        }
        coach.expectStageIdentity(QString::fromLatin1(walk.fixedIdentity), QString::fromLatin1(walk.bearer));
        coach.clickNext();
        coach.continueWith(walk.next);
    }

    // No website folder yet: the website card stands for the site address and the publishing branch.
    coach.expectPointsAt(QStringLiteral("guide-action-6-0"), "Choose the website destination");
    coach.expectStageIdentity(QStringLiteral("guide-distribute-website"), QStringLiteral("guide-distribute-website"));
    coach.clickNext();
    coach.expectPointsAt(QStringLiteral("guide-action-6-1"), "Check the live website URL");
    coach.clickNext();
    coach.expectPointsAt(QStringLiteral("guide-action-6-2"), "Choose the website publishing branch");
    coach.clickNext();
    coach.expectPointsAt(QStringLiteral("guide-action-6-3"), "Decide whether to publish to GitHub");
    coach.clickNext();
    // With the mirror off the whole GitHub Releases card is the repository action's; switched on, its field is.
    coach.expectPointsAt(QStringLiteral("guide-action-6-4"), "Choose the GitHub release repository");
    EXPECT_TRUE(isA(coach.shown(QStringLiteral("guide-action-6-4")), "StudioCard"));
    coach.click(coach.shown(QStringLiteral("guide-action-6-3")));
    ASSERT_TRUE(waitUntil([&] { return shell.item(QStringLiteral("gitHubReleasesCard")) != nullptr; }));
    coach.expectPointsAt(QStringLiteral("guide-action-6-4"), "Choose the GitHub release repository");
    EXPECT_TRUE(isA(coach.shown(QStringLiteral("guide-action-6-4")), "StepTextField"));
    coach.clickNext();
    EXPECT_TRUE(shell.controller()->isGuideContinuationActive());
    coach.expectPointsAt(QStringLiteral("guide-next-action"), "Review and start the release");
    EXPECT_EQ(coach.shown(QStringLiteral("guide-next-action"))->property("text").toString(),
        QStringLiteral("Review Release"));

    EXPECT_TRUE(qmlWarnings.warnings().isEmpty()) << qmlWarnings.text();
}

// An app whose website folder is linked: the site address and the publishing branch are found in the card's
// publishing details, which the guide opens, ahead of the same settings in the inspector column.
TEST(CoachMarkTargetsWalkThrough, ALinkedWebsiteIsFoundInTheCardsPublishingDetails)
{
    QmlWarningTrap qmlWarnings;
    GitSandbox git;
    LoadedShell shell(true, [&](LoadedShell &loaded) {
        loaded.endOnboardingGuide();
        const QString site = git.makeRepositoryWithOrigin(QStringLiteral("orbit-site"));
        loaded.orbit.webDeploy.websiteRepoPath = site;
        loaded.orbit.webDeploy.siteURL = QStringLiteral("https://orbit.example.com");
        const OnboardingProgress atDistribute {OnboardingStage::distribute, loaded.orbit.id, true, false, true};
        loaded.defaults->setValue(OnboardingProgressStore::standardKey(), atDistribute.toJson());
    });
    ASSERT_TRUE(showStill(shell));
    const CoachMarkDriver coach {shell};
    ASSERT_TRUE(waitUntil([&] { return coach.guide()->activeStage() == OnboardingStage::distribute; }));

    coach.expectPointsAt(QStringLiteral("guide-action-6-0"), "Choose the website destination");
    coach.clickNext();
    // The card's own marks are off; the site field inside the details is the target, ahead of the inspector's.
    QQuickItem *siteField = coach.shown(QStringLiteral("guide-action-6-1"));
    ASSERT_NE(siteField, nullptr);
    EXPECT_TRUE(coach.canvas()->isAncestorOf(siteField));
    coach.expectPointsAt(QStringLiteral("guide-action-6-1"), "Check the live website URL");
    coach.clickNext();
    EXPECT_TRUE(coach.canvas()->isAncestorOf(coach.shown(QStringLiteral("guide-action-6-2"))));
    coach.expectPointsAt(QStringLiteral("guide-action-6-2"), "Choose the website publishing branch");

    EXPECT_TRUE(qmlWarnings.warnings().isEmpty()) << qmlWarnings.text();
}

// The guided-steps tip below "Show Guided Steps" in the all-in-one studio: shown while the guide is not running,
// retired by pressing the button.
TEST(FeatureTipsInTheMainWindow, GuidedStepsTipUntilTheButtonIsPressed)
{
    QmlWarningTrap qmlWarnings;
    LoadedShell shell(true, [](LoadedShell &loaded) { loaded.endOnboardingGuide(); });
    ASSERT_TRUE(showStill(shell));
    const CoachMarkDriver coach {shell};
    FeatureTipCenter *tips = shell.app->featureTips().get();
    ASSERT_TRUE(tips->isConfigured());

    QQuickItem *tip = shell.item(QStringLiteral("guidedStepsTip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->isVisible());
    shell.controller()->switchToUnifiedMode();
    QQuickItem *button = coach.shown(QStringLiteral("showGuidedStepsButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(waitUntil([&] { return tip->isVisible() && tip->height() > 0; }));
    EXPECT_EQ(tips->displayCount(FeatureTip::guidedSteps), 1);
    // Inline, right below the button, at the end of the column, which scrolls to show them.
    EXPECT_TRUE(waitUntil([&] {
        coach.frame();
        return tip->y() >= button->y() + button->height() && tip->y() - (button->y() + button->height()) < 24;
    }));
    QQuickItem *inspectorScroll = shell.item(QStringLiteral("inspectorScroll"));
    inspectorScroll->setProperty("contentY",
        std::max(0.0, inspectorScroll->property("contentHeight").toDouble() - inspectorScroll->height()));
    coach.frame();

    coach.click(button);
    EXPECT_TRUE(tips->isInvalidated(FeatureTip::guidedSteps));
    EXPECT_FALSE(shell.controller()->isStudioUnifiedMode());
    coach.frame();
    EXPECT_FALSE(tip->isVisible());
    // Back in the all-in-one studio, the retired tip stays away.
    shell.controller()->switchToUnifiedMode();
    ASSERT_NE(coach.shown(QStringLiteral("showGuidedStepsButton")), nullptr);
    coach.frame();
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(tips->displayCount(FeatureTip::guidedSteps), 1);

    EXPECT_TRUE(qmlWarnings.warnings().isEmpty()) << qmlWarnings.text();
}

// The include-local-changes tip below the Build step's switch: silenced while the guide runs, shown once it is
// skipped (the switch is off and could be on), retired when the user turns the switch on.
TEST(FeatureTipsInTheMainWindow, IncludeLocalChangesTipUntilTheWorkingCopyIsChosen)
{
    QmlWarningTrap qmlWarnings;
    GitSandbox git;
    LoadedShell shell(true, [&](LoadedShell &loaded) {
        makeOrbitCheckout(loaded, git, true);
        const OnboardingProgress atBuild {OnboardingStage::build, loaded.orbit.id, true, false, true};
        loaded.defaults->setValue(OnboardingProgressStore::standardKey(), atBuild.toJson());
    });
    ASSERT_TRUE(showStill(shell));
    const CoachMarkDriver coach {shell};
    FeatureTipCenter *tips = shell.app->featureTips().get();
    StudioViewModel *studio = shell.controller()->viewModel();
    const QUuid id = shell.orbit.id;
    ASSERT_TRUE(waitUntil([&] { return studio->appSourceStatuses().contains(id); }));
    ASSERT_EQ(studio->appSourceSelections().value(id).kind, AppSourceSelection::Kind::committed);

    QQuickItem *toggle = coach.shown(QStringLiteral("guide-action-1-2"));
    ASSERT_NE(toggle, nullptr);
    // The Build step's picker and the inspector's both offer the tip; it shows in one of them.
    const auto tipsShown = [&] { return coach.allShown(QStringLiteral("includeLocalChangesTip")); };
    EXPECT_TRUE(shell.controller()->tipsSuppressed());
    coach.frame();
    EXPECT_TRUE(tipsShown().isEmpty());
    EXPECT_EQ(tips->displayCount(FeatureTip::includeLocalChanges), 0);

    coach.click(coach.shown(QStringLiteral("onboarding-skip-guide")));
    ASSERT_EQ(coach.guide()->activeStage(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return tipsShown().size() == 1; }));
    // Inline below its picker's switch.
    QQuickItem *tip = tipsShown().first();
    QQuickItem *picker = tip->parentItem();
    const QList<QQuickItem *> switches = picker->childItems();
    const auto below = std::find_if(switches.begin(), switches.end(),
        [](QQuickItem *item) { return QByteArray(item->metaObject()->className()).startsWith("StepToggle"); });
    ASSERT_NE(below, switches.end());
    EXPECT_TRUE(waitUntil([&] {
        coach.frame();
        return tip->y() >= (*below)->y() + (*below)->height();
    }));
    EXPECT_EQ(tips->displayCount(FeatureTip::includeLocalChanges), 1);

    // Including the local changes is what the tip suggests.
    coach.click(toggle);
    EXPECT_EQ(studio->appSourceSelections().value(id), AppSourceSelection::workingCopy());
    EXPECT_TRUE(tips->isInvalidated(FeatureTip::includeLocalChanges));
    coach.frame();
    EXPECT_TRUE(tipsShown().isEmpty());
    // Off again, the tip would be eligible, but it is retired.
    coach.click(toggle);
    EXPECT_EQ(studio->appSourceSelections().value(id).kind, AppSourceSelection::Kind::committed);
    coach.frame();
    EXPECT_TRUE(tipsShown().isEmpty());

    EXPECT_TRUE(qmlWarnings.warnings().isEmpty()) << qmlWarnings.text();
}

// The import tip below the notes step's header: not before the editor was visited in two sessions, then shown,
// and retired once notes imported from git arrive.
TEST(FeatureTipsInTheMainWindow, ImportReleaseNotesTipAfterTwoVisitsUntilNotesAreImported)
{
    QmlWarningTrap qmlWarnings;
    GitSandbox git;
    LoadedShell shell(true, [&](LoadedShell &loaded) {
        makeOrbitCheckout(loaded, git, false);
        loaded.endOnboardingGuide();
    });
    ASSERT_TRUE(showStill(shell));
    FeatureTipCenter *tips = shell.app->featureTips().get();

    const auto visitNotes = [&] {
        shell.controller()->router()->setCurrentStep(StudioStep::releaseNotes);
        const CoachMarkDriver coach {shell};
        return coach.shown(QStringLiteral("importNotesButton"));
    };
    ASSERT_NE(visitNotes(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return tips->donationCount(FeatureTip::releaseNotesEditorVisits) == 1; }));
    QQuickItem *tip = shell.item(QStringLiteral("importReleaseNotesTip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->isVisible());
    // Another visit in the same session counts nothing.
    shell.controller()->router()->setCurrentStep(StudioStep::codeSigning);
    ASSERT_NE(visitNotes(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(tips->donationCount(FeatureTip::releaseNotesEditorVisits), 1);
    EXPECT_FALSE(shell.item(QStringLiteral("importReleaseNotesTip"))->isVisible());

    // The next launch is a new session: its visit meets the rule.
    shell.relaunch();
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    ASSERT_TRUE(shell.activate(shell.mainWindow()));
    const CoachMarkDriver coach {shell};
    QQuickItem *importButton = visitNotes();
    ASSERT_NE(importButton, nullptr);
    ASSERT_TRUE(waitUntil([&] { return tips->donationCount(FeatureTip::releaseNotesEditorVisits) == 2; }));
    const auto tipsShown = [&] { return coach.allShown(QStringLiteral("importReleaseNotesTip")); };
    const bool tipShows = waitUntil([&] { return tipsShown().size() == 1; });
    ASSERT_TRUE(tipShows) << tips->displayCount(FeatureTip::importReleaseNotes) << " "
                          << tips->rulesMet(FeatureTip::importReleaseNotes) << " "
                          << shell.defaults->stringValue(QStringLiteral("featureTips.lastDisplayedTip")).toStdString()
                          << " " << shell.controller()->tipsSuppressed();
    tip = tipsShown().first();
    const QRectF buttonRect = importButton->mapRectToScene(QRectF(0, 0, importButton->width(), importButton->height()));
    EXPECT_GE(tip->mapToScene(QPointF(0, 0)).y(), buttonRect.bottom());

    ReleaseNotesViewModel *editor = shell.controller()->viewModel()->releaseNotesVM();
    coach.click(importButton);
    ASSERT_TRUE(waitUntil([&] { return !editor->isGeneratingNotes() && !editor->releaseNotesText().isEmpty(); }));
    EXPECT_TRUE(editor->releaseNotesText().contains(QStringLiteral("Faster orbit planning")))
        << editor->releaseNotesText().toStdString();
    EXPECT_TRUE(tips->isInvalidated(FeatureTip::importReleaseNotes));
    coach.frame();
    EXPECT_FALSE(tip->isVisible());

    EXPECT_TRUE(qmlWarnings.warnings().isEmpty()) << qmlWarnings.text();
}
