#pragma once

// The program's windows loaded from its QML over a temporary home and the test application (AppFixture), with the
// stand-in developer tools; optionally with a sample app. Shared by the screenshots and the walk-throughs.

#include "MacToolsEnvironment.h"
#include "ShellAppFixture.h"
#include "StudioInspectorController.h"
#include "TestFiles.h"
#include "profiles/ProfileFile.h"

#include <QDir>
#include <functional>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

// The program over a temporary home, with the stand-in developer tools; with `sampleApp` the home holds the
// profile of "Orbit" whose Xcode project (two shared schemes) lies in the home folder too. `beforeLoad` runs just
// before the windows load, to add what a test needs to the home folder.
struct LoadedShell : AppFixture
{
    MacToolsEnvironment tools;
    QQmlApplicationEngine engine;
    QObject *root = nullptr;
    ProjectProfile orbit;

    explicit LoadedShell(bool sampleApp, const std::function<void(LoadedShell &)> &beforeLoad = {})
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
        if (beforeLoad)
            beforeLoad(*this);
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


