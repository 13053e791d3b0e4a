#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// What a later start says, and what the running copy answers once its window is forward.
const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kRaised = QByteArrayLiteral("raised\n");
// How long a later start waits for the running copy: it may be busy for a moment.
constexpr std::chrono::milliseconds kAnswerWait {5000};
// How long it waits for a copy that is still starting: on a loaded machine loading the windows takes many seconds.
constexpr std::chrono::milliseconds kStartingWait {30000};
constexpr int kRetryMilliseconds = 20;
// How long after its event loop has started a copy waits for its window to show before it answers without its first
// frame.
constexpr std::chrono::milliseconds kUnshownWindowWait {3000};
// More than a process id and a socket's path ever take.
constexpr qsizetype kLockContentLimit = 4096;
// The socket's name beside the lock and in a folder made for it: those folders belong to one profile folder.
const QString kSocketName = QStringLiteral("instance.socket");

QString instanceName()
{
    return QStringLiteral("Vellport-%1").arg(::geteuid());
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Anyone else who could enter the folder could take the lock's or the socket's name first, or answer in our place.
QString ownerOnlyProblem(const struct stat &status, const QString &folder)
{
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is no folder").arg(folder);
    if (status.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(folder);
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("other users can enter %1").arg(folder);
    return {};
}

// The runtime folder, made when missing.
void makeRuntimeFolder(const QString &folder)
{
    if (!folder.isEmpty())
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
}

// Whether the runtime folder is a private folder of the user's own; a link there is none, as whoever made it can
// point it elsewhere.
bool isPrivateRuntimeFolder(const QString &folder)
{
    struct stat status = {};
    return !folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &status) == 0
        && ownerOnlyProblem(status, folder).isEmpty();
}

// The profile folder, as the profile store takes it: made when missing, reached through a link, and closed to
// others when an older version left it open.
QString profileFolderProblem(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat status = {};
    if (::stat(path.constData(), &status) != 0) {
        if (errno != ENOENT || !QDir().mkpath(QFileInfo(folder).path()) || ::mkdir(path.constData(), 0700) != 0
            || ::stat(path.constData(), &status) != 0)
            return QStringLiteral("%1 could not be made").arg(folder);
    }
    if (S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0
        && ::chmod(path.constData(), 0700) == 0)
        ::stat(path.constData(), &status);
    return ownerOnlyProblem(status, folder);
}

// The process that holds a file lock on the file open as `file`, as the system lists it ("1: FLOCK ADVISORY WRITE
// <pid> <major>:<minor>:<inode> 0 EOF"); 0 when nobody does or the list can't be read.
pid_t flockHolder(int file)
{
    struct stat status = {};
    QFile locks(QStringLiteral("/proc/locks"));
    if (::fstat(file, &status) != 0 || !locks.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray inode = ':' + QByteArray::number(qulonglong(status.st_ino));
    const QByteArray device = QByteArray::number(major(status.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(minor(status.st_dev), 16).rightJustified(2, '0') + inode;
    pid_t byInode = 0;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        // A request waiting for the lock ("1: -> FLOCK ...") holds nothing.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) != "FLOCK")
            continue;
        if (fields.at(5) == device)
            return pid_t(fields.at(4).toInt());
        // Some file systems (an overlay) list the device of the layer below.
        if (fields.at(5).endsWith(inode))
            byInode = pid_t(fields.at(4).toInt());
    }
    return byInode;
}

// The executable a process runs; empty when it can't be read.
QByteArray executableOf(const QByteArray &process)
{
    QByteArray target(4096, '\0');
    const ssize_t length = ::readlink("/proc/" + process + "/exe", target.data(), size_t(target.size()));
    if (length <= 0)
        return {};
    target.truncate(length);
    // A program replaced while it runs (an update) is still the program.
    if (target.endsWith(" (deleted)"))
        target.chop(10);
    return target;
}

// Whether the process runs this program's executable: a copy of this program that could not (or not yet) name
// itself in the lock. Unknown counts as this program, as the lock is this program's.
bool runsThisProgram(pid_t process)
{
    const QByteArray theirs = executableOf(QByteArray::number(process));
    return theirs.isEmpty() || theirs == executableOf("self");
}

// "flock (process 123)": what a process that is no copy of this program runs.
QString programName(pid_t process)
{
    const QByteArray executable = executableOf(QByteArray::number(process));
    QString name = QFile::decodeName(executable.mid(executable.lastIndexOf('/') + 1));
    if (name.isEmpty()) {
        QFile command(QStringLiteral("/proc/%1/comm").arg(process));
        if (command.open(QIODevice::ReadOnly))
            name = QString::fromUtf8(command.readAll().trimmed());
    }
    return name.isEmpty() ? QStringLiteral("process %1").arg(process)
                          : QStringLiteral("%1 (process %2)").arg(name).arg(process);
}

// The profile folder's own file lock, held for the moment a start takes, repairs or reads the lock file: a start
// that removes a link or a folder in the lock's place can't remove the lock file another start has just made, a
// reader never sees what a dead copy left in a lock that has just been taken, and a lock just taken already names
// its holder. Where folders can't be locked (a network home), starts go on without it.
class LockFolderSection
{
public:
    explicit LockFolderSection(const QString &folder)
        : m_folder(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_folder >= 0 && ::flock(m_folder, LOCK_EX | LOCK_NB) != 0)
            m_busy = errno == EWOULDBLOCK;
    }
    ~LockFolderSection()
    {
        if (m_folder >= 0)
            ::close(m_folder);
    }
    LockFolderSection(const LockFolderSection &) = delete;
    LockFolderSection &operator=(const LockFolderSection &) = delete;

    bool busy() const { return m_busy; }
    // Who holds the folder while it is busy.
    pid_t holder() const { return m_busy ? flockHolder(m_folder) : 0; }

private:
    int m_folder;
    bool m_busy = false;
};

// Takes away what stands at the lock's place and is no file this program makes (a link, which must never lead a
// write elsewhere; an empty folder; a socket or a pipe). A regular file stays: another copy may hold it.
bool removeNonFile(const QByteArray &path)
{
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0)
        return errno == ENOENT;
    if (S_ISREG(status.st_mode))
        return false;
    return (S_ISDIR(status.st_mode) ? ::rmdir(path.constData()) : ::unlink(path.constData())) == 0;
}

// The lock file is the program's own, in its own folder: one the user owns but may not open (its mode taken away)
// is made usable again.
bool makeUsable(const QByteArray &path)
{
    struct stat status = {};
    return ::lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()
        && ::chmod(path.constData(), 0600) == 0;
}

enum class Reply { answered, silent, unreachable };

// Asks the copy listening at `path` to bring its window forward, waiting for its answer until `deadline`, and then, as
// long as `later` gives one, until a later deadline. Plain system calls: a later start has no application object,
// and needs none for this.
Reply askToComeForward(
    const QString &path, QDeadlineTimer deadline, const std::function<std::optional<QDeadlineTimer>()> &later = {})
{
    const QByteArray name = QFile::encodeName(path);
    struct sockaddr_un address = {};
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address.sun_path))
        return Reply::unreachable;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (peer < 0)
        return Reply::unreachable;
    // Nobody listens there (a dead copy's socket, or none yet), or too many starts wait already: asked again soon.
    if (::connect(peer, reinterpret_cast<const struct sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(peer);
        return Reply::unreachable;
    }
    QByteArray reply;
    if (::send(peer, kRaise.constData(), size_t(kRaise.size()), MSG_NOSIGNAL) == kRaise.size()) {
        while (!reply.contains('\n') && reply.size() <= kRaised.size()) {
            struct pollfd readable = {peer, POLLIN, 0};
            const int ready = ::poll(&readable, 1, int(qMax<qint64>(deadline.remainingTime(), 0)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0 && later) {
                if (const std::optional<QDeadlineTimer> longer = later()) {
                    deadline = *longer;
                    continue;
                }
            }
            if (ready <= 0)
                break;
            char buffer[64];
            const ssize_t length = ::recv(peer, buffer, sizeof(buffer), 0);
            if (length <= 0)
                break;
            reply.append(buffer, length);
        }
    }
    ::close(peer);
    return reply == kRaised ? Reply::answered : Reply::silent;
}

} // namespace

