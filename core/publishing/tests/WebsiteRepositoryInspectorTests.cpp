/*
 * Checks what WebsiteRepositoryInspector reports about a website's Git folder before a release is
 * shipped. Two routes are exercised: inspect looks at the folder itself (root, branch, origin,
 * uncommitted changes), while inspectPublishingDestination also asks origin about the publishing
 * branch and counts local commits it lacks. Tests usually build a repository in the sandbox,
 * change it with real git, run one route to its end and compare the returned status, above all its
 * blocker, which is empty or holds the exact sentence for the user. Where git must fail, time out
 * or be watched, a ScriptedGit answers chosen commands and records the calls. The sentences are
 * compared word for word, so rewording one in the inspector means changing it here too.
 */
#include "PublishingSandbox.h"
#include "publishing/WebsiteRepositoryInspector.h"
#include "tools/ProcessExecutionError.h"
#include "tools/SystemGitCommandRunner.h"

#include <AwaitTask.h>
#include <LoopbackHttpServer.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The release's file names are made from this name: the expected git commands and the symbolic
// link cases below spell out downloads/Notes.dmg and downloads/Notes.md, so a new name here has to
// be carried into those strings.
const QString kInspectedApp = QStringLiteral("Notes");

// GoogleTest builds a new fixture for every test, so the repositories, the home folder and the
// recorded tool calls of one test are not seen by the next.
class WebsiteRepositoryInspectorTest : public ::testing::Test
{
protected:
    // Runs the system's git, with the sandbox's home as the folder that "~" in a website setting
    // stands for. A test that needs chosen answers from git uses scripted() instead.
    WebsiteRepositoryInspector inspector() const
    {
        return WebsiteRepositoryInspector(std::make_shared<SystemGitCommandRunner>(), sandbox.git.home());
    }
    // `allowing` holds paths relative to the repository root that may have changed without
    // blocking or being counted. `clean` switches on the strict rule, under which uncommitted
    // changes and a branch other than the publishing one block; without it they are only reported.
    WebsiteRepositoryStatus inspect(const WebDeployConfig &config, QSet<QString> allowing = {}, bool clean = true) const
    {
        return awaitTask(inspector().inspect(config, allowing, clean));
    }
    // Goes on to origin after the look at the folder, so it needs a remote that answers. The tests
    // expect excludedCommitCount from this route, not from inspect().
    WebsiteRepositoryStatus destination(const WebDeployConfig &config) const
    {
        return awaitTask(inspector().inspectPublishingDestination(config, kInspectedApp));
    }

    PublishingSandbox sandbox;
};

// The inspector gets its own share of `git`, so a test that keeps its pointer can read git->calls
// after the task has ended. The home passed here is QDir::homePath() and not the sandbox's, so the
// configurations used with it name the site by the path makeWebsite() returned rather than by "~".
WebsiteRepositoryInspector scripted(std::shared_ptr<ScriptedGit> git)
{
    return WebsiteRepositoryInspector(std::move(git), QDir::homePath());
}

TEST_F(WebsiteRepositoryInspectorTest, ReadyRepositoryAndTheBranchOfABlankSetting)
{
    const QString site = sandbox.makeWebsite();
    WebDeployConfig config = PublishingSandbox::config(site);
    // Spaces rather than an empty string: a setting with nothing but blanks has to count as unset
    // and give "main", not be handed to git as a branch name.
    config.gitBranch = QStringLiteral("   ");
    const WebsiteRepositoryStatus status = inspect(config);
    EXPECT_EQ(status.publishingBranch, QStringLiteral("main"));
    EXPECT_EQ(status.currentBranch, std::optional<QString>(QStringLiteral("main")));
    EXPECT_EQ(status.changedFileCount, 0);
    // GoogleTest evaluates the streamed text only when the expectation fails, which here means
    // that the blocker holds a value; that is why it can be dereferenced without a test of its
    // own.
    EXPECT_FALSE(status.blocker) << status.blocker->toStdString();
    // No value, rather than 0: this route has not compared anything with origin, and a 0 would
    // claim that every local commit is published.
    EXPECT_FALSE(status.excludedCommitCount);
    EXPECT_TRUE(status.isReady());
    EXPECT_FALSE(status.hasUnpublishedWork());
}

TEST_F(WebsiteRepositoryInspectorTest, FolderThatIsNotARepositoryRoot)
{
    const QString site = sandbox.makeWebsite();
    QDir().mkpath(site + QStringLiteral("/downloads"));
    // Git tracks no empty folders, so a file is needed to make the folder part of the repository.
    // It is committed as well, which leaves the checkout clean: the only thing left to block is
    // the root rule.
    writeFile(site + QStringLiteral("/downloads/keep"), "x");
    sandbox.git.git(site, {QStringLiteral("add"), QStringLiteral("-A")});
    sandbox.git.git(site, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("folder")});
    const QString plain = sandbox.git.path(QStringLiteral("plain"));
    QDir().mkpath(plain);
    const QString rootSentence
        = QStringLiteral("The website folder must be the root of a Git repository before shipping.");
    // Git answers differently for the two: from downloads it finds the repository above, from the
    // plain folder it finds none. Both have to end in the same sentence, and no branch is
    // reported, so the outer repository's branch is not taken for the folder's own.
    for (const QString &folder : {site + QStringLiteral("/downloads"), plain}) {
        const WebsiteRepositoryStatus status = inspect(PublishingSandbox::config(folder));
        EXPECT_EQ(status.blocker, std::optional(rootSentence)) << folder.toStdString();
        EXPECT_FALSE(status.currentBranch);
    }

    // A link to the repository root is the root.
    const QString link = sandbox.git.path(QStringLiteral("link-to-site"));
    // Git names a repository's root by its resolved path, which is not the path of the link. A
    // plain comparison of the two strings would refuse this folder.
    ASSERT_TRUE(QFile::link(site, link));
    EXPECT_FALSE(inspect(PublishingSandbox::config(link)).blocker);
}

