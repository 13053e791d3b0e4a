/*
 * A small HTTP server on the loopback address that serves the git repositories under one folder,
 * so that a real git client can fetch and push over HTTP. Bytes from each socket collect in its
 * connection until a whole request is in. That request goes to git's http-backend as a CGI call,
 * and the CGI output is rewritten as an HTTP reply. The push mode decides whether a push is
 * answered, cut off, held, or carried out without a reply, and pushes are counted in every mode.
 */
#include "LoopbackGitServer.h"

#include "HangGuard.h"

#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpSocket>

struct LoopbackGitServer::Connection
{
    // Sole owner of the socket; accept() takes it away from the server first.
    std::unique_ptr<QTcpSocket> socket;
    // Bytes not yet taken as a request, possibly a partial one; takeRequest() removes what it
    // consumes.
    QByteArray received;
};

namespace {

struct Request
{
    QByteArray method;
    QByteArray path;
    QByteArray query;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first match, whatever the case of its name; empty when the header is absent.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

// The first whole request in `bytes`, which loses it; none while it is not all in.
std::optional<Request> takeRequest(QByteArray &bytes)
{
    // Nothing is removed from the buffer until the request is complete, so a call that returns
    // none can be repeated from the start once more bytes arrive.
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
    Request request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    const QByteArray target = first.value(1);
    // "/site.git/info/refs?service=git-receive-pack" gives the path "/site.git/info/refs" and the
    // query "service=git-receive-pack", without the question mark.
    const qsizetype question = target.indexOf('?');
    request.path = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    qsizetype at = headEnd + 4;
    if (request.header("Transfer-Encoding").compare("chunked", Qt::CaseInsensitive) == 0) {
        // Each chunk is a hexadecimal size line, that many bytes and a line break; size 0 ends the
        // body. For "5\r\nhello\r\n0\r\n\r\n", counted from its start, the first size line ends at
        // 1, the data starts at 3 and the next chunk at 1 + 2 + 5 + 2 = 10; the last one leaves
        // the position at 15, just past the body.
        for (;;) {
            const qsizetype lineEnd = bytes.indexOf("\r\n", at);
            if (lineEnd < 0)
                return std::nullopt;
            bool ok = false;
            const qsizetype size = bytes.mid(at, lineEnd - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok)
                return std::nullopt;
            if (bytes.size() < lineEnd + 2 + size + 2)
                return std::nullopt;
            request.body += bytes.mid(lineEnd + 2, size);
            at = lineEnd + 2 + size + 2;
            if (size == 0)
                break;
        }
    } else {
        // A request without the header, such as a GET, reads as length 0 and has an empty body.
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (bytes.size() < at + length)
            return std::nullopt;
        request.body = bytes.mid(at, length);
        at += length;
    }
    // Bytes after this request stay in the buffer for the next call.
    bytes.remove(0, at);
    return request;
}

} // namespace

LoopbackGitServer::LoopbackGitServer(QString root)
    : m_root(std::move(root))
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    // Port 0 lets the system choose a free port, which url() reads back.
    const bool listening = m_server.listen(QHostAddress::LocalHost, 0);
    Q_ASSERT(listening);
}

LoopbackGitServer::~LoopbackGitServer()
{
    m_server.close();
    for (const std::unique_ptr<Connection> &connection : m_connections) {
        // Disconnected before the abort, so that signals the abort emits reach no handler during
        // destruction.
        connection->socket->disconnect();
        connection->socket->abort();
    }
}

QString LoopbackGitServer::url(const QString &repository) const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()) + repository;
}

void LoopbackGitServer::accept()
{
    while (QTcpSocket *accepted = m_server.nextPendingConnection()) {
        // The server is the socket's parent at first; dropping that leaves the connection as its
        // only owner.
        accepted->setParent(nullptr);
        auto connection = std::make_unique<Connection>();
        connection->socket.reset(accepted);
        // The connection lives on the heap, so this pointer stays valid when its unique_ptr moves
        // into the list.
        Connection *raw = connection.get();
        QObject::connect(accepted, &QTcpSocket::readyRead, accepted, [this, raw] { read(*raw); });
        m_connections.push_back(std::move(connection));
    }
}

