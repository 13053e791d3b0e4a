#include "PublishingSandbox.h"
#include "foundation/ManualClock.h"
#include "publishing/GitHubReleaseEngine.h"

#include <AwaitTask.h>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QMap>
#include <QTimer>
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
        return awaitTask(engine().createRelease(config, dmg, QStringLiteral("Notes"), version, notes, sink.callback()));
    }
    GitHubReleaseEngine engine(ProcessRunner runner = ProcessRunner()) const
    {
        return GitHubReleaseEngine(std::move(runner), temporary.path());
    }
    // The failure of a publication; what GitHub holds after it, as the failure says, is left in `failedHolding`
    // (none when it names nothing made).
    VellportError failure(const QString &version = QStringLiteral("1.4.0"), LogSink *sink = nullptr)
    {
        failedHolding.reset();
        try {
            publishLogging(sink ? *sink : log, version);
        } catch (const GitHubReleaseError &error) {
            failedHolding = error.holding();
            return error;
        } catch (const VellportError &error) {
            return error;
        }
        ADD_FAILURE() << "the release was published";
        return VellportError(QString(), 0, QString());
    }
    // What is left in the temporary folder.
    QStringList leftInTemporary() const
    {
        return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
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
    QTemporaryDir temporary;
    GitHubReleaseConfig config;
    QString dmg;
    LogSink log;
    std::optional<GitHubReleaseHolding> failedHolding;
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
        QStringList({"release", "create", "v1.4.0", "Notes.dmg", "--title", "Notes v1.4.0", "--notes",
            "- Faster sync\n- Fixes", "--repo", "octo/notes", "--draft"}));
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
            {"vv2.0", "Notes.dmg", "--title", "Notes vv2.0", "--notes", "n", "--repo", "octo/notes"}},
        {"empty notes", QStringLiteral("octo/notes"), QStringLiteral("2.1"), QString(),
            {"v2.1", "Notes.dmg", "--title", "Notes v2.1", "--notes", "", "--repo", "octo/notes"}},
        {"spaces are a repository", QStringLiteral("  "), QStringLiteral("2.3"), QStringLiteral("n"),
            {"v2.3", "Notes.dmg", "--title", "Notes v2.3", "--notes", "n", "--repo", "  "}},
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
            QList<QStringList>({{"release", "upload", tag, "Notes.dmg", "--clobber", "--repo", "octo/notes"}}));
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
        // Nothing was made on GitHub.
        EXPECT_EQ(failedHolding, std::nullopt);
    }
    EXPECT_TRUE(sandbox.ghState(QStringLiteral("releases.json")).isEmpty());
}

// gh made the release and its upload failed, said so and exited 1, or printed the error and exited 0: the release
// is not published until GitHub lists the disk image with its size (under the name it was uploaded as, which GitHub
// keeps), which one more upload puts there. When that fails too, the sentence says what GitHub holds: a public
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
            reportedMade("v2.2.0", "Notes.Pro.dmg"), 0, std::nullopt},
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
            EXPECT_EQ(failedHolding,
                c.draft ? GitHubReleaseHolding::draftWithoutDiskImage
                        : GitHubReleaseHolding::publishedWithoutDiskImage);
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

// gh signed out refuses every command before it asks GitHub anything (exit status 4, its two lines of advice on
// standard error): the failure says so once, says nothing was made, and no release is attempted. A gh signed out
// between the question and the release is refused the same way.
TEST_F(GitHubReleaseEngineTest, SignedOutGhMakesNothingAndSaysSoOnce)
{
    const QString notSignedIn = QStringLiteral("GitHub CLI (gh) is not signed in, so nothing was made on GitHub. Sign "
                                               "in to GitHub CLI (gh) to publish releases there.");
    sandbox.logIn(QString());
    VellportError error = failure();
    EXPECT_EQ(error.code(), 401);
    EXPECT_EQ(error.message(), notSignedIn);
    EXPECT_EQ(failedHolding, std::nullopt);
    EXPECT_EQ(ghCalls(),
        (QList<QStringList> {
            {"release", "view", "v1.4.0", "--repo", "octo/notes", "--json", "tagName,isDraft,assets"}}));
    EXPECT_EQ(log.lines(), QStringList({"Publishing release v1.4.0 to GitHub Releases..."}));

    // Signed in for the question, signed out by the time the release is made (a gh before the stand-in refuses it).
    sandbox.logIn();
    sandbox.tools.clearCalls();
    const QByteArray searchPath = qgetenv("VELLPORT_TOOL_SEARCH_PATH");
    const QString refused = sandbox.git.path(QStringLiteral("create-refused"));
    const QString bin = QFileInfo(sandbox.git.writeScript(QStringLiteral("signing-out/gh"),
                                      "if [ \"$1 $2\" = \"release create\" ]; then\n"
                                      "  : > '"
                                          + refused.toUtf8()
                                          + "'\n"
                                            "  printf 'To get started with GitHub CLI, please run:  gh auth login\\n"
                                            "Alternatively, populate the GH_TOKEN environment variable with a GitHub "
                                            "API authentication token.\\n' >&2\n"
                                            "  exit 4\n"
                                            "fi\n"
                                            "PATH='"
                                          + searchPath + "' exec gh \"$@\"\n"))
                            .path();
    sandbox.tools.setVariable("VELLPORT_TOOL_SEARCH_PATH", bin.toUtf8() + ':' + searchPath);
    error = failure();
    EXPECT_EQ(error.message(), notSignedIn);
    EXPECT_EQ(failedHolding, std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(refused));
    // The question before it, and nothing after it.
    EXPECT_EQ(ghCalls().size(), 1);
    EXPECT_TRUE(sandbox.ghState(QStringLiteral("releases.json")).isEmpty());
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

// The name the disk image is uploaded under: spelled in ASCII, letters of any script and without an accent to drop
// included, rather than removed; letters, digits, "-" and "_" kept, every other run of characters one dot, never at
// either end, and never a name gh would take for an option; nothing left, a name of its own.
TEST(GitHubAssetName, KeepsOnlyWhatGitHubKeeps)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Orbit.dmg", "Orbit.dmg"},
        {"Orbit (Beta).dmg", "Orbit.Beta.dmg"},
        {"Orbit+.dmg", "Orbit.dmg"},
        {"Örbit.dmg", "Orbit.dmg"},
        {"Notes Pro 2.0.dmg", "Notes.Pro.2.0.dmg"},
        {"My_App-1.dmg", "My_App-1.dmg"},
        {"- Orbit.dmg", "Orbit.dmg"},
        {"軌道.dmg", "gui.dao.dmg"},
        {"Орбита.dmg", "Orbita.dmg"},
        {"🚀 ✨.dmg", "disk-image.dmg"},
        {"Orbit ①.dmg", "Orbit.1.dmg"},
        {"Ærbit.dmg", "AErbit.dmg"},
        {"Ørbit.dmg", "Orbit.dmg"},
        {"Straße.dmg", "Strasse.dmg"},
        {"STRAẞE.dmg", "STRASSE.dmg"},
        {"Œuvre.dmg", "OEuvre.dmg"},
        {"Łódź.dmg", "Lodz.dmg"},
        {"Đorđe.dmg", "Dorde.dmg"},
        {"Ðagur.dmg", "Dagur.dmg"},
        {"Þórr.dmg", "THorr.dmg"},
        {"mæl søt bœuf łódka đak ðú þú.dmg", "mael.sot.boeuf.lodka.dak.du.thu.dmg"},
        {"Ǽther.dmg", "AEther.dmg"},
        {"Işık.dmg", "Isik.dmg"},
        {"Ħorbit.dmg", "Horbit.dmg"},
        {"ħal Ŀorbit ŀ.dmg", "hal.Lorbit.l.dmg"},
        {"Ŋorbit Ŧ ĸ.dmg", "Norbit.T.q.dmg"},
        {"Ĳssel ǅ.dmg", "IJssel.Dz.dmg"},
    };
    for (const auto &[file, uploaded] : cases)
        EXPECT_EQ(GitHubReleaseEngine::assetName(QString::fromUtf8(file)), QString::fromLatin1(uploaded)) << file;
}