// The root rule told from ".git" alone, for the marks that can't run git, says of every kind of folder what the
// inspection, which asks git, says.
TEST_F(WebsiteRepositoryInspectorTest, TheRootRuleWithoutGitAgreesWithTheInspection)
{
    const QString site = sandbox.makeWebsite();
    const QString inside = site + QStringLiteral("/downloads");
    QDir().mkpath(inside);
    const QString plain = sandbox.git.path(QStringLiteral("plain"));
    QDir().mkpath(plain);
    const QString worktree = sandbox.git.path(QStringLiteral("site-worktree"));
    // A linked worktree has a ".git" file pointing into the main repository in place of a ".git"
    // folder, and still is a root. It gets a new branch because git refuses to check out in a
    // second worktree the branch that the site already has checked out.
    sandbox.git.git(site,
        {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), worktree, QStringLiteral("-b"),
            QStringLiteral("other")});
    const QString link = sandbox.git.path(QStringLiteral("link-to-site"));
    ASSERT_TRUE(QFile::link(site, link));
    // What git takes for no repository: an empty ".git" folder, and a ".git" file that points nowhere.
    const QString emptyGitFolder = sandbox.git.path(QStringLiteral("empty-git-folder"));
    QDir().mkpath(emptyGitFolder + QStringLiteral("/.git"));
    const QString danglingGitFile = sandbox.git.path(QStringLiteral("dangling-git-file"));
    writeFile(danglingGitFile + QStringLiteral("/.git"), "gitdir: ../nowhere\n");

    const struct
    {
        const char *kind;
        QString folder;
        bool root;
    } folders[] = {
        {"repository root", site, true},
        {"folder inside a repository", inside, false},
        {"plain folder", plain, false},
        {"linked worktree", worktree, true},
        {"link to a repository root", link, true},
        {"empty .git folder", emptyGitFolder, false},
        {".git file pointing nowhere", danglingGitFile, false},
        {"missing folder", sandbox.git.path(QStringLiteral("missing")), false},
    };
    // The two answers may differ in one case only. A plain folder gives root false and exists
    // true, so the inspection must use the root sentence. The missing folder gives root false and
    // exists false, so it must not: it has its own sentence about a repository that was not found.
    for (const auto &folder : folders) {
        EXPECT_EQ(WebsiteRepositoryInspector::isRepositoryRoot(folder.folder), folder.root) << folder.kind;
        const WebsiteRepositoryStatus status = inspect(PublishingSandbox::config(folder.folder), {}, false);
        EXPECT_EQ(status.blocker == WebsiteRepositoryInspector::notRepositoryRootSentence,
            !folder.root && QFileInfo::exists(folder.folder))
            << folder.kind;
    }
}

TEST_F(WebsiteRepositoryInspectorTest, MissingFolderNamesTheExpandedPath)
{
    // The folder is never created. The "~" has to be replaced by the home given to the inspector,
    // and the sentence shows the full path so that the user can see where the search took place.
    WebDeployConfig config = PublishingSandbox::config(QStringLiteral("~/Sites/missing"));
    const WebsiteRepositoryStatus status = inspect(config);
    EXPECT_EQ(status.blocker,
        std::optional(QStringLiteral("Website repository not found at ") + sandbox.git.home()
            + QStringLiteral("/Sites/missing. Choose its folder before shipping.")));
    // The publishing branch comes from the settings, so it is reported even when there is no
    // folder for git to look at.
    EXPECT_EQ(status.publishingBranch, QStringLiteral("main"));
}

TEST_F(WebsiteRepositoryInspectorTest, UncommittedChangesCountUnlessAllowed)
{
    const QString site = sandbox.makeWebsite();
    const WebDeployConfig config = PublishingSandbox::config(site);
    // An edit of a file that is already committed; the new file added further down is the other
    // kind of change. Both kinds count the same, and the sentence goes from "1 uncommitted change"
    // to "2 uncommitted changes".
    writeFile(site + QStringLiteral("/notes.txt"), "edited\n");
    WebsiteRepositoryStatus status = inspect(config);
    EXPECT_EQ(status.changedFileCount, 1);
    EXPECT_EQ(status.blocker,
        std::optional(
            QStringLiteral("Website repository has 1 uncommitted change. Commit or stash them before shipping.")));

    // The website starts without a downloads folder, and git's status by default folds a folder of
    // new files into the single entry "downloads/". The allowed path below names the file itself,
    // so the two must be brought to the same form before they can match.
    writeFile(site + QStringLiteral("/downloads/appcast.xml"), "<rss/>");
    status = inspect(config);
    EXPECT_EQ(status.blocker,
        std::optional(
            QStringLiteral("Website repository has 2 uncommitted changes. Commit or stash them before shipping.")));

    // Only expected paths changed: ready.
    status = inspect(config, {QStringLiteral("notes.txt"), QStringLiteral("downloads/appcast.xml")});
    EXPECT_FALSE(status.blocker);
    // Allowed paths are left out of the count too, not just kept from blocking. The same two
    // changes give 2 further down, where nothing is allowed.
    EXPECT_EQ(status.changedFileCount, 0);

    // Without the clean-checkout rule the changes are counted, not blocking.
    status = inspect(config, {}, false);
    EXPECT_FALSE(status.blocker);
    EXPECT_EQ(status.changedFileCount, 2);
    EXPECT_TRUE(status.hasUnpublishedWork());
}

TEST_F(WebsiteRepositoryInspectorTest, RenameCountsOnce)
{
    const QString site = sandbox.makeWebsite();
    // "git mv" stages the rename, and git's status reports it as one entry that carries both the
    // old and the new path. Counting paths instead of entries would give 2.
    sandbox.git.git(site, {QStringLiteral("mv"), QStringLiteral("notes.txt"), QStringLiteral("renamed.txt")});
    EXPECT_EQ(inspect(PublishingSandbox::config(site), {}, false).changedFileCount, 1);
}

