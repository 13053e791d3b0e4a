#include "AwaitTask.h"
#include "GitSandbox.h"
#include "LoopbackHttpProxy.h"
#include "LoopbackHttpServer.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "ToolTestSupport.h"
#include "WaitUntil.h"
#include "foundation/ManualClock.h"
#include "tools/WebsiteRemote.h"
#include "updates/FeedDownload.h"
#include "updates/PublishingBranchFetch.h"
#include "updates/ReleaseFeedValidator.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// What a request that runs on by itself ended with.
struct PublishedFeedsOutcome
{
    bool done = false;
    std::exception_ptr failure;
};

namespace PublishedFeedsTestsDetail {

QCoro::Task<void> collect(QCoro::Task<QStringList> reading, std::shared_ptr<PublishedFeedsOutcome> outcome)
{
    try {
        co_await std::move(reading);
    } catch (...) {
        outcome->failure = std::current_exception();
    }
    outcome->done = true;
}

} // namespace PublishedFeedsTestsDetail

namespace {

QByteArray feed(const QStringList &builds)
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<rss xmlns:sparkle=\"s\"><channel><title>Notes</title>";
    for (const QString &build : builds)
        text += "<item><sparkle:version>" + build.toUtf8() + "</sparkle:version></item>";
    return text + "</channel></rss>";
}

