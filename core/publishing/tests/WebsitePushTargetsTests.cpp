// A website folder whose origin pushes elsewhere than it fetches from (a push address of its own, a rewrite of its
// push, two addresses of a mirror): a release, cloned from where the folder fetches, goes exactly where the folder's
// own `git push origin main` goes, with the guarantees of a release to the origin at every address, and the folder is
// left as it was, byte for byte.

#include "PublishingSandbox.h"
#include "foundation/ManualClock.h"
#include "publishing/WebDeployer.h"
#include "publishing/WebsitePublishingCheckout.h"
#include "publishing/WebsitePushIncomplete.h"
#include "tools/WebsiteRemote.h"

#include <AwaitTask.h>
#include <QNetworkAccessManager>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kReleaseSubject = QStringLiteral("Release Notes v1.2.0 (build 45) DMG & update feed");

class WebsitePushTargetsTest : public ::testing::Test
{
protected:
    WebsitePushTargetsTest()
    {
        // Signed out of GitHub at once: no credential helper is set up, and the stand-in's start is not waited for.
        overrideTool(sandbox.tools, bin, QStringLiteral("gh"), "exit 1\n");
        dmg = sandbox.git.path(QStringLiteral("build/Notes.dmg"));
        writeFile(dmg, QByteArray(4000, 'd'));
        makeSite(QStringLiteral("site"));
    }

    // A website folder `name` with a feed, whose origin is served as a hosting service serves it: the release's
    // clone holds the branch's last commit only.
    void makeSite(const QString &name)
    {
        site = sandbox.makeWebsite(name);
        sandbox.git.serveFilteredFetches(site);
        origin = sandbox.originOf(site);
        originFolder = QUrl(origin).toLocalFile();
        sandbox.git.commit(site, QStringLiteral("feed"), QStringLiteral("downloads/appcast.xml"), "<rss>44</rss>\n");
        push(site);
    }

