// Starts as the program does (its application object, the termination signals quitting it as its Quit does, its
// process-wide objects over the home folder HOME, its end, the display's loss included) with release engines that
// stand in for the tools, runs a release of Orbit up to POINT, says "held " and the point, and waits there for a signal
// to quit it, for the line "quit" on its input, which quits it as the menu's Quit does, or for the display to go.
//
// Points: "beforePush" (the record is saved, the deployer has not begun to push), "push" (the deployer pushes),
// "gh" (GitHub's turn runs `gh release create` through the real engine), "pushing" (the deployer's push runs
// `git push`). At the last two the tool is the one found first on the program's search path for tools; the point is
// held once it has printed the line "standing in".
//
// On an X display it shows a window once the point is held, and says "drawn" once that window's first frame is on
// the screen.
//
// Usage: release_quit_probe HOME POINT

#include "FakeReleaseEngines.h"
#include "TerminationSignals.h"
#include "VellportApp.h"
#include "publishing/GitHubReleaseEngine.h"
#include "publishing/WebDeployer.h"
#include "tools/ProcessRunner.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>
#include <utility>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: release_quit_probe HOME POINT\n");
        return 2;
    }
    const QString home = QString::fromLocal8Bit(argv[1]);
    const QString point = QString::fromLocal8Bit(argv[2]);
    TerminationSignals termination;
    QGuiApplication application(argc, argv);
    termination.quitApplicationOnSignals();
    termination.listen();

    // Shown once the point is held, so that its first frame is drawn while the release waits there.
    QQuickWindow window;
    window.resize(320, 200);
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &application,
        [] {
            static bool told = false;
            if (!std::exchange(told, true)) {
                std::printf("drawn\n");
                std::fflush(stdout);
            }
        },
        Qt::QueuedConnection);
    const auto held = [point, &window] {
        std::printf("held %s\n", point.toLocal8Bit().constData());
        std::fflush(stdout);
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            window.show();
    };
    // The log of a tool that stands in: the point is held once the tool says so.
    const auto heldWhenStandingIn = [held](ReleaseEngines::Log log) {
        return [held, log](const QString &line) {
            if (line == QLatin1String("standing in"))
                held();
            if (log)
                log(line);
        };
    };

    auto engines = std::make_shared<FakeReleaseEngines>(QDir(home).filePath(QStringLiteral("work")));
    engines->publishingOrbit(home);
    if (point == QLatin1String("push") || point == QLatin1String("pushing"))
        engines->logLines.insert(QStringLiteral("deploy"), {WebDeployer::pushStartingLinePrefix + "main)..."});
    if (point == QLatin1String("gh")) {
        engines->gitHubPublisher = [heldWhenStandingIn](GitHubReleaseConfig config, QString diskImage, QString appName,
                                       QString version, QString notes, ReleaseEngines::Log log,
                                       CancellationToken cancel) -> QCoro::Task<GitHubReleaseOutcome> {
            const GitHubReleaseEngine engine;
            auto publishing
                = engine.createRelease(config, diskImage, appName, version, notes, heldWhenStandingIn(log), cancel);
            co_return co_await publishing;
        };
    } else if (point == QLatin1String("pushing")) {
        engines->deployer = [heldWhenStandingIn](WebDeployConfig, ReleaseEngines::Log log,
                                CancellationToken cancel) -> QCoro::Task<bool> {
            ProcessRunOptions options;
            options.onLine = heldWhenStandingIn(log);
            auto pushing = ProcessRunner().run(QStringLiteral("git"), {QStringLiteral("push")}, options, cancel);
            co_await pushing;
            co_return true;
        };
    } else {
        engines->holdAt = QStringLiteral("deploy");
        engines->onHold = [held](const QString &) { held(); };
    }

    // The menu's Quit, as a line on the input.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [] {
        char line[16] = {};
        if (::read(STDIN_FILENO, line, sizeof line - 1) > 0 && QByteArray(line).startsWith("quit"))
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    });

    VellportApp::Environment environment = VellportApp::Environment::standard();
    environment.profileStore.homeDirectory = home;
    environment.pipeline.engines = engines;
    environment.pipeline.sounds = std::make_shared<RecordingSounds>();
    environment.pipeline.homeDirectory = home;
    environment.pipeline.temporaryDirectory = QDir(home).filePath(QStringLiteral("tmp"));
    VellportApp vellport(environment);
    const ProjectProfile orbit = vellport.profileStore()->profiles().value(0);
    vellport.pipelineManager()->start(*orbit.sourceProjectPath, AppSourceSelection::workingCopy(),
        QStringLiteral("Orbit"), QStringLiteral("1.2.0"), 42, QStringLiteral("- Faster orbits"), orbit);
    return vellport.exec();
}
