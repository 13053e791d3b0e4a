#pragma once

// A session bus of the test's own (a dbus-daemon started for it) and the services the test puts on it. Works
// before the application object exists, where the program's start-up looks at the bus. Every process started
// here ends with the test process, should that die first.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class PrivateSessionBus
{
public:
    PrivateSessionBus()
    {
        const std::string output = spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, {});
        m_address = QString::fromUtf8(QByteArray::fromStdString(output).trimmed());
    }
    ~PrivateSessionBus()
    {
        // The services first: they go with the bus anyway, but are waited for.
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
            ::kill(*it, SIGTERM);
            ::waitpid(*it, nullptr, 0);
        }
        for (int output : m_outputs)
            ::close(output);
    }
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    QString address() const { return m_address; }
    bool isUp() const { return m_address.startsWith(QLatin1String("unix:")); }

    // Starts a service on this bus and waits for its first line, "READY ..."; false when it ends before.
    bool start(const QString &program, const QStringList &arguments = {})
    {
        std::vector<std::string> command {program.toStdString()};
        for (const QString &argument : arguments)
            command.push_back(argument.toStdString());
        return QByteArray::fromStdString(spawn(command, "DBUS_SESSION_BUS_ADDRESS=" + m_address.toStdString()))
            .startsWith("READY ");
    }

private:
    // Runs `command` with its standard output on a pipe (and `extraEnvironment` added) and returns its first
    // line; the process is kept and ended with the bus.
    std::string spawn(const std::vector<std::string> &command, const std::string &extraEnvironment)
    {
        // Everything the child needs is made before the fork: after it, only exec-safe calls.
        std::vector<char *> argv;
        for (const std::string &part : command)
            argv.push_back(const_cast<char *>(part.c_str()));
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (char **entry = environ; *entry; ++entry)
            envp.push_back(*entry);
        if (!extraEnvironment.empty())
            envp.push_back(const_cast<char *>(extraEnvironment.c_str()));
        envp.push_back(nullptr);
        int lines[2];
        if (::pipe(lines) != 0)
            return {};
        const pid_t child = ::fork();
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(lines[1], STDOUT_FILENO);
            ::close(lines[0]);
            ::close(lines[1]);
            ::execvpe(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(lines[1]);
        if (child < 0) {
            ::close(lines[0]);
            return {};
        }
        m_children.append(child);
        // Kept open: a process that writes to a closed pipe is killed.
        m_outputs.append(lines[0]);
        std::string line;
        char c = 0;
        while (::read(lines[0], &c, 1) == 1 && c != '\n')
            line.push_back(c);
        return line;
    }

    QString m_address;
    QList<pid_t> m_children;
    QList<int> m_outputs;
};