TEST_F(WebsiteRepositoryInspectorTest, AnotherBranchOrDetachedHead)
{
    const QString site = sandbox.makeWebsite();
    const WebDeployConfig config = PublishingSandbox::config(site);
    // The new branch starts at the same commit and nothing is edited, so the checkout stays clean
    // and the branch alone can cause the blocker.
    sandbox.git.git(
        site, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("gh-pages")});
    WebsiteRepositoryStatus status = inspect(config);
    EXPECT_EQ(status.blocker,
        std::optional(
            QStringLiteral("Website repository is on 'gh-pages'. Prepare 'main' for release before shipping.")));
    EXPECT_EQ(status.currentBranch, std::optional(QStringLiteral("gh-pages")));

    // Dropping the clean-checkout rule also drops the demand to be on the publishing branch; the
    // other branch is then just reported.
    status = inspect(config, {}, false);
    EXPECT_FALSE(status.blocker);
    EXPECT_EQ(status.currentBranch, std::optional(QStringLiteral("gh-pages")));

    // HEAD stays on the same commit but no branch is checked out, so git has no branch name to
    // give. The sentence has to say so instead of quoting an empty name.
    sandbox.git.git(site, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach")});
    status = inspect(config);
    EXPECT_EQ(status.blocker,
        std::optional(
            QStringLiteral("Website repository is on detached HEAD. Prepare 'main' for release before shipping.")));
    // No value here, but a present and empty text in the next check. Code that shows the branch
    // has to deal with both forms of "no branch".
    EXPECT_FALSE(status.currentBranch);
    // Past the clean-checkout rule the empty branch text is kept as it is.
    EXPECT_EQ(inspect(config, {}, false).currentBranch, std::optional(QString()));
}

TEST_F(WebsiteRepositoryInspectorTest, NoOriginRemote)
{
    // Made with makeRepository() and not makeWebsite(), because the website made by the sandbox
    // already has an origin.
    const QString site = sandbox.git.makeRepository(QStringLiteral("site"));
    sandbox.git.commit(site, QStringLiteral("first"));
    writeFile(site + QStringLiteral("/draft.txt"), "x");
    const WebsiteRepositoryStatus status = inspect(PublishingSandbox::config(site), {}, false);
    EXPECT_EQ(status.blocker,
        std::optional(QStringLiteral("Website repository has no origin remote. Configure one before shipping.")));
    // draft.txt is an uncommitted file, so a finished count would be 1. The 0 shows that the
    // missing origin ends the inspection before changes are counted, while the branch is already
    // known at that point. This blocker also stands without the clean-checkout rule.
    EXPECT_EQ(status.changedFileCount, 0);
    EXPECT_EQ(status.currentBranch, std::optional(QStringLiteral("main")));
}

TEST_F(WebsiteRepositoryInspectorTest, FailedCommandsBecomeTheInspectionBlocker)
{
    const QString site = sandbox.makeWebsite();
    // Builds a git that fails at one command in one of two ways: it runs and exits with 1 and a
    // message, or the runner throws, as when git can't be started. The captures are copies,
    // because the function is called after this lambda has returned.
    const auto failing = [](const QString &command, bool raise) {
        return std::make_shared<ScriptedGit>(
            [command, raise](const QStringList &arguments) -> std::optional<ProcessResult> {
                // Compares the first argument only, so a call that begins with an option, such as
                // "-c" or "--literal-pathspecs", is not matched by its command name. With
                // std::nullopt the command is not scripted, and its answer comes from the real
                // folder.
                if (arguments.first() != command)
                    return std::nullopt;
                if (raise)
                    throw ScriptedGitFailure();
                return ProcessResult {1, {}, QStringLiteral("fatal: broken")};
            });
    };
    const struct
    {
        const char *command;
        bool raise;
        QString detail;
    } cases[] = {
        // git's words are what tells the user what to mend.
        {"branch", false, QStringLiteral("fatal: broken")},
        {"status", false, QStringLiteral("fatal: broken")},
        {"rev-parse", true, QStringLiteral("git could not be started.")},
        {"remote", true, QStringLiteral("git could not be started.")},
    };
    // The detail depends on the kind of failure: with exit code 1 it is git's error text, with an
    // exception it is the exception's message. Either way the branch and the count stay unset, so
    // a half-finished inspection can't be read as a finding.
    for (const auto &c : cases) {
        const WebsiteRepositoryStatus status = awaitTask(scripted(failing(QString::fromLatin1(c.command), c.raise))
                                                             .inspect(PublishingSandbox::config(site), {}, true));
        EXPECT_EQ(
            status.blocker, std::optional(QStringLiteral("Could not inspect the website repository: ") + c.detail))
            << c.command;
        EXPECT_FALSE(status.currentBranch) << c.command;
        EXPECT_EQ(status.changedFileCount, 0);
    }
}

// git outliving its time limit on the folder itself says the computer is busy; only a step that reaches origin may
// blame the connection.
TEST_F(WebsiteRepositoryInspectorTest, ATimeOutOnTheFolderIsNoConnectionProblem)
{
    const QString site = sandbox.makeWebsite();
    const WebDeployConfig config = PublishingSandbox::config(site);
    const QString busy = QStringLiteral("Git took more than 15 seconds on the website folder ") + site
        + QStringLiteral("; the computer may be busy. Try again in a moment.");
    const QString connection = QStringLiteral("The command did not finish within 15 seconds. Check your connection "
                                              "and try again.");
    const struct
    {
        const char *command;
        // Picks the route, as fetch, ls-remote, ls-tree and rev-list belong to the check of the
        // destination. The opening of the sentence follows the step, not the route: "branch" fails
        // with "Could not inspect" even on the way to the destination. ls-tree and rev-list come
        // after the fetch but read only what it brought into the folder, so they get the busy
        // sentence, not the one about the connection.
        bool destination;
        QString blocker;
    } cases[] = {
        {"status", false, QStringLiteral("Could not inspect the website repository: ") + busy},
        {"branch", true, QStringLiteral("Could not inspect the website repository: ") + busy},
        {"ls-tree", true, QStringLiteral("Could not check the website publishing branch: ") + busy},
        {"rev-list", true, QStringLiteral("Could not check the website publishing branch: ") + busy},
        {"fetch", true, QStringLiteral("Could not check the website publishing branch: ") + connection},
        {"ls-remote", true, QStringLiteral("Could not check the website publishing branch: ") + connection},
    };
    for (const auto &c : cases) {
        const QString command = QString::fromLatin1(c.command);
        auto git
            = std::make_shared<ScriptedGit>([command](const QStringList &arguments) -> std::optional<ProcessResult> {
                  // Thrown at once, so the test doesn't wait. The 15 is the number of seconds that
                  // both expected sentences name.
                  if (arguments.first() == command)
                      throw ProcessExecutionError::timedOut(15);
                  return std::nullopt;
              });
        const WebsiteRepositoryStatus status = c.destination
            ? awaitTask(scripted(git).inspectPublishingDestination(config, kInspectedApp))
            : awaitTask(scripted(git).inspect(config, {}, true));
        EXPECT_EQ(status.blocker, std::optional(c.blocker)) << c.command;
        // No finding either way: the marks say the website was not checked.
        EXPECT_TRUE(status.timedOut) << c.command;
    }
}

