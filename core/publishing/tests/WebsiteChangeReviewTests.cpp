/*
 * Runs the website change review against real git repositories in a sandbox, with a scripted git
 * only where a failure or a cancellation has to be staged. A review captures the branch, the
 * status, the diff and a signature for each changed file that exists; the commit takes that same
 * review back and refuses when the folder no longer matches it. The tests therefore edit files,
 * review, then commit, and review again after any later edit. Refusals are compared by their exact
 * text, so rewording a message means changing it here too.
 */
#include "PublishingSandbox.h"
#include "publishing/WebsiteChangeReviewService.h"
#include "tools/SystemGitCommandRunner.h"

#include <AwaitTask.h>
#include <QDir>
#include <gtest/gtest.h>

namespace {

class WebsiteChangeReviewTest : public ::testing::Test
{
protected:
    WebsiteChangeReviewTest()
        : site(sandbox.makeWebsite())
        , config(PublishingSandbox::config(site))
    {
    }
    // Each call builds a new service, so the review passed back to commit is what links the two
    // steps. The temporary lives until the end of the full expression, so awaitTask has to finish
    // within that same expression.
    WebsiteChangeReviewService service(
        std::shared_ptr<const GitCommandRunning> git = std::make_shared<SystemGitCommandRunner>()) const
    {
        return WebsiteChangeReviewService(std::move(git), sandbox.git.home());
    }
    WebsiteChangeReview review() const { return awaitTask(service().review(config)); }
    VellportError reviewError(WebDeployConfig other) const
    {
        return expectVellportError([&] { awaitTask(service().review(other)); });
    }
    VellportError commitError(const WebsiteChangeReview &reviewed, const QString &message) const
    {
        return expectVellportError([&] { awaitTask(service().commit(config, reviewed, message)); });
    }
    // Git prints the newest commit first, as its subject, a blank line and the paths it touched,
    // so a startsWith check on this text looks at the latest commit.
    QString log() const
    {
        return sandbox.git.git(
            site, {QStringLiteral("log"), QStringLiteral("--format=%s"), QStringLiteral("--name-only")});
    }

