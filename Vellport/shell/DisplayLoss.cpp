#include "DisplayLoss.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#if QT_CONFIG(xcb)

namespace {
// Its own names: the build puts several files into one.
namespace lostDisplay {

using namespace std::chrono_literals;

// How long the end waits for what is being saved: the session goes on without the program.
constexpr auto kSavingBound = 10s;
// How long a thread that met the loss gives the main thread to come and run the quit, before it waits for the
// writers itself.
constexpr auto kMainThreadGrace = 1s;

enum Phase : int { idle, watching, quittingByItself, quitDone };
std::atomic<int> phase {idle};
std::atomic<int> finalExitCode {0};

// Who waits for the writers after a loss: the main thread runs the whole quit, another thread the writers alone.
enum Taker : int { nobody, mainThread, otherThread };
std::atomic<int> taker {nobody};
std::atomic_flag told;

std::thread::id mainThreadId;
// Set once, before anything can read them, and kept for the rest of the process.
std::function<void()> *children = nullptr;
std::function<void()> *writers = nullptr;

using ConnectionError = int (*)(xcb_connection_t *);
xcb_connection_t *connection = nullptr;
ConnectionError connectionError = nullptr;

bool isMainThread()
{
    return std::this_thread::get_id() == mainThreadId;
}

bool connectionBroken()
{
    return connection && connectionError && connectionError(connection) != 0;
}

[[noreturn]] void endNow(int exitCode)
{
    // The children, ended, are reaped here: nothing the program started outlives it, not even as an entry.
    while (::waitpid(-1, nullptr, WNOHANG) > 0) { }
    std::fflush(nullptr);
    ::_exit(exitCode);
}

[[noreturn]] void waitForTheEnd()
{
    for (;;)
        ::pause();
}

// Says so once, and from then on ends the process after the bound, whatever is still being saved.
void tellOnce()
{
    if (told.test_and_set())
        return;
    std::fputs("Vellport: the display went away, quitting.\n", stderr);
    try {
        std::thread([] {
            std::this_thread::sleep_for(kSavingBound);
            std::fputs("Vellport: what it was saving did not land within 10 seconds; it ends without it.\n", stderr);
            endNow(1);
        }).detach();
    } catch (const std::system_error &) {
    }
}

bool take(Taker who)
{
    int expected = nobody;
    return taker.compare_exchange_strong(expected, who);
}

// The quit as the end of the event loop runs it, on this thread: the tools end first, so that nothing they do comes
// after what the quit settles; then what listens for aboutToQuit, then the writers.
[[noreturn]] void quitAndEnd()
{
    (*children)();
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    (*writers)();
    endNow(0);
}

[[noreturn]] void endAfterLoss(bool onMainThread)
{
    if (phase.load() == quitDone)
        endNow(finalExitCode.load());
    tellOnce();
    if (phase.load() == watching) {
        if (onMainThread) {
            if (!take(mainThread))
                waitForTheEnd();
            quitAndEnd();
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { endAfterLoss(true); }, Qt::QueuedConnection);
        // The main thread may be waiting for this very thread (for the frame it was drawing): then it never comes,
        // and runs nothing until the end, so the quit runs here in its place.
        std::this_thread::sleep_for(kMainThreadGrace);
        if (phase.load() == watching) {
            if (!take(otherThread))
                waitForTheEnd();
            quitAndEnd();
        }
    }
    // The program quits by itself already: it ends its children and waits for its writers.
    if (onMainThread) {
        (*children)();
        (*writers)();
        endNow(finalExitCode.load());
    }
    while (phase.load() == quittingByItself)
        phase.wait(quittingByItself);
    endNow(finalExitCode.load());
}

// Xlib's I/O error handler, on whichever thread met the broken connection; it must not return, or Xlib exits.
int onDisplayIOError(Display *)
{
    endAfterLoss(isMainThread());
}

// Qt's xcb plugin ends the process with exit(1) from the main thread's event loop once the connection broke;
// registered last, this runs before anything else exit() would run. The program's own ends go on as they were.
void onExit()
{
    if (phase.load() != idle && connectionBroken())
        endAfterLoss(isMainThread());
}

} // namespace lostDisplay
} // namespace

using namespace lostDisplay;

void DisplayLoss::watch(std::function<void()> endChildren, std::function<void()> waitForWriters)
{
    if (phase.load() != idle || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    // Both libraries are loaded already when Qt runs on xcb; the program takes on no new dependency.
    void *xcb = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
    connectionError = xcb ? reinterpret_cast<ConnectionError>(::dlsym(xcb, "xcb_connection_has_error")) : nullptr;
    if (!connectionError)
        return;
    connection = x11->connection();
    children = new std::function<void()>(std::move(endChildren));
    writers = new std::function<void()>(std::move(waitForWriters));
    mainThreadId = std::this_thread::get_id();
    phase = watching;
    // In place of the handler Qt's connection set, which exits through Xlib's own.
    void *xlib = x11->display() ? ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD) : nullptr;
    using IOErrorHandler = int (*)(Display *);
    using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
    if (auto set = xlib ? reinterpret_cast<SetIOErrorHandler>(::dlsym(xlib, "XSetIOErrorHandler")) : nullptr)
        set(onDisplayIOError);
    std::atexit(onExit);
}

void DisplayLoss::quitting(int exitCode)
{
    finalExitCode = exitCode;
    int expected = watching;
    phase.compare_exchange_strong(expected, quittingByItself);
}

void DisplayLoss::quitDone()
{
    if (phase.load() == idle)
        return;
    phase = Phase::quitDone;
    phase.notify_all();
}

#else

void DisplayLoss::watch(std::function<void()>, std::function<void()>) { }
void DisplayLoss::quitting(int) { }
void DisplayLoss::quitDone() { }

#endif
