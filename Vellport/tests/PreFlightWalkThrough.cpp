// The release from the main window, driven with the mouse and the keyboard through the real QML: Ship opens the
// pre-flight sheet while the review runs, the review lands, Return ships, the pipeline run view follows the run to
// its outcome (release engines that answer at once, fail or hold where a test says), retry and cancel; the
// "Release Check Unavailable" path, the local test sheet and a test build after a release; and what the review
// says of a certificate gone from the keychain and of a signed-out GitHub CLI, against what the run then does.

#include "GitSandbox.h"
#include "LoadedShell.h"
#include "LoopbackHttpServer.h"
#include "MirrorRefusingWebsite.h"
#include "ProfileReadiness.h"
#include "ReleaseReviewBuilder.h"
#include "StudioColors.h"
#include "foundation/VellportError.h"
#include "onboarding/OnboardingProgressStore.h"
#include "publishing/GitHubReleaseEngine.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The main window with the sample app, for a user past the onboarding guide, every QML warning collected.
class PreFlightWalkThrough : public testing::Test
{
protected:
    void SetUp() override
    {
        m_warnings = std::make_unique<QmlWarningTrap>();
        shell = std::make_unique<LoadedShell>(true, [this](LoadedShell &loading) {
            loading.endOnboardingGuide();
            prepare(loading);
        });
        showWindow();
    }
    void TearDown() override
    {
        if (shell && shell->app->pipelineManager()->isRunning())
            shell->stopRelease();
        shell.reset();
        const QStringList warnings = m_warnings->take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        m_warnings.reset();
    }

    // Runs before the windows load.
    virtual void prepare(LoadedShell &) { }

    void showWindow()
    {
        ASSERT_NE(shell->root, nullptr);
        ASSERT_TRUE(shell->activate(window()));
        // Tall enough that the run view's buttons are inside the canvas without scrolling.
        window()->resize(1300, 1400);
        shell->settle();
    }
    // A restart of the program: new windows and a new studio over the same profile file.
    void restart()
    {
        shell->relaunch();
        showWindow();
    }

    QQuickWindow *window() const { return shell->mainWindow(); }
    StudioInspectorController *controller() const { return shell->controller(); }
    PipelineManager *pipeline() const { return shell->app->pipelineManager(); }

    // The first shown item of that name (sheets and loaded views included); null when none shows.
    QQuickItem *shown(const QString &name) const
    {
        const QList<QQuickItem *> found = shell->visibleItems(
            [&](QQuickItem *item) { return item->objectName() == name && item->width() > 0 && item->height() > 0; });
        return found.isEmpty() ? nullptr : found.first();
    }
    QQuickItem *waitForShown(const QString &name, int timeout = 10000) const
    {
        QQuickItem *found = nullptr;
        waitUntil([&] { return (found = shown(name)) != nullptr; }, timeout);
        return found;
    }
    QString text(const QString &name) const
    {
        QQuickItem *found = waitForShown(name);
        return found ? found->property("text").toString() : QString();
    }
    // The texts shown inside these items (status words, headlines, explanations, button titles...), each once.
    static QStringList shownTexts(QList<QQuickItem *> items)
    {
        QStringList texts;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!items.at(i) || !items.at(i)->isVisible())
                continue;
            const QString shownText = items.at(i)->property("text").toString();
            if (!shownText.isEmpty() && !texts.contains(shownText))
                texts.append(shownText);
            items.append(items.at(i)->childItems());
        }
        return texts;
    }
    bool click(const QString &name) const
    {
        QQuickItem *target = waitForShown(name);
        if (!target) {
            ADD_FAILURE() << "nothing named " << name.toStdString() << " shows";
            return false;
        }
        QCoreApplication::processEvents();
        shell->click(target);
        return true;
    }
    QObject *sheet(const char *name) const { return window()->findChild<QObject *>(QString::fromLatin1(name)); }
    bool sheetOpen(const char *name) const
    {
        QObject *found = sheet(name);
        return found && found->property("opened").toBool();
    }

    // The visible button with that text, or null.
    QQuickItem *button(const QString &text) const
    {
        const QList<QQuickItem *> buttons = shell->visibleItems([&](QQuickItem *item) {
            return QByteArray(item->metaObject()->className()).startsWith("StudioButton")
                && item->property("text").toString() == text;
        });
        return buttons.size() == 1 ? buttons.first() : nullptr;
    }
    // The text of a shown item now, without waiting.
    QString textNow(const QString &name) const
    {
        QQuickItem *found = shown(name);
        return found ? found->property("text").toString() : QString();
    }
    // The command bar's status line ("Ready to Ship: Orbit v1.0.0", ...), as its model gives it to the bar.
    QString commandBarStatus() const
    {
        QObject *model = shell->commandBarModel();
        return model ? model->property("statusText").toString() : QString();
    }
    // The sidebar row's readiness of Orbit (its dot's colour and tip).
    ProfileReadiness sidebarReadiness() const
    {
        QQuickItem *row = shell->sidebarRow(QStringLiteral("Orbit"));
        return row ? row->property("readiness").value<ProfileReadiness>() : ProfileReadiness();
    }

    // The toolbar's Ship button, clicked: the sheet opens at once, checking; true once the review has landed and
    // the user has taken it in.
    bool shipAndReview() const
    {
        QQuickItem *ship = button(QStringLiteral("Ship Release (Ctrl+R)"));
        if (!ship) {
            ADD_FAILURE() << "no Ship button";
            return false;
        }
        shell->click(ship);
        EXPECT_TRUE(controller()->isPreparingRelease());
        EXPECT_EQ(textNow(QStringLiteral("sheetTitle")), QStringLiteral("Checking Release"));
        if (!waitUntil([this] { return sheetOpen("preFlightSheet") && !controller()->isPreparingRelease(); }))
            return false;
        shell->pauseBeforePressing();
        return true;
    }
    int calls(const QString &engine) const { return int(shell->engines->calls.count(engine)); }

    // The review's spacings where the sheet's design gives numbers: 20 points around the scrolling content (at
    // its end too), the step button's arrow 4 points after its label, the footer hint's text 6 after its symbol.
    void expectReviewSpacings() const
    {
        QQuickItem *column = shown(QStringLiteral("itemsColumn"));
        QQuickItem *source = shown(QStringLiteral("sourceSummary"));
        ASSERT_TRUE(column && source);
        const QRectF content = LoadedShell::sceneRect(column);
        const QRectF first = LoadedShell::sceneRect(source);
        EXPECT_DOUBLE_EQ(first.left() - content.left(), 20);
        EXPECT_DOUBLE_EQ(first.top() - content.top(), 20);
        EXPECT_DOUBLE_EQ(content.right() - first.right(), 20);
        qreal last = 0;
        for (QQuickItem *row : column->childItems()) {
            if (row->isVisible() && row->height() > 0)
                last = std::max(last, LoadedShell::sceneRect(row).bottom());
        }
        EXPECT_DOUBLE_EQ(content.bottom() - last, 20);

        const QList<QQuickItem *> stepButtons
            = shell->visibleItems([](QQuickItem *item) { return item->objectName() == QLatin1String("stepButton"); });
        ASSERT_FALSE(stepButtons.isEmpty());
        for (QQuickItem *button : stepButtons) {
            QQuickItem *label = LoadedShell::labelPart(button, true);
            QQuickItem *arrow = LoadedShell::labelPart(button, false);
            ASSERT_TRUE(label && arrow);
            EXPECT_FALSE(label->property("text").toString().contains(QChar(0x2192)));
            EXPECT_EQ(arrow->property("name").toString(), QStringLiteral("arrow.right"));
            EXPECT_DOUBLE_EQ(LoadedShell::sceneRect(arrow).left() - LoadedShell::sceneRect(label).right(), 4);
        }

        QQuickItem *hintSymbol = shown(QStringLiteral("footerHintSymbol"));
        QQuickItem *hint = shown(QStringLiteral("footerHint"));
        ASSERT_TRUE(hintSymbol && hint);
        EXPECT_NEAR(LoadedShell::sceneRect(hint).left() - LoadedShell::sceneRect(hintSymbol).right(), 6, 0.01);
    }

    std::unique_ptr<LoadedShell> shell;

private:
    std::unique_ptr<QmlWarningTrap> m_warnings;
};

// Return ships exactly what was reviewed; the run view follows the run to its failure, "Retry Release" opens the
// review again (Escape leaves it without starting anything) and "Return to Studio" clears the run.
TEST_F(PreFlightWalkThrough, ShipsTheReviewedReleaseAndFollowsItsFailure)
{
    shell->engines->failures.insert(QStringLiteral("archive"),
        std::make_exception_ptr(makeVellportError(QStringLiteral("xcodebuild exited with code 65."))));
    ASSERT_TRUE(shipAndReview());
    EXPECT_EQ(text(QStringLiteral("sheetTitle")), QStringLiteral("Pre-Flight Release Check"));
    EXPECT_EQ(
        text(QStringLiteral("sheetSubtitle")), QStringLiteral("Review the release plan for Orbit v1.0.0 (Build 8)."));
    // Notices and no website folder: the main button builds the disk image here.
    EXPECT_EQ(text(QStringLiteral("footerButton_main")), QStringLiteral("Build Local DMG"));
    EXPECT_EQ(calls(QStringLiteral("archive")), 0);
    expectReviewSpacings();

    shell->press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
    ASSERT_TRUE(waitUntil([this] { return calls(QStringLiteral("archive")) == 1 && !pipeline()->isRunning(); }));
    // The reviewed app, scheme, version and build went to the pipeline.
    EXPECT_EQ(shell->engines->archivedScheme, QStringLiteral("Orbit"));
    ASSERT_EQ(shell->engines->writtenVersions.size(), 1);
    EXPECT_EQ(shell->engines->writtenVersions.first(), std::make_pair(QStringLiteral("1.0.0"), qint64(8)));
    EXPECT_EQ(pipeline()->activeReleaseAppName(), QStringLiteral("Orbit"));

    EXPECT_EQ(text(QStringLiteral("runTitle")), QStringLiteral("Release Pipeline Failed"));
    EXPECT_EQ(text(QStringLiteral("errorHeadline")), QStringLiteral("Release Blocked"));
    EXPECT_EQ(text(QStringLiteral("errorText")), QStringLiteral("xcodebuild exited with code 65."));
    QQuickItem *archive = waitForShown(QStringLiteral("stepRow_archive"));
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->property("status").toString(), QStringLiteral("Failed"));
    // The failure is heard, the window being in front.
    EXPECT_EQ(shell->sounds->played, QStringList {QStringLiteral("Basso")});

    // Retry opens the review again; Escape leaves it and the failed run stays.
    ASSERT_TRUE(click(QStringLiteral("retryReleaseButton")));
    ASSERT_TRUE(waitUntil([this] { return sheetOpen("preFlightSheet") && !controller()->isPreparingRelease(); }));
    EXPECT_EQ(text(QStringLiteral("sheetTitle")), QStringLiteral("Pre-Flight Release Check"));
    shell->press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
    EXPECT_EQ(calls(QStringLiteral("archive")), 1);
    EXPECT_EQ(text(QStringLiteral("runTitle")), QStringLiteral("Release Pipeline Failed"));

    ASSERT_TRUE(click(QStringLiteral("returnToStudioButton")));
    EXPECT_TRUE(waitUntil([this] { return shown(QStringLiteral("runTitle")) == nullptr; }));
    EXPECT_FALSE(pipeline()->errorMessage());
    EXPECT_EQ(calls(QStringLiteral("archive")), 1);
}

// A release started with the footer's button runs in the run view; Stop shows it cancelling, and the stopped
// release gives the studio back.
TEST_F(PreFlightWalkThrough, StopsARunningRelease)
{
    bool held = false;
    shell->engines->holdAt = QStringLiteral("archive");
    shell->engines->onHold = [&](const QString &) { held = true; };
    ASSERT_TRUE(shipAndReview());
    ASSERT_TRUE(click(QStringLiteral("footerButton_main")));
    ASSERT_TRUE(waitUntil([&] { return held; }));
    shell->engines->onHold = {};
    EXPECT_EQ(text(QStringLiteral("runTitle")), QStringLiteral("Shipping Release\u2026"));
    // The guide cannot be run again while the release runs.
    QQuickItem *guide = shell->item(QStringLiteral("onboardingButton"));
    ASSERT_NE(guide, nullptr);
    EXPECT_FALSE(guide->isEnabled());
    EXPECT_NE(waitForShown(QStringLiteral("shippingIcon")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("runButtons")), nullptr);
    QQuickItem *archive = waitForShown(QStringLiteral("stepRow_archive"));
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->property("status").toString(), QStringLiteral("Running"));

    QQuickItem *stop = button(QStringLiteral("Stop Build (Ctrl+.)"));
    ASSERT_NE(stop, nullptr);
    shell->click(stop);
    // The run stops in a later turn; until then it reads as cancelling.
    EXPECT_TRUE(pipeline()->isCancelling());
    EXPECT_EQ(textNow(QStringLiteral("runTitle")), QStringLiteral("Cancelling Release Pipeline\u2026"));
    ASSERT_TRUE(waitUntil([this] { return !pipeline()->isRunning(); }));
    EXPECT_EQ(pipeline()->errorMessage(), QStringLiteral("Pipeline cancelled by user."));
    EXPECT_TRUE(waitUntil([this] { return shown(QStringLiteral("runTitle")) == nullptr; }));
    EXPECT_EQ(calls(QStringLiteral("inspect")), 0);
    EXPECT_TRUE(guide->isEnabled());
    // A stopped release makes no sound.
    EXPECT_TRUE(shell->sounds->played.isEmpty());
}

