// The website folder's hooks that decide a commit or a push there decide the release's commit and its push to every
// address as they decide the user's own, from where the folder's git takes them, before anything is public; its other
// hooks never run for the release. The folder's ignore rules meet the release's files. Real git and real hooks (shell
// scripts); the push addresses are bare repositories on disk, whose own hooks run as they receive the push.

#include "PublishingSandbox.h"
#include "foundation/ManualClock.h"
#include "publishing/WebDeployer.h"
#include "publishing/WebsiteHooks.h"
#include "publishing/WebsitePublishingCheckout.h"
#include "updates/ReleaseFeedValidator.h"
#include "updates/WebsiteIgnoreRules.h"

#include <AwaitTask.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <WaitUntil.h>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A host's rule that every commit it takes carries a "Signed-off-by:" trailer.
const QByteArray kSignedOffOnly = "while read old new ref; do\n"
                                  "  for c in $(git rev-list \"$old..$new\"); do\n"
                                  "    git log -1 --format=%B \"$c\" | grep -q '^Signed-off-by: ' || {\n"
                                  "      echo \"commit $c lacks Signed-off-by\" >&2; exit 1; }\n"
                                  "  done\n"
                                  "done";

class WebsiteHooksTest : public ::testing::Test
{
protected:
    WebsiteHooksTest()
    {
        dmg = sandbox.git.path(QStringLiteral("build/Notes-1.2.0.dmg"));
        writeFile(dmg, QByteArray(5000, 'i'));
    }
    ~WebsiteHooksTest() override
    {
        if (checkout)
            checkout->cleanUp();
    }

