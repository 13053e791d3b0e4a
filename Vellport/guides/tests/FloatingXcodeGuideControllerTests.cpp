// The floating Developer ID guide: its one panel (reused while visible), its keys, its keychain poll, each way
// it closes, and reactions that arrive after it closed.

#include "FloatingGuidePanel.h"
#include "FloatingXcodeGuideController.h"
#include "GuidesTestSupport.h"
#include "VellportQmlModules.h"
#include "foundation/ManualClock.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kCertificate = QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)");

struct DeveloperIDGuide
{
    GuideKeychain keychain;
    std::shared_ptr<RecordingXcodeLauncher> launcher = std::make_shared<RecordingXcodeLauncher>();
    // The keychain poll's clock, which moves only when a test ticks it.
    std::shared_ptr<ManualClock> pollClock = std::make_shared<ManualClock>();
    QQmlEngine engine;
    std::unique_ptr<FloatingXcodeGuideController> controller;
    int done = 0;
    int devSigned = 0;

    DeveloperIDGuide()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        keychain.identities({});
        FloatingXcodeGuideController::Environment environment;
        environment.launcher = launcher;
        environment.clock = pollClock;
        controller = std::make_unique<FloatingXcodeGuideController>(environment);
        controller->setEngine(&engine);
    }
    ~DeveloperIDGuide() { controller.reset(); }

    void show(bool detected = false, std::optional<QString> name = std::nullopt, bool withDevSigned = false)
    {
        controller->show(
            detected, std::move(name), [this] { ++done; },
            withDevSigned ? std::function<void()>([this] { ++devSigned; }) : std::function<void()>());
    }
    QQuickWindow *panel() const { return controller->panel(); }
    XcodeGuideViewModel *model() const { return controller->viewModel(); }
    // A key typed into the panel, which takes the keyboard once clicked.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QQuickWindow *window = panel();
        window->requestActivate();
        waitUntil([window] { return QGuiApplication::focusWindow() == window; });
        QTest::keyClick(window, Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }
    // Moves the poll's clock on by `seconds` and lets the tick it wakes run.
    void advance(double seconds = FloatingXcodeGuideController::pollInterval / 1000.0)
    {
        pollClock->advance(seconds);
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }
    // Lets a scan started by a tick finish.
    void finishScan() { waitUntil([this] { return !model() || !model()->isScanning(); }); }
};

} // namespace

TEST(FloatingXcodeGuideController, ShowsOnePanelTopRightAtTheFirstStepAndOpensXcode)
{
    DeveloperIDGuide guide;
    guide.show(true, kCertificate);
    QQuickWindow *panel = guide.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->title(), QStringLiteral("Vellport \u2022 Developer ID Setup"));
    EXPECT_EQ(panel->size(), QSize(500, 560));
    EXPECT_TRUE(panel->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel->property("_q_showWithoutActivating").toBool());
    EXPECT_EQ(panel->transientParent(), nullptr);
    const QRect available = panel->screen()->availableGeometry();
    EXPECT_EQ(panel->frameGeometry().right() + 1, available.right() + 1 - 24);
    EXPECT_EQ(panel->frameGeometry().top(), available.top() + 24);

    ASSERT_NE(guide.model(), nullptr);
    EXPECT_EQ(guide.model()->currentStep(), 1);
    EXPECT_TRUE(guide.model()->isFloating());
    EXPECT_FALSE(guide.model()->showsFloatButton());
    EXPECT_TRUE(guide.model()->isCertificateDetected());
    EXPECT_EQ(guide.launcher->events,
        (QStringList {QStringLiteral("open /Applications/Xcode.app"), QStringLiteral("script")}));
    EXPECT_TRUE(guide.controller->isPolling());
}

