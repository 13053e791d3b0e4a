#include "FeedDownload.h"

#include "foundation/NetworkReplies.h"
#include "foundation/RequestDeadline.h"
#include "foundation/RequestProxy.h"
#include "foundation/VellportError.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <functional>

FeedRequestTimedOut::FeedRequestTimedOut(std::optional<QString> proxy)
    : VellportError(kVellportErrorDomain, 400, QStringLiteral("The request timed out."))
    , m_proxy(std::move(proxy))
{
}

FeedRequestFailed::FeedRequestFailed(
    const QString &transportDescription, std::optional<QString> proxy, bool proxyAsksForCredentials)
    : VellportError(kVellportErrorDomain, 400, transportDescription)
    , m_proxy(std::move(proxy))
    , m_proxyAsksForCredentials(proxyAsksForCredentials)
{
}

QCoro::Task<FeedResponse> FeedDownload::get(QNetworkAccessManager *session, QUrl url, CacheHeader cacheHeader,
    std::chrono::milliseconds timeout, std::shared_ptr<Clock> clock, CancellationToken cancel)
{
    cancel.throwIfCancelled();
    if (!session)
        throw makeVellportError(QStringLiteral("The update feed could not be requested."));
    QNetworkRequest request(url);
    // Without the header, not even Qt's cache bypass, which adds "Cache-Control" and "Pragma" of its own; our
    // sessions keep no cache, so the network is asked every time all the same.
    if (cacheHeader == CacheHeader::noCache) {
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setRawHeader("Cache-Control", "no-cache");
    }
    const std::optional<QString> proxy = requestProxy(session, url);
    const ReplyHandle handle(session->get(request));
    QNetworkReply *raw = handle.get();
    const RequestDeadline deadline(raw, std::move(clock), timeout, cancel);

    // Read as it arrives so the cap holds whatever the server claims about the length.
    QByteArray body;
    bool tooLarge = false;
    // A named function type, not a lambda type: it lives in this coroutine's frame.
    const std::function<void()> take = [raw, &body, &tooLarge] {
        if (tooLarge || !raw->isOpen())
            return;
        body += raw->readAll();
        const QVariant announced = raw->header(QNetworkRequest::ContentLengthHeader);
        if (body.size() > maximumSize || (announced.isValid() && announced.toLongLong() > maximumSize)) {
            tooLarge = true;
            body.clear();
            raw->abort();
        }
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, take);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, take);
    auto finished = qCoro(raw).waitForFinished();
    co_await finished;
    deadline.throwIfCancelled();
    if (!handle)
        throw makeVellportError(QStringLiteral("The update feed request ended before an answer came."));
    take();

    if (tooLarge)
        throw makeVellportError(
            QStringLiteral("The update feed at %1 is larger than 8 MB.").arg(url.toDisplayString()));
    // Errors that stand for an HTTP status are answers; the others (no connection, time-out, a broken
    // transfer) mean there is no whole answer.
    const int error = raw->error();
    const bool answered
        = error == QNetworkReply::NoError || (error >= 201 && error <= 299) || (error >= 401 && error <= 499);
    if (!answered) {
        if (deadline.hasPassed() || raw->error() == QNetworkReply::OperationCanceledError)
            throw FeedRequestTimedOut(proxy);
        // A proxy's 407, for a plain request or a tunnel's CONNECT alike.
        const bool asksForCredentials = proxy && error == QNetworkReply::ProxyAuthenticationRequiredError;
        throw FeedRequestFailed(raw->errorString(), proxy, asksForCredentials);
    }
    FeedResponse response;
    if (const std::optional<int> status = httpStatus(raw))
        response.status = *status;
    response.body = std::move(body);
    co_return response;
}