    // A website folder with a page and a feed, pushed to its bare origin.
    QString makeSite(const QString &name)
    {
        const QString site = sandbox.makeWebsite(name);
        writeFile(site + QStringLiteral("/index.html"), "<a href=\"downloads/Notes.dmg?v=44\">Download</a>\n");
        writeFile(
            site + QStringLiteral("/downloads/appcast.xml"), "<rss><channel><title>Notes</title></channel></rss>\n");
        git(site, {QStringLiteral("add"), QStringLiteral("-A")});
        git(site, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("site")});
        git(site, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        return site;
    }
    QString git(const QString &folder, const QStringList &arguments) const
    {
        return sandbox.git.git(folder, arguments);
    }
    // The folder the website folder's git takes its hooks from.
    QString hooksOf(const QString &site) const
    {
        return git(site,
            {QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"), QStringLiteral("--git-path"),
                QStringLiteral("hooks")})
            .trimmed();
    }
    static void writeHook(const QString &folder, const QString &name, const QByteArray &body, bool executable = true)
    {
        const QString file = QDir(folder).filePath(name);
        QDir().mkpath(folder);
        writeFile(file, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(file,
            executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner : QFile::ReadOwner | QFile::WriteOwner);
    }
    QString tip(const QString &repository) const
    {
        return git(repository, {QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed();
    }
    // A bare copy of the origin of `site`, added as a second address the folder pushes to.
    QString addMirror(const QString &site, const QString &name) const
    {
        const QString origin = sandbox.originOf(site);
        const QString mirror = sandbox.git.path(name);
        git(sandbox.git.path(QString()),
            {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), origin, mirror});
        for (const QString &address : {origin, mirror}) {
            git(site,
                {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("--add"), QStringLiteral("--push"),
                    QStringLiteral("origin"), address});
        }
        return mirror;
    }

    WebDeployer deployer() const
    {
        return WebDeployer(ProcessRunner(clock),
            WebsiteRepositoryInspector(std::make_shared<SystemGitCommandRunner>(), sandbox.git.home()), &session,
            clock);
    }
    WebDeployConfig cloneConfig(const QString &site) const
    {
        WebDeployConfig used = PublishingSandbox::config(site);
        used.websiteRepoPath = checkout->directory;
        return used;
    }
    // The release's first half, in a new clone of the publishing branch of `site`: written and committed, its Git LFS
    // objects uploaded and its push decided; nothing moved anywhere.
    WebsitePublishingCheckout commit(const QString &site, CancellationToken cancel = {})
    {
        if (checkout)
            checkout->cleanUp();
        WebsitePublishingCheckout::Options options;
        options.homeDirectory = sandbox.git.home();
        options.temporaryDirectory = temporary.path();
        checkout = awaitTask(WebsitePublishingCheckout::create(PublishingSandbox::config(site), options));
        writeFile(checkout->directory + QStringLiteral("/downloads/appcast.xml"), "<rss>45</rss>\n");
        return awaitTask(deployer().commitRelease(cloneConfig(site), dmg, QStringLiteral("Notes"),
            QStringLiteral("1.2.0"), QStringLiteral("45"), QStringLiteral("## 1.2.0\n- Sync\n"), QByteArray("png"),
            log.callback(), cancel, *checkout));
    }
    void push(const QString &site, const WebsitePublishingCheckout &committed)
    {
        EXPECT_TRUE(awaitTask(deployer().deploy(cloneConfig(site), dmg, QStringLiteral("Notes"),
            QStringLiteral("1.2.0"), QStringLiteral("45"), QString(), std::nullopt, log.callback(), {}, committed)));
    }
    // A whole release of `site`; the sentence it failed with, or none.
    std::optional<QString> release(const QString &site)
    {
        try {
            push(site, commit(site));
        } catch (const VellportError &error) {
            return error.message();
        }
        return std::nullopt;
    }

    PublishingSandbox sandbox;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    mutable QNetworkAccessManager session;
    QString dmg;
    LogSink log;
    QTemporaryDir temporary;
    std::optional<WebsitePublishingCheckout> checkout;
};

// Wherever the folder's git takes them from (its hooks folder, its own or the user's core.hooksPath, a linked
// worktree's repository), the folder's commit hooks shape the release commit and its pre-push hook decides the push to
// each address: what they add is in the published commit; a refusal stops the release at its commit, naming the hook
// and quoting it, and nothing moved anywhere. A hook git would not run (not executable) is not run.
TEST_F(WebsiteHooksTest, TheFoldersHooksDecideTheReleaseAsTheyDecideItsOwnCommitAndPush)
{
    enum class Where { hooksFolder, foldersHooksPath, globalHooksPath, linkedWorktree };
    const struct
    {
        const char *name;
        Where where;
        const char *hook;
        QByteArray body;
        bool executable;
        bool mirror;
        // The origin takes only signed-off commits.
        bool originWantsSignOff;
        // The refusal; "{mirror}" stands for the mirror's address. None: the release lands.
        std::optional<QString> error;
        // Then: a file the release commit holds besides its own, and words its message holds.
        QString alsoCommitted;
        QString messageHolds;
    } cases[] = {
        {"a commit-msg hook adds the trailer the origin requires", Where::hooksFolder, "commit-msg",
            "git interpret-trailers --in-place --trailer 'Signed-off-by: Site Owner <owner@example.com>' \"$1\"", true,
            false, true, std::nullopt, {}, QStringLiteral("\n\nSigned-off-by: Site Owner <owner@example.com>")},
        {"a prepare-commit-msg hook of a linked worktree's repository edits the message", Where::linkedWorktree,
            "prepare-commit-msg", "test \"$2\" = message && printf '\\nReviewed-on: site\\n' >> \"$1\"", true, false,
            false, std::nullopt, {}, QStringLiteral("\n\nReviewed-on: site")},
        {"a pre-commit hook adds a checksum file", Where::foldersHooksPath, "pre-commit",
            "sha256sum downloads/Notes.dmg > downloads/Notes.dmg.sha256 && git add downloads/Notes.dmg.sha256", true,
            false, false, std::nullopt, QStringLiteral("downloads/Notes.dmg.sha256"), {}},
        {"a refusing pre-commit hook", Where::hooksFolder, "pre-commit", "echo 'Lint failed: index.html'; exit 1", true,
            false, false,
            QStringLiteral("The website folder's pre-commit hook refused the release commit (\"Lint failed: "
                           "index.html\"), so nothing was pushed or published; fix what it reports, then ship again."),
            {}, {}},
        {"a refusing commit-msg hook named by the folder's own core.hooksPath", Where::foldersHooksPath, "commit-msg",
            "echo 'Missing ticket number' >&2\necho '(see CONTRIBUTING)' >&2\nexit 1", true, false, false,
            QStringLiteral("The website folder's commit-msg hook refused the release commit (\"Missing ticket number "
                           "(see CONTRIBUTING)\"), so nothing was pushed or published; fix what it reports, then ship "
                           "again."),
            {}, {}},
        {"a refusing pre-push hook named by the user's core.hooksPath", Where::globalHooksPath, "pre-push",
            "echo 'Pushes are frozen until Monday'; exit 1", true, false, false,
            QStringLiteral(
                "The website folder's pre-push hook refused the push to origin/main (\"Pushes are frozen "
                "until Monday\"), so nothing was pushed or published; fix what it reports, then ship again."),
            {}, {}},
        {"a refusing pre-push hook of a linked worktree's repository", Where::linkedWorktree, "pre-push", "exit 3",
            true, false, false,
            QStringLiteral("The website folder's pre-push hook refused the push to origin/main without saying why "
                           "(status 3), so nothing was pushed or published; fix what it reports, then ship again."),
            {}, {}},
        {"a pre-push hook that refuses the mirror alone", Where::hooksFolder, "pre-push",
            "case \"$2\" in *mirror*) echo 'No pushes to the mirror' >&2; exit 1;; esac", true, true, false,
            QStringLiteral("The website folder's pre-push hook refused the push to {mirror} (\"No pushes to the "
                           "mirror\"), so nothing was pushed or published; fix what it reports, then ship again."),
            {}, {}},
        {"a refusing pre-commit hook git would not run", Where::hooksFolder, "pre-commit", "exit 1", false, false,
            false, std::nullopt, {}, {}},
    };
    int index = 0;
    const QString global = sandbox.git.home() + QStringLiteral("/.gitconfig");
    const QByteArray globalBefore = readFile(global);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++index;
        QString site = makeSite(QStringLiteral("site-%1").arg(index));
        const QString origin = sandbox.originOf(site);
        if (c.where == Where::linkedWorktree) {
            const QString linked = sandbox.git.path(QStringLiteral("linked-%1").arg(index));
            git(site, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach")});
            git(site,
                {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), linked,
                    QStringLiteral("main")});
            site = linked;
        }
        QString hooks = hooksOf(site);
        if (c.where == Where::foldersHooksPath) {
            // Relative to the folder, as git takes it there; the release's clone has no such folder.
            git(site, {QStringLiteral("config"), QStringLiteral("core.hooksPath"), QStringLiteral(".githooks")});
            hooks = site + QStringLiteral("/.githooks");
        } else if (c.where == Where::globalHooksPath) {
            hooks = sandbox.git.path(QStringLiteral("user-hooks-%1").arg(index));
            git(site, {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("core.hooksPath"), hooks});
        }
        writeHook(hooks, QString::fromLatin1(c.hook), c.body, c.executable);
        const QString mirror = c.mirror ? addMirror(site, QStringLiteral("mirror-%1.git").arg(index)) : QString();
        if (c.originWantsSignOff)
            writeHook(origin + QStringLiteral("/hooks"), QStringLiteral("pre-receive"), kSignedOffOnly);
        const QString originBefore = tip(origin);
        const QString mirrorBefore = c.mirror ? tip(mirror) : QString();
        const QString siteHead = git(site, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
        const QString siteStatus = git(site, {QStringLiteral("status"), QStringLiteral("--porcelain")});
        const qsizetype linesBefore = log.lines().size();

        const std::optional<QString> error = release(site);

        const QStringList lines = log.lines().mid(linesBefore);
        if (c.error) {
            EXPECT_EQ(error, QString(*c.error).replace(QStringLiteral("{mirror}"), mirror));
            EXPECT_EQ(tip(origin), originBefore);
            if (c.mirror) {
                EXPECT_EQ(tip(mirror), mirrorBefore);
            }
            EXPECT_FALSE(lines.contains(WebDeployer::pushStartingLinePrefix + QStringLiteral("main)...")));
        } else {
            ASSERT_EQ(error, std::nullopt) << lines.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(git(origin, {QStringLiteral("rev-parse"), QStringLiteral("main~1")}).trimmed(), originBefore);
            const QString message = git(origin,
                {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%B"), QStringLiteral("main")});
            EXPECT_TRUE(message.startsWith(
                WebDeployer::commitMessage(QStringLiteral("Notes"), QStringLiteral("1.2.0"), QStringLiteral("45"))));
            if (!c.messageHolds.isEmpty()) {
                EXPECT_TRUE(message.contains(c.messageHolds)) << message.toStdString();
            }
            if (!c.alsoCommitted.isEmpty()) {
                const QString committed
                    = git(origin, {QStringLiteral("show"), QStringLiteral("main:") + c.alsoCommitted});
                EXPECT_TRUE(committed.startsWith(
                    QString::fromLatin1(QCryptographicHash::hash(readFile(dmg), QCryptographicHash::Sha256).toHex())))
                    << committed.toStdString();
            }
        }
        EXPECT_EQ(lines.contains(QStringLiteral("Running the website folder's ") + QString::fromLatin1(c.hook)
                      + QStringLiteral(" hook") + (c.mirror ? QStringLiteral(" for ") + mirror : QString())
                      + QStringLiteral("...")),
            c.executable)
            << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(git(site, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), siteHead);
        EXPECT_EQ(git(site, {QStringLiteral("status"), QStringLiteral("--porcelain")}), siteStatus);
        writeFile(global, globalBefore);
    }
}

// The folder's pre-push hook is given what git gives it for the folder's own `git push origin`, once for each address
// it pushes to, before any branch moves; the push itself runs it no second time. Of the folder's other hooks, none
// runs for the release: only the address, as it takes the push, runs its own.
TEST_F(WebsiteHooksTest, EachHookRunsOnceWithWhatGitGivesItAndNoOtherRuns)
{
    const QString site = makeSite(QStringLiteral("site"));
    const QString origin = sandbox.originOf(site);
    const QString mirror = addMirror(site, QStringLiteral("mirror.git"));
    const QString record = sandbox.git.path(QStringLiteral("hooks.log"));
    const QString hooks = hooksOf(site);
    writeHook(
        hooks, QStringLiteral("pre-push"), "{ echo \"pre-push $1 $2 $(pwd)\"; cat; } >> '" + record.toUtf8() + "'");
    for (const char *hook : {"pre-commit", "commit-msg", "post-commit", "post-checkout", "post-rewrite",
             "reference-transaction", "post-index-change", "pre-auto-gc"}) {
        writeHook(
            hooks, QString::fromLatin1(hook), "echo \"" + QByteArray(hook) + " $(pwd)\" >> '" + record.toUtf8() + "'");
    }
    const QString originBefore = tip(origin);

    const WebsitePublishingCheckout committed = commit(site);
    const QString release = git(committed.directory, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    const QString clone = QDir(committed.directory).canonicalPath();
    const QStringList decided = QString::fromUtf8(readFile(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(tip(origin), originBefore);
    EXPECT_EQ(committed.pushHookCommit, release);
    push(site, committed);

    const QString line
        = QStringLiteral("refs/heads/main ") + release + QStringLiteral(" refs/heads/main ") + originBefore;
    EXPECT_EQ(decided,
        QStringList({QStringLiteral("pre-commit ") + clone, QStringLiteral("commit-msg ") + clone,
            QStringLiteral("pre-push origin ") + origin + QLatin1Char(' ') + clone, line,
            QStringLiteral("pre-push origin ") + mirror + QLatin1Char(' ') + clone, line}));
    EXPECT_EQ(QString::fromUtf8(readFile(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts), decided);
    EXPECT_EQ(tip(origin), release);
    EXPECT_EQ(tip(mirror), release);
}

// The branch moves between the release commit and its push (an ordinary commit pushed meanwhile): the release commit
// is put on top of it, and the folder's pre-push hook decides that commit too, before the push, as it decides the
// folder's own push after a pull; one that refuses it stops the push, and the branch keeps the other commit alone.
TEST_F(WebsiteHooksTest, APushPutOntoANewerBranchIsDecidedAgain)
{
    for (const bool refuses : {false, true}) {
        SCOPED_TRACE(refuses ? "refused" : "taken");
        const QString site = makeSite(refuses ? QStringLiteral("refusing") : QStringLiteral("taking"));
        const QString origin = sandbox.originOf(site);
        const QString record = sandbox.git.path(QStringLiteral("pre-push-%1.log").arg(refuses));
        const QString once = sandbox.git.path(QStringLiteral("decided-%1").arg(refuses));
        writeHook(hooksOf(site), QStringLiteral("pre-push"),
            "cat >> '" + record.toUtf8() + "'\n"
                + (refuses ? "[ -f '" + once.toUtf8() + "' ] && { echo 'Not onto a moved branch'; exit 1; }\n"
                           : QByteArray())
                + "touch '" + once.toUtf8() + "'");
        const WebsitePublishingCheckout committed = commit(site);
        const QString other = sandbox.git.path(QStringLiteral("other-%1").arg(refuses));
        git(sandbox.git.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), origin, other});
        sandbox.git.commit(other, QStringLiteral("about"), QStringLiteral("about.html"), "about\n");
        git(other, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        const QString moved = tip(origin);

        if (refuses) {
            const QString message = expectVellportError([&] {
                awaitTask(deployer().deploy(cloneConfig(site), dmg, QStringLiteral("Notes"), QStringLiteral("1.2.0"),
                    QStringLiteral("45"), QString(), std::nullopt, log.callback(), {}, committed));
            }).message();
            EXPECT_EQ(message,
                QStringLiteral("The website folder's pre-push hook refused the push to origin/main (\"Not onto a moved "
                               "branch\"), so the website was not pushed; fix what it reports, then ship again."));
            EXPECT_EQ(tip(origin), moved);
        } else {
            push(site, committed);
            const QString released = tip(origin);
            EXPECT_EQ(git(origin, {QStringLiteral("rev-parse"), QStringLiteral("main~1")}).trimmed(), moved);
            EXPECT_EQ(QString::fromUtf8(readFile(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts).last(),
                QStringLiteral("refs/heads/main ") + released + QStringLiteral(" refs/heads/main ") + moved);
        }
    }
}

// A commit hook that changes or creates a file without staging it: as in the folder's own commit, the change is no part
// of the commit (what it stages is), and as its own push does, the release publishes the commit alone. The clone is
// back at the commit once the release is committed, before anything is public, so the push, which comes after the
// GitHub release, finds nothing left over to stop it.
TEST_F(WebsiteHooksTest, WhatACommitHookLeavesUnstagedIsNeitherPublishedNorInTheWay)
{
    const struct
    {
        const char *name;
        const char *hook;
        QByteArray body;
        // What the hook stages besides the release's files.
        QStringList added;
    } cases[] = {
        {"a pre-commit hook changes a release file", "pre-commit", "echo 'left by the hook' >> downloads/Notes.md", {}},
        {"a pre-commit hook creates files", "pre-commit",
            "mkdir -p cache && echo 'left by the hook' > cache/stray.txt && echo 'left by the hook' > stray.txt", {}},
        {"a pre-commit hook changes a file outside the release", "pre-commit",
            "echo 'left by the hook' >> notes.txt && rm downloads/appcast.xml.bak", {}},
        {"a commit-msg hook changes the page, a release file", "commit-msg", "echo 'left by the hook' >> index.html",
            {}},
        {"a pre-commit hook stages one checksum and leaves another unstaged", "pre-commit",
            "git hash-object downloads/Notes.dmg > downloads/Notes.sha1 && git add downloads/Notes.sha1"
            " && cksum downloads/Notes.dmg > downloads/Notes.cksum && echo 'left by the hook' >> notes.txt",
            {QStringLiteral("downloads/Notes.sha1")}},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++index;
        const QString site = makeSite(QStringLiteral("unstaged-%1").arg(index));
        sandbox.git.commit(site, QStringLiteral("backup"), QStringLiteral("downloads/appcast.xml.bak"), "<rss/>\n");
        git(site, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        const QString origin = sandbox.originOf(site);
        writeHook(hooksOf(site), QString::fromLatin1(c.hook), c.body);
        const QString originBefore = tip(origin);
        const QString siteStatus = git(site, {QStringLiteral("status"), QStringLiteral("--porcelain")});

        const WebsitePublishingCheckout committed = commit(site);
        const QString release
            = git(committed.directory, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
        EXPECT_EQ(
            git(committed.directory,
                {QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("--untracked-files=all")}),
            QString());
        EXPECT_EQ(tip(origin), originBefore);
        ASSERT_NO_THROW(push(site, committed)) << log.lines().join(QLatin1Char('\n')).toStdString();

        EXPECT_TRUE(log.lines().contains(QStringLiteral("Running the website folder's ") + QString::fromLatin1(c.hook)
            + QStringLiteral(" hook...")));
        EXPECT_EQ(tip(origin), release);
        EXPECT_EQ(git(origin, {QStringLiteral("rev-parse"), QStringLiteral("main~1")}).trimmed(), originBefore);
        EXPECT_EQ(sandbox.git.gitStatus(origin,
                      {QStringLiteral("grep"), QStringLiteral("-q"), QStringLiteral("left by the hook"),
                          QStringLiteral("main")}),
            1);
        EXPECT_EQ(git(origin, {QStringLiteral("show"), QStringLiteral("main:downloads/Notes.md")}),
            QStringLiteral("## 1.2.0\n- Sync\n"));
        QStringList committedPaths {QStringLiteral("downloads/Notes.dmg"), QStringLiteral("downloads/Notes.md"),
            QStringLiteral("downloads/appcast.xml"), QStringLiteral("downloads/icon.png"),
            QStringLiteral("index.html")};
        committedPaths += c.added;
        committedPaths.sort();
        EXPECT_EQ(git(origin,
                      {QStringLiteral("diff"), QStringLiteral("--name-only"), QStringLiteral("main~1"),
                          QStringLiteral("main")})
                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            committedPaths);
        EXPECT_EQ(git(site, {QStringLiteral("status"), QStringLiteral("--porcelain")}), siteStatus);
    }
}

// A host whose origin is a folder on this disk runs its hooks with the environment git hands its receive-pack: they
// get what the user's own `git push` from the website folder gives them, for a path or a file:// address, with or
// without a receive-pack command of the folder's own, whether the user's environment sets the variables the program's
// git runs with or not. None of the program's own settings reaches them. Of the GIT_* variables git sets for a hook
// (its repository, the incoming objects) none is compared; the search path keeps the program's folders first.
TEST_F(WebsiteHooksTest, AHostOnThisDiskRunsItsHooksWithTheUsersOwnEnvironment)
{
    // What the user's environment sets them to, when it sets them.
    const QList<std::pair<QByteArray, QByteArray>> users {{"LC_ALL", "POSIX"},
        {"LANGUAGE", "de:en 'quoted' $HOME \\\nsecond line"}, {"GIT_ASKPASS", "/bin/false"},
        {"SSH_ASKPASS", "/bin/false"}, {"SSH_ASKPASS_REQUIRE", "force"}, {"GIT_TERMINAL_PROMPT", "1"},
        {"GIT_PROTOCOL", "version=1"}};
    const QStringList setByGit {QStringLiteral("GIT_DIR"), QStringLiteral("GIT_QUARANTINE_PATH"),
        QStringLiteral("GIT_OBJECT_DIRECTORY"), QStringLiteral("GIT_ALTERNATE_OBJECT_DIRECTORIES"),
        QStringLiteral("GIT_PUSH_OPTION_COUNT"), QStringLiteral("GIT_EXEC_PATH"), QStringLiteral("PATH")};
    const struct
    {
        const char *name;
        bool fileAddress;
        // The origin's receive-pack command in the folder's configuration.
        QString receivePack;
        // The user's environment: each of `changed` set to its value, or unset.
        bool userSetsThem;
    } cases[] = {
        {"a path, the user's environment sets the variables", false, {}, true},
        {"a file:// address, the user's environment sets none of them", true, {}, false},
        {"the folder's own receive-pack command", false, QStringLiteral("RECEIVED_BY='the site' git-receive-pack"),
            true},
        {"the folder's own command named as git's", true, QStringLiteral("git-receive-pack"), false},
    };
    const QString records = sandbox.git.path(QStringLiteral("received"));
    QDir().mkpath(records);
    const QString phase = records + QStringLiteral("/phase");
    // What one hook saw, by variable.
    const auto environment = [&](const QString &record) {
        QMap<QString, QString> variables;
        QString last;
        static const QRegularExpression assignment(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)=(.*)$"));
        for (const QString &line :
            QString::fromUtf8(readFile(records + QLatin1Char('/') + record)).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = assignment.match(line);
            if (match.hasMatch()) {
                last = match.captured(1);
                variables.insert(last, match.captured(2));
            } else if (!last.isEmpty() && !line.isEmpty()) {
                variables[last] += QLatin1Char('\n') + line;
            }
        }
        for (const QString &set : setByGit)
            variables.remove(set);
        return variables;
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++index;
        for (const auto &[name, value] : users) {
            sandbox.git.setVariable(name, value);
            if (!c.userSetsThem)
                qunsetenv(name.constData());
        }
        const QString site = makeSite(QStringLiteral("host-%1").arg(index));
        const QString origin = sandbox.originOf(site);
        if (c.fileAddress) {
            git(site,
                {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
                    QUrl::fromLocalFile(origin).toString()});
        }
        if (!c.receivePack.isEmpty())
            git(site, {QStringLiteral("config"), QStringLiteral("remote.origin.receivepack"), c.receivePack});
        for (const char *hook : {"pre-receive", "post-receive"}) {
            writeHook(origin + QStringLiteral("/hooks"), QString::fromLatin1(hook),
                "env > \"" + records.toUtf8() + "/$(cat '" + phase.toUtf8() + "')-" + hook + "\"");
        }

        // The user's own push, from the website folder.
        writeFile(phase, "user");
        sandbox.git.commit(site, QStringLiteral("about"), QStringLiteral("about.html"), "about\n");
        git(site, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        writeFile(phase, "release");
        ASSERT_EQ(release(site), std::nullopt) << log.lines().join(QLatin1Char('\n')).toStdString();

        for (const QString &hook : {QStringLiteral("pre-receive"), QStringLiteral("post-receive")}) {
            SCOPED_TRACE(hook.toStdString());
            const QMap<QString, QString> users = environment(QStringLiteral("user-") + hook);
            const QMap<QString, QString> releases = environment(QStringLiteral("release-") + hook);
            ASSERT_FALSE(users.isEmpty());
            // As lines, so that a difference shows the variable's name.
            const auto lines = [](const QMap<QString, QString> &variables) {
                QStringList all;
                for (auto it = variables.cbegin(); it != variables.cend(); ++it)
                    all.append(it.key() + QLatin1Char('=') + it.value());
                return all;
            };
            EXPECT_EQ(lines(releases), lines(users));
            EXPECT_EQ(releases.value(QStringLiteral("LC_ALL")), c.userSetsThem ? QStringLiteral("POSIX") : QString());
            EXPECT_EQ(releases.value(QStringLiteral("SSH_ASKPASS_REQUIRE")),
                c.userSetsThem ? QStringLiteral("force") : QString());
            EXPECT_EQ(users.value(QStringLiteral("RECEIVED_BY")),
                c.receivePack.contains(QLatin1String("RECEIVED_BY")) ? QStringLiteral("the site") : QString());
            EXPECT_EQ(releases.value(QStringLiteral("LANGUAGE")),
                c.userSetsThem ? QStringLiteral("de:en 'quoted' $HOME \\\nsecond line") : QString());
            EXPECT_TRUE(std::none_of(releases.keyBegin(), releases.keyEnd(), [](const QString &name) {
                return name.startsWith(QLatin1String("GIT_CONFIG_KEY_"))
                    || name.startsWith(QLatin1String("GIT_CONFIG_VALUE_"));
            }));
        }
    }
}

// A stop while one of the folder's hooks runs ends it with git, and nothing was pushed anywhere.
TEST_F(WebsiteHooksTest, AStopWhileAHookRunsEndsItAndPushesNothing)
{
    for (const char *hook : {"pre-commit", "pre-push"}) {
        SCOPED_TRACE(hook);
        const QString site = makeSite(QString::fromLatin1(hook));
        const QString origin = sandbox.originOf(site);
        const QString started = sandbox.git.path(QString::fromLatin1(hook) + QStringLiteral(".pid"));
        writeHook(hooksOf(site), QString::fromLatin1(hook), "echo $$ > '" + started.toUtf8() + "'\nexec sleep 600");
        const QString originBefore = tip(origin);
        CancellationSource cancel;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            if (QFileInfo(started).size() > 0) {
                poll.stop();
                cancel.cancel();
            }
        });
        poll.start(5);

        EXPECT_THROW(commit(site, cancel.token()), CancellationError);

        const QString pid = QString::fromUtf8(readFile(started)).trimmed();
        ASSERT_FALSE(pid.isEmpty());
        // Gone, or a zombie nobody reaped yet: not running.
        EXPECT_TRUE(waitUntil([&] {
            const QByteArray stat = readFile(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
            return stat.isEmpty() || stat.contains(") Z ");
        }));
        EXPECT_EQ(tip(origin), originBefore);
    }
}

// The folder's ignore rules (the branch's ".gitignore" files, the folder's own exclude file, the user's excludes file)
// meet a file the release adds to the branch before anything is built, in the review and in the run's checks alike,
// naming the rule and its file as `git check-ignore -v` does; the release's clone keeps to the same rules. A rule the
// branch doesn't hold, a rule undone by a later one, or one for a file the branch holds already stops nothing.
TEST_F(WebsiteHooksTest, IgnoreRulesMeetTheReleasesFilesBeforeTheBuild)
{
    enum class Where { foldersExclude, branchRoot, branchDownloads, usersExcludes, uncommitted };
    const struct
    {
        const char *name;
        Where where;
        QByteArray rules;
        // The branch holds the icon already.
        bool iconHeld;
        // "{exclude}" and "{excludes}" stand for the folder's exclude file and the user's.
        std::optional<QString> refusal;
    } cases[] = {
        {"the folder's exclude file", Where::foldersExclude, "# local\ndownloads/*.dmg\n", false,
            QStringLiteral("The website's ignore rule \"downloads/*.dmg\" (line 2 of {exclude}) leaves out "
                           "downloads/Notes.dmg, which the release must commit: remove or narrow that rule, then ship "
                           "again.")},
        {"the branch's .gitignore", Where::branchRoot, "*.md\n", false,
            QStringLiteral("The website's ignore rule \"*.md\" (line 1 of .gitignore on the publishing branch) leaves "
                           "out downloads/Notes.md, which the release must commit: remove or narrow that rule, then "
                           "ship again.")},
        {"the downloads folder's .gitignore on the branch", Where::branchDownloads, "# notes\n/*.md\n", false,
            QStringLiteral(
                "The website's ignore rule \"/*.md\" (line 2 of downloads/.gitignore on the publishing "
                "branch) leaves out downloads/Notes.md, which the release must commit: remove or narrow that "
                "rule, then ship again.")},
        {"the user's excludes file", Where::usersExcludes, "icon.png\n", false,
            QStringLiteral("The website's ignore rule \"icon.png\" (line 1 of {excludes}) leaves out "
                           "downloads/icon.png, which the release must commit: remove or narrow that rule, then ship "
                           "again.")},
        {"a file the branch holds already", Where::usersExcludes, "icon.png\n", true, std::nullopt},
        {"a rule undone by a later one", Where::branchRoot, "downloads/\n!downloads/\n", false, std::nullopt},
        {"a rule in the folder the branch doesn't hold", Where::uncommitted, "*.dmg\n", false, std::nullopt},
    };
    int index = 0;
    const QString global = sandbox.git.home() + QStringLiteral("/.gitconfig");
    const QByteArray globalBefore = readFile(global);
    // A temporary folder of this test's own: tests running beside it make scratch folders of their own.
    const QString temporary = sandbox.git.path(QStringLiteral("tmp"));
    QDir().mkpath(temporary);
    sandbox.git.setVariable("TMPDIR", temporary.toUtf8());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++index;
        const QString site = makeSite(QStringLiteral("ignoring-%1").arg(index));
        const QString exclude = git(site,
            {QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"), QStringLiteral("--git-path"),
                QStringLiteral("info/exclude")})
                                    .trimmed();
        const QString excludes = sandbox.git.path(QStringLiteral("excludes-%1").arg(index));
        if (c.iconHeld) {
            sandbox.git.commit(site, QStringLiteral("icon"), QStringLiteral("downloads/icon.png"), "png");
            git(site, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        }
        switch (c.where) {
        case Where::foldersExclude:
            writeFile(exclude, c.rules);
            break;
        case Where::branchRoot:
        case Where::branchDownloads:
            sandbox.git.commit(site, QStringLiteral("rules"),
                c.where == Where::branchRoot ? QStringLiteral(".gitignore") : QStringLiteral("downloads/.gitignore"),
                c.rules);
            git(site, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
            break;
        case Where::usersExcludes:
            writeFile(excludes, c.rules);
            git(site,
                {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("core.excludesFile"), excludes});
            break;
        case Where::uncommitted:
            writeFile(site + QStringLiteral("/.gitignore"), c.rules);
            break;
        }
        const std::optional<QString> refusal = c.refusal
            ? std::optional(QString(*c.refusal)
                                .replace(QStringLiteral("{exclude}"), exclude)
                                .replace(QStringLiteral("{excludes}"), excludes))
            : std::nullopt;
        const WebDeployConfig config = PublishingSandbox::config(site);

        // The review.
        const WebsiteRepositoryInspector inspector(std::make_shared<SystemGitCommandRunner>(), sandbox.git.home());
        const WebsiteRepositoryStatus status
            = awaitTask(inspector.inspectPublishingDestination(config, QStringLiteral("Notes")));
        EXPECT_EQ(status.blocker, refusal);
        // The run's checks before the build.
        const ReleaseFeedValidator validator(ProcessRunner(), sandbox.git.home());
        std::optional<QString> checked;
        try {
            awaitTask(validator.fetchPublishingBranch(config, QStringLiteral("Notes")));
        } catch (const VellportError &error) {
            checked = error.message();
        }
        EXPECT_EQ(checked, refusal);
        // The release's clone, had the checks been passed by.
        if (c.where != Where::uncommitted) {
            std::optional<QString> committed;
            try {
                commit(site);
            } catch (const VellportError &error) {
                committed = error.message();
            }
            EXPECT_EQ(committed, refusal);
        }
        EXPECT_TRUE(QDir(temporary).entryList({QStringLiteral("Vellport-Ignore-*")}).isEmpty());
        writeFile(global, globalBefore);
    }
}

TEST(WebsiteIgnoreRules, RulesThatLeaveAPathOutAsGitReportsThem)
{
    const struct
    {
        const char *name;
        QString output;
        QList<WebsiteIgnoreRule> rules;
    } cases[] = {
        {"a rule", QStringLiteral(".gitignore:3:*.dmg\tdownloads/Notes.dmg\n"),
            {{QStringLiteral(".gitignore"), QStringLiteral("3"), QStringLiteral("*.dmg"),
                QStringLiteral("downloads/Notes.dmg")}}},
        {"a negated rule keeps its path", QStringLiteral("downloads/.gitignore:1:!Notes.dmg\tdownloads/Notes.dmg\n"),
            {}},
        {"a pattern with colons and a path git quotes",
            QStringLiteral("/home/u/site/.git/info/exclude:12:a:1:b\t\"downloads/Say \\\"Hi\\\" \\303\\251.md\"\n"),
            {{QStringLiteral("/home/u/site/.git/info/exclude"), QStringLiteral("12"), QStringLiteral("a:1:b"),
                QStringLiteral("downloads/Say \"Hi\" \u00e9.md")}}},
        {"nothing", QString(), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<WebsiteIgnoreRule> rules = ignoringRules(c.output);
        ASSERT_EQ(rules.size(), c.rules.size());
        for (qsizetype i = 0; i < rules.size(); ++i) {
            EXPECT_EQ(rules[i].file, c.rules[i].file);
            EXPECT_EQ(rules[i].line, c.rules[i].line);
            EXPECT_EQ(rules[i].pattern, c.rules[i].pattern);
            EXPECT_EQ(rules[i].path, c.rules[i].path);
        }
    }
}

TEST(WebsiteHookRefusal, QuotesTheHooksWordsOnceOnOneLineAndBounded)
{
    const QString tail = QString(WebsiteHooks::maximumQuotedLength, QLatin1Char('x'));
    const struct
    {
        const char *name;
        QString words;
        QString quoted;
    } cases[] = {
        {"lines joined, colours left out", QStringLiteral("\x1b[31mError:\x1b[0m bad\n\n  see docs  \n"),
            QStringLiteral(" (\"Error: bad see docs\")")},
        {"only its last words", QStringLiteral("progress 1\nprogress 2\n") + tail,
            QStringLiteral(" (\"\u2026") + tail + QStringLiteral("\")")},
        {"no words", QStringLiteral(" \n"), QStringLiteral(" without saying why (status 2)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const VellportError error = WebsiteHooks::refusalError(
            {QStringLiteral("pre-push"), c.words, 2}, QStringLiteral("the push"), QStringLiteral("nothing moved"));
        EXPECT_EQ(error.message(),
            QStringLiteral("The website folder's pre-push hook refused the push") + c.quoted
                + QStringLiteral(", so nothing moved; fix what it reports, then ship again."));
        EXPECT_EQ(error.code(), 2);
    }
}

} // namespace
