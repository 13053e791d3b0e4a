#include "HangGuard.h"
#include "PublishingSandbox.h"
#include "foundation/ManualClock.h"
#include "publishing/WebDeployer.h"
#include "publishing/WebsitePublishingCheckout.h"
#include "publishing/WebsiteTemplateGenerator.h"

#include <AwaitTask.h>
#include <LoopbackHttpServer.h>
#include <QDir>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString kAuthenticationSentence
    = QStringLiteral("GitHub Authentication Failed: Password authentication is not supported by GitHub. Run 'gh auth "
                     "setup-git' or 'gh auth login' in Terminal to authorize Git pushes.");

class WebDeployerTest : public ::testing::Test
{
protected:
    WebDeployerTest()
    {
        site = sandbox.makeWebsite();
        origin = sandbox.originOf(site);
        writeFile(site + QStringLiteral("/index.html"), "<a href=\"downloads/Notes.dmg?v=44\">Download</a>\n");
        writeFile(site + QStringLiteral("/downloads/appcast.xml"), "<rss>44</rss>\n");
        sandbox.commitAndPush(site);
        dmg = sandbox.git.path(QStringLiteral("build/Notes-1.2.0.dmg"));
        writeFile(dmg, QByteArray(70000, 'd'));
        config = PublishingSandbox::config(site);
    }

    ~WebDeployerTest() override
    {
        if (checkout)
            checkout->cleanUp();
    }

