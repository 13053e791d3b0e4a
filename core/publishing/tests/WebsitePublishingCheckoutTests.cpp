#include "PublishingSandbox.h"
#include "publishing/WebsitePublishingCheckout.h"

#include <AwaitTask.h>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class WebsitePublishingCheckoutTest : public ::testing::Test
{
protected:
    WebsitePublishingCheckout::Options options() const
    {
        WebsitePublishingCheckout::Options options;
        options.homeDirectory = sandbox.git.home();
        options.temporaryDirectory = temporary.path();
        return options;
    }
    WebsitePublishingCheckout create(const WebDeployConfig &config) const
    {
        return awaitTask(WebsitePublishingCheckout::create(config, options()));
    }
    VellportError failure(const WebDeployConfig &config) const
    {
        return expectVellportError([&] { create(config); });
    }
    QStringList leftovers() const { return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    PublishingSandbox sandbox;
    QTemporaryDir temporary;
};

TEST_F(WebsitePublishingCheckoutTest, ClonesThePublishingBranchFromOriginNotTheLocalFolder)
{
    const QString site = sandbox.makeWebsite();
    sandbox.git.commit(site, QStringLiteral("unpushed"), QStringLiteral("unpushed.txt"), "local only\n");
    writeFile(site + QStringLiteral("/draft.txt"), "uncommitted\n");
    sandbox.logIn();
    WebDeployConfig config = PublishingSandbox::config(site);
    config.gitBranch = QStringLiteral("  ");

    const WebsitePublishingCheckout checkout = create(config);
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral("^Vellport-Website-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(QFileInfo(checkout.directory).fileName())
                    .hasMatch())
        << checkout.directory.toStdString();
    EXPECT_EQ(QFileInfo(checkout.directory).absolutePath(), temporary.path());
    EXPECT_EQ(checkout.sourceDirectory, site);
    EXPECT_TRUE(QFile::exists(checkout.directory + QStringLiteral("/notes.txt")));
    EXPECT_FALSE(QFile::exists(checkout.directory + QStringLiteral("/unpushed.txt")));
    EXPECT_FALSE(QFile::exists(checkout.directory + QStringLiteral("/draft.txt")));
    EXPECT_EQ(
        sandbox.git.git(checkout.directory, {QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(),
        QStringLiteral("main"));
    EXPECT_EQ(
        sandbox.git
            .git(checkout.directory, {QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")})
            .trimmed(),
        QStringLiteral("1"));
    // The commit the clone was made at, as the origin has it.
    EXPECT_EQ(checkout.baseCommit,
        sandbox.git.git(sandbox.originOf(site), {QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed());
    // Both the website folder and the clone answer git's credential requests through `gh`.
    for (const QString &folder : {site, checkout.directory}) {
        EXPECT_EQ(sandbox.git
                      .git(folder,
                          {QStringLiteral("config"), QStringLiteral("--local"),
                              QStringLiteral("credential.https://github.com.helper")})
                      .trimmed(),
            QStringLiteral("!gh auth git-credential"));
    }
    // The user's folder is as it was.
    EXPECT_EQ(readFile(site + QStringLiteral("/draft.txt")), QByteArray("uncommitted\n"));

    checkout.cleanUp();
    EXPECT_TRUE(leftovers().isEmpty());
    checkout.cleanUp();
}

// The clone is taken from the origin of a folder named with a tilde, however its address is written, and the address
// (where a token may stand) never shows on git's command line nor in the clone's configuration: the clone's origin is
// a stand-in that git is told the address of with each run.
TEST_F(WebsitePublishingCheckoutTest, CloneArgumentsAndATildePath)
{
    const QString site = sandbox.makeWebsite();
    const QString origin = sandbox.originOf(site);
    const QString odd = sandbox.git.path(QStringLiteral("a \"quoted\" \\ origin.git"));
    sandbox.git.git(
        sandbox.git.home(), {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), origin, odd});
    const QString inHome = QDir(sandbox.git.home()).filePath(QStringLiteral("Sites/app"));
    QDir().mkpath(QFileInfo(inHome).absolutePath());
    sandbox.git.git(sandbox.git.home(), {QStringLiteral("clone"), QStringLiteral("-q"), origin, inHome});
    sandbox.git.logGitCalls();
    const struct
    {
        const char *name;
        QString address;
        // Where the clone's origin then points.
        QString reached;
    } rows[] = {
        {"a path", origin, origin},
        {"a path relative to the website folder", QDir(inHome).relativeFilePath(origin), origin},
        {"a path with quotes, a backslash and spaces", odd, odd},
        {"a file address", QUrl::fromLocalFile(origin).toString(), QUrl::fromLocalFile(origin).toString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sandbox.git.git(
            inHome, {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), row.address});
        const qsizetype callsBefore = sandbox.gitCalls().size();
        const WebsitePublishingCheckout checkout = create(PublishingSandbox::config(QStringLiteral("~/Sites/app")));
        EXPECT_EQ(checkout.sourceDirectory, inHome);
        int clones = 0;
        for (const QStringList &call : sandbox.gitCalls().mid(callsBefore)) {
            for (const QString &argument : call.mid(1))
                EXPECT_FALSE(argument.contains(row.address)) << argument.toStdString();
            if (call.value(1) != QLatin1String("clone"))
                continue;
            ++clones;
            EXPECT_EQ(call.mid(1),
                QStringList({"clone", "--no-checkout", "--depth", "1", "--single-branch", "--branch", "main",
                    "--no-tags", "--", "vellport-website-1:", checkout.directory}));
            EXPECT_EQ(call.first(), inHome);
        }
        EXPECT_EQ(clones, 1);
        EXPECT_EQ(sandbox.git
                      .git(checkout.directory,
                          {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")})
                      .trimmed(),
            QStringLiteral("vellport-website-1:"));
        EXPECT_FALSE(sandbox.git.configuration(checkout.directory).contains(row.reached));
        ASSERT_EQ(checkout.remote.addresses.size(), 1);
        EXPECT_EQ(checkout.remote.addresses.first().url, row.reached);
        EXPECT_EQ(checkout.baseCommit,
            sandbox.git.git(origin, {QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed());
        checkout.cleanUp();
    }
}

TEST_F(WebsitePublishingCheckoutTest, FolderRules)
{
    const QString site = sandbox.makeWebsite();
    const QString notRoot = QStringLiteral("The website folder must be the root of its Git repository.");
    EXPECT_EQ(failure(PublishingSandbox::config(site + QStringLiteral("/missing"))).message(),
        QStringLiteral("Website folder not found. Choose its folder before shipping."));

    QDir().mkpath(site + QStringLiteral("/downloads"));
    EXPECT_EQ(failure(PublishingSandbox::config(site + QStringLiteral("/downloads"))).message(), notRoot);
    const QString plain = sandbox.git.path(QStringLiteral("plain"));
    QDir().mkpath(plain);
    EXPECT_EQ(failure(PublishingSandbox::config(plain)).message(), notRoot);

    // A link to the top level is the top level.
    const QString link = sandbox.git.path(QStringLiteral("site-link"));
    ASSERT_TRUE(QFile::link(site, link));
    create(PublishingSandbox::config(link)).cleanUp();

    sandbox.git.git(site, {QStringLiteral("remote"), QStringLiteral("remove"), QStringLiteral("origin")});
    EXPECT_EQ(failure(PublishingSandbox::config(site)).message(),
        QStringLiteral("The website repository needs an origin remote before Vellport can publish releases."));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(WebsitePublishingCheckoutTest, FailedCloneLeavesNothingBehind)
{
    const QString site = sandbox.makeWebsite();
    WebDeployConfig config = PublishingSandbox::config(site);
    config.gitBranch = QStringLiteral("gh-pages");
    const VellportError missing = failure(config);
    EXPECT_TRUE(missing.message().startsWith(QStringLiteral("Could not load the website's 'gh-pages' branch: ")))
        << missing.message().toStdString();
    EXPECT_FALSE(missing.message().contains(QStringLiteral("Diagnostic")));
    EXPECT_FALSE(missing.message().endsWith(QLatin1Char('\n')));
    EXPECT_EQ(missing.code(), 400);
    EXPECT_TRUE(leftovers().isEmpty());

    // A remote that refuses the credentials.
    QTemporaryDir bin;
    overrideTool(sandbox.tools, bin, QStringLiteral("git"),
        "if [ \"$1\" = clone ]; then mkdir -p \"$(eval echo \\${$#})\"; echo \"fatal: could not read Username for "
        "'https://github.com': terminal prompts disabled\" >&2; exit 128; fi\nexec /usr/bin/git \"$@\"\n");
    config.gitBranch = QString();
    EXPECT_EQ(failure(config).message(),
        QStringLiteral(
            "Could not load the website's 'main' branch: GitHub Authentication Failed: Password authentication is "
            "not supported by GitHub. Run 'gh auth setup-git' or 'gh auth login' in Terminal to authorize Git "
            "pushes.\nDiagnostic: fatal: could not read Username for 'https://github.com': terminal prompts disabled"));
    EXPECT_TRUE(leftovers().isEmpty());
}

// The origin's branch after the clone was made: another clone's ordinary commit keeps the clone's commit on it; a
// file taken out of the branch's history, the branch moved back, or the branch deleted do not, and are named; an
// origin that can't be reached is left to the checks that follow, which need it too.
TEST_F(WebsitePublishingCheckoutTest, ABranchRewrittenOrDeletedSinceTheCloneIsNamed)
{
    const QString rewritten = QStringLiteral(
        "The publishing branch 'main' was rewritten on the website's origin during the release; nothing was pushed, "
        "so nothing removed from it comes back. Ship again to publish onto the branch as it is now.");
    const QString deleted = QStringLiteral(
        "The publishing branch 'main' was deleted from the website's origin during the release; nothing was pushed. "
        "Restore the branch, or choose another one in Distribution, and ship again.");
    enum class Move { otherCommit, leakTakenOut, movedBack, deleted, unreachable };
    const struct
    {
        const char *name;
        Move move;
        std::optional<QString> error;
    } cases[] = {
        {"an ordinary commit by another clone", Move::otherCommit, std::nullopt},
        {"a leaked file taken out of the history", Move::leakTakenOut, rewritten},
        {"the branch moved back one commit", Move::movedBack, rewritten},
        {"the branch deleted", Move::deleted, deleted},
        {"an origin that can't be reached", Move::unreachable, std::nullopt},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString site = sandbox.makeWebsite(QStringLiteral("site-%1").arg(++index));
        const QString origin = sandbox.originOf(site);
        // Served as a remote is: the clone holds the branch's last commit only.
        sandbox.git.serveFilteredFetches(site);
        const QString first = sandbox.git.git(site, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
        sandbox.git.commit(site, QStringLiteral("leak"), QStringLiteral("leak.txt"), "secret\n");
        sandbox.git.commit(site, QStringLiteral("page"), QStringLiteral("page.html"), "page\n");
        sandbox.git.git(
            site, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        const WebsitePublishingCheckout checkout = create(PublishingSandbox::config(site));

        const QString other = sandbox.git.path(QStringLiteral("other-%1").arg(index));
        sandbox.git.git(sandbox.git.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), origin, other});
        const QString hidden = origin + QStringLiteral(".away");
        switch (c.move) {
        case Move::otherCommit:
            sandbox.git.commit(other, QStringLiteral("about"), QStringLiteral("about.html"), "about\n");
            break;
        case Move::leakTakenOut:
            sandbox.git.git(other, {QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), first});
            sandbox.git.commit(other, QStringLiteral("page"), QStringLiteral("page.html"), "page\n");
            break;
        case Move::movedBack:
            sandbox.git.git(other,
                {QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), QStringLiteral("HEAD~1")});
            break;
        case Move::deleted:
            sandbox.git.git(
                origin, {QStringLiteral("update-ref"), QStringLiteral("-d"), QStringLiteral("refs/heads/main")});
            break;
        case Move::unreachable:
            ASSERT_TRUE(QDir().rename(origin, hidden));
            break;
        }
        if (c.move == Move::otherCommit || c.move == Move::leakTakenOut || c.move == Move::movedBack) {
            sandbox.git.git(other,
                {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("--force"), QStringLiteral("origin"),
                    QStringLiteral("main")});
        }

        std::optional<QString> error;
        try {
            awaitTask(checkout.requireBranchHoldsBase(PublishingSandbox::config(site)));
        } catch (const VellportError &refusal) {
            error = refusal.message();
        }
        EXPECT_EQ(error, c.error);
        if (c.move == Move::unreachable) {
            ASSERT_TRUE(QDir().rename(hidden, origin));
        }
        checkout.cleanUp();
    }
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(WebsitePublishingCheckoutTest, BranchesThatArentBranchNamesAreRefused)
{
    const QString site = sandbox.makeWebsite();
    WebDeployConfig config = PublishingSandbox::config(site);
    for (const QString &branch :
        {QStringLiteral("--upload-pack=touch x"), QStringLiteral("+main"), QStringLiteral("a b")}) {
        config.gitBranch = branch;
        EXPECT_EQ(failure(config).message(),
            QStringLiteral("The publishing branch '") + branch.trimmed()
                + QStringLiteral("' is not a valid Git branch name."));
    }
    EXPECT_TRUE(leftovers().isEmpty());
}

} // namespace
