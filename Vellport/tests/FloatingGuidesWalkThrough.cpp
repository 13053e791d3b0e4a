// Walks through both floating guides in the running program on the X11 platform (`xvfb-run`, no window
// manager): how they are shown (the hints the window manager is handed, the place, the keyboard left where it
// was), stepping them with keys and clicks, the keychain poll, the return to the main window, the remembered
// place, and their closing by the keys and by a release start, which leaves the keyboard in the main window even
// with Settings open. With no window manager nothing keeps them on top here; that part is the window manager's.
// Other platforms skip it.

#include "AwaitTask.h"
#include "CanvasTestSupport.h"
#include "FloatingGuideControllers.h"
#include "LoadedShell.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QScreen>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

// What the window manager is handed for a window: the values of one of its properties.
struct XWindowProperty
{
    bool exists = false;
    QList<quint32> values;
};

xcb_atom_t walkThroughAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

XWindowProperty readXProperty(const QWindow &window, const char *name)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    XWindowProperty property;
    if (!x11)
        return property;
    xcb_connection_t *connection = x11->connection();
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, xcb_window_t(window.winId()),
        walkThroughAtom(connection, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply && reply->type != XCB_ATOM_NONE) {
        property.exists = true;
        if (reply->format == 32) {
            const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                property.values.append(values[i]);
        }
    }
    free(reply);
    return property;
}

class FloatingGuidesWalkThrough : public testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "runs on the xcb platform under xvfb-run";
    }

    // The panel as the window manager sees it: above others, shown without activation, on every workspace,
    // nobody's transient.
    static void expectFloatingHints(const QWindow &panel)
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        const XWindowProperty state = readXProperty(panel, "_NET_WM_STATE");
        EXPECT_TRUE(state.values.contains(walkThroughAtom(x11->connection(), "_NET_WM_STATE_ABOVE")));
        EXPECT_EQ(readXProperty(panel, "_NET_WM_USER_TIME").values, QList<quint32> {0});
        EXPECT_EQ(readXProperty(panel, "_NET_WM_DESKTOP").values, QList<quint32> {0xFFFFFFFF});
        EXPECT_FALSE(readXProperty(panel, "WM_TRANSIENT_FOR").exists);
    }
    static void expectTopRight(const QWindow &panel)
    {
        const QRect available = panel.screen()->availableGeometry();
        EXPECT_EQ(panel.frameGeometry().x() + panel.frameGeometry().width(), available.x() + available.width() - 24);
        EXPECT_EQ(panel.frameGeometry().y(), available.y() + 24);
    }
    static void activate(QWindow *window)
    {
        window->requestActivate();
        ASSERT_TRUE(waitUntil([window] { return QGuiApplication::focusWindow() == window; }));
    }
    static void click(QQuickWindow *window, const QString &objectName)
    {
        // A QML window owns what it declares; the content item holds them only as their visual parent.
        auto *item = window->findChild<QQuickItem *>(objectName);
        ASSERT_NE(item, nullptr) << objectName.toStdString();
        ASSERT_TRUE(item->isVisible()) << objectName.toStdString();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        QCoreApplication::processEvents();
    }
    // A release of the selected app started from the window's local test build; it ends on its own.
    static void startReleaseFromTheWindow(LoadedShell &shell)
    {
        StudioInspectorController *window = shell.controller();
        window->runLocalTestCheck();
        ASSERT_TRUE(waitUntil([window] { return window->viewModel()->showingLocalTestSheet(); }));
        window->localTestBuild(window->selectedProfileIDText());
        EXPECT_TRUE(waitUntil([&shell] { return !shell.app->pipelineManager()->isRunning(); }));
    }
};