    // The order of these three matters: members are initialised as declared, and the site is made
    // from the sandbox and the config from the site.
    PublishingSandbox sandbox;
    QString site;
    WebDeployConfig config;
};

TEST_F(WebsiteChangeReviewTest, CleanFolderHasNothingToCommit)
{
    const WebsiteChangeReview clean = review();
    EXPECT_EQ(clean.branch, QStringLiteral("main"));
    EXPECT_TRUE(clean.status.isEmpty());
    EXPECT_TRUE(clean.diff.isEmpty());
    EXPECT_TRUE(clean.fileSignatures.isEmpty());
    const VellportError error = commitError(clean, QStringLiteral("Publish"));
    EXPECT_EQ(error.message(), QStringLiteral("There are no website changes to commit."));
    EXPECT_EQ(error.domain(), QStringLiteral("Vellport.WebsiteReview"));
    EXPECT_EQ(error.code(), 1);
}

TEST_F(WebsiteChangeReviewTest, DiffShowsTrackedStagedAndNewFiles)
{
    writeFile(site + QStringLiteral("/notes.txt"), "first\nchanged\n");
    writeFile(site + QStringLiteral("/staged.txt"), "staged line\n");
    sandbox.git.git(site, {QStringLiteral("add"), QStringLiteral("staged.txt")});
    writeFile(site + QStringLiteral("/downloads/new file.md"), "brand new\n");
    const WebsiteChangeReview changes = review();

    EXPECT_EQ(changes.status,
        QStringLiteral(" M notes.txt") + QChar(0) + QStringLiteral("A  staged.txt") + QChar(0)
            + QStringLiteral("?? downloads/new file.md") + QChar(0));
    // The staged file shows in the comparison with HEAD and again under its heading; the new file comes last.
    const qsizetype headDiff = changes.diff.indexOf(QStringLiteral("+staged line"));
    const qsizetype heading = changes.diff.indexOf(QStringLiteral("\nAlready staged changes:\n"));
    // The search starts at the heading; from the beginning it would find the first occurrence
    // again.
    const qsizetype stagedAgain = changes.diff.indexOf(QStringLiteral("+staged line"), heading);
    const qsizetype newFile = changes.diff.indexOf(QStringLiteral("+brand new"));
    EXPECT_TRUE(changes.diff.startsWith(QStringLiteral("diff --git a/notes.txt b/notes.txt")));
    // indexOf gives -1 for missing text, so a missing heading, repeat or new file fails its
    // comparison.
    EXPECT_GT(heading, headDiff);
    EXPECT_GT(stagedAgain, heading);
    EXPECT_GT(newFile, stagedAgain);
    EXPECT_TRUE(changes.diff.contains(QStringLiteral("--- /dev/null")));

    // The expected form is path, NUL, hash and the newline git prints after it, with the files in
    // path order whatever their state.
    QString signatures;
    for (const char *path : {"downloads/new file.md", "notes.txt", "staged.txt"}) {
        const QString hash
            = sandbox.git.git(site, {QStringLiteral("hash-object"), QStringLiteral("--"), QString::fromUtf8(path)});
        signatures += QString::fromUtf8(path) + QChar(0) + hash;
    }
    EXPECT_EQ(changes.fileSignatures, signatures);
}

TEST_F(WebsiteChangeReviewTest, DeletedFileHasNoSignature)
{
    QFile::remove(site + QStringLiteral("/notes.txt"));
    const WebsiteChangeReview changes = review();
    EXPECT_TRUE(changes.diff.contains(QStringLiteral("deleted file mode")));
    // A deleted file has no content to hash, so empty signatures don't mean there is nothing to
    // commit; the commit below still goes through.
    EXPECT_TRUE(changes.fileSignatures.isEmpty());
    awaitTask(service().commit(config, changes, QStringLiteral("Remove notes")));
    EXPECT_TRUE(log().startsWith(QStringLiteral("Remove notes\n\nnotes.txt")));
}

TEST_F(WebsiteChangeReviewTest, CommitsExactlyWhatWasReviewedWithTheTrimmedMessage)
{
    writeFile(site + QStringLiteral("/notes.txt"), "edited\n");
    // The explicit length of 10 is needed because the data holds a NUL: read as a C string it
    // would stop after 8 bytes, and this version and the later one would be equal.
    writeFile(site + QStringLiteral("/downloads/icon.png"), QByteArray("\x89PNG\r\n\x1a\n\x00\x01", 10));
    const WebsiteChangeReview reviewed = review();

    EXPECT_EQ(commitError(reviewed, QStringLiteral(" \n\t ")).message(), QStringLiteral("Enter a commit message."));

    // A binary file edited after the review.
    writeFile(site + QStringLiteral("/downloads/icon.png"), QByteArray("\x89PNG\r\n\x1a\n\x00\x02", 10));
    const WebsiteChangeReview later = review();
    // The status is the same for both contents of the icon; the signature is what tells them
    // apart.
    EXPECT_EQ(later.status, reviewed.status);
    EXPECT_NE(later.fileSignatures, reviewed.fileSignatures);
    EXPECT_EQ(commitError(reviewed, QStringLiteral("Publish")).message(),
        QStringLiteral("Website files changed since this review. Refresh and review them again."));
    // The refused commit must leave the index as it was, with nothing staged.
    EXPECT_TRUE(
        sandbox.git.git(site, {QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--name-only")})
            .isEmpty());

    awaitTask(service().commit(config, later, QStringLiteral("  Publish site \n")));
    EXPECT_TRUE(log().startsWith(QStringLiteral("Publish site\n\ndownloads/icon.png\nnotes.txt\n")));
    EXPECT_TRUE(review().status.isEmpty());
}

TEST_F(WebsiteChangeReviewTest, FolderRules)
{
    // The folder has to exist, so that the refusal is about it not being the repository's root.
    QDir().mkpath(site + QStringLiteral("/downloads"));
    WebDeployConfig below = config;
    below.websiteRepoPath = site + QStringLiteral("/downloads");
    EXPECT_EQ(reviewError(below).message(), QStringLiteral("Choose the root of the website Git repository."));

    sandbox.git.git(site, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach")});
    EXPECT_EQ(reviewError(config).message(), QStringLiteral("Choose a website branch before committing changes."));

    // No commit yet: the diff against HEAD fails with git's own words.
    const QString fresh = sandbox.git.makeRepository(QStringLiteral("fresh"));
    writeFile(fresh + QStringLiteral("/index.html"), "<html>");
    WebDeployConfig unborn = config;
    unborn.websiteRepoPath = fresh;
    const VellportError error = reviewError(unborn);
    EXPECT_TRUE(error.message().contains(QStringLiteral("HEAD"))) << error.message().toStdString();
    EXPECT_EQ(error.domain(), QStringLiteral("Vellport.WebsiteReview"));
}

TEST_F(WebsiteChangeReviewTest, GitFailuresAndCancellation)
{
    // An untracked file gives the --no-index diff and hash-object something to work on, so their
    // scripted failures are reached.
    writeFile(site + QStringLiteral("/draft.txt"), "x");
    const auto failingOn = [](const QString &command, int status, const QString &error) {
        return std::make_shared<ScriptedGit>([=](const QStringList &arguments) -> std::optional<ProcessResult> {
            // Only the --no-index diff is made to fail; the comparison with HEAD is also a "diff"
            // and is let through. The cases use status 2 for it because git exits with 1 there
            // when the files merely differ.
            if (arguments.first() == command
                && (command != QLatin1String("diff") || arguments.contains(QStringLiteral("--no-index"))))
                return ProcessResult {status, {}, error};
            return std::nullopt;
        });
    };
    // Git's error text becomes the message unchanged, even its final newline; when git says
    // nothing, a general sentence stands in.
    const struct
    {
        QString command;
        int status;
        QString error;
        QString message;
    } cases[] = {
        {QStringLiteral("status"), 128, QStringLiteral("fatal: index locked\n"),
            QStringLiteral("fatal: index locked\n")},
        {QStringLiteral("ls-files"), 1, {}, QStringLiteral("Git could not complete this action.")},
        {QStringLiteral("diff"), 2, QStringLiteral("error: could not read"), QStringLiteral("error: could not read")},
        {QStringLiteral("diff"), 2, {}, QStringLiteral("Git could not complete this action.")},
        {QStringLiteral("hash-object"), 1, {}, QStringLiteral("Git could not complete this action.")},
    };
    for (const auto &c : cases) {
        const VellportError error
            = expectVellportError([&] { awaitTask(service(failingOn(c.command, c.status, c.error)).review(config)); });
        EXPECT_EQ(error.message(), c.message) << c.command.toStdString();
    }

    // Cancelled: no git command runs.
    auto git = std::make_shared<ScriptedGit>();
    CancellationSource cancel;
    cancel.cancel();
    // The token is cancelled before the review starts. The test holds its own pointer to the
    // runner, so the recorded calls can still be read once the service is gone.
    EXPECT_THROW(awaitTask(service(git).review(config, cancel.token())), CancellationError);
    EXPECT_TRUE(git->calls.isEmpty());
}

} // namespace