    WebDeployer deployer() const
    {
        return WebDeployer(ProcessRunner(clock),
            WebsiteRepositoryInspector(std::make_shared<SystemGitCommandRunner>(), sandbox.git.home()), &session,
            clock);
    }
    // The pipeline's part: a clone of the publishing branch of the website folder of `settings`, as a release makes
    // it, in the sandbox's temporary folder.
    WebsitePublishingCheckout publishingCheckout(const WebDeployConfig &settings) const
    {
        WebsitePublishingCheckout::Options options;
        options.homeDirectory = sandbox.git.home();
        options.temporaryDirectory = temporary.path();
        return awaitTask(WebsitePublishingCheckout::create(settings, options));
    }
    // Where the next release is written: with commit and push, a clone of the publishing branch of the website
    // folder, made anew for each release; without, the website folder itself.
    QString publishing()
    {
        if (!config.gitCommitAndPush)
            return config.websiteRepoPath;
        if (!checkout || checkoutUsed) {
            if (checkout)
                checkout->cleanUp();
            checkout = publishingCheckout(config);
            checkoutUsed = false;
        }
        return checkout->directory;
    }
    // `config` for the folder the next release is written into.
    WebDeployConfig publishingConfig()
    {
        WebDeployConfig used = config;
        used.websiteRepoPath = publishing();
        return used;
    }
    WebDeployConfig publishingConfigOf(const WebsitePublishingCheckout &clone) const
    {
        WebDeployConfig used = config;
        used.websiteRepoPath = clone.directory;
        return used;
    }
    std::optional<WebsitePublishingCheckout> publishingClone() const
    {
        return config.gitCommitAndPush ? checkout : std::nullopt;
    }
    // The update-feed stage's part: the new feed in the folder.
    void writeFeed(const QByteArray &feed = "<rss>45</rss>\n")
    {
        writeFile(publishing() + QStringLiteral("/downloads/appcast.xml"), feed);
    }
    // A release of Notes into the folder of `publishing()`.
    QCoro::Task<bool> deploying(std::optional<QByteArray> icon = QByteArray("icon-png"),
        const QString &build = QStringLiteral("45"), CancellationToken cancel = {})
    {
        const WebDeployer publisher = deployer();
        const WebDeployConfig used = publishingConfig();
        checkoutUsed = true;
        auto publishingRelease = publisher.deploy(used, dmg, QStringLiteral("Notes"), QStringLiteral("1.2.0"), build,
            QStringLiteral("## 1.2.0\n- Sync\n"), icon, log.callback(), cancel, publishingClone());
        co_return co_await publishingRelease;
    }
    bool deploy(std::optional<QByteArray> icon = QByteArray("icon-png"), const QString &build = QStringLiteral("45"))
    {
        return awaitTask(deploying(icon, build));
    }
    // The release's first half alone, into the clone of `publishing()`: its commit, nothing pushed.
    WebsitePublishingCheckout commitOnly()
    {
        const WebDeployConfig used = publishingConfig();
        checkoutUsed = true;
        return awaitTask(
            deployer().commitRelease(used, dmg, QStringLiteral("Notes"), QStringLiteral("1.2.0"), QStringLiteral("45"),
                QStringLiteral("## 1.2.0\n- Sync\n"), QByteArray("icon-png"), log.callback(), {}, *checkout));
    }
    // `git config` in the website folder, or in the user's global file.
    void setInFolder(const QString &key, const QString &value) const
    {
        sandbox.git.git(site, {QStringLiteral("config"), key, value});
    }
    void setGlobally(const QString &key, const std::optional<QString> &value) const
    {
        sandbox.git.git(site,
            value ? QStringList {QStringLiteral("config"), QStringLiteral("--global"), key, *value}
                  : QStringList {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset"), key});
    }
    // A key pair made by ssh-keygen for signing commits; its private key's path. Empty when ssh-keygen can't run.
    QString sshSigningKey() const
    {
        const QString key = sandbox.git.path(QStringLiteral("signing/key"));
        QDir().mkpath(QFileInfo(key).path());
        QProcess keygen;
        keygen.start(QStringLiteral("ssh-keygen"),
            {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"), QString(),
                QStringLiteral("-C"), QString(), QStringLiteral("-f"), key});
        if (!keygen.waitForFinished(kHangGuardMs) || keygen.exitCode() != 0)
            return {};
        return key;
    }
    // "<name> <e-mail>" of the author and of the committer of the branch main's last commit in the origin.
    QStringList lastIdentities() const
    {
        return inOrigin({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%an <%ae>%n%cn <%ce>"),
                            QStringLiteral("main")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    VellportError failure(std::optional<QByteArray> icon = std::nullopt)
    {
        return expectVellportError([&] { deploy(icon); });
    }
    QString inOrigin(const QStringList &arguments) const { return sandbox.git.git(origin, arguments); }
    QStringList originFiles() const
    {
        return inOrigin(
            {QStringLiteral("ls-tree"), QStringLiteral("-r"), QStringLiteral("--name-only"), QStringLiteral("main")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    int originCommits() const
    {
        return inOrigin({QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("main")})
            .trimmed()
            .toInt();
    }
    // What a third party does to the branch main of a website's origin, from a clone of its own.
    enum class Move { none, otherCommit, leakTakenOut, deleted };
    // Makes `move` on the origin `websiteOrigin` from the clone `other`: an ordinary commit, the history rewritten
    // from `first` without what came after it (the feed committed again), or the branch deleted.
    void moveOnOrigin(Move move, const QString &websiteOrigin, const QString &first, const QString &other) const
    {
        sandbox.git.git(
            sandbox.git.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), websiteOrigin, other});
        switch (move) {
        case Move::none:
            return;
        case Move::otherCommit:
            sandbox.git.commit(other, QStringLiteral("about"), QStringLiteral("about.html"), "about\n");
            break;
        case Move::leakTakenOut:
            sandbox.git.git(other, {QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), first});
            sandbox.git.commit(
                other, QStringLiteral("feed"), QStringLiteral("downloads/appcast.xml"), "<rss>44</rss>\n");
            break;
        case Move::deleted:
            sandbox.git.git(
                websiteOrigin, {QStringLiteral("update-ref"), QStringLiteral("-d"), QStringLiteral("refs/heads/main")});
            return;
        }
        sandbox.git.git(other,
            {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("--force"), QStringLiteral("origin"),
                QStringLiteral("main")});
    }
    // The commit the branch main of `websiteOrigin` is at, or nothing when the branch is gone.
    std::optional<QString> mainTip(const QString &websiteOrigin) const
    {
        const QStringList verify
            = {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("-q"), QStringLiteral("main")};
        if (sandbox.git.gitStatus(websiteOrigin, verify) != 0)
            return std::nullopt;
        return sandbox.git.git(websiteOrigin, verify).trimmed();
    }
    // The release's commit is the branch's last, `below` commits above `before`.
    void expectReleasedOnto(const QString &websiteOrigin, const QString &before, int below) const
    {
        EXPECT_EQ(sandbox.git.git(websiteOrigin, {QStringLiteral("rev-parse"), QStringLiteral("main~%1").arg(below)})
                      .trimmed(),
            before);
        EXPECT_EQ(sandbox.git
                      .git(websiteOrigin,
                          {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"),
                              QStringLiteral("main")})
                      .trimmed(),
            QStringLiteral("Release Notes v1.2.0 (build 45) DMG & update feed"));
    }
    bool mainHoldsTheLeak(const QString &websiteOrigin) const
    {
        return !sandbox.git
                    .git(websiteOrigin,
                        {QStringLiteral("ls-tree"), QStringLiteral("--name-only"), QStringLiteral("main"),
                            QStringLiteral("leak.txt")})
                    .isEmpty();
    }
    // A git that does `script` for one command and runs the real git for everything else.
    void failGit(const QByteArray &command, const QByteArray &script)
    {
        overrideTool(sandbox.tools, bin, QStringLiteral("git"),
            "if [ \"$1\" = " + command + " ]; then " + script + "; fi\nexec /usr/bin/git \"$@\"\n");
    }

    PublishingSandbox sandbox;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    mutable QNetworkAccessManager session;
    QString site;
    QString origin;
    QString dmg;
    WebDeployConfig config;
    LogSink log;
    QTemporaryDir bin;
    QTemporaryDir temporary;
    // The clone the next release is written into, and whether a release was written into it already.
    std::optional<WebsitePublishingCheckout> checkout;
    bool checkoutUsed = false;
};

TEST_F(WebDeployerTest, LandsTheReleaseInOriginAndARerunIsHarmless)
{
    const QString siteHead = sandbox.git.git(site, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    writeFeed();
    const QString clone = publishing();
    EXPECT_TRUE(deploy());
    EXPECT_EQ(originFiles(),
        QStringList({"downloads/Notes.dmg", "downloads/Notes.md", "downloads/appcast.xml", "downloads/icon.png",
            "index.html", "notes.txt"}));
    EXPECT_EQ(
        inOrigin({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%B"), QStringLiteral("main")})
            .trimmed(),
        QStringLiteral("Release Notes v1.2.0 (build 45) DMG & update feed"));
    EXPECT_EQ(inOrigin({QStringLiteral("show"), QStringLiteral("--name-only"), QStringLiteral("--format="),
                           QStringLiteral("main")})
                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        QStringList({"downloads/Notes.dmg", "downloads/Notes.md", "downloads/appcast.xml", "downloads/icon.png",
            "index.html"}));
    const QByteArray pushedImage = QByteArray(70000, 'd');
    EXPECT_EQ(inOrigin({QStringLiteral("cat-file"), QStringLiteral("-s"), QStringLiteral("main:downloads/Notes.dmg")})
                  .trimmed(),
        QString::number(pushedImage.size()));
    EXPECT_EQ(inOrigin({QStringLiteral("show"), QStringLiteral("main:downloads/Notes.md")}),
        QStringLiteral("## 1.2.0\n- Sync\n"));
    EXPECT_EQ(inOrigin({QStringLiteral("show"), QStringLiteral("main:downloads/appcast.xml")}),
        QStringLiteral("<rss>45</rss>\n"));
    EXPECT_EQ(inOrigin({QStringLiteral("show"), QStringLiteral("main:index.html")}),
        QStringLiteral("<a href=\"downloads/Notes.dmg?v=45\">Download</a>\n"));

    const QStringList lines = log.lines();
    const QStringList expectedStart {
        // The user's website folder, not the clone the release is written into.
        QStringLiteral("Deploying Notes release to website repo: ") + site + QStringLiteral("..."),
        QStringLiteral("   Success: Copied Notes-1.2.0.dmg to downloads/Notes.dmg"),
        QStringLiteral("   Success: Wrote release notes to downloads/Notes.md"),
        QStringLiteral("   Success: Exported app icon to downloads/icon.png"),
        QStringLiteral("   Success: Updated download cache-buster links in index.html (v=45)"),
        QStringLiteral("Deploying to remote repository (origin/main)..."),
    };
    EXPECT_EQ(lines.mid(0, expectedStart.size()), expectedStart);
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(clone)) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.mid(lines.size() - 2),
        QStringList({"Success: Release pushed to origin/main; waiting for the live appcast...",
            "Release uploaded; publication unconfirmed until the live feed and download match."}));

    // The same release again, from a new clone: nothing new to commit, nothing new in origin, still pushed.
    const int commits = originCommits();
    EXPECT_TRUE(deploy());
    EXPECT_EQ(originCommits(), commits);
    EXPECT_TRUE(
        sandbox.git.git(checkout->directory, {QStringLiteral("status"), QStringLiteral("--porcelain")}).isEmpty());
    // The user's website folder as it was.
    EXPECT_EQ(sandbox.git.git(site, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), siteHead);
    EXPECT_TRUE(sandbox.git.git(site, {QStringLiteral("status"), QStringLiteral("--porcelain")}).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("/downloads/Notes.dmg")));
}

// git writes a line of its push in many pieces: the log gets it once, whole.
TEST_F(WebDeployerTest, APushLineWrittenInPiecesIsOneLogLine)
{
    writeFeed();
    failGit("push",
        "for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26; do printf 'ab' >&2; "
        "sleep 0.02; done; printf '\\n' >&2");
    EXPECT_TRUE(deploy());
    const QStringList lines = log.lines();
    EXPECT_EQ(lines.count(QStringLiteral("ab").repeated(26)), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("ab")), 0);
}

TEST_F(WebDeployerTest, WithoutCommitAndPushOnlyTheFilesAreWritten)
{
    config.gitCommitAndPush = false;
    writeFile(site + QStringLiteral("/downloads/Notes.dmg"), "older image");
    writeFile(site + QStringLiteral("/downloads/icon.png"), "older icon");
    writeFile(site + QStringLiteral("/draft.txt"), "the user's own change");
    sandbox.git.logGitCalls();
    EXPECT_FALSE(deploy(std::nullopt));
    EXPECT_EQ(readFile(site + QStringLiteral("/downloads/Notes.dmg")), QByteArray(70000, 'd'));
    EXPECT_EQ(readFile(site + QStringLiteral("/downloads/icon.png")), QByteArray("older icon"));
    EXPECT_EQ(readFile(site + QStringLiteral("/downloads/Notes.md")), QByteArray("## 1.2.0\n- Sync\n"));
    EXPECT_TRUE(sandbox.gitCalls().isEmpty());
    EXPECT_EQ(log.lines().value(0),
        QStringLiteral("Deploying Notes release to website repo: ") + site + QStringLiteral("..."));
    EXPECT_FALSE(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("icon")));
}

TEST_F(WebDeployerTest, DownloadPageUpgradeAndCacheBusters)
{
    config.gitCommitAndPush = false;
    const QString index = site + QStringLiteral("/index.html");
    const QString legacy = WebsiteTemplateGenerator::legacyDownloadPageHTML(QStringLiteral("Notes"));

    writeFile(index, legacy.toUtf8());
    deploy(std::nullopt);
    EXPECT_EQ(QString::fromUtf8(readFile(index)), WebsiteTemplateGenerator::defaultHTML(QStringLiteral("Notes")));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("   Success: Upgraded the generated download page with app and Vellport icons")));

    // Another downloads folder: no upgrade, the links are still refreshed.
    config.downloadsRelativePath = QStringLiteral("files");
    writeFile(index, (legacy + QStringLiteral("<a href=\"files/Notes.dmg?v=41\">")).toUtf8());
    deploy(std::nullopt, QStringLiteral("42"));
    EXPECT_EQ(QString::fromUtf8(readFile(index)), legacy + QStringLiteral("<a href=\"files/Notes.dmg?v=42\">"));
    EXPECT_TRUE(QFile::exists(site + QStringLiteral("/files/Notes.dmg")));

    const struct
    {
        const char *what;
        QString page;
        QString after;
        bool logged;
    } cases[] = {
        {"older build", QStringLiteral("Notes.dmg?v=41 and Notes.dmg?v=7"),
            QStringLiteral("Notes.dmg?v=42 and Notes.dmg?v=42"), true},
        {"no query", QStringLiteral("Notes.dmg"), QStringLiteral("Notes.dmg"), false},
        {"already current", QStringLiteral("Notes.dmg?v=42"), QStringLiteral("Notes.dmg?v=42"), false},
        {"other case", QStringLiteral("notes.dmg?v=41"), QStringLiteral("notes.dmg?v=41"), false},
    };
    for (const auto &c : cases) {
        writeFile(index, c.page.toUtf8());
        const qsizetype before = log.lines().size();
        deploy(std::nullopt, QStringLiteral("42"));
        EXPECT_EQ(QString::fromUtf8(readFile(index)), c.after) << c.what;
        EXPECT_EQ(log.lines().mid(before).contains(
                      QStringLiteral("   Success: Updated download cache-buster links in index.html (v=42)")),
            c.logged)
            << c.what;
    }
}

// A page made for another downloads folder: the release lands where each of its links leads, and the
// cache-buster finds its download link there once the link carries a build.
TEST_F(WebDeployerTest, ThePageOfAnotherDownloadsFolderLeadsToTheRelease)
{
    config.gitCommitAndPush = false;
    config.downloadsRelativePath = QStringLiteral("files/mac");
    const QString index = site + QStringLiteral("/index.html");
    QString page = WebsiteTemplateGenerator::defaultHTML(QStringLiteral("Notes"), QStringLiteral("files/mac"));
    page.replace(QStringLiteral("files/mac/Notes.dmg\""), QStringLiteral("files/mac/Notes.dmg?v=41\""));
    writeFile(index, page.toUtf8());

    deploy(QByteArray("icon-png"), QStringLiteral("42"));

    const QString after = QString::fromUtf8(readFile(index));
    EXPECT_TRUE(after.contains(QStringLiteral("<a class=\"download\" href=\"files/mac/Notes.dmg?v=42\">")));
    EXPECT_TRUE(
        log.lines().contains(QStringLiteral("   Success: Updated download cache-buster links in index.html (v=42)")));
    QStringList leads;
    auto links = QRegularExpression(QStringLiteral("(?:href|src) ?= ?\"([^\"?:]+)[\"?]")).globalMatch(after);
    while (links.hasNext()) {
        const QString link = links.next().captured(1);
        leads.append(link);
        EXPECT_TRUE(QFileInfo::exists(site + QLatin1Char('/') + link)) << link.toStdString();
    }
    EXPECT_EQ(
        leads, QStringList({"files/mac/icon.png", "files/mac/icon.png", "files/mac/Notes.dmg", "files/mac/icon.png"}));
}

TEST_F(WebDeployerTest, AppNameIsLiteralInTheLinkPattern)
{
    config.gitCommitAndPush = false;
    const QString index = site + QStringLiteral("/index.html");
    writeFile(index, "C++ (Beta).dmg?v=1 CCC (Beta).dmg?v=1 C++ (Beta)Xdmg?v=1");
    awaitTask(deployer().deploy(config, dmg, QStringLiteral("C++ (Beta)"), QStringLiteral("1.0"),
        QStringLiteral("2\\1$0"), QString(), std::nullopt));
    EXPECT_EQ(readFile(index), QByteArray("C++ (Beta).dmg?v=2\\1$0 CCC (Beta).dmg?v=1 C++ (Beta)Xdmg?v=1"));
}

// A release written into the website folder in place (without commit and push) clones a folder that is missing from
// its remote first; nothing is committed or pushed.
TEST_F(WebDeployerTest, MissingWebsiteFolder)
{
    config.gitCommitAndPush = false;
    config.websiteRepoPath = sandbox.git.path(QStringLiteral("clone/site"));
    sandbox.git.logGitCalls();
    VellportError error = failure();
    EXPECT_EQ(error.code(), 404);
    EXPECT_EQ(error.message(),
        QStringLiteral("Website repo not found at ") + config.websiteRepoPath
            + QStringLiteral(" and no remote URL provided."));
    EXPECT_TRUE(sandbox.gitCalls().isEmpty());

    // Cloned from the remote, then written into.
    config.websiteRepoRemoteURL = origin;
    const int commits = originCommits();
    EXPECT_FALSE(deploy());
    EXPECT_EQ(log.lines().mid(0, 2),
        QStringList(
            {QStringLiteral("Website repo not found – attempting to clone from ") + origin + QStringLiteral("..."),
                QStringLiteral("Success: Cloned website repo successfully.")}));
    EXPECT_EQ(readFile(config.websiteRepoPath + QStringLiteral("/downloads/Notes.dmg")), QByteArray(70000, 'd'));
    EXPECT_EQ(originCommits(), commits);
    // The address reaches git through its environment, never its command line; the clone's origin is the address.
    EXPECT_EQ(sandbox.gitCalls(),
        QList<QStringList>({{sandbox.git.home(), "clone", "--", "vellport-clone-origin:", config.websiteRepoPath}}));
    EXPECT_EQ(sandbox.git
                  .git(config.websiteRepoPath,
                      {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")})
                  .trimmed(),
        origin);
}

// Committed and pushed, a release is written only into a clone of the publishing branch: handed the user's own
// folder (no commit the clone was made at), the deployer writes, commits and pushes nothing, and clones nothing.
TEST_F(WebDeployerTest, AReleaseIsCommittedAndPushedOnlyFromAPublishingCheckout)
{
    sandbox.git.logGitCalls();
    for (const bool folderExists : {true, false}) {
        SCOPED_TRACE(folderExists ? "the website folder" : "a missing website folder");
        WebDeployConfig inFolder = config;
        if (!folderExists) {
            inFolder.websiteRepoPath = sandbox.git.path(QStringLiteral("clone/site"));
            inFolder.websiteRepoRemoteURL = origin;
        }
        writeFile(site + QStringLiteral("/downloads/appcast.xml"), "<rss>45</rss>\n");
        const QString before = sandbox.git.git(origin, {QStringLiteral("rev-parse"), QStringLiteral("main")});
        const qsizetype gitRuns = sandbox.gitCalls().size();
        const VellportError error = expectVellportError([&] {
            awaitTask(deployer().deploy(inFolder, dmg, QStringLiteral("Notes"), QStringLiteral("1.2.0"),
                QStringLiteral("45"), QString(), std::nullopt, log.callback()));
        });
        EXPECT_EQ(error.message(), WebDeployer::notFromPublishingCheckoutSentence);
        EXPECT_EQ(sandbox.gitCalls().size(), gitRuns);
        EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("/downloads/Notes.dmg")));
        EXPECT_FALSE(QFileInfo::exists(sandbox.git.path(QStringLiteral("clone"))));
        EXPECT_EQ(sandbox.git.git(origin, {QStringLiteral("rev-parse"), QStringLiteral("main")}), before);
    }
}

TEST_F(WebDeployerTest, CloneThatFailsIsNeverASuccess)
{
    config.gitCommitAndPush = false;
    config.websiteRepoPath = sandbox.git.path(QStringLiteral("clone/site"));
    config.websiteRepoRemoteURL = sandbox.git.path(QStringLiteral("no-such-origin.git"));
    const QString notCloned = QStringLiteral("Website repo not found at ") + config.websiteRepoPath
        + QStringLiteral(" and cloning failed.");
    EXPECT_EQ(failure().message(), notCloned);

    // A clone that leaves a folder behind but exits non-zero failed all the same.
    failGit("clone", "mkdir -p \"$4\"; echo 'fatal: early EOF' >&2; exit 128");
    config.websiteRepoRemoteURL = origin;
    EXPECT_EQ(failure().message(), notCloned);
    EXPECT_FALSE(log.lines().contains(QStringLiteral("Success: Cloned website repo successfully.")));

    // The log names a remote without the token in its address.
    QDir(config.websiteRepoPath).removeRecursively();
    config.websiteRepoRemoteURL = QStringLiteral("https://octo:secret-token@127.0.0.1:1/site.git");
    EXPECT_EQ(failure().message(), notCloned);
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("Website repo not found – attempting to clone from https://127.0.0.1:1/site.git...")));
    EXPECT_FALSE(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("secret-token")));

    // A remote that would pass for an option never reaches git.
    QDir(config.websiteRepoPath).removeRecursively();
    config.websiteRepoRemoteURL = QStringLiteral("--upload-pack=touch /tmp/x");
    EXPECT_EQ(
        failure().message(), QStringLiteral("The website remote address '--upload-pack=touch /tmp/x' is not valid."));
}

