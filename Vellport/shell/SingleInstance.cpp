#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a later start says, and what the running copy answers once its window is forward.
const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kRaised = QByteArrayLiteral("raised\n");
// How long a later start waits for the running copy: it may be busy for a moment, or have only just taken the lock.
constexpr int kAnswerMilliseconds = 5000;
constexpr int kRetryMilliseconds = 20;

QString instanceName()
{
    return QStringLiteral("Vellport-%1").arg(::geteuid());
}

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::lockPath() const
{
    return QDir(m_folder).filePath(instanceName() + QStringLiteral(".lock"));
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(instanceName() + QStringLiteral(".socket"));
}

QString SingleInstance::privateFolderProblem(const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("there is no runtime folder");
    const QByteArray path = QFile::encodeName(folder);
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0) {
        if (errno != ENOENT || ::mkdir(path.constData(), 0700) != 0 || ::lstat(path.constData(), &status) != 0)
            return QStringLiteral("%1 could not be made").arg(folder);
    }
    // Anyone else who could enter the folder could take the socket's name first, or answer in our place.
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is no folder").arg(folder);
    if (status.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(folder);
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("other users can enter %1").arg(folder);
    return {};
}

SingleInstance::Start SingleInstance::start()
{
    m_problem = privateFolderProblem(m_folder);
    if (!m_problem.isEmpty())
        return Start::unguarded;
    m_lock = std::make_unique<QLockFile>(lockPath());
    // A running copy's lock never grows old; one whose process is gone is taken over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return Start::first;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        m_problem = QStringLiteral("%1 could not be made").arg(lockPath());
        return Start::unguarded;
    }
    return askRunningCopy();
}

bool SingleInstance::listen()
{
    // Only the lock's holder gets here, so a socket left behind is a dead copy's.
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

SingleInstance::Start SingleInstance::askRunningCopy()
{
    const QDeadlineTimer deadline(kAnswerMilliseconds);
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(kRaise);
            QByteArray reply;
            while (!reply.contains('\n') && socket.waitForReadyRead(int(deadline.remainingTime())))
                reply += socket.readAll();
            reply += socket.readAll();
            if (reply == kRaised)
                return Start::forwarded;
            m_problem = QStringLiteral("it gave no answer");
            return Start::unanswered;
        }
        // The running copy has only just taken the lock and listens in a moment, or it has ended meanwhile.
        if (m_lock->tryLock(0)) {
            listen();
            return Start::first;
        }
        if (deadline.hasExpired()) {
            m_problem = QStringLiteral("it could not be reached");
            return Start::unanswered;
        }
        QThread::msleep(kRetryMilliseconds);
    }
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
