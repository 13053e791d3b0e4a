#pragma once

// Fetches an update feed over HTTP, fresh from the network, never larger than a feed may be and never longer
// than its time limit: a body past the size cap is dropped and fails, so a hostile or broken server can neither
// fill memory nor hold the caller. Whether the request also tells caches on the way to revalidate is the caller's.

#include "foundation/Cancellation.h"
#include "foundation/Clock.h"
#include "foundation/VellportError.h"

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

struct FeedResponse
{
    // The HTTP status; absent when the answer was not an HTTP response.
    std::optional<int> status;
    QByteArray body;
};

// The whole request outlived its time limit: "The request timed out.", which callers may name more closely.
class FeedRequestTimedOut : public VellportError
{
public:
    explicit FeedRequestTimedOut(std::optional<QString> proxy = std::nullopt);
    // The proxy the request went through (RequestProxy's form); none when it went straight to the site.
    const std::optional<QString> &proxy() const { return m_proxy; }

private:
    std::optional<QString> m_proxy;
};

// No answer came for another reason (no connection, a broken transfer): the transport's own description,
// which callers may name more closely. Through a proxy, it was the proxy that could not be reached or dropped
// the connection (it answers for the site with an HTTP status), or that asked for credentials (407).
class FeedRequestFailed : public VellportError
{
public:
    explicit FeedRequestFailed(const QString &transportDescription, std::optional<QString> proxy = std::nullopt,
        bool proxyAsksForCredentials = false);
    const std::optional<QString> &proxy() const { return m_proxy; }
    // The proxy answered, asking for credentials it was not given or did not accept.
    bool proxyAsksForCredentials() const { return m_proxyAsksForCredentials; }

private:
    std::optional<QString> m_proxy;
    bool m_proxyAsksForCredentials = false;
};

class FeedDownload
{
public:
    // The largest feed accepted.
    static constexpr qint64 maximumSize = 8 * 1024 * 1024;

    enum class CacheHeader {
        // No header about caching: the request is the address and nothing else.
        none,
        // "Cache-Control: no-cache".
        noCache,
    };

    // GET with locally cached data ignored and `cacheHeader`, redirects followed, the whole request
    // within `timeout` on `clock`. Throws FeedRequestTimedOut when the limit passed, FeedRequestFailed with the
    // transport's own description when no answer arrives otherwise (both with the proxy that carried the request;
    // FeedRequestFailed also when that proxy asks for credentials),
    // VellportError "The update feed at <address> is larger than 8 MB." when the body passes the cap, and
    // CancellationError when `cancel` ends the request.
    static QCoro::Task<FeedResponse> get(QNetworkAccessManager *session, QUrl url, CacheHeader cacheHeader,
        std::chrono::milliseconds timeout, std::shared_ptr<Clock> clock = Clock::system(),
        CancellationToken cancel = {});
};