// "Cancel checks" gives its place to the footer as the checks end, the main button where it was; the window shows
// the footer with a frame of its own, here late: 0.3 s after the checks ended. A click meant for "Cancel checks"
// that lands on that button before the frame, or Return pressed then, starts nothing, nor does one 0.4 s after the
// frame; half a second after the frame the same click ships. Escape (the footer's Cancel) answers at once.
TEST_F(PreFlightWalkThrough, TheButtonInCancelChecksPlaceTakesNoPressForHalfASecondOnceShown)
{
    constexpr double frameLate = 0.3;
    QQuickItem *ship = button(QStringLiteral("Ship Release (Ctrl+R)"));
    ASSERT_NE(ship, nullptr);
    shell->click(ship);
    ASSERT_TRUE(controller()->isPreparingRelease());
    QQuickItem *cancelChecks = waitForShown(QStringLiteral("cancelChecksButton"));
    ASSERT_NE(cancelChecks, nullptr);
    // Where "Cancel checks" is, in the sheet's column, wherever the sheet stands in the window.
    QQuickItem *column = cancelChecks;
    while (column && column->objectName() != QLatin1String("checkingBar"))
        column = column->parentItem();
    ASSERT_NE(column, nullptr);
    column = column->parentItem();
    LoadedShell::layOutPending(window());
    const QPointF spot
        = cancelChecks->mapToItem(column, QPointF(cancelChecks->width() / 2, cancelChecks->height() / 2));
    const auto clickTheSpot = [&] {
        LoadedShell::layOutPending(window());
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, column->mapToScene(spot).toPoint());
    };
    // The checks end, and the frame that shows it comes late: no frame can come before this time has passed.
    bool checksEnded = false;
    const QMetaObject::Connection late
        = QObject::connect(controller(), &StudioInspectorController::preFlightChanged, controller(), [&] {
              if (!checksEnded && !controller()->preFlightIsChecking()) {
                  checksEnded = true;
                  shell->interactionClock->advance(frameLate);
              }
          });

    ASSERT_TRUE(waitUntil([this] { return sheetOpen("preFlightSheet") && !controller()->isPreparingRelease(); }));
    QObject::disconnect(late);
    ASSERT_TRUE(checksEnded);
    QQuickItem *main = waitForShown(QStringLiteral("footerButton_main"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(text(QStringLiteral("footerButton_main")), QStringLiteral("Build Local DMG"));
    LoadedShell::layOutPending(window());
    EXPECT_TRUE(main->contains(main->mapFromItem(column, spot)));

    clickTheSpot();
    shell->press(Qt::Key_Return);
    shell->waitForFrame();
    shell->interactionClock->advance(0.4);
    clickTheSpot();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheetOpen("preFlightSheet"));
    EXPECT_FALSE(pipeline()->isRunning());
    EXPECT_EQ(calls(QStringLiteral("archive")), 0);

    shell->interactionClock->advance(ReplacedButtonGuard::guardSeconds - 0.4);
    clickTheSpot();
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
    ASSERT_TRUE(waitUntil([this] { return calls(QStringLiteral("archive")) == 1 && !pipeline()->isRunning(); }));

    // Escape takes its press at once: the footer's Cancel does what "Cancel checks" did.
    ASSERT_TRUE(click(QStringLiteral("returnToStudioButton")));
    shell->click(button(QStringLiteral("Ship Release (Ctrl+R)")));
    ASSERT_TRUE(waitUntil([this] { return sheetOpen("preFlightSheet") && !controller()->isPreparingRelease(); }));
    shell->press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
    EXPECT_EQ(calls(QStringLiteral("archive")), 1);
}

// Settings opened and left open behind: a release started with the footer's button keeps the keyboard in the main
// window, so Ctrl+. there stops it.
TEST_F(PreFlightWalkThrough, CtrlPeriodStopsARunStartedAfterSettingsWasOpened)
{
    shell->press(Qt::Key_Comma, Qt::ControlModifier);
    QQuickWindow *settings = shell->window("settings");
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(waitUntil([settings] { return QGuiApplication::focusWindow() == settings; }));
    ASSERT_TRUE(shell->activate(window()));

    bool held = false;
    shell->engines->holdAt = QStringLiteral("archive");
    shell->engines->onHold = [&](const QString &) { held = true; };
    ASSERT_TRUE(shipAndReview());
    EXPECT_EQ(text(QStringLiteral("footerButton_main")), QStringLiteral("Build Local DMG"));
    ASSERT_TRUE(click(QStringLiteral("footerButton_main")));
    ASSERT_TRUE(waitUntil([&] { return held; }));
    shell->engines->onHold = {};
    QCoreApplication::processEvents();
    EXPECT_TRUE(settings->isVisible());
    ASSERT_EQ(QGuiApplication::focusWindow(), window());

    // The key goes where the keyboard is.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Period, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([this] { return !pipeline()->isRunning(); }));
    EXPECT_EQ(pipeline()->errorMessage(), QStringLiteral("Pipeline cancelled by user."));
}

// MARK: The menus' keys and Return from wherever the keyboard is

// A line of the build console clicked (to select and copy it) keeps the keys no shortcut takes, and lets the menus'
// shortcuts through: Ctrl+Q quits (heard at the engine, so this process goes on) and Ctrl+R opens the review.
TEST_F(PreFlightWalkThrough, CtrlQAndCtrlRWorkFromAFocusedConsoleLine)
{
    // The console opens at once.
    shell->setReduceMotion(true);
    shell->press(Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(controller()->isConsoleExpanded());
    const QString logged = QStringLiteral("Success: archive built");
    pipeline()->appendLog(logged);
    const auto shownLine = [&](const char *type) {
        const QList<QQuickItem *> lines = shell->visibleItems(
            [&](QQuickItem *item) { return item->inherits(type) && item->property("text") == logged; });
        return lines.isEmpty() ? nullptr : lines.first();
    };
    // The line under the pointer becomes selectable text, which a click gives the keyboard.
    const auto focusLine = [&]() -> QQuickItem * {
        QQuickItem *editor = shownLine("QQuickTextEdit");
        if (!editor) {
            QQuickItem *plain = nullptr;
            if (!waitUntil([&] { return (plain = shownLine("QQuickText")) != nullptr; }))
                return nullptr;
            LoadedShell::layOutPending(window());
            QTest::mouseMove(window(), LoadedShell::centre(plain));
            if (!waitUntil([&] { return (editor = shownLine("QQuickTextEdit")) != nullptr; }))
                return nullptr;
        }
        shell->click(editor);
        return window()->activeFocusItem() == editor ? editor : nullptr;
    };

    QQuickItem *line = focusLine();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->property("readOnly").toBool());
    shell->press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(line->property("selectedText").toString(), logged);

    QObject *quitAction = window()->findChild<QObject *>(QStringLiteral("quitAction"));
    ASSERT_NE(quitAction, nullptr);
    QSignalSpy quitTriggered(quitAction, SIGNAL(triggered(QObject *)));
    // The program quits through its engine's quit signal; here the signal is only heard.
    QObject::disconnect(shell->engine.get(), &QQmlEngine::quit, nullptr, nullptr);
    QSignalSpy quit(shell->engine.get(), &QQmlEngine::quit);
    shell->press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quitTriggered.size(), 1);
    EXPECT_EQ(quit.size(), 1);

    ASSERT_EQ(focusLine(), line);
    shell->press(Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(controller()->isPreparingRelease());
    ASSERT_TRUE(waitUntil([this] { return sheetOpen("preFlightSheet") && !controller()->isPreparingRelease(); }));
    EXPECT_EQ(text(QStringLiteral("sheetTitle")), QStringLiteral("Pre-Flight Release Check"));
    shell->press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
}

// Return on the release summary returns to the studio, which clears the finished run; not while text is typed,
// where the field keeps the key.
TEST_F(PreFlightWalkThrough, ReturnOnTheSummaryLeavesTypedTextAlone)
{
    ASSERT_TRUE(shipAndReview());
    shell->press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return !pipeline()->isRunning() && pipeline()->completedManifest(); }));
    ASSERT_FALSE(pipeline()->errorMessage()) << pipeline()->errorMessage()->toStdString();
    QQuickItem *headline = waitForShown(QStringLiteral("summaryHeadline"));
    ASSERT_NE(headline, nullptr);

    ASSERT_TRUE(click(QStringLiteral("appFilter")));
    shell->type(QStringLiteral("orb"));
    EXPECT_EQ(controller()->sidebarSearchText(), QStringLiteral("orb"));
    shell->press(Qt::Key_Return);
    shell->press(Qt::Key_Enter);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(QStringLiteral("summaryHeadline")), headline);
    EXPECT_TRUE(pipeline()->completedManifest());

    // A click beside the field ends the typing; Return is the summary's again.
    shell->click(headline);
    shell->press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([this] { return shown(QStringLiteral("summaryHeadline")) == nullptr; }));
    EXPECT_FALSE(pipeline()->completedManifest());
}

// An app chosen elsewhere while the review runs: the sheet says the check is unavailable, and Close ends it.
TEST_F(PreFlightWalkThrough, AnotherAppChosenDuringTheReviewMakesTheCheckUnavailable)
{
    ProfileStore *store = shell->app->profileStore();
    const ProjectProfile comet = store->addProfile(QStringLiteral("Comet"), QStringLiteral("Comet"));
    store->setSelectedProfileID(shell->orbit.id);
    shell->settle();
    QQuickItem *ship = button(QStringLiteral("Ship Release (Ctrl+R)"));
    ASSERT_NE(ship, nullptr);
    shell->click(ship);
    ASSERT_TRUE(controller()->isPreparingRelease());
    store->setSelectedProfileID(comet.id);
    ASSERT_TRUE(waitUntil([this] { return !controller()->isPreparingRelease(); }));
    EXPECT_TRUE(sheetOpen("preFlightSheet"));
    EXPECT_EQ(text(QStringLiteral("unavailableMessage")), StudioInspectorController::selectionChangedMessage);
    EXPECT_EQ(shown(QStringLiteral("releaseFooter")), nullptr);
    ASSERT_TRUE(click(QStringLiteral("unavailableClose")));
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
    EXPECT_EQ(calls(QStringLiteral("archive")), 0);
}

// Test DMG shows the local build's review: Escape and the close button leave it; Return builds the test disk image
// without notarization or publishing.
TEST_F(PreFlightWalkThrough, TheLocalTestSheetBuildsATestDiskImage)
{
    const auto openSheet = [this] {
        QQuickItem *test = button(QStringLiteral("Test DMG"));
        if (!test)
            return false;
        shell->click(test);
        return waitUntil([this] { return sheetOpen("localTestSheet"); });
    };
    ASSERT_TRUE(openSheet());
    EXPECT_EQ(text(QStringLiteral("sheetTitle")), QStringLiteral("Local Test DMG Check"));
    EXPECT_EQ(text(QStringLiteral("primaryButton")), QStringLiteral("Build Test DMG"));
    shell->press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("localTestSheet"); }));

    ASSERT_TRUE(openSheet());
    ASSERT_TRUE(click(QStringLiteral("closeButton")));
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("localTestSheet"); }));
    EXPECT_TRUE(shell->engines->calls.isEmpty()) << shell->engines->calls.join(", ").toStdString();

    ASSERT_TRUE(openSheet());
    shell->press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("localTestSheet"); }));
    ASSERT_TRUE(waitUntil([this] { return calls(QStringLiteral("buildDiskImage")) == 1 && !pipeline()->isRunning(); }));
    EXPECT_EQ(calls(QStringLiteral("notarize")), 0);
    EXPECT_EQ(calls(QStringLiteral("deploy")), 0);
    EXPECT_FALSE(pipeline()->errorMessage()) << pipeline()->errorMessage()->toStdString();
}

