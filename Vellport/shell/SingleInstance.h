#pragma once

// One running program per profile folder, as desktop programs are: two copies would each save their own list of
// apps over the other's. What it guards is the profile folder (~/.vellport), so the lock lives there, beside
// profiles.json: two starts that see different runtime folders (one through su, cron or a launcher that sets no
// XDG_RUNTIME_DIR) still meet at the same lock. The first start holds the lock's file lock and listens on a local
// socket in its runtime folder, only the user can enter, and writes its process id and the socket's path into the
// lock; a later start reads the socket's path there, asks the running copy to bring its main window forward and
// ends.
//
// Only the system's file lock tells whether a copy runs: a lock file nobody holds is a dead copy's, whatever it
// holds or is (empty, garbage, another program's process id, a link, a folder), and is taken over. Used at the
// program's entry only, so that tests which make many windows in one process never meet it.

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

class QLocalServer;
class QWindow;

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Start {
        // This is the running program now: it listens for later starts.
        first,
        // Another copy runs and has brought its window forward: this one ends.
        forwarded,
        // Another copy holds the lock but did not answer in time: this one ends too rather than share the profiles.
        unanswered,
        // The profile folder is no private folder of the user's, or the lock there cannot be used (see `problem`):
        // the program runs without the guard.
        unguarded,
    };

    // `homeFolder`: the home folder whose ".vellport" holds the profiles and the lock; made, owner-only, when it
    // does not exist. `runtimeFolder`: where this copy's socket lives; made, owner-only, when it does not exist.
    explicit SingleInstance(const QString &homeFolder = defaultHomeFolder(),
        const QString &runtimeFolder = defaultRuntimeFolder(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // How long a later start waits for the running copy's answer (a few seconds unless set).
    void setAnswerWait(std::chrono::milliseconds wait) { m_answerWait = wait; }

    // Takes the lock or, when another copy holds it, asks that copy to come forward. Blocks for at most the answer
    // wait while it waits for the other copy's answer.
    Start start();
    // Why the guard could not be used, after `unguarded`; why the running copy did not answer, naming the lock,
    // after `unanswered`; why later starts cannot reach this copy, after `first`.
    QString problem() const { return m_problem; }

    // At the program's entry: `start`, then nothing when this process is to run on (with a line on the error
    // output when it runs without the guard), or the exit code to end with, after a line that says why.
    std::optional<int> startOrHandOver();
    // A later start's request brings `window` forward.
    void bringForwardOnRequest(QWindow *window);

    static QString defaultHomeFolder();
    static QString defaultRuntimeFolder();
    QString lockPath() const;
    // Where this copy listens once it holds the lock.
    QString socketPath() const;

    // Shows the window when it is hidden, restores it when minimised, raises it and asks for the keyboard focus.
    static void bringForward(QWindow *window);

Q_SIGNALS:
    // A later start asked for the main window; it is answered once the receivers have returned.
    void raiseRequested();

private:
    // What one look at the lock found.
    struct LockState
    {
        enum { taken, held, busy, unusable } state = busy;
        // A holder's process id and socket path, when it has written them.
        QString holder;
        std::optional<QString> socket;
    };
    LockState takeOrReadLock();
    void writeLockContent();
    bool listen();
    void answer();

    QString m_profileFolder;
    QString m_runtimeFolder;
    QString m_problem;
    std::chrono::milliseconds m_answerWait;
    // The open lock file whose file lock this copy holds; -1 before.
    int m_lockFile = -1;
    QLocalServer *m_server = nullptr;
};
