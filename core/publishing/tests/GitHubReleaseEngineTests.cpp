#include "PublishingSandbox.h"
#include "publishing/GitHubReleaseEngine.h"

#include <AwaitTask.h>
#include <QCryptographicHash>
#include <QDir>
#include <gtest/gtest.h>

namespace {

class GitHubReleaseEngineTest : public ::testing::Test
{
protected:
    GitHubReleaseEngineTest()
    {
        sandbox.logIn();
        sandbox.serviceRepository(QStringLiteral("octo/notes"));
        dmg = sandbox.git.path(QStringLiteral("build/Notes.dmg"));
        writeFile(dmg, QByteArray(4096, 'd'));
        config.enabled = true;
        config.repoOwnerAndName = QStringLiteral("octo/notes");
    }
    void publish(const QString &version, const QString &notes = QStringLiteral("- Faster sync\n- Fixes"))
    {
        awaitTask(
            GitHubReleaseEngine().createRelease(config, dmg, QStringLiteral("Notes"), version, notes, log.callback()));
    }
    VellportError failure(const QString &version = QStringLiteral("1.4.0"))
    {
        return expectVellportError([&] { publish(version); });
    }
    QStringList ghArguments() const
    {
        const auto calls = sandbox.tools.calls(QStringLiteral("gh"));
        return calls.isEmpty() ? QStringList() : calls.last().arguments;
    }

    PublishingSandbox sandbox;
    GitHubReleaseConfig config;
    QString dmg;
    LogSink log;
};

TEST_F(GitHubReleaseEngineTest, DisabledDoesNothing)
{
    config.enabled = false;
    publish(QStringLiteral("1.4.0"));
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_TRUE(sandbox.tools.calls().isEmpty());
}

TEST_F(GitHubReleaseEngineTest, PublishesTheDiskImageAsADraftRelease)
{
    config.createDraft = true;
    publish(QStringLiteral("1.4.0"));
    EXPECT_EQ(ghArguments(),
        QStringList({"release", "create", "v1.4.0", dmg, "--title", "Notes v1.4.0", "--notes", "- Faster sync\n- Fixes",
            "--repo", "octo/notes", "--draft"}));
    const QJsonArray releases = sandbox.ghState(QStringLiteral("releases.json"));
    ASSERT_EQ(releases.size(), 1);
    const QJsonObject release = releases[0].toObject();
    EXPECT_EQ(release.value(QStringLiteral("tag")).toString(), QStringLiteral("v1.4.0"));
    EXPECT_TRUE(release.value(QStringLiteral("draft")).toBool());
    const QJsonObject asset = release.value(QStringLiteral("assets")).toArray()[0].toObject();
    EXPECT_EQ(asset.value(QStringLiteral("name")).toString(), QStringLiteral("Notes.dmg"));
    EXPECT_EQ(asset.value(QStringLiteral("sha256")).toString(),
        QString::fromLatin1(QCryptographicHash::hash(QByteArray(4096, 'd'), QCryptographicHash::Sha256).toHex()));

    const QStringList lines = log.lines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.first(), QStringLiteral("Publishing release v1.4.0 to GitHub Releases..."));
    EXPECT_TRUE(lines.join(QString()).contains(QStringLiteral("https://github.com/octo/notes/releases/tag/v1.4.0")));
    EXPECT_EQ(lines.last(), QStringLiteral("Success: Successfully published to GitHub Releases: v1.4.0"));
}

TEST_F(GitHubReleaseEngineTest, ArgumentRules)
{
    const struct
    {
        const char *what;
        QString repo;
        QString version;
        QString notes;
        QStringList tail;
    } cases[] = {
        {"a version with its own v", QStringLiteral("octo/notes"), QStringLiteral("v2.0"), QStringLiteral("n"),
            {"vv2.0", dmg, "--title", "Notes vv2.0", "--notes", "n", "--repo", "octo/notes"}},
        {"empty notes", QStringLiteral("octo/notes"), QStringLiteral("2.1"), QString(),
            {"v2.1", dmg, "--title", "Notes v2.1", "--notes", "", "--repo", "octo/notes"}},
        {"spaces are a repository", QStringLiteral("  "), QStringLiteral("2.3"), QStringLiteral("n"),
            {"v2.3", dmg, "--title", "Notes v2.3", "--notes", "n", "--repo", "  "}},
    };
    for (const auto &c : cases) {
        config.repoOwnerAndName = c.repo;
        try {
            publish(c.version, c.notes);
        } catch (const VellportError &) {
            // The service knows no repository named by spaces.
        }
        EXPECT_EQ(ghArguments(), QStringList({"release", "create"}) + c.tail) << c.what;
    }
}