// A filter the website folder's settings require for its pages, whose program can't be started: the folder's own
// status trusts its index and passes, but the release's clone reads every page through the filter and fails, after
// the build. The publishing destination meets it first, in git's words, without running any filter of the user's.
TEST_F(WebsiteRepositoryInspectorTest, ARequiredFilterGitCantStartIsRefusedBeforeTheBuild)
{
    // Git's index remembers each file's modification time and size, and status leaves a file
    // unread while they match. Moving the time therefore decides whether the filter runs.
    // ASSERT_TRUE needs a function returning void, and a failure leaves this lambda only, not the
    // test.
    const auto setModified = [](const QString &path, int seconds) {
        QFile file(path);
        // The time can be set only on an open file, and ReadWrite opens it without cutting its
        // content, which WriteOnly alone would do.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
    };
    const QString ranMark = sandbox.git.path(QStringLiteral("filter-ran"));
    // The script leaves the mark file behind and then passes the page on unchanged with cat. If
    // the mark exists, some step has run the filter.
    const QString marking
        = sandbox.git.writeScript(QStringLiteral("bin/marking-filter"), "touch '" + ranMark.toUtf8() + "'\ncat\n");
    const QString missing = QStringLiteral("vellport-no-such-filter");
    const QString refusal = QStringLiteral("The website folder's Git configuration requires the filter 'minify' for "
                                           "its files: install its program or correct filter.minify there, then "
                                           "refresh the status.");
    const struct
    {
        const char *what;
        // Settings of the folder, beside filter.minify.required (set unless `required` is false).
        QList<std::pair<QString, QString>> settings;
        // Git makes a filter's failure an error only when filter.minify.required is true.
        // Otherwise it takes the content unfiltered, so a missing program of an optional filter is
        // no reason to refuse.
        bool required;
        // The attribute names the filter on a committed page.
        bool tracked;
        // git's words the refusal quotes; none: no refusal.
        std::optional<QString> words;
        // With a refusal: git's words as it fails the status once it reads the page through the filter; none when it
        // doesn't fail it (a pipeline whose first program is missing hands it nothing, with success).
        std::optional<QString> statusWords = QStringLiteral("fatal: index.html: clean filter 'minify' failed");
    } cases[] = {
        {"clean program missing", {{"filter.minify.clean", missing + QStringLiteral(" --page %f")}}, true, true,
            missing + QStringLiteral(": not found")},
        {"process program missing", {{"filter.minify.process", missing}, {"filter.minify.clean", "cat"}}, true, true,
            QStringLiteral("error: cannot run ") + missing},
        {"no program at all", {}, true, true, QStringLiteral("fatal: index.html: clean filter 'minify' failed")},
        {"program on the search path", {{"filter.minify.clean", "cat"}}, true, true, std::nullopt},
        {"program at its path, never run here", {{"filter.minify.clean", marking}}, true, true, std::nullopt},
        {"a quoted program missing", {{"filter.minify.clean", "'" + missing + "' --page %f"}}, true, true,
            missing + QStringLiteral(": not found")},
        {"a process command line missing its program", {{"filter.minify.process", missing + " --strict"}}, true, true,
            missing + QStringLiteral(": not found"), QStringLiteral("fatal: the remote end hung up unexpectedly")},
        // The shell runs the programs of a pipeline or a list; one that is missing fails the filter, or hands git
        // nothing with success.
        {"a pipeline's first program missing", {{"filter.minify.clean", missing + " -e s/a/b/ | tr x y"}}, true, true,
            missing + QStringLiteral(", which filter.minify.clean runs, is not found"), std::nullopt},
        {"a pipeline's last program missing", {{"filter.minify.clean", "cat | sed -e s/a/b/ | " + missing}}, true, true,
            missing + QStringLiteral(", which filter.minify.clean runs, is not found")},
        {"a program after an assignment missing", {{"filter.minify.process", "LC_ALL=C " + missing + " --strict"}},
            true, true, missing + QStringLiteral(", which filter.minify.process runs, is not found"),
            QStringLiteral("fatal: the remote end hung up unexpectedly")},
        {"a pipeline of programs found", {{"filter.minify.clean", marking + " -x 'a b' | sed -e \"s/a/b/\" | tr x y"}},
            true, true, std::nullopt},
        {"a program the shell expands", {{"filter.minify.clean", "\"$HOME/bin/" + missing + "\""}}, true, true,
            std::nullopt},
        {"not required", {{"filter.minify.clean", missing}}, false, true, std::nullopt},
        {"no file tracked through it", {{"filter.minify.clean", missing}}, true, false, std::nullopt},
    };
    int index = 0;
    // Git prefers filter.minify.process to filter.minify.clean, so a working "cat" as clean
    // doesn't save a missing process program. It starts a command of one plain word itself
    // ("cannot run") and gives one with spaces or quotes to the shell ("not found"), hence the two
    // wordings. A program named through $HOME is known only after the shell has expanded it, so it
    // isn't refused.
    for (const auto &c : cases) {
        const QString site = sandbox.makeWebsite(QStringLiteral("site-%1").arg(index++));
        writeFile(site + QStringLiteral("/index.html"), "<p>Notes</p>\n");
        // With the .css pattern the filter is required and its program is missing, yet no
        // committed file goes through it, so the release could not fail on it and nothing is
        // refused.
        writeFile(
            site + QStringLiteral("/.gitattributes"), c.tracked ? "*.html filter=minify\n" : "*.css filter=minify\n");
        // Written well before the index records them, as in a folder used for a while: its status trusts the index.
        for (const char *name : {"/index.html", "/.gitattributes"})
            setModified(site + QString::fromLatin1(name), -60);
        // At this point "minify" has no settings, and git commits a page whose filter is not
        // defined as it stands. With the settings made first, adding the page would already fail
        // in the cases where the program is missing.
        sandbox.commitAndPush(site, QStringLiteral("page"));
        // Set after the commit, as when the filter's program went away later.
        for (const auto &[key, value] : c.settings)
            sandbox.git.git(site, {QStringLiteral("config"), key, value});
        if (c.required)
            sandbox.git.git(
                site, {QStringLiteral("config"), QStringLiteral("filter.minify.required"), QStringLiteral("true")});
        const WebDeployConfig config = PublishingSandbox::config(site);

        const WebsiteRepositoryStatus status = destination(config);
        if (c.words) {
            ASSERT_TRUE(status.blocker) << c.what;
            EXPECT_TRUE(status.blocker->startsWith(QStringLiteral("Could not inspect the website repository: ")))
                << c.what << ": " << status.blocker->toStdString();
            EXPECT_TRUE(status.blocker->contains(*c.words)) << c.what << ": " << status.blocker->toStdString();
            EXPECT_TRUE(status.blocker->endsWith(refusal)) << c.what << ": " << status.blocker->toStdString();
            // The filters are checked before the commits are compared, so a refusal leaves the
            // count unset. The 0 in the other branch shows that the check went through to its last
            // step.
            EXPECT_FALSE(status.excludedCommitCount) << c.what;
        } else {
            EXPECT_FALSE(status.blocker) << c.what << ": " << status.blocker->toStdString();
            EXPECT_EQ(status.excludedCommitCount, std::optional<qint64>(0)) << c.what;
        }
        // Has to come before the inspection below, which makes git read the page through its
        // filter. The mark is not removed between cases; that works because the cases that use the
        // marking script expect no refusal and so skip that inspection.
        EXPECT_FALSE(QFileInfo::exists(ranMark)) << c.what;

        // What the clone meets once the page is read through the filter (it was checked out anew): the status fails,
        // and the blocker says so in git's words.
        if (c.words && c.statusWords) {
            // The index recorded a time about 60 seconds before the commit, and the file now
            // carries one 60 seconds ahead. The mismatch makes git read the page again, through
            // the filter, although its content is the same.
            setModified(site + QStringLiteral("/index.html"), 60);
            const std::optional<QString> blocker = inspect(config).blocker;
            ASSERT_TRUE(blocker) << c.what;
            EXPECT_TRUE(blocker->startsWith(QStringLiteral("Could not inspect the website repository: ")))
                << c.what << ": " << blocker->toStdString();
            EXPECT_TRUE(blocker->contains(*c.statusWords)) << c.what << ": " << blocker->toStdString();
        }
    }
}

