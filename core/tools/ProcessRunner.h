#pragma once

// The one way the program runs an external tool: a command with an argument list (never a shell line), an
// optional time-out, cancellation, protected standard input, a cap on kept output and streamed output.
// A non-zero exit status is a result, not a failure.

#include "ProcessResult.h"
#include "foundation/Cancellation.h"
#include "foundation/Clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct ProcessRunOptions
{
    // The child's working folder; empty: the program's own.
    QString currentDirectory;
    // Set over the inherited environment (a "PATH" here replaces the prefixed search path).
    QHash<QString, QString> environment;
    // git's settings for this run alone, in order: git takes them above every configuration file, as it would
    // from its command line, but through the environment, so that no value shows among the child's arguments.
    // Ignored for any other tool.
    QList<std::pair<QString, QString>> gitConfiguration;
    // The child makes its files and folders for its user alone (file-creation mask 077): for a tool that writes
    // into the temporary folder, which other users share. Never for one whose files are handed on.
    bool ownerOnlyFiles = false;
    // Seconds the run may take; absent or not finite: no limit; zero or below: fails at once.
    std::optional<double> timeout;
    // Seconds the child may go on without writing anything, on either stream: for a tool that shows its progress as
    // it makes it, so that one whose transfer stalled is given up on while a long one that progresses goes on.
    // Counted on the runner's clock from the start and from each write. Absent or not finite: no limit.
    std::optional<double> silenceLimit;
    // At most 4096 bytes, fed to the child's standard input, which then ends; absent: the child reads nothing.
    std::optional<QByteArray> standardInput;
    // The most bytes kept of each output stream (the newest ones); negative counts as 0. Absent: no limit,
    // or 1 MiB when onOutput or onLine is given.
    std::optional<qint64> captureLimit;
    // Receives the text of either stream as it is read (not lines), decoded per stream across reads so that no
    // character split between two reads is lost; bytes that are not UTF-8 arrive as replacement characters. It
    // is called on the thread whose event loop drives the run, inside that loop; callers still pass a sink
    // that is safe to call from any thread, since nothing promises which thread that is.
    std::function<void(const QString &)> onOutput;
    // Receives the output of either stream one whole line at a time, without its line break (nor a carriage
    // return before it): a line that arrives in several reads is held until its line feed or the end of its
    // stream, so it is passed on once, whole. A line longer than `maximumLineLength` characters is passed on in
    // pieces of that length. Same threads as onOutput; may be given together with it.
    std::function<void(const QString &)> onLine;
};

class ProcessRunner
{
public:
    // The time-out counts on this clock; tests pass a ManualClock.
    explicit ProcessRunner(std::shared_ptr<Clock> clock = Clock::system());

    // Runs `command`: a path beginning with "/" or "./" runs that file, any other name runs through
    // "/usr/bin/env" on the child's search path. The child's "PATH" is the search-path prefix followed by the
    // inherited entries, leaving out empty entries (which would search the working folder). The child runs in a
    // process group of its own: a time-out or a cancellation kills it and everything it started. git never asks
    // for credentials: no terminal prompt and no askpass program, whatever the inherited environment or the
    // user's git configuration names (the run's own gitConfiguration included); it takes no configuration from
    // the inherited environment (GIT_CONFIG_PARAMETERS, GIT_CONFIG_COUNT and its keys and values are dropped), the
    // rest of the environment reaches it as it is. git and gh speak English whatever the user's language, since the
    // program reads their words and shows them inside its own English sentences.
    // Throws ProcessExecutionError (timedOut, fellSilent, inputTooLarge), CancellationError, or a VellportError when
    // the tool cannot be started or its input cannot be passed.
    // Must be driven by an event loop (the thread that calls it).
    QCoro::Task<ProcessResult> run(
        QString command, QStringList arguments, ProcessRunOptions options = {}, CancellationToken cancel = {}) const;

    // Shell commands, each ended by "; ", after which what git starts through the shell on this machine has the
    // inherited environment back for every variable run() gives git otherwise (removed where the inherited environment
    // has none), and none of the settings run() hands git through the environment: for a program git starts on the
    // user's behalf whose own programs see the environment (the receive-pack of an origin on this disk runs that
    // repository's hooks). The search path stays run()'s, the inherited one with the prefix first (an app started from
    // the Finder inherits one without Homebrew's folders). The values show on that shell's command line.
    static QString inheritedEnvironmentCommands();

    // "/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin", or VELLPORT_TOOL_SEARCH_PATH when that
    // is set (so a machine without Apple's tools can put stand-ins first).
    static QString searchPathPrefix();
    // The folders a tool is looked up in: the prefix, then the inherited PATH, without empty entries (one stands for
    // the working folder, where a tool that is not installed must never be found).
    static QStringList searchPath();

    static constexpr qsizetype maximumStandardInput = 4096;
    static constexpr qint64 streamingCaptureLimit = 1048576;
    // For runs whose output serves only to explain a failure: the newest 1 MiB of each stream is plenty, and a
    // tool that floods its output cannot fill the memory.
    static constexpr qint64 diagnosticCaptureLimit = 1048576;
    // The longest line onLine holds back waiting for its end.
    static constexpr qsizetype maximumLineLength = 65536;

private:
    std::shared_ptr<Clock> m_clock;
};