// Started inside a checkout of some GitHub repository, the program publishes nothing there when the settings name
// no repository: the tool is not run at all (it would take the checkout's repository), and the release fails.
TEST_F(GitHubReleaseEngineTest, NoRepositoryNamedPublishesNowhere)
{
    const QString checkout = sandbox.git.makeRepository(QStringLiteral("checkout"));
    sandbox.git.git(checkout,
        {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
            QStringLiteral("https://github.com/octo/notes.git")});
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(checkout));
    config.repoOwnerAndName.clear();
    const VellportError error = failure();
    QDir::setCurrent(started);

    EXPECT_EQ(error.message(),
        QStringLiteral("No GitHub repository is named for the release. Enter the owner/name of the repository to "
                       "publish the release to."));
    EXPECT_EQ(log.lines(), QStringList({"Publishing release v1.4.0 to GitHub Releases..."}));
    EXPECT_TRUE(sandbox.tools.calls(QStringLiteral("gh")).isEmpty());
    EXPECT_TRUE(sandbox.ghState(QStringLiteral("releases.json")).isEmpty());
}

// A release GitHub already has (the tool's own check, or the service's refusal of the tag) is named as such: it
// needs nothing of the settings, and its asset stays as it was. Any other failure carries the tool's words,
// untrimmed.
TEST_F(GitHubReleaseEngineTest, FailuresOfTheTool)
{
    publish(QStringLiteral("1.4.0"));
    const QString existing = QStringLiteral("GitHub already has the release v1.4.0 from an earlier attempt or build; "
                                            "its disk image there was not replaced.");
    const struct
    {
        const char *what;
        const char *failure;
        QString repository;
        int code;
        QString message;
    } cases[] = {
        {"the same tag again", "", QStringLiteral("octo/notes"), GitHubReleaseEngine::existingReleaseCode, existing},
        {"the service refuses the tag", "release", QStringLiteral("octo/notes"),
            GitHubReleaseEngine::existingReleaseCode, existing},
        {"no such repository", "", QStringLiteral("octo/gone"), 500,
            QStringLiteral("GitHub release failed: HTTP 404: Not Found (https://api.github.com/repos/octo/gone/"
                           "releases)\n")},
        {"nothing said", "release-silent", QStringLiteral("octo/notes"), 500,
            QStringLiteral("GitHub release failed: ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sandbox.tools.setFailure(QStringLiteral("gh"), QString::fromLatin1(c.failure));
        config.repoOwnerAndName = c.repository;
        const VellportError error = failure();
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.domain(), QStringLiteral("Vellport"));
        EXPECT_EQ(error.message(), c.message);
        EXPECT_EQ(
            GitHubReleaseEngine::isExistingReleaseError(error), c.code == GitHubReleaseEngine::existingReleaseCode);
    }
    // The release GitHub had keeps its one asset.
    EXPECT_EQ(sandbox.ghState(QStringLiteral("releases.json")).size(), 1);
}

TEST_F(GitHubReleaseEngineTest, WithoutTheToolNoReleaseIsAttempted)
{
    QTemporaryDir bin;
    QFile::link(QStringLiteral("/usr/bin/which"), bin.filePath(QStringLiteral("which")));
    sandbox.tools.setVariable("VELLPORT_TOOL_SEARCH_PATH", bin.path().toUtf8());
    sandbox.tools.setVariable("PATH", bin.path().toUtf8());
    const VellportError error = failure();
    EXPECT_EQ(error.code(), 404);
    EXPECT_EQ(error.message(),
        QStringLiteral("GitHub CLI ('gh') is not installed. Install via 'brew install gh' or disable GitHub Releases "
                       "in profile."));
    EXPECT_EQ(log.lines(), QStringList({"Publishing release v1.4.0 to GitHub Releases..."}));
    EXPECT_TRUE(sandbox.tools.calls(QStringLiteral("gh")).isEmpty());
}

// What the release review is told before a release: the same search for the tool, then its login.
TEST_F(GitHubReleaseEngineTest, ReadinessFollowsTheToolAndItsLogin)
{
    const auto readiness = [] { return awaitTask(GitHubReleaseEngine().readiness()); };
    EXPECT_EQ(readiness(), GitHubReleaseEngine::Readiness::ready);
    ASSERT_FALSE(sandbox.tools.calls(QStringLiteral("gh")).isEmpty());
    EXPECT_EQ(sandbox.tools.calls(QStringLiteral("gh")).last().arguments, QStringList({"auth", "status"}));

    sandbox.logIn(QString());
    EXPECT_EQ(readiness(), GitHubReleaseEngine::Readiness::signedOut);

    // Nothing of the tool on the search path: it is not asked anything.
    sandbox.tools.clearCalls();
    QTemporaryDir bin;
    QFile::link(QStringLiteral("/usr/bin/which"), bin.filePath(QStringLiteral("which")));
    sandbox.tools.setVariable("VELLPORT_TOOL_SEARCH_PATH", bin.path().toUtf8());
    sandbox.tools.setVariable("PATH", bin.path().toUtf8());
    EXPECT_EQ(readiness(), GitHubReleaseEngine::Readiness::notInstalled);
    EXPECT_TRUE(sandbox.tools.calls(QStringLiteral("gh")).isEmpty());
}

} // namespace
