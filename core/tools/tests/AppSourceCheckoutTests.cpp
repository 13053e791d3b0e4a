/*
 * Runs AppSourceCheckout against sandboxed git repositories and checks how it places a given
 * branch and commit in a separate worktree and takes that away again. CheckoutFixture supplies a
 * repository with one committed project, a folder for the worktrees, and helpers that turn a
 * refusal into its message. Leftovers are looked for both on disk and in git's own list of
 * worktrees, because either can outlive the other. A test whose checkout succeeds has to remove it
 * before looking for leftovers. The last tests add UsersWorktrees and compare git's list with it,
 * so that cleaning up takes the program's own worktrees and spares the user's.
 */
#include "AwaitTask.h"
#include "GitSandbox.h"
#include "MacToolsEnvironment.h"
#include "TestFiles.h"
#include "foundation/VellportError.h"
#include "tools/AppSourceCheckout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A repository "Orbit" holding "App/Orbit.xcodeproj", plus a temporary folder of the test's own.
struct CheckoutFixture
{
    // Members are initialised in the order they are declared: repo and temp need the sandbox, and
    // project needs repo.
    GitSandbox sandbox;
    QString repo = sandbox.makeRepository(QStringLiteral("Orbit"));
    QString project = repo + QStringLiteral("/App/Orbit.xcodeproj");
    QString temp = sandbox.path(QStringLiteral("tmp"));
    QString head;

    CheckoutFixture()
    {
        QDir().mkpath(temp);
        // git does not track empty folders, so a file inside the project is committed to make
        // "App/Orbit.xcodeproj" part of the commit. The returned hash is what tests pass as the
        // expected commit until they commit again.
        head = sandbox.commit(repo, QStringLiteral("first"), QStringLiteral("App/Orbit.xcodeproj/project.pbxproj"));
    }

    // An empty projectPath selects the fixture's own project. Passing temp makes the worktrees
    // land where worktreeFolders looks for them. Errors from the checkout are thrown out of this
    // call.
    AppSourceCheckout prepare(const QString &branch, const QString &commit, const QString &projectPath = {},
        CancellationToken cancel = {}) const
    {
        return awaitTask(AppSourceCheckout::prepare(
            projectPath.isEmpty() ? project : projectPath, branch, commit, cancel, ProcessRunner(), temp));
    }

    // Runs prepare and returns the message of the error it raised (empty when it succeeded).
    QString failure(const QString &branch, const QString &commit, const QString &projectPath = {}) const
    {
        try {
            prepare(branch, commit, projectPath);
        } catch (const VellportError &error) {
            // All refusals share this domain and code, so the message is what tells them apart.
            // These are EXPECT checks because a fatal assertion cannot be used in a function that
            // returns a value.
            EXPECT_EQ(error.domain(), QStringLiteral("Vellport"));
            EXPECT_EQ(error.code(), 400);
            return error.message();
        }
        // Callers compare with a non-empty message, so a checkout that succeeds by mistake fails
        // the test.
        return {};
    }

    // Lists files and hidden entries as well as folders, so a stray file with the prefix also
    // counts as a leftover.
    QStringList worktreeFolders() const { return QDir(temp).entryList({QStringLiteral("Vellport-App-*")}, QDir::AllEntries | QDir::Hidden); }
    // The porcelain listing starts each entry with "worktree " and the path. The repository itself
    // is listed too, so the count is 1 when nothing has been added and 2 with one checkout.
    int registeredWorktrees() const
    {
        return int(sandbox.git(repo, {QStringLiteral("worktree"), QStringLiteral("list"), QStringLiteral("--porcelain")})
                       .count(QStringLiteral("worktree ")));
    }
    // Both places are checked because deleting a worktree's folder does not remove its
    // registration, and a folder can remain after git has forgotten it.
    void expectNothingLeft() const
    {
        EXPECT_TRUE(worktreeFolders().isEmpty()) << worktreeFolders().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(registeredWorktrees(), 1);
    }
};