TEST_F(FloatingGuidesWalkThrough, TheDeveloperIDGuideFloatsWatchesTheKeychainAndClosesOnARelease)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    // A keychain without a Developer ID certificate yet.
    writeFile(QDir(shell.tools.stateDirectory()).filePath(QStringLiteral("security/identities.json")), "[]");
    shell.settle();
    QQuickWindow *main = shell.window("mainWindow");
    activate(main);
    SigningViewModel *signing = shell.controller()->viewModel()->signingVM();
    awaitTask(signing->loadCertificates());
    ASSERT_TRUE(signing->developerIDCerts().isEmpty());

    // The menu command "Set Up Developer ID in Xcode…".
    auto *menuCommand = main->findChild<QObject *>(QStringLiteral("setUpDeveloperIDAction"));
    ASSERT_NE(menuCommand, nullptr);
    QMetaObject::invokeMethod(menuCommand, "trigger");
    FloatingXcodeGuideController &guide = shell.app->guides()->developerID();
    ASSERT_TRUE(waitUntil([&] { return guide.panel() && guide.panel()->isExposed(); }));
    QQuickWindow *panel = guide.panel();
    expectTopRight(*panel);
    expectFloatingHints(*panel);
    QTest::qWait(0);
    EXPECT_EQ(QGuiApplication::focusWindow(), main);
    EXPECT_EQ(guide.viewModel()->currentStep(), 1);

    // Clicked, it takes the keyboard: Return steps it, and so does its Next button.
    activate(panel);
    QTest::keyClick(panel, Qt::Key_Return);
    EXPECT_EQ(guide.viewModel()->currentStep(), 2);
    click(panel, QStringLiteral("guidePrimaryButton"));
    EXPECT_EQ(guide.viewModel()->currentStep(), 3);
    QTest::keyClick(panel, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(guide.viewModel()->currentStep(), 3);
    ASSERT_NE(guide.panel(), nullptr);

    // Xcode made the certificate: the next poll finds it, the guide jumps to its end and the window lists it.
    const QString certificate = shell.home.filePath(QStringLiteral("DeveloperID.p12"));
    writeFile(certificate,
        R"json({"name": "Developer ID Application: Orbit Labs (ORBIT12345)", "password": "secret"})json");
    QProcess import;
    import.start(MacToolsEnvironment::toolsDirectory() + QStringLiteral("/security"),
        {QStringLiteral("import"), certificate, QStringLiteral("-P"), QStringLiteral("secret")});
    ASSERT_TRUE(import.waitForFinished(kHangGuardMs));
    ASSERT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();
    shell.guideClock->advance(FloatingXcodeGuideController::pollInterval / 1000.0);
    EXPECT_TRUE(waitUntil([&] { return guide.viewModel() && guide.viewModel()->isCertificateDetected(); }));
    EXPECT_EQ(guide.viewModel()->currentStep(), 5);
    EXPECT_TRUE(waitUntil([&] { return signing->developerIDCerts().size() == 1; }));
    EXPECT_EQ(signing->developerIDCerts().first().name, QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)"));

    // Escape finishes: the guide closes and the main window takes the keyboard back.
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_EQ(guide.panel(), nullptr);
    EXPECT_TRUE(waitUntil([main] { return QGuiApplication::focusWindow() == main; }));
    EXPECT_FALSE(guide.isPolling());

    // Shown again, a release started from the window closes it.
    QMetaObject::invokeMethod(menuCommand, "trigger");
    ASSERT_TRUE(waitUntil([&] { return guide.panel() && guide.panel()->isExposed(); }));
    EXPECT_TRUE(guide.viewModel()->isCertificateDetected());
    startReleaseFromTheWindow(shell);
    EXPECT_EQ(guide.panel(), nullptr);
}

// Settings opened and left open behind the main window, the guide floating: a test build started there with the
// mouse closes the guide and leaves the keyboard in the main window, where Ctrl+. stops the run.
TEST_F(FloatingGuidesWalkThrough, ARunStartedAfterSettingsWasOpenedKeepsTheKeyboardForCtrlPeriod)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    QQuickWindow *main = shell.window("mainWindow");
    QQuickWindow *settings = shell.window("settings");
    ASSERT_NE(settings, nullptr);
    activate(main);
    shell.press(Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([settings] { return QGuiApplication::focusWindow() == settings; }));
    activate(main);
    QMetaObject::invokeMethod(main->findChild<QObject *>(QStringLiteral("setUpDeveloperIDAction")), "trigger");
    FloatingXcodeGuideController &guide = shell.app->guides()->developerID();
    ASSERT_TRUE(waitUntil([&] { return guide.panel() && guide.panel()->isExposed(); }));

    bool held = false;
    shell.engines->holdAt = QStringLiteral("archive");
    shell.engines->onHold = [&](const QString &) { held = true; };
    const QList<QQuickItem *> testDMG = shell.visibleItems([](QQuickItem *item) {
        return QByteArray(item->metaObject()->className()).startsWith("StudioButton")
            && item->property("text").toString() == QStringLiteral("Test DMG");
    });
    ASSERT_EQ(testDMG.size(), 1);
    shell.click(testDMG.first());
    auto *sheet = main->findChild<QObject *>(QStringLiteral("localTestSheet"));
    ASSERT_NE(sheet, nullptr);
    QList<QQuickItem *> build;
    ASSERT_TRUE(waitUntil([&] {
        build = shell.visibleItems([](QQuickItem *item) {
            return item->objectName() == QStringLiteral("primaryButton")
                && item->property("text").toString() == QStringLiteral("Build Test DMG");
        });
        return sheet->property("opened").toBool() && build.size() == 1;
    }));
    shell.click(build.first());
    ASSERT_TRUE(waitUntil([&] { return held; }));
    shell.engines->onHold = {};
    EXPECT_EQ(guide.panel(), nullptr);
    QTest::qWait(0);
    EXPECT_TRUE(settings->isVisible());
    ASSERT_EQ(QGuiApplication::focusWindow(), main);

    // The key goes where the keyboard is.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Period, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&shell] { return !shell.app->pipelineManager()->isRunning(); }));
    EXPECT_EQ(shell.app->pipelineManager()->errorMessage(), QStringLiteral("Pipeline cancelled by user."));
}