// The git command of a logged call: its first argument after the options that say where and how git reads.
QString commandOf(const QStringList &call)
{
    for (qsizetype i = 1; i < call.size(); ++i) {
        const QString &argument = call[i];
        if (argument == QLatin1String("-c"))
            ++i;
        else if (!argument.startsWith(QLatin1String("--git-dir="))
            && !argument.startsWith(QLatin1String("--work-tree=")) && argument != QLatin1String("--literal-pathspecs"))
            return argument;
    }
    return QString();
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
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ReleaseFeedValidator validator {ProcessRunner(), sandbox.home(), clock};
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
        // The private repositories of the fetches go here, where a test can see what is left.
        QDir().mkpath(temporary());
        sandbox.setVariable("TMPDIR", temporary().toUtf8());
        // Signed out of GitHub at once: each check sets up no credential helper and waits for no tool to start.
        const QString signedOut = sandbox.writeScript(QStringLiteral("signed-out-bin/gh"), "exit 1");
        sandbox.setVariable("VELLPORT_TOOL_SEARCH_PATH",
            (QFileInfo(signedOut).absolutePath() + QLatin1Char(':') + ProcessRunner::searchPathPrefix()).toUtf8());
        sandbox.logGitCalls();
    }
    QString temporary() const { return sandbox.path(QStringLiteral("tmp")); }
    void publish(const QByteArray &content, const QString &file = QStringLiteral("downloads/appcast.xml"))
    {
        sandbox.commit(publisher, QStringLiteral("publish"), file, content);
        sandbox.git(publisher,
            {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    }
    // Publishes a branch whose only entry on a release's way is a symbolic link at `link` to `target`.
    void publishOnlyLink(const QString &link, const QString &target)
    {
        sandbox.git(publisher,
            {QStringLiteral("rm"), QStringLiteral("-rq"), QStringLiteral("--ignore-unmatch"), QStringLiteral("--"),
                QStringLiteral("downloads"), QStringLiteral("public"), QStringLiteral("index.html"),
                QStringLiteral("Downloads"), QStringLiteral("PUBLIC"), QStringLiteral("T\u00E9l\u00E9chargements"),
                QStringLiteral("Te\u0301le\u0301chargements")});
        const QString path = publisher + QLatin1Char('/') + link;
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(QFile::link(target, path));
        sandbox.git(publisher, {QStringLiteral("add"), QStringLiteral("-A")});
        sandbox.git(publisher, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("link")});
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

    // Every command runs in the website folder but the listing of what every repository reads, which runs outside
    // any; the fetch and the reads go to a private repository, where the origin is reached as a stand-in remote.
    const QString newest = sandbox.git(publisher, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    const QString feedObject
        = sandbox.git(publisher, {QStringLiteral("rev-parse"), QStringLiteral("HEAD:downloads/appcast.xml")}).trimmed();
    QList<QStringList> calls = sandbox.gitCalls();
    const QString privateRepository = QStringLiteral("--git-dir=") + temporary() + QStringLiteral("/Vellport-Fetch-");
    const QStringList listing {QStringLiteral("config"), QStringLiteral("--list"), QStringLiteral("--show-scope"),
        QStringLiteral("--show-origin"), QStringLiteral("-z")};
    // The ignore rules are read with the website's git folder in a scratch work tree of their own.
    const QString scratch = temporary() + QStringLiteral("/Vellport-Ignore-");
    for (QStringList &call : calls) {
        const QString folder = call.takeFirst();
        if (call.contains(QStringLiteral("check-ignore"))) {
            EXPECT_TRUE(folder.startsWith(scratch)) << folder.toStdString();
            EXPECT_TRUE(call.contains(QStringLiteral("--work-tree=") + folder)) << call.join(' ').toStdString();
            call.replace(
                call.indexOf(QStringLiteral("--work-tree=") + folder), QStringLiteral("--work-tree=<scratch>"));
        } else {
            EXPECT_EQ(folder, call == listing && folder != website ? temporary() : website)
                << call.join(' ').toStdString();
        }
        if (call.first().startsWith(privateRepository))
            call.first() = QStringLiteral("--git-dir=<private>");
    }
    const QList<QStringList> inOrder {{QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")},
        // The credential helper's check that the folder is a repository and lacks the helper, before its settings
        // are read.
        {QStringLiteral("rev-parse"), QStringLiteral("--git-dir")},
        {QStringLiteral("config"), QStringLiteral("--local"), QStringLiteral("--fixed-value"),
            QStringLiteral("--get-all"), QStringLiteral("credential.https://github.com.helper"),
            QStringLiteral("!gh auth git-credential")}};
    EXPECT_EQ(calls.mid(0, 1), inOrder.mid(0, 1));
    QList<QStringList> expected = inOrder
        + QList<QStringList>({// git's word on the branch's name, before it is fetched.
            {QStringLiteral("check-ref-format"), QStringLiteral("--branch"), QStringLiteral("main")},
            {QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"), QStringLiteral("--git-path"),
                QStringLiteral("objects"), QStringLiteral("--show-object-format")},
            // Where the folder fetches and pushes, and what it reads beside what every repository reads.
            {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")},
            {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("--push"), QStringLiteral("--all"),
                QStringLiteral("origin")},
            listing, listing,
            {QStringLiteral("--git-dir=<private>"), QStringLiteral("fetch"), QStringLiteral("--no-tags"),
                QStringLiteral("--no-write-fetch-head"), QStringLiteral("--filter=blob:none"),
                QStringLiteral("vellport-website-1"), QStringLiteral("+refs/heads/main:refs/vellport/1")},
            {QStringLiteral("--git-dir=<private>"), QStringLiteral("rev-parse"),
                QStringLiteral("refs/vellport/1^{commit}")},
            {QStringLiteral("--git-dir=<private>"), QStringLiteral("config"), QStringLiteral("--type=bool"),
                QStringLiteral("--get"), QStringLiteral("core.ignorecase")},
            {QStringLiteral("--git-dir=<private>"), QStringLiteral("ls-tree"), QStringLiteral("-z"),
                QStringLiteral("--full-tree"), newest},
            {QStringLiteral("--git-dir=<private>"), QStringLiteral("--literal-pathspecs"), QStringLiteral("ls-tree"),
                QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("-z"), QStringLiteral("--full-tree"), newest,
                QStringLiteral("--"), QStringLiteral("downloads")},
            // The ignore rules on the way to the files the release adds, whose contents are brought first, and git's
            // verdict on those the branch lacks.
            {QStringLiteral("--git-dir=<private>"), QStringLiteral("--literal-pathspecs"), QStringLiteral("ls-tree"),
                QStringLiteral("-z"), newest, QStringLiteral("--"), QStringLiteral(".gitignore"),
                QStringLiteral("downloads/.gitignore")},
            {QStringLiteral("--git-dir=<private>"), QStringLiteral("--literal-pathspecs"), QStringLiteral("ls-tree"),
                QStringLiteral("-z"), QStringLiteral("--full-tree"), newest, QStringLiteral("--"),
                QStringLiteral("downloads/Notes.dmg"), QStringLiteral("downloads/Notes.md"),
                QStringLiteral("downloads/icon.png"), QStringLiteral("downloads/appcast.xml"),
                QStringLiteral(".gitignore"), QStringLiteral("downloads/.gitignore")},
            {QStringLiteral("-c"), QStringLiteral("core.quotePath=false"),
                QStringLiteral("--git-dir=") + website + QStringLiteral("/.git"),
                QStringLiteral("--work-tree=<scratch>"), QStringLiteral("check-ignore"), QStringLiteral("-v"),
                QStringLiteral("--no-index"), QStringLiteral("--"), QStringLiteral("downloads/Notes.dmg"),
                QStringLiteral("downloads/Notes.md"), QStringLiteral("downloads/icon.png")},
            // Whether the release would keep the feed or the notes with Git LFS: the branch's attributes files on
            // their way, the folder's own, and git's answer over the branch's tree.
            {QStringLiteral("--git-dir=<private>"), QStringLiteral("--literal-pathspecs"), QStringLiteral("ls-tree"),
                QStringLiteral("-z"), newest, QStringLiteral("--"), QStringLiteral(".gitattributes"),
                QStringLiteral("downloads/.gitattributes")},
            {QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"), QStringLiteral("--git-path"),
                QStringLiteral("info/attributes")},
            {QStringLiteral("--git-dir=<private>"), QStringLiteral("read-tree"), newest},
            {QStringLiteral("--git-dir=<private>"), QStringLiteral("check-attr"), QStringLiteral("-z"),
                QStringLiteral("--cached"), QStringLiteral("filter"), QStringLiteral("--"),
                QStringLiteral("downloads/appcast.xml"), QStringLiteral("downloads/Notes.md")},
            // The feed the release goes on top of, read while a push to where the folder pushes is tried: its
            // content, which came with the branch (this origin filters nothing), is looked for first.
            {QStringLiteral("--git-dir=<private>"), QStringLiteral("--literal-pathspecs"), QStringLiteral("ls-tree"),
                QStringLiteral("-z"), newest, QStringLiteral("--"), QStringLiteral("downloads/appcast.xml")},
            {QStringLiteral("--git-dir=<private>"), QStringLiteral("cat-file"), QStringLiteral("-e"), feedObject},
            {QStringLiteral("--git-dir=<private>"), QStringLiteral("show"),
                newest + QStringLiteral(":downloads/appcast.xml")},
            {QStringLiteral("--git-dir=<private>"), QStringLiteral("push"), QStringLiteral("--dry-run"),
                QStringLiteral("--no-verify"), QStringLiteral("vellport-website-1"),
                newest + QStringLiteral(":refs/heads/main")}});
    std::sort(calls.begin(), calls.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(QDir(temporary()).isEmpty());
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

// A feed still on the placeholder address of the default download patterns (the reserved domain or a name under it,
// in any case, with a trailing dot or without a scheme) is refused before git or the network is asked, with a sentence
// that names the address and says where the site's address is set: asking would ask someone else's site, or nobody. A
// name that only looks like it is asked as any other, and an app without a feed has nothing to refuse.
TEST_F(PublishedFeeds, APlaceholderFeedAddressIsRefusedBeforeAnyGitOrNetwork)
{
    publish(feed({QStringLiteral("3")}));
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, feed({QStringLiteral("3")})));
    // Every request goes through the proxy, which carries it to the loopback site whatever its host.
    LoopbackHttpProxy proxy(server.port());
    const ProxyEnvironment carried(proxy.address());
    const qsizetype gitCallsBefore = sandbox.gitCalls().size();
    const struct
    {
        QString pattern;
        QString address;
    } placeholders[] = {
        {kDefaultDownloadURLPattern, QStringLiteral("https://example.com/downloads/appcast.xml")},
        {QStringLiteral("https://Downloads.EXAMPLE.com/{app}/{dmg}"),
            QStringLiteral("https://Downloads.EXAMPLE.com/Notes/appcast.xml")},
        // The same host written with its trailing dot, and an address without a scheme.
        {QStringLiteral("https://example.com./downloads/{dmg}"),
            QStringLiteral("https://example.com./downloads/appcast.xml")},
        {QStringLiteral("example.com/downloads/{dmg}"), QStringLiteral("example.com/downloads/appcast.xml")},
    };
    for (const auto &placeholder : placeholders) {
        SCOPED_TRACE(placeholder.pattern.toStdString());
        profile.sparkle.downloadURLPattern = placeholder.pattern;
        const QString sentence = QStringLiteral("The update feed still has the placeholder address %1. Enter your "
                                                "site's address as the Live Site URL under Publishing details in "
                                                "Distribution, then press the sync button beside it.")
                                     .arg(placeholder.address);
        EXPECT_EQ(ReleaseFeedValidator::placeholderFeedRefusal(profile), sentence);
        EXPECT_EQ(failure(), sentence);
    }
    EXPECT_EQ(sandbox.gitCalls().size(), gitCallsBefore);
    EXPECT_EQ(proxy.connectionCount(), 0);

    profile.sparkle.downloadURLPattern = QStringLiteral("http://myexample.com/downloads/{dmg}");
    EXPECT_FALSE(ReleaseFeedValidator::placeholderFeedRefusal(profile));
    profile.sparkle.downloadURLPattern = QStringLiteral("http://example.community/downloads/{dmg}");
    EXPECT_FALSE(ReleaseFeedValidator::placeholderFeedRefusal(profile));
    EXPECT_EQ(published().size(), 2);
    EXPECT_GE(proxy.connectionCount(), 1);

    profile.sparkle.downloadURLPattern = kDefaultDownloadURLPattern;
    profile.sparkle.appcastPath.clear();
    EXPECT_FALSE(ReleaseFeedValidator::placeholderFeedRefusal(profile));
    EXPECT_EQ(published(), QStringList());
}

TEST_F(PublishedFeeds, RepositoryAndBranchProblems)
{
    QDir().mkpath(website + QStringLiteral("/downloads"));
    profile.webDeploy.websiteRepoPath = website + QStringLiteral("/downloads");
    EXPECT_EQ(failure(),
        QStringLiteral("Choose the website repository’s root folder in Distribution. The selected folder does not "
                       "match its Git root."));
    profile.webDeploy.websiteRepoPath = website;

    // git's own rule for a branch name, and never an option or a forced refspec.
    for (const char *branch : {"--upload-pack=touch /tmp/owned", "main:main", "-x", "+main", "a..b", "x@{1}", "@{-1}",
             "a.lock", ".hidden", "a/.b", "a b", "a~1", "a^", "a?", "a*", "a[", "a\\b", "a.", "/a", "a/"}) {
        profile.webDeploy.gitBranch = QString::fromLatin1(branch);
        EXPECT_TRUE(failure().startsWith(QStringLiteral("The publishing branch name"))) << branch;
    }
    for (const QStringList &call : sandbox.gitCalls())
        EXPECT_NE(commandOf(call), QStringLiteral("fetch"));

    profile.webDeploy.gitBranch = QStringLiteral("gh-pages");
    EXPECT_TRUE(failure().startsWith(
        QStringLiteral("Could not check the website publishing branch: fatal: couldn't find remote ref refs/heads/gh-pages")))
        << failure().toStdString();

    // An empty setting means "main"; surrounding spaces are not part of the name.
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(404));
    for (const char *branch : {"", " main "}) {
        profile.webDeploy.gitBranch = QString::fromLatin1(branch);
        const qsizetype before = sandbox.gitCalls().size();
        EXPECT_EQ(published(), QStringList()) << branch;
        EXPECT_TRUE(sandbox.gitCalls().mid(before).contains(
            QStringList {website, QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")}));
        bool fetchedMain = false;
        for (const QStringList &call : sandbox.gitCalls().mid(before))
            fetchedMain = fetchedMain || call.contains(QStringLiteral("+refs/heads/main:refs/vellport/1"));
        EXPECT_TRUE(fetchedMain) << branch;
    }

    // A folder without an origin is told how to give it one.
    sandbox.git(website, {QStringLiteral("remote"), QStringLiteral("remove"), QStringLiteral("origin")});
    EXPECT_EQ(failure(),
        QStringLiteral("Could not check the website publishing branch: the website repository has no origin remote. In "
                       "the website folder, add the address it publishes to as its origin (git remote add origin "
                       "<address>), then try again."));
}

TEST_F(PublishedFeeds, TheFeedLiesInTheConfiguredDownloadsFolder)
{
    publish(feed({QStringLiteral("8")}), QStringLiteral("public/dl/appcast.xml"));
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, feed({QStringLiteral("8")})));
    profile.webDeploy.downloadsRelativePath = QStringLiteral("public/dl/");
    EXPECT_EQ(published().size(), 2);
    const QString newest = sandbox.git(publisher, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    bool read = false;
    for (const QStringList &call : sandbox.gitCalls())
        read = read || call.contains(newest + QStringLiteral(":public/dl/appcast.xml"));
    EXPECT_TRUE(read);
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

    // No server at all: the sentence names the address and the transport's reason.
    profile.sparkle.downloadURLPattern = QStringLiteral("http://127.0.0.1:1/{dmg}");
    EXPECT_EQ(failure(),
        QStringLiteral("The live update feed at http://127.0.0.1:1/appcast.xml could not be reached (Connection "
                       "refused). Retry before releasing."));
}

// Through a proxy (http_proxy, HTTPS_PROXY), a failure to reach it names the proxy, not the site, which the proxy
// answers for: a proxy at a closed port, and one that stops after it carried a check.
TEST_F(PublishedFeeds, AProxyThatCannotBeReachedIsNamedInPlaceOfTheSite)
{
    publish(feed({QStringLiteral("3")}));
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, feed({QStringLiteral("3")})));
    // A name no resolver knows: only the proxy can carry the request, and Qt sends no loopback address through one.
    profile.sparkle.downloadURLPattern = QStringLiteral("http://downloads.vellport.test/downloads/{dmg}");
    const QString live = QStringLiteral("http://downloads.vellport.test/downloads/appcast.xml");
    const auto throughProxy = [&](const QByteArray &proxy, const QString &reason) {
        return QStringLiteral(
            "The live update feed at %1 could not be reached: the proxy %2 could not be reached (%3). "
            "Check the proxy, then retry before releasing.")
            .arg(live, QString::fromUtf8(proxy), reason);
    };

    LoopbackHttpProxy proxy(server.port());
    {
        const ProxyEnvironment carried(proxy.address());
        EXPECT_EQ(published().size(), 2);
        EXPECT_GE(proxy.connectionCount(), 1);

        proxy.stop();
        EXPECT_EQ(failure(), throughProxy(proxy.address(), QStringLiteral("Connection refused")));
    }
    const QByteArray closed = "http://127.0.0.1:" + QByteArray::number(LoopbackHttpProxy::closedPort());
    {
        const ProxyEnvironment carried(closed);
        EXPECT_EQ(failure(), throughProxy(closed, QStringLiteral("Connection refused")));
    }
}

// A proxy that answers 407 was reached: it asks for credentials, for a plain request and for a tunnel (https) alike,
// and the sentence says so rather than call it unreachable.
TEST_F(PublishedFeeds, AProxyThatAsksForCredentialsIsSaidToAskForThem)
{
    publish(feed({QStringLiteral("3")}));
    LoopbackHttpProxy proxy(server.port());
    proxy.requireCredentials();
    const ProxyEnvironment carried(proxy.address());
    for (const char *scheme : {"http", "https"}) {
        SCOPED_TRACE(scheme);
        const QString live = QString::fromLatin1(scheme) + QStringLiteral("://downloads.vellport.test/appcast.xml");
        profile.sparkle.downloadURLPattern
            = QString::fromLatin1(scheme) + QStringLiteral("://downloads.vellport.test/{dmg}");
        EXPECT_EQ(failure(),
            QStringLiteral("The live update feed at %1 could not be checked: the proxy %2 asks for credentials. Check "
                           "the proxy's user name and password, then retry before releasing.")
                .arg(live, QString::fromUtf8(proxy.address())));
    }
    EXPECT_EQ(server.requestCount(QStringLiteral("/appcast.xml")), 0);
}

// A server that sends one byte every 2 seconds keeps a transfer time-out from ever firing; the limit is on the
// whole request, and the release's stop reaches the request too.
TEST_F(PublishedFeeds, ADrippingServerIsGivenUpAtTheLimitOrWhenTheRunStops)
{
    publish(feed({QStringLiteral("3")}));
    LoopbackHttpServer::Reply dripping = reply(200, feed({QStringLiteral("3")}));
    dripping.dripIntervalMs = 2000;
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), dripping);

    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "limit");
        const int before = server.requestCount(QStringLiteral("/downloads/appcast.xml"));
        CancellationSource run;
        auto outcome = std::make_shared<PublishedFeedsOutcome>();
        auto reading = PublishedFeedsTestsDetail::collect(validator.publishedFeeds(profile, &session, run.token()), outcome);
        // The request has begun, and with it its limit; its first byte is on its way.
        ASSERT_TRUE(waitUntil([&] { return server.requestCount(QStringLiteral("/downloads/appcast.xml")) > before; }));
        if (stopped)
            run.cancel();
        else
            clock->advance(ReleaseFeedValidator::requestTimeout);
        ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
        ASSERT_TRUE(outcome->failure);
        if (stopped) {
            EXPECT_THROW(std::rethrow_exception(outcome->failure), CancellationError);
        } else {
            try {
                std::rethrow_exception(outcome->failure);
            } catch (const VellportError &error) {
                EXPECT_EQ(error.message(),
                    QStringLiteral("The live update feed at %1 did not answer within 15 seconds. Retry before "
                                   "releasing.")
                        .arg(server.url(QStringLiteral("/downloads/appcast.xml")).toDisplayString()));
            }
        }
    }
}

