#include "AwaitTask.h"
#include "GitSandbox.h"
#include "LoopbackHttpServer.h"
#include "QtPrinters.h"
#include "updates/FeedDownload.h"
#include "updates/ReleaseFeedValidator.h"

#include <QNetworkAccessManager>
#include <gtest/gtest.h>

namespace {

QByteArray feed(const QStringList &builds)
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<rss xmlns:sparkle=\"s\"><channel><title>Notes</title>";
    for (const QString &build : builds)
        text += "<item><sparkle:version>" + build.toUtf8() + "</sparkle:version></item>";
    return text + "</channel></rss>";
}

LoopbackHttpServer::Reply reply(int status, QByteArray body = {})
{
    LoopbackHttpServer::Reply result;
    result.status = status;
    result.body = std::move(body);
    return result;
}

class PublishedFeeds : public ::testing::Test
{
protected:
    GitSandbox sandbox;
    LoopbackHttpServer server;
    QNetworkAccessManager session;
    ReleaseFeedValidator validator {ProcessRunner(), sandbox.home()};
    ProjectProfile profile;
    QString website;
    QString publisher; // another clone that pushes to the publishing branch

    void SetUp() override
    {
        website = sandbox.makeRepositoryWithOrigin(QStringLiteral("site"));
        publisher = sandbox.path(QStringLiteral("publisher"));
        sandbox.git(sandbox.path(QString()),
            {QStringLiteral("clone"), QStringLiteral("-q"), sandbox.path(QStringLiteral("site-origin.git")),
                publisher});
        profile = ProjectProfile::forNewApp(
            QStringLiteral("Notes"), QStringLiteral("org.example.notes"), sandbox.path(QStringLiteral("out")));
        profile.sparkle.appcastPath = website + QStringLiteral("/downloads/appcast.xml");
        profile.sparkle.downloadURLPattern = pattern(QStringLiteral("/downloads/{dmg}"));
        profile.webDeploy.websiteRepoPath = website;
        profile.webDeploy.gitCommitAndPush = true;
        sandbox.logGitCalls();
    }
    void publish(const QByteArray &content, const QString &file = QStringLiteral("downloads/appcast.xml"))
    {
        sandbox.commit(publisher, QStringLiteral("publish"), file, content);
        sandbox.git(publisher,
            {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    }
    // The placeholders as typed, not percent-encoded as an address would carry them.
    QString pattern(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(server.port()) + path;
    }
    QStringList published() { return awaitTask(validator.publishedFeeds(profile, &session)); }
    QString failure()
    {
        try {
            published();
        } catch (const VellportError &error) {
            return error.message();
        }
        return QStringLiteral("(no failure)");
    }
};

TEST_F(PublishedFeeds, TheCommittedFeedIsReadFromTheRemoteBranchWithoutTouchingTheWorkingCopy)
{
    publish(feed({QStringLiteral("41")}));
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, feed({QStringLiteral("40")})));
    const QString head = sandbox.git(website, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});

    const QStringList feeds = published();
    ASSERT_EQ(feeds.size(), 2);
    EXPECT_EQ(feeds[0].toUtf8(), feed({QStringLiteral("41")}));
    EXPECT_EQ(feeds[1].toUtf8(), feed({QStringLiteral("40")}));
    EXPECT_EQ(ReleaseFeedValidator::nextAllowedBuild(feeds), 42);

    QList<QStringList> calls = sandbox.gitCalls();
    for (QStringList &call : calls)
        call.removeFirst(); // the folder, always the website
    EXPECT_EQ(calls,
        QList<QStringList>({{QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")},
            {QStringLiteral("fetch"), QStringLiteral("--no-tags"), QStringLiteral("--filter=blob:none"),
                QStringLiteral("origin"), QStringLiteral("main")},
            {QStringLiteral("show"), QStringLiteral("FETCH_HEAD:downloads/appcast.xml")}}));
    EXPECT_EQ(sandbox.git(website, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), head);
    EXPECT_FALSE(QFileInfo::exists(website + QStringLiteral("/downloads/appcast.xml")));

    const LoopbackHttpServer::Request &request = server.requests().back();
    EXPECT_EQ(request.method, QByteArray("GET"));
    EXPECT_EQ(request.header("Cache-Control"), QByteArray("no-cache"));
}

TEST_F(PublishedFeeds, MissingFeedsOnEitherSide)
{
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(404));
    EXPECT_EQ(published(), QStringList());

    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, feed({QStringLiteral("3")})));
    EXPECT_EQ(failure(),
        QStringLiteral("The publishing branch is missing the existing live update feed. Restore it before releasing."));

    publish(feed({}));
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(404));
    EXPECT_EQ(published(), QStringList {QString::fromUtf8(feed({}))});

    publish(feed({QStringLiteral("3")}));
    EXPECT_EQ(
        failure(), QStringLiteral("The published update feed is unavailable (404). Restore it before releasing."));

    for (const int status : {500, 403}) {
        server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(status, "x"));
        EXPECT_EQ(failure(), QStringLiteral("The live update feed could not be checked. Retry before releasing."))
            << status;
    }
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, "\xff\xfe not text"));
    EXPECT_EQ(failure(), QStringLiteral("The live update feed could not be checked. Retry before releasing."));
}