TEST(AppSourceCheckout, PreparesADetachedWorktreeOfTheReviewedCommitAndRemovesIt)
{
    CheckoutFixture fixture;
    // Exists only in the working copy; the worktree is made from the commit and must not contain
    // it.
    fixture.sandbox.writeFile(fixture.repo + QStringLiteral("/uncommitted.txt"), "local edit");

    const AppSourceCheckout checkout = fixture.prepare(QStringLiteral("main"), fixture.head);
    EXPECT_EQ(checkout.branch, QStringLiteral("main"));
    EXPECT_EQ(checkout.commit, fixture.head);
    // git reports the top-level folder with symbolic links resolved, so the expected path is
    // resolved as well.
    EXPECT_EQ(checkout.repositoryURL, QDir(fixture.repo).canonicalPath());
    // The folder name is the prefix plus an upper-case UUID in its usual 8-4-4-4-12 grouping.
    EXPECT_TRUE(QFileInfo(checkout.directory).fileName().contains(
        QRegularExpression(QStringLiteral("^Vellport-App-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))))
        << checkout.directory.toStdString();
    EXPECT_EQ(QFileInfo(checkout.directory).absolutePath(), fixture.temp);
    EXPECT_EQ(checkout.projectURL, checkout.directory + QStringLiteral("/App/Orbit.xcodeproj"));
    EXPECT_TRUE(QFileInfo::exists(checkout.projectURL));
    EXPECT_FALSE(QFileInfo::exists(checkout.directory + QStringLiteral("/uncommitted.txt")));
    EXPECT_EQ(fixture.sandbox.git(checkout.directory, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed(), fixture.head);
    // No current branch means a detached HEAD. That matters because "main" is already checked out
    // in the repository, and git refuses to check out one branch in two worktrees.
    EXPECT_EQ(fixture.sandbox.git(checkout.directory, {QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(), QString());
    // The user's own checkout is untouched.
    EXPECT_EQ(fixture.sandbox.git(fixture.repo, {QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(), QStringLiteral("main"));
    EXPECT_EQ(fixture.registeredWorktrees(), 2);

    awaitTask(AppSourceCheckout::remove(checkout));
    fixture.expectNothingLeft();
    // Removing again finds nothing and still ends quietly.
    awaitTask(AppSourceCheckout::remove(checkout));
}

TEST(AppSourceCheckout, RunsExactlyTheseGitCommands)
{
    CheckoutFixture fixture;
    // Logging starts after the fixture has made its first commit, so the log holds just the
    // commands of prepare and remove.
    fixture.sandbox.logGitCalls();
    const AppSourceCheckout checkout = fixture.prepare(QStringLiteral("main"), fixture.head);
    awaitTask(AppSourceCheckout::remove(checkout));

    // The first command runs in the project's folder as the caller gave it; the later ones run in
    // the root folder which that command reported.
    const QString app = QDir::cleanPath(fixture.repo + QStringLiteral("/App"));
    const QString root = checkout.repositoryURL;
    // No ".gitmodules": no submodule command.
    const QList<QStringList> expected {
        {app, QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")},
        {root, QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--end-of-options"),
            QStringLiteral("refs/heads/main")},
        {root, QStringLiteral("worktree"), QStringLiteral("list"), QStringLiteral("--porcelain"), QStringLiteral("-z")},
        {root, QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("--detach"), QStringLiteral("--lock"),
            QStringLiteral("--reason"), AppSourceCheckout::lockReason(), QStringLiteral("--end-of-options"),
            checkout.directory, fixture.head},
        {root, QStringLiteral("worktree"), QStringLiteral("remove"), QStringLiteral("--force"),
            QStringLiteral("--force"), QStringLiteral("--end-of-options"), checkout.directory},
    };
    EXPECT_EQ(fixture.sandbox.gitCalls(), expected);
    fixture.expectNothingLeft();
}

TEST(AppSourceCheckout, ProjectsAtTheRootAndThroughSymbolicLinksAreFound)
{
    CheckoutFixture fixture;
    fixture.sandbox.commit(fixture.repo, QStringLiteral("root project"), QStringLiteral("Root.xcworkspace/contents.xcworkspacedata"));
    // The new commit moved "main", so fixture.head no longer matches the branch and would be
    // refused.
    const QString head = fixture.sandbox.git(fixture.repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    const AppSourceCheckout atRoot = fixture.prepare(QStringLiteral("main"), head, fixture.repo + QStringLiteral("/Root.xcworkspace"));
    EXPECT_EQ(atRoot.projectURL, atRoot.directory + QStringLiteral("/Root.xcworkspace"));
    awaitTask(AppSourceCheckout::remove(atRoot));

    // The link lies outside the repository and leads to its "App" folder. The project's place has
    // to be worked out from the resolved path: "linked-app/Orbit.xcodeproj" becomes
    // "App/Orbit.xcodeproj" in the worktree.
    const QString link = fixture.sandbox.path(QStringLiteral("linked-app"));
    ASSERT_TRUE(QFile::link(fixture.repo + QStringLiteral("/App"), link));
    const AppSourceCheckout linked = fixture.prepare(QStringLiteral("main"), head, link + QStringLiteral("/Orbit.xcodeproj"));
    EXPECT_EQ(linked.projectURL, linked.directory + QStringLiteral("/App/Orbit.xcodeproj"));
    EXPECT_TRUE(QFileInfo::exists(linked.projectURL));
    awaitTask(AppSourceCheckout::remove(linked));
    fixture.expectNothingLeft();
}

TEST(AppSourceCheckout, RefusesWhatWasNotReviewed)
{
    CheckoutFixture fixture;
    const QString reviewed = fixture.head;
    // Moves "main" past the commit held in reviewed, which makes the first request below out of
    // date.
    fixture.sandbox.commit(fixture.repo, QStringLiteral("after the review"));
    fixture.sandbox.git(fixture.repo, {QStringLiteral("branch"), QStringLiteral("gone")});

    EXPECT_EQ(fixture.failure(QStringLiteral("main"), reviewed),
        QStringLiteral("App branch 'main' changed after the release review. Open Ship Release again to review its new commit."));
    const QString now = fixture.sandbox.git(fixture.repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    // The first seven characters would name the right commit for git, but the full hash is
    // compared, so a shortened one is refused like a different commit.
    EXPECT_EQ(fixture.failure(QStringLiteral("main"), now.left(7)),
        QStringLiteral("App branch 'main' changed after the release review. Open Ship Release again to review its new commit."));
    fixture.sandbox.git(fixture.repo, {QStringLiteral("branch"), QStringLiteral("-D"), QStringLiteral("gone")});
    // The commit itself exists, so the deleted branch is the only reason left for refusing.
    EXPECT_EQ(fixture.failure(QStringLiteral("gone"), now),
        QStringLiteral("App branch 'gone' no longer exists. Review the release source again."));
    // A name that reads like an option is only ever a branch name.
    EXPECT_EQ(fixture.failure(QStringLiteral("--all"), now),
        QStringLiteral("App branch '--all' no longer exists. Review the release source again."));
    fixture.expectNothingLeft();
}

TEST(AppSourceCheckout, ProjectsOutsideARepositoryAreRefused)
{
    CheckoutFixture fixture;
    // Lies beside the repository in the sandbox, so no repository contains it.
    QDir().mkpath(fixture.sandbox.path(QStringLiteral("loose/Loose.xcodeproj")));
    EXPECT_EQ(fixture.failure(QStringLiteral("main"), fixture.head, fixture.sandbox.path(QStringLiteral("loose/Loose.xcodeproj"))),
        QStringLiteral("The app project is not in a Git repository."));
    // The project's folder is in the repository, but the project itself links to a folder outside it.
    const QString linked = fixture.repo + QStringLiteral("/App/Loose.xcodeproj");
    ASSERT_TRUE(QFile::link(fixture.sandbox.path(QStringLiteral("loose/Loose.xcodeproj")), linked));
    // Here the folder check passes, because "App" is inside the repository. The refusal comes from
    // following the project's own link to "loose".
    EXPECT_EQ(fixture.failure(QStringLiteral("main"), fixture.head, linked), QStringLiteral("The app project is outside its Git repository."));
    fixture.expectNothingLeft();
}

TEST(AppSourceCheckout, ABranchNamedWithALeadingDashIsCheckedOut)
{
    CheckoutFixture fixture;
    // git's branch command rejects names with a leading dash, so the reference is written
    // directly. Unlike "--all" in the refusal test, this branch exists and must be usable.
    fixture.sandbox.git(fixture.repo, {QStringLiteral("update-ref"), QStringLiteral("refs/heads/-x"), fixture.head});
    const AppSourceCheckout checkout = fixture.prepare(QStringLiteral("-x"), fixture.head);
    EXPECT_TRUE(QFileInfo::exists(checkout.projectURL));
    awaitTask(AppSourceCheckout::remove(checkout));
    fixture.expectNothingLeft();
}

TEST(AppSourceCheckout, SubmodulesAreLoadedOnlyWhenTheRepositoryHasThem)
{
    CheckoutFixture fixture;
    const QString library = fixture.sandbox.makeRepository(QStringLiteral("Library"));
    fixture.sandbox.commit(library, QStringLiteral("library"), QStringLiteral("Library.swift"));
    fixture.sandbox.git(fixture.repo, {QStringLiteral("submodule"), QStringLiteral("add"), QStringLiteral("-q"), library,
                                          QStringLiteral("Vendor/Library")});
    // Adding a submodule only stages ".gitmodules" and the link to the library's commit; they have
    // to be committed before a worktree of HEAD can contain them.
    fixture.sandbox.git(fixture.repo, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("add library")});
    const QString head = fixture.sandbox.git(fixture.repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();

    fixture.sandbox.logGitCalls();
    const AppSourceCheckout checkout = fixture.prepare(QStringLiteral("main"), head);
    EXPECT_TRUE(QFileInfo::exists(checkout.directory + QStringLiteral("/Vendor/Library/Library.swift")));
    // The first entry is the working folder: the submodules are loaded in the new worktree and not
    // in the user's repository.
    const QStringList update {checkout.directory, QStringLiteral("submodule"), QStringLiteral("update"), QStringLiteral("--init"),
        QStringLiteral("--recursive")};
    EXPECT_TRUE(fixture.sandbox.gitCalls().contains(update));
    awaitTask(AppSourceCheckout::remove(checkout));
    fixture.expectNothingLeft();

    // A submodule that cannot be fetched fails the checkout and leaves nothing behind.
    QDir(library).removeRecursively();
    // The submodule step comes after the worktree has been added, so this failure has to undo a
    // finished worktree.
    const QString message = fixture.failure(QStringLiteral("main"), head);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Could not load app submodules: "))) << message.toStdString();
    // The message must go on after the prefix with a reason for the failure.
    EXPECT_GT(message.size(), QStringLiteral("Could not load app submodules: ").size());
    fixture.expectNothingLeft();
}

// A remote that asks for a password (a private submodule) must fail at once: nobody can answer git's prompt.
TEST(AppSourceCheckout, GitNeverWaitsOnACredentialPrompt)
{
    CheckoutFixture fixture;
    // The environment allows prompts on purpose. A 0 in the log can then only have been set by the
    // code that starts git.
    fixture.sandbox.setVariable("GIT_TERMINAL_PROMPT", "1");
    const QString seen = fixture.sandbox.path(QStringLiteral("prompt-settings"));
    // Writes one line per run, the setting and the git subcommand, such as "0 rev-parse", then
    // hands over to git. It names /usr/bin/git in full because a lookup through the search path
    // would find the wrapper again.
    const QString wrapper = fixture.sandbox.writeScript(QStringLiteral("prompt-bin/git"),
        "echo \"${GIT_TERMINAL_PROMPT:-unset} $1\" >> '" + seen.toUtf8() + "'\nexec /usr/bin/git \"$@\"");
    fixture.sandbox.setVariable("VELLPORT_TOOL_SEARCH_PATH",
        (QFileInfo(wrapper).absolutePath() + QLatin1Char(':') + ProcessRunner::searchPathPrefix()).toUtf8());
    const AppSourceCheckout checkout = fixture.prepare(QStringLiteral("main"), fixture.head);
    // Removed before the log is read, so the commands used for removal are checked too.
    awaitTask(AppSourceCheckout::remove(checkout));
    QFile file(seen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList runs = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // With an empty log the loop below would pass without checking anything.
    ASSERT_FALSE(runs.isEmpty());
    // The space belongs to the check: it ends the value, so only a plain 0 matches.
    for (const QString &run : runs)
        EXPECT_TRUE(run.startsWith(QLatin1String("0 "))) << run.toStdString();
}

TEST(AppSourceCheckout, GeneratesAMissingProjectFromProjectYml)
{
    MacToolsEnvironment tools;
    CheckoutFixture fixture;
    // The branch keeps only project.yml; the working copy has the generated project.
    fixture.sandbox.git(fixture.repo, {QStringLiteral("rm"), QStringLiteral("-rq"), QStringLiteral("App/Orbit.xcodeproj")});
    fixture.sandbox.commit(fixture.repo, QStringLiteral("only project.yml"), QStringLiteral("App/project.yml"), "name: Orbit\n");
    const QString head = fixture.sandbox.git(fixture.repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    // Keeps the state with project.yml only under "App" for the last case, since "main" moves on.
    fixture.sandbox.git(fixture.repo, {QStringLiteral("branch"), QStringLiteral("nested-yml")});
    // Removing the project with git also deleted it from the working copy. It is recreated without
    // being committed, so the selected project exists on disk but not in the commit.
    QDir().mkpath(fixture.project);

    // xcodegen runs in the worktree root, so project.yml must lie there.
    fixture.sandbox.commit(fixture.repo, QStringLiteral("project.yml at root"), QStringLiteral("project.yml"), "name: Orbit\n");
    const QString withRootYml = fixture.sandbox.git(fixture.repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    // Marks the commit that has project.yml at the root and no project there. The failure cases
    // below use it after "main" has moved again.
    fixture.sandbox.git(fixture.repo, {QStringLiteral("branch"), QStringLiteral("root-yml")});
    const QString rootProject = fixture.repo + QStringLiteral("/Orbit.xcodeproj");
    QDir().mkpath(rootProject);
    const AppSourceCheckout generated = fixture.prepare(QStringLiteral("main"), withRootYml, rootProject);
    EXPECT_TRUE(QFileInfo::exists(generated.projectURL + QStringLiteral("/project.pbxproj")));
    const auto calls = tools.calls(QStringLiteral("xcodegen"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments, QStringList {QStringLiteral("generate")});
    // Generation runs in the worktree, so the project is not written into the user's repository.
    EXPECT_EQ(calls[0].workingDirectory, generated.directory);
    awaitTask(AppSourceCheckout::remove(generated));

    // The generated project has another name than the one in the working copy.
    const QString otherProject = fixture.repo + QStringLiteral("/Other.xcodeproj");
    // project.yml names the project "Orbit", so generating yields Orbit.xcodeproj and the selected
    // Other.xcodeproj is still missing. Its presence must be checked after generation, not assumed
    // from xcodegen's success.
    QDir().mkpath(otherProject);
    EXPECT_EQ(fixture.failure(QStringLiteral("root-yml"), withRootYml, otherProject),
        QStringLiteral("The selected commit does not contain Other.xcodeproj. Choose a branch with this project, or build the "
                       "current working copy."));
    fixture.expectNothingLeft();

    // A project in the commit is never regenerated.
    tools.clearCalls();
    fixture.sandbox.commit(fixture.repo, QStringLiteral("project back"), QStringLiteral("Orbit.xcodeproj/project.pbxproj"), "kept");
    const QString withProject = fixture.sandbox.git(fixture.repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    const AppSourceCheckout kept = fixture.prepare(QStringLiteral("main"), withProject, rootProject);
    EXPECT_TRUE(tools.calls(QStringLiteral("xcodegen")).isEmpty());
    awaitTask(AppSourceCheckout::remove(kept));

    // Failing generation.
    tools.setFailure(QStringLiteral("xcodegen"), QStringLiteral("invalid-spec"));
    // The tool's error text is passed on unchanged, with its final line break.
    EXPECT_EQ(fixture.failure(QStringLiteral("root-yml"), withRootYml, rootProject),
        QStringLiteral("Could not generate the app's Xcode project: Spec validation error: Target \"App\" has invalid sources\n"));
    fixture.expectNothingLeft();
    // project.yml not at the root: nothing is generated and the project is missing.
    EXPECT_EQ(fixture.failure(QStringLiteral("nested-yml"), head),
        QStringLiteral("The selected commit does not contain App/Orbit.xcodeproj. Choose a branch with this project, or build "
                       "the current working copy."));
    fixture.expectNothingLeft();
}

TEST(AppSourceCheckout, AProjectThatLinksToNothingIsNotInTheCommit)
{
    CheckoutFixture fixture;
    const auto git = [&fixture](const QStringList &arguments) { fixture.sandbox.git(fixture.repo, arguments); };
    // The link is committed on a branch of its own, so "main" keeps the real project.
    git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("linked")});
    git({QStringLiteral("rm"), QStringLiteral("-rq"), QStringLiteral("App/Orbit.xcodeproj")});
    // Removing its last tracked file can make git delete the "App" folder too, and the link needs
    // it.
    QDir().mkpath(fixture.repo + QStringLiteral("/App"));
    ASSERT_TRUE(QFile::link(fixture.sandbox.path(QStringLiteral("nowhere/Orbit.xcodeproj")), fixture.project));
    git({QStringLiteral("add"), QStringLiteral("-A")});
    git({QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("dangling project")});
    const QString linked = fixture.sandbox.git(fixture.repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    // Going back to "main" restores the real project folder. The selected path is then valid on
    // disk, and only the commit being checked out holds the dangling link; the assertion below
    // confirms this starting point.
    git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
    ASSERT_TRUE(QFileInfo(fixture.project).isDir());

    // The worktree does contain an entry with the right name. The request is refused because that
    // entry leads nowhere.
    EXPECT_EQ(fixture.failure(QStringLiteral("linked"), linked),
        QStringLiteral("The selected commit does not contain App/Orbit.xcodeproj. Choose a branch with this project, or build "
                       "the current working copy."));
    fixture.expectNothingLeft();
}

TEST(AppSourceCheckout, MissingXcodegenIsAGenerationFailure)
{
    CheckoutFixture fixture;
    // Both variables are narrowed to the system folders, so that xcodegen is not found through
    // either.
    fixture.sandbox.setVariable("VELLPORT_TOOL_SEARCH_PATH", "/usr/bin:/bin");
    fixture.sandbox.setVariable("PATH", "/usr/bin:/bin");
    // With project.yml at the root and no project in the commit, the checkout does reach the
    // generation step.
    fixture.sandbox.commit(fixture.repo, QStringLiteral("add project.yml"), QStringLiteral("project.yml"), "name: Orbit\n");
    const QString head = fixture.sandbox.git(fixture.repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    const QString rootProject = fixture.repo + QStringLiteral("/Orbit.xcodeproj");
    QDir().mkpath(rootProject);
    const QString message = fixture.failure(QStringLiteral("main"), head, rootProject);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Could not generate the app's Xcode project: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("xcodegen"))) << message.toStdString();
    fixture.expectNothingLeft();
}

TEST(AppSourceCheckout, AFailedWorktreeCreationLeavesNothingBehind)
{
    CheckoutFixture fixture;
    // git registers the worktree and checks it out before its post-checkout hook fails the command.
    fixture.sandbox.writeScript(QStringLiteral("Orbit/.git/hooks/post-checkout"), "echo 'hook refused' >&2\nexit 1");
    const QString message = fixture.failure(QStringLiteral("main"), fixture.head);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Could not prepare the selected app branch: "))) << message.toStdString();
    // What the hook wrote to standard error must reach the user, since it is the actual reason for
    // the failure.
    EXPECT_TRUE(message.contains(QStringLiteral("hook refused"))) << message.toStdString();
    fixture.expectNothingLeft();
}

TEST(AppSourceCheckout, ACancelledCheckoutLeavesNothingBehind)
{
    CheckoutFixture fixture;
    const QString marker = fixture.sandbox.path(QStringLiteral("hook-started"));
    // The marker is created first, to signal that git has reached the hook. "exec" turns the shell
    // into the sleep, so there is no extra child process that could live on when the hook is
    // stopped.
    fixture.sandbox.writeScript(QStringLiteral("Orbit/.git/hooks/post-checkout"), "touch '" + marker.toUtf8() + "'\nexec sleep 60");
    CancellationSource source;
    // prepare blocks this thread in awaitTask, so the cancellation has to come from a timer that
    // fires while it waits. It looks for the marker every 5 ms and cancels once, which hits the
    // checkout in the middle of adding the worktree.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (QFile::exists(marker) && !source.isCancelled())
            source.cancel();
    });
    watcher.start(5);
    EXPECT_THROW(fixture.prepare(QStringLiteral("main"), fixture.head, {}, source.token()), CancellationError);
    // Confirms that the watcher saw the hook start, and that the exception came from this
    // cancellation.
    EXPECT_TRUE(source.isCancelled());
    fixture.expectNothingLeft();
}

// Worktrees of the user's own in the app's repository, which the program never unregisters: a live one, stale ones
// (their folders gone) unlocked and locked for a reason of the user's, and a stale one that bears the program's name.
struct UsersWorktrees
{
    explicit UsersWorktrees(const CheckoutFixture &fixture)
        : fixture(fixture)
    {
        // The live one: its folder stays in place, unlike those in the loop below.
        add(fixture.sandbox.path(QStringLiteral("live-tree")), {});
        for (const QString &gone :
            {fixture.sandbox.path(QStringLiteral("gone-tree")), fixture.sandbox.path(QStringLiteral("locked-tree")),
                fixture.temp + QStringLiteral("/Vellport-App-0F0E0D0C-0000-4000-8000-000000000000")}) {
            add(gone,
                gone.endsWith(QLatin1String("locked-tree")) ? QStringLiteral("on a disk that comes back") : QString());
            // Deleting the folder without telling git is what makes the registration stale.
            EXPECT_TRUE(QDir(gone).removeRecursively());
        }
        // Sorted like the result of registered(), so the two lists can be compared directly.
        std::sort(paths.begin(), paths.end());
    }
    // An empty lockReason adds the worktree unlocked.
    void add(const QString &path, const QString &lockReason)
    {
        QStringList arguments {
            QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), QStringLiteral("--detach")};
        if (!lockReason.isEmpty())
            arguments += {QStringLiteral("--lock"), QStringLiteral("--reason"), lockReason};
        fixture.sandbox.git(fixture.repo, arguments + QStringList {path});
        // Recorded while the folder still exists, because canonicalPath returns an empty string
        // for a missing one. It is resolved to match the paths git lists.
        paths.append(QDir(path).canonicalPath());
    }
    // The registered worktrees besides the repository's own.
    QStringList registered() const
    {
        QStringList found;
        for (const QString &line :
            fixture.sandbox
                .git(fixture.repo, {QStringLiteral("worktree"), QStringLiteral("list"), QStringLiteral("--porcelain")})
                .split(QLatin1Char('\n'))) {
            // "worktree " is 9 characters long, so mid(9) leaves the path. The repository's own
            // entry is skipped.
            if (line.startsWith(QLatin1String("worktree ")) && line.mid(9) != QDir(fixture.repo).canonicalPath())
                found.append(line.mid(9));
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // Only a reference, so the CheckoutFixture must be declared before this object and outlive it.
    const CheckoutFixture &fixture;
    QStringList paths;
};

// git refuses to remove a worktree whose ".git" no longer leads to its registration: the folder is deleted and the
// worktree unregistered all the same, and none of the user's own worktrees goes with it, stale ones included (a prune
// would take those).
TEST(AppSourceCheckout, RemoveTakesWhatGitRefusesToRemoveAndNothingOfTheUsers)
{
    CheckoutFixture fixture;
    const UsersWorktrees users(fixture);
    const AppSourceCheckout checkout = fixture.prepare(QStringLiteral("main"), fixture.head);
    // Breaks the link from the folder to its registration, as the repository's record of the
    // worktree remains.
    fixture.sandbox.writeFile(checkout.directory + QStringLiteral("/.git"), "gitdir: /nowhere\n");
    // Proves the premise of the test: git refuses even with "--force" given twice, so remove has
    // to succeed by another way.
    EXPECT_NE(fixture.sandbox.gitStatus(fixture.repo,
                  {QStringLiteral("worktree"), QStringLiteral("remove"), QStringLiteral("--force"),
                      QStringLiteral("--force"), checkout.directory}),
        0);
    awaitTask(AppSourceCheckout::remove(checkout));
    EXPECT_FALSE(QFileInfo::exists(checkout.directory));
    // Equal lists mean that the checkout's registration is gone and that the live, stale and
    // locked ones all remain.
    EXPECT_EQ(users.registered(), users.paths);
}

// A copy killed during a release leaves its worktree: its folder names its registration, and both go; a worktree of
// the user's, or one whose registration names another folder, is not the program's and stays registered.
TEST(AppSourceCheckout, ALeftoverWorktreeIsUnregisteredOnlyWhenItIsTheProgramsOwn)
{
    CheckoutFixture fixture;
    const UsersWorktrees users(fixture);
    const AppSourceCheckout left = fixture.prepare(QStringLiteral("main"), fixture.head);
    // A second checkout that must survive: its registration is the one the copied ".git" will
    // name.
    const AppSourceCheckout other = fixture.prepare(QStringLiteral("main"), fixture.head);
    // A folder whose ".git" names the other's registration, as a copy of the folder would.
    const QString copy = fixture.temp + QStringLiteral("/Vellport-App-copy");
    // The copy bears the program's prefix and a valid ".git", but the registration named there
    // belongs to another folder. Going by the name or the ".git" file alone would unregister a
    // worktree still in use.
    fixture.sandbox.writeFile(copy + QStringLiteral("/.git"), readFile(other.directory + QStringLiteral("/.git")));

    // Three folders to be left alone: the user's live worktree, the copy, and a path that does not
    // exist. None of these calls may throw.
    for (const QString &notOurs :
        {fixture.sandbox.path(QStringLiteral("live-tree")), copy, fixture.sandbox.path(QStringLiteral("nowhere"))})
        awaitTask(AppSourceCheckout::removeLeftover(notOurs));
    awaitTask(AppSourceCheckout::removeLeftover(left.directory));

    // Of the two checkouts only left disappears; other is still registered beside the user's
    // worktrees.
    QStringList expected = users.paths + QStringList {QDir(other.directory).canonicalPath()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(users.registered(), expected);
    EXPECT_FALSE(QFileInfo::exists(left.directory));
    // The copy is not deleted either: a folder whose registration does not name it is not treated
    // as the program's.
    EXPECT_TRUE(QFileInfo::exists(copy + QStringLiteral("/.git")));
    awaitTask(AppSourceCheckout::remove(other));
}

// A worktree of the program's whose folder is gone with the temporary folder's contents (a restart after a killed
// copy): locked, git never prunes it, and the next checkout of the repository unregisters it; the user's stay.
TEST(AppSourceCheckout, TheNextCheckoutUnregistersTheProgramsWorktreesWhoseFoldersAreGone)
{
    CheckoutFixture fixture;
    const UsersWorktrees users(fixture);
    const AppSourceCheckout left = fixture.prepare(QStringLiteral("main"), fixture.head);
    // Must be resolved before the folder is deleted; afterwards canonicalPath would return an
    // empty string.
    const QString leftPath = QDir(left.directory).canonicalPath();
    ASSERT_TRUE(QDir(left.directory).removeRecursively());
    // Deleting the folder leaves the registration behind, which is the state the next checkout has
    // to clear up.
    ASSERT_TRUE(users.registered().contains(leftPath));

    const AppSourceCheckout next = fixture.prepare(QStringLiteral("main"), fixture.head);
    QStringList expected = users.paths + QStringList {QDir(next.directory).canonicalPath()};
    std::sort(expected.begin(), expected.end());
    // The old checkout is gone from the list and the new one is in it. The user's stale worktree
    // with the program's kind of folder name stays, so a matching name and a missing folder are
    // not enough to have a worktree unregistered.
    EXPECT_EQ(users.registered(), expected);
    awaitTask(AppSourceCheckout::remove(next));
    EXPECT_EQ(users.registered(), users.paths);
}

} // namespace
