// Draws the shell's states into build/screenshots, one picture per state and appearance, from a temporary home
// folder, so a reviewer can look at every state without clicking through the program.

#include "ShellAppFixture.h"
#include "WindowScreenshot.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The light and the dark appearance: the views follow the palette's lightness.
QPalette appearancePalette(bool dark)
{
    if (!dark)
        return QPalette(QColor(0xEC, 0xEC, 0xEC));
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2D));
    palette.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x20));
    palette.setColor(QPalette::AlternateBase, QColor(0x32, 0x32, 0x35));
    palette.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3D));
    palette.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Highlight, QColor(68, 119, 230));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0x3A, 0x3A, 0x3D));
    palette.setColor(QPalette::ToolTipText, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    palette.setColor(QPalette::Mid, QColor(0x50, 0x50, 0x52));
    palette.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x22));
    palette.setColor(QPalette::Light, QColor(0x55, 0x55, 0x58));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return palette;
}

class ShellScreenshots : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        m_saved = QGuiApplication::palette();
        QGuiApplication::setPalette(appearancePalette(GetParam()));
    }
    void TearDown() override { QGuiApplication::setPalette(m_saved); }

    QString suffix() const { return GetParam() ? QStringLiteral("-dark") : QStringLiteral("-light"); }

    // Saves the window's next frame as "<name>-light.png" or "<name>-dark.png".
    void shoot(QQuickWindow *window, const QString &name)
    {
        ASSERT_NE(window, nullptr);
        const QImage frame = WindowScreenshot::grabWhenRendered(window);
        ASSERT_FALSE(frame.isNull()) << name.toStdString();
        EXPECT_TRUE(
            WindowScreenshot::save(frame, QStringLiteral(VELLPORT_SCREENSHOT_DIR "/") + name + suffix() + ".png"));
    }

private:
    QPalette m_saved;
};

struct LoadedShell : AppFixture
{
    QQmlApplicationEngine engine;
    QObject *root = nullptr;

    LoadedShell()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.load(QUrl(QStringLiteral("qrc:/Vellport/Shell/Main.qml")));
        if (!engine.rootObjects().isEmpty())
            root = engine.rootObjects().first();
    }
    QQuickWindow *window(const char *name) const
    {
        return root ? qobject_cast<QQuickWindow *>(root->property(name).value<QObject *>()) : nullptr;
    }
};

} // namespace

TEST_P(ShellScreenshots, MainWindowWithoutApps)
{
    LoadedShell shell;
    ASSERT_NE(shell.root, nullptr);
    shoot(shell.window("mainWindow"), QStringLiteral("shell-main-no-app"));
}

TEST_P(ShellScreenshots, SettingsTabs)
{
    LoadedShell shell;
    QQuickWindow *settings = shell.window("settings");
    ASSERT_NE(settings, nullptr);
    QMetaObject::invokeMethod(settings, "present");
    QObject *view = settings->property("view").value<QObject *>();
    ASSERT_NE(view, nullptr);
    QObject *model = view->property("model").value<QObject *>();
    const QStringList tabs {QStringLiteral("general"), QStringLiteral("signing"), QStringLiteral("advanced")};
    for (int tab = 0; tab < tabs.size(); ++tab) {
        model->setProperty("selectedTab", tab);
        shoot(settings, QStringLiteral("shell-settings-") + tabs[tab]);
    }
}

TEST_P(ShellScreenshots, ReleaseLogsWindow)
{
    LoadedShell shell;
    QQuickWindow *logs = shell.window("releaseLogs");
    ASSERT_NE(logs, nullptr);
    QMetaObject::invokeMethod(logs, "present");
    shoot(logs, QStringLiteral("shell-release-logs"));
}

INSTANTIATE_TEST_SUITE_P(Appearances, ShellScreenshots, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });
