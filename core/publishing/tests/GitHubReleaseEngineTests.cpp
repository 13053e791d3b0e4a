#include "PublishingSandbox.h"
#include "publishing/GitHubReleaseEngine.h"

#include <AwaitTask.h>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QMap>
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
    GitHubReleaseOutcome publish(
        const QString &version, const QString &notes = QStringLiteral("- Faster sync\n- Fixes"))
    {
        return publishLogging(log, version, notes);
    }
    GitHubReleaseOutcome publishLogging(
        LogSink &sink, const QString &version, const QString &notes = QStringLiteral("- Faster sync\n- Fixes"))
    {
        return awaitTask(
            GitHubReleaseEngine().createRelease(config, dmg, QStringLiteral("Notes"), version, notes, sink.callback()));
    }
    VellportError failure(const QString &version = QStringLiteral("1.4.0"), LogSink *sink = nullptr)
    {
        return expectVellportError([&] { publishLogging(sink ? *sink : log, version); });
    }
    // The arguments of the last `gh release create`.
    QStringList ghArguments() const
    {
        const QList<QStringList> made = ghCalls(QStringLiteral("create"));
        return made.isEmpty() ? QStringList() : made.last();
    }
    // The arguments of each `gh release <command>`, or of every gh call when `command` is empty.
    QList<QStringList> ghCalls(const QString &command = {}) const
    {
        QList<QStringList> found;
        for (const MacToolsEnvironment::Call &call : sandbox.tools.calls(QStringLiteral("gh"))) {
            if (command.isEmpty() || call.arguments.mid(0, 2) == QStringList({QStringLiteral("release"), command}))
                found.append(call.arguments);
        }
        return found;
    }
    // The release of `tag` as the service holds it.
    QJsonObject release(const QString &tag = QStringLiteral("v1.4.0")) const
    {
        for (const QJsonValue &entry : sandbox.ghState(QStringLiteral("releases.json"))) {
            if (entry.toObject().value(QStringLiteral("tag")).toString() == tag)
                return entry.toObject();
        }
        return {};
    }
    // The SHA-256 of each asset of the release, by name.
    QMap<QString, QString> assets(const QString &tag = QStringLiteral("v1.4.0")) const
    {
        QMap<QString, QString> found;
        for (const QJsonValue &asset : release(tag).value(QStringLiteral("assets")).toArray())
            found.insert(asset.toObject().value(QStringLiteral("name")).toString(),
                asset.toObject().value(QStringLiteral("sha256")).toString());
        return found;
    }
    static QString sha256(const QByteArray &content)
    {
        return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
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
    const GitHubReleaseOutcome outcome = publish(QStringLiteral("1.4.0"));
    EXPECT_EQ(ghArguments(),
        QStringList({"release", "create", "v1.4.0", dmg, "--title", "Notes v1.4.0", "--notes", "- Faster sync\n- Fixes",
            "--repo", "octo/notes", "--draft"}));
    // Published only once GitHub lists the disk image in the release.
    const QStringList view {"release", "view", "v1.4.0", "--repo", "octo/notes", "--json", "tagName,isDraft,assets"};
    EXPECT_EQ(ghCalls().mid(0, 1), QList<QStringList>({view}));
    EXPECT_EQ(ghCalls().mid(2), QList<QStringList>({view}));
    EXPECT_TRUE(ghCalls(QStringLiteral("upload")).isEmpty());
    EXPECT_TRUE(release().value(QStringLiteral("draft")).toBool());
    EXPECT_EQ(assets(), (QMap<QString, QString> {{"Notes.dmg", sha256(QByteArray(4096, 'd'))}}));
    EXPECT_FALSE(outcome.existed);
    EXPECT_TRUE(outcome.isDraft);

    const QStringList lines = log.lines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.first(), QStringLiteral("Publishing release v1.4.0 to GitHub Releases..."));
    EXPECT_TRUE(lines.join(QString()).contains(QStringLiteral("https://github.com/octo/notes/releases/tag/v1.4.0")));
    EXPECT_EQ(lines.last(),
        QStringLiteral(
            "Success: Saved the draft GitHub release v1.4.0 with its disk image; it is not public until it is "
            "published on GitHub."));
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

