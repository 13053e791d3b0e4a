// Vellport: ship Mac apps outside the App Store.

#include "DesktopFileChooser.h"
#include "MonitoringSettingsViewModel.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"
#include "VellportApp.h"
#include "VellportQmlModules.h"
#include "WindowScreenshot.h"
#include "foundation/SettingsUserDefaults.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    // A file-size limit (a user's `ulimit -f`) would end the program at its first write past it, with whatever it was
    // writing half done; ignored, that write fails as on a full disk, and its writer says so. First of all: the guard
    // below already writes.
    std::signal(SIGXFSZ, SIG_IGN);
    // A logout, a shutdown, a closed terminal or Ctrl+C, from the first moment on: while the start has nothing to
    // save (it may wait half a minute for another copy), they end it at once.
    TerminationSignals termination;
    // One running copy per user, before anything reads or writes the profiles: a later start brings the running
    // window forward and ends here, before it asks the desktop anything or makes an application object.
    SingleInstance instance;
    if (const std::optional<int> exitCode = instance.startOrHandOver())
        return *exitCode;
    // From here on they ask the program to quit as its Quit does, so what it is writing lands and the lock is let
    // go, once the event loop runs; a second signal of the same kind ends it at once.
    termination.quitLater();
    // Open panels are the desktop's own file chooser where its portal offers one; Qt takes its platform theme
    // once, when the application object is made.
    DesktopFileChooser::choosePlatformTheme();
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vellport"));
    QCoreApplication::setApplicationName(QStringLiteral("Vellport"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vellport"));
    // The desktop entry's name: the desktop matches windows and notifications to the program by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vellport.Vellport"));
    // Later starts wait in the socket until the window is there and the event loop answers them.
    instance.acceptLaterStarts();
    termination.quitApplicationOnSignals();
    VellportApp::applyLook();

    VellportApp::registerWindowRestorationDefault(SettingsUserDefaults::standard());
    // Consent and crash handlers come before anything can record an event or crash; a report left by a crashed
    // run goes out now when crash reports are allowed.
    MonitoringSettingsViewModel::shared().start();
    // The rest of the start-up: release notifications, the window icon, and the objects the windows share.
    VellportApp vellport(VellportApp::Environment::standard());

    QQmlApplicationEngine engine;
    // The program's QML modules are compiled in under ":/".
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Vellport/Shell/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window
        = qobject_cast<QQuickWindow *>(engine.rootObjects().first()->property("mainWindow").value<QObject *>());
    instance.bringForwardOnRequest(window);

    // The run script sets this on machines without a display: draw once, save the picture, quit.
    const QString screenshotPath = qEnvironmentVariable("VELLPORT_SCREENSHOT");
    if (!screenshotPath.isEmpty()) {
        const bool saved = WindowScreenshot::save(WindowScreenshot::grabWhenRendered(window), screenshotPath);
        std::fprintf(saved ? stdout : stderr,
            saved ? "Screenshot saved to %s\n" : "Could not save a screenshot to %s\n", qPrintable(screenshotPath));
        return saved ? 0 : 1;
    }
    // A quit asked for while the windows loaded is told now, when a quit can end the program.
    QTimer::singleShot(0, &termination, &TerminationSignals::listen);
    return vellport.exec();
}