TEST_F(FloatingGuidesWalkThrough, ThePasswordGuideStepsGrowsReturnsAndRemembersItsPlace)
{
    ScopedRecordingWorkspace browser;
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    QQuickWindow *main = shell.window("mainWindow");
    activate(main);

    // As the notary credentials sheet opens it.
    int returns = 0;
    shell.app->guides()->showAppPasswordGuide(true, [&] { ++returns; });
    AppPasswordGuideController &guide = shell.app->guides()->appPassword();
    ASSERT_TRUE(waitUntil([&] { return guide.panel() && guide.panel()->isExposed(); }));
    QQuickWindow *panel = guide.panel();
    EXPECT_EQ(browser.workspace->openedURLs, QList<QUrl> {QUrl(QStringLiteral("https://account.apple.com/"))});
    expectTopRight(*panel);
    expectFloatingHints(*panel);
    QTest::qWait(0);
    EXPECT_EQ(QGuiApplication::focusWindow(), main);

    const int top = panel->frameGeometry().y();
    const int heights[] = {460, 470, 540, 550, 600, 600, 470};
    const int usable = panel->screen()->availableGeometry().height() - 24;
    for (int step = 1; step <= 7; ++step) {
        EXPECT_EQ(guide.viewModel()->currentStep(), step);
        EXPECT_EQ(panel->height(), std::min(heights[step - 1], usable)) << step;
        EXPECT_EQ(panel->frameGeometry().y(), top) << step;
        if (step < 7)
            click(panel, QStringLiteral("passwordGuidePrimaryButton"));
    }

    // "Return to Credentials": the program's window comes forward, the caller hears of it, the guide stays.
    activate(panel);
    click(panel, QStringLiteral("passwordGuidePrimaryButton"));
    EXPECT_EQ(returns, 1);
    EXPECT_TRUE(waitUntil([main] { return QGuiApplication::focusWindow() == main; }));
    EXPECT_EQ(guide.panel(), panel);

    // Moved by the user, it opens there again in a later run of the program (a new controller).
    const QPoint moved(panel->screen()->availableGeometry().x() + 90, panel->screen()->availableGeometry().y() + 70);
    panel->setFramePosition(moved);
    // The window hears of its new place when the display server confirms it; only then is it remembered.
    const QString movedPrefix = QStringLiteral("%1 %2 ").arg(moved.x()).arg(moved.y());
    ASSERT_TRUE(waitUntil([&] {
        return shell.defaults->stringValue(AppPasswordGuideController::frameKey).startsWith(movedPrefix);
    }));
    shell.app->guides()->closeAppPasswordGuide();
    EXPECT_EQ(guide.panel(), nullptr);
    {
        AppPasswordGuideController::Environment environment;
        environment.defaults = shell.defaults;
        AppPasswordGuideController later(environment);
        later.setEngine(shell.engine.get());
        later.show(false, [] {});
        ASSERT_NE(later.panel(), nullptr);
        EXPECT_EQ(later.panel()->frameGeometry().topLeft(), moved);
        later.close();
    }

    // A release started from the window closes it.
    shell.app->guides()->showAppPasswordGuide(false, [] {});
    ASSERT_TRUE(waitUntil([&] { return guide.panel() && guide.panel()->isExposed(); }));
    startReleaseFromTheWindow(shell);
    EXPECT_EQ(guide.panel(), nullptr);
}

} // namespace
