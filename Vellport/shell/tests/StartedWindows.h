#pragma once

// A keychain that holds Orbit's Developer ID certificate, a store of apps and a release pipeline over fake engines,
// and starts of the main window over them: each start is a new window and studio over the same store and keychain,
// as a start of the program is.

#include "FakeReleaseEngines.h"
#include "OnboardingTestSupport.h"
#include "StudioInspectorController.h"
#include "StudioTestSupport.h"

#include <QDir>
#include <memory>

struct StartedWindows
{
    SigningTools tools;
    StudioSandbox sandbox;
    AppNotificationCenter notifications;
    std::shared_ptr<FakeReleaseEngines> engines
        = std::make_shared<FakeReleaseEngines>(sandbox.home.filePath(QStringLiteral("work")));
    std::unique_ptr<ProfileStore> store;
    std::unique_ptr<PipelineManager> pipeline;

    StartedWindows() { tools.identities({{QStringLiteral("2222222222222222222222222222222222222222"), kDeveloperID}}); }

    // The apps the store holds (in memory, the first one selected), with the pipeline that ships them.
    void hold(const QList<ProjectProfile> &apps)
    {
        ProfileStoreEnvironment storeEnvironment;
        storeEnvironment.notifications = &notifications;
        storeEnvironment.homeDirectory = sandbox.home.path();
        store = std::make_unique<ProfileStore>(apps, storeEnvironment);
        PipelineEnvironment pipelineEnvironment;
        pipelineEnvironment.engines = engines;
        pipelineEnvironment.notifications = &notifications;
        pipelineEnvironment.homeDirectory = sandbox.home.path();
        pipelineEnvironment.temporaryDirectory = sandbox.home.filePath(QStringLiteral("tmp"));
        // A release keeps what it publishes in the store before the run ends, as the program's does.
        pipelineEnvironment.profileStore = store.get();
        QDir().mkpath(pipelineEnvironment.temporaryDirectory);
        pipeline = std::make_unique<PipelineManager>(nullptr, pipelineEnvironment);
    }

    // A start of the program: a new main window over the same store and keychain, whose apps' version facts
    // `versions` reads. It appears and waits for its first frame before any tool runs.
    std::unique_ptr<StudioInspectorController> start(
        std::shared_ptr<VersionManaging> versions = std::make_shared<FakeVersionManager>())
    {
        StudioEnvironment studio;
        studio.homeDirectory = sandbox.home.path();
        studio.clock = std::make_shared<ManualClock>(1000);
        studio.versionManager = std::move(versions);
        studio.git = std::make_shared<FakeGit>();
        studio.iconResolver = std::make_shared<FakeIconResolver>();
        studio.guides = std::make_shared<RecordingGuides>();
        studio.tips = std::make_shared<RecordingTips>();
        const auto readProject
            = [](QString) -> QCoro::Task<XcodeProjectInfo> { co_return projectInfo({QStringLiteral("Orbit")}); };
        studio.loadProject = [readProject](QString path, CancellationToken) { return readProject(path); };
        studio.validateXcode = []() -> QCoro::Task<void> { co_return; };
        StudioInspectorController::Environment environment;
        environment.profileStore = store.get();
        environment.pipelineManager = pipeline.get();
        environment.defaults = std::make_shared<InMemoryUserDefaults>();
        environment.notifications = &notifications;
        environment.studio = studio;
        environment.homeDirectory = sandbox.home.path();
        environment.loadProject = readProject;
        environment.detectSiteURL = [](const QString &) -> std::optional<QString> { return std::nullopt; };
        environment.prerequisiteChecker = std::make_shared<ScriptedPrerequisiteChecker>();
        auto window = std::make_unique<StudioInspectorController>(environment);
        window->holdToolRunsUntilFirstFrame();
        window->handleAppear();
        return window;
    }
};