// A release, then Test DMG: the test build shows its summary and leaves its own image, while the editor's next
// version and build, the release history and the release's image and notes stay as the release left them.
TEST_F(PreFlightWalkThrough, ATestBuildAfterAReleaseLeavesTheReleaseAsItWas)
{
    // The built app carries the version it was archived with.
    shell->engines->app.version = QStringLiteral("1.0.0");
    shell->engines->app.build = QStringLiteral("8");
    ASSERT_TRUE(shipAndReview());
    shell->press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return !pipeline()->isRunning() && pipeline()->completedManifest(); }));
    ASSERT_NE(waitForShown(QStringLiteral("summaryHeadline")), nullptr);
    EXPECT_EQ(shell->sounds->played, QStringList {QStringLiteral("Glass")});
    // "Return to Studio" keeps its label 24 points in from the large button's own padding and 8 down.
    LoadedShell::expectLabelInset(waitForShown(QStringLiteral("returnToStudioButton")), QPointF(16 + 24, 7 + 8));
    ReleaseNotesViewModel *editor = controller()->viewModel()->releaseNotesVM();
    ASSERT_TRUE(waitUntil([editor] { return editor->targetBuild() == 9; }));
    EXPECT_EQ(text(QStringLiteral("toolbarVersionBadge")), QStringLiteral("1.0.1"));
    const QString releaseImage = pipeline()->completedManifest()->dmgURL->toLocalFile();
    const QString releaseNotes = pipeline()->completedManifest()->notesURL->toLocalFile();
    // Notarizing stapled its ticket to the image after it was built: a rebuild in its place would show.
    writeFile(releaseImage, "notarized and stapled");
    const QByteArray notesText = readFile(releaseNotes);
    ASSERT_FALSE(notesText.isEmpty());
    ASSERT_TRUE(click(QStringLiteral("returnToStudioButton")));
    ASSERT_TRUE(waitUntil([this] { return shown(QStringLiteral("summaryHeadline")) == nullptr; }));

    shell->engines->app.version = QStringLiteral("1.0.1");
    shell->engines->app.build = QStringLiteral("9");
    QQuickItem *test = button(QStringLiteral("Test DMG"));
    ASSERT_NE(test, nullptr);
    shell->click(test);
    ASSERT_TRUE(waitUntil([this] { return sheetOpen("localTestSheet"); }));
    shell->press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return calls(QStringLiteral("buildDiskImage")) == 2 && !pipeline()->isRunning(); }));
    ASSERT_FALSE(pipeline()->errorMessage()) << pipeline()->errorMessage()->toStdString();
    // Its summary shows, with its own image.
    EXPECT_NE(waitForShown(QStringLiteral("summaryHeadline")), nullptr);
    const QString folder = QFileInfo(releaseImage).path();
    EXPECT_EQ(pipeline()->completedManifest()->dmgURL->toLocalFile(), folder + QStringLiteral("/Orbit-test.dmg"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Orbit-test.dmg")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Orbit-test.md")));
    EXPECT_EQ(readFile(releaseImage), QByteArray("notarized and stapled"));
    EXPECT_EQ(readFile(releaseNotes), notesText);

    // The editor still stands at the release after the shipped one.
    QCoreApplication::processEvents();
    EXPECT_EQ(textNow(QStringLiteral("toolbarVersionBadge")), QStringLiteral("1.0.1"));
    EXPECT_EQ(editor->targetVersion(), QStringLiteral("1.0.1"));
    EXPECT_EQ(editor->targetBuild(), 9);

    // The history lists the shipped release alone.
    ASSERT_TRUE(click(QStringLiteral("historyButton")));
    QList<QQuickItem *> rows;
    waitUntil([&] {
        rows = shell->visibleItems([](QQuickItem *item) {
            return QByteArray(item->metaObject()->className()).startsWith("StudioHistoryReleaseRow");
        });
        return !rows.isEmpty();
    });
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->property("title").toString(), QStringLiteral("v1.0.0"));
    EXPECT_EQ(rows.first()->property("buildText").toString(), QStringLiteral("Build 8"));
}

// Orbit's project folder as a git checkout: on "develop" with an uncommitted file, and a committed "main".
class PreFlightSourceWalkThrough : public PreFlightWalkThrough
{
protected:
    void prepare(LoadedShell &loading) override
    {
        const QString folder = loading.home.filePath(QStringLiteral("Projects/Orbit"));
        git.git(folder, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        mainCommit = git.commit(folder, QStringLiteral("First"));
        git.git(folder,
            {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("develop")});
        git.commit(folder, QStringLiteral("Develop work"));
        git.writeFile(folder + QStringLiteral("/Sources/Draft.swift"), "// not committed yet\n");
    }

    GitSandbox git;
    QString mainCommit;
};

// Until the review has read the app's git checkout, the source box says it is being checked; it never claims
// there is no branch on the way to showing the checkout's branches.
TEST_F(PreFlightSourceWalkThrough, TheSourceBoxSaysItIsCheckingUntilTheBranchIsRead)
{
    QQuickItem *ship = button(QStringLiteral("Ship Release (Ctrl+R)"));
    ASSERT_NE(ship, nullptr);
    shell->click(ship);
    ASSERT_TRUE(controller()->isPreparingRelease());
    QStringList said;
    const auto listen = [&] {
        const QList<QQuickItem *> notes
            = shell->visibleItems([](QQuickItem *item) { return item->objectName() == QLatin1String("noBranchText"); });
        const QString now = notes.isEmpty() ? QString() : notes.first()->property("text").toString();
        if (!now.isEmpty() && (said.isEmpty() || said.last() != now))
            said.append(now);
    };
    listen();
    EXPECT_EQ(said, QStringList {QStringLiteral("Checking the app\u2019s Git branch\u2026")});
    ASSERT_TRUE(waitUntil([&] {
        listen();
        return sheetOpen("preFlightSheet") && !controller()->isPreparingRelease();
    }));
    listen();
    EXPECT_EQ(said, QStringList {QStringLiteral("Checking the app\u2019s Git branch\u2026")});
    EXPECT_EQ(shown(QStringLiteral("noBranchText")), nullptr);
    EXPECT_NE(waitForShown(QStringLiteral("sourcePicker")), nullptr);
    EXPECT_EQ(text(QStringLiteral("sourceSentence")),
        QStringLiteral("Builds a clean snapshot of develop at %1.")
            .arg(shell->controller()->viewModel()->preFlightSourceStatus()->commit));
}

// The sheet's source box holds the build step's picker: a branch picked there is what the release checks out.
TEST_F(PreFlightSourceWalkThrough, ABranchPickedInTheSheetIsWhatShips)
{
    ASSERT_TRUE(shipAndReview());
    QQuickItem *slot = waitForShown(QStringLiteral("sourcePicker"));
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->property("loadedView").value<QObject *>(), nullptr);
    QQuickItem *menu = nullptr;
    const std::function<void(QQuickItem *)> findMenu = [&](QQuickItem *item) {
        if (!menu && QByteArray(item->metaObject()->className()).startsWith("StepMenuPicker"))
            menu = item;
        for (QQuickItem *child : item->childItems())
            findMenu(child);
    };
    findMenu(slot);
    ASSERT_NE(menu, nullptr);
    // The working copy's change, behind its disclosure.
    EXPECT_EQ(text(QStringLiteral("changesDisclosure")), QStringLiteral("Review 1 app changes"));
    ASSERT_TRUE(click(QStringLiteral("changesDisclosure")));
    QQuickItem *paths = waitForShown(QStringLiteral("changedPaths"));
    ASSERT_NE(paths, nullptr);
    ASSERT_EQ(paths->childItems().size(), 3); // the path, the Repeater and the "more" line
    EXPECT_EQ(paths->childItems().first()->property("text").toString(), QStringLiteral("Sources/Draft.swift"));

    shell->click(menu);
    QQuickItem *mainRow = nullptr;
    waitUntil([&] {
        const QList<QQuickItem *> rows = shell->visibleItems([](QQuickItem *item) {
            return item->property("text").toString() == QStringLiteral("main") && item->width() > 0
                && !QByteArray(item->metaObject()->className()).startsWith("StepMenuPicker");
        });
        mainRow = rows.isEmpty() ? nullptr : rows.last();
        return mainRow != nullptr;
    });
    ASSERT_NE(mainRow, nullptr);
    shell->click(mainRow);
    ASSERT_TRUE(waitUntil([&] {
        return textNow(QStringLiteral("sourceSentence"))
            == QStringLiteral("Builds a clean snapshot of main at %1.").arg(mainCommit.left(7));
    })) << textNow(QStringLiteral("sourceSentence")).toStdString();
    EXPECT_EQ(controller()->viewModel()->preFlightSourceSelection(),
        AppSourceSelection::committed(QStringLiteral("main"), mainCommit));

    ASSERT_TRUE(waitUntil([this] { return !controller()->isPreparingRelease(); }));
    shell->press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return calls(QStringLiteral("archive")) == 1 && !pipeline()->isRunning(); }));
    ASSERT_EQ(shell->engines->checkouts.size(), 1);
    EXPECT_EQ(shell->engines->checkouts.first(), std::make_pair(QStringLiteral("main"), mainCommit));
}

// Orbit's checkout as above, whose file-system monitor hook hangs while `hold` exists: `git status` then waits until
// git's 15-second limit, counted on the studio tools' clock, cuts it off, as on a machine too loaded to answer.
class PreFlightSlowGitWalkThrough : public PreFlightSourceWalkThrough
{
protected:
    void prepare(LoadedShell &loading) override
    {
        PreFlightSourceWalkThrough::prepare(loading);
        const QString folder = loading.home.filePath(QStringLiteral("Projects/Orbit"));
        hold = git.path(QStringLiteral("hold"));
        started = git.path(QStringLiteral("monitor-started"));
        runs = git.path(QStringLiteral("monitor-runs"));
        const QString monitor = git.writeScript(QStringLiteral("monitor.sh"),
            "echo >> '" + runs.toUtf8() + "'\nif [ -e '" + hold.toUtf8() + "' ]; then touch '" + started.toUtf8()
                + "'; exec sleep 60; fi\nexit 1");
        git.git(folder, {QStringLiteral("config"), QStringLiteral("core.fsmonitor"), monitor});
        developCommit = git.git(folder, {QStringLiteral("rev-parse"), QStringLiteral("develop")}).trimmed();
        if (holdFromStart)
            holdGit(true);
    }
    void holdGit(bool holding)
    {
        if (holding)
            QFile(hold).open(QIODevice::WriteOnly);
        else
            QFile::remove(hold);
        QFile::remove(started);
    }
    // Lets git's limit cut off each held `git status` as it runs, until `done` holds.
    bool timeOutHeldGit(const std::function<bool()> &done) { return shell->timeOutHeldRuns(started, 15, done); }
    bool readsAppSource() const { return studio()->readsInFlight().contains(QStringLiteral("app source")); }
    // How many times git read the checkout's status.
    qsizetype gitStatusRuns() const { return readFile(runs).count('\n'); }
    StudioViewModel *studio() const { return controller()->viewModel(); }
    // The inspector column, shown through its toolbar button.
    void showInspector() const
    {
        if (!controller()->isInspectorVisible()) {
            ASSERT_TRUE(click(QStringLiteral("inspectorToggle")));
        }
        // Clicked only once it has slid in: the canvas no longer reaches under its card.
        ASSERT_TRUE(waitUntil([this] {
            QQuickItem *sentence = shown(QStringLiteral("appSourceSentence"));
            auto *canvas = window()->findChild<QQuickItem *>(QStringLiteral("centerCanvas"));
            return sentence && canvas
                && canvas->mapToScene(QPointF(canvas->width(), 0)).x() <= sentence->mapToScene(QPointF(0, 0)).x();
        }));
    }
    // What the marks of Orbit say of its source: the inspector's card (its sentence, and whether it offers to read
    // again or shows the picker), the Build Setup card's line in place of the picker, the sidebar's readiness and the
    // command bar.
    QString sourceMarks() const
    {
        QQuickItem *absent = shown(QStringLiteral("buildSourceAbsentText"));
        return QStringList {textNow(QStringLiteral("appSourceSentence")),
            shown(QStringLiteral("appSourceReadAgain")) ? QStringLiteral("read again")
                                                        : QStringLiteral("no read again"),
            shown(QStringLiteral("appSourcePicker")) ? QStringLiteral("picker") : QStringLiteral("no picker"),
            absent ? absent->property("text").toString() : QStringLiteral("Build Setup shows the source"),
            sidebarReadiness().color + QLatin1Char(' ') + sidebarReadiness().text,
            commandBarStatus().section(QLatin1Char(':'), 0, 0)}
            .join(QLatin1Char('|'));
    }
    QString unreadMarks() const
    {
        return QStringList {kUnread, QStringLiteral("read again"), QStringLiteral("no picker"), kUnread,
            StudioColor::orange + QStringLiteral(" Source Not Read"), QStringLiteral("Source Not Read")}
            .join(QLatin1Char('|'));
    }
    bool saysDevelop() const
    {
        return textNow(QStringLiteral("appSourceSentence"))
            == QStringLiteral("Builds committed develop at %1.").arg(developCommit.left(7))
            && shown(QStringLiteral("appSourcePicker")) && !shown(QStringLiteral("appSourceReadAgain"))
            && !shown(QStringLiteral("buildSourceAbsentText"))
            && sidebarReadiness().text != QLatin1String("Source Not Read")
            && !commandBarStatus().startsWith(QLatin1String("Source Not Read"));
    }
    // Git answers again: the review shows the checked-out branch, committed, and Return builds it in a checkout of its
    // own, never the working copy.
    void shipDevelopOnceGitAnswers()
    {
        holdGit(false);
        ASSERT_TRUE(shipAndReview());
        EXPECT_EQ(text(QStringLiteral("sourceSentence")),
            QStringLiteral("Builds a clean snapshot of develop at %1.").arg(developCommit.left(7)));
        shell->press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([this] { return calls(QStringLiteral("archive")) == 1 && !pipeline()->isRunning(); }));
        ASSERT_EQ(shell->engines->checkouts.size(), 1);
        EXPECT_EQ(shell->engines->checkouts.first(), std::make_pair(QStringLiteral("develop"), developCommit));
    }

    inline static const QString kUnread
        = QStringLiteral("The app’s Git branch could not be read. Git did not answer within 15 seconds.");
    bool holdFromStart = false;
    QString hold;
    QString started;
    QString runs;
    QString developCommit;
};

