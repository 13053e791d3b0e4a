#include "ProcessExecution.h"

#include "ProcessRunner.h"
#include "foundation/VellportError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The children that run now (each leads a process group of its own), for an end that skips the objects' own ends.
// Made once and never destroyed: that end may come from an exit handler, after static objects are gone.
struct RunningChildren
{
    std::mutex lock;
    std::vector<pid_t> pids;
};

RunningChildren &runningChildren()
{
    static auto *children = new RunningChildren;
    return *children;
}

// Milliseconds left until `deadline`, for poll(): -1 for none.
int pollTimeout(const QDeadlineTimer &deadline)
{
    if (deadline.isForever())
        return -1;
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, 60000));
}

// Waits until `process` has ended (a zombie has), or until `deadline`.
bool waitForEnd(pid_t process, const QDeadlineTimer &deadline)
{
    for (;;) {
        const int watch = int(::syscall(SYS_pidfd_open, process, 0));
        if (watch < 0 && errno == ESRCH)
            return true;
        if (watch >= 0) {
            pollfd ended {watch, POLLIN, 0};
            int ready = 0;
            while ((ready = ::poll(&ended, 1, pollTimeout(deadline))) < 0 && errno == EINTR) { }
            ::close(watch);
            if (ready > 0)
                return true;
        } else {
            // A system that can't watch a process: it is asked again shortly.
            char path[32];
            std::snprintf(path, sizeof path, "/proc/%d", int(process));
            struct stat status = {};
            if (::stat(path, &status) != 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (deadline.hasExpired())
            return false;
    }
}

// A process of the process group `group` that has not ended (a zombie has), as the system lists it; 0 when there is
// none.
pid_t livingMemberOf(pid_t group)
{
    DIR *processes = ::opendir("/proc");
    if (!processes)
        return 0;
    pid_t found = 0;
    while (const dirent *entry = ::readdir(processes)) {
        char *end = nullptr;
        const long process = std::strtol(entry->d_name, &end, 10);
        if (process <= 0 || *end != '\0')
            continue;
        char path[48];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", process);
        const int file = ::open(path, O_RDONLY | O_CLOEXEC);
        if (file < 0)
            continue;
        char stat[512];
        const ssize_t length = ::read(file, stat, sizeof stat - 1);
        ::close(file);
        if (length <= 0)
            continue;
        stat[length] = '\0';
        // "pid (name) state parent group ...": the name may hold anything, so it ends at the last ")".
        const char *afterName = std::strrchr(stat, ')');
        char state = 0;
        int parent = 0;
        int processGroup = 0;
        if (afterName && std::sscanf(afterName + 1, " %c %d %d", &state, &parent, &processGroup) == 3
            && processGroup == group && state != 'Z' && state != 'X') {
            found = pid_t(process);
            break;
        }
    }
    ::closedir(processes);
    return found;
}

} // namespace

ProcessExecution::ProcessExecution(std::optional<qint64> captureLimit, std::function<void(const QString &)> onOutput,
    std::function<void(const QString &)> onLine)
    : m_limit(captureLimit)
    , m_onOutput(std::move(onOutput))
    , m_onLine(std::move(onLine))
{
    connect(&m_process, &QProcess::readyReadStandardOutput, this,
        [this] { append(m_output, m_outputText, m_outputLine, m_process.readAllStandardOutput()); });
    connect(&m_process, &QProcess::readyReadStandardError, this,
        [this] { append(m_errorOutput, m_errorText, m_errorLine, m_process.readAllStandardError()); });
    // QProcess drains what the pipes hold before it reports the exit and does not wait for end of file, so a
    // grandchild that keeps the pipes open cannot hold the run.
    connect(&m_process, &QProcess::finished, this, [this] {
        if (!m_ended) {
            streamRest();
            m_ended = true;
            Q_EMIT ended();
        }
        markGone();
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        if (!m_ended) {
            m_launchError = std::make_exception_ptr(
                VellportError(QStringLiteral("Vellport.ProcessLaunch"), static_cast<int>(error),
                    QStringLiteral("Could not start %1: %2.").arg(m_process.program(), m_process.errorString())));
            m_ended = true;
            Q_EMIT ended();
        }
        markGone();
    });
}

ProcessExecution::~ProcessExecution()
{
    disconnect(&m_process, nullptr, this, nullptr);
    if (m_process.state() != QProcess::NotRunning) {
        killGroup();
        m_process.waitForFinished(2000);
    }
    forgetChild();
    closeInput();
}

bool ProcessExecution::endEveryChild(QDeadlineTimer deadline)
{
    std::vector<pid_t> children;
    {
        RunningChildren &running = runningChildren();
        const std::lock_guard locker(running.lock);
        children = running.pids;
    }
    for (const pid_t child : children) {
        ::kill(-child, SIGKILL);
        // The child may not have made its group yet.
        ::kill(child, SIGKILL);
    }
    bool ended = true;
    for (const pid_t child : children) {
        // The child first: until it has made its group, nothing else is in it.
        if (!waitForEnd(child, deadline)) {
            ended = false;
            continue;
        }
        while (const pid_t member = livingMemberOf(child)) {
            if (!waitForEnd(member, deadline)) {
                ended = false;
                break;
            }
        }
    }
    return ended;
}

void ProcessExecution::attachStandardInput(const QByteArray &bytes)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw makeVellportError(QStringLiteral("Could not prepare the command's input: %1.")
                                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
    // At most 4096 bytes, well inside a pipe's capacity: the write never blocks.
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fds[1], bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = errno;
            ::close(fds[0]);
            ::close(fds[1]);
            throw makeVellportError(QStringLiteral("Could not pass the input to the command: %1.")
                                        .arg(QString::fromLocal8Bit(std::strerror(error))));
        }
        written += n;
    }
    if (::close(fds[1]) != 0) {
        const int error = errno;
        ::close(fds[0]);
        throw makeVellportError(QStringLiteral("Could not pass the input to the command: %1.")
                                    .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    closeInput();
    m_inputFd = fds[0];
}

void ProcessExecution::start()
{
    if (m_stopError) {
        m_ended = true;
        m_gone = true;
        closeInput();
        return;
    }
    const int inputFd = m_inputFd;
    const bool ownerOnlyFiles = m_ownerOnlyFiles;
    // Without protected input the child reads nothing; with it, the pipe replaces this in the child.
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setChildProcessModifier([inputFd, ownerOnlyFiles] {
        // A group of its own, so that a stop reaches everything the tool starts; no controlling terminal, so
        // no tool can stall on a prompt.
        ::setsid();
        if (ownerOnlyFiles)
            ::umask(077);
        if (inputFd >= 0) {
            ::dup2(inputFd, STDIN_FILENO);
            ::fcntl(STDIN_FILENO, F_SETFD, 0);
        }
    });
    m_launched = true;
    m_process.start();
    // The child holds its own copy of the input's read end by now.
    closeInput();
    const qint64 child = m_process.processId();
    if (child > 0 && !m_gone) {
        RunningChildren &running = runningChildren();
        const std::lock_guard locker(running.lock);
        running.pids.push_back(pid_t(child));
        m_listedChild = child;
    }
}

void ProcessExecution::stop(std::exception_ptr error)
{
    if (m_ended)
        return;
    m_stopError = std::move(error);
    if (!m_launched)
        return; // start() ends the execution at once
    killGroup();
    m_ended = true;
    Q_EMIT ended();
}

void ProcessExecution::killGroup()
{
    const qint64 pid = m_process.processId();
    if (pid <= 0 || m_process.state() == QProcess::NotRunning)
        return;
    ::kill(-static_cast<pid_t>(pid), SIGKILL);
    // The child may not have made its group yet.
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

void ProcessExecution::markGone()
{
    if (m_gone)
        return;
    m_gone = true;
    forgetChild();
    closeInput();
    Q_EMIT processGone();
}

void ProcessExecution::forgetChild()
{
    if (m_listedChild <= 0)
        return;
    RunningChildren &running = runningChildren();
    const std::lock_guard locker(running.lock);
    std::erase(running.pids, pid_t(m_listedChild));
    m_listedChild = 0;
}

void ProcessExecution::closeInput()
{
    if (m_inputFd >= 0) {
        ::close(m_inputFd);
        m_inputFd = -1;
    }
}

void ProcessExecution::append(QByteArray &buffer, Utf8StreamDecoder &decoder, QString &line, const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return;
    Q_EMIT wroteOutput();
    if (!m_limit) {
        buffer += chunk;
    } else if (*m_limit > 0) {
        const qint64 limit = *m_limit;
        if (chunk.size() >= limit) {
            buffer = chunk.right(limit);
        } else {
            buffer += chunk;
            // Trimmed in batches so a long stream costs linear time; kept() cuts to the exact limit.
            if (buffer.size() > 2 * limit)
                buffer.remove(0, buffer.size() - limit);
        }
    }
    // Once the outcome is decided (a stop), nothing more reaches the caller.
    if ((m_onOutput || m_onLine) && !m_ended)
        stream(decoder.decode(chunk), line);
}

void ProcessExecution::stream(const QString &text, QString &line)
{
    if (text.isEmpty())
        return;
    if (m_onOutput)
        m_onOutput(text);
    if (!m_onLine)
        return;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        line += QStringView(text).mid(start, end < 0 ? text.size() - start : end - start);
        // A line without end is passed on in pieces, so a tool that never ends its line cannot fill the memory.
        while (line.size() > ProcessRunner::maximumLineLength) {
            m_onLine(line.left(ProcessRunner::maximumLineLength));
            line.remove(0, ProcessRunner::maximumLineLength);
        }
        if (end < 0)
            return;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString whole = std::exchange(line, QString());
        m_onLine(whole);
        start = end + 1;
    }
}

void ProcessExecution::streamRest()
{
    if (!m_onOutput && !m_onLine)
        return;
    for (auto [decoder, line] : {std::pair {&m_outputText, &m_outputLine}, std::pair {&m_errorText, &m_errorLine}}) {
        stream(decoder->finish(), *line);
        if (m_onLine && !line->isEmpty())
            m_onLine(std::exchange(*line, QString()));
    }
}

QByteArray ProcessExecution::kept(const QByteArray &buffer) const
{
    if (!m_limit)
        return buffer;
    if (*m_limit <= 0)
        return {};
    return buffer.right(*m_limit);
}

void ProcessExecution::Disposer::operator()(ProcessExecution *execution) const
{
    if (!execution)
        return;
    if (execution->m_gone) {
        delete execution;
        return;
    }
    // The run is over; nothing of this child may reach the caller any more.
    execution->m_ended = true;
    execution->killGroup();
    connect(execution, &ProcessExecution::processGone, execution, &QObject::deleteLater);
}
