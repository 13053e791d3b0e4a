#pragma once

// SIGTERM, SIGHUP and SIGINT (a logout, a shutdown, a closed terminal, Ctrl+C) as requests to quit, so that the
// program ends as its Quit ends it, with what it is writing on the disk. Taken from the first moment of the
// program's entry: until the start has taken its lock and runs on, there is nothing to save, and a signal ends it at
// once (exit status 0). From then on the handler only writes the signal's number into a pipe, which the event loop
// reads once it runs, so a quit asked for while the windows load is honoured as soon as a quit can end the program.
// The handler is reset as it runs: a second signal of the same kind ends the process at once, as the signal would
// have without it. One object at a time, at the program's entry.

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    // Catches the three signals from now on; each ends the process at once until `quitLater`.
    explicit TerminationSignals(QObject *parent = nullptr);
    // Leaves the signals as they were before.
    ~TerminationSignals() override;

    // The start runs on (it holds the lock): a signal from now on asks for a quit, which waits for `listen`.
    void quitLater();
    // Once the event loop runs: the signals caught, from before too, are told by it.
    void listen();
    // From here on each first signal of its kind quits the application as its Quit does, saying so on the error
    // output, once listen() has been called.
    void quitApplicationOnSignals();

    // "SIGTERM", "SIGHUP", "SIGINT".
    static const char *name(int signal);

Q_SIGNALS:
    // The first signal of its kind came: the program is asked to quit.
    void quitRequested(int signal);

private:
    void readCaught();

    QPointer<QSocketNotifier> m_notifier;
};
