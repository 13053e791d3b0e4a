#pragma once

// The whole program over a temporary home folder with the stand-in developer tools, its windows loaded from the
// real QML: what the shell's screenshots and walk-throughs drive.

#include "MacToolsEnvironment.h"
#include "ShellAppFixture.h"
#include "StudioInspectorController.h"
#include "TestFiles.h"
#include "profiles/ProfileFile.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>

// The program over a temporary home, with the stand-in developer tools; with `sampleApp` the home holds the
// profile of "Orbit" whose Xcode project (two shared schemes) lies in the home folder too.
struct LoadedShell : AppFixture
{
    MacToolsEnvironment tools;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QObject *root = nullptr;
    ProjectProfile orbit;

    // `prepare` runs before the windows load (to lay out defaults or tool failures).
    explicit LoadedShell(bool sampleApp, const std::function<void(LoadedShell &)> &prepare = {})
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
            orbit = ProjectProfile::forNewApp(QStringLiteral("Orbit"), QStringLiteral("com.orbitlabs.orbit"));
            orbit.sourceProjectPath = writeOrbitProject();
            orbit.selectedScheme = QStringLiteral("Orbit");
            orbit.notarization.signingIdentity = QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)");
            writeFile(home.filePath(QStringLiteral(".vellport/profiles.json")), encodeProfileFile({orbit}));
        }
        if (prepare)
            prepare(*this);
        load();
    }

    // Orbit's Xcode project in the home folder, with two shared schemes.
    QString writeOrbitProject()
    {
        const QString project = home.filePath(QStringLiteral("Projects/Orbit/Orbit.xcodeproj"));
        writeFile(project + QStringLiteral("/project.pbxproj"), "// !$*UTF8*$!\n{\n}\n");
        for (const char *scheme : {"Orbit", "Orbit Beta"})
            writeFile(project + QStringLiteral("/xcshareddata/xcschemes/") + QString::fromLatin1(scheme)
                    + QStringLiteral(".xcscheme"),
                "<Scheme/>\n");
        return project;
    }

    // Loads the windows, as a launch of the program does.
    void load()
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->load(QUrl(QStringLiteral("qrc:/Vellport/Shell/Main.qml")));
        root = engine->rootObjects().isEmpty() ? nullptr : engine->rootObjects().first();
    }
    // Closes the windows and loads them again over the same defaults, profiles and models.
    void relaunch()
    {
        root = nullptr;
        engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        load();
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

