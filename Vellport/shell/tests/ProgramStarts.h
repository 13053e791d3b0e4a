#pragma once

// Starts of the program, or of the test program that starts as it does, as real processes over folders of the test's
// own, and what the tests read of what they leave: the lock, the files they write.

#include "HangGuard.h"
#include "TestPaths.h"
#include "WaitUntil.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <optional>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// How a start is made, beyond its arguments.
struct Conditions
{
    // As an ordinary user is: where the tests run as the superuser, the start can't read or write past a file's
    // mode either.
    bool ordinaryUser = false;
    // Files it writes can't grow past this many bytes, as on a full disk (the write fails; the signal a write past
    // the limit sends is ignored, as the disk's answer is an error, not an end).
    std::optional<rlim_t> fileSizeLimit = {};
    // As a user's `ulimit -f` leaves it: that signal at its default, which ends a process that doesn't ignore it.
    bool fileSizeSignalAtDefault = false;
    // A folder it sees mounted read-only, in a mount namespace of its own (see `canMountPrivately`).
    QString readOnlyFolder = {};
    // Started as `nohup` starts it: a closed terminal's SIGHUP is ignored.
    bool hangUpIgnored = false;
    // A descriptor of the test's, given to the start as its descriptor 3 (a second input beside the standard one).
    int thirdDescriptor = -1;
};

// One start of the program, and what it has said so far.
class Start
{
public:
    // The test program over these folders, with these options (see single_instance_probe).
    Start(const QString &home, const QString &runtime, const QStringList &options = {}, Conditions conditions = {})
        : Start(QStringLiteral("Vellport/shell/single_instance_probe"), QStringList {home, runtime} + options, {},
            conditions)
    {
    }
    // A program of the build (or of the system, given by its whole path) with these arguments and variables; a
    // null value removes the variable.
    Start(const QString &program, const QStringList &arguments, const QHash<QString, QString> &variables,
        Conditions conditions = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (auto variable = variables.begin(); variable != variables.end(); ++variable) {
            if (variable.value().isNull())
                environment.remove(variable.key());
            else
                environment.insert(variable.key(), variable.value());
        }
        m_process.setProcessEnvironment(environment);
        const QByteArray readOnly = QFile::encodeName(conditions.readOnlyFolder);
        m_process.setChildProcessModifier([conditions, readOnly] {
            // Mounted over itself, read-only, where only this process sees it.
            if (!readOnly.isEmpty()
                && (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || ::mount(readOnly.constData(), readOnly.constData(), nullptr, MS_BIND, nullptr) != 0
                    || ::mount(nullptr, readOnly.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0))
                ::_exit(125);
            if (conditions.ordinaryUser && ::geteuid() == 0) {
                for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                    ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
            }
            if (conditions.hangUpIgnored)
                ::signal(SIGHUP, SIG_IGN);
            // dup2() onto itself would keep it closing at exec.
            if (conditions.thirdDescriptor == 3)
                ::fcntl(3, F_SETFD, 0);
            else if (conditions.thirdDescriptor >= 0 && ::dup2(conditions.thirdDescriptor, 3) != 3)
                ::_exit(125);
            if (conditions.fileSizeLimit) {
                ::signal(SIGXFSZ, conditions.fileSizeSignalAtDefault ? SIG_DFL : SIG_IGN);
                struct rlimit limit = {};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = *conditions.fileSizeLimit;
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
        });
        m_process.start(QFileInfo(program).isAbsolute() ? program : TestPaths::build(program), arguments);
        m_process.waitForStarted();
    }
    ~Start()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Its output holds `line` `times` times.
    bool says(const QByteArray &line, int times = 1)
    {
        return waitUntil([&] {
            m_output += m_process.readAllStandardOutput();
            return m_output.count(line + '\n') >= times || m_process.state() == QProcess::NotRunning;
        }) && m_output.count(line + '\n') >= times;
    }
    // Its output holds a line that begins with `beginning`.
    bool saysLineBeginning(const QByteArray &beginning)
    {
        return waitUntil([&] {
            m_output += m_process.readAllStandardOutput();
            return m_output.startsWith(beginning) || m_output.contains('\n' + beginning)
                || m_process.state() == QProcess::NotRunning;
        }) && (m_output.startsWith(beginning) || m_output.contains('\n' + beginning));
    }
    // Its error output holds a line that begins with `beginning`; waited for as long as the suite lets a test run,
    // as a start on a busy machine may take long.
    bool complainsWithLineBeginning(const QByteArray &beginning)
    {
        const auto holds = [&] { return m_errors.startsWith(beginning) || m_errors.contains('\n' + beginning); };
        return waitUntil(
                   [&] {
                       m_errors += m_process.readAllStandardError();
                       return holds() || m_process.state() == QProcess::NotRunning;
                   })
            && holds();
    }
    // It was ended by the signal `number`, as the system ends a process that does not catch it.
    ::testing::AssertionResult endsBySignal(int number)
    {
        if (!waitUntil([&] { return m_process.state() == QProcess::NotRunning; }))
            return ::testing::AssertionFailure() << "it runs on";
        if (m_process.exitStatus() != QProcess::CrashExit || m_process.exitCode() != number)
            return ::testing::AssertionFailure() << "it ended with " << m_process.exitCode();
        return ::testing::AssertionSuccess();
    }
    void signal(int number) { ::kill(pid(), number); }
    // It ended by itself with that exit code.
    ::testing::AssertionResult endsWith(int code)
    {
        if (!waitUntil([&] { return m_process.state() == QProcess::NotRunning; }))
            return ::testing::AssertionFailure() << "it runs on";
        m_output += m_process.readAllStandardOutput();
        m_errors += m_process.readAllStandardError();
        if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != code)
            return ::testing::AssertionFailure()
                << "it ended with " << m_process.exitCode() << ": " << m_errors.toStdString();
        return ::testing::AssertionSuccess();
    }
    bool runs() const { return m_process.state() == QProcess::Running; }
    pid_t pid() const { return pid_t(m_process.processId()); }
    // A line on its input.
    void tell(const QByteArray &line)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(kHangGuardMs);
    }
    // Ended the way a crash or a forced quit ends it, leaving its files behind.
    void kill()
    {
        m_process.kill();
        waitUntil([&] { return m_process.state() == QProcess::NotRunning; });
    }
    // Still there, holding what it holds, but it answers nothing: a hung copy.
    void stop() { ::kill(pid(), SIGSTOP); }
    QByteArray output() const { return m_output; }
    QByteArray errors()
    {
        m_errors += m_process.readAllStandardError();
        return m_errors;
    }

private:
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_errors;
};

// Someone holds the file lock of the file or folder at `path`.
bool isLocked(const QString &path)
{
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool locked = ::flock(file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(file);
    return locked;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// What the program runs with over a home folder of the test's own, which holds every folder it writes; `runtime` is
// its runtime folder (a null one: none is set).
QHash<QString, QString> programVariables(const QString &home, const QString &runtime)
{
    const QString temporary = home + QStringLiteral("/tmp");
    QDir().mkpath(temporary);
    QHash<QString, QString> variables {
        {QStringLiteral("XDG_RUNTIME_DIR"), runtime}, {QStringLiteral("TMPDIR"), temporary}};
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        variables.insert(QString::fromLatin1(variable), home);
    return variables;
}

// The socket the running copy names in the lock at `lock`, once it answers; empty before, or when it listens for
// nothing.
QString socketNamedIn(const QString &lock)
{
    const QList<QByteArray> lines = contentOf(lock).split('\n');
    return lines.size() == 3 ? QFile::decodeName(lines.at(1)) : QString();
}

} // namespace