    void push(const QString &repository) const
    {
        sandbox.git.git(repository,
            {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    }
    // A bare copy of the origin as it is now: another place the folder may push to.
    QString copyOfOrigin(const QString &name) const
    {
        const QString copy = sandbox.git.path(name);
        sandbox.git.git(sandbox.git.path(QString()),
            {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), originFolder, copy});
        return copy;
    }
    // A commit of someone else's pushed to `repository`'s main, writing `file` (its name, when nothing is given); its
    // hash.
    QString commitTo(const QString &repository, const QString &file, const QByteArray &content = {})
    {
        const QString other = sandbox.git.path(QStringLiteral("other-%1").arg(++others));
        sandbox.git.git(
            sandbox.git.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), repository, other});
        const QString made = sandbox.git.commit(other, file, file, content.isEmpty() ? file.toUtf8() : content);
        push(other);
        return made;
    }
    void inFolder(const QStringList &arguments) const { sandbox.git.git(site, arguments); }
    std::optional<QString> mainOf(const QString &repository) const
    {
        const QStringList verify
            = {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("-q"), QStringLiteral("main")};
        if (sandbox.git.gitStatus(repository, verify) != 0)
            return std::nullopt;
        return sandbox.git.git(repository, verify).trimmed();
    }
    QString subjectOf(const QString &repository) const
    {
        return sandbox.git
            .git(repository,
                {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"), QStringLiteral("main")})
            .trimmed();
    }
    // The release's commit on top of `before` at `repository`.
    void expectReleasedOnto(const QString &repository, const QString &before) const
    {
        EXPECT_EQ(subjectOf(repository), kReleaseSubject) << repository.toStdString();
        EXPECT_EQ(
            sandbox.git.git(repository, {QStringLiteral("rev-parse"), QStringLiteral("main~1")}).trimmed(), before)
            << repository.toStdString();
    }

    WebsitePublishingCheckout clone() const
    {
        WebsitePublishingCheckout::Options options;
        options.homeDirectory = sandbox.git.home();
        options.temporaryDirectory = temporary.path();
        return awaitTask(WebsitePublishingCheckout::create(PublishingSandbox::config(site), options));
    }
    // A release written into `checkout` and pushed, as the pipeline does it; the error, when there is one.
    std::optional<QString> deploy(const WebsitePublishingCheckout &checkout)
    {
        writeFile(checkout.directory + QStringLiteral("/downloads/appcast.xml"), "<rss>45</rss>\n");
        const WebDeployer deployer(ProcessRunner(clock),
            WebsiteRepositoryInspector(std::make_shared<SystemGitCommandRunner>(), sandbox.git.home()), &session,
            clock);
        try {
            awaitTask(deployer.deploy(PublishingSandbox::config(checkout.directory), dmg, QStringLiteral("Notes"),
                QStringLiteral("1.2.0"), QStringLiteral("45"), QStringLiteral("- Sync\n"), std::nullopt, log.callback(),
                {}, checkout));
        } catch (const WebsitePushIncomplete &incomplete) {
            reached = incomplete.reached();
            notReached = incomplete.notReached();
            notConfirmed = incomplete.notConfirmed();
            return incomplete.message();
        } catch (const VellportError &error) {
            return error.message();
        }
        return std::nullopt;
    }
    // One release from a new clone, the clone removed after; the error of the clone or of the push.
    std::optional<QString> release()
    {
        std::optional<WebsitePublishingCheckout> checkout;
        try {
            checkout = clone();
        } catch (const VellportError &error) {
            return error.message();
        }
        const std::optional<QString> error = deploy(*checkout);
        checkout->cleanUp();
        return error;
    }

    PublishingSandbox sandbox;
    QTemporaryDir bin;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QNetworkAccessManager session;
    QTemporaryDir temporary;
    LogSink log;
    QString site;
    QString origin;
    QString originFolder;
    QString dmg;
    int others = 0;
    // Where a release that only some addresses took landed, where not, and where it can't be told.
    QStringList reached;
    QStringList notReached;
    QStringList notConfirmed;
};

// Where the folder's own push goes, the release goes, onto the branch as it is there, and nowhere else: a push
// address of its own (the fetch address untouched), the address a rewrite of the user's names (rewritten once, as git
// rewrites it, not a second time by a rule that matches the rewritten address, for a push rewrite and for an address
// rewrite alike), both addresses of a mirror, a push address ahead of the read-only mirror the folder fetches from (its
// newer feed is what the release's feed is written on, so no conflict), a mirror address that lags behind the other,
// and an origin another account owns that the user's git trusts.
TEST_F(WebsitePushTargetsTest, TheReleaseGoesWhereTheFoldersOwnPushGoes)
{
    enum class Setup {
        ownPushAddress,
        pushRewrite,
        addressRewrite,
        twoAddresses,
        fetchedFromALaggingMirror,
        aMirrorLagsBehind,
        trustedForeignOrigin
    };
    const struct
    {
        const char *name;
        Setup setup;
    } cases[] = {
        {"a push address of its own", Setup::ownPushAddress},
        {"a push rewrite, applied once", Setup::pushRewrite},
        {"an address rewrite, applied once", Setup::addressRewrite},
        {"two addresses, a mirror", Setup::twoAddresses},
        {"fetched from a mirror that lags, pushed to where it is ahead", Setup::fetchedFromALaggingMirror},
        {"a mirror address that lags behind the other", Setup::aMirrorLagsBehind},
        {"an origin another account owns, trusted by the user's git", Setup::trustedForeignOrigin},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setup == Setup::trustedForeignOrigin && ::geteuid() != 0)
            continue;
        makeSite(QStringLiteral("site-%1").arg(++index));
        const QString pushed = copyOfOrigin(QStringLiteral("pushed-%1.git").arg(index));
        // Where a release goes that rewrote the push address twice.
        const QString twice = copyOfOrigin(QStringLiteral("twice-%1/pushed-%1.git").arg(index));
        QString fetchedFrom = originFolder;
        QStringList holding {pushed};
        switch (c.setup) {
        case Setup::ownPushAddress:
            inFolder({QStringLiteral("config"), QStringLiteral("remote.origin.pushurl"), pushed});
            break;
        case Setup::pushRewrite: {
            // The user's own rules, in the global configuration: the push of the origin goes to `pushed`, and a rule
            // for the rewritten address leads on to `twice`.
            QFile global(sandbox.git.home() + QStringLiteral("/.gitconfig"));
            ASSERT_TRUE(global.open(QIODevice::Append));
            global.write("[url \"" + pushed.toUtf8() + "\"]\n\tpushInsteadOf = " + origin.toUtf8() + "\n[url \""
                + twice.toUtf8() + "\"]\n\tinsteadOf = " + pushed.toUtf8() + "\n");
            break;
        }
        case Setup::addressRewrite: {
            // The folder's origin is a short name the user's rules rewrite to the origin, and a rule for the rewritten
            // address leads on to `twice`: the user's own fetch and push go to the origin.
            const QString shortName = QStringLiteral("site-%1:").arg(index);
            inFolder({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), shortName});
            QFile global(sandbox.git.home() + QStringLiteral("/.gitconfig"));
            ASSERT_TRUE(global.open(QIODevice::Append));
            global.write("[url \"" + origin.toUtf8() + "\"]\n\tinsteadOf = " + shortName.toUtf8() + "\n[url \""
                + twice.toUtf8() + "\"]\n\tinsteadOf = " + origin.toUtf8() + "\n");
            holding = {originFolder};
            break;
        }
        case Setup::trustedForeignOrigin:
            ASSERT_EQ(QProcess::execute(
                          QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody"), originFolder}),
                0);
            sandbox.git.git(site,
                {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--add"),
                    QStringLiteral("safe.directory"), originFolder});
            holding = {originFolder};
            break;
        case Setup::twoAddresses:
            inFolder({QStringLiteral("config"), QStringLiteral("--add"), QStringLiteral("remote.origin.url"), pushed});
            holding.prepend(originFolder);
            break;
        case Setup::fetchedFromALaggingMirror:
            // Read from `pushed`, which lags; written to the origin, which has a commit more.
            inFolder({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
                QUrl::fromLocalFile(pushed).toString()});
            sandbox.git.git(
                pushed, {QStringLiteral("config"), QStringLiteral("uploadpack.allowFilter"), QStringLiteral("true")});
            inFolder({QStringLiteral("config"), QStringLiteral("remote.origin.pushurl"), origin});
            // The next release's feed, which the mirror does not have yet.
            commitTo(originFolder, QStringLiteral("downloads/appcast.xml"), "<rss>44.1</rss>\n");
            fetchedFrom = pushed;
            holding = {originFolder};
            break;
        case Setup::aMirrorLagsBehind:
            inFolder({QStringLiteral("config"), QStringLiteral("--add"), QStringLiteral("remote.origin.url"), pushed});
            commitTo(originFolder, QStringLiteral("about.html"));
            holding.prepend(originFolder);
            break;
        }
        QMap<QString, std::optional<QString>> before;
        for (const QString &repository : {originFolder, pushed, twice})
            before.insert(repository, mainOf(repository));
        const QMap<QString, QByteArray> folder = treeContents(site);
        const qsizetype logStart = log.lines().size();

        const std::optional<QString> error = release();

        ASSERT_FALSE(error) << error->toStdString() << '\n' << log.lines().join(QLatin1Char('\n')).toStdString();
        for (const QString &repository : holding) {
            EXPECT_EQ(
                sandbox.git.git(repository, {QStringLiteral("show"), QStringLiteral("main:downloads/appcast.xml")}),
                QStringLiteral("<rss>45</rss>\n"));
        }
        // The newest branch of all: the one ahead.
        const QString newest = *before.value(holding.first());
        for (const QString &repository : holding)
            expectReleasedOnto(repository, newest);
        if (holding.size() > 1) {
            EXPECT_EQ(mainOf(holding[0]), mainOf(holding[1]));
        }
        // Nowhere else.
        for (const QString &repository : {originFolder, pushed, twice}) {
            if (!holding.contains(repository)) {
                EXPECT_EQ(mainOf(repository), before.value(repository)) << repository.toStdString();
            }
        }
        if (fetchedFrom != originFolder) {
            EXPECT_FALSE(holding.contains(fetchedFrom));
        }
        EXPECT_TRUE(log.lines().mid(logStart).contains(
            QStringLiteral("Success: Release pushed to origin/main; waiting for the live appcast...")));
        EXPECT_EQ(treeContents(site), folder);
        EXPECT_TRUE(QDir(temporary.path()).isEmpty());
    }
}