// The user's own edits in the website folder stay out of a release made from a clone of its branch; a change in the
// clone outside the release's files stops it before any file is written there, and so does a clone without an
// origin.
TEST_F(WebDeployerTest, ChangesOutsideTheReleaseStopItBeforeAnyFileIsWritten)
{
    writeFeed();
    const QString clone = publishing();
    writeFile(clone + QStringLiteral("/about.html"), "draft");
    const VellportError error = failure(QByteArray("icon"));
    EXPECT_EQ(error.code(), 400);
    EXPECT_EQ(error.message(),
        QStringLiteral("Website repository has 1 uncommitted change. Commit or stash them before shipping."));
    EXPECT_FALSE(QFile::exists(clone + QStringLiteral("/downloads/Notes.dmg")));
    EXPECT_FALSE(QFile::exists(clone + QStringLiteral("/downloads/icon.png")));

    // Only an origin named otherwise: the check before copying names it.
    writeFeed();
    sandbox.git.git(publishing(),
        {QStringLiteral("remote"), QStringLiteral("rename"), QStringLiteral("origin"), QStringLiteral("upstream")});
    EXPECT_EQ(
        failure().message(), QStringLiteral("Website repository has no origin remote. Configure one before shipping."));

    // A draft of the user's in the website folder: never the release's.
    writeFile(site + QStringLiteral("/about.html"), "the user's draft");
    writeFeed();
    EXPECT_TRUE(deploy());
    EXPECT_FALSE(originFiles().contains(QStringLiteral("about.html")));
    EXPECT_EQ(readFile(site + QStringLiteral("/about.html")), QByteArray("the user's draft"));
}