class PreFlightSlowGitAtStartWalkThrough : public PreFlightSlowGitWalkThrough
{
protected:
    void prepare(LoadedShell &loading) override
    {
        holdFromStart = true;
        PreFlightSlowGitWalkThrough::prepare(loading);
    }
};

// The first read of the app's checkout, as the window opens, gets no answer from git: every mark says so and no
// source is chosen; the inspector's card still offers to read again, which, once git answers, shows the checked-out
// branch. The review proposes it, and the release builds it in its own checkout; the working copy was never chosen,
// so it is not built.
TEST_F(PreFlightSlowGitAtStartWalkThrough, AGitTimeOutAsTheWindowOpensIsNoChoiceOfTheWorkingCopy)
{
    const QUuid orbit = shell->orbit.id;
    ASSERT_TRUE(timeOutHeldGit([&] { return studio()->appSourceFailures().contains(orbit) && !readsAppSource(); }));
    EXPECT_FALSE(studio()->appSourceSelections().contains(orbit));
    showInspector();
    EXPECT_TRUE(waitUntil([&] { return sourceMarks() == unreadMarks(); })) << sourceMarks().toStdString();

    holdGit(false);
    const qsizetype reads = gitStatusRuns();
    ASSERT_TRUE(click(QStringLiteral("appSourceReadAgain")));
    ASSERT_TRUE(waitUntil([&] { return gitStatusRuns() > reads; }, 20000)) << "Read Again read nothing";
    EXPECT_TRUE(waitUntil([&] { return saysDevelop(); }, 20000)) << sourceMarks().toStdString();

    shipDevelopOnceGitAnswers();
}

// A read that gets no answer after a good one: the inspector card's refresh turns every mark to the unread source,
// none keeps the branch read before; Read Again, once git answers, brings it back.
TEST_F(PreFlightSlowGitWalkThrough, ARefreshGitGaveNoAnswerToIsWhatEveryMarkSays)
{
    const QUuid orbit = shell->orbit.id;
    ASSERT_TRUE(waitUntil([&] { return studio()->appSourceStatuses().contains(orbit) && !readsAppSource(); }));
    showInspector();
    ASSERT_TRUE(waitUntil([&] { return saysDevelop(); })) << sourceMarks().toStdString();

    holdGit(true);
    ASSERT_TRUE(click(QStringLiteral("refreshAppSourceBranches")));
    ASSERT_TRUE(timeOutHeldGit([&] { return studio()->appSourceFailures().contains(orbit) && !readsAppSource(); }));
    EXPECT_TRUE(waitUntil([&] { return sourceMarks() == unreadMarks(); })) << sourceMarks().toStdString();
    // The card's header: its summary (shown while it is closed) and its dot.
    QQuickItem *card = shown(QStringLiteral("appSourceCard"));
    ASSERT_NE(card, nullptr);
    const QVariantMap header = card->property("header").toMap();
    EXPECT_EQ(header.value(QStringLiteral("summary")).toString(), QStringLiteral("Source not read"));
    EXPECT_EQ(
        header.value(QStringLiteral("dot")).toMap().value(QStringLiteral("role")).toString(), StudioColor::orange);

    // Read again while git still gives no answer: the button waits for the read, then the card says it again.
    ASSERT_TRUE(click(QStringLiteral("appSourceReadAgain")));
    EXPECT_TRUE(waitUntil([&] { return readsAppSource(); }));
    EXPECT_FALSE(shown(QStringLiteral("appSourceReadAgain"))->isEnabled());
    ASSERT_TRUE(timeOutHeldGit([&] { return !readsAppSource(); }));
    EXPECT_TRUE(waitUntil([&] { return sourceMarks() == unreadMarks(); })) << sourceMarks().toStdString();

    holdGit(false);
    ASSERT_TRUE(click(QStringLiteral("appSourceReadAgain")));
    EXPECT_TRUE(waitUntil([&] { return saysDevelop(); })) << sourceMarks().toStdString();
}

// The review's own read of the checkout gets no answer: the source box and the source row say the branch could not
// be read and why; the row is the app source's own, and Return, instead of shipping, opens Build Setup at the build
// source card's Read Again, which the bar and the sidebar agree with; Ship Active Release starts nothing. Read
// again with the keyboard once git answers, the card shows the branch, and the release builds the branch the
// review then shows.
TEST_F(PreFlightSlowGitWalkThrough, AReviewGitGaveNoAnswerToSaysSoAndShipsNothing)
{
    const QUuid orbit = shell->orbit.id;
    ASSERT_TRUE(waitUntil([&] { return studio()->appSourceStatuses().contains(orbit); }));
    holdGit(true);
    QQuickItem *ship = button(QStringLiteral("Ship Release (Ctrl+R)"));
    ASSERT_NE(ship, nullptr);
    shell->click(ship);
    ASSERT_TRUE(timeOutHeldGit([this] { return sheetOpen("preFlightSheet") && !controller()->isPreparingRelease(); }));
    shell->pauseBeforePressing();
    EXPECT_EQ(
        text(QStringLiteral("noBranchText")), kUnread + QStringLiteral(" Nothing is built until a review reads it."));
    EXPECT_EQ(shown(QStringLiteral("sourcePicker")), nullptr);
    const QStringList row = shownTexts(
        {waitForShown(QStringLiteral("itemCard_") + QString::number(ReleaseReviewBuilder::appSourceItem))});
    for (const QString &said : {QStringLiteral("App Source"), QStringLiteral("App source could not be read"),
             QStringLiteral("Open Build Source")}) {
        EXPECT_TRUE(row.contains(said)) << said.toStdString() << " not in " << row.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_FALSE(row.contains(QStringLiteral("Scheme"))) << row.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(text(QStringLiteral("footerButton_fix")), QStringLiteral("Fix App Source \u2192"));

    shell->press(Qt::Key_R, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pipeline()->isRunning());
    shell->press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
    EXPECT_EQ(calls(QStringLiteral("archive")), 0);
    EXPECT_FALSE(pipeline()->isRunning());
    QQuickItem *readAgain = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        readAgain = shown(QStringLiteral("buildSourceReadAgain"));
        return readAgain && readAgain->hasActiveFocus();
    })) << "Build Setup's Read Again is not focused";
    EXPECT_EQ(textNow(QStringLiteral("buildSourceAbsentText")), kUnread);
    EXPECT_EQ(sidebarReadiness().text, QStringLiteral("Source Not Read"));
    EXPECT_TRUE(commandBarStatus().startsWith(QStringLiteral("Source Not Read: Orbit")))
        << commandBarStatus().toStdString();

    holdGit(false);
    shell->press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("buildSourceAbsentText")) && !readsAppSource(); }));
    EXPECT_NE(sidebarReadiness().text, QStringLiteral("Source Not Read"));

    shipDevelopOnceGitAnswers();
}

// What the review says against what really happens: a chosen certificate the keychain no longer holds, and a
// GitHub release whose command-line tool is signed out.
class PreFlightTruthWalkThrough : public PreFlightWalkThrough
{
protected:
    // The texts a card of the sheet shows (status, headline, explanation, ...), once it shows.
    QStringList cardTexts(qint64 id) const
    {
        return shownTexts({waitForShown(QStringLiteral("itemCard_") + QString::number(id))});
    }
    // The stepper's Signing node: the status it shows and its tool tip.
    WizardStepStatus signingNode() const
    {
        QQuickItem *button = shown(QStringLiteral("stepNode-Signing"));
        return button ? button->parentItem()->property("status").value<WizardStepStatus>() : WizardStepStatus();
    }
    QString signingNodeTip() const
    {
        QQuickItem *button = shown(QStringLiteral("stepNode-Signing"));
        if (!button)
            return {};
        QQmlExpression tip(qmlContext(button), button, QStringLiteral("ToolTip.text"));
        return tip.evaluate().toString();
    }
    // An app with releases opens all in one: the inspector column's button shows the guided steps and their
    // stepper.
    bool showGuidedSteps() const
    {
        if (shown(QStringLiteral("stepNode-Notes")))
            return true;
        if (QQuickItem *column = shown(QStringLiteral("inspectorScroll"))) {
            column->setProperty(
                "contentY", std::max(0.0, column->property("contentHeight").toDouble() - column->height()));
        }
        return click(QStringLiteral("showGuidedStepsButton"))
            && waitForShown(QStringLiteral("stepNode-Notes")) != nullptr;
    }
    // Goes to the Notes step through its stepper node and types the version into its field, key by key.
    bool typeVersion(const QString &version) const
    {
        if (!showGuidedSteps() || !click(QStringLiteral("stepNode-Notes"))
            || !click(QStringLiteral("targetVersionField")))
            return false;
        shell->press(Qt::Key_A, Qt::ControlModifier);
        shell->press(Qt::Key_Backspace);
        shell->type(version);
        ReleaseNotesViewModel *editor = controller()->viewModel()->releaseNotesVM();
        return waitUntil([&] { return editor->targetVersion() == version; });
    }
};

// Orbit's project folder is moved away while the window is open, and later moved back: nothing is clicked in
// between, yet the canvas's placeholder, the sidebar's warning and readiness, the inspector's build source card and
// the command bar say the project is missing; Ship's review blocks, naming where it was; moved back, they go.
TEST_F(PreFlightTruthWalkThrough, AProjectMovedAwayWhileTheWindowIsOpenIsSeenBeforeShip)
{
    const QString project = *shell->orbit.sourceProjectPath;
    const QString folder = QFileInfo(project).absolutePath();
    ASSERT_EQ(shown(QStringLiteral("unlinkedProjectTitle")), nullptr);
    const auto missingMarks = [this] {
        QQuickItem *row = shell->sidebarRow(QStringLiteral("Orbit"));
        const QList<QQuickItem *> summaries = shell->visibleItems([](QQuickItem *item) {
            return item->objectName() == QLatin1String("appSourceSentence")
                && item->property("text").toString().startsWith(QLatin1String("Vellport can't find the Xcode project"));
        });
        return QStringList {shown(QStringLiteral("unlinkedProjectTitle")) ? QStringLiteral("placeholder") : QString(),
            row && row->property("projectMissing").toBool() ? QStringLiteral("sidebar") : QString(),
            sidebarReadiness().text == QLatin1String("Project Missing") ? QStringLiteral("readiness") : QString(),
            summaries.isEmpty() ? QString() : QStringLiteral("inspector"),
            commandBarStatus().startsWith(QLatin1String("Project Missing")) ? QStringLiteral("bar") : QString()}
            .join(QLatin1Char(' '))
            .simplified();
    };
    const QString every = QStringLiteral("placeholder sidebar readiness inspector bar");
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(" moved")));
    EXPECT_TRUE(waitUntil([&] { return missingMarks() == every; })) << missingMarks().toStdString();
    EXPECT_EQ(text(QStringLiteral("unlinkedProjectMessage")),
        QStringLiteral("The source Xcode project for Orbit could not be located at:\n") + project);

    ASSERT_TRUE(shipAndReview());
    const QStringList scheme = cardTexts(ReleaseReviewBuilder::schemeItem);
    const QString said = scheme.join(QLatin1Char('|'));
    EXPECT_TRUE(scheme.contains(QStringLiteral("Blocker"))) << said.toStdString();
    EXPECT_TRUE(scheme.contains(QStringLiteral("Xcode project not found"))) << said.toStdString();
    EXPECT_TRUE(scheme.contains(QStringLiteral("Nothing exists at ") + project
        + QStringLiteral(". Relink the app to its project before shipping.")))
        << said.toStdString();
    EXPECT_EQ(text(QStringLiteral("noBranchText")),
        QStringLiteral("Nothing exists at ") + project
            + QStringLiteral(", so there is no app source to build. Move the project back or relink the app."));
    shell->press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
    EXPECT_EQ(calls(QStringLiteral("archive")), 0);

    ASSERT_TRUE(QDir().rename(folder + QStringLiteral(" moved"), folder));
    EXPECT_TRUE(waitUntil([&] { return missingMarks().isEmpty(); })) << missingMarks().toStdString();
    EXPECT_EQ(controller()->viewModel()->selectedScheme(), QStringLiteral("Orbit"));
}

