// The website change review model over a real website repository: what the user sees, the commit of exactly
// that, and the refusals that keep unseen changes out of a commit.

#include "AwaitTask.h"
#include "GitSandbox.h"
#include "StudioTestSupport.h"
#include "WebsiteChangeReviewViewModel.h"
#include "tools/SystemGitCommandRunner.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Fixture with a real repository, so the model's git runs act on actual files and history. The
// member order matters: members are initialised in the order they are declared, and both `site`
// and `model` need `git` ready, one for the new repository and one for the home folder.
class WebsiteChangeReviewModelTest : public ::testing::Test
{
protected:
    WebsiteChangeReviewModelTest()
        : site(git.makeRepositoryWithOrigin(QStringLiteral("site")))
        , model(std::make_shared<SystemGitCommandRunner>(), git.home())
    {
        config.websiteRepoPath = site;
        config.gitCommitAndPush = true;
    }
    // One commit subject per line, newest first. A test can therefore check the latest commit with
    // startsWith, or compare the whole text to prove that no commit was added.
    QString subjects() const { return git.git(site, {QStringLiteral("log"), QStringLiteral("--format=%s")}); }

    GitSandbox git;
    QString site;
    WebDeployConfig config;
    WebsiteChangeReviewViewModel model;
};

TEST_F(WebsiteChangeReviewModelTest, ShowsThePendingChangesAndCommitsExactlyThose)
{
    git.writeFile(site + QStringLiteral("/index.html"), "<h1>Orbit 2</h1>\n");
    git.writeFile(site + QStringLiteral("/notes.txt"), "edited\n");
    EXPECT_FALSE(model.hasReview());

    // Must be connected before load starts, or the first change is missed. One load gives two
    // signals: busy on, then busy off.
    QSignalSpy busy(&model, &WebsiteChangeReviewViewModel::isBusyChanged);
    awaitTask(model.load(config));
    EXPECT_EQ(busy.count(), 2);
    EXPECT_FALSE(model.isBusy());
    ASSERT_TRUE(model.hasReview());
    EXPECT_FALSE(model.error());
    EXPECT_EQ(model.review()->branch, QStringLiteral("main"));
    // The comparison includes the order, so notes.txt has to come before index.html.
    EXPECT_EQ(model.changedPaths(), (QStringList {QStringLiteral("notes.txt"), QStringLiteral("index.html")}));
    EXPECT_TRUE(model.review()->diff.contains(QStringLiteral("+<h1>Orbit 2</h1>")));
    // Reads the review as a property map, the way QML gets it, so the keys "branch" and
    // "changedPaths" are part of what has to stay stable.
    const QVariantMap shown = model.property("review").toMap();
    EXPECT_EQ(shown.value(QStringLiteral("branch")).toString(), QStringLiteral("main"));
    EXPECT_EQ(shown.value(QStringLiteral("changedPaths")).toStringList(), model.changedPaths());

    model.setMessage(QStringLiteral("  Update the download page  "));
    EXPECT_TRUE(awaitTask(model.commit(config)));
    EXPECT_FALSE(model.hasReview());
    EXPECT_TRUE(model.message().isEmpty());
    EXPECT_FALSE(model.error());
    // The spaces typed around the message are gone from the subject, and the newline in the
    // expected text pins where the subject ends.
    EXPECT_TRUE(subjects().startsWith(QStringLiteral("Update the download page\n")));
    // Empty porcelain output means that neither edited file is left modified or untracked, so the
    // commit took both.
    EXPECT_TRUE(git.git(site, {QStringLiteral("status"), QStringLiteral("--porcelain")}).isEmpty());
}

