#include "ProcessRunner.h"

#include "ProcessExecution.h"
#include "ProcessExecutionError.h"
#include "ShellCommandLine.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcessEnvironment>
#include <chrono>
#include <cmath>

namespace {

const char kSearchPathVariable[] = "VELLPORT_TOOL_SEARCH_PATH";
const QString kDefaultSearchPath = QStringLiteral("/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin");

// Time-outs beyond this are treated as none; no caller waits for decades.
constexpr double kLongestTimeout = 1e9;

// The tool a command starts: "git" for "git" and for "/usr/bin/git".
QString commandToolName(const QString &command)
{
    return command.section(QLatin1Char('/'), -1);
}

bool commandStartsGit(const QString &command)
{
    return commandToolName(command) == QLatin1String("git");
}

// git answers in the user's language (also when gh runs it), but the program reads its words (an authentication
// failure, "nothing to commit") and quotes them inside its own English sentences. LC_ALL outranks LANG and every
// other LC_ setting; C.UTF-8 keeps UTF-8 for what they start in turn (hooks, credential helpers), and where it is
// not installed (older macOS) the plain C locale that takes its place is English too. LANGUAGE goes, since GNU
// gettext prefers it to any locale but plain C.
void keepToolInEnglish(QProcessEnvironment &environment)
{
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
}

// Every variable of the inherited environment that git's runs are given otherwise (keepToolInEnglish,
// keepGitFromAskingForCredentials and GitInvocation::options), but for the search path and git's own settings.
const QStringList kChangedForGit {QStringLiteral("LC_ALL"), QStringLiteral("LANGUAGE"), QStringLiteral("GIT_ASKPASS"),
    QStringLiteral("SSH_ASKPASS"), QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("GIT_TERMINAL_PROMPT")};

// git must fail instead of asking for a user name or password: no prompt on a terminal, and no askpass program,
// neither one the inherited environment names nor one of the user's git configuration. git takes no configuration
// from the inherited environment (it would outrank the files and could name an askpass program); the run's own
// settings come first, then an empty core.askPass, which outranks them and every configuration file.
void keepGitFromAskingForCredentials(
    QProcessEnvironment &environment, const QList<std::pair<QString, QString>> &settings)
{
    environment.remove(QStringLiteral("GIT_ASKPASS"));
    environment.remove(QStringLiteral("SSH_ASKPASS"));
    environment.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("never"));
    environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    environment.remove(QStringLiteral("GIT_CONFIG_PARAMETERS"));
    for (const QString &name : environment.keys()) {
        if (name.startsWith(QLatin1String("GIT_CONFIG_KEY_")) || name.startsWith(QLatin1String("GIT_CONFIG_VALUE_")))
            environment.remove(name);
    }
    qsizetype count = 0;
    const auto add = [&environment, &count](const QString &key, const QString &value) {
        environment.insert(QStringLiteral("GIT_CONFIG_KEY_%1").arg(count), key);
        environment.insert(QStringLiteral("GIT_CONFIG_VALUE_%1").arg(count), value);
        ++count;
    };
    for (const auto &[key, value] : settings)
        add(key, value);
    add(QStringLiteral("core.askPass"), QString());
    environment.insert(QStringLiteral("GIT_CONFIG_COUNT"), QString::number(count));
}

QCoro::Task<void> stopWhenTimeIsUp(
    std::shared_ptr<Clock> clock, double seconds, CancellationToken cancel, QPointer<ProcessExecution> execution)
{
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
    try {
        co_await clock->sleep(wait, cancel);
    } catch (const CancellationError &) {
        co_return;
    }
    if (execution)
        execution->stop(std::make_exception_ptr(ProcessExecutionError::timedOut(seconds)));
}

// Stops the run as fallen silent once the child has written nothing for `seconds` on `clock` since `lastWrite`, which
// each write moves on.
QCoro::Task<void> stopWhenSilent(std::shared_ptr<Clock> clock, double seconds, std::shared_ptr<Instant> lastWrite,
    CancellationToken cancel, QPointer<ProcessExecution> execution)
{
    try {
        for (;;) {
            const double remaining = *lastWrite + seconds - clock->now();
            if (remaining <= 0)
                break;
            auto waiting = clock->sleep(
                std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(remaining)), cancel);
            co_await waiting;
        }
    } catch (const CancellationError &) {
        co_return;
    }
    if (execution)
        execution->stop(std::make_exception_ptr(ProcessExecutionError::fellSilent(seconds)));
}

} // namespace

ProcessRunner::ProcessRunner(std::shared_ptr<Clock> clock)
    : m_clock(std::move(clock))
{
}

QString ProcessRunner::searchPathPrefix()
{
    const QString configured = qEnvironmentVariable(kSearchPathVariable);
    return configured.isEmpty() ? kDefaultSearchPath : configured;
}