TEST_F(WebsiteRepositoryInspectorTest, PublishingDestinationCountsLocalCommitsMissingOnOrigin)
{
    const QString site = sandbox.makeWebsite();
    const WebDeployConfig config = PublishingSandbox::config(site);
    WebsiteRepositoryStatus status = destination(config);
    EXPECT_FALSE(status.blocker);
    EXPECT_EQ(status.excludedCommitCount, std::optional<qint64>(0));

    // Neither commit is pushed, so origin lacks exactly these two. They are reported and not
    // blocking, and so is the uncommitted draft.
    sandbox.git.commit(site, QStringLiteral("second"));
    sandbox.git.commit(site, QStringLiteral("third"));
    writeFile(site + QStringLiteral("/draft.txt"), "x");
    status = destination(config);
    EXPECT_FALSE(status.blocker);
    EXPECT_EQ(status.excludedCommitCount, std::optional<qint64>(2));
    EXPECT_EQ(status.changedFileCount, 1);
    EXPECT_TRUE(status.hasUnpublishedWork());
}

TEST_F(WebsiteRepositoryInspectorTest, PublishingBranchMissingOnOrigin)
{
    const QString site = sandbox.makeWebsite();
    // Creates the branch locally without pushing or checking it out. Origin therefore doesn't list
    // it, and the current branch stays "main"; the destination check doesn't ask for the
    // publishing branch to be checked out.
    sandbox.git.git(site, {QStringLiteral("branch"), QStringLiteral("release")});
    WebDeployConfig config = PublishingSandbox::config(site);
    config.gitBranch = QStringLiteral("release");
    const WebsiteRepositoryStatus status = destination(config);
    EXPECT_EQ(status.blocker,
        std::optional(
            QStringLiteral("Publishing branch 'origin/release' was not found. Push that branch in your Git client, "
                           "or choose a published branch in Publishing details.")));
    EXPECT_EQ(status.publishingBranch, QStringLiteral("release"));
    EXPECT_EQ(status.currentBranch, std::optional(QStringLiteral("main")));
    EXPECT_FALSE(status.excludedCommitCount);
}