// A stop while git fetches the publishing branch ends the fetch, not the 15 seconds it may take.
TEST_F(PublishedFeeds, AStopEndsAHangingGitFetch)
{
    const QString pidFile = sandbox.path(QStringLiteral("fetch.pid"));
    sandbox.writeScript(QStringLiteral("hang-bin/git"),
        "case \" $* \" in *\" fetch \"*) echo $$ > '" + pidFile.toUtf8()
            + "'; exec sleep 600;; esac\nexec /usr/bin/git \"$@\"");
    sandbox.setVariable("VELLPORT_TOOL_SEARCH_PATH", sandbox.path(QStringLiteral("hang-bin")).toUtf8() + ":/usr/bin:/bin");
    CancellationSource run;
    auto outcome = std::make_shared<PublishedFeedsOutcome>();
    auto reading = PublishedFeedsTestsDetail::collect(validator.publishedFeeds(profile, &session, run.token()), outcome);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(pidFile).size() > 0; }));
    run.cancel();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_THROW(std::rethrow_exception(outcome->failure), CancellationError);
}

// A symbolic link committed on the publishing branch on the way to a file a release writes: refused before the
// build with the sentence of the write rule, naming the path and the link, also when the feed itself is the link
// and the website folder on this Mac holds no link at all. A link whose name differs from the path's only in case
// is refused where the website repository ignores case (core.ignorecase, as git sets it on a Mac's usual volume),
// which checks it out in the path's place; where it keeps case, the path is a folder of its own. A name spelled with
// a letter and its accent as two code points is the name spelled with one, as on a Mac's file system.
TEST_F(PublishedFeeds, ACommittedLinkOnAReleasePathIsRefusedAndNamed)
{
    const struct
    {
        const char *link;
        QString downloads;
        QString path;
        bool onlyWhereCaseIsIgnored = false;
        QString appName = QStringLiteral("Notes");
    } cases[] = {
        {"downloads/appcast.xml", QString(), QStringLiteral("downloads/appcast.xml")},
        {"downloads", QString(), QStringLiteral("downloads")},
        {"downloads/Notes.dmg", QString(), QStringLiteral("downloads/Notes.dmg")},
        {"downloads/icon.png", QString(), QStringLiteral("downloads/icon.png")},
        {"index.html", QString(), QStringLiteral("index.html")},
        {"public", QStringLiteral("public/dl"), QStringLiteral("public/dl")},
        {"Downloads", QString(), QStringLiteral("downloads"), true},
        {"PUBLIC", QStringLiteral("public/dl"), QStringLiteral("public/dl"), true},
        {"downloads/NOTES.DMG", QString(), QStringLiteral("downloads/Notes.dmg"), true},
        {"downloads/Zoe\u0308.dmg", QString(), QStringLiteral("downloads/Zo\u00EB.dmg"), false,
            QStringLiteral("Zo\u00EB")},
        {"Te\u0301le\u0301chargements", QStringLiteral("T\u00E9l\u00E9chargements"),
            QStringLiteral("T\u00E9l\u00E9chargements")},
        {"T\u00E9l\u00E9chargements/Notes.md", QStringLiteral("Te\u0301le\u0301chargements"),
            QStringLiteral("Te\u0301le\u0301chargements/Notes.md")},
    };
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(404));
    const QString outside = sandbox.path(QStringLiteral("outside.xml"));
    sandbox.writeFile(outside, feed({QStringLiteral("1")}));
    const auto ignoringCase = [&](bool ignoring) {
        sandbox.git(website,
            {QStringLiteral("config"), QStringLiteral("core.ignorecase"),
                ignoring ? QStringLiteral("true") : QStringLiteral("false")});
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        publishOnlyLink(QString::fromUtf8(c.link), outside);
        profile.appName = c.appName;
        profile.webDeploy.downloadsRelativePath = c.downloads.isEmpty() ? QStringLiteral("downloads") : c.downloads;
        ignoringCase(c.onlyWhereCaseIsIgnored);
        EXPECT_EQ(failure(),
            QStringLiteral("The website path '") + c.path + QStringLiteral("' passes through the symbolic link '")
                + QString::fromUtf8(c.link)
                + QStringLiteral("', and release files are written only into real folders of the website repository."));
        EXPECT_FALSE(QFileInfo(website + QLatin1Char('/') + QString::fromUtf8(c.link)).isSymLink());
        if (c.onlyWhereCaseIsIgnored) {
            ignoringCase(false);
            EXPECT_EQ(failure(), QStringLiteral("(no failure)"));
        }
    }
}

// An entry committed on the publishing branch that a release can't write through or into: a submodule on the way
// (git stages nothing below it), a file where the release needs a folder, a folder where it writes a file. Refused
// before the build, naming the path, whether it stands where the downloads folder, a file in it or a folder above
// it goes; a name that differs only in case counts where the repository ignores case. Entries of the right kind
// pass.
TEST_F(PublishedFeeds, ACommittedEntryOfTheWrongKindOnAReleasePathIsRefusedAndNamed)
{
    const QString module = sandbox.makeRepository(QStringLiteral("module"));
    sandbox.commit(module, QStringLiteral("module"));
    const QString submoduleSentence = QStringLiteral("The website path '%1' is a Git repository of its own (a "
                                                     "submodule), and release files are written only into the website "
                                                     "repository's own folders.");
    const QString folderSentence = QStringLiteral(
        "The website path '%1' is a folder in the website repository, where the release writes a file.");
    const struct
    {
        const char *what;
        const char *kind; // "submodule", "file" or "folder", committed at `entry`
        const char *entry;
        QString downloads;
        QString failure;
        bool ignoresCase = false;
    } cases[] = {
        {"a submodule as the downloads folder", "submodule", "downloads", QString(),
            submoduleSentence.arg("downloads")},
        {"a submodule as the release notes", "submodule", "downloads/Notes.md", QString(),
            submoduleSentence.arg("downloads/Notes.md")},
        {"a submodule above the downloads folder", "submodule", "public", QStringLiteral("public/dl"),
            QStringLiteral("The website path 'public/dl' passes through 'public', a Git repository of its own (a "
                           "submodule), and release files are written only into the website repository's own "
                           "folders.")},
        {"a file as the downloads folder", "file", "downloads", QString(),
            QStringLiteral(
                "The website path 'downloads' is a file in the website repository where the release needs a folder.")},
        {"a file above the downloads folder", "file", "public", QStringLiteral("public/dl"),
            QStringLiteral("The website path 'public/dl' passes through 'public', a file in the website repository "
                           "where the release needs a folder.")},
        {"a file in capitals where the repository ignores case", "file", "Downloads", QString(),
            QStringLiteral("The website path 'downloads' passes through 'Downloads', a file in the website repository "
                           "where the release needs a folder."),
            true},
        {"a folder as the disk image", "folder", "downloads/Notes.dmg", QString(),
            folderSentence.arg("downloads/Notes.dmg")},
        {"a folder as the feed", "folder", "downloads/appcast.xml", QString(),
            folderSentence.arg("downloads/appcast.xml")},
        // The page is rewritten only where a file stands: anything else there is left alone.
        {"a folder as the download page", "folder", "index.html", QString(), QStringLiteral("(no failure)")},
        {"a submodule as the download page", "submodule", "index.html", QString(), QStringLiteral("(no failure)")},
        {"an earlier disk image in a real downloads folder", "file", "downloads/Notes.dmg", QString(),
            QStringLiteral("(no failure)")},
        // A Mac's file system takes a letter and its accent, as one code point or two, for one name.
        {"a file in decomposed letters where the setting composes them", "file", "Te\u0301le\u0301chargements",
            QStringLiteral("T\u00E9l\u00E9chargements"),
            QStringLiteral("The website path 'T\u00E9l\u00E9chargements' is a file in the website repository where "
                           "the release needs a folder.")},
        {"a submodule in composed letters where the setting decomposes them", "submodule",
            "T\u00E9l\u00E9chargements/Notes.md", QStringLiteral("Te\u0301le\u0301chargements"),
            QStringLiteral("The website path 'Te\u0301le\u0301chargements/Notes.md' is a Git repository of its own "
                           "(a submodule), and release files are written only into the website repository's own "
                           "folders.")},
    };
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(404));
    server.setReply("GET", QStringLiteral("/public/dl/appcast.xml"), reply(404));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A branch of this entry alone.
        sandbox.git(publisher,
            {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--orphan"),
                QStringLiteral("case-") + QString::number(&c - cases)});
        sandbox.git(publisher,
            {QStringLiteral("rm"), QStringLiteral("-rfq"), QStringLiteral("--ignore-unmatch"), QStringLiteral(".")});
        sandbox.git(publisher, {QStringLiteral("clean"), QStringLiteral("-ffdxq")});
        const QString entry = QString::fromUtf8(c.entry);
        if (QByteArray(c.kind) == "submodule") {
            sandbox.git(publisher,
                {QStringLiteral("submodule"), QStringLiteral("add"), QStringLiteral("-q"), QStringLiteral("--name"),
                    QStringLiteral("module-") + QString::number(&c - cases), module, entry});
        } else if (QByteArray(c.kind) == "file") {
            sandbox.writeFile(publisher + QLatin1Char('/') + entry, "x");
        } else {
            sandbox.writeFile(publisher + QLatin1Char('/') + entry + QStringLiteral("/kept"), "x");
        }
        sandbox.git(publisher, {QStringLiteral("add"), QStringLiteral("-A")});
        sandbox.git(publisher, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("entry")});
        sandbox.git(publisher,
            {QStringLiteral("push"), QStringLiteral("-qf"), QStringLiteral("origin"), QStringLiteral("HEAD:main")});
        profile.webDeploy.downloadsRelativePath = c.downloads.isEmpty() ? QStringLiteral("downloads") : c.downloads;
        profile.sparkle.downloadURLPattern
            = pattern(QLatin1Char('/') + profile.webDeploy.downloadsRelativePath + QStringLiteral("/{dmg}"));
        sandbox.git(website,
            {QStringLiteral("config"), QStringLiteral("core.ignorecase"),
                c.ignoresCase ? QStringLiteral("true") : QStringLiteral("false")});
        EXPECT_EQ(failure(), c.failure);
        // The website folder on this Mac is left as it was.
        EXPECT_FALSE(QFileInfo::exists(website + QLatin1Char('/') + entry));
    }
}

