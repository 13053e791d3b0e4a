// Draws the shell's states into build/screenshots, one picture per state and appearance, from a temporary home
// folder holding a sample app, so a reviewer can look at every state without clicking through the program.

#include "CanvasScreenshotSupport.h"
#include "DeleteAppConfirmation.h"
#include "LoadedShell.h"
#include "TestPaths.h"
#include "VellportQmlModules.h"
#include "WindowScreenshot.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The canvas screenshots' light and dark appearance, with the bevel shades the shell's framed controls draw with
// and greyed disabled text.
QPalette appearancePalette(bool dark)
{
    QPalette palette = paletteFor(dark);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Light, dark ? QColor(0x55, 0x55, 0x58) : QColor(Qt::white));
        palette.setColor(group, QPalette::Midlight, dark ? QColor(0x48, 0x48, 0x4B) : QColor(0xE3, 0xE3, 0xE3));
        palette.setColor(group, QPalette::Mid, dark ? QColor(0x50, 0x50, 0x52) : QColor(0xB8, 0xB8, 0xB8));
        palette.setColor(group, QPalette::Dark, dark ? QColor(0x20, 0x20, 0x22) : QColor(0x9F, 0x9F, 0x9F));
        palette.setColor(group, QPalette::Shadow, Qt::black);
    }
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return palette;
}

class ShellScreenshots : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        m_saved = QGuiApplication::palette();
        QGuiApplication::setPalette(appearancePalette(GetParam()));
        m_warnings = std::make_unique<QmlWarnings>();
    }
    void TearDown() override
    {
        const QStringList warnings = m_warnings->take();
        m_warnings.reset();
        QGuiApplication::setPalette(m_saved);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    }

    // Saves the window's next frame as "<name>-light.png" or "<name>-dark.png".
    void shoot(QQuickWindow *window, const QString &name)
    {
        ASSERT_NE(window, nullptr);
        const QImage frame = WindowScreenshot::grabWhenRendered(window);
        ASSERT_FALSE(frame.isNull()) << name.toStdString();
        const QString suffix = GetParam() ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        EXPECT_TRUE(WindowScreenshot::save(frame, TestPaths::screenshots() + QLatin1Char('/') + name + suffix));
    }

private:
    std::unique_ptr<QmlWarnings> m_warnings;
    QPalette m_saved;
};


TEST_P(ShellScreenshots, MainWindowWithoutApps)
{
    LoadedShell shell(false);
    ASSERT_NE(shell.root, nullptr);
    EXPECT_EQ(shell.controller()->toolbarTitle(), QStringLiteral("Vellport Studio"));
    shoot(shell.window("mainWindow"), QStringLiteral("shell-main-no-app"));
}

TEST_P(ShellScreenshots, MainWindowWithTheSampleAppSelected)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    EXPECT_EQ(shell.controller()->toolbarTitle(), QStringLiteral("Orbit"));
    EXPECT_EQ(shell.controller()->schemeControl(), QStringLiteral("menu"));
    shoot(shell.window("mainWindow"), QStringLiteral("shell-main-sample-app"));
}

TEST_P(ShellScreenshots, MainWindowWithAReleaseRunning)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    shell.startHeldRelease();
    shell.controller()->setConsoleExpanded(true);
    // The console slides in; draw it once it is all there.
    auto *console = shell.window("mainWindow")->findChild<QQuickItem *>(QStringLiteral("consoleSlot"));
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(waitUntil([console] { return console->height() >= 221 && console->opacity() >= 1; }, 3000))
        << console->height() << " " << console->opacity() << " " << console->isVisible();
    shoot(shell.window("mainWindow"), QStringLiteral("shell-main-release-running"));

    QQuickWindow *logs = shell.window("releaseLogs");
    QMetaObject::invokeMethod(logs, "present");
    shoot(logs, QStringLiteral("shell-release-logs"));
    shell.stopRelease();
}

TEST_P(ShellScreenshots, DeleteConfirmation)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    shell.controller()->setProfileToDeleteText(shell.orbit.id.toString(QUuid::WithoutBraces));
    shoot(shell.window("mainWindow"), QStringLiteral("shell-delete-app"));

    // With the name typed the delete button is enabled.
    auto *confirmation = shell.window("mainWindow")->findChild<DeleteAppConfirmation *>();
    ASSERT_NE(confirmation, nullptr);
    confirmation->setConfirmationInput(QStringLiteral("Orbit"));
    EXPECT_TRUE(confirmation->canDelete());
    shoot(shell.window("mainWindow"), QStringLiteral("shell-delete-app-typed"));
}

TEST_P(ShellScreenshots, SettingsTabs)
{
    LoadedShell shell(true);
    QQuickWindow *settings = shell.window("settings");
    ASSERT_NE(settings, nullptr);
    QMetaObject::invokeMethod(settings, "present");
    QObject *view = settings->property("view").value<QObject *>();
    ASSERT_NE(view, nullptr);
    QObject *model = view->property("model").value<QObject *>();
    const QStringList tabs {QStringLiteral("general"), QStringLiteral("signing"), QStringLiteral("advanced")};
    for (int tab = 0; tab < tabs.size(); ++tab) {
        model->setProperty("selectedTab", tab);
        model->setProperty("showsCertificateDetails", true);
        // The signing tab scans the keychain when it is shown; draw the list it found.
        QObject *signing = model->property("signing").value<QObject *>();
        ASSERT_NE(signing, nullptr);
        waitUntil([signing] { return !signing->property("isScanningCerts").toBool(); });
        shoot(settings, QStringLiteral("shell-settings-") + tabs[tab]);
    }
}

