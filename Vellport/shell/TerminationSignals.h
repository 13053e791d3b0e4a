#pragma once

// SIGTERM, SIGHUP and SIGINT (a logout, a shutdown, a closed terminal, Ctrl+C) as requests to quit, so that the
// program ends as its Quit ends it, with what it is writing on the disk. The handler only writes the signal's
// number into a pipe, which the event loop reads; it is reset as it runs, so a second signal of the same kind ends
// the process at once, as the signal would have without it. A signal caught before the event loop runs waits in
// the pipe for it. One object at a time, at the program's entry.

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    // Catches the three signals from now on.
    explicit TerminationSignals(QObject *parent = nullptr);
    // Leaves the signals as they were before.
    ~TerminationSignals() override;

    // Once the application object exists: the signals caught, from before too, are told by its event loop.
    void listen();
    // listen(), and each first signal of its kind quits the application as its Quit does, saying so on the error
    // output.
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
