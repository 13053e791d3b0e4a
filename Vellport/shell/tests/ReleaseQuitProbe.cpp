// Starts as the program does (its application object, the termination signals quitting it as its Quit does, its
// process-wide objects over the home folder HOME) with release engines that stand in for the tools, runs a release of
// Orbit up to POINT, says "held " and the point, and waits there for a signal to quit it, or for the line "quit" on
// its input, which quits it as the menu's Quit does.
//
// Points: "beforePush" (the record is saved, the deployer has not begun to push), "push" (the deployer pushes).
//
// Usage: release_quit_probe HOME POINT

#include "FakeReleaseEngines.h"
#include "TerminationSignals.h"
#include "VellportApp.h"
#include "publishing/WebDeployer.h"

#include <QDir>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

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

    auto engines = std::make_shared<FakeReleaseEngines>(QDir(home).filePath(QStringLiteral("work")));
    engines->publishingOrbit(home);
    if (point == QLatin1String("push"))
        engines->logLines.insert(QStringLiteral("deploy"), {WebDeployer::pushStartingLinePrefix + "main)..."});
    engines->holdAt = QStringLiteral("deploy");
    engines->onHold = [point](const QString &) {
        std::printf("held %s\n", point.toLocal8Bit().constData());
        std::fflush(stdout);
    };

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
    return application.exec();
}
