#include "HttpReplies.h"
#include "foundation/ManualClock.h"
#include "publishing/PublicationLiveCheck.h"
#include "publishing/WebsitePublicationProbe.h"

#include <AwaitTask.h>
#include <LoopbackHttpServer.h>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <WaitUntil.h>
#include <functional>
#include <gtest/gtest.h>

namespace {

ReleaseManifest releaseFor(const QUrl &feedURL, const QUrl &downloadURL, qint64 size = 1000)
{
    ReleaseManifest manifest;
    manifest.appName = QStringLiteral("Notes");
    manifest.version = QStringLiteral("1.2.0");
    manifest.buildNumber = QStringLiteral("45");
    WebsitePublication publication;
    publication.feedURL = feedURL;
    publication.downloadURL = downloadURL;
    publication.expectedSignature = QStringLiteral("c2ln==");
    publication.expectedSize = size;
    manifest.websitePublication = publication;
    return manifest;
}

struct FeedItem
{
    QString shortVersion = QStringLiteral("1.2.0");
    QString build = QStringLiteral("45");
    QString url;
    QString length = QStringLiteral("1000");
    QString signature = QStringLiteral("c2ln==");
};

QByteArray feed(const QList<FeedItem> &items)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\" "
                                  "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>");
    for (const FeedItem &item : items)
        text += QStringLiteral("<item><title>%1</title><sparkle:version>%2</sparkle:version>"
                               "<sparkle:shortVersionString>%1</sparkle:shortVersionString>"
                               "<enclosure url=\"%3\" length=\"%4\" type=\"application/octet-stream\" "
                               "sparkle:edSignature=\"%5\"/></item>")
                    .arg(item.shortVersion, item.build, item.url, item.length, item.signature);
    return (text + QStringLiteral("</channel></rss>")).toUtf8();
}

// A server that answers every request with 200, no length, the given body, then closes; or, `unfinished`, sends
// only the body's first byte and then nothing more, keeping the connection open.
class NoLengthServer : public QTcpServer
{
public:
    explicit NoLengthServer(QByteArray body, bool unfinished = false)
        : m_body(std::move(body))
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this, unfinished] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, unfinished] {
                    const QByteArray request = socket->readAll();
                    ++requests;
                    socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
                    if (request.startsWith("HEAD")) {
                        socket->disconnectFromHost();
                    } else if (unfinished) {
                        socket->write(m_body.left(1));
                    } else {
                        socket->write(m_body);
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/App.dmg").arg(serverPort())); }
    int requests = 0;

private:
    QByteArray m_body;
};

} // namespace

namespace WebsitePublicationProbeTestsDetail {

// Keeps a check running by itself and hands its answer over when it has one.
QCoro::Task<void> answerOf(QCoro::Task<bool> checking, std::shared_ptr<std::optional<bool>> answer)
{
    *answer = co_await std::move(checking);
}

QCoro::Task<void> answerOf(QCoro::Task<PublicationAnswer> checking, std::shared_ptr<std::optional<bool>> answer)
{
    const PublicationAnswer answered = co_await std::move(checking);
    *answer = answered.live;
}

} // namespace WebsitePublicationProbeTestsDetail

namespace {

// The same answer, its body sent a byte every 2 seconds.
LoopbackHttpServer::Reply drippingReply(LoopbackHttpServer::Reply answer)
{
    answer.dripIntervalMs = 2000;
    return answer;
}

// The headers of a request that speak about caches: the check's requests carry none.
std::string cacheHeaders(const LoopbackHttpServer::Request &request)
{
    QByteArrayList found;
    for (const auto &[name, value] : request.headers) {
        if (name.compare("Cache-Control", Qt::CaseInsensitive) == 0 || name.compare("Pragma", Qt::CaseInsensitive) == 0)
            found.append(name + ": " + value);
    }
    return found.join("; ").toStdString();
}

// Moves a manual clock on and lets the coroutines it wakes run.
void advance(ManualClock &clock, double seconds)
{
    clock.advance(seconds);
    QCoreApplication::processEvents();
}

} // namespace

