// How the website's addresses are asked, and what the user reads when one refuses or drops git: each check asks each
// address once, and a sentence says only what happened, with the next step where there is one. Real git against
// loopback servers and a stand-in ssh.

#include "LoopbackGitServer.h"
#include "PublishingSandbox.h"
#include "foundation/ManualClock.h"
#include "publishing/WebDeployer.h"
#include "publishing/WebsitePublishingCheckout.h"
#include "publishing/WebsitePushStopped.h"
#include "tools/WebsiteRemote.h"
#include "updates/ReleaseFeedValidator.h"

#include <AwaitTask.h>
#include <QNetworkAccessManager>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class WebsiteAddressTest : public ::testing::Test
{
protected:
    WebsiteAddressTest()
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

// git starts the receive-pack of a folder on this disk itself, handing it its environment: that command alone gives
// back the user's own first, wrapping the origin's receive-pack command as git would run it; an address over the
// network keeps the origin's options as they are, git handing no environment over it.
TEST(WebsiteRemoteOptions, OnlyAFolderOnThisDiskGetsTheUsersOwnEnvironmentBack)
{
    const QList<std::pair<QString, QString>> options {{QStringLiteral("proxy"), QStringLiteral("http://proxy:3128")},
        {QStringLiteral("receivepack"), QStringLiteral("sudo -u git git-receive-pack")}};
    const struct
    {
        const char *name;
        QString url;
        bool onThisDisk;
    } cases[] = {
        {"a path", QStringLiteral("/srv/site.git"), true},
        {"a path with a colon after its first slash", QStringLiteral("./sites/a:b.git"), true},
        {"a file:// address", QStringLiteral("file:///srv/site.git"), true},
        {"an ssh address", QStringLiteral("ssh://git@example.com/site.git"), false},
        {"an scp-like address", QStringLiteral("git@example.com:site.git"), false},
        {"an https address", QStringLiteral("https://example.com/site.git"), false},
        {"a remote helper", QStringLiteral("ext::ssh example.com %S site.git"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool configured : {true, false}) {
            WebsiteRemote remote;
            remote.addresses.append({c.url, true, true});
            remote.originOptions = configured ? options : options.mid(0, 1);
            EXPECT_EQ(WebsiteRemote::isOnThisDisk(c.url), c.onThisDisk);
            const QList<std::pair<QString, QString>> reaching = remote.reachingOptions(0);
            if (!c.onThisDisk) {
                EXPECT_EQ(reaching, remote.originOptions);
                continue;
            }
            ASSERT_EQ(reaching.size(), 2);
            EXPECT_EQ(reaching.first(), options.first());
            EXPECT_EQ(reaching.last().first, QStringLiteral("receivepack"));
            EXPECT_TRUE(reaching.last().second.startsWith(ProcessRunner::inheritedEnvironmentCommands()));
            EXPECT_TRUE(reaching.last().second.endsWith(
                configured ? QStringLiteral("; sudo -u git git-receive-pack") : QStringLiteral("; git-receive-pack")));
            // The remotes the program's git pushes to take the same.
            const ProcessRunOptions run = remote.localOptions({});
            EXPECT_TRUE(run.gitConfiguration.contains(
                std::pair(QStringLiteral("remote.") + WebsiteRemote::remoteName(0) + QStringLiteral(".receivepack"),
                    reaching.last().second)));
        }
    }
}

// A push whose connection the server cuts, or that the folder's own http.lowSpeedTime gives up on, fails with what
// git says of it; never with the "Everything up-to-date" git closes it with, which would read as if the address held
// the release. Nothing was pushed.
TEST_F(WebsiteAddressTest, APushCutOffNeverSaysEverythingIsUpToDate)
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
        QString publishTo = QStringLiteral("Could not publish release to origin/main: ");
        if (c.push == LoopbackGitServer::Push::held) {
            // Pushed to an address of its own (the same repository under another name) that alone is given up on when
            // slow: the clone and the reads of the fetch address, which a busy machine may slow, keep no time limit.
            // The push address is read too before the push, so its limit only ends a transfer that sends nothing at
            // all for a few seconds, as the held push does, never a read a loaded machine merely slows.
            const QString pushName = QFileInfo(originFolder).fileName() + QStringLiteral("-push");
            ASSERT_TRUE(QFile::link(originFolder, sandbox.git.path(pushName)));
            const QString pushAddress = server.url(pushName);
            inFolder({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("--push"),
                QStringLiteral("origin"), pushAddress});
            inFolder({QStringLiteral("config"), QStringLiteral("http.%1.lowSpeedLimit").arg(pushAddress),
                QStringLiteral("1")});
            inFolder({QStringLiteral("config"), QStringLiteral("http.%1.lowSpeedTime").arg(pushAddress),
                QStringLiteral("4")});
            publishTo = QStringLiteral("Could not publish release to origin/main at %1, where the website folder "
                                       "pushes: ")
                            .arg(pushAddress);
        }
        const QString before = originMain();
        const int pushes = server.pushCount();
        server.setPush(LoopbackGitServer::Push::served);
        const QString said = deployFailure([&] { server.setPush(c.push); });

        EXPECT_GT(server.pushCount(), pushes);
        EXPECT_TRUE(said.startsWith(publishTo + QStringLiteral("error: RPC failed; ") + c.reason))
            << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("fatal: the remote end hung up unexpectedly"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("up-to-date"))) << said.toStdString();
        EXPECT_EQ(originMain(), before);
    }
}

