// Starts as the program does, with the same one-copy guard over the home and runtime folders it is given, and a
// window standing for the main window, hidden as after the user closed it. It says what happened on its output:
// "first" once it runs and listens, then "raised" and whether its window shows for each request to come forward.
// A later start ends as the program's would, after waiting for the running copy's answer as long as it is told.
//
// Usage: single_instance_probe HOME RUNTIME [ANSWER_WAIT_MS]

#include "SingleInstance.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: single_instance_probe HOME RUNTIME [ANSWER_WAIT_MS]\n");
        return 2;
    }
    SingleInstance instance(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    if (argc == 4)
        instance.setAnswerWait(std::chrono::milliseconds(std::atoi(argv[3])));
    if (const std::optional<int> exitCode = instance.startOrHandOver())
        return *exitCode;

    QWindow window;
    instance.bringForwardOnRequest(&window);
    QObject::connect(&instance, &SingleInstance::raiseRequested, &window, [&window] {
        // Connected after the guard's own reaction, so this sees the window as it brought it forward.
        std::printf("raised %s\n", window.isVisible() ? "shown" : "hidden");
        std::fflush(stdout);
    });
    std::printf("first\n");
    std::fflush(stdout);
    return application.exec();
}