// GitHub already has the version's release (an earlier attempt, a stopped run, another build of the version): this
// build's disk image takes the place of the one there, or is added to a release left without it, so GitHub serves
// the file the website serves. The release itself, public or draft, stays as it is.
TEST_F(GitHubReleaseEngineTest, AReleaseGitHubHasGetsThisBuildsDiskImage)
{
    const struct
    {
        const char *what;
        QString version;
        // How the earlier attempt ended.
        const char *earlier;
        bool draft;
        QString said;
    } cases[] = {
        {"an earlier build's disk image", QStringLiteral("1.4.0"), "", false,
            "Info: GitHub already has the release v1.4.0; replacing its Notes.dmg with this build's disk image."},
        {"a release left without its disk image", QStringLiteral("1.5.0"), "release-upload,upload", false,
            "Info: GitHub already has the release v1.5.0 without Notes.dmg; uploading this build's disk image."},
        {"a draft", QStringLiteral("1.6.0"), "", true,
            "Info: GitHub already has the release v1.6.0; replacing its Notes.dmg with this build's disk image."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString tag = QLatin1Char('v') + c.version;
        config.createDraft = c.draft;
        writeFile(dmg, QByteArray(4096, 'd'));
        sandbox.tools.setFailure(QStringLiteral("gh"), QString::fromLatin1(c.earlier));
        LogSink earlier;
        try {
            publishLogging(earlier, c.version);
        } catch (const VellportError &) {
            // The release is there, without its disk image.
        }
        sandbox.tools.setFailure(QStringLiteral("gh"), QString());
        sandbox.tools.clearCalls();

        // The next build of the version; the settings ask for a public release now.
        config.createDraft = false;
        const QByteArray rebuilt(5000, 'e');
        writeFile(dmg, rebuilt);
        LogSink again;
        const GitHubReleaseOutcome outcome = publishLogging(again, c.version);
        EXPECT_TRUE(outcome.existed);
        EXPECT_EQ(outcome.isDraft, c.draft);
        EXPECT_EQ(release(tag).value(QStringLiteral("draft")).toBool(), c.draft);
        EXPECT_EQ(assets(tag), (QMap<QString, QString> {{"Notes.dmg", sha256(rebuilt)}}));
        EXPECT_TRUE(ghCalls(QStringLiteral("create")).isEmpty());
        EXPECT_EQ(ghCalls(QStringLiteral("upload")),
            QList<QStringList>({{"release", "upload", tag, dmg, "--clobber", "--repo", "octo/notes"}}));
        const QStringList lines = again.lines();
        EXPECT_TRUE(lines.contains(c.said)) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(lines.last(),
            c.draft ? QStringLiteral("Success: Saved the draft GitHub release ") + tag
                    + QStringLiteral(" with its disk image; it is not public until it is published on GitHub.")
                    : QStringLiteral("Success: Successfully published to GitHub Releases: ") + tag);
    }
    EXPECT_EQ(sandbox.ghState(QStringLiteral("releases.json")).size(), 3);
}

TEST_F(GitHubReleaseEngineTest, FailuresOfTheTool)
{
    const struct
    {
        const char *what;
        const char *failure;
        QString repository;
        int code;
        QString message;
    } cases[] = {
        {"the service refuses the tag", "release", QStringLiteral("octo/notes"), 500,
            QStringLiteral(
                "GitHub release failed: HTTP 422: Validation Failed (https://api.github.com/repos/octo/notes/"
                "releases)\nRelease.tag_name already exists\n")},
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
        EXPECT_FALSE(GitHubReleaseEngine::isPublicWithoutDiskImage(error));
    }
    EXPECT_TRUE(sandbox.ghState(QStringLiteral("releases.json")).isEmpty());
}

// gh made the release and its upload failed, said so and exited 1, or printed the error and exited 0: the release
// is not published until GitHub lists the disk image with its size (under GitHub's name for it, dots in place of
// spaces), which one more upload puts there. When that fails too, the sentence says what GitHub holds: a public
// release without this build's disk image, or a draft.
TEST_F(GitHubReleaseEngineTest, AReleaseIsPublishedOnlyWithItsDiskImage)
{
    const auto stopped = [](const char *tag, const char *file) {
        return QStringLiteral(
            "Warning: gh stopped before the release %1 held its disk image; uploading %2 to it again.")
            .arg(QLatin1String(tag), QLatin1String(file));
    };
    const auto reportedMade = [](const char *tag, const char *file) {
        return QStringLiteral(
            "Warning: gh reported the release %1 as made, but GitHub does not list this build's %2 in "
            "it; uploading the disk image again.")
            .arg(QLatin1String(tag), QLatin1String(file));
    };
    const QString uploadError = QStringLiteral(" gh: HTTP 502: Bad Gateway (https://uploads.github.com/repos/octo/"
                                               "notes/releases/assets?label=&name=Notes.dmg)");
    const struct
    {
        const char *what;
        const char *tag;
        const char *failure;
        bool draft;
        const char *file;
        QString warned;
        // The failure's code and sentence; none: published.
        int code;
        std::optional<QString> error;
    } cases[] = {
        {"the upload fails with exit 1", "v2.0.0", "release-upload", false, "Notes.dmg", stopped("v2.0.0", "Notes.dmg"),
            0, std::nullopt},
        {"the upload fails with exit 0", "v2.1.0", "release-upload-exit0", false, "Notes.dmg",
            reportedMade("v2.1.0", "Notes.dmg"), 0, std::nullopt},
        {"an app named with a space", "v2.2.0", "release-upload-exit0", false, "Notes Pro.dmg",
            reportedMade("v2.2.0", "Notes Pro.dmg"), 0, std::nullopt},
        {"every upload fails", "v2.3.0", "release-upload,upload", false, "Notes.dmg", stopped("v2.3.0", "Notes.dmg"),
            GitHubReleaseEngine::publicWithoutDiskImageCode,
            QStringLiteral("The GitHub release v2.3.0 is public, but GitHub does not list this build's disk image "
                           "Notes.dmg in it.")
                + uploadError},
        {"every upload of a draft fails quietly", "v2.4.0", "release-upload-exit0,upload-exit0", true, "Notes.dmg",
            reportedMade("v2.4.0", "Notes.dmg"), 500,
            QStringLiteral("The GitHub release v2.4.0 is a draft (not public), and GitHub does not list this build's "
                           "disk image Notes.dmg in it.")
                + uploadError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString tag = QString::fromLatin1(c.tag);
        dmg = sandbox.git.path(QStringLiteral("build/") + QString::fromLatin1(c.file));
        writeFile(dmg, QByteArray(4096, 'd'));
        config.createDraft = c.draft;
        sandbox.tools.setFailure(QStringLiteral("gh"), QString::fromLatin1(c.failure));
        sandbox.tools.clearCalls();
        LogSink sink;
        if (c.error) {
            const VellportError error = failure(tag.mid(1), &sink);
            EXPECT_EQ(error.message(), *c.error);
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(GitHubReleaseEngine::isPublicWithoutDiskImage(error), !c.draft);
            EXPECT_TRUE(assets(tag).isEmpty());
            EXPECT_EQ(ghCalls(QStringLiteral("upload")).size(), 1);
        } else {
            const GitHubReleaseOutcome outcome = publishLogging(sink, tag.mid(1));
            EXPECT_FALSE(outcome.existed);
            EXPECT_EQ(assets(tag),
                (QMap<QString, QString> {{QString::fromLatin1(c.file).replace(QLatin1Char(' '), QLatin1Char('.')),
                    sha256(QByteArray(4096, 'd'))}}));
            EXPECT_EQ(
                sink.lines().last(), QStringLiteral("Success: Successfully published to GitHub Releases: ") + tag);
        }
        EXPECT_TRUE(sink.lines().contains(c.warned)) << sink.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(release(tag).value(QStringLiteral("draft")).toBool(), c.draft);
    }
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
