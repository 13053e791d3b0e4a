/*
 * Finds the proxy that a session would use for an address and spells it as a URL without
 * credentials. The result is empty when there is no session, no proxy is listed, or the connection
 * is direct.
 */
#include "RequestProxy.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

std::optional<QString> requestProxy(QNetworkAccessManager *session, const QUrl &url)
{
    if (!session)
        return std::nullopt;
    // As the session asks: its own factory, else its own proxy, else the application's (which answers loopback
    // addresses with no proxy).
    const QNetworkProxyQuery query(url);
    QList<QNetworkProxy> proxies;
    if (QNetworkProxyFactory *factory = session->proxyFactory())
        proxies = factory->queryProxy(query);
    else if (session->proxy().type() != QNetworkProxy::DefaultProxy)
        proxies = {session->proxy()};
    else
        proxies = QNetworkProxyFactory::proxyForQuery(query);
    if (proxies.isEmpty())
        return std::nullopt;
    // Qt lists proxies in order of preference; only the first is named, even when others could
    // serve as fallbacks.
    const QNetworkProxy &proxy = proxies.first();
    QString scheme;
    switch (proxy.type()) {
    case QNetworkProxy::HttpProxy:
    case QNetworkProxy::HttpCachingProxy:
        scheme = QStringLiteral("http");
        break;
    case QNetworkProxy::Socks5Proxy:
        scheme = QStringLiteral("socks5");
        break;
    case QNetworkProxy::FtpCachingProxy:
        scheme = QStringLiteral("ftp");
        break;
    case QNetworkProxy::NoProxy:
    case QNetworkProxy::DefaultProxy:
        return std::nullopt;
    }
    QUrl named;
    named.setScheme(scheme);
    named.setHost(proxy.hostName());
    if (proxy.port() != 0)
        named.setPort(proxy.port());
    return named.toString(QUrl::FullyEncoded);
}
