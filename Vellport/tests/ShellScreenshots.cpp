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
        s_qmlWarnings.clear();
        s_previousHandler = qInstallMessageHandler(&collectQmlWarnings);
    }
    void TearDown() override
    {
        qInstallMessageHandler(s_previousHandler);
        QGuiApplication::setPalette(m_saved);
        // A binding that fails or a view that cannot be made shows up only as a warning from its QML file.
        EXPECT_TRUE(s_qmlWarnings.isEmpty()) << s_qmlWarnings.join(QLatin1Char('\n')).toStdString();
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
    static void collectQmlWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:/")))
            s_qmlWarnings.append(message);
        s_previousHandler(type, context, message);
    }

    static inline QStringList s_qmlWarnings;
    static inline QtMessageHandler s_previousHandler = nullptr;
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

INSTANTIATE_TEST_SUITE_P(Appearances, ShellScreenshots, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });

} // namespace