TEST(PublicationLiveCheck, FeedMustCarryExactlyTheReleaseItem)
{
    LoopbackHttpServer server;
    QNetworkAccessManager session;
    const QUrl download = server.url(QStringLiteral("/downloads/Notes.dmg"));
    server.setReply("HEAD", QStringLiteral("/downloads/Notes.dmg"), reply(200, {}, {{"Content-Length", "1000"}}));
    const QString url = download.toString();
    const struct
    {
        const char *what;
        QList<FeedItem> items;
        bool live;
    } cases[] = {
        {"matching item", {FeedItem {.url = url}}, true},
        {"only the previous release", {FeedItem {.shortVersion = "1.1.0", .build = "44", .url = url}}, false},
        {"two items of the build", {FeedItem {.url = url}, FeedItem {.url = url}}, false},
        {"length off by one", {FeedItem {.url = url, .length = "1001"}}, false},
        {"trailing slash", {FeedItem {.url = url + "/"}}, false},
        {"other scheme", {FeedItem {.url = QString(url).replace("http:", "https:")}}, false},
        {"other signature", {FeedItem {.url = url, .signature = "x"}}, false},
        {"other version", {FeedItem {.shortVersion = "1.2.1", .url = url}}, false},
        {"invalid build elsewhere", {FeedItem {.url = url}, FeedItem {.build = "abc", .url = url}}, false},
    };
    for (const auto &c : cases) {
        server.setReply("GET", QStringLiteral("/appcast.xml"), reply(200, feed(c.items)));
        const bool live = awaitTask(PublicationLiveCheck(&session).isPublicationLive(
            releaseFor(server.url(QStringLiteral("/appcast.xml")), download)));
        EXPECT_EQ(live, c.live) << c.what;
    }
    // A HEAD with the right length is enough: no range request.
    EXPECT_EQ(std::count_if(server.requests().begin(), server.requests().end(),
                  [](const auto &r) { return r.method == "GET" && r.path == QLatin1String("/downloads/Notes.dmg"); }),
        0);
    // No publication, a missing feed, a feed that is not UTF-8.
    ReleaseManifest local = releaseFor(server.url(QStringLiteral("/appcast.xml")), download);
    local.websitePublication.reset();
    EXPECT_FALSE(awaitTask(PublicationLiveCheck(&session).isPublicationLive(local)));
    EXPECT_FALSE(awaitTask(PublicationLiveCheck(&session).isPublicationLive(
        releaseFor(server.url(QStringLiteral("/missing.xml")), download))));
    server.setReply("GET", QStringLiteral("/latin1.xml"), reply(200, feed({FeedItem {.url = url}}) + "\xe9"));
    EXPECT_FALSE(awaitTask(PublicationLiveCheck(&session).isPublicationLive(
        releaseFor(server.url(QStringLiteral("/latin1.xml")), download))));
    // A feed past the 8 MB cap is not read whole: even a matching one counts as not live.
    server.setReply("GET", QStringLiteral("/huge.xml"),
        reply(200, feed({FeedItem {.url = url}}) + "<!--" + QByteArray(9 * 1024 * 1024, ' ') + "-->"));
    EXPECT_FALSE(awaitTask(PublicationLiveCheck(&session).isPublicationLive(
        releaseFor(server.url(QStringLiteral("/huge.xml")), download))));
    // The feed and the download are asked for as they are: no header about caches.
    for (const auto &request : server.requests())
        EXPECT_EQ(cacheHeaders(request), "") << request.method.constData() << " " << request.path.toStdString();
    EXPECT_GT(server.requestCount(QStringLiteral("/appcast.xml")), 0);
    EXPECT_GT(server.requestCount(QStringLiteral("/downloads/Notes.dmg")), 0);
}

