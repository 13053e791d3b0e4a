// Starts as the program does, with the same one-copy guard over the folder it is given, and a window standing
// for the main window, hidden as after the user closed it. It says what happened on its output: "first" once it
// runs and listens, then "raised" and whether its window shows for each request to come forward. A later start
// ends as the program's would.
//
// Usage: single_instance_probe FOLDER

#include "SingleInstance.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: single_instance_probe FOLDER\n");
        return 2;
    }
    SingleInstance instance(QString::fromLocal8Bit(argv[1]));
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