void LoopbackGitServer::read(Connection &connection)
{
    connection.received += connection.socket->readAll();
    while (std::optional<Request> request = takeRequest(connection.received)) {
        // The ref listing before a push names git-receive-pack only in its query, so it does not
        // count as a push.
        const bool push = request->method == "POST" && request->path.endsWith("/git-receive-pack");
        if (push && m_push != Push::takenUnanswered) {
            ++m_pushes;
            if (m_push == Push::cut) {
                connection.socket->abort();
                return;
            }
            // The push never reaches git, and the socket stays open without a reply.
            if (m_push == Push::held)
                return;
        }
        // git's own server side, as a web server runs it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GIT_PROJECT_ROOT"), m_root);
        // http-backend serves only repositories marked for export unless this is set.
        environment.insert(QStringLiteral("GIT_HTTP_EXPORT_ALL"), QStringLiteral("1"));
        // http-backend accepts pushes by default only from an authenticated user, and this names
        // one.
        environment.insert(QStringLiteral("REMOTE_USER"), QStringLiteral("tester"));
        environment.insert(QStringLiteral("REMOTE_ADDR"), QStringLiteral("127.0.0.1"));
        environment.insert(QStringLiteral("REQUEST_METHOD"), QString::fromLatin1(request->method));
        environment.insert(QStringLiteral("PATH_INFO"), QString::fromUtf8(request->path));
        environment.insert(QStringLiteral("QUERY_STRING"), QString::fromUtf8(request->query));
        environment.insert(QStringLiteral("CONTENT_TYPE"), QString::fromLatin1(request->header("Content-Type")));
        // The size of the decoded body, since a chunked request carries no length of its own.
        environment.insert(QStringLiteral("CONTENT_LENGTH"), QString::number(request->body.size()));
        if (const QByteArray encoding = request->header("Content-Encoding"); !encoding.isEmpty())
            environment.insert(QStringLiteral("HTTP_CONTENT_ENCODING"), QString::fromLatin1(encoding));
        if (const QByteArray protocol = request->header("Git-Protocol"); !protocol.isEmpty())
            environment.insert(QStringLiteral("GIT_PROTOCOL"), QString::fromLatin1(protocol));
        QProcess backend;
        backend.setProcessEnvironment(environment);
        backend.start(QStandardPaths::findExecutable(QStringLiteral("git")), {QStringLiteral("http-backend")});
        backend.write(request->body);
        // Closing the channel gives the backend the end of its input.
        backend.closeWriteChannel();
        backend.waitForFinished(kHangGuardMs);
        // Counted only after the wait for git, unlike the other modes, which count before git is
        // started.
        if (push && m_push == Push::takenUnanswered) {
            ++m_pushes;
            return;
        }
        const QByteArray output = backend.readAllStandardOutput();
        const qsizetype headEnd = output.indexOf("\r\n\r\n");
        answer(connection, headEnd < 0 ? QByteArray() : output.left(headEnd),
            headEnd < 0 ? QByteArray() : output.mid(headEnd + 4));
    }
}

void LoopbackGitServer::answer(Connection &connection, const QByteArray &head, const QByteArray &body)
{
    // CGI output names a status only when it differs from success, so 200 is the default; "Status:
    // 404 Not Found" becomes "404 Not Found" in the first line of the reply.
    QByteArray status = "200 OK";
    QByteArray headers;
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith("Status:"))
            status = trimmed.mid(7).trimmed();
        else
            headers += trimmed + "\r\n";
    }
    // The length tells the client where the body ends, as the connection stays open for further
    // requests.
    connection.socket->write("HTTP/1.1 " + status + "\r\n" + headers
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
}