// ssh refusing the website's host (the key it offers, the host's key unknown or changed) is told with what to do next,
// then git's words; ssh is a stand-in that refuses as the real one does.
TEST_F(WebsiteAddressTest, AnSshRefusalSaysWhatToDoNext)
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

// Each check asks each address once: the read of the branch before the build, the clone, the read before the GitHub
// release and the push each list an address's branch at most once and try a push there at most once, and ask gh
// whether it is logged in at most once, though each of them sets gh up as git's credential helper.
TEST_F(WebsiteAddressTest, EachCheckAsksEachAddressOnce)
{
    // The stand-in gh, logged in, in place of the one that is signed out at once.
    ASSERT_TRUE(QFile::remove(bin.filePath(QStringLiteral("bin/gh"))));
    sandbox.logIn();
    const QString mirror = sandbox.git.path(QStringLiteral("mirror.git"));
    sandbox.git.git(sandbox.git.path(QString()),
        {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), originFolder, mirror});
    inFolder({QStringLiteral("config"), QStringLiteral("remote.origin.pushurl"), originFolder});
    inFolder({QStringLiteral("config"), QStringLiteral("--add"), QStringLiteral("remote.origin.pushurl"), mirror});
    sandbox.git.logGitCalls();
    const QStringList names {WebsiteRemote::remoteName(0), WebsiteRemote::remoteName(1)};
    struct Asked
    {
        QList<int> listed {0, 0};
        QList<int> tried {0, 0};
        int loggedInAsked = 0;
    };
    qsizetype gitSeen = 0;
    qsizetype ghSeen = 0;
    // What was asked since the last check.
    const auto asked = [&] {
        Asked counted;
        const QList<QStringList> calls = sandbox.gitCalls();
        for (const QStringList &call : calls.mid(gitSeen)) {
            for (qsizetype i = 0; i < names.size(); ++i) {
                if (!call.contains(names[i]))
                    continue;
                counted.listed[i] += call.contains(QStringLiteral("ls-remote"));
                counted.tried[i] += call.contains(QStringLiteral("push")) && call.contains(QStringLiteral("--dry-run"));
            }
        }
        gitSeen = calls.size();
        const QList<MacToolsEnvironment::Call> gh = sandbox.tools.calls(QStringLiteral("gh"));
        for (const MacToolsEnvironment::Call &call : gh.mid(ghSeen))
            counted.loggedInAsked += call.arguments == QStringList {QStringLiteral("auth"), QStringLiteral("status")};
        ghSeen = gh.size();
        return counted;
    };
    const auto expectAskedOnce = [](const Asked &counted, QList<int> tried) {
        EXPECT_LE(counted.listed[0], 1);
        EXPECT_LE(counted.listed[1], 1);
        EXPECT_EQ(counted.tried, tried);
        EXPECT_LE(counted.loggedInAsked, 1);
    };

    const ReleaseFeedValidator validator(ProcessRunner(), sandbox.git.home());
    EXPECT_EQ(awaitTask(validator.committedFeed(PublishingSandbox::config(site), QStringLiteral("Notes"))),
        QStringLiteral("<rss>44</rss>\n"));
    {
        SCOPED_TRACE("the read before the build");
        const Asked counted = asked();
        expectAskedOnce(counted, {1, 1});
        // The fetch address's branch is fetched, the other's listed; gh set up for the website folder.
        EXPECT_EQ(counted.listed, (QList<int> {0, 1}));
        EXPECT_EQ(counted.loggedInAsked, 1);
    }
    const WebsitePublishingCheckout checkout = clone();
    {
        SCOPED_TRACE("the clone");
        expectAskedOnce(asked(), {0, 0});
    }
    awaitTask(checkout.requireBranchHoldsBase(PublishingSandbox::config(site), ProcessRunner()));
    {
        SCOPED_TRACE("the read before the GitHub release");
        expectAskedOnce(asked(), {0, 0});
    }
    writeFile(checkout.directory + QStringLiteral("/downloads/appcast.xml"), "<rss>45</rss>\n");
    const WebDeployer deployer(ProcessRunner(clock),
        WebsiteRepositoryInspector(std::make_shared<SystemGitCommandRunner>(), sandbox.git.home()), &session, clock);
    EXPECT_TRUE(awaitTask(deployer.deploy(PublishingSandbox::config(checkout.directory), dmg, QStringLiteral("Notes"),
        QStringLiteral("1.2.0"), QStringLiteral("45"), QStringLiteral("- Sync\n"), std::nullopt, log.callback(), {},
        checkout)));
    checkout.cleanUp();
    {
        SCOPED_TRACE("the push");
        expectAskedOnce(asked(), {1, 1});
    }
}

