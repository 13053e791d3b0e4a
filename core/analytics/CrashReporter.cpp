#include "CrashReporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <typeinfo>
#include <unistd.h>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr int kMaximumFrames = 64;

// Everything the handlers touch is prepared before a crash: no allocation, no locks, no stdio in them.
int g_reportFile = -1;
std::atomic<bool> g_reportWritten {false};
char g_header[512];
size_t g_headerLength = 0;
char g_reason[1024];
bool g_installed = false;
bool g_installSucceeded = false;
QMutex g_installLock;

void writeAll(const char *data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(g_reportFile, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        length -= size_t(written);
    }
}

void writeText(const char *text)
{
    writeAll(text, std::strlen(text));
}

void writeDecimal(long long value)
{
    char digits[24];
    size_t length = 0;
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    do {
        digits[sizeof digits - 1 - length++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && length < sizeof digits - 1);
    if (negative)
        digits[sizeof digits - 1 - length++] = '-';
    writeAll(digits + sizeof digits - length, length);
}

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    default:
        return "SIGNAL";
    }
}

void writeReport(const char *kind, int signal, const char *reason)
{
    writeAll(g_header, g_headerLength);
    writeText("kind: ");
    writeText(kind);
    writeText("\n");
    if (signal != 0) {
        writeText("signal: ");
        writeText(signalName(signal));
        writeText("\n");
    }
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    writeText("time: ");
    writeDecimal(now.tv_sec);
    writeText("\n");
    if (reason && *reason) {
        writeText("reason: ");
        writeText(reason);
        writeText("\n");
    }
    writeText("frames:\n");
    void *frames[kMaximumFrames];
    const int count = backtrace(frames, kMaximumFrames);
    // A NUL ends each frame: a module's folders may hold a line break after anything that looks like a frame's
    // end, but never a NUL.
    const char frameEnd = '\0';
    for (int i = 0; i < count; ++i) {
        backtrace_symbols_fd(frames + i, 1, g_reportFile);
        writeAll(&frameEnd, 1);
    }
    writeText("end\n");
    fsync(g_reportFile);
}

void onFatalSignal(int signal, siginfo_t *, void *)
{
    if (!g_reportWritten.exchange(true))
        writeReport("signal", signal, nullptr);
    // End the process the way the signal would have without us (and leave a core file where one is due).
    struct sigaction fallback
    {
    };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

// Copies text into the reason buffer as one line.
void setReason(const char *text)
{
    size_t length = 0;
    for (; text && text[length] && length < sizeof g_reason - 1; ++length)
        g_reason[length] = (text[length] == '\n' || text[length] == '\r') ? ' ' : text[length];
    g_reason[length] = '\0';
}

void onTerminate()
{
    if (!g_reportWritten.exchange(true)) {
        setReason("std::terminate called without an active exception");
        if (const std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception &error) {
                setReason(error.what());
            } catch (...) {
                setReason("An exception of an unknown type was not caught");
            }
        }
        writeReport("terminate", 0, g_reason);
    }
    struct sigaction fallback
    {
    };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGABRT, &fallback, nullptr);
    std::abort();
}

bool installHandlers(const QString &folder, const QString &appVersion)
{
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(
        CrashReporter::fileNamePrefix() + QString::number(::getpid()) + CrashReporter::fileNameSuffix()));
    const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    // The lock tells the next start that this process still runs; it goes away with the process.
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        ::close(file);
        return false;
    }
    g_reportFile = file;

    // The frames of the program's own code name it as it was started (argv[0]), which may be a link's name.
    const QByteArray program = QFileInfo(QFile::decodeName(program_invocation_name)).fileName().toUtf8().left(255);
    QByteArray header = CrashReport::firstLine() + "\nversion: " + appVersion.toUtf8().replace('\n', ' ')
        + "\nprogram: " + QByteArray(program).replace('\n', ' ') + '\n';
    header.truncate(sizeof g_header - 1);
    std::memcpy(g_header, header.constData(), size_t(header.size()));
    g_headerLength = size_t(header.size());

    // The first backtrace loads the unwinder; doing it now keeps that out of the handler.
    void *frames[1];
    backtrace(frames, 1);

    // A stack overflow leaves no stack for the handler: give it one of its own.
    static char alternateStack[64 * 1024];
    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action
    {
    };
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
    std::set_terminate(onTerminate);
    return true;
}

} // namespace

bool CrashReporter::install(const QString &folder, const QString &appVersion)
{
    const QMutexLocker locker(&g_installLock);
    if (!g_installed) {
        g_installed = true;
        g_installSucceeded = installHandlers(folder, appVersion);
    }
    return g_installSucceeded;
}

bool CrashReporter::isInstalled()
{
    const QMutexLocker locker(&g_installLock);
    return g_installSucceeded;
}

QList<CrashReport> CrashReporter::collectPendingReports(const QString &folder)
{
    QList<CrashReport> reports;
    const QStringList names = QDir(folder).entryList(
        {fileNamePrefix() + QLatin1Char('*') + fileNameSuffix()}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const QString path = QDir(folder).filePath(name);
        const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (file < 0)
            continue;
        // Held by a running process (this one included): not ours to take.
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            ::close(file);
            continue;
        }
        QFile reader;
        QByteArray bytes;
        if (reader.open(file, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            bytes = reader.read(1024 * 1024);
        reader.close();
        QFile::remove(path);
        ::close(file);
        if (const auto report = CrashReport::parse(bytes))
            reports.append(*report);
    }
    return reports;
}
