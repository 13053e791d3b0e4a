/*
 * Relays raw bytes between each accepted client and a connection of its own to the target port,
 * without parsing the requests. When credentials are required, a new client gets no such
 * connection: its bytes are collected until the request head is complete and then answered with
 * 407. Everything after construction happens in socket signals, so an event loop must run. m_links
 * owns the sockets of both sides until `stop` cuts them. ProxyEnvironment works separately, on the
 * process's environment variables.
 */
#include "LoopbackHttpProxy.h"

#include <QHostAddress>
#include <QTcpSocket>

LoopbackHttpProxy::LoopbackHttpProxy(quint16 targetPort)
    : m_targetPort(targetPort)
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    // Port 0 lets the system pick a free port. The call stands outside Q_ASSERT because a release
    // build does not evaluate the assertion's expression.
    const bool listening = m_server.listen(QHostAddress::LocalHost, 0);
    Q_ASSERT(listening);
    m_port = m_server.serverPort();
}

LoopbackHttpProxy::~LoopbackHttpProxy()
{
    stop();
}

QByteArray LoopbackHttpProxy::address() const
{
    return "http://127.0.0.1:" + QByteArray::number(m_port);
}

void LoopbackHttpProxy::accept()
{
    // Several connections can be pending by the time the signal is handled, so the queue is
    // emptied.
    while (QTcpSocket *accepted = m_server.nextPendingConnection()) {
        ++m_connections;
        auto link = std::make_shared<Link>();
        link->client.reset(accepted);
        // The server would delete the socket with itself; the link owns it from here on.
        accepted->setParent(nullptr);
        if (m_requiresCredentials) {
            Link *raw = link.get();
            QObject::connect(accepted, &QTcpSocket::readyRead, accepted, [this, raw, accepted] {
                raw->waiting += accepted->readAll();
                refuse(accepted, raw->waiting);
            });
            // This link has no upstream socket, which is why `stop` tests for one.
            m_links.push_back(std::move(link));
            continue;
        }
        link->upstream = std::make_unique<QTcpSocket>();
        QTcpSocket *client = link->client.get();
        QTcpSocket *upstream = link->upstream.get();
        // A raw pointer in the handlers: the link outlives both sockets' signals, which it disconnects on stop.
        Link *raw = link.get();
        QObject::connect(client, &QTcpSocket::readyRead, client, [raw, client, upstream] {
            const QByteArray bytes = client->readAll();
            // Bytes that come in before the upstream connection stands are kept, and the connected
            // handler sends them first, so the server sees them in order.
            if (upstream->state() == QAbstractSocket::ConnectedState)
                upstream->write(bytes);
            else
                raw->waiting += bytes;
        });
        QObject::connect(upstream, &QTcpSocket::connected, upstream, [raw, upstream] {
            upstream->write(raw->waiting);
            raw->waiting.clear();
        });
        QObject::connect(
            upstream, &QTcpSocket::readyRead, upstream, [client, upstream] { client->write(upstream->readAll()); });
        // When either side closes, the other is closed too. disconnectFromHost first sends what is
        // still waiting to be written, so the end of an answer is not lost.
        QObject::connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->disconnectFromHost(); });
        QObject::connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        upstream->connectToHost(QHostAddress::LocalHost, m_targetPort);
        m_links.push_back(std::move(link));
    }
}

void LoopbackHttpProxy::requireCredentials()
{
    m_requiresCredentials = true;
}

void LoopbackHttpProxy::refuse(QTcpSocket *client, QByteArray &request)
{
    // The answer goes once the request's head is in, as a proxy reads it before it asks for a login.
    if (!request.contains("\r\n\r\n"))
        return;
    // Emptied so that later bytes, such as the rest of a body, cause no second answer unless they
    // hold a blank line themselves.
    request.clear();
    // The Content-Length must match the text at the end, which has 29 characters.
    client->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                  "Proxy-Authenticate: Basic realm=\"loopback\"\r\n"
                  "Content-Type: text/plain\r\n"
                  "Content-Length: 29\r\n"
                  "Connection: close\r\n"
                  "\r\n"
                  "Proxy authentication required");
    client->disconnectFromHost();
}

void LoopbackHttpProxy::stop()
{
    m_server.close();
    for (const std::shared_ptr<Link> &link : m_links) {
        // This drops the signal handlers, not the network connection. It has to come before abort,
        // whose disconnected signal would otherwise run a handler that acts on the other socket.
        link->client->disconnect();
        link->client->abort();
        if (link->upstream) {
            link->upstream->disconnect();
            link->upstream->abort();
        }
    }
    // Deletes the sockets. A later call, such as the destructor's after an explicit stop, finds no
    // links left to cut.
    m_links.clear();
}

quint16 LoopbackHttpProxy::closedPort()
{
    QTcpServer probe;
    const bool listening = probe.listen(QHostAddress::LocalHost, 0);
    Q_ASSERT(listening);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

namespace {

// Environment names are case-sensitive on Unix and clients differ in the spelling they read, so
// both are listed.
const QByteArrayList &proxyVariables()
{
    static const QByteArrayList names {
        "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"};
    return names;
}

} // namespace

ProxyEnvironment::ProxyEnvironment(const QByteArray &address)
{
    // All variables are saved and removed before two are set, so an inherited no_proxy cannot
    // exempt a host. An empty optional records that a variable was not set, which differs from set
    // but empty; the destructor then removes it instead of leaving it empty.
    for (const QByteArray &name : proxyVariables()) {
        m_saved.emplace_back(name,
            qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData())) : std::nullopt);
        qunsetenv(name.constData());
    }
    for (const char *name : {"http_proxy", "HTTPS_PROXY"})
        qputenv(name, address);
}

ProxyEnvironment::~ProxyEnvironment()
{
    for (const auto &[name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}