QStringList ProcessRunner::searchPath()
{
    return searchPathPrefix().split(QLatin1Char(':'), Qt::SkipEmptyParts)
        + qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString ProcessRunner::inheritedEnvironmentCommands()
{
    const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    // The settings run() gave git through the environment: git clears their count for what it starts, but not them.
    QString commands = QStringLiteral("unset $(env | sed -n -e 's/^\\(GIT_CONFIG_KEY_[0-9][0-9]*\\)=.*/\\1/p' "
                                      "-e 's/^\\(GIT_CONFIG_VALUE_[0-9][0-9]*\\)=.*/\\1/p'); ");
    for (const QString &name : kChangedForGit) {
        if (inherited.contains(name)) {
            commands += name + QLatin1Char('=') + ShellCommandLine::quoted(inherited.value(name))
                + QStringLiteral("; export ") + name + QStringLiteral("; ");
        } else {
            commands += QStringLiteral("unset ") + name + QStringLiteral("; ");
        }
    }
    return commands;
}

QCoro::Task<ProcessResult> ProcessRunner::run(
    QString command, QStringList arguments, ProcessRunOptions options, CancellationToken cancel) const
{
    QString program;
    QStringList programArguments;
    if (command.startsWith(QLatin1Char('/'))) {
        program = command;
        programArguments = arguments;
    } else if (command.startsWith(QLatin1String("./"))) {
        // Relative to the program's own folder, like a file address made from it, not the child's.
        program = QDir::cleanPath(QFileInfo(command).absoluteFilePath());
        programArguments = arguments;
    } else {
        program = QStringLiteral("/usr/bin/env");
        programArguments = QStringList {command} + arguments;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A file named like the tool in the app's repository never runs.
    environment.insert(QStringLiteral("PATH"), searchPath().join(QLatin1Char(':')));
    for (auto it = options.environment.cbegin(); it != options.environment.cend(); ++it)
        environment.insert(it.key(), it.value());
    if (commandStartsGit(command))
        keepGitFromAskingForCredentials(environment, options.gitConfiguration);
    if (commandStartsGit(command) || commandToolName(command) == QLatin1String("gh"))
        keepToolInEnglish(environment);

    if (options.standardInput && options.standardInput->size() > maximumStandardInput)
        throw ProcessExecutionError::inputTooLarge();
    cancel.throwIfCancelled();

    std::optional<double> timeout = options.timeout;
    if (timeout && (std::isnan(*timeout) || *timeout > kLongestTimeout))
        timeout.reset();
    std::optional<double> silenceLimit = options.silenceLimit;
    if (silenceLimit && (!std::isfinite(*silenceLimit) || *silenceLimit > kLongestTimeout))
        silenceLimit.reset();
    if (timeout && *timeout <= 0)
        throw ProcessExecutionError::timedOut(*timeout);

    std::optional<qint64> limit = options.captureLimit;
    if (limit && *limit < 0)
        limit = 0;
    if (!limit && (options.onOutput || options.onLine))
        limit = streamingCaptureLimit;

    ProcessExecutionHandle execution(
        new ProcessExecution(limit, std::move(options.onOutput), std::move(options.onLine)));
    QProcess &process = execution->process();
    process.setProgram(program);
    process.setArguments(programArguments);
    process.setProcessEnvironment(environment);
    if (!options.currentDirectory.isEmpty())
        process.setWorkingDirectory(options.currentDirectory);
    if (options.standardInput)
        execution->attachStandardInput(*options.standardInput);
    execution->setOwnerOnlyFiles(options.ownerOnlyFiles);

    ProcessExecution *guarded = execution.get();
    QMetaObject::Connection onCancel;
    if (CancellationState *notifier = cancel.notifier()) {
        onCancel = QObject::connect(notifier, &CancellationState::cancelled, guarded,
            [guarded] { guarded->stop(std::make_exception_ptr(CancellationError())); });
    }
    CancellationSource timeoutDone;
    std::optional<QCoro::Task<void>> timeoutTask;
    if (timeout)
        timeoutTask = stopWhenTimeIsUp(m_clock, *timeout, timeoutDone.token(), QPointer(guarded));
    std::optional<QCoro::Task<void>> silenceTask;
    if (silenceLimit) {
        auto lastWrite = std::make_shared<Instant>(m_clock->now());
        QObject::connect(guarded, &ProcessExecution::wroteOutput, guarded,
            [clock = m_clock, lastWrite] { *lastWrite = clock->now(); });
        silenceTask = stopWhenSilent(m_clock, *silenceLimit, lastWrite, timeoutDone.token(), QPointer(guarded));
    }
    // A cancellation from another thread may have slipped in before the connection was made.
    if (cancel.isCancelled())
        guarded->stop(std::make_exception_ptr(CancellationError()));

    guarded->start();
    if (!guarded->hasEnded())
        co_await qCoro(guarded, &ProcessExecution::ended);

    QObject::disconnect(onCancel);
    timeoutDone.cancel();
    if (timeoutTask)
        co_await std::move(*timeoutTask);
    if (silenceTask)
        co_await std::move(*silenceTask);
    if (std::exception_ptr failure = guarded->failure())
        std::rethrow_exception(failure);
    cancel.throwIfCancelled();

    co_return ProcessResult {process.exitCode(), QString::fromUtf8(guarded->capturedOutput()),
        QString::fromUtf8(guarded->capturedErrorOutput()), process.exitStatus() == QProcess::CrashExit};
}