// The alerts: "Unable to Add App" on the main window, an alert of the shell as a sheet, and one in a window of
// its own when no window can take a sheet.
TEST_P(ShellScreenshots, Alerts)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    QQuickWindow *main = shell.mainWindow();
    QDir().mkpath(shell.home.filePath(QStringLiteral("Empty")));
    shell.controller()->projectImport()->resolveProjectURL(shell.home.filePath(QStringLiteral("Empty")));
    ASSERT_TRUE(shell.controller()->projectImport()->showingError());
    shoot(main, QStringLiteral("shell-alert-unable-to-add-app"));
    shell.controller()->projectImport()->setShowingError(false);

    const auto alert = [] {
        AlertPresenter::Alert shown;
        shown.title = QStringLiteral("Update Available");
        shown.text = QStringLiteral("Vellport 2.4 is available. You have 2.3.1. Install it now?");
        shown.buttons = {QStringLiteral("Install Update"), QStringLiteral("Later")};
        return shown;
    };
    shell.windows.window = main;
    const AlertPresenter::Presentation onSheet = shell.alerts.present(alert());
    ASSERT_EQ(onSheet.sheetWindow, main);
    shoot(main, QStringLiteral("shell-alert-sheet"));
    shell.alerts.answer(onSheet.alertID, 1);

    shell.windows.window = nullptr;
    const AlertPresenter::Presentation alone = shell.alerts.present(alert());
    ASSERT_EQ(alone.sheetWindow, nullptr);
    QQuickWindow *alertWindow = nullptr;
    for (QWindow *candidate : QGuiApplication::topLevelWindows()) {
        if (candidate->objectName() == QLatin1String("alertWindow") && candidate->isVisible())
            alertWindow = qobject_cast<QQuickWindow *>(candidate);
    }
    ASSERT_NE(alertWindow, nullptr);
    shoot(alertWindow, QStringLiteral("shell-alert-window"));
    // The buttons are a repeater's delegates: they belong to the visual tree only.
    QQuickItem *later = nullptr;
    const std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("alertButton1"))
            later = item;
        for (QQuickItem *child : item->childItems())
            find(child);
    };
    find(alertWindow->contentItem());
    ASSERT_NE(later, nullptr);
    QTest::mouseClick(alertWindow, Qt::LeftButton, Qt::NoModifier, LoadedShell::centre(later));
    EXPECT_EQ(shell.alerts.pendingCount(), 0);
}

TEST_P(ShellScreenshots, ConsentSheet)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    shell.monitoring->setShowingConsentInvitation(true);
    shoot(shell.mainWindow(), QStringLiteral("shell-consent"));
}

// The menu bar's Release menu (with Stop while a release runs), an app's context menu in the sidebar and the
// toolbar's scheme menu, each opened by a click.
TEST_P(ShellScreenshots, Menus)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    QQuickWindow *main = shell.mainWindow();
    ASSERT_TRUE(shell.activate(main));
    shell.startHeldRelease();
    const auto openedMenuItems = [&] {
        return shell.visibleItems(
            [](QQuickItem *item) { return QByteArray(item->metaObject()->className()).startsWith("StudioMenuItem"); });
    };
    const QList<QQuickItem *> release = shell.visibleItems([](QQuickItem *item) {
        return QByteArray(item->metaObject()->className()).contains("MenuBarItem")
            && item->property("text").toString() == QStringLiteral("Release");
    });
    ASSERT_EQ(release.size(), 1);
    shell.click(release.first());
    ASSERT_TRUE(waitUntil([&] { return openedMenuItems().size() == 3; }));
    shoot(main, QStringLiteral("shell-menu-release"));
    shell.press(Qt::Key_Escape);
    waitUntil([&] { return openedMenuItems().isEmpty(); });
    shell.stopRelease();

    shell.click(shell.sidebarRow(QStringLiteral("Orbit")), Qt::RightButton);
    ASSERT_TRUE(waitUntil([&] { return openedMenuItems().size() == 2; }));
    shoot(main, QStringLiteral("shell-menu-app"));
    shell.press(Qt::Key_Escape);
    waitUntil([&] { return openedMenuItems().isEmpty(); });

    shell.click(shell.item(QStringLiteral("schemeMenuButton")));
    ASSERT_TRUE(waitUntil([&] { return openedMenuItems().size() == 2; }));
    shoot(main, QStringLiteral("shell-menu-scheme"));
    shell.press(Qt::Key_Escape);
}

// The tool tip of the toolbar's settings button, under the button.
TEST_P(ShellScreenshots, ToolTip)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    QQuickItem *settings = shell.item(QStringLiteral("settingsButton"));
    ASSERT_NE(settings, nullptr);
    // The one tool tip the program shows, shown at once instead of after the pointer rests.
    QQmlExpression lookUp(qmlContext(settings), settings, QStringLiteral("ToolTip.toolTip"));
    auto *tip = qvariant_cast<QObject *>(lookUp.evaluate());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->objectName(), QStringLiteral("studioToolTip"));
    tip->setProperty("parent", QVariant::fromValue(settings));
    QMetaObject::invokeMethod(tip, "show", Q_ARG(QString, shell.controller()->settingsHelp()), Q_ARG(int, -1));
    ASSERT_TRUE(waitUntil([tip] { return tip->property("opened").toBool(); }));
    auto *background = tip->property("background").value<QQuickItem *>();
    ASSERT_NE(background, nullptr);
    EXPECT_GT(background->mapToScene(QPointF()).y(), settings->mapToScene(QPointF(0, settings->height())).y());
    shoot(shell.mainWindow(), QStringLiteral("shell-tooltip"));
}

INSTANTIATE_TEST_SUITE_P(Appearances, ShellScreenshots, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });

} // namespace
