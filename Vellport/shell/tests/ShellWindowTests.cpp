/*
 * Loads the program's own Main.qml over a test application and checks its windows from outside:
 * menu texts, shortcuts, focus and sizes. Each test builds a fresh WindowsFixture, whose
 * constructor loads the QML and looks up the main and log windows, and asserts a window pointer
 * before going on, because a failed load leaves them null. Shortcut tests activate a window first,
 * then press a key in it and read the names of the notifications posted, or watch the pipeline's
 * state.
 */
#include "ApplicationWindows.h"
#include "HangGuard.h"
#include "QtPrinters.h"
#include "ShellAppFixture.h"
#include "VellportCommands.h"
#include "VellportQmlModules.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The program's windows loaded over the test application.
struct WindowsFixture : AppFixture
{
    // The AppFixture base is built before the engine and destroyed after it, so the QML objects
    // are gone before the test application is.
    QQmlApplicationEngine engine;
    // Owned by the engine, not by the fixture; it stays null when the load fails.
    QObject *root = nullptr;
    QQuickWindow *mainWindow = nullptr;
    QQuickWindow *logsWindow = nullptr;

    WindowsFixture()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.load(QUrl(QStringLiteral("qrc:/Vellport/Shell/Main.qml")));
        // A failed load shows only as an empty list of root objects. A constructor can't report it
        // through ASSERT, so the pointers stay null for the test to check.
        if (engine.rootObjects().isEmpty())
            return;
        root = engine.rootObjects().first();
        // The property is read as a plain QObject first; the cast then gives null if it is missing
        // or holds something other than a window.
        mainWindow = qobject_cast<QQuickWindow *>(root->property("mainWindow").value<QObject *>());
        logsWindow = qobject_cast<QQuickWindow *>(root->property("releaseLogs").value<QObject *>());
    }

    bool activate(QQuickWindow *window)
    {
        window->show();
        window->requestActivate();
        // Activation is asynchronous, so callers must check the result before they press keys: a
        // shortcut tied to a window matches only while that window is active.
        return QTest::qWaitForWindowActive(window, kHangGuardMs);
    }

    // The texts of a menu's entries from top to bottom, found by the menu's object name. An
    // unknown name gives an empty list, which fails the comparison.
    QStringList menuItems(const QString &menuName) const
    {
        QStringList texts;
        auto *menu = mainWindow->findChild<QObject *>(menuName);
        if (!menu)
            return texts;
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *item = nullptr;
            // The menu is reached only through its meta-object; the return type named here must
            // match the method's own, or the call fails and item stays null.
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            const QString text = item ? item->property("text").toString() : QString();
            // An entry without text, such as a separator, becomes "-", so its position is compared
            // too.
            texts.append(text.isEmpty() ? QStringLiteral("-") : text);
        }
        return texts;
    }

    // The notifications a key press posts.
    QStringList press(QQuickWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        return postedNames([&] { QTest::keyClick(window, key, modifiers); });
    }

    // A release that stays in its archive stage until it is stopped.
    void startHeldRelease()
    {
        bool held = false;
        engines->holdAt = QStringLiteral("archive");
        // Set before the start, so that reaching the stage can't be missed.
        engines->onHold = [&](const QString &) { held = true; };
        const QString project = home.filePath(QStringLiteral("Orbit/Orbit.xcodeproj"));
        QDir().mkpath(project);
        ProjectProfile profile = ProjectProfile::forNewApp(
            QStringLiteral("Orbit"), QStringLiteral("com.example.orbit"), home.filePath(QStringLiteral("output")));
        profile.sourceProjectPath = project;
        app->pipelineManager()->start(project, AppSourceSelection::workingCopy(), QStringLiteral("Orbit"),
            QStringLiteral("1.0"), 2, QString(), profile);
        waitUntil([&] { return held; });
        // The callback refers to the local variable held, so it must be dropped before this method
        // returns.
        engines->onHold = {};
    }
};

} // namespace

TEST(ShellWindows, TheMenusHoldTheCommandsInTheirOrder)
{
    WindowsFixture fixture;
    ASSERT_NE(fixture.mainWindow, nullptr);
    EXPECT_EQ(fixture.menuItems(QStringLiteral("applicationMenu")),
        (QStringList {QStringLiteral("About Vellport"), QStringLiteral("Check for Updates…"), QStringLiteral("-"),
            QStringLiteral("Settings…"), QStringLiteral("-"), QStringLiteral("Quit Vellport")}));
    // Three full stops here, but a single ellipsis character in the other menus; the comparison is
    // exact.
    EXPECT_EQ(fixture.menuItems(QStringLiteral("fileMenu")), QStringList {QStringLiteral("New Mac App...")});
    EXPECT_EQ(fixture.menuItems(QStringLiteral("viewMenu")),
        (QStringList {QStringLiteral("Toggle Apps Sidebar"), QStringLiteral("Toggle Release Logs"),
            QStringLiteral("Toggle Release Inspector")}));
    EXPECT_EQ(fixture.menuItems(QStringLiteral("releaseMenu")),
        (QStringList {QStringLiteral("Ship Active Release"), QStringLiteral("Stop Active Build"), QStringLiteral("-"),
            QStringLiteral("Set Up Developer ID in Xcode…")}));
}