TEST_F(PublishedFeeds, SettingsAreCheckedBeforeAnyGitOrNetwork)
{
    profile.sparkle.appcastPath.clear();
    profile.webDeploy.websiteRepoPath = sandbox.path(QStringLiteral("nowhere"));
    EXPECT_EQ(published(), QStringList());
    profile.sparkle.appcastPath = QStringLiteral("x");
    profile.webDeploy.gitCommitAndPush = false;
    EXPECT_EQ(failure(),
        QStringLiteral("In Distribution, create or link a website repository and enable publishing before releasing "
                       "Sparkle updates."));
    profile.webDeploy.gitCommitAndPush = true;
    profile.webDeploy.websiteRepoPath.clear();
    EXPECT_EQ(failure(),
        QStringLiteral("In Distribution, create or link a website repository and enable publishing before releasing "
                       "Sparkle updates."));
    EXPECT_TRUE(sandbox.gitCalls().isEmpty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(PublishedFeeds, RepositoryAndBranchProblems)
{
    QDir().mkpath(website + QStringLiteral("/downloads"));
    profile.webDeploy.websiteRepoPath = website + QStringLiteral("/downloads");
    EXPECT_EQ(failure(),
        QStringLiteral("Choose the website repository’s root folder in Distribution. The selected folder does not "
                       "match its Git root."));
    profile.webDeploy.websiteRepoPath = website;

    for (const char *branch : {"--upload-pack=touch /tmp/owned", "main:main", "-x"}) {
        profile.webDeploy.gitBranch = QString::fromLatin1(branch);
        EXPECT_TRUE(failure().startsWith(QStringLiteral("The publishing branch name"))) << branch;
    }
    for (const QStringList &call : sandbox.gitCalls())
        EXPECT_NE(call.value(1), QStringLiteral("fetch"));

    profile.webDeploy.gitBranch = QStringLiteral("gh-pages");
    EXPECT_TRUE(failure().startsWith(
        QStringLiteral("Could not check the website publishing branch: fatal: couldn't find remote ref gh-pages")))
        << failure().toStdString();

    // An empty setting means "main"; surrounding spaces are not part of the name.
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(404));
    for (const char *branch : {"", " main "}) {
        profile.webDeploy.gitBranch = QString::fromLatin1(branch);
        EXPECT_EQ(published(), QStringList()) << branch;
        EXPECT_EQ(sandbox.gitCalls().last().value(1), QStringLiteral("ls-tree"));
    }
}

TEST_F(PublishedFeeds, TheFeedLiesInTheConfiguredDownloadsFolder)
{
    publish(feed({QStringLiteral("8")}), QStringLiteral("public/dl/appcast.xml"));
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, feed({QStringLiteral("8")})));
    profile.webDeploy.downloadsRelativePath = QStringLiteral("public/dl/");
    EXPECT_EQ(published().size(), 2);
    EXPECT_TRUE(sandbox.gitCalls().last().contains(QStringLiteral("FETCH_HEAD:public/dl/appcast.xml")));
}

TEST_F(PublishedFeeds, TheLiveFeedAddressAndItsSize)
{
    publish(feed({}));
    profile.sparkle.downloadURLPattern = QStringLiteral("ftp://files.example.org/{dmg}");
    EXPECT_EQ(failure(), QStringLiteral("Configure a valid public Sparkle feed URL before releasing."));

    // The address is the pattern with the app's name and the feed's file name filled in.
    profile.sparkle.downloadURLPattern = pattern(QStringLiteral("/{app}/{dmg}"));
    server.setReply("GET", QStringLiteral("/Notes/appcast.xml"), reply(200, feed({})));
    EXPECT_EQ(published().size(), 2);

    // A feed larger than any feed may be is refused, however the server sends it.
    QByteArray huge = feed({});
    huge.insert(huge.indexOf("</channel>"), QByteArray(FeedDownload::maximumSize, ' '));
    server.setReply("GET", QStringLiteral("/Notes/appcast.xml"), reply(200, huge));
    EXPECT_EQ(failure(),
        QStringLiteral("The update feed at %1 is larger than 8 MB.")
            .arg(server.url(QStringLiteral("/Notes/appcast.xml")).toDisplayString()));

    // No server at all: the transport's failure is the answer.
    profile.sparkle.downloadURLPattern = QStringLiteral("http://127.0.0.1:1/{dmg}");
    EXPECT_FALSE(failure().isEmpty());
}

} // namespace
