#pragma once

// Guards one child process of the process runner from launch to end: it keeps what the child writes (within
// the capture limit), streams it to the caller's callback, and decides the run's single outcome: finished,
// stopped (time-out or cancellation) or failed to launch, whichever comes first.

#include "Utf8StreamDecoder.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QProcess>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class ProcessExecution : public QObject
{
    Q_OBJECT
public:
    ProcessExecution(std::optional<qint64> captureLimit, std::function<void(const QString &)> onOutput,
        std::function<void(const QString &)> onLine = {});
    ~ProcessExecution() override;

    // The child, to be configured before start().
    QProcess &process() { return m_process; }

    // Puts the bytes into a pipe that becomes the child's standard input, already closed for writing, so the
    // child reads them and then end of file. Throws when the pipe cannot be made or written.
    void attachStandardInput(const QByteArray &bytes);

    // Whether the child makes its files for its user alone (file-creation mask 077).
    void setOwnerOnlyFiles(bool ownerOnly) { m_ownerOnlyFiles = ownerOnly; }
    // Launches the child in a process group of its own, unless a stop came first.
    void start();
    // Ends the execution with the error (once) and kills the child and every process it started.
    void stop(std::exception_ptr error);

    bool hasEnded() const { return m_ended; }
    // The stop error or the launch error; null when the child finished.
    std::exception_ptr failure() const { return m_stopError ? m_stopError : m_launchError; }
    bool isProcessGone() const { return m_gone; }

    QByteArray capturedOutput() const { return kept(m_output); }
    QByteArray capturedErrorOutput() const { return kept(m_errorOutput); }

    // For an end of the program that skips the objects' own ends (which kill their children): kills every child that
    // runs now, with everything it started (its process group), and returns once none of them runs any more, or at
    // `deadline` (false then). The children are not reaped: their objects, or the system after the program, do that.
    // Any thread.
    static bool endEveryChild(QDeadlineTimer deadline);

    // Deletes the execution once its child has been reaped, killing the child's group first if it still runs,
    // so that dropping a run never blocks on a dying child.
    struct Disposer
    {
        void operator()(ProcessExecution *execution) const;
    };

Q_SIGNALS:
    // The outcome is decided; emitted at most once.
    void ended();
    // The child is no longer running (reaped, or never started).
    void processGone();
    // The child wrote something, on either stream.
    void wroteOutput();

private:
    void append(QByteArray &buffer, Utf8StreamDecoder &decoder, QString &line, const QByteArray &chunk);
    // Passes decoded text on: as it is to onOutput, in whole lines to onLine (`line` holds the unfinished one).
    void stream(const QString &text, QString &line);
    void streamRest();
    QByteArray kept(const QByteArray &buffer) const;
    void killGroup();
    void markGone();
    void closeInput();
    // Takes the child off the list endEveryChild ends.
    void forgetChild();

    QProcess m_process;
    std::optional<qint64> m_limit;
    std::function<void(const QString &)> m_onOutput;
    std::function<void(const QString &)> m_onLine;
    QByteArray m_output;
    QByteArray m_errorOutput;
    // One per stream, so a character split between two reads reaches the callback whole.
    Utf8StreamDecoder m_outputText;
    Utf8StreamDecoder m_errorText;
    // The unfinished last line of each stream, for onLine.
    QString m_outputLine;
    QString m_errorLine;
    int m_inputFd = -1;
    // The child's process id while it is on the list endEveryChild ends; 0 otherwise.
    qint64 m_listedChild = 0;
    bool m_ownerOnlyFiles = false;
    bool m_launched = false;
    bool m_ended = false;
    bool m_gone = false;
    std::exception_ptr m_stopError;
    std::exception_ptr m_launchError;
};

using ProcessExecutionHandle = std::unique_ptr<ProcessExecution, ProcessExecution::Disposer>;
