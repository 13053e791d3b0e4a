#include "PublicationLiveCheck.h"

#include "foundation/NetworkReplies.h"
#include "foundation/RequestDeadline.h"
#include "foundation/Utf8Text.h"
#include "updates/FeedDownload.h"
#include "updates/ReleaseFeedValidator.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace {

// An optional sign, then decimal digits only.
std::optional<qint64> decimalInteger(const QByteArray &text)
{
    qsizetype start = (text.startsWith('+') || text.startsWith('-')) ? 1 : 0;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// What the headers of the range answer say of the download's size: whether a 206's total or a 200's length is
// the expected size, false for any other status; nothing for a 200 without a length, whose body must be counted.
std::optional<bool> sizeFromHeaders(QNetworkReply *reply, int status, qint64 expectedSize)
{
    if (status == 206) {
        QList<QByteArray> pieces = reply->rawHeader("Content-Range").split('/');
        pieces.removeAll(QByteArray());
        if (pieces.isEmpty())
            return false;
        const auto total = decimalInteger(pieces.last());
        return total && *total == expectedSize;
    }
    if (status != 200)
        return false;
    if (reply->hasRawHeader("Content-Length")) {
        if (const auto length = decimalInteger(reply->rawHeader("Content-Length")))
            return *length == expectedSize;
    }
    return std::nullopt;
}

} // namespace

PublicationLiveCheck::PublicationLiveCheck(QNetworkAccessManager *session, std::shared_ptr<Clock> clock)
    : m_session(session)
    , m_clock(clock ? std::move(clock) : Clock::system())
{
}

QCoro::Task<bool> PublicationLiveCheck::isPublicationLive(ReleaseManifest manifest, CancellationToken cancel) const
{
    auto checking = check(std::move(manifest), std::move(cancel));
    const PublicationAnswer answer = co_await checking;
    co_return answer.live;
}

QCoro::Task<PublicationAnswer> PublicationLiveCheck::check(ReleaseManifest manifest, CancellationToken cancel) const
{
    if (!manifest.websitePublication || !m_session || cancel.isCancelled())
        co_return false;
    const WebsitePublication publication = *manifest.websitePublication;
    // The feed comes through the capped download: a server that answers without end cannot fill memory.
    FeedResponse feed;
    try {
        // Awaited through named locals: g++ 12 destroys temporaries inside a co_await expression twice.
        auto fetching = FeedDownload::get(
            m_session, publication.feedURL, FeedDownload::CacheHeader::none, requestTimeout, m_clock, cancel);
        feed = co_await fetching;
    } catch (const FeedRequestFailed &failure) {
        // Through a proxy, no answer means the proxy could not be reached (the site answers through it), or that it
        // asks for credentials.
        co_return PublicationAnswer(false, failure.proxy(), failure.proxyAsksForCredentials());
    } catch (const VellportError &) {
        co_return false;
    } catch (const CancellationError &) {
        co_return false;
    }
    if (!feed.status || *feed.status < 200 || *feed.status > 299)
        co_return false;
    const std::optional<QString> text = decodeUtf8Strictly(feed.body);
    if (!text)
        co_return false;
    try {
        ReleaseFeedValidator::requireMatchingItem(*text, manifest.version, manifest.buildNumber,
            publication.downloadURL.toString(QUrl::FullyEncoded), publication.expectedSignature,
            QString::number(publication.expectedSize));
    } catch (const VellportError &) {
        co_return false;
    }
    auto download = isDownloadLive(publication, cancel);
    const bool live = co_await download;
    co_return live;
}

QCoro::Task<bool> PublicationLiveCheck::isDownloadLive(WebsitePublication publication, CancellationToken cancel) const
{
    if (!m_session || cancel.isCancelled())
        co_return false;
    // The address and nothing else: no cache bypass, which Qt marks with "Cache-Control" and "Pragma" of its own.
    // Our sessions keep no cache, so the network is asked every time all the same.
    const QNetworkRequest request(publication.downloadURL);
    {
        ReplyHandle head(m_session->head(request));
        const RequestDeadline headDeadline(head.get(), m_clock, requestTimeout, cancel);
        auto headFinished = qCoro(head.get()).waitForFinished();
        co_await headFinished;
        if (headDeadline.wasCancelled() || !head)
            co_return false;
        const auto status = httpStatus(head.get());
        if (head->error() == QNetworkReply::NoError && status && *status >= 200 && *status <= 299
            && head->hasRawHeader("Content-Length")) {
            if (const auto length = decimalInteger(head->rawHeader("Content-Length")))
                co_return *length == publication.expectedSize;
        }
    }
    if (!m_session || cancel.isCancelled())
        co_return false;

    QNetworkRequest rangeRequest = request;
    rangeRequest.setRawHeader("Range", "bytes=0-0");
    ReplyHandle reply(m_session->get(rangeRequest));
    const RequestDeadline deadline(reply.get(), m_clock, requestTimeout, cancel);
    // The status and the length decide as soon as the headers are in, and the rest is not read: a server that
    // ignores the range would otherwise send the whole disk image first. The body is counted only when the
    // headers leave the size open, and no further than one byte past the expected size.
    std::optional<bool> decided;
    qint64 received = 0;
    bool tooLong = false;
    QNetworkReply *raw = reply.get();
    const qint64 expectedSize = publication.expectedSize;
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, &decided, expectedSize] {
        const auto status = httpStatus(raw);
        // A redirect being followed says nothing yet.
        if (decided || !status || (*status >= 300 && *status <= 399))
            return;
        decided = sizeFromHeaders(raw, *status, expectedSize);
        // Stopped once the reply has finished taking in its headers.
        if (decided)
            QMetaObject::invokeMethod(
                raw, [raw] { raw->abort(); }, Qt::QueuedConnection);
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, &decided, &received, &tooLong, expectedSize] {
        if (decided || !raw->isOpen())
            return;
        received += raw->readAll().size();
        if (received > expectedSize && !tooLong) {
            tooLong = true;
            raw->abort();
        }
    });
    auto rangeFinished = qCoro(raw).waitForFinished();
    co_await rangeFinished;
    if (deadline.wasCancelled() || !reply)
        co_return false;
    if (decided)
        co_return *decided;
    const auto status = httpStatus(raw);
    if (!status)
        co_return false;
    if (const std::optional<bool> fromHeaders = sizeFromHeaders(raw, *status, expectedSize))
        co_return *fromHeaders;
    if (raw->isOpen())
        received += raw->readAll().size();
    if (tooLong || raw->error() != QNetworkReply::NoError)
        co_return false;
    co_return received == expectedSize;
}