// GitHub renames an uploaded file whose name has characters outside letters, digits, ".", "-" and "_": the disk
// image goes up under a name GitHub keeps, and that name is the one looked for afterwards, so a release GitHub holds
// whole is published. A "#" in the disk image's folder, which gh reads as the start of a label, changes nothing.
TEST_F(GitHubReleaseEngineTest, UploadsTheDiskImageUnderANameGitHubKeeps)
{
    const struct
    {
        const char *file;
        const char *uploaded;
    } cases[] = {
        {"build/Orbit (Beta).dmg", "Orbit.Beta.dmg"},
        {"build/Orbit+.dmg", "Orbit.dmg"},
        {"build/Örbit.dmg", "Orbit.dmg"},
        {"build#2/Notes.dmg", "Notes.dmg"},
    };
    int minor = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString tag = QStringLiteral("v3.%1.0").arg(minor++);
        dmg = sandbox.git.path(QString::fromUtf8(c.file));
        const QByteArray content(3000 + minor, 'o');
        writeFile(dmg, content);
        sandbox.tools.clearCalls();
        LogSink sink;
        const GitHubReleaseOutcome outcome = publishLogging(sink, tag.mid(1));
        EXPECT_FALSE(outcome.isDraft);
        EXPECT_EQ(assets(tag), (QMap<QString, QString> {{QString::fromLatin1(c.uploaded), sha256(content)}}));
        EXPECT_EQ(ghArguments().value(3), QString::fromLatin1(c.uploaded));
        EXPECT_TRUE(ghCalls(QStringLiteral("upload")).isEmpty());
        EXPECT_EQ(sink.lines().last(), QStringLiteral("Success: Successfully published to GitHub Releases: ") + tag);
        // The link that gave the disk image its name is gone; the disk image stays.
        EXPECT_TRUE(leftInTemporary().isEmpty()) << leftInTemporary().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(readFile(dmg), content);
    }
}

// gh made the release, and GitHub's answer about it could not be read (HTTP 502 with exit 1, a page that is not
// JSON) or lists the disk image without a size: the failure says that GitHub's answer could not be checked and what
// is public, never that GitHub lacks the disk image nor a size of -1 bytes, and nothing is uploaded over what may
// be there.
TEST_F(GitHubReleaseEngineTest, AnAnswerThatCanNotBeCheckedSaysWhatIsKnown)
{
    const QString unread = QStringLiteral(", but GitHub's answer could not be checked (%1), so whether it holds this "
                                          "build's disk image Notes.dmg is not known.");
    const struct
    {
        const char *what;
        const char *failure;
        bool draft;
        QString error;
        GitHubReleaseHolding holding;
        // gh made the release with its disk image before GitHub's answer was asked for.
        bool assetMade = true;
    } cases[] = {
        {"HTTP 502", "view-502", false,
            QStringLiteral("The GitHub release v4.0.0 is public")
                + unread.arg(QStringLiteral("gh: HTTP 502: Bad Gateway (https://api.github.com/graphql)")),
            GitHubReleaseHolding::publishedUnchecked},
        {"an answer that is not JSON", "view-garbled", false,
            QStringLiteral("The GitHub release v4.1.0 is public")
                + unread.arg(QStringLiteral("gh's answer was not JSON")),
            GitHubReleaseHolding::publishedUnchecked},
        {"an asset without a size", "view-nosize", false,
            QStringLiteral("The GitHub release v4.2.0 is public, but GitHub lists Notes.dmg in it without a size, so "
                           "whether that is this build's disk image is not known."),
            GitHubReleaseHolding::publishedUnchecked},
        {"a draft", "view-502", true,
            QStringLiteral("The GitHub release v4.3.0 is a draft (not public)")
                + unread.arg(QStringLiteral("gh: HTTP 502: Bad Gateway (https://api.github.com/graphql)")),
            GitHubReleaseHolding::draftUnchecked},
        // gh's own last words end as a sentence before the one that follows them.
        {"gh failed and GitHub did not answer", "release-upload,view-502", false,
            QStringLiteral("GitHub release failed: HTTP 502: Bad Gateway (https://uploads.github.com/repos/octo/notes/"
                           "releases/assets?label=&name=Notes.dmg). GitHub's answer could not be checked (gh: HTTP "
                           "502: Bad Gateway (https://api.github.com/graphql)), so whether the release v4.4.0 was "
                           "made is not known."),
            GitHubReleaseHolding::unknown, false},
    };
    int minor = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString tag = QStringLiteral("v4.%1.0").arg(minor++);
        config.createDraft = c.draft;
        sandbox.tools.setFailure(QStringLiteral("gh"), QString::fromLatin1(c.failure));
        sandbox.tools.clearCalls();
        LogSink sink;
        const VellportError error = failure(tag.mid(1), &sink);
        EXPECT_EQ(error.message(), c.error);
        EXPECT_EQ(failedHolding, c.holding);
        EXPECT_FALSE(error.message().contains(QLatin1String("-1")));
        for (const QString &line : sink.lines())
            EXPECT_FALSE(line.contains(QLatin1String("does not list"))) << line.toStdString();
        EXPECT_TRUE(ghCalls(QStringLiteral("upload")).isEmpty());
        // What gh made is there.
        if (c.assetMade) {
            EXPECT_EQ(assets(tag), (QMap<QString, QString> {{"Notes.dmg", sha256(QByteArray(4096, 'd'))}}));
        }
    }
}