// An app name that is no file name, or a downloads setting inside the repository's git folder: refused before git
// runs, by the published feeds' check and by the branch check of a release without a feed alike.
TEST_F(PublishedFeeds, WhatAReleaseCantBeWrittenUnderIsRefusedBeforeGit)
{
    const struct
    {
        QString appName;
        QString downloads;
        QString message;
    } cases[] = {
        {QStringLiteral("AC/DC"), QStringLiteral("downloads"),
            QStringLiteral("The app name 'AC/DC' can't be used as a file name in the website repository.")},
        {QStringLiteral("Notes"), QStringLiteral(".git/refs/heads"),
            QStringLiteral(
                "The website path '.git/refs/heads' must stay out of the website repository's .git folder.")},
        {QStringLiteral("Notes"), QStringLiteral(".GIT/hooks"),
            QStringLiteral("The website path '.GIT/hooks' must stay out of the website repository's .git folder.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        profile.appName = c.appName;
        profile.webDeploy.downloadsRelativePath = c.downloads;
        EXPECT_EQ(failure(), c.message);
        EXPECT_EQ(expectVellportError([&] {
            awaitTask(validator.fetchPublishingBranch(profile.webDeploy, c.appName));
        }).message(),
            c.message);
        EXPECT_TRUE(sandbox.gitCalls().isEmpty());
    }
}

// The branch check of a release whose app names no feed of its own fetches the publishing branch, looks for links on
// the release's paths, and reads the feed the release will add to, which the branch here lacks.
TEST_F(PublishedFeeds, TheBranchCheckFetchesTheBranchAndReadsItsFeed)
{
    const QString outside = sandbox.path(QStringLiteral("outside.xml"));
    sandbox.writeFile(outside, feed({QStringLiteral("1")}));
    ASSERT_TRUE(QFile::link(outside, publisher + QStringLiteral("/index.html")));
    sandbox.git(publisher, {QStringLiteral("add"), QStringLiteral("-A")});
    sandbox.git(publisher, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("link")});
    sandbox.git(
        publisher, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    EXPECT_EQ(expectVellportError([&] {
        awaitTask(validator.fetchPublishingBranch(profile.webDeploy, profile.appName));
    }).message(),
        QStringLiteral("The website path 'index.html' passes through the symbolic link 'index.html', and release "
                       "files are written only into real folders of the website repository."));

    ASSERT_TRUE(QFile::remove(publisher + QStringLiteral("/index.html")));
    publish("<html></html>", QStringLiteral("index.html"));
    awaitTask(validator.fetchPublishingBranch(profile.webDeploy, profile.appName));
    QStringList commands;
    for (const QStringList &call : sandbox.gitCalls())
        commands.append(commandOf(call));
    commands.sort();
    // Each check: the folder and its settings, the branch's name, the branch fetched, its entries, a push tried.
    QStringList oneCheck {QStringLiteral("check-ref-format"), QStringLiteral("rev-parse"), QStringLiteral("rev-parse"),
        QStringLiteral("rev-parse"), QStringLiteral("config"), QStringLiteral("remote"), QStringLiteral("remote"),
        QStringLiteral("config"), QStringLiteral("config"), QStringLiteral("fetch"), QStringLiteral("rev-parse"),
        QStringLiteral("config"), QStringLiteral("ls-tree"), QStringLiteral("ls-tree"), QStringLiteral("push")};
    // The first check stops at the link, before any push is tried, the attributes asked or the feed read; the second
    // asks the attributes (the branch holds no attributes file), reads the feed, the branch holds none, and nothing
    // more is fetched for it.
    QStringList twoChecks = oneCheck + oneCheck;
    twoChecks.removeOne(QStringLiteral("push"));
    twoChecks << QStringLiteral("ls-tree") << QStringLiteral("rev-parse") << QStringLiteral("read-tree")
              << QStringLiteral("check-attr");
    twoChecks << QStringLiteral("ls-tree") << QStringLiteral("show") << QStringLiteral("ls-tree");
    // The second also reads the ignore rules on the way to the files it adds, which the branch lacks.
    twoChecks << QStringLiteral("ls-tree") << QStringLiteral("ls-tree") << QStringLiteral("check-ignore");
    twoChecks.sort();
    EXPECT_EQ(commands, twoChecks);
}

TEST_F(PublishedFeeds, ADownloadsSettingOutsideTheRepositoryIsRefusedBeforeGit)
{
    for (const QString &downloads : {QStringLiteral("/srv/site/downloads"), QStringLiteral("../elsewhere")}) {
        profile.webDeploy.downloadsRelativePath = downloads;
        const qsizetype calls = sandbox.gitCalls().size();
        EXPECT_EQ(failure(), QStringLiteral("The website path '") + downloads
                + QStringLiteral("' must stay inside the website repository."));
        EXPECT_EQ(sandbox.gitCalls().size(), calls);
    }
}

// With an origin that serves filtered fetches, as hosting services do, reading the publishing branch leaves the
// user's repository as it was: its configuration byte for byte (also one its user made a partial clone of), and
// what its origin branch names still readable, contents included, with the origin out of reach. The feed is read
// all the same, also when the user's clone holds no contents at all.
TEST_F(PublishedFeeds, TheUsersRepositoryKeepsItsConfigurationAndItsContents)
{
    sandbox.serveFilteredFetches(website);
    // As cloned: the origin's branch is known.
    sandbox.git(website, {QStringLiteral("fetch"), QStringLiteral("-q"), QStringLiteral("origin")});
    const QString origin = sandbox.path(QStringLiteral("site-origin.git"));
    const QString partialClone = sandbox.path(QStringLiteral("site-partial"));
    sandbox.git(sandbox.path(QString()),
        {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--filter=blob:none"),
            QUrl::fromLocalFile(origin).toString(), partialClone});
    // A website whose objects are named by SHA-256, cloned from an origin of its own that a publisher pushes to.
    const QString origin256 = sandbox.path(QStringLiteral("site256-origin.git"));
    sandbox.git(sandbox.path(QString()),
        {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"),
            QStringLiteral("--object-format=sha256"), origin256});
    sandbox.git(
        origin256, {QStringLiteral("config"), QStringLiteral("uploadpack.allowFilter"), QStringLiteral("true")});
    const QString publisher256 = sandbox.path(QStringLiteral("publisher256"));
    sandbox.git(sandbox.path(QString()),
        {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--object-format=sha256"), publisher256});
    sandbox.git(publisher256, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), origin256});
    sandbox.commit(publisher256, QStringLiteral("first"));
    sandbox.git(
        publisher256, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    const QString sha256Clone = sandbox.path(QStringLiteral("site256"));
    sandbox.git(sandbox.path(QString()),
        {QStringLiteral("clone"), QStringLiteral("-q"), QUrl::fromLocalFile(origin256).toString(), sha256Clone});
    const struct
    {
        const char *name;
        QString repository;
        QString publishedFrom;
        bool partial;
    } cases[] = {
        {"an ordinary clone", website, publisher, false},
        {"a partial clone its user made", partialClone, publisher, true},
        {"a clone whose objects are named by SHA-256", sha256Clone, publisher256, false},
    };
    int build = 40;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A release's disk image and its feed, pushed from elsewhere since the user last fetched.
        sandbox.commit(c.publishedFrom, QStringLiteral("disk image"), QStringLiteral("downloads/Notes.dmg"),
            QByteArray(256 * 1024, 'd') + c.name);
        const QByteArray committed = feed({QString::number(++build)});
        sandbox.commit(c.publishedFrom, QStringLiteral("feed"), QStringLiteral("downloads/appcast.xml"), committed);
        sandbox.git(c.publishedFrom,
            {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, committed));
        profile.webDeploy.websiteRepoPath = c.repository;
        const QString configuration = sandbox.configuration(c.repository);
        ASSERT_EQ(configuration.contains(QStringLiteral("promisor")), c.partial);

        const QStringList feeds = published();

        ASSERT_EQ(feeds.size(), 2);
        EXPECT_EQ(feeds[0].toUtf8(), committed);
        EXPECT_EQ(sandbox.configuration(c.repository), configuration);
        if (!c.partial) {
            EXPECT_TRUE(sandbox.logsWithPatchesOffline(c.repository, QStringLiteral("origin/main")));
        }
        EXPECT_TRUE(QDir(temporary()).isEmpty());
    }
}

// A website folder whose origin pushes elsewhere than it fetches from: each address its push goes to is asked before
// the release, as the push will reach it, and one that can't take the release stops it with a sentence that names the
// address (never a password or token in it) and, when it refuses the credentials or the push, gives advice for its own
// host and kind. An address ahead of the fetched branch or behind it is fine: the push brings it up. A push is tried
// also where the folder pushes where it fetches from. The website folder is left as it was, and neither the address
// nor a setting of the user's shows on a command line.
TEST_F(PublishedFeeds, EachAddressTheWebsitePushesToIsAskedBeforeTheRelease)
{
    publish(feed({QStringLiteral("7")}));
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, feed({QStringLiteral("7")})));
    LoopbackHttpServer refusingHost;
    refusingHost.setHandler({}, QStringLiteral("/site.git/info/refs"), [](const LoopbackHttpServer::Request &) {
        LoopbackHttpServer::Reply refused;
        refused.status = 401;
        refused.headers = {{"WWW-Authenticate", "Basic realm=\"site\""}};
        return refused;
    });
    const QString refusing = QStringLiteral("http://127.0.0.1:%1/site.git").arg(refusingHost.port());
    const QString origin = sandbox.path(QStringLiteral("site-origin.git"));
    const QString where = QStringLiteral(", where the website folder pushes");
    enum class Setup {
        copy,
        ahead,
        behind,
        missing,
        noBranch,
        separateWays,
        refusesCredentials,
        refusesPushes,
        originRefusesPushes
    };
    const struct
    {
        const char *name;
        Setup setup;
        // Beside the origin, as a mirror's second address.
        bool mirror;
    } cases[] = {
        {"a push address of its own", Setup::copy, false},
        {"a push address ahead of the mirror fetched from", Setup::ahead, false},
        {"a mirror address behind the other", Setup::behind, true},
        {"a missing push address", Setup::missing, false},
        {"a missing mirror address", Setup::missing, true},
        {"a push address without the branch", Setup::noBranch, false},
        {"a push address gone another way", Setup::separateWays, false},
        {"a mirror address gone another way", Setup::separateWays, true},
        {"a push address that refuses the credentials", Setup::refusesCredentials, false},
        {"a push address that takes no push", Setup::refusesPushes, false},
        {"an origin that takes no push, where the folder also fetches", Setup::originRefusesPushes, false},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString address = sandbox.path(QStringLiteral("pushed-%1.git").arg(++index));
        sandbox.git(sandbox.path(QString()),
            {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), origin, address});
        const auto commitTo = [&](const QString &repository, const QString &file) {
            const QString other = sandbox.path(QStringLiteral("other-%1-%2").arg(index).arg(file));
            sandbox.git(sandbox.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), repository, other});
            sandbox.commit(other, file, file, file.toUtf8());
            sandbox.git(other,
                {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        };
        switch (c.setup) {
        case Setup::copy:
        case Setup::refusesPushes:
            break;
        case Setup::originRefusesPushes:
            address = origin;
            break;
        case Setup::ahead:
            commitTo(address, QStringLiteral("ahead.html"));
            break;
        case Setup::behind:
            commitTo(origin, QStringLiteral("behind-%1.html").arg(index));
            break;
        case Setup::missing:
            QDir(address).removeRecursively();
            break;
        case Setup::noBranch:
            sandbox.git(
                address, {QStringLiteral("update-ref"), QStringLiteral("-d"), QStringLiteral("refs/heads/main")});
            break;
        case Setup::separateWays:
            sandbox.git(
                address, {QStringLiteral("update-ref"), QStringLiteral("refs/heads/main"), QStringLiteral("main~1")});
            commitTo(address, QStringLiteral("elsewhere.html"));
            break;
        case Setup::refusesCredentials:
            address = refusing;
            address.replace(QStringLiteral("http://"), QStringLiteral("http://octo:expired-token@"));
            break;
        }
        const QString key = c.mirror ? QStringLiteral("remote.origin.url") : QStringLiteral("remote.origin.pushurl");
        if (c.setup != Setup::originRefusesPushes)
            sandbox.git(website, {QStringLiteral("config"), QStringLiteral("--add"), key, address});
        if (c.setup == Setup::refusesPushes || c.setup == Setup::originRefusesPushes) {
            // The user's receive program for the origin refuses, as a host refuses one who may only read.
            const QString receiving = sandbox.writeScript(QStringLiteral("refusing-receive-pack"),
                "echo 'ERROR: Permission to octo/site.git denied to reader.' >&2\nexit 128");
            sandbox.git(website, {QStringLiteral("config"), QStringLiteral("remote.origin.receivepack"), receiving});
        }
        const QString configuration = sandbox.configuration(website);
        const qsizetype callsBefore = sandbox.gitCalls().size();

        const QString said = failure();

        const QString named = WebsiteRemote::shown(address) + where;
        switch (c.setup) {
        case Setup::copy:
        case Setup::ahead:
        case Setup::behind:
            EXPECT_EQ(said, QStringLiteral("(no failure)"));
            break;
        case Setup::missing:
            EXPECT_TRUE(said.startsWith(QStringLiteral("Could not check the website publishing branch at ") + named
                + QStringLiteral(": fatal: '") + address + QStringLiteral("' does not appear to be a git repository")))
                << said.toStdString();
            break;
        case Setup::noBranch:
            EXPECT_EQ(said,
                QStringLiteral("The publishing branch 'main' is not at ") + named
                    + QStringLiteral(". Push it there from the website folder, then ship again."));
            break;
        case Setup::separateWays:
            EXPECT_EQ(said,
                QStringLiteral("The publishing branch 'main' at ") + named
                    + QStringLiteral(", has gone another way than the one the release is made on; nothing was pushed. "
                                     "Bring them together in the website folder (pull, then push), then ship again."));
            break;
        case Setup::refusesCredentials:
            EXPECT_EQ(named, refusing + where);
            EXPECT_TRUE(said.startsWith(QStringLiteral("Could not check the website publishing branch at ") + named
                + QStringLiteral(": Git Authentication Failed: 127.0.0.1:%1 did not accept Git's credentials")
                      .arg(refusingHost.port())))
                << said.toStdString();
            EXPECT_FALSE(said.contains(QStringLiteral("expired-token")));
            EXPECT_GT(refusingHost.requestCount(QStringLiteral("/site.git/info/refs")), 0);
            break;
        case Setup::refusesPushes:
        case Setup::originRefusesPushes:
            // A folder on this disk: its owner and permissions are what to check, never GitHub's credentials.
            EXPECT_TRUE(said.startsWith(QStringLiteral("Could not push to ") + named
                + QStringLiteral(": Git Access Failed: the website repository at ") + address
                + QStringLiteral(" refused Git access. Check that your account may read and write that folder (its "
                                 "owner and permissions), then try again.\nDiagnostic: ERROR: Permission to "
                                 "octo/site.git denied to reader.")))
                << said.toStdString();
            break;
        }
        // The address was asked as the push reaches it, through the environment only.
        bool asked = false;
        for (const QStringList &call : sandbox.gitCalls().mid(callsBefore)) {
            asked = asked || call.contains(WebsiteRemote::remoteName(c.setup == Setup::originRefusesPushes ? 0 : 1));
            EXPECT_FALSE(call.mid(1).join(QLatin1Char(' ')).contains(address)) << call.join(' ').toStdString();
        }
        EXPECT_TRUE(asked);
        EXPECT_EQ(sandbox.configuration(website), configuration);
        EXPECT_TRUE(QDir(temporary()).isEmpty());
        if (c.setup != Setup::originRefusesPushes) {
            sandbox.git(website,
                {QStringLiteral("config"), QStringLiteral("--unset-all"), key, QRegularExpression::escape(address)});
        }
        sandbox.gitStatus(website,
            {QStringLiteral("config"), QStringLiteral("--unset"), QStringLiteral("remote.origin.receivepack")});
    }
}