TEST_F(WebsiteRepositoryInspectorTest, PublishingDestinationFailuresOfTheRemote)
{
    const QString site = sandbox.makeWebsite();
    const WebDeployConfig config = PublishingSandbox::config(site);
    // Scripts only the two commands that talk to origin. If `fetch` is left out, its std::nullopt
    // is returned as it is, and the fetch then runs for real against the sandbox's origin.
    const auto answering = [](ProcessResult remote, std::optional<ProcessResult> fetch = std::nullopt) {
        return std::make_shared<ScriptedGit>(
            [remote, fetch](const QStringList &arguments) -> std::optional<ProcessResult> {
                if (arguments.first() == QLatin1String("ls-remote"))
                    return remote;
                if (arguments.first() == QLatin1String("fetch"))
                    return fetch;
                return std::nullopt;
            });
    };
    // The form of a line of "git ls-remote": an object id, a tab and the full ref name. The id
    // "abc" is made up, which does no harm because the branch is found and fetched by its name.
    const ProcessResult listed {0, QStringLiteral("abc\trefs/heads/main\n"), {}};
    const struct
    {
        const char *what;
        ProcessResult remote;
        std::optional<ProcessResult> fetch;
        std::optional<QString> blocker;
        // A fetch that exits with an error gives neither a blocker nor a count: the branch is
        // known to exist, only the number is unknown. That differs from a fetch the runner can't
        // carry out, which blocks in the last part of this test.
        std::optional<qint64> count;
    } cases[] = {
        {"refused credentials",
            {128, {}, QStringLiteral("fatal: Authentication failed for 'https://github.com/u/site.git/'\n")},
            std::nullopt,
            QStringLiteral(
                "GitHub Authentication Failed: Password authentication is not supported by GitHub. Run 'gh auth "
                "setup-git' or 'gh auth login' in Terminal to authorize Git pushes."),
            std::nullopt},
        {"unreachable", {128, {}, QStringLiteral("fatal: unable to access: Could not resolve host")}, std::nullopt,
            QStringLiteral(
                "Could not access 'origin/main'. Check your connection and Git credentials, then refresh the status."),
            std::nullopt},
        {"failed fetch", listed, ProcessResult {1, {}, QStringLiteral("fatal: no")}, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        auto git = answering(c.remote, c.fetch);
        const WebsiteRepositoryStatus status = awaitTask(scripted(git).inspectPublishingDestination(config, kInspectedApp));
        EXPECT_EQ(status.blocker, c.blocker) << c.what;
        EXPECT_EQ(status.excludedCommitCount, c.count) << c.what;
        EXPECT_EQ(status.currentBranch, std::optional(QStringLiteral("main"))) << c.what;
    }

    // The exact commands against origin, and the local branch in the count.
    auto git = answering(listed);
    awaitTask(scripted(git).inspectPublishingDestination(config, kInspectedApp));
    // The order matters, since the fetch writes FETCH_HEAD and the ls-tree and rev-list calls read
    // it. The full name refs/heads/main can't be mistaken for a tag called main, and --no-tags
    // keeps origin's tags out of the user's folder. rev-list starts from HEAD as well as from the
    // local branch, so commits made on another branch or a detached HEAD count too.
    const QList<QStringList> expected {
        {"ls-remote", "--heads", "origin"},
        {"fetch", "--no-tags", "origin", "refs/heads/main"},
        {"config", "--type=bool", "--get", "core.ignorecase"},
        {"ls-tree", "-z", "--full-tree", "FETCH_HEAD"},
        // The ignore rules on the way to the files the release adds, and git's verdict on those the branch lacks in a
        // scratch work tree of their own.
        {"--literal-pathspecs", "ls-tree", "-z", "--full-tree", "FETCH_HEAD", "--", "downloads/Notes.dmg",
            "downloads/Notes.md", "downloads/icon.png", "downloads/appcast.xml", ".gitignore", "downloads/.gitignore"},
        {"-c", "core.quotePath=false", QStringLiteral("--git-dir=") + site + QStringLiteral("/.git"),
            "--work-tree=<scratch>", "check-ignore", "-v", "--no-index", "--", "downloads/Notes.dmg",
            "downloads/Notes.md", "downloads/icon.png", "downloads/appcast.xml"},
        {"config", "-z", "--type=bool", "--get-regexp", "^filter\\..*\\.required$"},
        {"for-each-ref", "--format=%(refname)", "refs/heads"},
        {"rev-list", "--count", "HEAD", "refs/heads/main", "--not", "FETCH_HEAD", "--"},
    };
    // Compares only the end of the record: with 14 calls and 9 expected it starts at index 5. The
    // inspection of the folder before that may change freely, but a command added from ls-remote
    // onwards has to be added to the list as well.
    QList<QStringList> calls = git->calls.mid(git->calls.size() - expected.size());
    for (QStringList &call : calls) {
        for (QString &argument : call) {
            // The scratch folder's path isn't known beforehand, so it is replaced by a fixed text
            // before the comparison.
            if (argument.startsWith(QLatin1String("--work-tree=")))
                argument = QStringLiteral("--work-tree=<scratch>");
        }
    }
    EXPECT_EQ(calls, expected);

    // A runner failure against origin, and a cancelled check.
    auto raising = std::make_shared<ScriptedGit>([](const QStringList &arguments) -> std::optional<ProcessResult> {
        if (arguments.first() == QLatin1String("fetch"))
            throw ScriptedGitFailure();
        return std::nullopt;
    });
    EXPECT_EQ(awaitTask(scripted(raising).inspectPublishingDestination(config, kInspectedApp)).blocker,
        std::optional(QStringLiteral("Could not check the website publishing branch: git could not be started.")));
    // Cancelled before the task starts, so the result doesn't depend on timing. A cancelled check
    // comes back as a status with a blocker, like a failed command, and doesn't throw to the
    // caller.
    CancellationSource cancel;
    cancel.cancel();
    EXPECT_EQ(awaitTask(inspector().inspectPublishingDestination(config, kInspectedApp, cancel.token())).blocker,
        std::optional(QStringLiteral("Could not check the website publishing branch: The operation was cancelled.")));
}

// A website host that is not GitHub answers 401 to real git: the blocker names that host, and gh's advice, which
// is GitHub's, is not given.
TEST_F(WebsiteRepositoryInspectorTest, AnotherHostThatRefusesTheCredentialsIsNamed)
{
    LoopbackHttpServer host;
    // Git's first request to an HTTP remote is for info/refs. A 401 with a Basic challenge makes
    // it look for credentials, and without any that the server accepts it gives up.
    host.setReply({}, QStringLiteral("/site.git/info/refs"),
        {401, QByteArray("Unauthorized"), {{"WWW-Authenticate", "Basic realm=\"site\""}}});
    const QString site = sandbox.makeWebsite();
    const QString address = host.url(QStringLiteral("/site.git")).toString();
    // The address is changed only after makeWebsite() has set the site up with its own origin,
    // because this server can't take a push.
    sandbox.git.git(site, {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), address});

    const WebsiteRepositoryStatus status = destination(PublishingSandbox::config(site));
    const QString named = QStringLiteral("127.0.0.1:%1").arg(host.port());
    // One arg() call fills both places marked %1, and the host is named with its port, as that is
    // part of what tells this remote from another.
    EXPECT_EQ(status.blocker,
        std::optional(QStringLiteral("Git Authentication Failed: %1 did not accept Git's credentials for the website "
                                     "repository, or Git had none for it. Set up a credential helper or an access "
                                     "token for %1 that can push, then try again.")
                          .arg(named)));
    // Shows that the refusal came from the server's answer and not from an earlier failure. The
    // number is a lower limit, since git may ask again after the challenge.
    EXPECT_GE(host.requestCount(QStringLiteral("/site.git/info/refs")), 1);
}