// Command becomes Control and Option becomes Alt; each key posts its notification once.
TEST(ShellWindows, EachShortcutPostsItsNotificationOnce)
{
    WindowsFixture fixture;
    ASSERT_NE(fixture.mainWindow, nullptr);
    ASSERT_TRUE(fixture.activate(fixture.mainWindow));
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString notification;
    };
    const QList<Case> cases {
        {Qt::Key_N, Qt::ControlModifier, QStringLiteral("VellportShowAddApp")},
        {Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("VellportToggleSidebar")},
        {Qt::Key_T, Qt::ControlModifier, QStringLiteral("VellportToggleConsole")},
        {Qt::Key_0, Qt::ControlModifier, QStringLiteral("VellportToggleInspector")},
        {Qt::Key_R, Qt::ControlModifier, QStringLiteral("VellportTriggerActiveRelease")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.notification.toStdString());
        // Comparing whole lists catches a double post as well: a name posted twice gives two
        // entries and fails.
        EXPECT_EQ(fixture.press(fixture.mainWindow, c.key, c.modifiers), QStringList {c.notification});
    }
    // Stop is not bound while nothing runs.
    EXPECT_TRUE(fixture.press(fixture.mainWindow, Qt::Key_Period, Qt::ControlModifier).isEmpty());
}

TEST(ShellWindows, WhileAReleaseRunsShipIsOffAndStopWorksFromTheLogWindow)
{
    WindowsFixture fixture;
    ASSERT_NE(fixture.logsWindow, nullptr);
    fixture.startHeldRelease();
    PipelineManager *pipeline = fixture.app->pipelineManager();
    ASSERT_TRUE(pipeline->isRunning());

    ASSERT_TRUE(fixture.activate(fixture.mainWindow));
    // The same key posts VellportTriggerActiveRelease when idle; an empty list shows it is off
    // during a release.
    EXPECT_TRUE(fixture.press(fixture.mainWindow, Qt::Key_R, Qt::ControlModifier).isEmpty());

    QMetaObject::invokeMethod(fixture.logsWindow, "present");
    ASSERT_TRUE(fixture.activate(fixture.logsWindow));
    EXPECT_EQ(fixture.logsWindow->title(), QStringLiteral("Release Logs"));
    // The posted names are ignored here; the effect is checked on the pipeline, which may stop
    // only some time later.
    fixture.press(fixture.logsWindow, Qt::Key_Period, Qt::ControlModifier);
    waitUntil([&] { return !pipeline->isRunning(); });
    // The message tells a stop by the user from a release that ended in another way.
    EXPECT_EQ(pipeline->errorMessage(), QStringLiteral("Pipeline cancelled by user."));
}

// What a click on a release notification brings forward is the main window, although the system lists the settings
// window first: whether Settings is open behind it or was closed (it stays closed).
TEST(ShellWindows, BringingTheMainWindowForwardPassesOverTheSettingsWindow)
{
    WindowsFixture fixture;
    ASSERT_NE(fixture.mainWindow, nullptr);
    auto *settings = qobject_cast<QQuickWindow *>(fixture.root->property("settings").value<QObject *>());
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(fixture.activate(fixture.mainWindow));
    // The open case comes first and leaves Settings visible, so the second round focuses it again
    // and then closes it.
    for (const bool settingsOpen : {true, false}) {
        SCOPED_TRACE(settingsOpen ? "Settings open" : "Settings closed");
        fixture.press(fixture.mainWindow, Qt::Key_Comma, Qt::ControlModifier);
        // Settings must really have the focus first; otherwise the main window could still have
        // it, and the check below would pass without any switch.
        ASSERT_TRUE(waitUntil([settings] { return QGuiApplication::focusWindow() == settings; }));
        if (!settingsOpen)
            settings->close();
        ApplicationWindows::system().activateAndShowMainWindow();
        EXPECT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == fixture.mainWindow; }));
        EXPECT_EQ(settings->isVisible(), settingsOpen);
    }
}

TEST(ShellWindows, TheWindowsKeepTheirMinimumSizes)
{
    WindowsFixture fixture;
    ASSERT_NE(fixture.mainWindow, nullptr);
    EXPECT_EQ(fixture.mainWindow->minimumSize(), QSize(1040, 660));
    EXPECT_EQ(fixture.logsWindow->minimumSize(), QSize(600, 300));
    // The opening size, well above the 600 by 300 minimum, so this checks the default and not the
    // limit.
    EXPECT_EQ(fixture.logsWindow->size(), QSize(960, 600));
    auto *settings = qobject_cast<QQuickWindow *>(fixture.root->property("settings").value<QObject *>());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->minimumSize(), QSize(600, 560));
}