// The folder's origin is a short name the user's rules rewrite to the origin, and another rule of theirs rewrites the
// origin's address on (for every use, or for pushes): git rewrites once, so the folder's own fetch and push reach the
// origin, and so do the checks, which read the origin's feed and try the push there. Where a second rewrite would lead
// is no repository at all.
TEST_F(PublishedFeeds, AnAddressIsRewrittenOnceAsTheFoldersGitRewritesIt)
{
    publish(feed({QStringLiteral("8")}));
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, feed({QStringLiteral("8")})));
    const QString origin = sandbox.path(QStringLiteral("site-origin.git"));
    const QString nowhere = sandbox.path(QStringLiteral("nowhere.git"));
    sandbox.git(
        website, {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), QStringLiteral("site:")});
    const QString globalFile = sandbox.home() + QStringLiteral("/.gitconfig");
    const QByteArray before = readFile(globalFile);
    for (const char *form : {"insteadOf", "pushInsteadOf"}) {
        SCOPED_TRACE(form);
        sandbox.writeFile(globalFile,
            before + "[url \"" + origin.toUtf8() + "\"]\n\tinsteadOf = site:\n[url \"" + nowhere.toUtf8() + "\"]\n\t"
                + QByteArray(form) + " = " + origin.toUtf8() + "\n");
        EXPECT_EQ(sandbox.git(website, {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("--push"),
                                           QStringLiteral("origin")})
                      .trimmed(),
            origin);

        const QStringList feeds = published();

        ASSERT_EQ(feeds.size(), 2);
        EXPECT_EQ(feeds[0].toUtf8(), feed({QStringLiteral("8")}));
    }
}

// The folder reads from a mirror one release behind where it pushes (one line of history): the checks read the feed
// the release will go on top of, the push address's newer one, never the mirror's; addresses on two lines of history
// stop the release before anything is public.
TEST_F(PublishedFeeds, TheFeedReadIsTheNewestOfTheAddresses)
{
    publish(feed({QStringLiteral("41")}));
    const QString origin = sandbox.path(QStringLiteral("site-origin.git"));
    const QString mirror = sandbox.path(QStringLiteral("mirror.git"));
    sandbox.git(sandbox.path(QString()),
        {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), origin, mirror});
    sandbox.git(website, {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), mirror});
    sandbox.git(website, {QStringLiteral("config"), QStringLiteral("remote.origin.pushurl"), origin});
    // The next release reached the push address; the mirror has not caught up.
    publish(feed({QStringLiteral("42"), QStringLiteral("41")}));
    server.setReply(
        "GET", QStringLiteral("/downloads/appcast.xml"), reply(200, feed({QStringLiteral("42"), QStringLiteral("41")})));

    const QStringList feeds = published();
    ASSERT_EQ(feeds.size(), 2);
    EXPECT_EQ(feeds[0].toUtf8(), feed({QStringLiteral("42"), QStringLiteral("41")}));
    EXPECT_EQ(ReleaseFeedValidator::nextAllowedBuild(feeds), 43);

    // The mirror's branch rewritten: it lies on another line than the push address's.
    const QString other = sandbox.path(QStringLiteral("mirror-writer"));
    sandbox.git(sandbox.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), mirror, other});
    sandbox.commit(other, QStringLiteral("elsewhere"), QStringLiteral("elsewhere.html"), "elsewhere\n");
    sandbox.git(other, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    EXPECT_EQ(failure(),
        QStringLiteral("The publishing branch 'main' at ") + origin
            + QStringLiteral(", where the website folder pushes, has gone another way than the one the release is made "
                             "on; nothing was pushed. Bring them together in the website folder (pull, then push), "
                             "then ship again."));
    EXPECT_TRUE(QDir(temporary()).isEmpty());
}

// The feed on the newest commit is read from what the check fetched, never fetched as it is read: with a website
// folder that lacks that commit and an origin that serves filtered fetches, the feed's content comes with the branch,
// and it is read with the origin out of reach; a content the check did not fetch is missing even with the origin back.
TEST_F(PublishedFeeds, TheFeedIsReadFromWhatTheCheckFetched)
{
    sandbox.serveFilteredFetches(website);
    publish(feed({QStringLiteral("41")}));
    publish("# Notes 4.1\n", QStringLiteral("downloads/Notes.md"));
    const QString origin = sandbox.path(QStringLiteral("site-origin.git"));
    const QString newest = sandbox.git(publisher, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    ASSERT_NE(sandbox.gitStatus(website, {QStringLiteral("cat-file"), QStringLiteral("-e"), newest}), 0);

    const std::shared_ptr<PublishingBranchFetch> fetched = awaitTask(PublishingBranchFetch::fetch(
        ProcessRunner(), website, QStringLiteral("main"), ReleaseFeedValidator::requestTimeout));
    ASSERT_EQ(fetched->newest(), newest);
    awaitTask(fetched->fetchContents({newest}, {QStringLiteral("downloads/appcast.xml")}));
    const auto read = [&](const QString &file) {
        return awaitTask(fetched->git({QStringLiteral("show"), newest + QLatin1Char(':') + file}));
    };
    ASSERT_TRUE(QDir().rename(origin, origin + QStringLiteral(".away")));
    const ProcessResult feedRead = read(QStringLiteral("downloads/appcast.xml"));
    ASSERT_TRUE(QDir().rename(origin + QStringLiteral(".away"), origin));
    EXPECT_EQ(feedRead.exitCode, 0) << feedRead.errorOutput.toStdString();
    EXPECT_EQ(feedRead.output.toUtf8(), feed({QStringLiteral("41")}));
    EXPECT_NE(read(QStringLiteral("downloads/Notes.md")).exitCode, 0);
}

// A feed the rules refuse on the publishing branch is named with the branch and the address it was read from: the
// website's origin, or the address the folder pushes to that alone holds it (a draft pushed there, which the
// read-only mirror the folder fetches from has not caught up with).
TEST_F(PublishedFeeds, ARefusedCommittedFeedIsNamedWithItsAddress)
{
    publish(feed({QStringLiteral("41")}));
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, feed({QStringLiteral("41")})));
    const QString origin = sandbox.path(QStringLiteral("site-origin.git"));
    const QString mirror = sandbox.path(QStringLiteral("mirror.git"));
    const QString draft = QStringLiteral("<?xml version=\"1.0\"?>\n<rss><channel><item>");
    const QString atOrigin = QStringLiteral("The update feed downloads/appcast.xml on the publishing branch 'main' at "
                                            "the website's origin");
    const QString atPushAddress = QStringLiteral("The update feed downloads/appcast.xml on the publishing branch "
                                                 "'main' at ")
        + origin + QStringLiteral(", where the website folder pushes,");
    const struct
    {
        const char *name;
        QByteArray committed;
        // Whether the folder fetches from a mirror that lags behind.
        bool mirrored;
        QString sentence;
    } cases[] = {
        {"an invalid feed at the origin", draft.toUtf8(), false,
            atOrigin + QStringLiteral(" is invalid. Repair it before releasing.")},
        {"an invalid build at the origin", feed({QStringLiteral("42a"), QStringLiteral("41")}), false,
            atOrigin + QStringLiteral(" contains an invalid build number.")},
        {"a draft only at the push address", draft.toUtf8(), true,
            atPushAddress + QStringLiteral(" is invalid. Repair it before releasing.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mirrored) {
            sandbox.git(sandbox.path(QString()),
                {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), origin, mirror});
            sandbox.git(
                website, {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), mirror});
            sandbox.git(website, {QStringLiteral("config"), QStringLiteral("remote.origin.pushurl"), origin});
        }
        publish(c.committed);
        EXPECT_EQ(failure(), c.sentence);
        // The same feed stops a release whose app names no feed, which writes into it all the same.
        EXPECT_EQ(expectVellportError([&] {
            awaitTask(validator.fetchPublishingBranch(profile.webDeploy, profile.appName));
        }).message(),
            c.sentence);
        publish(feed({QStringLiteral("41")}));
    }
}