// A symbolic link committed on the publishing branch on the way to a file a release writes blocks the release in
// the review, with the sentence the write itself would refuse with; so does a setting that leads out of the
// repository. A link only in this Mac's working copy blocks nothing: the release is written into a clone of the
// branch.
TEST_F(WebsiteRepositoryInspectorTest, PublishingDestinationWithALinkOnAReleasePath)
{
    // %1 is the path the release would write and %2 the link met on the way to it. They can
    // differ: with the setting "public/dl" and a link at "public", the sentence names both.
    const QString linkSentence = QStringLiteral("The website path '%1' passes through the symbolic link '%2', and "
                                                "release files are written only into real folders of the website "
                                                "repository.");
    const struct
    {
        const char *what;
        // nullptr means that nothing is linked and the setting alone is at fault.
        const char *link; // committed at this path, to a folder or file outside the repository
        bool pushed;
        // Empty keeps the default from the configuration, and so does an empty `index`. Of the
        // values that lead into git's folder, ".Git" differs from ".git" only in case, and "GIT~1"
        // is the short name Windows file systems can give to it, so comparing with ".git" letter
        // by letter would miss both.
        QString downloads;
        QString index;
        std::optional<QString> blocker;
        // The repository's core.ignorecase, as git sets it on a Mac's usual volume.
        bool ignoresCase = false;
    } cases[] = {
        {"a linked downloads folder", "downloads", true, {}, {},
            linkSentence.arg(QStringLiteral("downloads"), QStringLiteral("downloads"))},
        {"a linked feed", "downloads/appcast.xml", true, {}, {},
            linkSentence.arg(QStringLiteral("downloads/appcast.xml"), QStringLiteral("downloads/appcast.xml"))},
        {"a linked disk image", "downloads/Notes.dmg", true, {}, {},
            linkSentence.arg(QStringLiteral("downloads/Notes.dmg"), QStringLiteral("downloads/Notes.dmg"))},
        {"a linked release notes file", "downloads/Notes.md", true, {}, {},
            linkSentence.arg(QStringLiteral("downloads/Notes.md"), QStringLiteral("downloads/Notes.md"))},
        {"a linked download page", "site/index.html", true, {}, QStringLiteral("site/index.html"),
            linkSentence.arg(QStringLiteral("site/index.html"), QStringLiteral("site/index.html"))},
        {"a linked parent of the downloads folder", "public", true, QStringLiteral("public/dl"), {},
            linkSentence.arg(QStringLiteral("public/dl"), QStringLiteral("public"))},
        {"a link only on this Mac", "downloads", false, {}, {}, std::nullopt},
        {"a link beside the release's paths", "other", true, {}, {}, std::nullopt},
        {"a link in capitals where the repository ignores case", "Downloads", true, {}, {},
            linkSentence.arg(QStringLiteral("downloads"), QStringLiteral("Downloads")), true},
        {"a link in capitals where the repository keeps case", "Downloads", true, {}, {}, std::nullopt},
        {"a downloads setting that git takes for its folder", nullptr, true, QStringLiteral("dl/GIT~1"), {},
            QStringLiteral("The website path 'dl/GIT~1' must stay out of the website repository's .git folder.")},
        {"a downloads setting that climbs out", nullptr, true, QStringLiteral("../x"), {},
            QStringLiteral("The website path '../x' must stay inside the website repository.")},
        {"an absolute download page setting", nullptr, true, {}, QStringLiteral("/srv/index.html"),
            QStringLiteral("The website path '/srv/index.html' must stay inside the website repository.")},
        {"a downloads setting in git's folder", nullptr, true, QStringLiteral(".Git/refs/heads"), {},
            QStringLiteral("The website path '.Git/refs/heads' must stay out of the website repository's .git "
                           "folder.")},
    };
    const QString outside = sandbox.git.path(QStringLiteral("outside"));
    QDir().mkpath(outside);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The case's position in the array, from 0, gives every case a repository of its own, so a
        // link committed for one isn't present in the next.
        const QString site = sandbox.makeWebsite(QStringLiteral("site-") + QString::number(&c - cases));
        if (c.link) {
            const QString link = site + QLatin1Char('/') + QString::fromLatin1(c.link);
            // Creates the folders above the link as real ones. For "downloads/appcast.xml" that is
            // downloads, so only the last part of the path is a link.
            QDir().mkpath(QFileInfo(link).path());
            // The target is a folder even where the link has a file's name. Git commits a symbolic
            // link as a link without looking at what it points to, so the kind of target makes no
            // difference on the branch.
            ASSERT_TRUE(QFile::link(outside, link));
            sandbox.git.git(site, {QStringLiteral("add"), QStringLiteral("-A")});
            sandbox.git.git(site, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("link")});
            if (c.pushed)
                sandbox.git.git(site, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        }
        // With this setting the release path "downloads" and the committed link "Downloads" are
        // the same place, and the sentence quotes the link in its committed spelling. Where case
        // is kept they are two different names, and the link is beside the release's paths.
        if (c.ignoresCase)
            sandbox.git.git(
                site, {QStringLiteral("config"), QStringLiteral("core.ignorecase"), QStringLiteral("true")});
        WebDeployConfig config = PublishingSandbox::config(site);
        if (!c.downloads.isEmpty())
            config.downloadsRelativePath = c.downloads;
        if (!c.index.isEmpty())
            config.indexHtmlRelativePath = c.index;
        const WebsiteRepositoryStatus status = destination(config);
        EXPECT_EQ(status.blocker, c.blocker);
        // Demands only that a case with a blocker isn't ready. The other cases are not held to
        // being ready, as one of them has a commit that was never pushed.
        EXPECT_FALSE(status.isReady() && c.blocker);
    }
    // An app name the release's files can't be named after blocks the same way.
    const WebDeployConfig config = PublishingSandbox::config(sandbox.makeWebsite(QStringLiteral("site-named")));
    // The slash would turn one file name into a folder "AC" with a file "DC" in it, so the name is
    // refused before any file is named after it.
    EXPECT_EQ(awaitTask(inspector().inspectPublishingDestination(config, QStringLiteral("AC/DC"))).blocker,
        std::optional(QStringLiteral("The app name 'AC/DC' can't be used as a file name in the website repository.")));
}