// A stop while gh makes the release or uploads its disk image ends gh; GitHub is then asked once, briefly, whatever
// stopped the run, and the stop says what it holds. A question GitHub does not answer in time leaves it unknown.
TEST_F(GitHubReleaseEngineTest, AStopWhileGhRunsAsksGitHubWhatItHolds)
{
    const struct
    {
        const char *what;
        // How the release stands before (an earlier attempt), and how gh fails now.
        const char *earlier;
        const char *failure;
        bool draft;
        std::optional<GitHubReleaseHolding> holding;
    } cases[] = {
        {"while gh makes the release", nullptr, "create-hang", false, GitHubReleaseHolding::published},
        {"while gh makes a draft", nullptr, "create-hang", true, GitHubReleaseHolding::draft},
        {"while gh uploads into an earlier release", "release-upload,upload", "upload-hang", false,
            GitHubReleaseHolding::published},
        {"and GitHub does not answer", nullptr, "create-hang,view-hang", false, GitHubReleaseHolding::unknown},
    };
    int minor = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString version = QStringLiteral("5.%1.0").arg(minor++);
        config.createDraft = c.draft;
        if (c.earlier) {
            sandbox.tools.setFailure(QStringLiteral("gh"), QString::fromLatin1(c.earlier));
            failure(version);
        }
        sandbox.tools.setFailure(QStringLiteral("gh"), QString::fromLatin1(c.failure));
        sandbox.tools.clearCalls();
        auto clock = std::make_shared<ManualClock>();
        CancellationSource stop;
        bool stopped = false;
        const auto sink = [&](const QString &line) {
            // gh has done its part and waits: the user stops the run.
            if (line.contains(QLatin1String("waiting until killed")) && !std::exchange(stopped, true))
                QTimer::singleShot(0, [&stop] { stop.cancel(); });
        };
        const auto askedAfterTheStop = [this] {
            const QList<QStringList> calls = ghCalls();
            const auto hung = std::find_if(calls.cbegin(), calls.cend(), [](const QStringList &call) {
                return call.value(1) == QLatin1String("create") || call.value(1) == QLatin1String("upload");
            });
            return hung == calls.cend() ? QList<QStringList>() : QList<QStringList>(hung + 1, calls.cend());
        };
        // A question after the stop that gets no answer: once it is asked, its time runs out.
        QTimer timeUp;
        QObject::connect(&timeUp, &QTimer::timeout, [&] {
            if (c.holding == GitHubReleaseHolding::unknown && clock->sleeperCount() > 0
                && !askedAfterTheStop().isEmpty())
                clock->advance(GitHubReleaseEngine::stopCheckTimeout);
        });
        timeUp.start(10);
        std::optional<std::optional<GitHubReleaseHolding>> said;
        try {
            awaitTask(engine(ProcessRunner(clock))
                          .createRelease(
                              config, dmg, QStringLiteral("Notes"), version, QStringLiteral("n"), sink, stop.token()));
        } catch (const GitHubReleaseStopped &end) {
            said = end.holding();
        }
        ASSERT_TRUE(said);
        EXPECT_EQ(*said, c.holding);
        // Asked once after the stop.
        EXPECT_EQ(askedAfterTheStop(),
            QList<QStringList>({{"release", "view", QLatin1Char('v') + version, "--repo", "octo/notes", "--json",
                "tagName,isDraft,assets"}}));
    }
}

} // namespace
