#include "PublicationLiveCheck.h"

#include "foundation/NetworkReplies.h"
#include "foundation/RequestDeadline.h"
#include "foundation/Utf8Text.h"
#include "tools/GitLfsPointer.h"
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

// What the headers of the range answer say of the download's size: a 206's total or a 200's length, none learned for
// any other status or a total that can't be read; nothing decided for a 200 without a length, whose body must be
// counted.
std::optional<std::optional<qint64>> sizeFromHeaders(QNetworkReply *reply, int status)
{
    if (status == 206) {
        QList<QByteArray> pieces = reply->rawHeader("Content-Range").split('/');
        pieces.removeAll(QByteArray());
        if (pieces.isEmpty())
            return std::optional<qint64>();
        return decimalInteger(pieces.last());
    }
    if (status != 200)
        return std::optional<qint64>();
    if (reply->hasRawHeader("Content-Length")) {
        if (const auto length = decimalInteger(reply->rawHeader("Content-Length")))
            return length;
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
    // A feed kept with Git LFS that the host serves as it is: no later check would find it live either.
    if (GitLfsPointer::read(feed.body))
        co_return PublicationAnswer(false, std::nullopt, false, publication.feedURL.toString());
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
    auto sizing = servedSize(publication, cancel);
    const std::optional<qint64> size = co_await sizing;
    if (size == publication.expectedSize)
        co_return true;
    // Something as small as a pointer where the disk image should be: read, to tell a Git LFS pointer.
    if (size && *size <= GitLfsPointer::maximumSize && m_session && !cancel.isCancelled()) {
        try {
            auto fetching = FeedDownload::get(
                m_session, publication.downloadURL, FeedDownload::CacheHeader::none, requestTimeout, m_clock, cancel);
            const FeedResponse served = co_await fetching;
            if (served.status && *served.status >= 200 && *served.status <= 299 && GitLfsPointer::read(served.body))
                co_return PublicationAnswer(false, std::nullopt, false, publication.downloadURL.toString());
        } catch (...) {
            // Not told apart (or stopped): not live, as any other download of another size.
        }
    }
    co_return false;
}

QCoro::Task<bool> PublicationLiveCheck::isDownloadLive(WebsitePublication publication, CancellationToken cancel) const
{
    const qint64 expectedSize = publication.expectedSize;
    auto sizing = servedSize(std::move(publication), std::move(cancel));
    const std::optional<qint64> size = co_await sizing;
    co_return size == expectedSize;
}

QCoro::Task<std::optional<qint64>> PublicationLiveCheck::servedSize(
    WebsitePublication publication, CancellationToken cancel) const
{
    if (!m_session || cancel.isCancelled())
        co_return std::nullopt;
    // The address and nothing else: no cache bypass, which Qt marks with "Cache-Control" and "Pragma" of its own.
    // Our sessions keep no cache, so the network is asked every time all the same.
    const QNetworkRequest request(publication.downloadURL);
    {
        ReplyHandle head(m_session->head(request));
        const RequestDeadline headDeadline(head.get(), m_clock, requestTimeout, cancel);
        auto headFinished = qCoro(head.get()).waitForFinished();
        co_await headFinished;
        if (headDeadline.wasCancelled() || !head)
            co_return std::nullopt;
        const auto status = httpStatus(head.get());
        if (head->error() == QNetworkReply::NoError && status && *status >= 200 && *status <= 299
            && head->hasRawHeader("Content-Length")) {
            if (const auto length = decimalInteger(head->rawHeader("Content-Length")))
                co_return length;
        }
    }
    if (!m_session || cancel.isCancelled())
        co_return std::nullopt;

    QNetworkRequest rangeRequest = request;
    rangeRequest.setRawHeader("Range", "bytes=0-0");
    ReplyHandle reply(m_session->get(rangeRequest));
    const RequestDeadline deadline(reply.get(), m_clock, requestTimeout, cancel);
    // The status and the length decide as soon as the headers are in, and the rest is not read: a server that
    // ignores the range would otherwise send the whole disk image first. The body is counted only when the
    // headers leave the size open, and no further than one byte past the expected size.
    std::optional<std::optional<qint64>> decided;
    qint64 received = 0;
    bool tooLong = false;
    QNetworkReply *raw = reply.get();
    const qint64 expectedSize = publication.expectedSize;
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, &decided] {
        const auto status = httpStatus(raw);
        // A redirect being followed says nothing yet.
        if (decided || !status || (*status >= 300 && *status <= 399))
            return;
        decided = sizeFromHeaders(raw, *status);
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
        co_return std::nullopt;
    if (decided)
        co_return *decided;
    const auto status = httpStatus(raw);
    if (!status)
        co_return std::nullopt;
    if (const std::optional<std::optional<qint64>> fromHeaders = sizeFromHeaders(raw, *status))
        co_return *fromHeaders;
    if (raw->isOpen())
        received += raw->readAll().size();
    // Past the expected size it is some other file: how much larger is not worth reading.
    if (tooLong || raw->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    co_return received;
}
