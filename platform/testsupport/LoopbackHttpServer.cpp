/*
 * Answers HTTP requests on a free loopback port with replies that a test registers by method and
 * path. One missing-handler callback records the request, looks up its handler and then takes one
 * of three ways: answer at once, hold the request without an answer, or send the body one byte at
 * a time from a timer. Handlers are looked up when a request arrives, so a test can add or replace
 * them while the server runs. The thread's event loop must be running for anything to be answered.
 */
#include "LoopbackHttpServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

// Methods not listed share the name "OTHER", which is then also the name to register a handler
// under.
static QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    default: return "OTHER";
    }
}

QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const
{
    // Header names ignore case, and the first of several equal names wins. An absent header and an
    // empty one both give an empty result.
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

LoopbackHttpServer::LoopbackHttpServer()
{
    m_server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        Request recorded{methodName(request.method()), request.url().path(), request.url().query(),
                         request.headers(), request.body()};
        // Recorded before the lookup, so requests that end in 404 are counted as well.
        m_requests.push_back(recorded);
        // The key looks like "GET /feed" and leaves out the query. If that finds nothing, the key
        // " /feed" is tried, which belongs to a handler registered with an empty method and serves
        // any method.
        Handler handler = m_handlers.value(QString::fromLatin1(recorded.method) + QLatin1Char(' ') + recorded.path);
        if (!handler)
            handler = m_handlers.value(QStringLiteral(" ") + recorded.path);
        if (!handler) {
            responder.write(QByteArray("not found"), "text/plain", QHttpServerResponder::StatusCode::NotFound);
            return;
        }
        Reply reply = handler(recorded);
        if (reply.hold) {
            // Moved into a member so that the responder outlives this call while the client goes
            // on waiting.
            m_held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
            return;
        }
        responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
        // A reply may bring its own Content-Length, which lets a test announce a length that
        // differs from the body.
        bool hasLength = false;
        for (const auto &[key, value] : reply.headers) {
            responder.writeHeader(key, value);
            hasLength = hasLength || key.compare("Content-Length", Qt::CaseInsensitive) == 0;
        }
        if (!hasLength)
            responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
        if (reply.dripIntervalMs > 0 && recorded.method != "HEAD") {
            // The responder and the counter are shared because connect copies the lambda: the
            // direct call below and the timer's copy must advance the same position.
            auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
            // A client that gives up closes the connection and the server deletes its socket: the next byte
            // must not be written to it.
            QPointer<QTcpSocket> socket = held->socket();
            auto timer = std::make_unique<QTimer>();
            QTimer *raw = timer.get();
            raw->setInterval(reply.dripIntervalMs);
            auto sent = std::make_shared<qsizetype>(0);
            const QByteArray body = reply.body;
            auto dripOne = [held, socket, sent, body, raw] {
                if (!socket || *sent >= body.size()) {
                    raw->stop();
                    return;
                }
                held->writeBody(body.constData() + *sent, 1);
                ++*sent;
            };
            QObject::connect(raw, &QTimer::timeout, raw, dripOne);
            // The first byte goes out at once. A body of three bytes at 100 ms is sent at about 0,
            // 100 and 200 ms, and the tick at 300 ms stops the timer.
            dripOne();
            raw->start();
            m_drips.push_back(std::move(timer));
            return;
        }
        // A HEAD answer has no body, yet the length header above still gives the size a GET would
        // have.
        if (recorded.method == "HEAD")
            responder.writeBody(QByteArray());
        else
            responder.writeBody(reply.body);
    });
    // Port 0 asks for any free port, and the result is 0 if listening fails.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    Q_ASSERT(m_port != 0);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

void LoopbackHttpServer::setReply(const QByteArray &method, const QString &path, Reply reply)
{
    setHandler(method, path, [reply](const Request &) { return reply; });
}

void LoopbackHttpServer::setHandler(const QByteArray &method, const QString &path, Handler handler)
{
    // A second handler for the same method and path replaces the first.
    m_handlers.insert(QString::fromLatin1(method) + QLatin1Char(' ') + path, std::move(handler));
}

QUrl LoopbackHttpServer::url(const QString &path) const
{
    // The path has to begin with a slash, as it directly follows the port number.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

int LoopbackHttpServer::requestCount(const QString &path) const
{
    // Counts requests of every method, and those with a query too, since the path is recorded
    // without it.
    return int(std::count_if(m_requests.begin(), m_requests.end(), [&](const Request &r) { return r.path == path; }));
}