TEST(PublicationLiveCheck, DownloadSizeFromHeadRangeOrBody)
{
    LoopbackHttpServer server;
    QNetworkAccessManager session;
    const auto rangeReply = [](QByteArray contentRange, int status = 206) {
        return reply(status, "x", {{"Content-Range", contentRange}});
    };
    const struct
    {
        const char *what;
        std::optional<LoopbackHttpServer::Reply> head;
        LoopbackHttpServer::Reply get;
        bool live;
    } cases[] = {
        {"head with the size", reply(200, {}, {{"Content-Length", "1000"}}), reply(404), true},
        {"head with another size", reply(200, {}, {{"Content-Length", "999"}}), rangeReply("bytes 0-0/1000"), false},
        {"head refused, range total", reply(405), rangeReply("bytes 0-0/1000"), true},
        {"head refused, range total unknown", reply(405), rangeReply("bytes 0-0/*"), false},
        {"head refused, range other total", reply(405), rangeReply("bytes 0-0/1001"), false},
        {"no head route, range without header", std::nullopt, reply(206, "x"), false},
        {"range ignored, length given", reply(405), reply(200, QByteArray(1000, 'a')), true},
        {"range refused", reply(405), reply(416), false},
    };
    int index = 0;
    for (const auto &c : cases) {
        const QString path = QStringLiteral("/dl/%1.dmg").arg(index++);
        if (c.head)
            server.setReply("HEAD", path, *c.head);
        server.setReply("GET", path, c.get);
        WebsitePublication publication;
        publication.downloadURL = server.url(path);
        publication.expectedSize = 1000;
        EXPECT_EQ(awaitTask(PublicationLiveCheck(&session).isDownloadLive(publication)), c.live) << c.what;
    }
    for (const auto &request : server.requests()) {
        if (request.method == "GET") {
            EXPECT_EQ(request.header("Range"), QByteArray("bytes=0-0"));
        }
        EXPECT_EQ(cacheHeaders(request), "") << request.method.constData() << " " << request.path.toStdString();
    }
}

// A host that does not serve Git LFS files serves the pointer Git LFS commits in place of the disk image or the feed:
// the check says where, so the record can say why it will never be live. A download of a pointer's size is read once
// more to tell; one of another size, or a small file that is no pointer, is just not live.
TEST(PublicationLiveCheck, AGitLfsPointerServedInPlaceOfTheFileIsToldApart)
{
    LoopbackHttpServer server;
    QNetworkAccessManager session;
    const QByteArray pointer = "version https://git-lfs.github.com/spec/v1\noid "
                               "sha256:4d7a214614ab2935c943f9e0ff69d22eadbb8f32b1258daaa5e2ca24d17e2393\nsize 1000\n";
    const auto length = [](qsizetype bytes) { return reply(200, {}, {{"Content-Length", QByteArray::number(bytes)}}); };
    const struct
    {
        const char *what;
        bool feedIsPointer;
        LoopbackHttpServer::Reply head;
        LoopbackHttpServer::Reply get;
        bool live;
        // Which address is said to serve a pointer: "feed", "download" or none.
        const char *pointerAt;
        // Whether the download is read once more.
        bool downloadRead;
    } cases[] = {
        {"the disk image's pointer", false, length(pointer.size()), reply(200, pointer), false, "download", true},
        {"a small file that is no pointer", false, length(pointer.size()), reply(200, QByteArray(pointer.size(), 'x')),
            false, nullptr, true},
        {"a larger file of another size", false, length(5000), reply(200, pointer), false, nullptr, false},
        {"the disk image itself", false, length(1000), reply(200, pointer), true, nullptr, false},
        {"the feed's pointer", true, length(1000), reply(200, pointer), false, "feed", false},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = QStringLiteral("/dl/%1.dmg").arg(index);
        const QString feedPath = QStringLiteral("/feed/%1.xml").arg(index++);
        const QUrl download = server.url(path);
        const QUrl feedURL = server.url(feedPath);
        server.setReply(
            "GET", feedPath, reply(200, c.feedIsPointer ? pointer : feed({FeedItem {.url = download.toString()}})));
        server.setReply("HEAD", path, c.head);
        server.setReply("GET", path, c.get);

        const PublicationAnswer answer = awaitTask(PublicationLiveCheck(&session).check(releaseFor(feedURL, download)));

        EXPECT_EQ(answer.live, c.live);
        const std::optional<QString> expected = !c.pointerAt ? std::nullopt
            : QByteArray(c.pointerAt) == "feed"              ? std::optional(feedURL.toString())
                                                             : std::optional(download.toString());
        EXPECT_EQ(answer.lfsPointerAt, expected);
        const bool read = std::any_of(server.requests().begin(), server.requests().end(),
            [&](const auto &r) { return r.method == "GET" && r.path == path && r.header("Range").isEmpty(); });
        EXPECT_EQ(read, c.downloadRead);
    }
}

TEST(PublicationLiveCheck, BodyWithoutLengthIsCounted)
{
    QNetworkAccessManager session;
    const struct
    {
        int bytes;
        bool live;
    } cases[] = {{1000, true}, {999, false}, {5000, false}};
    for (const auto &c : cases) {
        NoLengthServer server(QByteArray(c.bytes, 'z'));
        WebsitePublication publication;
        publication.downloadURL = server.url();
        publication.expectedSize = 1000;
        EXPECT_EQ(awaitTask(PublicationLiveCheck(&session).isDownloadLive(publication)), c.live) << c.bytes;
    }
}