TEST(FloatingXcodeGuideController, ShowingAVisibleGuideAgainOnlyBringsItForwardAndOpensXcode)
{
    DeveloperIDGuide guide;
    guide.show();
    XcodeGuideViewModel *model = guide.model();
    QQuickWindow *panel = guide.panel();
    model->next();
    model->next();
    guide.show(true, kCertificate);
    EXPECT_EQ(guide.model(), model);
    EXPECT_EQ(guide.panel(), panel);
    EXPECT_EQ(model->currentStep(), 3);
    EXPECT_FALSE(model->isCertificateDetected());
    EXPECT_EQ(guide.launcher->opens(), 2);
}

TEST(FloatingXcodeGuideController, ReturnAdvancesUntilTheLastStepThenFinishes)
{
    DeveloperIDGuide guide;
    guide.show();
    for (int expected = 2; expected <= 5; ++expected) {
        guide.key(Qt::Key_Return);
        ASSERT_NE(guide.model(), nullptr);
        EXPECT_EQ(guide.model()->currentStep(), expected);
    }
    EXPECT_EQ(guide.done, 0);
    guide.key(Qt::Key_Enter);
    EXPECT_EQ(guide.done, 1);
    EXPECT_EQ(guide.panel(), nullptr);
    EXPECT_FALSE(guide.controller->isPolling());
}

TEST(FloatingXcodeGuideController, ReturnFinishesAtOnceWhenACertificateIsDetected)
{
    DeveloperIDGuide guide;
    guide.show(true, kCertificate);
    guide.key(Qt::Key_Return);
    EXPECT_EQ(guide.done, 1);
    EXPECT_EQ(guide.panel(), nullptr);
}

TEST(FloatingXcodeGuideController, EscapeFinishesAndCtrlCommaOpensXcodeWithoutMovingTheStep)
{
    DeveloperIDGuide guide;
    guide.show();
    guide.model()->next();
    guide.key(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(guide.launcher->opens(), 2);
    EXPECT_EQ(guide.model()->currentStep(), 2);
    EXPECT_EQ(guide.done, 0);
    guide.key(Qt::Key_Escape);
    EXPECT_EQ(guide.done, 1);
    EXPECT_EQ(guide.panel(), nullptr);
}

TEST(FloatingXcodeGuideController, DevelopmentSigningClosesThenCallsBothReactions)
{
    DeveloperIDGuide guide;
    guide.show(false, std::nullopt, true);
    guide.model()->useDevSigned();
    EXPECT_EQ(guide.devSigned, 1);
    EXPECT_EQ(guide.done, 1);
    EXPECT_EQ(guide.panel(), nullptr);
}

TEST(FloatingXcodeGuideController, TheCloseButtonStopsThePollWithoutCallingTheOpener)
{
    DeveloperIDGuide guide;
    guide.show();
    QPointer<XcodeGuideViewModel> model = guide.model();
    guide.panel()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(guide.panel(), nullptr);
    EXPECT_FALSE(guide.controller->isPolling());
    EXPECT_EQ(guide.done, 0);
    // A tick that was already queued finds nothing to scan.
    guide.controller->pollTick();
    EXPECT_EQ(guide.keychain.listings(), 0);
    // The next show is a new guide at its first step.
    guide.show();
    EXPECT_NE(guide.model(), model.data());
    EXPECT_EQ(guide.model()->currentStep(), 1);
}

TEST(FloatingXcodeGuideController, EachPollAsksTheOpenerToRescanAndDetectsANewCertificate)
{
    DeveloperIDGuide guide;
    guide.show();
    guide.model()->next();
    // The poll keeps its clock's time: nothing is listed before a whole interval has passed on it.
    guide.advance(1.4);
    EXPECT_EQ(guide.keychain.listings(), 0);
    EXPECT_EQ(guide.done, 0);
    guide.advance(0.1);
    guide.finishScan();
    EXPECT_EQ(guide.keychain.listings(), 1);
    EXPECT_EQ(guide.done, 1);
    EXPECT_FALSE(guide.model()->isCertificateDetected());
    EXPECT_EQ(guide.model()->currentStep(), 2);
    EXPECT_NE(guide.panel(), nullptr);

    guide.keychain.identities({{QString(40, QLatin1Char('C')), kCertificate}});
    guide.advance();
    guide.finishScan();
    EXPECT_EQ(guide.done, 2);
    EXPECT_TRUE(guide.model()->isCertificateDetected());
    EXPECT_EQ(guide.model()->detectedCertificateName(), kCertificate);
    EXPECT_EQ(guide.model()->currentStep(), 5);
    EXPECT_EQ(guide.keychain.listings(), 2);

    // Closed, the guide's clock moves on without a tick.
    guide.controller->close();
    guide.advance();
    guide.advance();
    EXPECT_EQ(guide.keychain.listings(), 2);
    EXPECT_EQ(guide.done, 2);
    EXPECT_EQ(guide.pollClock->sleeperCount(), 0);
}

TEST(FloatingXcodeGuideController, NoScanStartsWhileTheLastOneStillRuns)
{
    DeveloperIDGuide guide;
    guide.keychain.hold();
    guide.show();
    guide.advance();
    ASSERT_TRUE(waitUntil([&] { return guide.keychain.started(); }));
    // A hung keychain tool: the following ticks neither list again nor ask the opener to rescan.
    guide.advance();
    guide.advance();
    EXPECT_EQ(guide.done, 1);
    guide.keychain.release();
    guide.finishScan();
    EXPECT_EQ(guide.keychain.listings(), 1);
    guide.advance();
    guide.finishScan();
    EXPECT_EQ(guide.done, 2);
}

TEST(FloatingXcodeGuideController, ClosingEndsARunningScanAndBringsTheProgramForward)
{
    QQuickWindow main;
    main.setTitle(QStringLiteral("main"));
    main.resize(300, 200);
    main.show();
    DeveloperIDGuide guide;
    guide.keychain.hold();
    guide.show();
    QPointer<XcodeGuideViewModel> model = guide.model();
    guide.advance();
    ASSERT_TRUE(waitUntil([&] { return guide.keychain.started(); }));
    guide.controller->close();
    EXPECT_EQ(guide.panel(), nullptr);
    // Only the poll asked the opener to rescan; closing calls nothing.
    EXPECT_EQ(guide.done, 1);
    EXPECT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &main; }));
    // The model goes with the panel; the cancelled scan left nothing behind.
    EXPECT_TRUE(isDeletedLater(model));
    guide.keychain.release();
}

