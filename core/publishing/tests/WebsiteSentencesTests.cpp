// What the user reads when the website's address refuses or drops git: only what happened, and the next step where
// there is one. Real git against loopback servers and a stand-in ssh.

#include "LoopbackGitServer.h"
#include "PublishingSandbox.h"
#include "foundation/ManualClock.h"
#include "publishing/WebDeployer.h"
#include "publishing/WebsitePublishingCheckout.h"

#include <AwaitTask.h>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>

namespace {

class WebsiteSentencesTest : public ::testing::Test
{
protected:
    WebsiteSentencesTest()
    {
        // Signed out of GitHub at once: no credential helper is set up, and the stand-in's start is not waited for.
        overrideTool(sandbox.tools, bin, QStringLiteral("gh"), "exit 1\n");
        site = sandbox.makeWebsite();
        originFolder = sandbox.originOf(site);
        sandbox.git.commit(site, QStringLiteral("feed"), QStringLiteral("downloads/appcast.xml"), "<rss>44</rss>\n");
        sandbox.git.git(
            site, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        dmg = sandbox.git.path(QStringLiteral("build/Notes.dmg"));
        writeFile(dmg, QByteArray(4000, 'd'));
    }

    void inFolder(const QStringList &arguments) const { sandbox.git.git(site, arguments); }
    QString originMain() const
    {
        return sandbox.git.git(originFolder, {QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed();
    }

    WebsitePublishingCheckout clone() const
    {
        WebsitePublishingCheckout::Options options;
        options.homeDirectory = sandbox.git.home();
        options.temporaryDirectory = temporary.path();
        return awaitTask(WebsitePublishingCheckout::create(PublishingSandbox::config(site), options));
    }
    // The clone's error.
    QString cloneFailure() const
    {
        return expectVellportError([&] { clone(); }).message();
    }
    // A release written into a new clone and pushed, as the pipeline does it, `afterClone` done once the clone is
    // made; the error.
    QString deployFailure(const std::function<void()> &afterClone = {})
    {
        const WebsitePublishingCheckout checkout = clone();
        if (afterClone)
            afterClone();
        writeFile(checkout.directory + QStringLiteral("/downloads/appcast.xml"), "<rss>45</rss>\n");
        const WebDeployer deployer(ProcessRunner(clock),
            WebsiteRepositoryInspector(std::make_shared<SystemGitCommandRunner>(), sandbox.git.home()), &session,
            clock);
        const QString said = expectVellportError([&] {
            awaitTask(deployer.deploy(PublishingSandbox::config(checkout.directory), dmg, QStringLiteral("Notes"),
                QStringLiteral("1.2.0"), QStringLiteral("45"), QStringLiteral("- Sync\n"), std::nullopt, log.callback(),
                {}, checkout));
        }).message();
        checkout.cleanUp();
        return said;
    }

    PublishingSandbox sandbox;
    QTemporaryDir bin;
    QTemporaryDir temporary;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QNetworkAccessManager session;
    LogSink log;
    QString site;
    QString originFolder;
    QString dmg;
};

// A push whose connection the server cuts, or that the folder's own http.lowSpeedTime gives up on, fails with what
// git says of it; never with the "Everything up-to-date" git closes it with, which would read as if the address held
// the release. Nothing was pushed.
TEST_F(WebsiteSentencesTest, APushCutOffNeverSaysEverythingIsUpToDate)
{
    LoopbackGitServer server(sandbox.git.path(QString()));
    inFolder({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
        server.url(QFileInfo(originFolder).fileName())});
    const struct
    {
        const char *name;
        LoopbackGitServer::Push push;
        // What curl said of it.
        QString reason;
    } cases[] = {
        {"cut by the server", LoopbackGitServer::Push::cut, QStringLiteral("curl 52 Empty reply from server")},
        {"given up on by the folder's http.lowSpeedTime", LoopbackGitServer::Push::held,
            QStringLiteral("curl 28 Operation too slow.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.push == LoopbackGitServer::Push::held) {
            inFolder({QStringLiteral("config"), QStringLiteral("http.lowSpeedLimit"), QStringLiteral("1000")});
            inFolder({QStringLiteral("config"), QStringLiteral("http.lowSpeedTime"), QStringLiteral("1")});
        }
        const QString before = originMain();
        const int pushes = server.pushCount();
        server.setPush(LoopbackGitServer::Push::served);
        const QString said = deployFailure([&] { server.setPush(c.push); });

        EXPECT_GT(server.pushCount(), pushes);
        EXPECT_TRUE(
            said.startsWith(QStringLiteral("Could not publish release to origin/main: error: RPC failed; ") + c.reason))
            << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("fatal: the remote end hung up unexpectedly"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("up-to-date"))) << said.toStdString();
        EXPECT_EQ(originMain(), before);
    }
}

// ssh refusing the website's host (the key it offers, the host's key unknown or changed) is told with what to do next,
// then git's words; ssh is a stand-in that refuses as the real one does.
TEST_F(WebsiteSentencesTest, AnSshRefusalSaysWhatToDoNext)
{
    const QString said = sandbox.git.path(QStringLiteral("ssh-says"));
    const QString ssh
        = sandbox.git.writeScript(QStringLiteral("refusing-ssh"), "cat '" + said.toUtf8() + "' >&2\nexit 255");
    inFolder({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
        QStringLiteral("git@site.vellport.test:site.git")});
    inFolder({QStringLiteral("config"), QStringLiteral("core.sshCommand"), ssh});
    const QString load = QStringLiteral("Could not load the website's 'main' branch: ");
    const struct
    {
        const char *name;
        QByteArray ssh;
        QString advice;
    } cases[] = {
        {"the key it offers", "git@site.vellport.test: Permission denied (publickey).\n",
            QStringLiteral("Git Authentication Failed: site.vellport.test did not accept the SSH key Git offered for "
                           "the website repository. Add the key ssh offers for site.vellport.test to an account that "
                           "may push there, or name the key for site.vellport.test in ~/.ssh/config, then try again.")},
        {"a host key it does not know",
            "No ED25519 host key is known for site.vellport.test and you have requested strict checking.\n"
            "Host key verification failed.\n",
            QStringLiteral("ssh does not know the host key of site.vellport.test, so Git did not connect. Connect to "
                           "site.vellport.test once with ssh in Terminal and accept its key if it is the host's own, "
                           "then try again.")},
        {"a host key that changed",
            "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@\n"
            "@    WARNING: REMOTE HOST IDENTIFICATION HAS CHANGED!     @\n"
            "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@\n"
            "Host key for site.vellport.test has changed and you have requested strict checking.\n"
            "Host key verification failed.\n",
            QStringLiteral("The host key of site.vellport.test is not the one ssh knows for it, so Git did not "
                           "connect. Find out why it changed; if the new key is the host's own, remove the old one "
                           "from ~/.ssh/known_hosts, connect once with ssh to accept the new one, then try again.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(said, c.ssh);
        const QString sentence = cloneFailure();
        EXPECT_TRUE(sentence.startsWith(load + c.advice + QStringLiteral("\nDiagnostic: "))) << sentence.toStdString();
        EXPECT_TRUE(sentence.contains(QString::fromUtf8(c.ssh).section(QLatin1Char('\n'), -2, -2)))
            << sentence.toStdString();
        EXPECT_TRUE(QDir(temporary.path()).isEmpty());
    }
}

} // namespace