// A name committed in one spelling of its accents (an accented letter as one code point, or as the letter and its
// accent) and set in the other is one name on a Mac: its file system writes the release over the committed files,
// whose changes git reports under the committed names. The release is written, staged and pushed under those
// names, never beside them under a second spelling; a changed file whose name differs in more than that spelling
// still stops it.
TEST_F(WebDeployerTest, ANameCommittedInTheOtherSpellingOfItsAccentsIsTheReleasesOwn)
{
    const QString composed = QStringLiteral("T\u00E9l\u00E9chargements");
    const QString decomposed = QStringLiteral("Te\u0301le\u0301chargements");
    const QString cafe = QStringLiteral("Caf\u00E9");
    const QString cafeDecomposed = QStringLiteral("Cafe\u0301");
    const QString downloads = QStringLiteral("downloads");
    const QString notes = QStringLiteral("Notes");
    const struct
    {
        const char *what;
        QString downloadsCommitted;
        QString downloadsSet;
        QString appCommitted;
        QString appSet;
        // Another committed file of the downloads folder that the user changed.
        std::optional<QString> changed;
        std::optional<QString> refusal;
    } cases[] = {
        {"a downloads folder committed decomposed, set composed", decomposed, composed, notes, notes, {}, {}},
        {"a downloads folder committed composed, set decomposed", composed, decomposed, notes, notes, {}, {}},
        {"an app name committed decomposed, set composed", downloads, downloads, cafeDecomposed, cafe, {}, {}},
        {"an app name committed composed, set decomposed", downloads, downloads, cafe, cafeDecomposed, {}, {}},
        {"a changed file whose name differs in more than its accents", decomposed, composed, cafeDecomposed, cafe,
            QStringLiteral("Cafe.md"),
            QStringLiteral("Website repository has 1 uncommitted change. Commit or stash them before shipping.")},
    };
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString repository = sandbox.makeWebsite(QStringLiteral("accents-") + QString::number(++number));
        const QString repositoryOrigin = sandbox.originOf(repository);
        const QString folder = repository + QLatin1Char('/') + c.downloadsCommitted;
        writeFile(folder + QStringLiteral("/appcast.xml"), "<rss>44</rss>\n");
        writeFile(folder + QLatin1Char('/') + c.appCommitted + QStringLiteral(".dmg"), "older image");
        writeFile(folder + QLatin1Char('/') + c.appCommitted + QStringLiteral(".md"), "older notes");
        if (c.changed)
            writeFile(folder + QLatin1Char('/') + *c.changed, "committed");
        sandbox.commitAndPush(repository);
        const auto originTree = [&] {
            return sandbox.git
                .git(repositoryOrigin,
                    {QStringLiteral("ls-tree"), QStringLiteral("-r"), QStringLiteral("-z"),
                        QStringLiteral("--name-only"), QStringLiteral("main")})
                .split(QChar(0), Qt::SkipEmptyParts);
        };
        const QStringList committed = originTree();
        const QString committedHead
            = sandbox.git.git(repositoryOrigin, {QStringLiteral("rev-parse"), QStringLiteral("main")});
        WebDeployConfig settings = PublishingSandbox::config(repository);
        settings.downloadsRelativePath = c.downloadsSet;
        const WebsitePublishingCheckout clone = publishingCheckout(settings);
        const QString cloned = clone.directory + QLatin1Char('/') + c.downloadsCommitted;
        // The update-feed stage's part, where the Mac's file system puts the feed: in the folder as committed.
        writeFile(cloned + QStringLiteral("/appcast.xml"), "<rss>45</rss>\n");
        if (c.changed)
            writeFile(cloned + QLatin1Char('/') + *c.changed, "changed");
        settings.websiteRepoPath = clone.directory;
        const auto deploying = [&] {
            return awaitTask(deployer().deploy(settings, dmg, c.appSet, QStringLiteral("1.2.0"), QStringLiteral("45"),
                QStringLiteral("## 1.2.0\n"), std::nullopt, log.callback(), {}, clone));
        };

        if (c.refusal) {
            EXPECT_EQ(expectVellportError([&] { deploying(); }).message(), *c.refusal);
            EXPECT_EQ(sandbox.git.git(repositoryOrigin, {QStringLiteral("rev-parse"), QStringLiteral("main")}),
                committedHead);
            clone.cleanUp();
            continue;
        }
        bool pushed = false;
        EXPECT_NO_THROW(pushed = deploying());
        EXPECT_TRUE(pushed);
        // The committed names, each once, with the release in them.
        EXPECT_EQ(originTree(), committed);
        const QString image = c.downloadsCommitted + QLatin1Char('/') + c.appCommitted + QStringLiteral(".dmg");
        EXPECT_EQ(sandbox.git
                      .git(repositoryOrigin,
                          {QStringLiteral("cat-file"), QStringLiteral("-s"), QStringLiteral("main:") + image})
                      .trimmed(),
            QStringLiteral("70000"));
        EXPECT_EQ(sandbox.git.git(repositoryOrigin,
                      {QStringLiteral("show"),
                          QStringLiteral("main:") + c.downloadsCommitted + QStringLiteral("/appcast.xml")}),
            QStringLiteral("<rss>45</rss>\n"));
        EXPECT_EQ(sandbox.git.git(repositoryOrigin,
                      {QStringLiteral("show"),
                          QStringLiteral("main:") + c.downloadsCommitted + QLatin1Char('/') + c.appCommitted
                              + QStringLiteral(".md")}),
            QStringLiteral("## 1.2.0\n"));
        EXPECT_TRUE(
            sandbox.git
                .git(clone.directory,
                    {QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("--untracked-files=all")})
                .isEmpty());
        clone.cleanUp();
    }
}

TEST_F(WebDeployerTest, PathsThatLeadOutOfTheRepository)
{
    config.gitCommitAndPush = false;
    const QString outside = sandbox.git.path(QStringLiteral("outside"));
    QDir().mkpath(outside);
    QFile::link(outside, site + QStringLiteral("/linked"));
    QFile::link(outside + QStringLiteral("/stolen.md"), site + QStringLiteral("/downloads/Notes.md"));
    const struct
    {
        const char *what;
        QString downloads;
        QString page;
        QString message;
    } cases[] = {
        {"parent", QStringLiteral("../outside"), QStringLiteral("index.html"),
            QStringLiteral("The website path '../outside' must stay inside the website repository.")},
        {"absolute", outside, QStringLiteral("index.html"),
            QStringLiteral("The website path '") + outside
                + QStringLiteral("' must stay inside the website repository.")},
        {"link out", QStringLiteral("linked"), QStringLiteral("index.html"),
            QStringLiteral("The website path 'linked' passes through the symbolic link 'linked', and release files "
                           "are written only into real folders of the website repository.")},
        {"file link out", QStringLiteral("downloads"), QStringLiteral("index.html"),
            QStringLiteral("The website path 'downloads/Notes.md' passes through the symbolic link "
                           "'downloads/Notes.md', and release files are written only into real folders of the website "
                           "repository.")},
        {"page outside", QStringLiteral("files"), QStringLiteral("../outside/index.html"),
            QStringLiteral("The website path '../outside/index.html' must stay inside the website repository.")},
        {"git's refs", QStringLiteral(".git/refs/heads"), QStringLiteral("index.html"),
            QStringLiteral("The website path '.git/refs/heads' must stay out of the website repository's .git "
                           "folder.")},
        {"git's hooks in capitals", QStringLiteral(".GIT/hooks"), QStringLiteral("index.html"),
            QStringLiteral("The website path '.GIT/hooks' must stay out of the website repository's .git folder.")},
        {"page in git's folder", QStringLiteral("files"), QStringLiteral(".git/info/exclude"),
            QStringLiteral("The website path '.git/info/exclude' must stay out of the website repository's .git "
                           "folder.")},
    };
    const QString gitFolderBefore = sandbox.git.git(site, {QStringLiteral("count-objects"), QStringLiteral("-v")});
    const QStringList refsBefore = QDir(site + QStringLiteral("/.git/refs/heads")).entryList(QDir::Files);
    for (const auto &c : cases) {
        config.downloadsRelativePath = c.downloads;
        config.indexHtmlRelativePath = c.page;
        EXPECT_EQ(failure().message(), c.message) << c.what;
    }
    EXPECT_TRUE(QDir(outside).entryList(QDir::Files).isEmpty());
    // Nothing of the release went into git's own folder.
    EXPECT_EQ(QDir(site + QStringLiteral("/.git/refs/heads")).entryList(QDir::Files), refsBefore);
    EXPECT_EQ(sandbox.git.git(site, {QStringLiteral("count-objects"), QStringLiteral("-v")}), gitFolderBefore);
    EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("/.git/hooks/Notes.dmg")));
    // An absolute setting is refused, not read as a folder inside the repository.
    EXPECT_FALSE(QFileInfo::exists(site + outside));

    config.downloadsRelativePath = QStringLiteral("files");
    config.indexHtmlRelativePath = QStringLiteral("index.html");
    EXPECT_EQ(expectVellportError([&] {
        awaitTask(deployer().deploy(
            config, dmg, QStringLiteral("../Notes"), QStringLiteral("1"), QStringLiteral("1"), {}, {}));
    }).message(),
        QStringLiteral("The app name '../Notes' can't be used as a file name in the website repository."));
}

TEST_F(WebDeployerTest, StagingAndCommitFailures)
{
    writeFeed();
    failGit("add", "echo 'remote: Permission to octo/site.git denied to other.' >&2; exit 128");
    VellportError error = failure();
    EXPECT_EQ(error.code(), 128);
    EXPECT_EQ(error.message(),
        QStringLiteral("Could not stage release files: ") + kAuthenticationSentence
            + QStringLiteral("\nDiagnostic: remote: Permission to octo/site.git denied to other."));

    // The next release is written into a clone of its own.
    writeFeed();
    failGit("commit", "echo '  hook said no  '; exit 1");
    error = failure();
    EXPECT_EQ(error.code(), 1);
    EXPECT_EQ(error.message(), QStringLiteral("Could not commit release files: hook said no"));
}

