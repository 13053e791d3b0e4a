// Starts as the program does, with the same one-copy guard over the home and runtime folders it is given, and a
// window standing for the main window, hidden as after the user closed it. It says what happened on its output:
// "starting" once it holds the lock, "first" once it runs and answers, then "raised" and whether its window shows
// for each request to come forward. A later start ends as the program's would, after waiting for the running copy
// as long as it is told.
//
// Usage: single_instance_probe HOME RUNTIME [--answer-wait=MS] [--starting-wait=MS] [--paused]
//   --paused: it stays in its start, holding the lock, until a line comes on its input (a copy still loading).

#include "SingleInstance.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(
            stderr, "usage: single_instance_probe HOME RUNTIME [--answer-wait=MS] [--starting-wait=MS] [--paused]\n");
        return 2;
    }
    SingleInstance instance(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    bool paused = false;
    for (int index = 3; index < argc; ++index) {
        const char *argument = argv[index];
        if (std::strncmp(argument, "--answer-wait=", 14) == 0)
            instance.setAnswerWait(std::chrono::milliseconds(std::atoi(argument + 14)));
        else if (std::strncmp(argument, "--starting-wait=", 16) == 0)
            instance.setStartingWait(std::chrono::milliseconds(std::atoi(argument + 16)));
        else if (std::strcmp(argument, "--paused") == 0)
            paused = true;
    }
    if (const std::optional<int> exitCode = instance.startOrHandOver())
        return *exitCode;
    std::printf("starting\n");
    std::fflush(stdout);

    QGuiApplication application(argc, argv);
    instance.acceptLaterStarts();
    QWindow window;
    instance.bringForwardOnRequest(&window);
    QObject::connect(&instance, &SingleInstance::raiseRequested, &window, [&window] {
        // Connected after the guard's own reaction, so this sees the window as it brought it forward.
        std::printf("raised %s\n", window.isVisible() ? "shown" : "hidden");
        std::fflush(stdout);
    });
    if (paused) {
        char line[16];
        if (!std::fgets(line, sizeof(line), stdin))
            return 3;
    }
    // After the guard has said that this copy answers, at the first turn of the event loop.
    QTimer::singleShot(0, &application, [] {
        std::printf("first\n");
        std::fflush(stdout);
    });
    return application.exec();
}