// A release of Orbit built for this Mac completes and its summary shows; then the folder that holds Orbit's project
// folder moves away. The canvas shows the missing project in place of the summary, and the command bar says what the
// sidebar says, never that a release is ready beside it; moved back, the summary and its line return.
TEST_F(PreFlightTruthWalkThrough, AProjectMovedAwayAfterAReleaseTakesTheBarFromItsSummary)
{
    ASSERT_TRUE(shipAndReview());
    shell->press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return !pipeline()->isRunning() && pipeline()->completedManifest(); }))
        << pipeline()->errorMessageText().toStdString();
    const QString released = QStringLiteral("Local release ready: Orbit v") + pipeline()->completedManifest()->version;
    EXPECT_TRUE(waitUntil([&] { return commandBarStatus() == released; })) << commandBarStatus().toStdString();

    const QString grandparent = QFileInfo(QFileInfo(*shell->orbit.sourceProjectPath).absolutePath()).absolutePath();
    ASSERT_TRUE(QDir().rename(grandparent, grandparent + QStringLiteral(" moved")));
    EXPECT_TRUE(waitUntil([this] {
        return shown(QStringLiteral("unlinkedProjectTitle"))
            && sidebarReadiness().text == QLatin1String("Project Missing")
            && commandBarStatus().startsWith(QLatin1String("Project Missing: Orbit v"));
    })) << commandBarStatus().toStdString();

    ASSERT_TRUE(QDir().rename(grandparent + QStringLiteral(" moved"), grandparent));
    EXPECT_TRUE(waitUntil([&] {
        return commandBarStatus() == released && !shown(QStringLiteral("unlinkedProjectTitle"));
    })) << commandBarStatus().toStdString();
}

// Orbit set up to ship: a website repository it publishes to, and the update framework's key and helper.
class PreFlightKeychainWalkThrough : public PreFlightTruthWalkThrough
{
protected:
    void prepare(LoadedShell &loading) override
    {
        const QString site = loading.home.filePath(QStringLiteral("site"));
        QDir().mkpath(site);
        git.git(site, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        // An origin that holds the publishing branch, as a website a release is pushed to has.
        git.commit(site, QStringLiteral("Website"), QStringLiteral("index.html"), "<html></html>\n");
        const QString origin = loading.home.filePath(QStringLiteral("site-origin.git"));
        git.git(loading.home.path(), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), origin});
        git.git(site, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), origin});
        git.git(site, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        loading.orbit.webDeploy.websiteRepoPath = site;
        loading.orbit.webDeploy.gitCommitAndPush = true;
        loading.orbit.webDeploy.siteURL = QStringLiteral("https://orbit.example.org");
        writeFile(loading.home.filePath(QStringLiteral(".sparkle/ed25519_priv")), "key");
        writeFile(loading.home.filePath(QStringLiteral("Projects/Orbit/Orbit/SparkleUpdater.swift")), "// helper");
    }

    GitSandbox git;
};

// The chosen Developer ID certificate leaves the keychain: the signing step finds none, and from then on the
// review's signing row warns and names it, and neither the command bar nor the sidebar says Orbit is ready.
TEST_F(PreFlightKeychainWalkThrough, ACertificateGoneFromTheKeychainIsAWarningInTheReview)
{
    const QString chosen = shell->orbit.notarization.signingIdentity;
    ASSERT_TRUE(waitUntil([this] { return commandBarStatus() == QStringLiteral("Ready to Ship: Orbit v1.0.0"); }))
        << commandBarStatus().toStdString();

    shell->signing.identities({});
    ASSERT_TRUE(click(QStringLiteral("stepNode-Signing")));
    ASSERT_TRUE(waitUntil([this] {
        return !shell
                    ->visibleItems([](QQuickItem *item) {
                        return item->property("text").toString()
                            == QStringLiteral("No code signing certificates found in Keychain");
                    })
                    .isEmpty();
    }));
    EXPECT_TRUE(waitUntil([this] { return commandBarStatus() == QStringLiteral("Choose Signing: Orbit v1.0.0"); }))
        << commandBarStatus().toStdString();
    EXPECT_EQ(sidebarReadiness().text, QStringLiteral("Choose Signing"));
    // The stepper's Signing node says what the review says, whatever the notary check found.
    EXPECT_EQ(signingNode(), WizardStepStatus::warning(QStringLiteral("Developer ID certificate not in Keychain")));
    EXPECT_EQ(signingNodeTip(), QStringLiteral("Signing & Notary (Notice: Developer ID certificate not in Keychain)"));

    ASSERT_TRUE(shipAndReview());
    const QStringList signing = cardTexts(ReleaseReviewBuilder::signingItem);
    const QString said = signing.join(QLatin1Char('|'));
    EXPECT_TRUE(signing.contains(QStringLiteral("Warning"))) << said.toStdString();
    EXPECT_TRUE(signing.contains(QStringLiteral("Developer ID certificate not in Keychain"))) << said.toStdString();
    EXPECT_TRUE(signing.contains(QStringLiteral("“") + chosen
        + QStringLiteral("” is chosen, but your keychain no longer holds it. Import it again or choose another "
                         "certificate in Signing & Notarization.")))
        << said.toStdString();
    EXPECT_TRUE(signing.contains(
        QStringLiteral("The app keeps the signature Xcode's archive gave it, which Apple's notary service refuses.")))
        << said.toStdString();
    shell->press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
    EXPECT_EQ(calls(QStringLiteral("archive")), 0);
}

// The keychain's first listing is slow: the chosen certificate is neither there nor gone until it is in.
class PreFlightFirstListingWalkThrough : public PreFlightKeychainWalkThrough
{
protected:
    void prepare(LoadedShell &loading) override
    {
        PreFlightKeychainWalkThrough::prepare(loading);
        // The certificate has left the keychain, which the listing held here will show.
        loading.signing.identities({});
        loading.signing.heldSecurity();
    }
    void TearDown() override
    {
        if (shell)
            shell->signing.release();
        PreFlightKeychainWalkThrough::TearDown();
    }
};

// While the first listing runs, the bar, the sidebar's tip, the Signing node and a review opened then say the
// keychain is being checked, never that signing is ready; when the listing ends, the open review is built again
// with the missing certificate, and the bar and the node follow.
TEST_F(PreFlightFirstListingWalkThrough, DuringTheFirstListingTheMarksSayTheKeychainIsBeingChecked)
{
    const QString chosen = shell->orbit.notarization.signingIdentity;
    ASSERT_TRUE(waitUntil([this] { return shell->signing.started(); }));
    EXPECT_TRUE(waitUntil([this] { return commandBarStatus() == QStringLiteral("Checking Keychain: Orbit v1.0.0"); }))
        << commandBarStatus().toStdString();
    const ProfileReadiness readiness = sidebarReadiness();
    EXPECT_EQ(readiness.text, QStringLiteral("Checking Keychain"));
    EXPECT_EQ(
        readiness.help, QStringLiteral("Vellport is looking for “") + chosen + QStringLiteral("” in your keychain."));
    EXPECT_EQ(signingNode(), WizardStepStatus::warning(QStringLiteral("Checking Keychain for the certificate")));
    EXPECT_EQ(signingNodeTip(), QStringLiteral("Signing & Notary (Notice: Checking Keychain for the certificate)"));

    ASSERT_TRUE(shipAndReview());
    const QStringList checking = cardTexts(ReleaseReviewBuilder::signingItem);
    EXPECT_TRUE(checking.contains(QStringLiteral("Checking Keychain for the certificate")))
        << checking.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(checking.contains(QStringLiteral("Ready")));
    EXPECT_TRUE(checking.contains(QStringLiteral("“") + chosen
        + QStringLiteral("” is chosen, and Vellport is still listing your keychain's certificates. This review is "
                         "built again when the listing ends.")));

    shell->signing.release();
    const QString missing = QStringLiteral("Developer ID certificate not in Keychain");
    EXPECT_TRUE(waitUntil([&] { return cardTexts(ReleaseReviewBuilder::signingItem).contains(missing); }))
        << cardTexts(ReleaseReviewBuilder::signingItem).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sheetOpen("preFlightSheet"));
    EXPECT_TRUE(cardTexts(ReleaseReviewBuilder::signingItem).contains(QStringLiteral("Warning")));
    EXPECT_TRUE(waitUntil([this] { return commandBarStatus() == QStringLiteral("Choose Signing: Orbit v1.0.0"); }))
        << commandBarStatus().toStdString();
    EXPECT_EQ(signingNode(), WizardStepStatus::warning(missing));
    shell->press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
    EXPECT_EQ(calls(QStringLiteral("archive")), 0);
}

// Orbit's last release, v1.0.0 (build 7), is in its history, and its project still says 1.0.0 (build 7).
class PreFlightVersionHistoryWalkThrough : public PreFlightTruthWalkThrough
{
protected:
    void prepare(LoadedShell &loading) override
    {
        loading.orbit.setReleases({LoadedShell::recordedRelease(QStringLiteral("1.0.0"), QStringLiteral("7"))});
    }
};

// After a restart the editor proposes the version above the release, 1.0.1 (build 8), though the project still
// says 1.0.0; typed back to 1.0.0, the review's version row names the release it repeats and warns, and Return ships
// the second build of 1.0.0: the history then holds both builds.
TEST_F(PreFlightVersionHistoryWalkThrough, TheVersionRowNamesTheRecordedReleaseItRepeatsAndTheSecondBuildShips)
{
    restart();
    ASSERT_FALSE(HasFatalFailure());
    ReleaseNotesViewModel *editor = controller()->viewModel()->releaseNotesVM();
    ASSERT_TRUE(waitUntil([editor] { return editor->targetBuild() == 8; }));
    EXPECT_EQ(editor->targetVersion(), QStringLiteral("1.0.1"));

    ASSERT_TRUE(typeVersion(QStringLiteral("1.0.0")));
    ASSERT_TRUE(shipAndReview());
    const QStringList version = cardTexts(ReleaseReviewBuilder::versionItem);
    const QString said = version.join(QLatin1Char('|'));
    EXPECT_TRUE(version.contains(QStringLiteral("Warning"))) << said.toStdString();
    EXPECT_FALSE(version.contains(QStringLiteral("Blocker"))) << said.toStdString();
    EXPECT_TRUE(version.contains(QStringLiteral("Version 1.0.0 was released before"))) << said.toStdString();
    EXPECT_TRUE(version.contains(
        QStringLiteral("v1.0.0 (build 7) is in this app's release history. This release ships as another build of "
                       "v1.0.0; raise the version if it is a new release.")))
        << said.toStdString();
    EXPECT_FALSE(version.contains(QStringLiteral("Newer than every release recorded for this app.")))
        << said.toStdString();

    shell->engines->app.version = QStringLiteral("1.0.0");
    shell->engines->app.build = QStringLiteral("8");
    shell->press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
    ASSERT_TRUE(waitUntil([this] { return !pipeline()->isRunning() && pipeline()->completedManifest(); }))
        << pipeline()->errorMessageText().toStdString();
    EXPECT_EQ(shell->engines->writtenVersions.constLast(), std::make_pair(QStringLiteral("1.0.0"), qint64(8)));
    QStringList builds;
    for (const ReleaseManifest &release : shell->app->profileStore()->profiles().constFirst().releases())
        builds.append(release.version + QLatin1Char('/') + release.buildNumber);
    EXPECT_EQ(builds, (QStringList {QStringLiteral("1.0.0/8"), QStringLiteral("1.0.0/7")}));
    EXPECT_EQ(editor->targetVersion(), QStringLiteral("1.0.1"));
    EXPECT_EQ(editor->targetBuild(), 9);
}

