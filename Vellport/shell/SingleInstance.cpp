#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a later start says, and what the running copy answers once its window is forward.
const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kRaised = QByteArrayLiteral("raised\n");
// How long a later start waits for the running copy: it may be busy for a moment, or have only just taken the lock.
constexpr std::chrono::milliseconds kAnswerWait {5000};
constexpr int kRetryMilliseconds = 20;
// More than a process id and a socket's path ever take.
constexpr qsizetype kLockContentLimit = 4096;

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

// The runtime folder, made when missing; a link there is no folder of ours.
QString runtimeFolderProblem(const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("there is no runtime folder");
    const QByteArray path = QFile::encodeName(folder);
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0) {
        if (errno != ENOENT || ::mkdir(path.constData(), 0700) != 0 || ::lstat(path.constData(), &status) != 0)
            return QStringLiteral("%1 could not be made").arg(folder);
    }
    return ownerOnlyProblem(status, folder);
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

// The profile folder's own file lock, held for the moment a start takes, repairs or reads the lock file: a start
// that removes a link or a folder in the lock's place can't remove the lock file another start has just made, and
// a reader never sees what a dead copy left in a lock that has just been taken. Where folders can't be locked (a
// network home), starts go on without it.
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

} // namespace

SingleInstance::SingleInstance(const QString &homeFolder, const QString &runtimeFolder, QObject *parent)
    : QObject(parent)
    , m_profileFolder(homeFolder.isEmpty() ? QString() : QDir(homeFolder).filePath(QStringLiteral(".vellport")))
    , m_runtimeFolder(runtimeFolder)
    , m_answerWait(kAnswerWait)
{
}

SingleInstance::~SingleInstance()
{
    // The socket goes first: once the lock is free, the next copy listens under the same name.
    delete m_server;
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
    // Named after the profile folder too: copies for two home folders may share a runtime folder.
    const QByteArray folder
        = QCryptographicHash::hash(QFile::encodeName(m_profileFolder), QCryptographicHash::Sha256).toHex().left(12);
    return QDir(m_runtimeFolder)
        .filePath(instanceName() + QLatin1Char('-') + QString::fromLatin1(folder) + QStringLiteral(".socket"));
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
    const QDeadlineTimer deadline(m_answerWait);
    for (;;) {
        const LockState lock = takeOrReadLock();
        if (lock.state == LockState::taken) {
            listen();
            writeLockContent();
            return Start::first;
        }
        if (lock.state == LockState::unusable)
            return Start::unguarded;
        const QString holder = QStringLiteral("%1 holds %2")
                                   .arg(lock.holder.isEmpty() ? QStringLiteral("another process")
                                                              : QStringLiteral("process ") + lock.holder,
                                       lockPath());
        if (lock.state == LockState::held && lock.socket) {
            if (lock.socket->isEmpty()) {
                m_problem = QStringLiteral("it listens for no later start (%1)").arg(holder);
                return Start::unanswered;
            }
            QLocalSocket socket;
            socket.connectToServer(*lock.socket);
            if (socket.waitForConnected(int(deadline.remainingTime()))) {
                socket.write(kRaise);
                QByteArray reply;
                while (!reply.contains('\n') && socket.waitForReadyRead(int(deadline.remainingTime())))
                    reply += socket.readAll();
                reply += socket.readAll();
                if (reply == kRaised)
                    return Start::forwarded;
                m_problem = QStringLiteral("it gave no answer (%1)").arg(holder);
                return Start::unanswered;
            }
        }
        // The running copy has only just taken the lock and listens in a moment, or it has ended meanwhile.
        if (deadline.hasExpired()) {
            m_problem = QStringLiteral("it could not be reached (%1)").arg(holder);
            return Start::unanswered;
        }
        QThread::msleep(kRetryMilliseconds);
    }
}

SingleInstance::LockState SingleInstance::takeOrReadLock()
{
    const LockFolderSection section(m_profileFolder);
    if (section.busy())
        return {};
    const QByteArray path = QFile::encodeName(lockPath());
    // Each round removes one thing in the lock's place that is no file.
    for (int round = 0; round < 3; ++round) {
        const int file = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        struct stat status = {};
        if (file < 0 || ::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
            const int error = errno;
            if (file >= 0)
                ::close(file);
            if (removeNonFile(path))
                continue;
            m_problem = QStringLiteral("%1 could not be opened: %2").arg(lockPath(), systemError(error));
            return {LockState::unusable, {}, {}};
        }
        if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
            // Nobody holds it, so whatever it holds was left by a copy that is gone, or by something else.
            if (::ftruncate(file, 0) != 0) {
                m_problem = QStringLiteral("%1 could not be written: %2").arg(lockPath(), systemError(errno));
                ::close(file);
                return {LockState::unusable, {}, {}};
            }
            m_lockFile = file;
            return {LockState::taken, {}, {}};
        }
        const int error = errno;
        if (error != EWOULDBLOCK) {
            ::close(file);
            m_problem = QStringLiteral("%1 could not be locked: %2").arg(lockPath(), systemError(error));
            return {LockState::unusable, {}, {}};
        }
        // "<process id>\n<socket path>\n", written by the holder once it listens (an empty path when it can't).
        QByteArray content(kLockContentLimit, '\0');
        const ssize_t length = ::pread(file, content.data(), content.size(), 0);
        ::close(file);
        content.truncate(qMax<ssize_t>(length, 0));
        LockState held {LockState::held, {}, {}};
        const qsizetype lineEnd = content.indexOf('\n');
        if (lineEnd > 0) {
            bool isNumber = false;
            content.left(lineEnd).toLongLong(&isNumber);
            if (isNumber)
                held.holder = QString::fromLatin1(content.left(lineEnd));
            if (content.endsWith('\n') && content.size() > lineEnd + 1)
                held.socket = QFile::decodeName(content.mid(lineEnd + 1).chopped(1));
        }
        return held;
    }
    m_problem = QStringLiteral("%1 could not be made").arg(lockPath());
    return {LockState::unusable, {}, {}};
}

void SingleInstance::writeLockContent()
{
    const QByteArray socket
        = m_server && m_server->isListening() ? QFile::encodeName(m_server->fullServerName()) : QByteArray();
    const QByteArray content = QByteArray::number(qint64(::getpid())) + '\n' + socket + '\n';
    // Later starts read it only whole (it ends in a line break) and wait while it is not.
    if (::pwrite(m_lockFile, content.constData(), size_t(content.size()), 0) != content.size())
        m_problem = QStringLiteral("%1 could not be written").arg(lockPath());
}

bool SingleInstance::listen()
{
    m_problem = runtimeFolderProblem(m_runtimeFolder);
    if (!m_problem.isEmpty())
        return false;
    // Only the lock's holder listens under this name, so a socket left behind is a dead copy's.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        // Still the one running copy: later starts find the lock and end.
        m_problem = m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    return true;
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
                Q_EMIT raiseRequested();
                socket->write(kRaised);
            }
            socket->disconnectFromServer();
        });
    }
}

std::optional<int> SingleInstance::startOrHandOver()
{
    switch (start()) {
    case Start::first:
        if (!m_problem.isEmpty())
            std::fprintf(stderr, "Vellport runs, but later starts cannot reach it: %s\n", qPrintable(m_problem));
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
    }
    return std::nullopt;
}

void SingleInstance::bringForwardOnRequest(QWindow *window)
{
    connect(this, &SingleInstance::raiseRequested, window, [window] { bringForward(window); });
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