TEST_F(WebDeployerTest, RebasesOntoNewRemoteWork)
{
    writeFeed();
    // Someone else published another page after the clone was made.
    const QString other = sandbox.git.path(QStringLiteral("other"));
    sandbox.git.git(sandbox.git.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), origin, other});
    sandbox.git.commit(other, QStringLiteral("about page"), QStringLiteral("about.html"), "about\n");
    sandbox.git.git(
        other, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});

    EXPECT_TRUE(deploy());
    EXPECT_TRUE(originFiles().contains(QStringLiteral("about.html")));
    EXPECT_EQ(
        inOrigin({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"), QStringLiteral("main")})
            .trimmed(),
        QStringLiteral("Release Notes v1.2.0 (build 45) DMG & update feed"));
}

TEST_F(WebDeployerTest, ConflictingFeedIsAbortedAndThePushRefused)
{
    writeFeed();
    const QString other = sandbox.git.path(QStringLiteral("other"));
    sandbox.git.git(sandbox.git.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), origin, other});
    sandbox.git.commit(
        other, QStringLiteral("feed elsewhere"), QStringLiteral("downloads/appcast.xml"), "<rss>99</rss>\n");
    sandbox.git.git(
        other, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});

    const VellportError error = failure();
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("Could not publish release to origin/main: ")))
        << error.message().toStdString();
    EXPECT_NE(error.code(), 0);
    // The rebase was aborted: the release commit is still on the branch, and no rebase is left half done.
    const QString clone = checkout->directory;
    EXPECT_FALSE(QFileInfo::exists(clone + QStringLiteral("/.git/rebase-merge")));
    EXPECT_EQ(
        sandbox.git.git(clone, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}).trimmed(),
        QStringLiteral("Release Notes v1.2.0 (build 45) DMG & update feed"));
}

TEST_F(WebDeployerTest, RefusedPushes)
{
    writeFeed();
    const QString hook = origin + QStringLiteral("/hooks/pre-receive");
    writeFile(hook, "#!/bin/sh\necho 'pushes are closed today' >&2\nexit 1\n");
    QFile::setPermissions(hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    VellportError error = failure();
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("Could not publish release to origin/main: ")));
    EXPECT_TRUE(error.message().contains(QStringLiteral("pushes are closed today")));
    EXPECT_FALSE(error.message().contains(QStringLiteral("Diagnostic")));
    QFile::remove(hook);

    failGit("push",
        "echo \"remote: Invalid username or token. Password authentication is not supported for Git operations.\" >&2; "
        "exit 128");
    error = failure();
    EXPECT_EQ(error.code(), 128);
    // The origin is a folder on this disk, and git names no address: the advice is for that folder, not GitHub's.
    EXPECT_EQ(error.message(),
        QStringLiteral("Could not publish release to origin/main: Git Access Failed: the website repository at ")
            + origin
            + QStringLiteral(" refused Git access. Check that your account may read and write that folder (its owner "
                             "and permissions), then try again.\nDiagnostic: remote: Invalid username or token. "
                             "Password authentication is not supported for Git operations."));

    // A push cut off by a signal says so, never what git said last before it was cut.
    failGit("push", "echo 'Everything up-to-date' >&2; kill -TERM $$");
    error = failure();
    EXPECT_EQ(error.message(),
        QStringLiteral("Could not publish release to origin/main: git was ended by signal 15 before it finished."));
}

TEST_F(WebDeployerTest, AnotherPublishingBranchAndTheBlankBranchSetting)
{
    sandbox.git.git(
        site, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("release")});
    sandbox.git.git(
        site, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("release")});
    const QString releaseTip = inOrigin({QStringLiteral("rev-parse"), QStringLiteral("release")}).trimmed();
    config.gitBranch = QStringLiteral("release");
    writeFeed();
    sandbox.git.logGitCalls();
    EXPECT_TRUE(deploy());
    EXPECT_EQ(inOrigin({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"),
                           QStringLiteral("release")})
                  .trimmed(),
        QStringLiteral("Release Notes v1.2.0 (build 45) DMG & update feed"));
    QList<QStringList> remoteCalls;
    for (const QStringList &call : sandbox.gitCalls()) {
        if (call.value(1) == QLatin1String("fetch") || call.value(1) == QLatin1String("rebase")
            || call.value(1) == QLatin1String("push"))
            remoteCalls.append(call.mid(1));
    }
    // The release goes onto the branch the clone was made of, and the push lands only while the origin's is still
    // where it was.
    // The origin is reached as a stand-in remote whose address git is given through its environment.
    EXPECT_EQ(remoteCalls,
        QList<QStringList>({{"fetch", "--no-tags", "--no-write-fetch-head", "vellport-website-1",
                                "+refs/heads/release:refs/vellport/1"},
            {"push", QStringLiteral("--force-with-lease=refs/heads/release:") + releaseTip, "vellport-website-1",
                "release"}}));

    // An empty setting means main, everywhere.
    sandbox.git.git(site, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
    config.gitBranch = QString();
    writeFeed("<rss>46</rss>\n");
    const QString tip = inOrigin({QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed();
    EXPECT_TRUE(deploy(QByteArray("icon"), QStringLiteral("46")));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Deploying to remote repository (origin/main)...")));
    remoteCalls.clear();
    for (const QStringList &call : sandbox.gitCalls()) {
        if (call.value(1) == QLatin1String("fetch") || call.value(1) == QLatin1String("rebase")
            || call.value(1) == QLatin1String("push"))
            remoteCalls.append(call.mid(1));
    }
    EXPECT_EQ(remoteCalls.mid(remoteCalls.size() - 2),
        QList<QStringList>(
            {{"fetch", "--no-tags", "--no-write-fetch-head", "vellport-website-1", "+refs/heads/main:refs/vellport/1"},
                {"push", QStringLiteral("--force-with-lease=refs/heads/main:") + tip, "vellport-website-1", "main"}}));
}

TEST_F(WebDeployerTest, ASlowPushCanBeCancelled)
{
    writeFeed();
    const QString marker = bin.filePath(QStringLiteral("push-started"));
    failGit("push", "touch '" + marker.toUtf8() + "'; exec sleep 60");
    CancellationSource cancel;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (QFile::exists(marker)) {
            poll.stop();
            cancel.cancel();
        }
    });
    poll.start(5);
    EXPECT_THROW(awaitTask(deploying(std::nullopt, QStringLiteral("45"), cancel.token())), CancellationError);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(originCommits(), 2);
}

// The hooks the user's configuration names for every repository are the website folder's too: those that decide a
// commit or a push (a pre-commit check, a commit-msg rule, a pre-push guard) run once each in the release's clone, as
// for the user's own commit and push; the others (post-commit, reference-transaction) never run there. The origin on
// this disk runs them as it receives the push, as it does for the user's own push.
TEST_F(WebDeployerTest, OfTheUsersHooksOnlyThoseThatDecideACommitOrAPushRunInTheRelease)
{
    const QString ran = sandbox.git.path(QStringLiteral("hooks-ran.log"));
    for (const char *hook : {"pre-commit", "commit-msg", "post-commit", "pre-push", "reference-transaction"}) {
        sandbox.git.writeScript(QStringLiteral("user-hooks/") + QString::fromLatin1(hook),
            "echo \"" + QByteArray(hook) + " $(pwd)\" >> '" + ran.toUtf8() + "'");
    }
    QFile global(sandbox.git.home() + QStringLiteral("/.gitconfig"));
    ASSERT_TRUE(global.open(QIODevice::Append));
    global.write("[core]\n\thooksPath = " + sandbox.git.path(QStringLiteral("user-hooks")).toUtf8() + "\n");
    global.close();
    writeFeed();
    const QString clone = QDir(checkout->directory).canonicalPath();

    EXPECT_TRUE(deploy());

    EXPECT_EQ(originCommits(), 3);
    QStringList inClone;
    for (const QString &line : QString::fromUtf8(readFile(ran)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.endsWith(QLatin1Char(' ') + clone))
            inClone.append(line.section(QLatin1Char(' '), 0, 0));
        else
            EXPECT_TRUE(line.endsWith(QLatin1Char(' ') + origin)) << line.toStdString();
    }
    EXPECT_EQ(inClone, QStringList({"pre-commit", "commit-msg", "pre-push"}));
}