SingleInstance::SingleInstance(const QString &homeFolder, const QString &runtimeFolder, QObject *parent)
    : QObject(parent)
    , m_profileFolder(homeFolder.isEmpty() ? QString() : QDir(homeFolder).filePath(QStringLiteral(".vellport")))
    , m_runtimeFolder(runtimeFolder)
    , m_answerWait(kAnswerWait)
    , m_startingWait(kStartingWait)
{
}

SingleInstance::~SingleInstance()
{
    // The socket goes first: once the lock is free, the next copy listens under the same name.
    delete m_server;
    m_madeFolder.removeIfEmpty();
    if (m_lockFile >= 0)
        ::close(m_lockFile);
}

QString SingleInstance::defaultHomeFolder()
{
    return QDir::homePath();
}

QString SingleInstance::defaultRuntimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::lockPath() const
{
    return m_profileFolder.isEmpty() ? QString() : QDir(m_profileFolder).filePath(QStringLiteral("instance.lock"));
}

QString SingleInstance::socketPath() const
{
    if (m_server && m_server->isListening())
        return m_server->fullServerName();
    return socketPlaces().value(0);
}

QString SingleInstance::profileTag() const
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(m_profileFolder), QCryptographicHash::Sha256).toHex().left(12));
}

QString SingleInstance::ownFolderPrefix() const
{
    return instanceName() + QLatin1Char('-') + profileTag() + QLatin1Char('-');
}