// The credential set-up of the check goes through the inspector's own git, so a stand-in git answers it too.
TEST_F(WebsiteRepositoryInspectorTest, TheCredentialSetUpRunsThroughTheInspectorsGit)
{
    const QString site = sandbox.makeWebsite();
    const WebDeployConfig config = PublishingSandbox::config(site);
    auto git = std::make_shared<ScriptedGit>([](const QStringList &arguments) -> std::optional<ProcessResult> {
        // Matches both arguments exactly. The inspection uses rev-parse for the folder too, and
        // answering every rev-parse like this would stop the check before it gets to the
        // credentials.
        if (arguments == QStringList {QStringLiteral("rev-parse"), QStringLiteral("--git-dir")})
            return ProcessResult {128, {}, QStringLiteral("fatal: not a git repository")};
        return std::nullopt;
    });
    awaitTask(scripted(git).inspectPublishingDestination(config, kInspectedApp));
    EXPECT_TRUE(git->calls.contains(QStringList {QStringLiteral("rev-parse"), QStringLiteral("--git-dir")}));
    // Its answer counted: not a repository, so neither gh nor the configuration was touched.
    EXPECT_TRUE(sandbox.tools.calls(QStringLiteral("gh")).isEmpty());
    // "git config --get-regexp" exits with 1 when no setting matches, which is a fine outcome
    // here, so the test looks at the printed text for gh's helper and not at the exit code.
    EXPECT_FALSE(
        sandbox.git.git(site, {QStringLiteral("config"), QStringLiteral("--get-regexp"), QStringLiteral("credential")}, true)
            .contains(QLatin1String("gh auth")));
}

TEST_F(WebsiteRepositoryInspectorTest, PublishingBranchThatGitRefuses)
{
    const QString site = sandbox.makeWebsite();
    WebDeployConfig config = PublishingSandbox::config(site);
    // Each of these means something else to git than a branch: an option, a forced refspec, a
    // range of commits, the branch checked out before, and a refspec with a source and a target.
    // The name has to be refused before it gets into a command such as fetch.
    for (const QString &branch : {QStringLiteral("--force"), QStringLiteral("+main"), QStringLiteral("a..b"),
             QStringLiteral("@{-1}"), QStringLiteral("main:other")}) {
        config.gitBranch = branch;
        auto git = std::make_shared<ScriptedGit>();
        const WebsiteRepositoryStatus status = awaitTask(scripted(git).inspectPublishingDestination(config, kInspectedApp));
        EXPECT_EQ(status.blocker,
            std::optional(QStringLiteral("The publishing branch '") + branch
                + QStringLiteral("' is not a valid Git branch name.")))
            << branch.toStdString();
        // Only git's check of the name is given it: origin's branches are listed for the choice of another one.
        for (const QStringList &call : git->calls) {
            if (call.first() != QLatin1String("check-ref-format")) {
                EXPECT_FALSE(call.contains(branch)) << call.join(QLatin1Char(' ')).toStdString();
            }
        }
    }
}

TEST_F(WebsiteRepositoryInspectorTest, BranchListsInNaturalOrder)
{
    const QString site = sandbox.makeWebsite();
    const QString origin = sandbox.originOf(site);
    // Each branch exists locally and on origin, so the list read from origin and the one read from
    // the folder must be equal.
    for (const char *branch : {"release-10", "release-2", "Beta"}) {
        sandbox.git.git(site, {QStringLiteral("branch"), QString::fromLatin1(branch)});
        sandbox.git.git(site,
            {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QString::fromLatin1(branch)});
    }
    const WebDeployConfig config = PublishingSandbox::config(site);
    // Numbers inside names are compared by value, so release-2 precedes release-10. Plain text
    // order would turn them round, because "1" sorts before "2".
    const QStringList expected {"Beta", "main", "release-2", "release-10"};
    EXPECT_EQ(awaitTask(inspector().inspectPublishingDestinationAndBranches(config, kInspectedApp)).branches, expected);
    EXPECT_EQ(awaitTask(inspector().localBranches(config)), expected);

    // A branch that shares a tag's name is still named as a branch, not "heads/<name>".
    sandbox.git.git(site, {QStringLiteral("tag"), QStringLiteral("release-2")});
    EXPECT_EQ(awaitTask(inspector().localBranches(config)), expected);

    // Only "refs/heads/" lines name branches.
    EXPECT_EQ(WebsiteRepositoryInspector::branchNames(
                  QStringLiteral("a\trefs/heads/x\nb\trefs/tags/v1\n\nc\trefs/heads/feature/y\r\n")),
        QStringList({"feature/y", "x"}));

    // Failures are empty lists.
    auto failing = std::make_shared<ScriptedGit>([](const QStringList &) -> std::optional<ProcessResult> {
        // Without a condition on the arguments every command fails, including the first look at
        // the folder, and the list still has to come back empty instead of the call throwing.
        return ProcessResult {128, {}, QStringLiteral("fatal")};
    });
    EXPECT_TRUE(
        awaitTask(scripted(failing).inspectPublishingDestinationAndBranches(config, kInspectedApp)).branches.isEmpty());
    EXPECT_TRUE(awaitTask(scripted(failing).localBranches(config)).isEmpty());
    // A folder that doesn't exist is treated like a git that fails, so a caller that fills a
    // choice of branches needs no check of its own beforehand.
    EXPECT_TRUE(
        awaitTask(inspector().localBranches(PublishingSandbox::config(sandbox.git.path(QStringLiteral("none")))))
            .isEmpty());
}

} // namespace