// A release whose last step is slow: the release is recorded and the editor proposes the next version while the run
// still cleans up; until the run ends, the bar names the version it releases, with Stop Build, not the editor's.
TEST_F(PreFlightTruthWalkThrough, TheBarNamesTheVersionTheRunReleasesUntilItEnds)
{
    bool held = false;
    shell->engines->holdAt = QStringLiteral("removeTemporaryItems");
    shell->engines->onHold = [&](const QString &) { held = true; };
    shell->engines->app.version = QStringLiteral("1.0.0");
    shell->engines->app.build = QStringLiteral("8");
    ASSERT_TRUE(shipAndReview());
    shell->press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return held; }));
    shell->engines->onHold = {};
    ReleaseNotesViewModel *editor = controller()->viewModel()->releaseNotesVM();
    ASSERT_TRUE(waitUntil([editor] { return editor->targetVersion() == QLatin1String("1.0.1"); }))
        << editor->targetVersion().toStdString();
    EXPECT_TRUE(pipeline()->isRunning());
    EXPECT_TRUE(waitUntil([this] { return commandBarStatus() == QStringLiteral("Building Orbit v1.0.0..."); }))
        << commandBarStatus().toStdString();
    EXPECT_NE(button(QStringLiteral("Stop Build (Ctrl+.)")), nullptr);

    shell->engines->release();
    ASSERT_TRUE(waitUntil([this] { return !pipeline()->isRunning(); }));
    EXPECT_TRUE(waitUntil([this] { return commandBarStatus() == QStringLiteral("Local release ready: Orbit v1.0.0"); }))
        << commandBarStatus().toStdString();
    EXPECT_EQ(button(QStringLiteral("Stop Build (Ctrl+.)")), nullptr);
}

// Orbit, set up to ship, was released as v1.0.5 (build 9) from a snapshot of its project, which still says 1.0.4
// (build 7); the website's feed publishes that release, on the branch and on the live site.
class PreFlightRestartWalkThrough : public PreFlightKeychainWalkThrough
{
protected:
    void prepare(LoadedShell &loading) override
    {
        PreFlightKeychainWalkThrough::prepare(loading);
        loading.orbit.sourceProjectPath = loading.makeProject(
            QStringLiteral("Orbit"), QStringLiteral("1.0.4"), {QStringLiteral("Orbit"), QStringLiteral("Orbit Beta")});
        loading.orbit.sparkle.appcastPath = QStringLiteral("~/site/downloads/appcast.xml");
        loading.orbit.sparkle.downloadURLPattern
            = liveSite.url(QStringLiteral("/downloads/")).toString() + QStringLiteral("{dmg}");
        loading.orbit.webDeploy.siteURL = liveSite.url(QStringLiteral("/")).toString();
        const QByteArray feed = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\" "
                                "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
                                "<title>Orbit</title><item><title>1.0.5</title><sparkle:version>9</sparkle:version>"
                                "<sparkle:shortVersionString>1.0.5</sparkle:shortVersionString></item></channel></rss>";
        git.commit(loading.home.filePath(QStringLiteral("site")), QStringLiteral("Orbit 1.0.5 (9) DMG & update feed"),
            QStringLiteral("downloads/appcast.xml"), feed);
        git.git(loading.home.filePath(QStringLiteral("site")),
            {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        LoopbackHttpServer::Reply live;
        live.body = feed;
        liveSite.setReply("GET", QStringLiteral("/downloads/appcast.xml"), live);
        loading.orbit.setReleases({LoadedShell::recordedRelease(QStringLiteral("1.0.5"), QStringLiteral("9"))});
    }

    LoopbackHttpServer liveSite;
};

// After a restart (a new main window and studio over the same profile file) the editor proposes v1.0.6 (build 10),
// above the published release, and the bar says Orbit is ready to ship it. Typed back to the project's 1.0.4, a
// version below the published one, the Notes step, its stepper node, the command bar and the review all warn of it
// in orange, and nothing the version holds blocks the release.
TEST_F(PreFlightRestartWalkThrough, AVersionBelowThePublishedOneWarnsInEveryMark)
{
    restart();
    ASSERT_FALSE(HasFatalFailure());
    ReleaseNotesViewModel *editor = controller()->viewModel()->releaseNotesVM();
    ASSERT_TRUE(waitUntil([editor] { return editor->targetBuild() == 10; }));
    EXPECT_EQ(editor->targetVersion(), QStringLiteral("1.0.6"));
    EXPECT_TRUE(waitUntil([this] { return commandBarStatus() == QStringLiteral("Ready to Ship: Orbit v1.0.6"); }))
        << commandBarStatus().toStdString();

    ASSERT_TRUE(typeVersion(QStringLiteral("1.0.4")));
    const QString title = QStringLiteral("Marketing Version Regression");
    const QString message = QStringLiteral(
        "Target version v1.0.4 is lower than published v1.0.5. Sparkle will deliver it via Build 10, but users will "
        "see an older version string.");
    EXPECT_EQ(text(QStringLiteral("validationTitle")), title);
    EXPECT_TRUE(waitUntil([this] { return commandBarStatus() == QStringLiteral("Check Version: Orbit v1.0.4"); }))
        << commandBarStatus().toStdString();
    EXPECT_EQ(sidebarReadiness().help, message);
    EXPECT_EQ(sidebarReadiness().color, StudioColor::orange);
    QQuickItem *notesNode = shown(QStringLiteral("stepNode-Notes"));
    ASSERT_NE(notesNode, nullptr);
    EXPECT_EQ(notesNode->parentItem()->property("status").value<WizardStepStatus>(), WizardStepStatus::warning(title));

    ASSERT_TRUE(shipAndReview());
    const QStringList version = cardTexts(ReleaseReviewBuilder::versionItem);
    EXPECT_TRUE(version.contains(QStringLiteral("Warning"))) << version.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(version.contains(title)) << version.join(QLatin1Char('|')).toStdString();
    // Nothing the version holds keeps the release back: what blocks is elsewhere (this website has no origin).
    for (const ReleasePreFlightItem &item : controller()->viewModel()->preFlightCheck()->blockers())
        EXPECT_NE(item.step, StudioStep::releaseNotes) << item.headline.toStdString();
    shell->press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
}

// Orbit mirrors its releases to GitHub, whose command-line tool (the stand-in) is signed out; the run publishes
// the GitHub release through the real engine over that tool.
class PreFlightGitHubWalkThrough : public PreFlightTruthWalkThrough
{
protected:
    void prepare(LoadedShell &loading) override
    {
        loading.orbit.githubRelease.enabled = true;
        loading.orbit.githubRelease.repoOwnerAndName = QStringLiteral("orbitlabs/orbit");
        loading.engines->gitHubPublisher
            = [](GitHubReleaseConfig config, QString diskImage, QString appName, QString version, QString notes,
                  ReleaseEngines::Log log, CancellationToken cancel) -> QCoro::Task<GitHubReleaseOutcome> {
            const GitHubReleaseEngine engine;
            auto publishing = engine.createRelease(config, diskImage, appName, version, notes, log, cancel);
            co_return co_await publishing;
        };
    }
};

// The review's GitHub row says the GitHub release fails and the release ends needing attention; shipping, the
// run does exactly that: it asks gh about the release, which refuses signed out, so nothing is made on GitHub and the
// log says so once; the rest goes on, and the summary and the command bar say the GitHub publication failed.
TEST_F(PreFlightGitHubWalkThrough, TheReviewSaysHowARunWithGitHubSignedOutEnds)
{
    shell->engines->app.version = QStringLiteral("1.0.0");
    shell->engines->app.build = QStringLiteral("8");
    ASSERT_TRUE(shipAndReview());
    const QStringList gitHub = cardTexts(ReleaseReviewBuilder::gitHubItem);
    const QString said = gitHub.join(QLatin1Char('|'));
    EXPECT_TRUE(gitHub.contains(QStringLiteral("Warning"))) << said.toStdString();
    EXPECT_TRUE(gitHub.contains(QStringLiteral("GitHub CLI not signed in"))) << said.toStdString();
    EXPECT_TRUE(gitHub.contains(QStringLiteral(
        "The GitHub release fails until GitHub CLI is signed in. The rest of the release goes on, and the release "
        "ends needing attention: “GitHub publication failed”.")))
        << said.toStdString();

    shell->press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return !pipeline()->isRunning() && pipeline()->completedManifest(); }))
        << pipeline()->errorMessageText().toStdString();
    const QList<MacToolsEnvironment::Call> ghCalls = shell->tools.calls(QStringLiteral("gh"));
    const auto asked = [&ghCalls](const QString &command) {
        return std::any_of(ghCalls.cbegin(), ghCalls.cend(), [&command](const MacToolsEnvironment::Call &call) {
            return call.arguments.mid(0, 2) == QStringList({QStringLiteral("release"), command});
        });
    };
    EXPECT_TRUE(asked(QStringLiteral("view")));
    EXPECT_FALSE(asked(QStringLiteral("create")));
    QStringList errors;
    for (const ReleaseLogEntry &entry : pipeline()->logs()) {
        if (entry.isError)
            errors.append(entry.text);
    }
    EXPECT_EQ(errors,
        QStringList({QStringLiteral("   GitHub publication failed: GitHub CLI (gh) is not signed in, so nothing was "
                                    "made on GitHub. Sign in to GitHub CLI (gh) to publish releases there.")}));
    EXPECT_EQ(pipeline()->completedManifest()->githubPublicationSucceeded, false);
    EXPECT_GE(calls(QStringLiteral("buildDiskImage")), 1);
    EXPECT_EQ(text(QStringLiteral("summaryHeadline")), QStringLiteral("Release Needs Attention"));
    EXPECT_TRUE(waitUntil([this] {
        return commandBarStatus() == QStringLiteral("v1.0.0 ready locally; GitHub publication failed");
    })) << commandBarStatus().toStdString();
}

// Orbit publishes to its website and mirrors its releases to GitHub, with GitHub CLI signed in; the website refuses
// the push, which comes after the GitHub release.
class PreFlightGitHubLeftBehindWalkThrough : public PreFlightTruthWalkThrough
{
protected:
    void prepare(LoadedShell &loading) override
    {
        refusePushAfterGitHub(loading, git.makeRepositoryWithOrigin(QStringLiteral("site")), server);
    }

    GitSandbox git;
    LoopbackHttpServer server;
};

// The push is refused after the GitHub release went public: the run view's error, the command bar and the next
// review of the version all say that GitHub has it, the review that this release puts its disk image there.
TEST_F(PreFlightGitHubLeftBehindWalkThrough, TheBarAndTheNextReviewSayGitHubHasTheVersion)
{
    shell->engines->app.version = QStringLiteral("1.0.0");
    shell->engines->app.build = QStringLiteral("8");
    ASSERT_TRUE(shipAndReview());
    const QStringList before = cardTexts(ReleaseReviewBuilder::gitHubItem);
    EXPECT_TRUE(before.contains(QStringLiteral("Publishing to GitHub Releases")))
        << before.join(QLatin1Char('|')).toStdString();
    shell->press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return !pipeline()->isRunning() && pipeline()->errorMessage(); }));
    EXPECT_EQ(text(QStringLiteral("errorText")),
        QStringLiteral("Could not publish release to origin/main: rejected. The GitHub release v1.0.0 is already "
                       "public, but the website was not updated."));
    EXPECT_TRUE(waitUntil([this] {
        return commandBarStatus() == QStringLiteral("Release failed: Orbit v1.0.0; v1.0.0 is public on GitHub");
    })) << commandBarStatus().toStdString();

    // Retry: the review of the same version.
    ASSERT_TRUE(click(QStringLiteral("retryReleaseButton")));
    ASSERT_TRUE(waitUntil([this] { return sheetOpen("preFlightSheet") && !controller()->isPreparingRelease(); }));
    const QStringList gitHub = cardTexts(ReleaseReviewBuilder::gitHubItem);
    const QString said = gitHub.join(QLatin1Char('|'));
    EXPECT_TRUE(gitHub.contains(QStringLiteral("Ready"))) << said.toStdString();
    EXPECT_TRUE(gitHub.contains(QStringLiteral("GitHub already has v1.0.0"))) << said.toStdString();
    EXPECT_TRUE(gitHub.contains(QStringLiteral(
        "orbitlabs/orbit. The GitHub release v1.0.0 is already public, left by a release that failed. This release "
        "puts its disk image there, in place of the one GitHub has.")))
        << said.toStdString();
    shell->press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
}

// Orbit publishes to its website, whose folder pushes to an origin and a mirror; a release's push lands at the origin
// and the mirror refuses it.
class PreFlightPartialPushWalkThrough : public PreFlightTruthWalkThrough
{
protected:
    void prepare(LoadedShell &loading) override { website = refusePushAtMirror(loading, git, server); }

    GitSandbox git;
    LoopbackHttpServer server;
    MirrorRefusingWebsite website;
};