// Closing activates the program as the system does: the keyboard stays in the program's window that has it; from a
// panel it goes back to the window that had it last while that is shown, else to the main window, whichever window
// the system lists first.
TEST(FloatingXcodeGuideController, ClosingLeavesTheKeyboardInTheProgramOrHandsItBackFromThePanel)
{
    enum Window { settings, main, logs };
    struct Case
    {
        const char *name;
        Window keyboard;
        bool panelTakesIt;
        bool windowThenHidden;
        Window expected;
    };
    const Case cases[] = {
        {"stays in the main window", main, false, false, main},
        {"stays in another window", logs, false, false, logs},
        {"back from the panel", logs, true, false, logs},
        {"from the panel to the main window once the last one is hidden", logs, true, true, main},
    };
    const auto activate = [](QWindow *window) {
        window->requestActivate();
        return waitUntil([window] { return QGuiApplication::focusWindow() == window; });
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Listed in this order: the settings window before the main window.
        QQuickWindow windows[3];
        windows[main].setProperty("isMainWindow", true);
        for (QQuickWindow &window : windows) {
            window.resize(300, 200);
            window.show();
        }
        DeveloperIDGuide guide;
        guide.show();
        ASSERT_TRUE(activate(&windows[test.keyboard]));
        if (test.panelTakesIt) {
            ASSERT_TRUE(activate(guide.panel()));
        }
        if (test.windowThenHidden)
            windows[test.keyboard].hide();
        guide.controller->close();
        EXPECT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &windows[test.expected]; }));
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(QGuiApplication::focusWindow(), &windows[test.expected]);
    }
}
