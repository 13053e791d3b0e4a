// Draws the shell's states into build/screenshots, one picture per state and appearance, from a temporary home
// folder holding a sample app, so a reviewer can look at every state without clicking through the program.

#include "CanvasScreenshotSupport.h"
#include "DeleteAppConfirmation.h"
#include "MacToolsEnvironment.h"
#include "ShellAppFixture.h"
#include "StudioInspectorController.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "VellportQmlModules.h"
#include "WindowScreenshot.h"
#include "profiles/ProfileFile.h"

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

// The program over a temporary home, with the stand-in developer tools; with `sampleApp` the home holds the
// profile of "Orbit" whose Xcode project (two shared schemes) lies in the home folder too.
struct LoadedShell : AppFixture
{
    MacToolsEnvironment tools;
    QQmlApplicationEngine engine;
    QObject *root = nullptr;
    ProjectProfile orbit;

    explicit LoadedShell(bool sampleApp)
    {
        tools.setVariable(
            "VELLPORT_TOOL_SEARCH_PATH", MacToolsEnvironment::toolsDirectory().toUtf8() + ":/usr/bin:/bin");
        // The keychain's Developer ID certificates that the signing tab lists.
        writeFile(QDir(tools.stateDirectory()).filePath(QStringLiteral("security/identities.json")),
            R"json([{"hash": "5E0A3C1B7D9F2E4A6C8B0D1F3E5A7C9B1D3F5A7C",
                "name": "Developer ID Application: Orbit Labs (ORBIT12345)"},
               {"hash": "9B7D5F3A1C8E6B4D2F0A9C7E5B3D1F8A6C4E2B0D",
                "name": "Developer ID Application: Orbit Labs Contracting (CONTRACT42)"}])json");
        if (sampleApp) {
            const QString project = home.filePath(QStringLiteral("Projects/Orbit/Orbit.xcodeproj"));
            writeFile(project + QStringLiteral("/project.pbxproj"), "// !$*UTF8*$!\n{\n}\n");
            for (const char *scheme : {"Orbit", "Orbit Beta"})
                writeFile(project + QStringLiteral("/xcshareddata/xcschemes/") + QString::fromLatin1(scheme)
                        + QStringLiteral(".xcscheme"),
                    "<Scheme/>\n");
            orbit = ProjectProfile::forNewApp(QStringLiteral("Orbit"), QStringLiteral("com.orbitlabs.orbit"));
            orbit.sourceProjectPath = project;
            orbit.selectedScheme = QStringLiteral("Orbit");
            orbit.notarization.signingIdentity = QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)");
            writeFile(home.filePath(QStringLiteral(".vellport/profiles.json")), encodeProfileFile({orbit}));
        }
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.load(QUrl(QStringLiteral("qrc:/Vellport/Shell/Main.qml")));
        if (!engine.rootObjects().isEmpty())
            root = engine.rootObjects().first();
    }

    QQuickWindow *window(const char *name) const
    {
        return root ? qobject_cast<QQuickWindow *>(root->property(name).value<QObject *>()) : nullptr;
    }
    StudioInspectorController *controller() const
    {
        QObject *studio = window("mainWindow")->property("studio").value<QObject *>();
        return studio ? qobject_cast<StudioInspectorController *>(studio->property("controller").value<QObject *>())
                      : nullptr;
    }
    // Lets the window's scheme scan and folder checks finish.
    void settle()
    {
        StudioInspectorController *studio = controller();
        waitUntil([studio] { return studio->schemeControl() != QLatin1String("none"); }, 20000);
    }
    // A release of the sample app that stays in its archive stage until it is stopped.
    void startHeldRelease()
    {
        bool held = false;
        engines->holdAt = QStringLiteral("archive");
        engines->logLines.insert(QStringLiteral("archive"),
            {QStringLiteral("   Building Orbit (Release) for Any Mac..."),
                QStringLiteral("   Compiling 42 Swift files"), QStringLiteral("   Linking Orbit")});
        engines->onHold = [&](const QString &) { held = true; };
        ReleaseNotesViewModel *editor = controller()->viewModel()->releaseNotesVM();
        editor->setTargetVersion(QStringLiteral("1.4.0"));
        editor->setTargetBuild(42);
        app->pipelineManager()->start(*orbit.sourceProjectPath, AppSourceSelection::workingCopy(),
            QStringLiteral("Orbit"), QStringLiteral("1.4.0"), 42, QStringLiteral("- Faster orbits"), orbit);
        waitUntil([&] { return held; });
        engines->onHold = {};
        // The batched log reaches the views at its next flush.
        waitUntil([this] { return !app->pipelineManager()->logs().isEmpty(); });
    }
    void stopRelease()
    {
        app->pipelineManager()->cancel();
        waitUntil([this] { return !app->pipelineManager()->isRunning(); });
    }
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