// A server that refuses HEAD and answers the range request with a body that never ends: the headers decide at
// once, with no time passing on the check's clock, and the body is not waited for.
TEST(PublicationLiveCheck, TheRangeAnswersHeadersDecideWithoutItsBody)
{
    LoopbackHttpServer server;
    QNetworkAccessManager session;
    auto clock = std::make_shared<ManualClock>();
    // The first byte at once, the next one an hour later.
    const auto endless = [](LoopbackHttpServer::Reply answer) {
        answer.dripIntervalMs = 3600 * 1000;
        return answer;
    };
    const struct
    {
        const char *what;
        LoopbackHttpServer::Reply get;
        bool live;
    } cases[] = {
        {"range ignored, the whole image announced", endless(reply(200, QByteArray(1000, 'a'))), true},
        {"range ignored, another size announced", endless(reply(200, QByteArray(999, 'a'))), false},
        {"range answered, the total given",
            endless(reply(206, QByteArray(64, 'a'), {{"Content-Range", "bytes 0-0/1000"}})), true},
        {"range answered, another total",
            endless(reply(206, QByteArray(64, 'a'), {{"Content-Range", "bytes 0-0/1001"}})), false},
        {"not found, with an endless page", endless(reply(404, QByteArray(5000, 'x'))), false},
    };
    int index = 0;
    for (const auto &c : cases) {
        const QString path = QStringLiteral("/dl/%1.dmg").arg(index++);
        server.setReply("HEAD", path, reply(405));
        server.setReply("GET", path, c.get);
        WebsitePublication publication;
        publication.downloadURL = server.url(path);
        publication.expectedSize = 1000;
        // The clock never moves: no limit ends these requests.
        EXPECT_EQ(awaitTask(PublicationLiveCheck(&session, clock).isDownloadLive(publication)), c.live)
            << c.what;
    }
}