// A release would store the feed or the notes with Git LFS: refused before the build, by the one check that reads the
// branch (the review's and the pre-flight's), naming each file, the attribute and the file that sets it, whichever of
// git's places that is: the branch's attributes files (the nearest that speaks of the filter decides), the website
// folder's own, the user's. A disk image kept with Git LFS, or a feed the nearer file takes back, is no reason.
TEST_F(PublishedFeeds, AFeedOrNotesKeptWithGitLfsAreRefusedNamingTheAttributeAndItsFile)
{
    publish(feed({QStringLiteral("41")}));
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, feed({QStringLiteral("41")})));
    const QString folderFile = sandbox.git(website,
                                          {QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"),
                                              QStringLiteral("--git-path"), QStringLiteral("info/attributes")})
                                   .trimmed();
    const QString userFile = sandbox.path(QStringLiteral("user-attributes"));
    const QString branch = QStringLiteral(".gitattributes on the publishing branch");
    const QString downloadsBranch = QStringLiteral("downloads/.gitattributes on the publishing branch");
    const QString feedOnly = QStringLiteral("The website folder would store the update feed downloads/appcast.xml with "
                                            "Git LFS (filter=lfs, set for it in %1): a host serves a file kept with "
                                            "Git LFS as the pointer Git LFS commits in its place, which installed "
                                            "copies and readers can't use. Take filter=lfs off for it there, then ship "
                                            "again.");
    const QString both = QStringLiteral("The website folder would store the update feed downloads/appcast.xml and the "
                                        "release notes downloads/Notes.md with Git LFS (filter=lfs, %1): a host serves "
                                        "a file kept with Git LFS as the pointer Git LFS commits in its place, which "
                                        "installed copies and readers can't use. Take filter=lfs off for them there, "
                                        "then ship again.");
    const QByteArray lfs = " filter=lfs diff=lfs merge=lfs -text\n";
    const struct
    {
        const char *name;
        QByteArray rootAttributes;
        QByteArray downloadsAttributes;
        QByteArray folderAttributes;
        QByteArray userAttributes;
        // None: not refused.
        std::optional<QString> sentence;
    } cases[] = {
        {"*.xml in the branch's attributes", "*.xml" + lfs, {}, {}, {}, feedOnly.arg(branch)},
        {"the downloads folder's files", "downloads/**" + lfs, {}, {}, {},
            both.arg(QStringLiteral("set for them in ") + branch)},
        {"each by another file", "*.xml" + lfs, "*.md" + lfs, {}, {},
            both.arg(QStringLiteral("set in ") + branch + QStringLiteral(" for the update feed and ") + downloadsBranch
                + QStringLiteral(" for the release notes"))},
        {"the website folder's own attributes file", {}, {}, "downloads/appcast.xml" + lfs, {},
            feedOnly.arg(QStringLiteral("the website folder's own attributes file ") + folderFile)},
        {"the user's attributes file", {}, {}, {}, "appcast.xml" + lfs,
            feedOnly.arg(QStringLiteral("your Git attributes file ") + userFile)},
        {"the nearer file takes it back", "*.xml" + lfs, "appcast.xml -filter\n", {}, {}, std::nullopt},
        {"the folder's own file takes it back", "*.xml" + lfs, {}, "downloads/appcast.xml !filter\n", {},
            std::nullopt},
        {"only the disk image", "*.dmg" + lfs, {}, {}, {}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's files differ from the last case's, so each is committed.
        const QByteArray heading = QByteArray("# ") + c.name + '\n';
        publish(heading + c.rootAttributes, QStringLiteral(".gitattributes"));
        publish(heading + c.downloadsAttributes, QStringLiteral("downloads/.gitattributes"));
        writeFile(folderFile, c.folderAttributes);
        writeFile(userFile, c.userAttributes);
        sandbox.git(website, {QStringLiteral("config"), QStringLiteral("core.attributesFile"), userFile});
        if (c.sentence) {
            EXPECT_EQ(failure(), *c.sentence);
            EXPECT_EQ(expectVellportError([&] {
                awaitTask(validator.fetchPublishingBranch(profile.webDeploy, profile.appName));
            }).message(),
                *c.sentence);
        } else {
            EXPECT_EQ(published().size(), 2);
        }
        // Nothing is left in the user's repository of what was asked.
        EXPECT_EQ(readFile(folderFile), c.folderAttributes);
        EXPECT_EQ(sandbox.git(website, {QStringLiteral("status"), QStringLiteral("--porcelain")}), QString());
    }
}

// A feed a release committed with Git LFS, on the branch or served live, is told as a Git LFS pointer, not as an
// invalid feed.
TEST_F(PublishedFeeds, AFeedThatIsAGitLfsPointerIsToldAsSuch)
{
    const QByteArray pointer = "version https://git-lfs.github.com/spec/v1\noid "
                               "sha256:4d7a214614ab2935c943f9e0ff69d22eadbb8f32b1258daaa5e2ca24d17e2393\nsize 512\n";
    publish(pointer);
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, pointer));
    const QString committed = QStringLiteral("The update feed downloads/appcast.xml on the publishing branch 'main' at "
                                             "the website's origin is a Git LFS pointer, not the feed: a host serves "
                                             "the pointer as it is, and installed copies read no update from it. "
                                             "Commit the feed's own text there in its place, kept without Git LFS, "
                                             "then ship again.");
    EXPECT_EQ(failure(), committed);
    EXPECT_EQ(expectVellportError([&] {
        awaitTask(validator.fetchPublishingBranch(profile.webDeploy, profile.appName));
    }).message(),
        committed);

    publish(feed({QStringLiteral("41")}));
    EXPECT_EQ(failure(),
        QStringLiteral("The live update feed at %1 is a Git LFS pointer, not the feed: the host does not serve Git LFS "
                       "files. Publish the feed's own text, kept without Git LFS, then retry before releasing.")
            .arg(server.url(QStringLiteral("/downloads/appcast.xml")).toDisplayString()));
}

// The addresses are asked side by side: the fetch address's branch is fetched while the other address is listed. Each
// of the two git runs waits at a meeting point for the other; one after the other, the first would wait in vain.
TEST_F(PublishedFeeds, TheAddressesAreAskedSideBySide)
{
    publish(feed({QStringLiteral("3")}));
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, feed({QStringLiteral("3")})));
    const QString mirror = sandbox.path(QStringLiteral("mirror.git"));
    sandbox.git(sandbox.path(QString()),
        {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"),
            sandbox.path(QStringLiteral("site-origin.git")), mirror});
    sandbox.git(website, {QStringLiteral("config"), QStringLiteral("--add"), QStringLiteral("remote.origin.url"), mirror});
    const QString meeting = sandbox.path(QStringLiteral("meeting"));
    ASSERT_EQ(::mkfifo(meeting.toLocal8Bit().constData(), 0600), 0);
    const QString alone = sandbox.path(QStringLiteral("alone"));
    const QString meetingBin = QFileInfo(sandbox.writeScript(QStringLiteral("meeting-bin/git"),
        "case \" $* \" in\n"
        "*\" fetch \"*\" vellport-website-1 \"*) timeout 60 sh -c \"echo > '" + meeting.toUtf8() + "'\" || echo fetch >> '"
            + alone.toUtf8() + "';;\n"
        "*\" ls-remote vellport-website-2 \"*) timeout 60 sh -c \"cat '" + meeting.toUtf8() + "' > /dev/null\" || echo "
        "ls-remote >> '" + alone.toUtf8() + "';;\n"
        "esac\nexec /usr/bin/git \"$@\""))
                                   .absolutePath();
    sandbox.setVariable(
        "VELLPORT_TOOL_SEARCH_PATH", (meetingBin + QLatin1Char(':') + ProcessRunner::searchPathPrefix()).toUtf8());

    EXPECT_EQ(published().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(alone)) << readFile(alone).toStdString();
}