QStringList SingleInstance::socketPlaces() const
{
    QStringList places;
    if (isPrivateRuntimeFolder(m_runtimeFolder)) {
        // Named after the profile folder too: copies for two home folders may share a runtime folder.
        places.append(QDir(m_runtimeFolder)
                          .filePath(instanceName() + QLatin1Char('-') + profileTag() + QStringLiteral(".socket")));
    }
    // Another user may have made the runtime folder first (the shared temporary folder's "runtime-<user>", where
    // no runtime folder is set): the profile folder is the user's own and private.
    if (!m_profileFolder.isEmpty())
        places.append(QDir(m_profileFolder).filePath(kSocketName));
    return places;
}

QStringList SingleInstance::socketsInOwnFolders() const
{
    // Any user may make a folder of that name in the shared temporary folder: only the user's own, which nobody
    // else can enter, can hold the running copy's socket.
    QStringList sockets;
    const QDir temporary(QDir::tempPath());
    for (const QString &name : temporary.entryList({ownFolderPrefix() + QLatin1Char('*')},
             QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot)) {
        const QString folder = temporary.filePath(name);
        struct stat status = {};
        if (::lstat(QFile::encodeName(folder).constData(), &status) == 0 && ownerOnlyProblem(status, folder).isEmpty())
            sockets.append(QDir(folder).filePath(kSocketName));
    }
    return sockets;
}

QString SingleInstance::processName(pid_t process)
{
    return process > 0 ? QStringLiteral("process %1").arg(process) : QStringLiteral("another process");
}