// A server that drips its answer a byte every 2 seconds: each request of the check ends 10 seconds after it
// began, as counted on the clock, however long the server would go on; so does the counting of a download body
// whose headers carry no size.
TEST(PublicationLiveCheck, EachRequestEndsAtItsLimitHoweverSlowlyTheServerSends)
{
    LoopbackHttpServer server;
    NoLengthServer unfinishedBody(QByteArray(1000, 'z'), true);
    QNetworkAccessManager session;
    auto clock = std::make_shared<ManualClock>();
    const QUrl download = server.url(QStringLiteral("/App.dmg"));
    server.setReply("GET", QStringLiteral("/appcast.xml"),
        drippingReply(reply(200, feed({FeedItem {.url = download.toString()}}))));
    const PublicationLiveCheck check(&session, clock);
    WebsitePublication body;
    body.downloadURL = unfinishedBody.url();
    body.expectedSize = 1000;
    const struct
    {
        const char *what;
        std::function<QCoro::Task<bool>()> start;
        // The slow request has begun, and with it its limit.
        std::function<bool()> begun;
    } cases[] = {
        {"the feed",
            [&] { return check.isPublicationLive(releaseFor(server.url(QStringLiteral("/appcast.xml")), download)); },
            [&] { return server.requestCount(QStringLiteral("/appcast.xml")) > 0; }},
        {"the body of a download whose headers carry no size", [&] { return check.isDownloadLive(body); },
            [&] { return unfinishedBody.requests == 2; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto answer = std::make_shared<std::optional<bool>>();
        auto checking = WebsitePublicationProbeTestsDetail::answerOf(c.start(), answer);
        ASSERT_TRUE(waitUntil([&] { return c.begun() && clock->sleeperCount() > 0; }));
        EXPECT_FALSE(answer->has_value());
        clock->advance(PublicationLiveCheck::requestTimeout.count());
        ASSERT_TRUE(waitUntil([&] { return answer->has_value(); }));
        EXPECT_FALSE(**answer);
    }
}

// Stop ends a check under way, whichever of its requests waits on a slow server: the probe answers false at
// once, with no limit passed (the clock never moves), and its slot is free again.
TEST(WebsitePublicationProbeStop, StopEndsTheRequestUnderWay)
{
    LoopbackHttpServer server;
    QNetworkAccessManager session;
    auto clock = std::make_shared<ManualClock>();
    const QUrl download = server.url(QStringLiteral("/App.dmg"));
    const QByteArray items = feed({FeedItem {.url = download.toString()}});
    LoopbackHttpServer::Reply silent;
    silent.hold = true;
    const struct
    {
        const char *what;
        LoopbackHttpServer::Reply feedReply;
        LoopbackHttpServer::Reply headReply;
        LoopbackHttpServer::Reply rangeReply;
        QByteArray waitingMethod;
        QString waitingPath;
    } cases[] = {
        {"the feed", drippingReply(reply(200, items)), reply(405), reply(404), "GET", QStringLiteral("/appcast.xml")},
        {"the size", reply(200, items), silent, reply(404), "HEAD", QStringLiteral("/App.dmg")},
        {"the one-byte download", reply(200, items), reply(405), silent, "GET", QStringLiteral("/App.dmg")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        server.setReply("GET", QStringLiteral("/appcast.xml"), c.feedReply);
        server.setReply("HEAD", QStringLiteral("/App.dmg"), c.headReply);
        server.setReply("GET", QStringLiteral("/App.dmg"), c.rangeReply);
        const auto waiting = [&] {
            return std::count_if(server.requests().begin(), server.requests().end(),
                [&](const LoopbackHttpServer::Request &request) {
                    return request.method == c.waitingMethod && request.path == c.waitingPath;
                });
        };
        const auto before = waiting();
        const PublicationLiveCheck check(&session, clock);
        WebsitePublicationProbe probe(
            [&check](ReleaseManifest manifest, CancellationToken cancel) {
                return check.check(std::move(manifest), std::move(cancel));
            },
            clock);
        CancellationSource stop;
        auto answer = std::make_shared<std::optional<bool>>();
        auto checking = WebsitePublicationProbeTestsDetail::answerOf(
            probe.check(releaseFor(server.url(QStringLiteral("/appcast.xml")), download), stop.token()), answer);
        ASSERT_TRUE(waitUntil([&] { return waiting() > before; }));
        stop.cancel();
        ASSERT_TRUE(waitUntil([&] { return answer->has_value(); }));
        EXPECT_FALSE(**answer);
        EXPECT_EQ(probe.active(), 0);
    }
}

TEST(WebsitePublicationProbeLimit, ThreeAtOnceAndTheFourthOnItsNextTest)
{
    auto clock = std::make_shared<ManualClock>();
    std::vector<std::shared_ptr<ManualClock>> gates;
    int started = 0;
    WebsitePublicationProbe probe(
        [&](ReleaseManifest, CancellationToken) -> QCoro::Task<PublicationAnswer> {
            auto gate = gates.at(started++);
            auto opened = gate->sleep(std::chrono::seconds(1));
            co_await opened;
            co_return true;
        },
        clock);
    for (int i = 0; i < 5; ++i)
        gates.push_back(std::make_shared<ManualClock>());
    std::vector<QCoro::Task<PublicationAnswer>> checks;
    for (int i = 0; i < 4; ++i)
        checks.push_back(probe.check(ReleaseManifest()));
    EXPECT_EQ(started, 3);
    EXPECT_EQ(probe.active(), 3);
    EXPECT_EQ(clock->sleeperCount(), 1);

    advance(*gates[0], 1);
    EXPECT_TRUE(checks[0].isReady());
    EXPECT_EQ(probe.active(), 2);
    EXPECT_EQ(started, 3);
    advance(*clock, 0.1);
    EXPECT_EQ(started, 4);
    EXPECT_EQ(probe.active(), 3);

    // A waiting caller that is cancelled gets false without a check.
    CancellationSource cancel;
    auto cancelled = probe.check(ReleaseManifest(), cancel.token());
    cancel.cancel();
    EXPECT_FALSE(awaitTask(std::move(cancelled)).live);
    EXPECT_EQ(started, 4);

    for (int i = 1; i < 4; ++i)
        advance(*gates[i], 1);
    for (auto &check : checks)
        EXPECT_TRUE(awaitTask(std::move(check)).live);
    EXPECT_EQ(probe.active(), 0);

    // Cancelled before a free slot is even looked for.
    CancellationSource early;
    early.cancel();
    EXPECT_FALSE(awaitTask(probe.check(ReleaseManifest(), early.token())).live);
    EXPECT_EQ(started, 4);
}
