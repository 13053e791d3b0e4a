#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kTerminationSignals {SIGTERM, SIGHUP, SIGINT};

// The pipe's ends, made once per process and never closed: a handler running on another thread may still be
// writing, and a write into a pipe whose reading end is closed would end the process with SIGPIPE.
int terminationPipe[2] = {-1, -1};

// What each signal did before, and whether this object changed it.
struct PreviousAction
{
    struct sigaction action = {};
    bool replaced = false;
};
std::array<PreviousAction, kTerminationSignals.size()> previousTerminationActions;

// Whether a signal asks for a quit, or ends the process at once; read in the handler.
std::atomic_bool quitsLater {false};
static_assert(std::atomic_bool::is_always_lock_free);

// Writes `text` to the error output with write() alone, as a signal handler may.
void say(std::string_view text)
{
    [[maybe_unused]] const ssize_t said = ::write(STDERR_FILENO, text.data(), text.size());
}

// The handler: only write() and _exit(), which are safe in a signal handler. Before the start runs on, nothing has
// been written that could be cut short, and the lock goes with the process. Later, the signal's number goes into
// the pipe; a full pipe (it never is: one byte per kind, then the handler is gone) would only drop the byte.
void noteTerminationSignal(int signal)
{
    const int savedErrno = errno;
    if (!quitsLater.load()) {
        say("Vellport: ");
        say(TerminationSignals::name(signal));
        say(" received, quitting.\n");
        ::_exit(0);
    }
    const unsigned char caught = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &caught, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (terminationPipe[0] < 0 && ::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Signals to end the program can't be caught: no pipe for them.");
        return;
    }
    struct sigaction action = {};
    action.sa_handler = noteTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Reset as it runs: the second signal of a kind takes the system's way, which ends the process at once.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t index = 0; index < kTerminationSignals.size(); ++index) {
        PreviousAction &previous = previousTerminationActions[index];
        if (::sigaction(kTerminationSignals[index], nullptr, &previous.action) != 0)
            continue;
        // A signal the starter chose to ignore (nohup ignores SIGHUP, a shell SIGINT for a job in the background)
        // stays ignored.
        if (previous.action.sa_handler == SIG_IGN)
            continue;
        previous.replaced = ::sigaction(kTerminationSignals[index], &action, nullptr) == 0;
    }
}

TerminationSignals::~TerminationSignals()
{
    delete m_notifier;
    for (std::size_t index = 0; index < kTerminationSignals.size(); ++index) {
        PreviousAction &previous = previousTerminationActions[index];
        if (previous.replaced)
            ::sigaction(kTerminationSignals[index], &previous.action, nullptr);
        previous.replaced = false;
    }
}

void TerminationSignals::quitLater()
{
    quitsLater = true;
}

void TerminationSignals::listen()
{
    if (terminationPipe[0] < 0 || m_notifier)
        return;
    // Goes with the application object, before its event loop does.
    m_notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readCaught);
}

void TerminationSignals::quitApplicationOnSignals()
{
    quitLater();
    connect(this, &TerminationSignals::quitRequested, QCoreApplication::instance(), [](int signal) {
        const char *caught = TerminationSignals::name(signal);
        std::fprintf(stderr, "Vellport: %s received, quitting. Another %s ends it at once.\n", caught, caught);
        QCoreApplication::quit();
    });
}

const char *TerminationSignals::name(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    default:
        return "a signal";
    }
}

void TerminationSignals::readCaught()
{
    unsigned char caught[16];
    for (;;) {
        const ssize_t count = ::read(terminationPipe[0], caught, sizeof caught);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        for (ssize_t index = 0; index < count; ++index)
            Q_EMIT quitRequested(caught[index]);
    }
}