SingleInstance::Start SingleInstance::start()
{
    if (m_profileFolder.isEmpty()) {
        m_problem = QStringLiteral("there is no home folder");
        return Start::unguarded;
    }
    m_problem = profileFolderProblem(m_profileFolder);
    if (!m_problem.isEmpty())
        return Start::unguarded;
    // Where a copy that could not name its socket in the lock (a full disk, a read-only profile folder) listens, if
    // it sees the folders this start sees.
    const QStringList ownSockets = socketPlaces();
    QDeadlineTimer answerDeadline(m_answerWait);
    std::optional<QDeadlineTimer> startingDeadline;
    for (;;) {
        const LockState lock = takeOrReadLock();
        if (lock.state == LockState::taken)
            return Start::first;
        if (lock.state == LockState::unusable)
            return Start::unguarded;
        if (lock.state == LockState::folderHeld) {
            // Starts hold the folder only for a moment: whoever holds it longer keeps every start out.
            if (answerDeadline.hasExpired()) {
                m_problem = QStringLiteral("%1 holds the profile folder %2")
                                .arg(lock.holder > 0 && !runsThisProgram(lock.holder)
                                        ? QStringLiteral("another program, %1,").arg(programName(lock.holder))
                                        : processName(lock.holder),
                                    m_profileFolder);
                return Start::heldElsewhere;
            }
            QThread::msleep(kRetryMilliseconds);
            continue;
        }
        const Details &details = lock.details;
        const pid_t holder = lock.holder > 0 ? lock.holder : details.process;
        const QString holds = QStringLiteral("%1 holds %2").arg(processName(holder), lockPath());
        // The deadline of the wait for a copy that is still starting, once this start waits for one; none once it
        // has passed.
        const auto waitForStartingCopy = [&]() -> std::optional<QDeadlineTimer> {
            if (!startingDeadline) {
                startingDeadline = QDeadlineTimer(m_startingWait);
                Q_EMIT waitingForStartingCopy();
            }
            if (startingDeadline->hasExpired())
                return std::nullopt;
            return *startingDeadline;
        };
        if (details.state == Details::starting) {
            // It has taken the lock and is loading its windows: it answers once they are there.
            if (!waitForStartingCopy()) {
                m_problem = holds;
                return Start::stillStarting;
            }
            answerDeadline = QDeadlineTimer(m_answerWait);
            QThread::msleep(kRetryMilliseconds);
            continue;
        }
        if (details.state == Details::answering && details.socket.isEmpty()) {
            m_problem = QStringLiteral("it listens for no later start (%1)").arg(holds);
            return Start::unanswered;
        }
        // A holder that could not write its details may still listen where this start would, or in a folder of its
        // own that it made for the socket.
        const QStringList sockets
            = details.state == Details::answering ? QStringList {details.socket} : ownSockets + socketsInOwnFolders();
        // A copy of the program that could not write them (a read-only profile folder) can't say that it is still
        // starting either: once it has not answered for the answer wait, it is waited for as one that says so.
        const bool unmarked = details.state == Details::none && runsThisProgram(lock.holder);
        const std::function<std::optional<QDeadlineTimer>()> waitLonger
            = unmarked ? std::function(waitForStartingCopy) : nullptr;
        Reply reply = Reply::unreachable;
        for (const QString &socket : sockets) {
            reply = askToComeForward(socket, answerDeadline, waitLonger);
            if (reply != Reply::unreachable)
                break;
        }
        if (reply == Reply::answered)
            return Start::forwarded;
        if (reply == Reply::silent) {
            m_problem = QStringLiteral("it gave no answer (%1)").arg(holds);
            return Start::unanswered;
        }
        // The running copy listens in a moment, or it has ended meanwhile.
        if (answerDeadline.hasExpired() && waitLonger) {
            if (const std::optional<QDeadlineTimer> longer = waitLonger())
                answerDeadline = *longer;
        }
        if (answerDeadline.hasExpired()) {
            if (details.state == Details::none && lock.holder > 0 && !runsThisProgram(lock.holder)) {
                m_problem = QStringLiteral("another program, %1, holds its lock %2")
                                .arg(programName(lock.holder), lockPath());
                return Start::heldElsewhere;
            }
            m_problem = QStringLiteral("it could not be reached (%1)").arg(holds);
            return Start::unanswered;
        }
        QThread::msleep(kRetryMilliseconds);
    }
}