// An address that never answers is named with what was asked of it, and git that outlives its time on the website
// folder of this disk says the computer is busy: neither is "Check your connection" alone.
TEST_F(PublishedFeeds, ATimeOutNamesTheAddressOrTheBusyFolder)
{
    publish(feed({QStringLiteral("3")}));
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, feed({QStringLiteral("3")})));
    // A push address a commit ahead of the origin: its branch is fetched alone, after the listings.
    const QString pushed = sandbox.path(QStringLiteral("pushed.git"));
    sandbox.git(sandbox.path(QString()),
        {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"),
            sandbox.path(QStringLiteral("site-origin.git")), pushed});
    const QString ahead = sandbox.path(QStringLiteral("ahead"));
    sandbox.git(sandbox.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), pushed, ahead});
    sandbox.commit(ahead, QStringLiteral("ahead"), QStringLiteral("ahead.html"), "ahead\n");
    sandbox.git(ahead, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    sandbox.git(website, {QStringLiteral("config"), QStringLiteral("remote.origin.pushurl"), pushed});
    const ReleaseFeedValidator timed {ProcessRunner(clock), sandbox.home(), clock};
    const struct
    {
        const char *name;
        // What git was doing when it stopped answering.
        QByteArray pattern;
        QString sentence;
    } cases[] = {
        {"an address that never answers", "*\" fetch \"*\" vellport-website-2 \"*",
            QStringLiteral("The address ") + pushed
                + QStringLiteral(", where the website folder pushes, did not answer within 15 seconds while its "
                                 "publishing branch 'main' was read. Check your connection and try again.")},
        {"git on the website folder of a busy computer", "*\" rev-parse --show-toplevel \"*",
            QStringLiteral("Git took more than 15 seconds on the website folder ") + website
                + QStringLiteral("; the computer may be busy. Try again in a moment.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString started = sandbox.path(QStringLiteral("hang-started"));
        QFile::remove(started);
        const QString hangBin = QFileInfo(sandbox.writeScript(QStringLiteral("hang-bin/git"),
            "case \" $* \" in " + c.pattern + ") touch '" + started.toUtf8()
                + "'; exec sleep 600;; esac\nexec /usr/bin/git \"$@\""))
                                    .absolutePath();
        sandbox.setVariable(
            "VELLPORT_TOOL_SEARCH_PATH", (hangBin + QLatin1Char(':') + ProcessRunner::searchPathPrefix()).toUtf8());
        const AdvanceWhenStarted advance(*clock, started, ReleaseFeedValidator::requestTimeout);
        const VellportError error
            = expectVellportError([&] { awaitTask(timed.fetchPublishingBranch(profile.webDeploy, profile.appName)); });
        EXPECT_TRUE(advance.fired());
        EXPECT_EQ(error.message(), c.sentence);
        EXPECT_TRUE(QDir(temporary()).isEmpty());
    }
}

// A proxy on the way to a push address is named as the proxy when it asks for credentials or can't be reached, be it
// the folder's own setting or the origin's: never a connection to the address that failed.
TEST_F(PublishedFeeds, AProxyOnTheWayToAPushAddressIsNamed)
{
    publish(feed({QStringLiteral("3")}));
    LoopbackHttpProxy asking(server.port());
    asking.requireCredentials();
    const quint16 dead = LoopbackHttpProxy::closedPort();
    const QString address = QStringLiteral("http://127.0.0.1:%1/site.git").arg(server.port());
    sandbox.git(website, {QStringLiteral("config"), QStringLiteral("remote.origin.pushurl"), address});
    const QString named = address + QStringLiteral(", where the website folder pushes: ");
    const struct
    {
        const char *name;
        QString key;
        QString proxy;
        QString sentence;
    } cases[] = {
        {"the folder's proxy asks for credentials", QStringLiteral("http.proxy"), QString::fromUtf8(asking.address()),
            QStringLiteral("Could not check the website publishing branch at ") + named + QStringLiteral("the proxy ")
                + QString::fromUtf8(asking.address())
                + QStringLiteral(" asks for credentials. Check the proxy's user name and password, then try again.")},
        {"the origin's proxy can't be reached", QStringLiteral("remote.origin.proxy"),
            QStringLiteral("http://127.0.0.1:%1").arg(dead),
            QStringLiteral("Could not check the website publishing branch at ") + named
                + QStringLiteral("the proxy http://127.0.0.1:%1 could not be reached (Failed to connect to 127.0.0.1 "
                                 "port %1 ")
                      .arg(dead)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sandbox.git(website, {QStringLiteral("config"), c.key, c.proxy});
        const QString said = expectVellportError([&] {
            awaitTask(validator.fetchPublishingBranch(profile.webDeploy, profile.appName));
        }).message();
        EXPECT_TRUE(said.startsWith(c.sentence)) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("Check your connection"))) << said.toStdString();
        sandbox.git(website, {QStringLiteral("config"), QStringLiteral("--unset"), c.key});
    }
    EXPECT_GT(asking.connectionCount(), 0);
}

// The website's one address, over https, behind a proxy that asks for credentials or can't be reached: the check names
// the proxy, be it the folder's own setting, the environment's, or a setting for the address's domain that names its
// hosts by a "*" label; never git's words about the site alone.
TEST_F(PublishedFeeds, AProxyOnTheWayToTheOnlyAddressIsNamed)
{
    LoopbackHttpProxy asking(server.port());
    asking.requireCredentials();
    const QByteArray dead = "http://127.0.0.1:" + QByteArray::number(LoopbackHttpProxy::closedPort());
    // A name no resolver knows: only a proxy could carry git there.
    sandbox.git(website,
        {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
            QStringLiteral("https://site.vellport.test/site.git")});
    const QString prefix = QStringLiteral("Could not check the website publishing branch: the proxy ");
    const QString asksForCredentials = prefix + QString::fromUtf8(asking.address())
        + QStringLiteral(" asks for credentials. Check the proxy's user name and password, then try again.");
    const QString unreachable = prefix + QString::fromUtf8(dead)
        + QStringLiteral(" could not be reached (Failed to connect to 127.0.0.1 port %1 ")
              .arg(QUrl(QString::fromUtf8(dead)).port());
    const struct
    {
        const char *name;
        // The folder's setting, or none for the environment's proxy.
        QString key;
        QByteArray proxy;
        QString sentence;
    } cases[] = {
        {"the folder's proxy asks for credentials", QStringLiteral("http.proxy"), asking.address(), asksForCredentials},
        {"the environment's proxy can't be reached", QString(), dead, unreachable},
        {"the domain's proxy asks for credentials", QStringLiteral("http.https://*.vellport.test.proxy"),
            asking.address(), asksForCredentials},
        {"the domain's proxy can't be reached", QStringLiteral("http.https://*.vellport.test/site.git.proxy"), dead,
            unreachable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ProxyEnvironment> environment;
        if (c.key.isEmpty())
            environment.emplace(c.proxy);
        else
            sandbox.git(website, {QStringLiteral("config"), c.key, QString::fromUtf8(c.proxy)});
        const QString said = expectVellportError([&] {
            awaitTask(validator.fetchPublishingBranch(profile.webDeploy, profile.appName));
        }).message();
        EXPECT_TRUE(said.startsWith(c.sentence)) << said.toStdString();
        if (!c.key.isEmpty())
            sandbox.git(website, {QStringLiteral("config"), QStringLiteral("--unset"), c.key});
    }
    EXPECT_GT(asking.connectionCount(), 0);
    EXPECT_TRUE(QDir(temporary()).isEmpty());
}

// A website whose origin is a bare repository another account owns, which the user's own git trusts through the
// user's safe.directory: the checks trust it as the user's git does; without that setting the sentence names it.
TEST_F(PublishedFeeds, AnOriginTheUsersGitTrustsIsTrusted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a repository to another account takes root";
    publish(feed({QStringLiteral("3")}));
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, feed({QStringLiteral("3")})));
    const QString origin = sandbox.path(QStringLiteral("site-origin.git"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody"), origin}), 0);

    const QString said = failure();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Could not check the website publishing branch: ")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("dubious ownership"))) << said.toStdString();
    EXPECT_TRUE(said.contains(origin)) << said.toStdString();

    sandbox.git(website, {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("safe.directory"), origin});
    const QStringList feeds = published();
    ASSERT_EQ(feeds.size(), 2);
    EXPECT_EQ(feeds[0].toUtf8(), feed({QStringLiteral("3")}));
}

// Settings that apply to the website repository alone, through a conditional include of the user's own
// configuration, apply to the fetch of its publishing branch too: here the address its origin is reached at.
TEST_F(PublishedFeeds, TheWebsitesConditionalSettingsApplyToTheFetch)
{
    publish(feed({QStringLiteral("5")}));
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, feed({QStringLiteral("5")})));
    const QString origin = sandbox.path(QStringLiteral("site-origin.git"));
    const QString hosted = QStringLiteral("https://git.example.invalid/site.git");
    sandbox.git(website, {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), hosted});
    sandbox.writeFile(sandbox.home() + QStringLiteral("/site.gitconfig"),
        "[url \"" + origin.toUtf8() + "\"]\n\tinsteadOf = " + hosted.toUtf8() + "\n");
    QFile global(sandbox.home() + QStringLiteral("/.gitconfig"));
    ASSERT_TRUE(global.open(QIODevice::Append));
    global.write("[includeIf \"gitdir:" + website.toUtf8() + "/\"]\n\tpath = site.gitconfig\n");
    global.close();

    const QStringList feeds = published();
    ASSERT_EQ(feeds.size(), 2);
    EXPECT_EQ(feeds[0].toUtf8(), feed({QStringLiteral("5")}));
}

// The private repository keeps none of the user's settings and runs none of the user's hooks. A secret header
// of the website's configuration reaches git for the fetch (through its environment), yet no file of the private
// repository holds it before any of git's calls on it, and no argument does; a hook of the website's hooks path
// that runs on every ref update never runs.
TEST_F(PublishedFeeds, ThePrivateRepositoryHoldsNoSettingOfTheUserAndRunsNoHook)
{
    publish(feed({QStringLiteral("3")}));
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, feed({QStringLiteral("3")})));
    const QByteArray secret = "Authorization: Bearer planted-7f3a";
    sandbox.git(website, {QStringLiteral("config"), QStringLiteral("http.extraHeader"), QString::fromUtf8(secret)});
    const QString ran = sandbox.path(QStringLiteral("hook-ran"));
    sandbox.writeScript(QStringLiteral("hooks/reference-transaction"), "echo \"$GIT_DIR\" >> '" + ran.toUtf8() + "'");
    sandbox.git(website, {QStringLiteral("config"), QStringLiteral("core.hooksPath"), sandbox.path(QStringLiteral("hooks"))});
    // Before each of git's calls on the private repository: the files in it that hold the secret, the secret in
    // an argument, and for the fetch the header git takes.
    const QString seen = sandbox.path(QStringLiteral("seen"));
    const QByteArray realGit = QStandardPaths::findExecutable(QStringLiteral("git")).toUtf8();
    const QString watching = sandbox.writeScript(QStringLiteral("watching-bin/git"),
        "case \"$1\" in --git-dir=*)\n"
        "  grep -rlF planted-7f3a \"${1#--git-dir=}\" >> '" + seen.toUtf8() + "'\n"
        "  case \" $* \" in *planted-7f3a*) echo \"argument: $*\" >> '" + seen.toUtf8() + "';; esac\n"
        "  case \" $* \" in *\" fetch \"*) '" + realGit + "' \"$1\" config --get-all http.extraheader >> '"
            + seen.toUtf8() + "';; esac;;\n"
        "esac\n"
        "exec '" + realGit + "' \"$@\"");
    sandbox.setVariable("VELLPORT_TOOL_SEARCH_PATH",
        (QFileInfo(watching).absolutePath() + QLatin1Char(':') + ProcessRunner::searchPathPrefix()).toUtf8());

    const QStringList feeds = published();

    ASSERT_EQ(feeds.size(), 2);
    EXPECT_EQ(feeds[0].toUtf8(), feed({QStringLiteral("3")}));
    EXPECT_EQ(readFile(seen), secret + '\n');
    EXPECT_FALSE(QFileInfo::exists(ran)) << readFile(ran).toStdString();
    EXPECT_TRUE(QDir(temporary()).isEmpty());
}

