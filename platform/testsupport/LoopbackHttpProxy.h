#pragma once

// An HTTP proxy on 127.0.0.1 for the tests: it takes requests for any host (absolute addresses, as clients send
// them to a proxy) and carries them to one loopback server, so a test can serve a site under a name that no
// resolver knows and that Qt would not send straight to the loopback interface. It can stop, as a proxy that dies:
// it no longer listens and the connections it carries are cut. It can ask for credentials, as a proxy that wants a
// login: every request (a tunnel's CONNECT too) is answered 407. `closedPort` gives a port nothing listens on.

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

class QTcpSocket;

class LoopbackHttpProxy
{
public:
    // Carries every request to the server at 127.0.0.1:`targetPort`.
    explicit LoopbackHttpProxy(quint16 targetPort);
    ~LoopbackHttpProxy();
    LoopbackHttpProxy(const LoopbackHttpProxy &) = delete;
    LoopbackHttpProxy &operator=(const LoopbackHttpProxy &) = delete;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>", the form of http_proxy and HTTPS_PROXY.
    QByteArray address() const;
    // The connections clients opened to the proxy so far.
    int connectionCount() const { return m_connections; }

    // Stops listening and cuts every connection it carries.
    void stop();
    // From now on answers every request with "407 Proxy Authentication Required" and a Basic challenge, whatever
    // credentials it carries, and closes the connection; nothing reaches the server.
    void requireCredentials();

    // A loopback port that was just free and on which nothing listens.
    static quint16 closedPort();

private:
    struct Link
    {
        std::unique_ptr<QTcpSocket> client;
        std::unique_ptr<QTcpSocket> upstream;
        QByteArray waiting; // what the client sent before the upstream connection was made, or the request's head
    };

    void accept();
    void refuse(QTcpSocket *client, QByteArray &request);

    QTcpServer m_server;
    quint16 m_port = 0;
    quint16 m_targetPort = 0;
    int m_connections = 0;
    bool m_requiresCredentials = false;
    std::vector<std::shared_ptr<Link>> m_links;
};

// Sets http_proxy and HTTPS_PROXY (and their other spellings) for the test's lifetime, with no exceptions in
// no_proxy, and restores them after.
class ProxyEnvironment
{
public:
    explicit ProxyEnvironment(const QByteArray &address);
    ~ProxyEnvironment();
    ProxyEnvironment(const ProxyEnvironment &) = delete;
    ProxyEnvironment &operator=(const ProxyEnvironment &) = delete;

private:
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};