SingleInstance::LockState SingleInstance::takeOrReadLock()
{
    const LockFolderSection section(m_profileFolder);
    if (section.busy())
        return {LockState::folderHeld, section.holder(), {}};
    const QByteArray path = QFile::encodeName(lockPath());
    // Each round removes one thing in the lock's place that is no file.
    for (int round = 0; round < 3; ++round) {
        int file = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (file < 0 && errno == EACCES && makeUsable(path))
            file = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        // On a profile folder mounted read-only the lock still locks, though it can name nobody.
        bool readOnly = false;
        if (file < 0 && errno == EROFS) {
            file = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            readOnly = file >= 0;
            if (!readOnly)
                errno = EROFS;
        }
        struct stat status = {};
        if (file < 0 || ::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
            const int error = errno;
            if (file >= 0)
                ::close(file);
            if (removeNonFile(path))
                continue;
            m_problem = QStringLiteral("%1 could not be opened: %2").arg(lockPath(), systemError(error));
            return {};
        }
        if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
            // Nobody holds it, so whatever it holds was left by a copy that is gone, or by something else. What a
            // read-only lock keeps names a process that doesn't hold it, and later starts pass over it.
            if (!readOnly && ::ftruncate(file, 0) != 0) {
                m_problem = QStringLiteral("%1 could not be written: %2").arg(lockPath(), systemError(errno));
                ::close(file);
                return {};
            }
            m_lockFile = file;
            writeDetails();
            return {LockState::taken, ::getpid(), {}};
        }
        const int error = errno;
        if (error != EWOULDBLOCK) {
            ::close(file);
            m_problem = QStringLiteral("%1 could not be locked: %2").arg(lockPath(), systemError(error));
            return {};
        }
        LockState held {LockState::held, flockHolder(file), {}};
        // "<process id>\n" while the holder starts, "<process id>\n<socket path>\n" once it answers (an empty
        // path when it can't listen); read only whole.
        QByteArray content(kLockContentLimit, '\0');
        const ssize_t length = ::pread(file, content.data(), size_t(content.size()), 0);
        ::close(file);
        content.truncate(qMax<ssize_t>(length, 0));
        const QList<QByteArray> lines = content.endsWith('\n') ? content.chopped(1).split('\n') : QList<QByteArray>();
        bool isNumber = false;
        const pid_t process = lines.size() <= 2 ? pid_t(lines.value(0).toInt(&isNumber)) : 0;
        // Details that don't name the holder are a dead copy's, left in a lock another program holds now.
        if (isNumber && process > 0 && (held.holder <= 0 || held.holder == process)) {
            held.details.process = process;
            held.details.state = lines.size() == 1 ? Details::starting : Details::answering;
            if (lines.size() == 2)
                held.details.socket = QFile::decodeName(lines.at(1));
        }
        return held;
    }
    m_problem = QStringLiteral("%1 could not be made").arg(lockPath());
    return {};
}

void SingleInstance::writeDetails()
{
    QByteArray content = QByteArray::number(qint64(::getpid())) + '\n';
    if (m_answering)
        content += (m_server && m_server->isListening() ? QFile::encodeName(m_server->fullServerName()) : QByteArray())
            + '\n';
    // Later starts read it only whole (it ends in a line break); a write the disk has no room for is tried again
    // at the next request (the disk may have room by then), and meanwhile later starts look for this copy's socket
    // where they would listen themselves.
    m_detailsWritten = ::pwrite(m_lockFile, content.constData(), size_t(content.size()), 0) == content.size();
}

bool SingleInstance::listen()
{
    if (m_lockFile < 0)
        return false;
    makeRuntimeFolder(m_runtimeFolder);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    for (const QString &place : socketPlaces()) {
        // Only the lock's holder listens under these names, so a socket left behind is a dead copy's.
        QLocalServer::removeServer(place);
        if (m_server->listen(place))
            break;
    }
    // None took a socket (a read-only profile folder, a path too long for a socket): a folder of this copy's own,
    // which later starts find through the lock.
    if (!m_server->isListening()) {
        ClaimedTemporaryFolder::removeLeftovers(QDir::tempPath(), ownFolderPrefix());
        m_madeFolder = ClaimedTemporaryFolder::makeUnique(QDir::tempPath(), ownFolderPrefix());
        if (m_madeFolder.isValid())
            m_server->listen(QDir(m_madeFolder.path()).filePath(kSocketName));
    }
    if (m_server->isListening()) {
        m_problem.clear();
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
        // Requests wait in the socket until the event loop runs; until then later starts hear that this copy is
        // still starting.
        QTimer::singleShot(0, this, [this] {
            m_eventLoopRuns = true;
            // A window the desktop does not show (one on another workspace) is drawn only once it does, and keeps
            // the event loop from nothing meanwhile.
            if (m_waitsForFirstFrame) {
                QTimer::singleShot(kUnshownWindowWait, this, [this] {
                    if (!m_firstFrameOf || !m_firstFrameOf->isExposed())
                        firstFrameDone();
                });
            }
            answerWhenReady();
        });
        return true;
    }
    // Still the one running copy: later starts find the lock and end, told at once that nothing listens.
    m_problem = m_server->errorString();
    m_answering = true;
    writeDetails();
    return false;
}