TEST_F(WebDeployerTest, NoGitRunWaitsOnAPasswordPrompt)
{
    sandbox.git.setVariable("GIT_TERMINAL_PROMPT", "1");
    const QString record = bin.filePath(QStringLiteral("prompts.log"));
    overrideTool(sandbox.tools, bin, QStringLiteral("git"),
        "echo \"${GIT_TERMINAL_PROMPT:-unset} $1\" >> '" + record.toUtf8() + "'\nexec /usr/bin/git \"$@\"\n");
    writeFeed();
    EXPECT_TRUE(deploy());
    const QStringList runs = QString::fromUtf8(readFile(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_GT(runs.size(), 10);
    for (const QString &run : runs)
        EXPECT_TRUE(run.startsWith(QStringLiteral("0 "))) << run.toStdString();
}

TEST_F(WebDeployerTest, InvalidPublishingBranchIsNeverPushed)
{
    writeFeed();
    config.gitBranch = QStringLiteral("+main");
    // The clean-checkout check already names a branch that can't be checked out.
    EXPECT_EQ(failure().message(),
        QStringLiteral("Website repository is on 'main'. Prepare '+main' for release before shipping."));
}

TEST_F(WebDeployerTest, DeployHook)
{
    LoopbackHttpServer server;
    const struct
    {
        const char *what;
        std::optional<LoopbackHttpServer::Reply> reply;
        std::optional<QString> line;
    } cases[] = {
        {"acknowledged", LoopbackHttpServer::Reply {204, {}, {}, false},
            QStringLiteral("Success: Deploy webhook acknowledged (HTTP 204).")},
        {"server error", LoopbackHttpServer::Reply {500, "boom", {}, false},
            QStringLiteral("Info: Deploy webhook dispatched.")},
        {"no answer in 10 seconds", LoopbackHttpServer::Reply {200, {}, {}, true},
            QStringLiteral("Info: Deploy webhook dispatched.")},
        {"no hook", std::nullopt, std::nullopt},
    };
    int build = 45;
    for (const auto &c : cases) {
        const QString path = QStringLiteral("/hook/%1").arg(build);
        config.deployHookURL = c.reply ? std::optional(server.url(path).toString()) : std::optional(QString());
        if (c.reply)
            server.setReply("POST", path, *c.reply);
        writeFeed(QByteArray("<rss>") + QByteArray::number(build) + "</rss>\n");
        const qsizetype before = log.lines().size();
        auto publishingRelease = deploying(std::nullopt, QString::number(build));
        if (c.reply && c.reply->hold) {
            // Time runs out only once the request waits on the clock.
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
                if (server.requestCount(path) > 0 && clock->sleeperCount() > 0) {
                    poll.stop();
                    clock->advance(10);
                }
            });
            poll.start(5);
            EXPECT_TRUE(awaitTask(std::move(publishingRelease))) << c.what;
        } else {
            EXPECT_TRUE(awaitTask(std::move(publishingRelease))) << c.what;
        }
        const QStringList lines = log.lines().mid(before);
        if (c.line) {
            EXPECT_EQ(lines.mid(lines.size() - 3),
                QStringList({"Triggering deploy webhook...", *c.line,
                    "Release uploaded; publication unconfirmed until the live feed and download match."}))
                << c.what;
            const auto &request = server.requests().back();
            EXPECT_EQ(request.method, QByteArray("POST"));
            EXPECT_TRUE(request.body.isEmpty());
        } else {
            EXPECT_EQ(lines.mid(lines.size() - 2),
                QStringList({"Success: Release pushed to origin/main; waiting for the live appcast...",
                    "Release uploaded; publication unconfirmed until the live feed and download match."}))
                << c.what;
        }
        ++build;
    }
}

// A hook that answers with a redirect has answered: it is called once, at its own address, and never followed to
// another place (as a GET, or as a second POST to itself); the log says it was redirected and not followed.
TEST_F(WebDeployerTest, ADeployHookIsNeverFollowedThroughARedirect)
{
    LoopbackHttpServer hook;
    LoopbackHttpServer elsewhere;
    elsewhere.setReply({}, QStringLiteral("/landing"), LoopbackHttpServer::Reply {200, "ok", {}, false});
    const struct
    {
        const char *what;
        int status;
        bool toItself;
    } cases[] = {
        {"302 to another host", 302, false},
        {"307 back to the hook", 307, true},
        {"308 to another host", 308, false},
    };
    int build = 45;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = QStringLiteral("/hook/%1").arg(build);
        const QByteArray target = (c.toItself ? hook.url(path) : elsewhere.url(QStringLiteral("/landing"))).toEncoded();
        hook.setReply({}, path, LoopbackHttpServer::Reply {c.status, {}, {{"Location", target}}, false});
        config.deployHookURL = hook.url(path).toString();
        writeFeed(QByteArray("<rss>") + QByteArray::number(build) + "</rss>\n");
        const qsizetype before = log.lines().size();

        EXPECT_TRUE(deploy(std::nullopt, QString::number(build)));

        EXPECT_EQ(hook.requestCount(path), 1);
        EXPECT_EQ(hook.requests().back().method, QByteArray("POST"));
        EXPECT_TRUE(elsewhere.requests().empty());
        const QStringList lines = log.lines().mid(before);
        EXPECT_EQ(lines.mid(lines.size() - 3),
            QStringList({QStringLiteral("Triggering deploy webhook..."),
                QStringLiteral("Info: Deploy webhook redirected (HTTP %1); the redirect was not followed.")
                    .arg(c.status),
                QStringLiteral("Release uploaded; publication unconfirmed until the live feed and download match.")}));
        ++build;
    }
}