// An address the folder pushes to that can't take the release stops it: one that can't be reached or lacks the
// branch before anything is cloned, one that refuses the push (its hook says no) with nothing pushed, one whose
// branch was rewritten or deleted since the clone was made, or that went another way than the one the release is made
// on, with nothing pushed anywhere. Each sentence names the address. Of a mirror's two addresses, the second refusing
// after the first took the release is said as it is: never a success. The folder is left as it was.
TEST_F(WebsitePushTargetsTest, AnAddressThatCantTakeTheReleaseStopsIt)
{
    enum class Setup {
        missing,
        noBranch,
        hookRefuses,
        rewrittenSinceTheClone,
        deletedSinceTheClone,
        separateWays,
        separateWaysUnasked,
        secondOfAMirrorRefuses
    };
    // A fetch from the push address that fails as an unreachable one's does, once the clone is made.
    QTemporaryDir switches;
    const QString fetchFails = switches.filePath(QStringLiteral("fetch-fails"));
    overrideTool(sandbox.tools, bin, QStringLiteral("git"),
        "case \" $* \" in *\" fetch \"*\" vellport-website-2 \"*) if [ -f '" + fetchFails.toUtf8()
            + "' ]; then echo 'fatal: unable to access the address' >&2; exit 128; fi;; esac\nexec /usr/bin/git "
              "\"$@\"\n");
    const QString where = QStringLiteral(", where the website folder pushes");
    const struct
    {
        const char *name;
        Setup setup;
        // Whether the address is the mirror's second beside the origin.
        bool mirror;
    } cases[] = {
        {"an address that is missing", Setup::missing, false},
        {"a mirror address that is missing", Setup::missing, true},
        {"an address without the branch", Setup::noBranch, false},
        {"an address whose hook refuses the push", Setup::hookRefuses, false},
        {"an address rewritten since the clone", Setup::rewrittenSinceTheClone, false},
        {"an address deleted since the clone", Setup::deletedSinceTheClone, false},
        {"a mirror address gone another way", Setup::separateWays, true},
        // Gone another way after the clone was made and not asked at the push: its lease refuses the push there, and
        // the dry run stops it everywhere.
        {"a mirror address gone another way that can't be asked at the push", Setup::separateWaysUnasked, true},
        {"a mirror address whose hook refuses after the first took it", Setup::secondOfAMirrorRefuses, true},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeSite(QStringLiteral("site-%1").arg(++index));
        const QString address = copyOfOrigin(QStringLiteral("refusing-%1.git").arg(index));
        if (c.setup == Setup::missing) {
            QDir(address).removeRecursively();
        } else if (c.setup == Setup::noBranch) {
            sandbox.git.git(
                address, {QStringLiteral("update-ref"), QStringLiteral("-d"), QStringLiteral("refs/heads/main")});
        } else if (c.setup == Setup::hookRefuses || c.setup == Setup::secondOfAMirrorRefuses) {
            const QString hook = address + QStringLiteral("/hooks/pre-receive");
            writeFile(hook, "#!/bin/sh\necho 'pushes are closed today' >&2\nexit 1\n");
            QFile::setPermissions(hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else if (c.setup == Setup::separateWays) {
            sandbox.git.git(
                address, {QStringLiteral("update-ref"), QStringLiteral("refs/heads/main"), QStringLiteral("main~1")});
            commitTo(address, QStringLiteral("elsewhere.html"));
        }
        if (c.mirror)
            inFolder({QStringLiteral("config"), QStringLiteral("--add"), QStringLiteral("remote.origin.url"), address});
        else
            inFolder({QStringLiteral("config"), QStringLiteral("remote.origin.pushurl"), address});
        const QMap<QString, QByteArray> folder = treeContents(site);
        const std::optional<QString> originBefore = mainOf(originFolder);

        std::optional<QString> error;
        std::optional<QString> addressBefore = mainOf(address);
        try {
            const WebsitePublishingCheckout checkout = clone();
            if (c.setup == Setup::separateWaysUnasked) {
                sandbox.git.git(address,
                    {QStringLiteral("update-ref"), QStringLiteral("refs/heads/main"), QStringLiteral("main~1")});
                commitTo(address, QStringLiteral("elsewhere.html"));
            } else if (c.setup == Setup::rewrittenSinceTheClone) {
                sandbox.git.git(address,
                    {QStringLiteral("update-ref"), QStringLiteral("refs/heads/main"), QStringLiteral("main~1")});
                commitTo(address, QStringLiteral("rewritten.html"));
            } else if (c.setup == Setup::deletedSinceTheClone) {
                sandbox.git.git(
                    address, {QStringLiteral("update-ref"), QStringLiteral("-d"), QStringLiteral("refs/heads/main")});
            }
            addressBefore = mainOf(address);
            if (c.setup == Setup::separateWaysUnasked)
                writeFile(fetchFails);
            error = deploy(checkout);
            QFile::remove(fetchFails);
            checkout.cleanUp();
        } catch (const VellportError &refusal) {
            error = refusal.message();
        }

        ASSERT_TRUE(error) << log.lines().join(QLatin1Char('\n')).toStdString();
        const QString named = address + where;
        const QString say = *error;
        switch (c.setup) {
        case Setup::missing:
            EXPECT_TRUE(say.startsWith(QStringLiteral("Could not load the website's 'main' branch from ") + named
                + QStringLiteral(": fatal: '") + address + QStringLiteral("' does not appear to be a git repository")))
                << say.toStdString();
            break;
        case Setup::noBranch:
            EXPECT_EQ(say,
                QStringLiteral("The publishing branch 'main' is not at ") + named
                    + QStringLiteral(". Push it there from the website folder, then ship again."));
            break;
        case Setup::hookRefuses:
            EXPECT_TRUE(say.startsWith(
                QStringLiteral("Could not publish release to origin/main at ") + named + QStringLiteral(": ")))
                << say.toStdString();
            EXPECT_TRUE(say.contains(QStringLiteral("pushes are closed today"))) << say.toStdString();
            break;
        case Setup::rewrittenSinceTheClone:
            EXPECT_EQ(say,
                QStringLiteral("The publishing branch 'main' was rewritten on ") + named
                    + QStringLiteral(", during the release; nothing was pushed, so nothing removed from it comes back. "
                                     "Ship again to publish onto the branch as it is now."));
            break;
        case Setup::deletedSinceTheClone:
            EXPECT_EQ(say,
                QStringLiteral("The publishing branch 'main' was deleted from ") + named
                    + QStringLiteral(", during the release; nothing was pushed. Restore the branch, or choose another "
                                     "one in Distribution, and ship again."));
            break;
        case Setup::separateWays:
            EXPECT_EQ(say,
                QStringLiteral("The publishing branch 'main' at ") + named
                    + QStringLiteral(", has gone another way than the one the release is made on; nothing was "
                                     "pushed. Bring them together in the website folder (pull, then push), then ship "
                                     "again."));
            break;
        case Setup::separateWaysUnasked:
            EXPECT_TRUE(say.startsWith(QStringLiteral("Could not publish release to origin/main at ") + named
                + QStringLiteral(", so nothing was pushed: ")))
                << say.toStdString();
            EXPECT_TRUE(say.contains(QStringLiteral("stale info"))) << say.toStdString();
            break;
        case Setup::secondOfAMirrorRefuses:
            // Which address took it, which does not hold it, and what brings that one up, once.
            EXPECT_TRUE(say.startsWith(QStringLiteral("Could not publish release to origin/main at ") + named
                + QStringLiteral(": remote: pushes are closed today")))
                << say.toStdString();
            EXPECT_TRUE(say.endsWith(QStringLiteral(". ") + origin + QStringLiteral(" took the release; ") + address
                + QStringLiteral(" does not hold it. Your next release brings ") + address
                + QStringLiteral(" up to date; shipping this build again is refused as already published.")))
                << say.toStdString();
            EXPECT_EQ(reached, QStringList {origin});
            EXPECT_EQ(notReached, QStringList {address});
            EXPECT_TRUE(notConfirmed.isEmpty());
            EXPECT_TRUE(log.lines().contains(QStringLiteral("Warning: The release reached ") + origin
                + QStringLiteral("; ") + address + QStringLiteral(" does not hold it.")));
            EXPECT_FALSE(log.lines().contains(QStringLiteral("Success: Release pushed to origin/main; waiting for "
                                                             "the live appcast...")));
            break;
        }
        // Nothing pushed but where the release was taken before the refusal.
        EXPECT_EQ(mainOf(address), addressBefore);
        if (c.setup == Setup::secondOfAMirrorRefuses) {
            expectReleasedOnto(originFolder, *originBefore);
        } else {
            EXPECT_EQ(mainOf(originFolder), originBefore);
        }
        EXPECT_EQ(treeContents(site), folder);
        EXPECT_TRUE(QDir(temporary.path()).isEmpty());
    }
}

// An address whose server takes the push and goes away before it answers: git reports the push as failed. An address
// that can be asked afterwards tells whether its branch holds the release; one that can't is not confirmed, never said
// not to hold it, and its record says so. With no other address known to hold it, whether the release was published
// is not known.
TEST_F(WebsitePushTargetsTest, AnAddressWhoseServerDiesAfterTakingThePushIsNotConfirmed)
{
    enum class Setup { mirrorStaysDown, mirrorAnswersAgain, onlyAddressStaysDown };
    const struct
    {
        const char *name;
        Setup setup;
    } cases[] = {
        {"a mirror's server goes away", Setup::mirrorStaysDown},
        {"a mirror's answer is lost, its server stays", Setup::mirrorAnswersAgain},
        {"the only address's server goes away", Setup::onlyAddressStaysDown},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeSite(QStringLiteral("dying-site-%1").arg(++index));
        const bool mirror = c.setup != Setup::onlyAddressStaysDown;
        const QString dying = mirror ? copyOfOrigin(QStringLiteral("dying-%1.git").arg(index)) : originFolder;
        if (mirror)
            inFolder({QStringLiteral("config"), QStringLiteral("--add"), QStringLiteral("remote.origin.url"), dying});
        // Once the branch is updated, before receive-pack reports it: the server is killed, and, to stay down, its
        // repository is gone from where it is asked.
        const QByteArray away = c.setup == Setup::mirrorAnswersAgain ? QByteArray() : "mv \"$PWD\" \"$PWD.down\"\n";
        const QString hook = dying + QStringLiteral("/hooks/reference-transaction");
        writeFile(hook, "#!/bin/sh\n[ \"$1\" = committed ] || exit 0\n" + away + "kill -9 $PPID\n");
        QFile::setPermissions(hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const std::optional<QString> originBefore = mainOf(originFolder);
        reached.clear();
        notReached.clear();
        notConfirmed.clear();

        const std::optional<QString> error = release();

        const QString down = dying + QStringLiteral(".down");
        if (QFileInfo::exists(down)) {
            QFile::remove(down + QStringLiteral("/hooks/reference-transaction"));
            ASSERT_TRUE(QDir().rename(down, dying));
        }
        // The address took the release in every case.
        expectReleasedOnto(dying, *originBefore);
        switch (c.setup) {
        case Setup::mirrorStaysDown:
            ASSERT_TRUE(error) << log.lines().join(QLatin1Char('\n')).toStdString();
            expectReleasedOnto(originFolder, *originBefore);
            EXPECT_TRUE(error->startsWith(QStringLiteral("Could not publish release to origin/main at ") + dying
                + QStringLiteral(", where the website folder pushes: ")))
                << error->toStdString();
            EXPECT_TRUE(error->endsWith(QStringLiteral(". ") + origin + QStringLiteral(" took the release; whether ")
                + dying + QStringLiteral(" holds it is not confirmed. Your next release brings ") + dying
                + QStringLiteral(" up to date; shipping this build again is refused as already published.")))
                << error->toStdString();
            EXPECT_FALSE(error->contains(QStringLiteral("does not hold"))) << error->toStdString();
            EXPECT_EQ(reached, QStringList {origin});
            EXPECT_TRUE(notReached.isEmpty());
            EXPECT_EQ(notConfirmed, QStringList {dying});
            break;
        case Setup::mirrorAnswersAgain:
            EXPECT_FALSE(error) << error->toStdString();
            expectReleasedOnto(originFolder, *originBefore);
            EXPECT_TRUE(log.lines().contains(QStringLiteral("Warning: git reported the push to ") + dying
                + QStringLiteral(" as failed, but its branch main holds the release commit.")));
            break;
        case Setup::onlyAddressStaysDown:
            ASSERT_TRUE(error) << log.lines().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(error->startsWith(QStringLiteral("Could not publish release to origin/main: ")))
                << error->toStdString();
            EXPECT_TRUE(error->endsWith(
                QStringLiteral(". Whether ") + origin + QStringLiteral(" holds the release is not confirmed.")))
                << error->toStdString();
            EXPECT_TRUE(reached.isEmpty());
            EXPECT_EQ(notConfirmed, QStringList {origin});
            break;
        }
        EXPECT_TRUE(QDir(temporary.path()).isEmpty());
    }
}

// What the user's configuration gives the website folder alone, through a conditional include, reaches its addresses
// as the folder's own git reaches them, though the release's git runs in repositories of its own: here the ssh command
// of an origin reached over ssh, for the checks, the clone and the push alike.
TEST_F(WebsitePushTargetsTest, TheFoldersConditionalSettingsReachItsAddresses)
{
    const QString used = sandbox.git.path(QStringLiteral("ssh-commands.log"));
    // An ssh that runs the remote command on this machine, whatever the host.
    const QString ssh = sandbox.git.writeScript(
        QStringLiteral("site-ssh"), "echo \"$2\" >> '" + used.toUtf8() + "'\nexec sh -c \"$2\"");
    const QString included = sandbox.git.path(QStringLiteral("site.gitconfig"));
    writeFile(included, "[core]\n\tsshCommand = " + ssh.toUtf8() + "\n[ssh]\n\tvariant = simple\n");
    QFile global(sandbox.git.home() + QStringLiteral("/.gitconfig"));
    ASSERT_TRUE(global.open(QIODevice::Append));
    global.write("[includeIf \"gitdir:" + site.toUtf8() + "/\"]\n\tpath = " + included.toUtf8() + "\n");
    global.close();
    inFolder({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
        QStringLiteral("localhost:") + originFolder});
    const QString before = *mainOf(originFolder);

    const std::optional<QString> error = release();

    ASSERT_FALSE(error) << error->toStdString();
    expectReleasedOnto(originFolder, before);
    const QString commands = QString::fromUtf8(readFile(used));
    EXPECT_TRUE(commands.contains(QStringLiteral("git-upload-pack '") + originFolder)) << commands.toStdString();
    EXPECT_TRUE(commands.contains(QStringLiteral("git-receive-pack '") + originFolder)) << commands.toStdString();
}

// A release pushed to several addresses pushes to them side by side: each push waits at a meeting point for the other;
// one after the other, the first would wait in vain.
TEST_F(WebsitePushTargetsTest, SeveralAddressesArePushedSideBySide)
{
    const QString pushed = copyOfOrigin(QStringLiteral("pushed.git"));
    inFolder({QStringLiteral("config"), QStringLiteral("--add"), QStringLiteral("remote.origin.url"), pushed});
    const QString meeting = sandbox.git.path(QStringLiteral("meeting"));
    ASSERT_EQ(::mkfifo(meeting.toLocal8Bit().constData(), 0600), 0);
    const QString alone = sandbox.git.path(QStringLiteral("alone"));
    overrideTool(sandbox.tools, bin, QStringLiteral("git"),
        "case \" $* \" in\n"
        "*\" push --force-with-lease\"*\" vellport-website-1 \"*) timeout 60 sh -c \"echo > '"
            + meeting.toUtf8() + "'\" || echo first >> '" + alone.toUtf8()
            + "';;\n"
              "*\" push --force-with-lease\"*\" vellport-website-2 \"*) timeout 60 sh -c \"cat '"
            + meeting.toUtf8() + "' > /dev/null\" || echo second >> '" + alone.toUtf8()
            + "';;\n"
              "esac\nexec /usr/bin/git \"$@\"\n");
    const QString before = *mainOf(originFolder);

    const std::optional<QString> error = release();

    ASSERT_FALSE(error) << error->toStdString();
    EXPECT_FALSE(QFileInfo::exists(alone)) << readFile(alone).toStdString();
    expectReleasedOnto(originFolder, before);
    expectReleasedOnto(pushed, before);
}

// The push address and the user's settings for reaching it come to git through its environment, never on a command
// line: neither shows in any argument of any git run. A sentence names an address without its password, nor an HTTP
// user name, which is often a token.
TEST_F(WebsitePushTargetsTest, NoAddressOrSettingShowsOnACommandLine)
{
    const QString pushed = copyOfOrigin(QStringLiteral("pushed.git"));
    const QString address = QUrl::fromLocalFile(pushed).toString();
    inFolder({QStringLiteral("config"), QStringLiteral("remote.origin.pushurl"), address});
    inFolder(
        {QStringLiteral("config"), QStringLiteral("http.extraHeader"), QStringLiteral("Authorization: planted-7f3a")});
    sandbox.git.logGitCalls();
    const QString before = *mainOf(pushed);

    const std::optional<QString> error = release();

    ASSERT_FALSE(error) << error->toStdString();
    expectReleasedOnto(pushed, before);
    bool pushedThere = false;
    for (const QStringList &call : sandbox.gitCalls()) {
        const QString line = call.mid(1).join(QLatin1Char(' '));
        EXPECT_FALSE(line.contains(QStringLiteral("planted-7f3a"))) << line.toStdString();
        EXPECT_FALSE(line.contains(pushed)) << line.toStdString();
        pushedThere
            = pushedThere || (call.value(1) == QLatin1String("push") && call.contains(WebsiteRemote::remoteName(1)));
    }
    EXPECT_TRUE(pushedThere);
    EXPECT_EQ(WebsiteRemote::shown(QStringLiteral("https://octo:ghp_planted@github.com/octo/site.git")),
        QStringLiteral("https://github.com/octo/site.git"));
    EXPECT_EQ(WebsiteRemote::shown(QStringLiteral("https://ghp_planted@github.com:8443/octo/site.git")),
        QStringLiteral("https://github.com:8443/octo/site.git"));
    EXPECT_EQ(WebsiteRemote::shown(QStringLiteral("ssh://git:planted@git.example.org/site.git")),
        QStringLiteral("ssh://git@git.example.org/site.git"));
    EXPECT_EQ(WebsiteRemote::shown(QStringLiteral("git@github.com:octo/site.git")),
        QStringLiteral("git@github.com:octo/site.git"));
    EXPECT_EQ(WebsiteRemote::shown(address), address);
}

} // namespace