// Stop pressed while git pushes, once each host holds the push: whatever the stop, each address is asked right after
// what its branch holds. One that took the push and held its answer holds the release; one that held the push
// unapplied does not hold it yet, and may still apply it: not confirmed. With two addresses each is told apart.
TEST_F(WebsiteAddressTest, AStopDuringThePushAsksEachAddressWhatItHolds)
{
    using Push = LoopbackGitServer::Push;
    const QString mirrorName = QStringLiteral("mirror.git");
    sandbox.git.git(sandbox.git.path(QString()),
        {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), originFolder,
            sandbox.git.path(mirrorName)});
    const struct
    {
        const char *name;
        // What becomes of the push at the origin and, when there is one, at the mirror.
        QList<Push> pushes;
        // Which of them hold the release afterwards, and which the deployer says took it.
        QList<bool> took;
    } cases[] = {
        {"taken, its answer held", {Push::takenUnanswered}, {true}},
        {"held unapplied", {Push::held}, {false}},
        {"one took it, the other held it unapplied", {Push::takenUnanswered, Push::held}, {true, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A server of each address's own, all serving the same folder of repositories.
        std::vector<std::unique_ptr<LoopbackGitServer>> servers;
        QStringList addresses;
        const QStringList names {QFileInfo(originFolder).fileName(), mirrorName};
        for (qsizetype i = 0; i < c.pushes.size(); ++i) {
            servers.push_back(std::make_unique<LoopbackGitServer>(sandbox.git.path(QString())));
            addresses.append(servers.back()->url(names[i]));
        }
        inFolder({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), addresses[0]});
        sandbox.git.gitStatus(
            site, {QStringLiteral("config"), QStringLiteral("--unset-all"), QStringLiteral("remote.origin.pushurl")});
        if (addresses.size() > 1) {
            for (const QString &address : std::as_const(addresses))
                inFolder({QStringLiteral("config"), QStringLiteral("--add"), QStringLiteral("remote.origin.pushurl"),
                    address});
        }
        const auto branchAt = [&](const QString &name) {
            return sandbox.git.git(sandbox.git.path(name), {QStringLiteral("rev-parse"), QStringLiteral("main")})
                .trimmed();
        };
        const QStringList before {branchAt(names[0]), branchAt(names[1])};

        const WebsitePublishingCheckout checkout = clone();
        for (qsizetype i = 0; i < c.pushes.size(); ++i)
            servers[i]->setPush(c.pushes[i]);
        writeFile(checkout.directory + QStringLiteral("/downloads/appcast.xml"), "<rss>45</rss>\n");
        const WebDeployer deployer(ProcessRunner(clock),
            WebsiteRepositoryInspector(std::make_shared<SystemGitCommandRunner>(), sandbox.git.home()), &session,
            clock);
        // Stopped once every host holds its push.
        CancellationSource stop;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (const std::unique_ptr<LoopbackGitServer> &server : servers) {
                if (server->pushCount() == 0)
                    return;
            }
            watch.stop();
            stop.cancel();
        });
        watch.start();
        std::optional<WebsitePushStopped> stopped;
        try {
            awaitTask(deployer.deploy(PublishingSandbox::config(checkout.directory), dmg, QStringLiteral("Notes"),
                QStringLiteral("1.2.0"), QStringLiteral("45"), QStringLiteral("- Sync\n"), std::nullopt, log.callback(),
                stop.token(), checkout));
        } catch (const WebsitePushStopped &said) {
            stopped = said;
        }
        const QString released
            = sandbox.git.git(checkout.directory, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
        checkout.cleanUp();
        ASSERT_TRUE(stopped) << log.lines().join(QLatin1Char('\n')).toStdString();

        QStringList reached;
        QStringList notConfirmed;
        for (qsizetype i = 0; i < c.pushes.size(); ++i) {
            EXPECT_EQ(branchAt(names[i]), c.took[i] ? released : before[i]) << names[i].toStdString();
            (c.took[i] ? reached : notConfirmed).append(addresses[i]);
        }
        EXPECT_EQ(stopped->reached(), reached);
        EXPECT_EQ(stopped->notConfirmed(), notConfirmed);
        // Put back for the next case.
        for (qsizetype i = 0; i < c.pushes.size(); ++i) {
            sandbox.git.git(sandbox.git.path(names[i]),
                {QStringLiteral("update-ref"), QStringLiteral("refs/heads/main"), before[i]});
        }
    }
}

} // namespace
