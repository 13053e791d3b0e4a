#pragma once

// One running program per profile folder, as desktop programs are: two copies would each save their own list of
// apps over the other's. What it guards is the profile folder (~/.vellport), so the lock lives there, beside
// profiles.json: two starts that see different runtime folders (one through su, cron or a launcher that sets no
// XDG_RUNTIME_DIR) still meet at the same lock. The first start holds the lock's file lock and names itself in it
// (its process id); once its application object exists it listens on a local socket in a folder only the user can
// enter, and when its event loop runs and its main window has drawn its first frame (which may take many seconds
// on a loaded machine, with the event loop waiting for it), it writes the socket's path beside its process id. The
// socket lives in the runtime folder when that is a private folder of the user's own; otherwise (another user may have
// made it first, as in a shared temporary folder) beside the lock, or, where no socket can be made there, in a private
// folder of its own in the temporary folder, named after the profile folder. A later start reads the socket's path in
// the lock, asks the running copy to bring its main window forward and ends, before it makes an application object of
// its own: handing over costs no more than the lock and one exchange on the socket. A lock on a read-only profile
// folder still locks, though it names nobody: a later start then looks for the running copy where it would listen
// itself, and in those private folders of the user's own, and waits for one that has not answered within the answer
// wait as for a copy that says it is still starting, since such a copy can't say so.
//
// Only the system's file lock tells whether a copy runs: a lock file nobody holds is a dead copy's, whatever it
// holds or is (empty, garbage, another program's process id, a link, a folder, a file nobody may open), and is taken
// over. Who holds a held lock is asked of the system too, so a later start tells a copy of the program (running,
// still starting, or one whose details could not be written, as on a full disk) from another program that holds the
// lock or the folder. Used at the program's entry only, so that tests which make many windows in one process never
// meet it.

#include "foundation/ClaimedTemporaryFolder.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <sys/types.h>

class QLocalServer;
class QQuickWindow;
class QWindow;

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Start {
        // This is the running program now; it listens for later starts once its application object exists.
        first,
        // Another copy runs and has brought its window forward: this one ends.
        forwarded,
        // Another copy holds the lock but did not answer in time: this one ends too rather than share the profiles.
        unanswered,
        // Another copy holds the lock and was still starting for all of the starting wait: this one ends.
        stillStarting,
        // Another program holds the lock or the profile folder (see `problem`): this one ends.
        heldElsewhere,
        // The profile folder is no private folder of the user's, or the lock there cannot be used (see `problem`):
        // the program runs without the guard.
        unguarded,
    };

    // `homeFolder`: the home folder whose ".vellport" holds the profiles and the lock; made, owner-only, when it
    // does not exist. `runtimeFolder`: where this copy's socket lives when it is a private folder of the user's own;
    // made, owner-only, when it does not exist.
    explicit SingleInstance(const QString &homeFolder = defaultHomeFolder(),
        const QString &runtimeFolder = defaultRuntimeFolder(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // How long a later start waits for the answer of a copy that runs (a few seconds unless set).
    void setAnswerWait(std::chrono::milliseconds wait) { m_answerWait = wait; }
    // How long a later start waits for a copy that is still starting to answer (half a minute unless set).
    void setStartingWait(std::chrono::milliseconds wait) { m_startingWait = wait; }

    // Takes the lock or, when another copy holds it, asks that copy to come forward. Needs no application object.
    // Blocks while it waits for the other copy: at most the answer wait, or the starting wait while that copy is
    // still starting.
    Start start();
    // Once the application object exists, after `first`: listens for later starts, and tells them from the first
    // turn of the event loop on that this copy answers, or from the first frame of the window given to
    // `bringForwardOnRequest`, when that shows. False when later starts cannot reach it (see `problem`).
    bool listen();
    // Why the guard could not be used, after `unguarded`; who holds what, after `unanswered`, `stillStarting` and
    // `heldElsewhere`; why later starts cannot reach this copy, after `listen`.
    QString problem() const { return m_problem; }

    // At the program's entry, before the application object: `start`, then nothing when this process is to run on
    // (with a line on the error output when it runs without the guard), or the exit code to end with, after a line
    // that says why.
    std::optional<int> startOrHandOver();
    // Once the application object exists: `listen`, with a line on the error output when later starts can't
    // reach this copy.
    void acceptLaterStarts();
    // A later start's request brings `window` forward. Before the event loop runs: when the window shows, later
    // starts hear that this copy answers only once it has drawn its first frame; until then they hear that it is
    // still starting, and wait for it.
    void bringForwardOnRequest(QWindow *window);

    static QString defaultHomeFolder();
    static QString defaultRuntimeFolder();
    QString lockPath() const;
    QString profileFolder() const { return m_profileFolder; }
    // Where this copy listens, once `listen` has succeeded; before, where it would listen first.
    QString socketPath() const;

    // Shows the window when it is hidden, restores it when minimised, raises it and asks for the keyboard focus.
    static void bringForward(QWindow *window);

Q_SIGNALS:
    // A later start asked for the main window; it is answered once the receivers have returned.
    void raiseRequested();
    // This start found the running copy still starting, and waits for it.
    void waitingForStartingCopy();

private:
    // What the holder of the lock wrote there.
    struct Details
    {
        enum { none, starting, answering } state = none;
        pid_t process = 0;
        // Empty when the holder listens for no later start.
        QString socket;
    };
    // What one look at the lock found.
    struct LockState
    {
        enum { taken, held, folderHeld, unusable } state = unusable;
        // The process that holds the lock (or the folder), as the system lists it; 0 when unknown.
        pid_t holder = 0;
        Details details;
    };
    LockState takeOrReadLock();
    // Where this copy listens, in order of preference, and where a later start looks for a copy that could not name
    // its socket in the lock.
    QStringList socketPlaces() const;
    // The sockets in the private folders of the temporary folder that a copy over this profile folder makes when no
    // place above takes a socket (a read-only profile folder and a runtime folder another user made).
    QStringList socketsInOwnFolders() const;
    // "Vellport-<user>-<profile folder's tag>-": the name of such a folder begins with it.
    QString ownFolderPrefix() const;
    // A tag of the profile folder for names that copies for other home folders share a folder with.
    QString profileTag() const;
    void writeDetails();
    // Tells later starts that this copy answers, once its event loop runs and its window has drawn its first frame.
    void answerWhenReady();
    void firstFrameDone();
    void answer();
    // "process 123", or "another process" when the process is unknown.
    static QString processName(pid_t process);

    QString m_profileFolder;
    QString m_runtimeFolder;
    QString m_problem;
    std::chrono::milliseconds m_answerWait;
    std::chrono::milliseconds m_startingWait;
    // The open lock file whose file lock this copy holds; -1 before.
    int m_lockFile = -1;
    // Whether this copy answers later starts yet, and whether the lock says what it should now.
    bool m_answering = false;
    bool m_detailsWritten = false;
    // What it waits for before it answers: its event loop, and the first frame of a window that shows.
    bool m_eventLoopRuns = false;
    bool m_waitsForFirstFrame = false;
    QPointer<QQuickWindow> m_firstFrameOf;
    QLocalServer *m_server = nullptr;
    // The folder made for the socket when no other took it; removed with the socket. Held while this copy runs, so
    // the next start that makes one removes it only after a copy that was killed.
    ClaimedTemporaryFolder m_madeFolder;
};
