#pragma once

// A git server over HTTP on 127.0.0.1 for the tests: git's own `http-backend` serves the bare repositories of one
// folder, as a hosting service's smart HTTP does, and a push can be made to end as a server or the network ends it:
// its connection cut once the request is in, or never answered, applied or not.

#include <QByteArray>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <memory>
#include <vector>

class QTcpSocket;

class LoopbackGitServer
{
public:
    // What becomes of a push (its request to "git-receive-pack").
    enum class Push {
        // Taken as the repository takes it.
        served,
        // The connection cut once the request is in, before anything is applied or answered.
        cut,
        // Never answered; the connection stays open.
        held,
        // Taken as the repository takes it (its branch moved), and never answered; the connection stays open.
        takenUnanswered,
    };

    // Serves the bare repositories below `root`: "<url>/<name>" is the repository `root`/<name>.
    explicit LoopbackGitServer(QString root);
    ~LoopbackGitServer();
    LoopbackGitServer(const LoopbackGitServer &) = delete;
    LoopbackGitServer &operator=(const LoopbackGitServer &) = delete;

    // "http://127.0.0.1:<port>/<repository>".
    QString url(const QString &repository) const;
    void setPush(Push push) { m_push = push; }
    // The pushes that reached the server so far, whatever became of them; one taken unanswered counts once the
    // repository took it.
    int pushCount() const { return m_pushes; }

private:
    struct Connection;
    void accept();
    void read(Connection &connection);
    void answer(Connection &connection, const QByteArray &head, const QByteArray &body);

    QString m_root;
    QTcpServer m_server;
    Push m_push = Push::served;
    int m_pushes = 0;
    std::vector<std::unique_ptr<Connection>> m_connections;
};