// The mirror refused the push the origin took: v1.0.0 (build 8) is public. The run view is headed as the history heads
// the release, says in its card that the run failed, and offers the next release rather than this one again; the
// editor has moved on to it, as after a completed release, and the bar and the sidebar say the release needs a website
// check.
// The offer and Ctrl+R both review the next release, whose version row is ready.
TEST_F(PreFlightPartialPushWalkThrough, AReleaseTheOriginTookCountsAsReleased)
{
    ASSERT_TRUE(shipAndReview());
    shell->press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return !pipeline()->isRunning() && pipeline()->errorMessage(); }));
    EXPECT_EQ(text(QStringLiteral("errorText")),
        website.refusal + QStringLiteral(" The release v1.0.0 stays in the release history."));
    EXPECT_EQ(text(QStringLiteral("runTitle")), QStringLiteral("Website Needs Attention"));
    EXPECT_EQ(text(QStringLiteral("errorHeadline")), QStringLiteral("Release run failed"));
    EXPECT_NE(shown(QStringLiteral("outcomeBadge")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("publicationHero")), nullptr);
    EXPECT_EQ(text(QStringLiteral("versionBadge")), QStringLiteral("1.0.0"));
    EXPECT_EQ(text(QStringLiteral("retryReleaseButton")), QStringLiteral("Ship Next Release"));
    EXPECT_EQ(button(QStringLiteral("Retry Release")), nullptr);
    ReleaseNotesViewModel *editor = controller()->viewModel()->releaseNotesVM();
    EXPECT_TRUE(waitUntil([&] { return editor->targetVersion() == QStringLiteral("1.0.1"); }));
    EXPECT_EQ(editor->targetBuild(), 9);
    EXPECT_TRUE(waitUntil([this] {
        return commandBarStatus() == QStringLiteral("Uploaded Orbit v1.0.0; check website");
    })) << commandBarStatus().toStdString();
    EXPECT_EQ(sidebarReadiness().text, QStringLiteral("Website Needs Attention"));
    EXPECT_EQ(sidebarReadiness().color, StudioColor::orange);
    // Read again from the website's addresses, the history still says which of them lacks the release.
    EXPECT_TRUE(waitUntil([this] { return shell->app->profileStore()->activeCheckingReleaseIDs().isEmpty(); }));
    const ReleaseManifest pushed = shell->app->profileStore()->selectedProfile()->releases().constFirst();
    EXPECT_EQ(pushed.websitePublication->pushAddressesNotReached, QStringList {website.mirror});
    EXPECT_TRUE(sidebarReadiness().help.endsWith(
        website.mirror + QStringLiteral(" does not hold this release; the next release brings it up to date.")))
        << sidebarReadiness().help.toStdString();

    // The offer, with the mouse: the review of the next release.
    ASSERT_TRUE(click(QStringLiteral("retryReleaseButton")));
    ASSERT_TRUE(waitUntil([this] { return sheetOpen("preFlightSheet") && !controller()->isPreparingRelease(); }));
    QStringList version = cardTexts(ReleaseReviewBuilder::versionItem);
    EXPECT_TRUE(version.contains(QStringLiteral("Version 1.0.1 (build 9)"))) << version.join('|').toStdString();
    EXPECT_TRUE(version.contains(QStringLiteral("Ready"))) << version.join('|').toStdString();
    shell->press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));

    // Ctrl+R reviews the same next release, which nothing blocks: the origin's feed lists build 8, below it.
    shell->press(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([this] { return sheetOpen("preFlightSheet") && !controller()->isPreparingRelease(); }));
    version = cardTexts(ReleaseReviewBuilder::versionItem);
    EXPECT_TRUE(version.contains(QStringLiteral("Version 1.0.1 (build 9)"))) << version.join('|').toStdString();
    ASSERT_TRUE(controller()->viewModel()->preFlightCheck());
    for (const ReleasePreFlightItem &blocker : controller()->viewModel()->preFlightCheck()->blockers())
        ADD_FAILURE() << blocker.headline.toStdString() << ": " << blocker.explanation.toStdString();
    shell->press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
}

// What Orbit is set up with, and how the review and the run refuse it.
struct WebsiteRefusal
{
    const char *name;
    std::function<void(ProjectProfile &)> setUp;
    QString sentence;
    // The step that shows the refused value, where the blocker's button leads.
    StudioStep fixedIn;
    // The review's row that blocks.
    qint64 row = ReleaseReviewBuilder::websiteItem;
};

// Orbit publishing to a website repository (a git checkout with an origin) that a release can't be written into as
// it is set up: the review blocks Ship with the sentence the later stage would refuse with, and a release started
// anyway stops in its preflight with it, before anything is built, published on GitHub or written to the website.
class PreFlightWebsiteRefusalWalkThrough : public PreFlightTruthWalkThrough,
                                           public testing::WithParamInterface<WebsiteRefusal>
{
protected:
    void prepare(LoadedShell &loading) override
    {
        website = git.makeRepositoryWithOrigin(QStringLiteral("site"));
        loading.orbit.webDeploy.websiteRepoPath = website;
        loading.orbit.githubRelease.enabled = true;
        loading.orbit.githubRelease.repoOwnerAndName = QStringLiteral("octo/orbit");
        GetParam().setUp(loading.orbit);
    }

    // Every file of the website folder, its git folder's branches and hooks included.
    QStringList websiteFiles() const
    {
        QStringList files;
        QDirIterator walk(website, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString file = walk.next();
            if (!file.contains(QLatin1String("/.git/")) || file.contains(QLatin1String("/.git/refs/heads/"))
                || file.contains(QLatin1String("/.git/hooks/")))
                files.append(file);
        }
        files.sort();
        return files;
    }

    // The command bar's readiness already says so; Ship, the review's blocker on the row `row` with `sentence`, and
    // Return (which goes to `fixedIn`, the step that shows the refused value) leaving the sheet without building
    // anything; then a release started anyway, which stops in its preflight with `sentence`.
    void refuse(const QString &sentence, qint64 row, StudioStep fixedIn)
    {
        const QStringList before = websiteFiles();
        const QString appName = shell->orbit.appName;
        EXPECT_TRUE(waitUntil([&] {
            return commandBarStatus() == QStringLiteral("Publishing Blocked: ") + appName + QStringLiteral(" v1.0.0");
        })) << commandBarStatus().toStdString();
        ASSERT_TRUE(shipAndReview());
        EXPECT_EQ(text(QStringLiteral("sheetTitle")), QStringLiteral("Cannot Ship Release Yet"));
        QQuickItem *card = waitForShown(QStringLiteral("itemCard_%1").arg(row));
        ASSERT_NE(card, nullptr);
        const QList<QQuickItem *> said = shell->visibleItems([&](QQuickItem *item) {
            return item->property("text").toString() == sentence && card->isAncestorOf(item);
        });
        EXPECT_EQ(said.size(), 1);
        EXPECT_EQ(shown(QStringLiteral("footerButton_main")), nullptr);
        EXPECT_NE(shown(QStringLiteral("footerButton_fix")), nullptr);
        EXPECT_EQ(text(QStringLiteral("footerButton_fix")),
            QStringLiteral("Fix ") + shortTitle(fixedIn) + QStringLiteral(" \u2192"));
        shell->press(Qt::Key_Return);
        EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
        EXPECT_FALSE(pipeline()->isRunning());
        EXPECT_EQ(controller()->router()->currentStep(), fixedIn);

        const ProjectProfile orbit = *shell->app->profileStore()->selectedProfile();
        pipeline()->start(*orbit.sourceProjectPath, AppSourceSelection::workingCopy(), QStringLiteral("Orbit"),
            QStringLiteral("1.0.0"), 8, QStringLiteral("- Faster orbits"), orbit);
        // The run begins in a later turn.
        ASSERT_TRUE(waitUntil([this] { return !pipeline()->isRunning() && pipeline()->errorMessage(); }));
        EXPECT_EQ(pipeline()->errorMessage(), sentence);
        EXPECT_EQ(text(QStringLiteral("runTitle")), QStringLiteral("Release Pipeline Failed"));
        EXPECT_EQ(text(QStringLiteral("errorText")), sentence);

        for (const char *work : {"validateXcode", "archive", "buildDiskImage", "notarize", "checkPublishingBranch",
                 "publishGitHubRelease", "deploy"})
            EXPECT_EQ(calls(QString::fromLatin1(work)), 0) << work;
        for (const MacToolsEnvironment::Call &call : shell->tools.calls(QStringLiteral("gh")))
            EXPECT_NE(call.arguments.value(0), QStringLiteral("release")) << call.arguments.join(' ').toStdString();
        EXPECT_EQ(websiteFiles(), before);
        EXPECT_EQ(git.git(website, {QStringLiteral("status"), QStringLiteral("--porcelain")}), QString());
    }

    GitSandbox git;
    QString website;
};

TEST_P(PreFlightWebsiteRefusalWalkThrough, IsRefusedBeforeTheBuild)
{
    refuse(GetParam().sentence, GetParam().row, GetParam().fixedIn);
}

const QString gitFolderSentence
    = QStringLiteral("The website path '%1' must stay out of the website repository's .git folder.");

INSTANTIATE_TEST_SUITE_P(Inputs, PreFlightWebsiteRefusalWalkThrough,
    testing::Values(
        // Pushed to the website: its disk image would be "AC/DC.dmg", a folder.
        WebsiteRefusal {"AppNameWithASlash",
            [](ProjectProfile &orbit) {
                orbit.appName = QStringLiteral("AC/DC");
                orbit.webDeploy.gitCommitAndPush = true;
            },
            QStringLiteral("The app name 'AC/DC' can't be used as a file name in the website repository."),
            StudioStep::xcodeScheme},
        // Written in place without a push.
        WebsiteRefusal {"DownloadsInTheGitFolder",
            [](ProjectProfile &orbit) {
                orbit.webDeploy.gitCommitAndPush = false;
                orbit.webDeploy.downloadsRelativePath = QStringLiteral(".git/refs/heads");
            },
            gitFolderSentence.arg(QStringLiteral(".git/refs/heads")), StudioStep::githubRelease},
        // A name git takes for its own folder on Windows, written in place: the run used to end without an error,
        // skip the website and leave a feed stub in "site/.git\hooks/".
        WebsiteRefusal {"DownloadsThatGitTakesForItsFolder",
            [](ProjectProfile &orbit) {
                orbit.webDeploy.gitCommitAndPush = false;
                orbit.webDeploy.downloadsRelativePath = QStringLiteral(".git\\hooks");
            },
            gitFolderSentence.arg(QStringLiteral(".git\\hooks")), StudioStep::githubRelease},
        // A downloads folder with a space under the site's address: no public feed address can be formed.
        WebsiteRefusal {"AWebsiteWithoutAPublicAddress",
            [](ProjectProfile &orbit) {
                orbit.webDeploy.gitCommitAndPush = false;
                orbit.webDeploy.siteURL = QStringLiteral("https://orbit.example.org");
                orbit.webDeploy.downloadsRelativePath = QStringLiteral("my downloads");
            },
            QStringLiteral("Could not derive a valid public appcast URL from the website configuration."),
            StudioStep::githubRelease},
        // 300 characters: the disk image and the notes file can't be named, whatever the website.
        WebsiteRefusal {"AnAppNameTooLongForItsFiles",
            [](ProjectProfile &orbit) {
                orbit.appName = QString(300, QLatin1Char('O'));
                orbit.webDeploy.gitCommitAndPush = false;
            },
            QStringLiteral("The app name is too long to name its disk image and release notes files: it takes 300 "
                           "bytes, and at most 244 fit. Shorten the app name."),
            StudioStep::xcodeScheme, ReleaseReviewBuilder::diskImageItem}),
    [](const testing::TestParamInfo<WebsiteRefusal> &info) { return std::string(info.param.name); });

// MARK: The update feed's address

// Orbit with its website folder found in its output folder (none set), its updater integrated, no
// feed path, the default download pattern, no site address. Its release would publish a feed on the placeholder
// address, so the bar says publishing is blocked and the review blocks with the sentence that says where the address
// is set; the blocker's own button and Fix (Return) both lead to the Distribution step with its Live Site URL field in
// view and focused. The address typed there flows into the feed's patterns and lifts the blocker in the bar and the
// review.
class PreFlightFeedAddressWalkThrough : public PreFlightTruthWalkThrough
{
protected:
    void prepare(LoadedShell &loading) override
    {
        git.makeRepositoryWithOrigin(QStringLiteral("site"));
        found = loading.home.filePath(QStringLiteral("Releases/website"));
        git.git(git.path(QString()),
            {QStringLiteral("clone"), QStringLiteral("-q"), git.path(QStringLiteral("site-origin.git")), found});
        loading.orbit.outputDirectory = loading.home.filePath(QStringLiteral("Releases"));
        loading.orbit.webDeploy.gitCommitAndPush = true;
        loading.orbit.sparkle.appcastPath.clear();
        writeFile(loading.home.filePath(QStringLiteral(".sparkle/ed25519_priv")), "key");
        writeFile(loading.home.filePath(QStringLiteral("Projects/Orbit/Orbit/SparkleUpdater.swift")), "// helper");
    }

