#pragma once

// One running program per user, as desktop programs are: two copies would each save their own list of apps over
// the other's. The first start holds a lock and listens on a local socket, both named after the user in a folder
// only the user can enter (the user's runtime folder); a later start asks it to bring its main window forward and
// ends. A lock left by a process that died is taken over. Used at the program's entry only, so that tests which
// make many windows in one process never meet it.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>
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
        // The folder is no private folder of the user's (see `problem`): the program runs without the guard.
        unguarded,
    };

    // `folder`: where the lock and the socket live; the user's runtime folder by default. It is made, owner-only,
    // when it does not exist.
    explicit SingleInstance(const QString &folder = defaultFolder(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock or, when another copy holds it, asks that copy to come forward. Blocks for at most a few
    // seconds while it waits for the other copy's answer.
    Start start();
    // Why the guard could not be used, after `unguarded` or `unanswered`; why later starts cannot reach this
    // copy, after `first`.
    QString problem() const { return m_problem; }

    // At the program's entry: `start`, then nothing when this process is to run on (with a line on the error
    // output when it runs without the guard), or the exit code to end with, after a line that says why.
    std::optional<int> startOrHandOver();
    // A later start's request brings `window` forward.
    void bringForwardOnRequest(QWindow *window);

    static QString defaultFolder();
    QString lockPath() const;
    QString socketPath() const;

    // Shows the window when it is hidden, restores it when minimised, raises it and asks for the keyboard focus.
    static void bringForward(QWindow *window);

Q_SIGNALS:
    // A later start asked for the main window; it is answered once the receivers have returned.
    void raiseRequested();

private:
    // The reason the folder is no private folder of this user's, or empty when it is one (made if missing).
    static QString privateFolderProblem(const QString &folder);
    bool listen();
    Start askRunningCopy();
    void answer();

    QString m_folder;
    QString m_problem;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