// The origin applies the push, then the connection is cut before its answer comes back: git reports a failure,
// but the branch holds the release commit, so the release is published, with a warning.
TEST_F(WebDeployerTest, APushTheOriginTookIsPublishedThoughItsAnswerWasLost)
{
    const QString cut = sandbox.git.path(QStringLiteral("cut-next-push"));
    const QString hook = origin + QStringLiteral("/hooks/reference-transaction");
    // Once the branch is updated, the receiving end dies before it reports back.
    writeFile(hook,
        "#!/bin/sh\n[ \"$1\" = committed ] || exit 0\ngrep -q ' refs/heads/main$' || exit 0\n[ -f '" + cut.toUtf8()
            + "' ] || exit 0\nrm -f '" + cut.toUtf8() + "'\nkill -9 $PPID\n");
    QFile::setPermissions(hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    sandbox.git.serveFilteredFetches(site);
    writeFeed();
    writeFile(cut, "");

    EXPECT_TRUE(deploy(std::nullopt));

    EXPECT_FALSE(QFileInfo::exists(cut)) << "the push never reached the origin";
    const QString released
        = sandbox.git.git(checkout->directory, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    EXPECT_EQ(inOrigin({QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed(), released);
    const QStringList lines = log.lines();
    const qsizetype warning = lines.indexOf(QStringLiteral(
        "Warning: git reported the push as failed, but origin/main holds the release commit: the release is "
        "published."));
    EXPECT_GE(warning, 0) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.mid(warning + 1),
        QStringList({"Success: Release pushed to origin/main; waiting for the live appcast...",
            "Release uploaded; publication unconfirmed until the live feed and download match."}));
}

// A release made in a clone of the publishing branch goes onto the branch as the origin has it when it is pushed,
// as its own commit only, and only onto the history the clone was made from: what was taken out of the branch
// meanwhile (a leaked file removed from its history, the branch deleted) stays out, and nothing is pushed. A fetch that
// fails for another reason leaves the push to go ahead, which the origin accepts only onto the commit the clone was
// made at.
TEST_F(WebDeployerTest, AReleaseFromAPublishingCheckoutNeverUndoesWhatTheOriginTookOut)
{
    const QString rewritten = QStringLiteral(
        "The publishing branch 'main' was rewritten on the website's origin during the release; nothing was pushed, "
        "so nothing removed from it comes back. Ship again to publish onto the branch as it is now.");
    const QString deleted = QStringLiteral(
        "The publishing branch 'main' was deleted from the website's origin during the release; nothing was pushed. "
        "Restore the branch, or choose another one in Distribution, and ship again.");
    const struct
    {
        const char *name;
        Move move;
        // The deployer's fetch fails as an unreachable origin's does.
        bool fetchFails;
        // The branch is deleted on the origin just as the push starts.
        bool deletedBeforePush;
        // The error, or its beginning.
        std::optional<QString> error;
    } cases[] = {
        {"an ordinary commit by another clone", Move::otherCommit, false, false, std::nullopt},
        {"a leaked file taken out of the history", Move::leakTakenOut, false, false, rewritten},
        {"the branch deleted", Move::deleted, false, false, deleted},
        {"the branch deleted just before the push", Move::none, false, true, deleted},
        {"a fetch that fails, the branch as it was", Move::none, true, false, std::nullopt},
        {"a fetch that fails, the branch moved on", Move::otherCommit, true, false,
            QStringLiteral("Could not publish release to origin/main: ")},
    };
    QTemporaryDir switches;
    const QString fetchFails = switches.filePath(QStringLiteral("fetch-fails"));
    const QString deleteBeforePush = switches.filePath(QStringLiteral("delete-before-push"));
    overrideTool(sandbox.tools, bin, QStringLiteral("git"),
        "if [ \"$1\" = fetch ] && [ -f '" + fetchFails.toUtf8()
            + "' ]; then echo 'fatal: unable to access the origin' >&2; exit 128; fi\n"
              "if [ \"$1\" = push ] && [ -f '"
            + deleteBeforePush.toUtf8() + "' ]; then /usr/bin/git --git-dir=\"$(cat '" + deleteBeforePush.toUtf8()
            + "')\" update-ref -d refs/heads/main; fi\nexec /usr/bin/git \"$@\"\n");
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString website = sandbox.makeWebsite(QStringLiteral("moved-%1").arg(++index));
        const QString websiteOrigin = sandbox.originOf(website);
        const auto originGit = [&](const QStringList &arguments) { return sandbox.git.git(websiteOrigin, arguments); };
        // Served as a hosting service does: the clone holds the branch's last commit only, and a push from it may
        // create a branch.
        sandbox.git.serveFilteredFetches(website);
        originGit({QStringLiteral("config"), QStringLiteral("receive.shallowUpdate"), QStringLiteral("true")});
        const QString first = sandbox.git.git(website, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
        sandbox.git.commit(website, QStringLiteral("leak"), QStringLiteral("leak.txt"), "secret\n");
        sandbox.git.commit(website, QStringLiteral("feed"), QStringLiteral("downloads/appcast.xml"), "<rss>44</rss>\n");
        sandbox.git.git(
            website, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        WebsitePublishingCheckout::Options options;
        options.homeDirectory = sandbox.git.home();
        const WebsitePublishingCheckout checkout
            = awaitTask(WebsitePublishingCheckout::create(PublishingSandbox::config(website), options));
        // The feed stage's part, in the clone.
        writeFile(checkout.directory + QStringLiteral("/downloads/appcast.xml"), "<rss>45</rss>\n");

        // Meanwhile, on the origin.
        moveOnOrigin(c.move, websiteOrigin, first, sandbox.git.path(QStringLiteral("other-%1").arg(index)));
        const std::optional<QString> before = mainTip(websiteOrigin);
        QFile::remove(fetchFails);
        QFile::remove(deleteBeforePush);
        if (c.fetchFails)
            writeFile(fetchFails, "");
        if (c.deletedBeforePush)
            writeFile(deleteBeforePush, websiteOrigin.toUtf8());

        WebDeployConfig used = config;
        used.websiteRepoPath = checkout.directory;
        std::optional<QString> error;
        try {
            awaitTask(deployer().deploy(used, dmg, QStringLiteral("Notes"), QStringLiteral("1.2.0"),
                QStringLiteral("45"), QString(), std::nullopt, log.callback(), {}, checkout));
        } catch (const VellportError &refusal) {
            error = refusal.message();
        }

        const std::optional<QString> after = mainTip(websiteOrigin);
        const bool gone = !after;
        if (!c.error) {
            EXPECT_FALSE(error) << error->toStdString();
            ASSERT_FALSE(gone);
            // One commit on top of the branch as it was: the release's, with the release's files only.
            expectReleasedOnto(websiteOrigin, *before, 1);
            EXPECT_EQ(originGit({QStringLiteral("show"), QStringLiteral("--name-only"), QStringLiteral("--format="),
                                    QStringLiteral("main")})
                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                QStringList({"downloads/Notes.dmg", "downloads/Notes.md", "downloads/appcast.xml"}));
        } else {
            ASSERT_TRUE(error);
            EXPECT_TRUE(error->startsWith(*c.error)) << error->toStdString();
            // The origin as the other party left it: nothing created, nothing brought back.
            EXPECT_EQ(gone, c.move == Move::deleted || c.deletedBeforePush);
            if (!gone) {
                EXPECT_EQ(after, before);
            }
        }
        if (!gone) {
            EXPECT_EQ(mainHoldsTheLeak(websiteOrigin), c.move != Move::leakTakenOut);
        }
        checkout.cleanUp();
    }
}

// A release of a website folder the user works in is made from a clone of its branch taken from the folder's origin
// (as the pipeline makes it), whatever the folder holds: the origin never gets back what it took out (a leaked file
// taken out of the branch's history, fetched into the folder or not, the folder's branch still holding it), nor a
// commit the folder never pushed, and a branch deleted on the origin is never created again. An ordinary commit by
// another clone is released on top of. The folder is left as it was.
TEST_F(WebDeployerTest, AReleaseOfAWebsiteFolderPublishesOnlyWhatItsOriginHolds)
{
    const struct
    {
        const char *name;
        Move move;
        // Then the folder fetches, and commits a page of its own.
        bool fetched;
        bool ownCommit;
        // The clone can't be made: the error's beginning.
        std::optional<QString> error;
    } cases[] = {
        {"an ordinary commit by another clone", Move::otherCommit, false, false, std::nullopt},
        {"an ordinary commit fetched, the folder's branch behind it", Move::otherCommit, true, false, std::nullopt},
        {"an ordinary commit fetched beside one of the folder's own", Move::otherCommit, true, true, std::nullopt},
        {"a leaked file taken out of the history", Move::leakTakenOut, false, false, std::nullopt},
        {"the rewrite fetched, the folder's branch still holding the leaked file", Move::leakTakenOut, true, false,
            std::nullopt},
        {"the branch deleted", Move::deleted, false, false,
            QStringLiteral("Could not load the website's 'main' branch: ")},
        {"the branch deleted, the folder pruned", Move::deleted, true, false,
            QStringLiteral("Could not load the website's 'main' branch: ")},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString website = sandbox.makeWebsite(QStringLiteral("folder-%1").arg(++index));
        const QString websiteOrigin = sandbox.originOf(website);
        const auto folderGit = [&](const QStringList &arguments) { return sandbox.git.git(website, arguments); };
        const QString first = folderGit({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
        sandbox.git.commit(website, QStringLiteral("leak"), QStringLiteral("leak.txt"), "secret\n");
        sandbox.git.commit(website, QStringLiteral("feed"), QStringLiteral("downloads/appcast.xml"), "<rss>44</rss>\n");
        folderGit({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});

        // Meanwhile, on the origin, and in the folder.
        moveOnOrigin(c.move, websiteOrigin, first, sandbox.git.path(QStringLiteral("folder-other-%1").arg(index)));
        if (c.fetched)
            folderGit(
                {QStringLiteral("fetch"), QStringLiteral("-q"), QStringLiteral("--prune"), QStringLiteral("origin")});
        if (c.ownCommit)
            sandbox.git.commit(website, QStringLiteral("own page"), QStringLiteral("own.html"), "own\n");
        const std::optional<QString> before = mainTip(websiteOrigin);
        const QString folderHead = folderGit({QStringLiteral("rev-parse"), QStringLiteral("HEAD")});

        std::optional<QString> error;
        try {
            const WebsitePublishingCheckout clone = publishingCheckout(PublishingSandbox::config(website));
            // The feed stage's part, in the clone.
            writeFile(clone.directory + QStringLiteral("/downloads/appcast.xml"), "<rss>45</rss>\n");
            WebDeployConfig used = config;
            used.websiteRepoPath = clone.directory;
            const bool pushed = awaitTask(deployer().deploy(used, dmg, QStringLiteral("Notes"), QStringLiteral("1.2.0"),
                QStringLiteral("45"), QString(), std::nullopt, log.callback(), {}, clone));
            EXPECT_TRUE(pushed);
            clone.cleanUp();
        } catch (const VellportError &refusal) {
            error = refusal.message();
        }

        const std::optional<QString> after = mainTip(websiteOrigin);
        EXPECT_EQ(!after, c.move == Move::deleted);
        if (c.error) {
            EXPECT_TRUE(error && error->startsWith(*c.error)) << error.value_or(QString()).toStdString();
        } else {
            EXPECT_FALSE(error) << error->toStdString();
            // The release's commit alone, on top of the branch as the origin has it.
            if (after)
                expectReleasedOnto(websiteOrigin, *before, 1);
        }
        if (after) {
            EXPECT_EQ(mainHoldsTheLeak(websiteOrigin), c.move != Move::leakTakenOut);
            EXPECT_TRUE(sandbox.git
                            .git(websiteOrigin,
                                {QStringLiteral("log"), QStringLiteral("--format=%H"), QStringLiteral("main"),
                                    QStringLiteral("--"), QStringLiteral("own.html")})
                            .isEmpty());
        }
        EXPECT_EQ(folderGit({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), folderHead);
        EXPECT_FALSE(QFileInfo::exists(website + QStringLiteral("/downloads/Notes.dmg")));
    }
}

// What the website folder's own configuration sets, beside the user's global file, the release commit follows as the
// folder's own `git commit` would: its line endings (the clone's checks read the files as the folder's git does), its
// author and committer, its signature; also when the commit is made again on top of work pushed meanwhile.
struct FolderSettingCase
{
    const char *name;
    // Set in the website folder; "{signing key}" stands for the key ssh-keygen makes.
    QList<std::pair<QString, QString>> folder;
    // Set in the user's global file; no value unsets the key there.
    QList<std::pair<QString, std::optional<QString>>> global;
    // Someone else pushes a page after the clone was made: the release is rebased onto it.
    bool newerWork;
    // "<name> <e-mail>" of the pushed commit's author and committer.
    QString identity;
    bool signedCommit;
};

class WebDeployerFolderSettingTest : public WebDeployerTest, public ::testing::WithParamInterface<FolderSettingCase>
{
};

TEST_P(WebDeployerFolderSettingTest, TheReleaseCommitIsTheOneTheFoldersOwnGitWouldMake)
{
    const FolderSettingCase &c = GetParam();
    const QString key = c.signedCommit ? sshSigningKey() : QString();
    if (c.signedCommit && key.isEmpty())
        GTEST_SKIP() << "ssh-keygen can't make a signing key here";
    for (const auto &[name, value] : c.folder)
        setInFolder(name, QString(value).replace(QStringLiteral("{signing key}"), key));
    for (const auto &[name, value] : c.global)
        setGlobally(name, value);
    writeFeed();
    const QString before = inOrigin({QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed();
    if (c.newerWork)
        moveOnOrigin(Move::otherCommit, origin, before, sandbox.git.path(QStringLiteral("other")));

    EXPECT_TRUE(deploy()) << log.lines().join(QLatin1Char('\n')).toStdString();

    expectReleasedOnto(origin, c.newerWork ? mainTip(sandbox.git.path(QStringLiteral("other"))).value() : before, 1);
    // Only the release's files, the text ones committed as the folder's git commits them.
    EXPECT_EQ(inOrigin({QStringLiteral("show"), QStringLiteral("--name-only"), QStringLiteral("--format="),
                           QStringLiteral("main")})
                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        QStringList({"downloads/Notes.dmg", "downloads/Notes.md", "downloads/appcast.xml", "downloads/icon.png",
            "index.html"}));
    EXPECT_EQ(inOrigin({QStringLiteral("show"), QStringLiteral("main:index.html")}),
        QStringLiteral("<a href=\"downloads/Notes.dmg?v=45\">Download</a>\n"));
    EXPECT_EQ(lastIdentities(), QStringList({c.identity, c.identity}));
    if (c.signedCommit) {
        const QString allowed = sandbox.git.path(QStringLiteral("signing/allowed"));
        writeFile(allowed, "* " + readFile(key + QStringLiteral(".pub")));
        EXPECT_EQ(inOrigin({QStringLiteral("-c"), QStringLiteral("gpg.ssh.allowedSignersFile=") + allowed,
                               QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%G?"),
                               QStringLiteral("main")})
                      .trimmed(),
            QStringLiteral("G"));
    } else {
        EXPECT_FALSE(inOrigin({QStringLiteral("cat-file"), QStringLiteral("commit"), QStringLiteral("main")})
                         .contains(QStringLiteral("gpgsig")));
    }
}

const QString kGlobalIdentity = QStringLiteral("Vellport Test <test@vellport.invalid>");
const QString kFolderIdentity = QStringLiteral("Site Owner <owner@users.noreply.example>");

INSTANTIATE_TEST_SUITE_P(WebDeployer, WebDeployerFolderSettingTest,
    ::testing::Values(FolderSettingCase {"LineEndings", {{"core.autocrlf", "true"}}, {}, false, kGlobalIdentity, false},
        FolderSettingCase {"IdentityBesideTheGlobalOne",
            {{"user.name", "Site Owner"}, {"user.email", "owner@users.noreply.example"}}, {}, true, kFolderIdentity,
            false},
        FolderSettingCase {"EmailOnlyInTheFolder", {{"user.email", "owner@users.noreply.example"}},
            {{"user.useConfigOnly", QStringLiteral("true")}, {"user.email", std::nullopt}}, false,
            QStringLiteral("Vellport Test <owner@users.noreply.example>"), false},
        FolderSettingCase {"SigningOnlyInTheFolder",
            {{"commit.gpgSign", "true"}, {"gpg.format", "ssh"}, {"user.signingKey", "{signing key}"}}, {}, true,
            kGlobalIdentity, true}),
    [](const ::testing::TestParamInfo<FolderSettingCase> &info) { return std::string(info.param.name); });

// A commit git won't make in the website folder (a signer that fails, no identity), or a `git add` of the release's
// files it refuses there (line endings the folder forbids converting, a filter of its own attributes file that
// fails), is refused by the release's first half, with git's decisive words and the settings to look at, before
// anything is pushed.
TEST_F(WebDeployerTest, ACommitGitWontMakeIsRefusedWithTheSettingToLookAt)
{
    const QString failingSigner = sandbox.git.writeScript(QStringLiteral("failing-gpg"), "exit 1");
    const QString strictFilter = sandbox.git.writeScript(QStringLiteral("strict-filter"),
        "echo 'strict: unclosed <p> on line 3' >&2\necho 'strict: 1 error, page refused' >&2\nexit 3");
    // git-lfs named by its path, as where it was installed, and no longer there.
    const QString goneLfs = sandbox.git.path(QStringLiteral("uninstalled/git-lfs"));
    const struct
    {
        const char *name;
        QList<std::pair<QString, QString>> folder;
        QList<std::pair<QString, std::optional<QString>>> global;
        // The folder's own attributes file.
        QByteArray attributes;
        QString error;
    } cases[] = {
        {"a signer that fails", {{"commit.gpgSign", "true"}, {"gpg.program", failingSigner}}, {}, {},
            QStringLiteral("Could not commit release files: error: gpg failed to sign the data. The release commit is "
                           "signed as the website folder's Git configuration says: check commit.gpgSign, gpg.format, "
                           "user.signingKey and gpg.program there, then ship again.")},
        {"no e-mail anywhere", {}, {{"user.useConfigOnly", QStringLiteral("true")}, {"user.email", std::nullopt}}, {},
            QStringLiteral("Could not commit release files: fatal: no email was given and auto-detection is disabled. "
                           "The release commit takes its author from the website folder's Git configuration: set "
                           "user.name and user.email there, or in your global one, then ship again.")},
        {"line endings the folder forbids converting", {{"core.safecrlf", "true"}}, {}, "*.xml eol=crlf\n",
            QStringLiteral(
                "Could not stage release files: fatal: LF would be replaced by CRLF in downloads/appcast.xml. "
                "The release's files are stored with the line endings the website folder asks for: check "
                "core.safecrlf and core.autocrlf in its Git configuration and the eol and text attributes of "
                "the file, then ship again.")},
        // The filter's own words come first, then git's: all of them are kept.
        {"a filter that fails", {{"filter.strict.clean", strictFilter}, {"filter.strict.required", "true"}}, {},
            "*.md filter=strict\n",
            QStringLiteral("Could not stage release files: strict: unclosed <p> on line 3\n"
                           "strict: 1 error, page refused\n"
                           "error: external filter '%1' failed 3\n"
                           "error: external filter '%1' failed\n"
                           "fatal: downloads/Notes.md: clean filter 'strict' failed. The "
                           "website folder's attributes pass the file through the filter 'strict': check "
                           "filter.strict.clean, filter.strict.process and filter.strict.required in its Git "
                           "configuration, then ship again.")
                .arg(strictFilter)},
        {"git-lfs gone",
            {{"filter.lfs.clean", goneLfs + " clean -- %f"}, {"filter.lfs.process", goneLfs + " filter-process"},
                {"filter.lfs.required", "true"}},
            {}, "*.dmg filter=lfs diff=lfs merge=lfs -text\n",
            QStringLiteral("Could not stage release files: %1 filter-process: 1: %1: not found\n"
                           "fatal: the remote end hung up unexpectedly. The website folder's attributes store the "
                           "file with Git LFS: check that git-lfs is installed and the filter.lfs settings of the "
                           "folder's Git configuration, then ship again.")
                .arg(goneLfs)},
    };
    const int commits = originCommits();
    const QString attributes = site + QStringLiteral("/.git/info/attributes");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &[name, value] : c.folder)
            setInFolder(name, value);
        for (const auto &[name, value] : c.global)
            setGlobally(name, value);
        writeFile(attributes, c.attributes);
        writeFeed();
        const VellportError error = expectVellportError([&] { commitOnly(); });
        EXPECT_EQ(error.message(), c.error);
        EXPECT_EQ(error.code(), 128);
        EXPECT_EQ(originCommits(), commits);
        // As it was, for the next case.
        for (const auto &[name, value] : c.folder)
            sandbox.git.git(site, {QStringLiteral("config"), QStringLiteral("--unset"), name});
        setGlobally(QStringLiteral("user.email"), QStringLiteral("test@vellport.invalid"));
    }
}

// The first half commits in the clone and pushes nothing; given that clone, deploy only pushes the commit.
TEST_F(WebDeployerTest, TheReleaseCommitIsMadeFirstAndPushedLater)
{
    writeFeed();
    const QString before = inOrigin({QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed();
    const WebsitePublishingCheckout committed = commitOnly();
    EXPECT_TRUE(committed.releaseCommitted);
    EXPECT_EQ(inOrigin({QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed(), before);
    EXPECT_EQ(
        sandbox.git
            .git(committed.directory, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")})
            .trimmed(),
        QStringLiteral("Release Notes v1.2.0 (build 45) DMG & update feed"));
    EXPECT_FALSE(log.lines().join(QLatin1Char('\n')).contains(WebDeployer::pushStartingLinePrefix));

    LogSink pushLog;
    // The disk image is gone by now: the push needs nothing but the commit.
    QFile::remove(dmg);
    EXPECT_TRUE(awaitTask(deployer().deploy(publishingConfigOf(committed), dmg, QStringLiteral("Notes"),
        QStringLiteral("1.2.0"), QStringLiteral("45"), QString(), std::nullopt, pushLog.callback(), {}, committed)));
    expectReleasedOnto(origin, before, 1);
    EXPECT_TRUE(pushLog.lines().value(0).startsWith(WebDeployer::pushStartingLinePrefix))
        << pushLog.lines().join(QLatin1Char('\n')).toStdString();
}

TEST(WebDeployerErrors, GitCommandErrorTakesStandardErrorThenOutput)
{
    const VellportError fromError = WebDeployer::gitCommandError(
        QStringLiteral("Could not x"), {2, QStringLiteral("out"), QStringLiteral("  err \n")});
    EXPECT_EQ(fromError.message(), QStringLiteral("Could not x: err"));
    EXPECT_EQ(fromError.code(), 2);
    EXPECT_EQ(fromError.domain(), QStringLiteral("Vellport"));
    EXPECT_EQ(WebDeployer::gitCommandError(QStringLiteral("P"), {1, QStringLiteral(" out\n"), {}}).message(),
        QStringLiteral("P: out"));
    EXPECT_EQ(WebDeployer::commitMessage(QStringLiteral("A"), QStringLiteral("1.0"), QStringLiteral("7")),
        QStringLiteral("Release A v1.0 (build 7) DMG & update feed"));
}

} // namespace