    // The Live Site URL field of the step shown, once it is in the canvas's view with the keyboard focus.
    QQuickItem *focusedSiteField() const
    {
        QQuickItem *field = nullptr;
        const bool focused = waitUntil([&] {
            const QList<QQuickItem *> canvases = shell->visibleItems([](QQuickItem *item) {
                return QByteArray(item->metaObject()->className()).startsWith("StudioCenterCanvasView");
            });
            if (canvases.size() != 1)
                return false;
            const QList<QQuickItem *> fields = shell->visibleItems([&](QQuickItem *item) {
                return item->objectName() == ReleaseReviewBuilder::liveSiteURLControl && item->height() > 0
                    && canvases.first()->isAncestorOf(item);
            });
            if (fields.size() != 1 || !fields.first()->hasActiveFocus())
                return false;
            // Wholly inside the canvas, below the stepper, once the scroll has ended.
            const QRectF canvas = LoadedShell::sceneRect(canvases.first());
            const QRectF shown = LoadedShell::sceneRect(fields.first());
            if (!canvas.contains(shown))
                return false;
            field = fields.first();
            return true;
        });
        EXPECT_TRUE(focused) << "the Live Site URL field is not in view with the focus";
        return field;
    }

    // The texts the inspector column's card `card` shows while opened (it is closed again after).
    QStringList inspectorCardTexts(const QString &card) const
    {
        // The column shown at once, without sliding in, and its cards opened without a move.
        shell->setReduceMotion(true);
        controller()->setInspectorVisible(true);
        shell->settle();
        QQuickItem *shownCard = waitForShown(card);
        if (!shownCard)
            return {};
        const QList<QQuickItem *> headers = shownCard->findChildren<QQuickItem *>(QStringLiteral("sectionHeader"));
        if (headers.isEmpty())
            return {};
        const auto toggled = [&](bool open) {
            shell->click(headers.first());
            return waitUntil([&] { return shownCard->property("isExpanded").toBool() == open; });
        };
        if (!toggled(true))
            return {};
        shell->settle();
        const QStringList texts = shownTexts({shownCard});
        toggled(false);
        return texts;
    }

    GitSandbox git;
    QString found;
};

TEST_F(PreFlightFeedAddressWalkThrough, TheBlockersButtonsLeadToTheLiveSiteURLWhereTheAddressIsSet)
{
    const QString sentence = QStringLiteral("The update feed still has the placeholder address "
                                            "https://example.com/downloads/appcast.xml. Enter your site's address as "
                                            "the Live Site URL under Publishing details in Distribution, then press "
                                            "the sync button beside it.");
    EXPECT_TRUE(waitUntil([&] { return commandBarStatus() == QStringLiteral("Publishing Blocked: Orbit v1.0.0"); }))
        << commandBarStatus().toStdString();
    StudioRouter *router = controller()->router();
    // The inspector says the same: the updater is integrated, and its feed has no address of the site's yet, which
    // the website card names as what keeps the found folder from publishing.
    const QStringList updates = inspectorCardTexts(QStringLiteral("sparkleCard"));
    EXPECT_TRUE(updates.contains(QStringLiteral("Updater integrated in project"))) << updates.join('|').toStdString();
    EXPECT_TRUE(updates.contains(QStringLiteral("Public update destination needed")))
        << updates.join('|').toStdString();
    EXPECT_TRUE(updates.contains(sentence)) << updates.join('|').toStdString();
    const QStringList website = inspectorCardTexts(QStringLiteral("webCard"));
    EXPECT_TRUE(website.contains(QStringLiteral("website"))) << website.join('|').toStdString();
    EXPECT_TRUE(website.contains(sentence)) << website.join('|').toStdString();

    // The blocker's own button.
    ASSERT_TRUE(shipAndReview());
    EXPECT_EQ(text(QStringLiteral("sheetTitle")), QStringLiteral("Cannot Ship Release Yet"));
    const QString card = QStringLiteral("itemCard_%1").arg(ReleaseReviewBuilder::updatesItem);
    const QStringList said = cardTexts(ReleaseReviewBuilder::updatesItem);
    EXPECT_TRUE(said.contains(sentence)) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Review Distribution"))) << said.join(QLatin1Char('|')).toStdString();
    QQuickItem *stepButton = nullptr;
    for (QQuickItem *item : shell->visibleItems(
             [](QQuickItem *candidate) { return candidate->objectName() == QLatin1String("stepButton"); })) {
        if (shown(card)->isAncestorOf(item))
            stepButton = item;
    }
    ASSERT_NE(stepButton, nullptr);
    shell->click(stepButton);
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
    EXPECT_EQ(router->currentStep(), StudioStep::githubRelease);
    ASSERT_NE(focusedSiteField(), nullptr);
    EXPECT_EQ(router->focusedControl(), QString());

    // Elsewhere, then Fix, with Return.
    router->go(StudioStep::sparkle);
    ASSERT_TRUE(shipAndReview());
    EXPECT_EQ(text(QStringLiteral("footerButton_fix")), QStringLiteral("Fix Distribute \u2192"));
    shell->press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
    EXPECT_EQ(router->currentStep(), StudioStep::githubRelease);
    QQuickItem *field = focusedSiteField();
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(pipeline()->isRunning());

    // The address typed where the focus is, key by key: the found folder's feed patterns, on the placeholder, follow
    // it as it is typed, as choosing a folder takes them from the site; the sync button then changes nothing.
    shell->type(QStringLiteral("https://orbit.example.org"));
    EXPECT_TRUE(waitUntil([this] {
        return shell->app->profileStore()->selectedProfile()->webDeploy.siteURL
            == QLatin1String("https://orbit.example.org");
    }));
    const ProjectProfile typed = *shell->app->profileStore()->selectedProfile();
    EXPECT_EQ(typed.sparkle.downloadURLPattern, QStringLiteral("https://orbit.example.org/downloads/{dmg}"));
    EXPECT_EQ(typed.sparkle.releaseNotesURLPattern, QStringLiteral("https://orbit.example.org/downloads/{app}.md"));
    QQuickItem *sync = nullptr;
    for (QQuickItem *item : shell->visibleItems(
             [](QQuickItem *candidate) { return candidate->objectName() == QLatin1String("syncSiteButton"); })) {
        if (field->parentItem()->isAncestorOf(item))
            sync = item;
    }
    ASSERT_NE(sync, nullptr);
    ASSERT_TRUE(sync->isEnabled());
    shell->click(sync);
    const ProjectProfile orbit = *shell->app->profileStore()->selectedProfile();
    EXPECT_EQ(orbit.sparkle.downloadURLPattern, QStringLiteral("https://orbit.example.org/downloads/{dmg}"));
    EXPECT_EQ(orbit.sparkle.releaseNotesURLPattern, QStringLiteral("https://orbit.example.org/downloads/{app}.md"));
    EXPECT_TRUE(waitUntil([&] { return commandBarStatus() == QStringLiteral("Ready to Ship: Orbit v1.0.0"); }))
        << commandBarStatus().toStdString();
    ASSERT_TRUE(shipAndReview());
    EXPECT_TRUE(
        cardTexts(ReleaseReviewBuilder::updatesItem).contains(QStringLiteral("Update feed published unchecked")))
        << cardTexts(ReleaseReviewBuilder::updatesItem).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown(QStringLiteral("footerButton_fix")), nullptr);
    shell->press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([this] { return !sheetOpen("preFlightSheet"); }));
}

// MARK: A test build's result page beside a release's

// Orbit with a website folder and its address, and a GitHub release, set up: what a release's page reports on and a
// test build's page must leave alone.
class PreFlightPublishingWalkThrough : public PreFlightWalkThrough
{
protected:
    void prepare(LoadedShell &loading) override
    {
        const QString site = loading.home.filePath(QStringLiteral("Sites/orbit"));
        QDir().mkpath(site);
        loading.orbit.webDeploy.websiteRepoPath = site;
        loading.orbit.webDeploy.siteURL = QStringLiteral("https://orbit.example.org");
        loading.orbit.githubRelease.enabled = true;
        loading.orbit.githubRelease.repoOwnerAndName = QStringLiteral("orbitlabs/orbit");
        // The release writes its files into the site in place, at the address the site's setting gives.
        const QString downloads = QStringLiteral("https://orbit.example.org/downloads/");
        ResolvedDeliveryConfig delivery;
        delivery.websiteRepoURL = site;
        delivery.appcastURL = site + QStringLiteral("/downloads/appcast.xml");
        delivery.publicAppcastURL = QUrl(downloads + QStringLiteral("appcast.xml"));
        delivery.downloadBaseURL = downloads;
        delivery.downloadURLPattern = downloads + QStringLiteral("{dmg}");
        delivery.releaseNotesURLPattern = downloads + QStringLiteral("{app}.md");
        loading.engines->delivery = delivery;
    }

    // The texts the result page shows now, and its shown items by name.
    QStringList pageTexts() const
    {
        return shownTexts(shell->visibleItems([](QQuickItem *item) {
            return QByteArray(item->metaObject()->className()).startsWith("DistributionSuccessStepView");
        }));
    }
    QStringList shownOf(const QStringList &names) const
    {
        QStringList found;
        for (const QString &name : names)
            if (shown(name))
                found.append(name);
        return found;
    }
    // Show in Finder, clicked: the file it selected.
    QString revealed(RecordingStudioWorkspace &finder) const
    {
        const qsizetype before = finder.selectedFiles.size();
        if (!click(QStringLiteral("revealInFinderButton")) || finder.selectedFiles.size() != before + 1)
            return {};
        return finder.selectedFiles.last();
    }

    const QStringList publishingItems {QStringLiteral("status-website"), QStringLiteral("status-github"),
        QStringLiteral("checkPublicationButton"), QStringLiteral("openInBrowserButton"),
        QStringLiteral("gitHubReleaseButton")};
};

// A release's page reports on the website and GitHub as they are set up; a test build after it publishes nothing
// and records nothing, so its page shows the image it made with no publication row or button, says what a release
// that published nothing says, and Show in Finder selects the test image.
TEST_F(PreFlightPublishingWalkThrough, ATestBuildsPageClaimsNothingAboutPublishing)
{
    ScopedRecordingWorkspace finder;
    shell->engines->app.version = QStringLiteral("1.0.0");
    shell->engines->app.build = QStringLiteral("8");
    ASSERT_TRUE(shipAndReview());
    shell->press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return !pipeline()->isRunning() && pipeline()->completedManifest(); }));
    ASSERT_FALSE(pipeline()->errorMessage()) << pipeline()->errorMessage()->toStdString();
    ASSERT_NE(waitForShown(QStringLiteral("summaryHeadline")), nullptr);
    EXPECT_EQ(shownOf(publishingItems), publishingItems);
    const QString noPublicationAdvice = QStringLiteral("Open the DMG and drag the app to Applications. To deliver "
                                                       "future in-app updates, configure Sparkle and a website "
                                                       "destination before shipping.");
    EXPECT_TRUE(pageTexts().contains(noPublicationAdvice)) << pageTexts().join(QLatin1Char('|')).toStdString();
    const QString releaseImage = pipeline()->completedManifest()->dmgURL->toLocalFile();
    EXPECT_EQ(revealed(*finder.workspace), releaseImage);
    ASSERT_TRUE(click(QStringLiteral("returnToStudioButton")));
    ASSERT_TRUE(waitUntil([this] { return shown(QStringLiteral("summaryHeadline")) == nullptr; }));

    QQuickItem *test = button(QStringLiteral("Test DMG"));
    ASSERT_NE(test, nullptr);
    shell->click(test);
    ASSERT_TRUE(waitUntil([this] { return sheetOpen("localTestSheet"); }));
    shell->press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return calls(QStringLiteral("buildDiskImage")) == 2 && !pipeline()->isRunning(); }));
    ASSERT_FALSE(pipeline()->errorMessage()) << pipeline()->errorMessage()->toStdString();
    EXPECT_EQ(text(QStringLiteral("summaryHeadline")), QStringLiteral("Local Release Ready"));
    EXPECT_EQ(text(QStringLiteral("summaryExplanation")),
        QStringLiteral("The DMG is ready on this Mac. Public website delivery has not been verified."));
    EXPECT_EQ(shownOf(publishingItems), QStringList());
    EXPECT_NE(shown(QStringLiteral("status-notarization")), nullptr);
    const QStringList texts = pageTexts();
    for (const QString &text : texts) {
        for (const char *word : {"GitHub", "publication", "feed"})
            EXPECT_FALSE(text.contains(QLatin1String(word), Qt::CaseInsensitive)) << text.toStdString();
    }
    EXPECT_TRUE(texts.contains(noPublicationAdvice)) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Show in Finder")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Return to Studio")));
    EXPECT_EQ(revealed(*finder.workspace), QFileInfo(releaseImage).path() + QStringLiteral("/Orbit-test.dmg"));
}

} // namespace