// A check whose program was killed leaves its private repository behind, and the next check removes it; the
// private repository of a check still running in another process stays, and so does what is the user's and only
// bears the name: a folder with a file in it, and what a link of that name leads to.
TEST_F(PublishedFeeds, TheNextCheckRemovesWhatAKilledCheckLeftButNotWhatARunningOneHolds)
{
    publish(feed({QStringLiteral("4")}));
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), reply(200, feed({QStringLiteral("4")})));
    QProcess killed;
    QProcess running;
    const auto held = [this](QProcess &holder) {
        holder.start(TestPaths::build(QStringLiteral("core/updates/branch_fetch_holder")),
            {website, QStringLiteral("main")});
        EXPECT_TRUE(waitUntil([&holder] { return holder.canReadLine(); }));
        const QString line = QString::fromLocal8Bit(holder.readLine()).trimmed();
        EXPECT_TRUE(line.startsWith(QLatin1String("held "))) << line.toStdString();
        return line.mid(5);
    };
    const QString left = held(killed);
    const QString inUse = held(running);
    killed.kill();
    ASSERT_TRUE(waitUntil([&killed] { return killed.state() == QProcess::NotRunning; }));
    ASSERT_TRUE(QFileInfo::exists(left + QStringLiteral("/config")));
    const QString kept = sandbox.path(QStringLiteral("kept"));
    sandbox.writeFile(kept + QStringLiteral("/file"), "kept");
    const QString link = temporary() + QLatin1Char('/') + PublishingBranchFetch::folderPrefix + QStringLiteral("link");
    ASSERT_TRUE(QFile::link(kept, link));
    const QString mine = temporary() + QLatin1Char('/') + PublishingBranchFetch::folderPrefix + QStringLiteral("x");
    sandbox.writeFile(mine + QStringLiteral("/notes.txt"), "mine");

    published();

    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(inUse + QStringLiteral("/refs/vellport/1")));
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/file")));
    EXPECT_EQ(readFile(mine + QStringLiteral("/notes.txt")), QByteArray("mine"));

    running.kill();
    ASSERT_TRUE(waitUntil([&running] { return running.state() == QProcess::NotRunning; }));
    published();
    EXPECT_FALSE(QFileInfo::exists(inUse));
    EXPECT_EQ(QDir(temporary()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList {QFileInfo(link).fileName(), QFileInfo(mine).fileName()}));
}

// Of the settings git lists for the website folder, the program's git is given what it would not read by itself in a
// repository of its own: the folder's own configuration and what the user's files include for that folder alone,
// never a second copy of what every repository reads, nor what describes the folder's repository, acts in the
// program's, or may only come from the user's own files. The origin's options for reaching it go to every address;
// the private repository's own file holds none of the user's settings, only how it names its objects and that each
// address is a source of what a filtered fetch leaves out.
TEST(PublishingBranchFetchConfiguration, TheProgramsGitIsGivenWhatOnlyTheFolderReads)
{
    GitSandbox sandbox;
    // git separates the fields with NUL, written here as "|".
    QByteArray neutral("global|file:/h/.gitconfig|user.name\nA|"
                       "global|file:/h/.gitconfig|http.extraheader\nX-Everywhere: 1|"
                       "system|file:/etc/gitconfig|core.pager\nless|"
                       "command|command line:|core.askpass\n|");
    QByteArray listing("global|file:/h/.gitconfig|user.name\nA|"
                       "global|file:/h/.gitconfig|http.extraheader\nX-Everywhere: 1|"
                       "global|file:/h/.gitconfig|includeif.gitdir:/w/site/.path\nsite.inc|"
                       "global|file:/h/.gitconfig|http.https://git.example.com/.proxy\nhttp://proxy.example:3128|"
                       "global|file:/h/site.inc|http.extraheader\nAuthorization: Bearer secret|"
                       "global|file:/h/site.inc|core.sshcommand\nssh -i ~/.ssh/site|"
                       "global|file:/h/site.inc|url.https://mirror.example/.insteadof\nhttps://git.example.com/|"
                       "local|file:.git/config|core.repositoryformatversion\n1|"
                       "local|file:.git/config|core.bare\nfalse|"
                       "local|file:.git/config|core.ignorecase\ntrue|"
                       "local|file:.git/config|core.hookspath\n/w/hooks|"
                       "local|file:.git/config|extensions.partialclone\norigin|"
                       "local|file:.git/config|http.sslverify|"
                       "local|file:.git/config|credential.https://github.com.helper\n!gh auth git-credential|"
                       "local|file:.git/config|remote.origin.url\nhttps://git.example.com/o/site.git|"
                       "local|file:.git/config|remote.origin.fetch\n+refs/heads/*:refs/remotes/origin/*|"
                       "local|file:.git/config|remote.origin.proxy\nsocks5://relay.example:1080|"
                       "local|file:.git/config|remote.origin.receivepack\n/opt/receive|"
                       "local|file:.git/config|remote.origin.lfsurl\nhttps://lfs.example/site|"
                       "local|file:.git/config|filter.lfs.process\ngit-lfs filter-process|"
                       "local|file:.git/config|remote.upstream.url\nhttps://elsewhere.example/site.git|"
                       "local|file:.git/config|branch.main.remote\norigin|"
                       "local|file:.git/config|safe.directory\n*|"
                       "local|file:.git/config|uploadpack.packobjectshook\n/tmp/run-me|"
                       "local|file:.git/config|alias.two\nline one\n\tline two|"
                       "worktree|file:.git/config.worktree|core.sparsecheckout\ntrue|"
                       "worktree|file:.git/config.worktree|http.cookiefile\n/w/cookies|"
                       "command|command line:|core.askpass\n|");
    neutral.replace('|', '\0');
    listing.replace('|', '\0');
    using Settings = QList<std::pair<QString, QString>>;
    const WebsiteRemote::Settings taken = WebsiteRemote::settingsFrom(listing, neutral);
    EXPECT_EQ(taken.settings,
        (Settings {{QStringLiteral("http.extraheader"), QStringLiteral("Authorization: Bearer secret")},
            {QStringLiteral("core.sshcommand"), QStringLiteral("ssh -i ~/.ssh/site")},
            {QStringLiteral("core.ignorecase"), QStringLiteral("true")},
            {QStringLiteral("http.sslverify"), QStringLiteral("true")},
            {QStringLiteral("credential.https://github.com.helper"), QStringLiteral("!gh auth git-credential")},
            {QStringLiteral("filter.lfs.process"), QStringLiteral("git-lfs filter-process")},
            {QStringLiteral("alias.two"), QStringLiteral("line one\n\tline two")},
            {QStringLiteral("http.cookiefile"), QStringLiteral("/w/cookies")}}));
    EXPECT_EQ(taken.originOptions,
        (Settings {{QStringLiteral("proxy"), QStringLiteral("socks5://relay.example:1080")},
            {QStringLiteral("receivepack"), QStringLiteral("/opt/receive")},
            {QStringLiteral("lfsurl"), QStringLiteral("https://lfs.example/site")}}));

    // The proxy each address is reached through: the origin's own, then the most specific for the address, then the
    // environment's unless it leaves the host out.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("https_proxy"), QStringLiteral("http://env-proxy.example:8080"));
    environment.insert(QStringLiteral("no_proxy"), QStringLiteral("localhost,.internal.example"));
    const QString hosted = QStringLiteral("https://git.example.com/o/site.git");
    EXPECT_EQ(WebsiteRemote::proxyFor(hosted, taken.proxySettings, environment),
        std::optional<QString>(QStringLiteral("socks5://relay.example:1080")));
    const Settings withoutTheOrigins = taken.proxySettings.mid(0, 1);
    EXPECT_EQ(WebsiteRemote::proxyFor(hosted, withoutTheOrigins, environment),
        std::optional<QString>(QStringLiteral("http://proxy.example:3128")));
    EXPECT_EQ(WebsiteRemote::proxyFor(QStringLiteral("https://other.example/site.git"), withoutTheOrigins, environment),
        std::optional<QString>(QStringLiteral("http://env-proxy.example:8080")));
    EXPECT_EQ(
        WebsiteRemote::proxyFor(QStringLiteral("https://git.internal.example/site.git"), withoutTheOrigins, environment),
        std::nullopt);
    EXPECT_EQ(WebsiteRemote::proxyFor(QStringLiteral("git@git.example.com:o/site.git"), taken.proxySettings, environment),
        std::nullopt);

    // git's ranking of the settings for an address: a "*" label stands for any one label of the host, the longer host
    // named wins, then the longer path, then a user named; of two alike, the later.
    const Settings patterns {{QStringLiteral("http.https://*.example.com.proxy"), QStringLiteral("http://any:1")},
        {QStringLiteral("http.https://*.example.com/o.proxy"), QStringLiteral("http://path:1")},
        {QStringLiteral("http.https://git.example.com.proxy"), QStringLiteral("http://host:1")},
        {QStringLiteral("http.https://me@*.example.com.proxy"), QStringLiteral("http://user:1")},
        {QStringLiteral("http.https://*.example.com:8443.proxy"), QStringLiteral("http://port:1")},
        {QStringLiteral("http.http://*.example.com.proxy"), QStringLiteral("http://plain:1")}};
    const QProcessEnvironment none;
    const struct
    {
        const char *address;
        const char *proxy;
    } ranked[] = {
        {"https://www.example.com/site.git", "http://any:1"},
        {"https://www.example.com/o/site.git", "http://path:1"},
        {"https://git.example.com/o/site.git", "http://host:1"},
        {"https://me@www.example.com/site.git", "http://user:1"},
        {"https://www.example.com:8443/site.git", "http://port:1"},
        {"http://www.example.com/site.git", "http://plain:1"},
        {"https://a.b.example.com/site.git", nullptr},
        {"https://example.com/site.git", nullptr},
    };
    for (const auto &r : ranked) {
        SCOPED_TRACE(r.address);
        EXPECT_EQ(WebsiteRemote::proxyFor(QString::fromLatin1(r.address), patterns, none),
            r.proxy ? std::optional<QString>(QString::fromLatin1(r.proxy)) : std::nullopt);
    }

    const QString file = sandbox.path(QStringLiteral("config"));
    using Listed = QStringList;
    const auto readBack = [&](const std::optional<QString> &objectFormat, qsizetype addresses) -> Listed {
        sandbox.writeFile(file, PublishingBranchFetch::configurationText(objectFormat, addresses));
        return sandbox
            .git(sandbox.path(QString()),
                {QStringLiteral("config"), QStringLiteral("--file"), file, QStringLiteral("--list"), QStringLiteral("-z")})
            .split(QLatin1Char('\0'), Qt::SkipEmptyParts);
    };
    const QStringList own {QStringLiteral("core.repositoryformatversion\n1"), QStringLiteral("core.bare\ntrue")};
    const QStringList first {QStringLiteral("extensions.partialclone\nvellport-website-1"),
        QStringLiteral("remote.vellport-website-1.promisor\ntrue"),
        QStringLiteral("remote.vellport-website-1.partialclonefilter\nblob:none")};
    const QStringList sha256 {QStringLiteral("extensions.objectformat\nsha256")};
    EXPECT_EQ(readBack(QStringLiteral("sha256"), 1), own + sha256 + first);
    const QStringList second {QStringLiteral("remote.vellport-website-2.promisor\ntrue"),
        QStringLiteral("remote.vellport-website-2.partialclonefilter\nblob:none")};
    EXPECT_EQ(readBack(QStringLiteral("sha1"), 2), own + first + second);
}

} // namespace