void SingleInstance::answerWhenReady()
{
    if (m_answering || !m_eventLoopRuns || m_waitsForFirstFrame || !m_server || !m_server->isListening())
        return;
    m_answering = true;
    writeDetails();
}

void SingleInstance::answer()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // Nothing this program says is that long.
                if (socket->bytesAvailable() > kRaise.size())
                    socket->abort();
                return;
            }
            if (socket->readLine() == kRaise) {
                if (!m_detailsWritten)
                    writeDetails();
                Q_EMIT raiseRequested();
                socket->write(kRaised);
            }
            socket->disconnectFromServer();
        });
    }
}

std::optional<int> SingleInstance::startOrHandOver()
{
    const QMetaObject::Connection told = connect(this, &SingleInstance::waitingForStartingCopy, this, [this] {
        std::printf("Vellport is still starting: this start waits up to %lld seconds for its window.\n",
            qMax<long long>(1, std::chrono::duration_cast<std::chrono::seconds>(m_startingWait).count()));
        std::fflush(stdout);
    });
    const Start started = start();
    disconnect(told);
    switch (started) {
    case Start::first:
        return std::nullopt;
    case Start::unguarded:
        std::fprintf(
            stderr, "Vellport cannot make sure it runs only once (%s); it starts anyway.\n", qPrintable(m_problem));
        return std::nullopt;
    case Start::forwarded:
        std::printf("Vellport is already running: its window was brought forward.\n");
        return 0;
    case Start::unanswered:
        std::fprintf(stderr, "Vellport is already running, but %s: close it, then start Vellport again.\n",
            qPrintable(m_problem));
        return 1;
    case Start::stillStarting:
        std::fprintf(stderr,
            "Vellport is still starting (%s) and has not shown its window yet: start Vellport again once it has, or "
            "close it if it never does.\n",
            qPrintable(m_problem));
        return 1;
    case Start::heldElsewhere:
        std::fprintf(stderr, "Vellport cannot start: %s; end it, then start Vellport again.\n", qPrintable(m_problem));
        return 1;
    }
    return std::nullopt;
}

void SingleInstance::acceptLaterStarts()
{
    if (!listen() && m_lockFile >= 0)
        std::fprintf(stderr, "Vellport runs, but later starts cannot reach it: %s\n", qPrintable(m_problem));
}

void SingleInstance::bringForwardOnRequest(QWindow *window)
{
    connect(this, &SingleInstance::raiseRequested, window, [window] { bringForward(window); });
    // The first frame of a window that shows keeps the event loop from any request until it is drawn: the loop
    // waits for the render thread's first frame, many seconds on a loaded machine. Later starts wait for it with
    // the starting wait rather than give up after the answer wait.
    auto *quickWindow = qobject_cast<QQuickWindow *>(window);
    if (!quickWindow || !quickWindow->isVisible() || (quickWindow->windowStates() & Qt::WindowMinimized))
        return;
    m_waitsForFirstFrame = true;
    m_firstFrameOf = quickWindow;
    // Told on this object's thread, once the event loop is back from the frame; a scene graph that can't draw
    // draws no frame, and the copy answers all the same.
    connect(quickWindow, &QQuickWindow::frameSwapped, this, &SingleInstance::firstFrameDone, Qt::QueuedConnection);
    connect(quickWindow, &QQuickWindow::sceneGraphError, this, &SingleInstance::firstFrameDone, Qt::QueuedConnection);
}

void SingleInstance::firstFrameDone()
{
    if (!m_waitsForFirstFrame)
        return;
    m_waitsForFirstFrame = false;
    if (m_firstFrameOf)
        disconnect(m_firstFrameOf, nullptr, this, nullptr);
    answerWhenReady();
}

void SingleInstance::bringForward(QWindow *window)
{
    if (!window)
        return;
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    if (!window->isVisible())
        window->show();
    window->raise();
    window->requestActivate();
}
