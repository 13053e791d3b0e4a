#pragma once

// Fetches an update feed over HTTP, fresh from the network and never larger than a feed may be: a body past
// the size cap is dropped and fails, so a hostile or broken server cannot fill memory.

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

struct FeedResponse
{
    // The HTTP status; absent when the answer was not an HTTP response.
    std::optional<int> status;
    QByteArray body;
};

class FeedDownload
{
public:
    // The largest feed accepted.
    static constexpr qint64 maximumSize = 8 * 1024 * 1024;

    // GET with locally cached data ignored and "Cache-Control: no-cache", redirects followed, `timeout` without
    // progress. Throws VellportError with the transport's own description when no answer arrives, and with
    // "The update feed at <address> is larger than 8 MB." when the body passes the cap.
    static QCoro::Task<FeedResponse> get(QNetworkAccessManager *session, QUrl url, std::chrono::milliseconds timeout);
};
