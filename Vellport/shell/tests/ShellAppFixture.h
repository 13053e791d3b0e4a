#pragma once

// The application's process-wide objects over a temporary home folder and fakes: in-memory defaults, its own
// notification centre, recording windows and alerts, release engines that answer at once (or hold), a sound player
// that records what it is asked to play, a consent model that sends nothing, release notifications without a
// centre, an updater of a development build, floating guides whose keychain poll waits on a manual clock and studio
// tools whose time-outs count on one.

#include "FakeReleaseEngines.h"
#include "MonitoringSettingsViewModel.h"
#include "ReleaseNotificationsViewModel.h"
#include "ShellTestSupport.h"
#include "VellportApp.h"
#include "foundation/ManualClock.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// The application's process-wide objects over a temporary home folder and fakes.
struct AppFixture
{
    QTemporaryDir home;
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    AppNotificationCenter notifications;
    RecordingWindows windows;
    AlertPresenter alerts {&windows};
    std::shared_ptr<FakeReleaseEngines> engines
        = std::make_shared<FakeReleaseEngines>(home.filePath(QStringLiteral("work")));
    // The end of a run is heard only here.
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
    // Moves only when a test says: a button that came up in another's place takes presses once it has.
    std::shared_ptr<ManualClock> interactionClock = std::make_shared<ManualClock>(760000000);
    std::unique_ptr<MonitoringSettingsViewModel> monitoring;
    std::unique_ptr<ReleaseNotificationsViewModel> releaseNotifications;
    // The Developer ID guide polls the keychain only as a test moves this clock on.
    std::shared_ptr<ManualClock> guideClock = std::make_shared<ManualClock>();
    // The studio's tools (the notary check) time out only as a test moves this clock on: however busy the machine,
    // a check the test holds ends when the test lets it.
    std::shared_ptr<ManualClock> toolClock = std::make_shared<ManualClock>();
    std::unique_ptr<VellportApp> app;

    AppFixture()
    {
        MonitoringSettingsViewModel::Environment consent;
        consent.defaults = defaults;
        consent.homeDirectory = home.path();
        consent.monitoringFolder = home.filePath(QStringLiteral("Monitoring"));
        consent.installCrashHandlers = [](const QString &, const QString &) { return true; };
        monitoring = std::make_unique<MonitoringSettingsViewModel>(consent);

        ReleaseNotificationsViewModel::Environment notifying;
        notifying.defaults = defaults;
        notifying.notifications = &notifications;
        notifying.windows = &windows;
        releaseNotifications = std::make_unique<ReleaseNotificationsViewModel>(notifying);

        VellportApp::applyLook();
        VellportApp::Environment environment;
        environment.defaults = defaults;
        environment.monitoring = monitoring.get();
        environment.releaseNotifications = releaseNotifications.get();
        environment.alerts = &alerts;
        FloatingXcodeGuideController::Environment developerIDGuide;
        developerIDGuide.clock = guideClock;
        AppPasswordGuideController::Environment passwordGuide;
        passwordGuide.defaults = defaults;
        environment.guides = std::make_shared<FloatingGuideControllers>(
            std::make_shared<FloatingXcodeGuideController>(developerIDGuide),
            std::make_shared<AppPasswordGuideController>(passwordGuide));
        environment.profileStore.homeDirectory = home.path();
        environment.profileStore.notifications = &notifications;
        environment.pipeline.engines = engines;
        environment.pipeline.sounds = sounds;
        environment.pipeline.notifications = &notifications;
        environment.pipeline.homeDirectory = home.path();
        environment.pipeline.temporaryDirectory = home.filePath(QStringLiteral("tmp"));
        QDir().mkpath(environment.pipeline.temporaryDirectory);
        environment.interactionClock = interactionClock;
        environment.toolClock = toolClock;
        environment.makeUpdater = [this] {
            SparkleUpdaterViewModel::Environment updater;
            updater.bundle = ApplicationBundle {};
            updater.alerts = &alerts;
            return std::make_unique<SparkleUpdaterViewModel>(updater);
        };
        app = std::make_unique<VellportApp>(environment);
    }

    QList<QString> postedNames(const std::function<void()> &action)
    {
        QList<QString> names;
        auto connection = QObject::connect(
            &notifications, &AppNotificationCenter::posted, [&](const AppNotification &n) { names.append(n.name); });
        action();
        QCoreApplication::sendPostedEvents();
        QObject::disconnect(connection);
        return names;
    }
};