TEST_F(WebsiteChangeReviewModelTest, RefusesACommitOfSomethingOtherThanWhatWasShown)
{
    git.writeFile(site + QStringLiteral("/index.html"), "<h1>Orbit 2</h1>\n");
    // Taken before the first attempt and compared after all four refused commits.
    const QString before = subjects();

    // Nothing reviewed yet.
    model.setMessage(QStringLiteral("Publish"));
    EXPECT_FALSE(awaitTask(model.commit(config)));
    EXPECT_EQ(model.error(), QStringLiteral("Review the website changes before committing them."));

    awaitTask(model.load(config));
    ASSERT_TRUE(model.hasReview());
    EXPECT_FALSE(model.error());

    // The app's website folder changed while the review was open.
    WebDeployConfig other = config;
    // Only the folder differs from the reviewed config, so the refusal can come from nothing else.
    other.websiteRepoPath = git.makeRepositoryWithOrigin(QStringLiteral("other-site"));
    EXPECT_FALSE(awaitTask(model.commit(other)));
    EXPECT_EQ(
        model.error(), QStringLiteral("This review was made for another website folder. Review the changes again."));

    // No message.
    model.setMessage(QStringLiteral("   "));
    // With the reviewed folder again the commit gets as far as the message, where blanks alone
    // count as empty.
    EXPECT_FALSE(awaitTask(model.commit(config)));
    EXPECT_EQ(model.error(), QStringLiteral("Enter a commit message."));

    // A file changed after the review.
    git.writeFile(site + QStringLiteral("/index.html"), "<h1>Orbit 3</h1>\n");
    model.setMessage(QStringLiteral("Publish"));
    // The changed path is still index.html, only its content went from Orbit 2 to Orbit 3.
    // Comparing path lists would miss this, so the check has to cover content.
    EXPECT_FALSE(awaitTask(model.commit(config)));
    EXPECT_EQ(model.error(), QStringLiteral("Website files changed since this review. Refresh and review them again."));
    // Nothing was committed, and the review and message stay for another try.
    EXPECT_EQ(subjects(), before);
    EXPECT_TRUE(model.hasReview());
    EXPECT_EQ(model.message(), QStringLiteral("Publish"));

    model.clear();
    EXPECT_FALSE(model.hasReview());
    EXPECT_TRUE(model.message().isEmpty());
    EXPECT_FALSE(model.error());
}

TEST(WebsiteChangeReviewModel, AnEmptyFolderRefusesWithoutRunningGitAndOneRunAtATime)
{
    auto fakeGit = std::make_shared<FakeGit>();
    // Git calls now wait at the gate until the test answers them, which keeps a load running for
    // as long as needed.
    fakeGit->gated = true;
    WebsiteChangeReviewViewModel model(fakeGit, QStringLiteral("/home/nobody"));
    WebDeployConfig config;
    config.websiteRepoPath = QStringLiteral("  ");
    awaitTask(model.load(config));
    EXPECT_EQ(model.error(), QStringLiteral("Choose the website repository folder before reviewing its changes."));
    EXPECT_TRUE(fakeGit->calls.isEmpty());

    // A second review while one runs does nothing.
    config.websiteRepoPath = QStringLiteral("~/site");
    // Kept instead of awaited, because this load cannot finish before the gate is answered below.
    auto first = model.load(config);
    ASSERT_TRUE(settle([&] { return fakeGit->gate.count() == 1; }));
    EXPECT_TRUE(model.isBusy());
    EXPECT_FALSE(model.error());
    // Both calls end while the first load is still held, and the gate count stays at 1, so neither
    // reached git.
    awaitTask(model.load(config));
    EXPECT_FALSE(awaitTask(model.commit(config)));
    EXPECT_EQ(fakeGit->gate.count(), 1);
    // The tilde is resolved against the home given to the constructor: "~/site" becomes
    // "/home/nobody/site".
    EXPECT_EQ(fakeGit->directories.first(), QStringLiteral("/home/nobody/site"));
    // The folder is no repository: the review fails with git's sentence.
    fakeGit->gate.answer(0, ProcessResult {128, {}, QStringLiteral("fatal: not a git repository")});
    awaitTask(std::move(first));
    EXPECT_FALSE(model.isBusy());
    EXPECT_FALSE(model.hasReview());
    EXPECT_EQ(model.error(), QStringLiteral("fatal: not a git repository"));
}

} // namespace
