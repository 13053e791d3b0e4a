/*
 * Runs AppSourceInspector against two sorts of git and checks what it reads about the source
 * folder of an app project. Tests with a GitSandbox start the real git in throwaway repositories,
 * while the fakes defined here answer run() from memory, so odd output, failures and the folder of
 * a command can be set or observed exactly. The inspector first asks for the repository's top
 * level, refuses one that is or holds the home folder, and then sends its other status commands
 * from that top level; the branch listing is a separate, single command. awaitTask drives each
 * coroutine to its end before the checks look at what the fakes recorded. The tests of hanging
 * commands move a ManualClock forward instead of waiting out the time limit.
 */
#include "AwaitTask.h"
#include "GitSandbox.h"
#include "foundation/ManualClock.h"
#include "tools/AppSourceInspector.h"
#include "tools/AppSourceSelection.h"
#include "tools/ProcessExecutionError.h"
#include "tools/SystemGitCommandRunner.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Canned git answers by first argument, recording where each command ran.
class ScriptedGit : public GitCommandRunning
{
public:
    // Keyed by the whole argument list joined with single spaces, so "rev-parse HEAD" and
    // "rev-parse --short HEAD" are separate entries. A command without an entry ends with exit
    // code 1, which makes a changed command line show up as a failed one.
    QHash<QString, ProcessResult> replies;
    // In call order, one entry per command, including commands that have no reply. It is mutable
    // because run() is const in the interface.
    mutable QStringList folders;
    QCoro::Task<ProcessResult> run(QStringList arguments, QString directory, CancellationToken = {}) const override
    {
        folders.append(directory);
        co_return replies.value(arguments.join(QLatin1Char(' ')), ProcessResult {1, {}, QStringLiteral("unexpected")});
    }
};

// The second argument is the home folder that the inspector compares repositories with and puts in
// place of "~". Taking it from the sandbox keeps the result independent of the account that runs
// the tests.
AppSourceInspector realInspector(const GitSandbox &sandbox)
{
    return AppSourceInspector(std::make_shared<SystemGitCommandRunner>(), sandbox.home());
}

TEST(AppSourceInspector, StatusOfACleanAndOfAChangedWorkingCopy)
{
    GitSandbox sandbox;
    const QString repo = sandbox.makeRepository(QStringLiteral("Orbit"));
    const QString full = sandbox.commit(repo, QStringLiteral("first"), QStringLiteral("Orbit.xcodeproj/project.pbxproj"));
    // This folder has an extension, so git starts in its parent, which is the repository itself.
    const QString project = repo + QStringLiteral("/Orbit.xcodeproj");
    const AppSourceInspector inspector = realInspector(sandbox);

    const std::optional<AppSourceStatus> clean = awaitTask(inspector.status(project));
    ASSERT_TRUE(clean);
    EXPECT_EQ(clean->branch, QStringLiteral("main"));
    EXPECT_EQ(clean->fullCommit, full);
    // Git picks the length of the short hash, so only its relation to the full one is fixed: a
    // true prefix, never the whole.
    EXPECT_TRUE(full.startsWith(clean->commit));
    EXPECT_LT(clean->commit.size(), full.size());
    EXPECT_TRUE(clean->changedPaths.isEmpty());
    EXPECT_EQ(clean->changedFileCount(), 0);
    EXPECT_FALSE(clean->hasLocalChanges());

    // Overwriting the committed file gives one modified path, and the next write gives one
    // untracked path. Git puts a path with a space in quotes in this output, and the inspector
    // passes the quotes on, which is why the second expected path carries them.
    sandbox.writeFile(repo + QStringLiteral("/Orbit.xcodeproj/project.pbxproj"), "changed");
    sandbox.writeFile(repo + QStringLiteral("/New Folder/Added.swift"), "new");
    const std::optional<AppSourceStatus> changed = awaitTask(inspector.status(project));
    ASSERT_TRUE(changed);
    // Untracked files are listed one by one, not as their folder.
    EXPECT_EQ(changed->changedPaths,
        QStringList({QStringLiteral("Orbit.xcodeproj/project.pbxproj"), QStringLiteral("\"New Folder/Added.swift\"")}));
    EXPECT_EQ(changed->changedFileCount(), 2);
    EXPECT_TRUE(changed->hasLocalChanges());
}

TEST(AppSourceInspector, DetachedHeadAndUnbornRepositories)
{
    GitSandbox sandbox;
    const QString repo = sandbox.makeRepository(QStringLiteral("app"));
    const QString first = sandbox.commit(repo, QStringLiteral("first"));
    sandbox.commit(repo, QStringLiteral("second"));
    // Checking out a hash instead of a branch name detaches HEAD. The second commit keeps main's
    // tip apart from HEAD, so reading the tip of main by mistake would give a different hash.
    sandbox.git(repo, {QStringLiteral("checkout"), QStringLiteral("-q"), first});
    const AppSourceInspector inspector = realInspector(sandbox);

    const std::optional<AppSourceStatus> detached = awaitTask(inspector.status(repo));
    ASSERT_TRUE(detached);
    EXPECT_EQ(detached->branch, QStringLiteral("detached HEAD"));
    EXPECT_EQ(detached->fullCommit, first);
    EXPECT_FALSE(detached->commit.isEmpty());

    // A repository without a commit has no HEAD to resolve, so the status is empty. The branch
    // listing succeeds there but finds no refs, and its path need not exist, because git runs in
    // the parent folder.
    const QString unborn = sandbox.makeRepository(QStringLiteral("empty"));
    EXPECT_FALSE(awaitTask(inspector.status(unborn)));
    EXPECT_TRUE(awaitTask(inspector.branches(unborn + QStringLiteral("/App.xcodeproj"))).isEmpty());
    // Not a repository at all.
    QDir().mkpath(sandbox.path(QStringLiteral("plain")));
    EXPECT_FALSE(awaitTask(inspector.status(sandbox.path(QStringLiteral("plain")))));
}

TEST(AppSourceInspector, RepositoriesAtOrAboveTheHomeFolderAreNotTheApps)
{
    GitSandbox sandbox;
    // The same repository plays two parts below: it is the home folder when home is its root, and
    // it lies above the home folder when home is its "user" subfolder.
    const QString repo = sandbox.makeRepository(QStringLiteral("home"));
    sandbox.commit(repo, QStringLiteral("dotfiles"));
    QDir().mkpath(repo + QStringLiteral("/user/Projects/Orbit"));
    const auto git = std::make_shared<SystemGitCommandRunner>();

    // The repository is the home folder, or holds it.
    EXPECT_FALSE(awaitTask(AppSourceInspector(git, repo).status(repo + QStringLiteral("/Projects"))));
    // Home is <repo>/user and git reports <repo> as the top level. The project lies inside home,
    // but the repository does not, and the repository's place is what decides.
    EXPECT_FALSE(awaitTask(AppSourceInspector(git, repo + QStringLiteral("/user")).status(repo + QStringLiteral("/user/Projects/Orbit"))));
    // A "~" path reaches the same folder.
    EXPECT_FALSE(awaitTask(AppSourceInspector(git, repo).status(QStringLiteral("~/Projects"))));
    // A repository below the home folder is the app's.
    const QString below = repo + QStringLiteral("/user/Projects/Orbit");
    // With a repository of its own, the folder refused a moment ago is now accepted: git reports
    // the nearest top level, <repo>/user/Projects/Orbit, which lies below the home <repo>/user.
    sandbox.git(below, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    sandbox.commit(below, QStringLiteral("app"));
    EXPECT_TRUE(awaitTask(AppSourceInspector(git, repo + QStringLiteral("/user")).status(QStringLiteral("~/Projects/Orbit"))));

    // A top level of "/" lies above every home folder. The single recorded folder also shows that
    // no further command runs after the refusal; it is /srv because /srv/app is expected not to
    // exist on the machine, and a missing path starts in its parent.
    ScriptedGit root;
    root.replies.insert(QStringLiteral("rev-parse --show-toplevel"), {0, QStringLiteral("/\n"), {}});
    // The deleter does nothing because the fake lives on the stack. It must therefore outlive the
    // inspector, and the same holds wherever this form is used below.
    EXPECT_FALSE(awaitTask(AppSourceInspector(std::shared_ptr<const GitCommandRunning>(&root, [](auto *) {}), sandbox.home())
                               .status(QStringLiteral("/srv/app"))));
    EXPECT_EQ(root.folders, QStringList {QStringLiteral("/srv")});
}

TEST(AppSourceInspector, StatusLinesKeepTheirLeadingSpaceAndEveryCommandMustSucceed)
{
    ScriptedGit git;
    git.replies.insert(QStringLiteral("rev-parse --show-toplevel"), {0, QStringLiteral("/work/orbit\n"), {}});
    git.replies.insert(QStringLiteral("branch --show-current"), {0, QStringLiteral("feature/x\n"), {}});
    git.replies.insert(QStringLiteral("rev-parse --short HEAD"), {0, QStringLiteral("abc1234\n"), {}});
    git.replies.insert(QStringLiteral("rev-parse HEAD"), {0, QStringLiteral("abc1234ffff\n"), {}});
    // Each line loses its two status columns and the space after them, along with a trailing
    // carriage return. Trimming the whole output first would turn " M Resources/Notes.txt" into "M
    // Resources/Notes.txt", and the cut would then leave "esources/Notes.txt". The blank line is
    // dropped, while the lone "?" is too short to hold a path and still counts as a change, with
    // an empty path.
    git.replies.insert(QStringLiteral("status --porcelain=v1 --untracked-files=all"),
        {0, QStringLiteral(" M Resources/Notes.txt\r\nR  old -> new\n\n?\n"), {}});
    const AppSourceInspector inspector(std::shared_ptr<const GitCommandRunning>(&git, [](auto *) {}), QStringLiteral("/home/u"));

    const std::optional<AppSourceStatus> status = awaitTask(inspector.status(QStringLiteral("/work/orbit/App/Orbit.xcodeproj")));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->branch, QStringLiteral("feature/x"));
    EXPECT_EQ(status->commit, QStringLiteral("abc1234"));
    EXPECT_EQ(status->changedPaths, QStringList({QStringLiteral("Resources/Notes.txt"), QStringLiteral("old -> new"), QString()}));
    // The first command runs beside the project, where the top level is not known yet. The other
    // four run in the top level that this first answer named.
    EXPECT_EQ(git.folders,
        QStringList({QStringLiteral("/work/orbit/App"), QStringLiteral("/work/orbit"), QStringLiteral("/work/orbit"),
            QStringLiteral("/work/orbit"), QStringLiteral("/work/orbit")}));

    // Only the exit code changes and the output stays "abc1234", so this shows that the code
    // decides and that usable text from a failed command is not taken.
    git.replies[QStringLiteral("rev-parse --short HEAD")].exitCode = 128;
    EXPECT_FALSE(awaitTask(inspector.status(QStringLiteral("/work/orbit/App/Orbit.xcodeproj"))));
}

// Raises on one command, as a git that times out or cannot start; answers the others like ScriptedGit.
class FailingGit : public ScriptedGit
{
public:
    // Compared with the joined arguments, in the same form as the keys of replies.
    QString raisesOn;
    QCoro::Task<ProcessResult> run(QStringList arguments, QString directory, CancellationToken = {}) const override
    {
        // Being inside a coroutine, the throw is stored in the task and reaches the inspector when
        // it awaits the result, as an error from a real run would.
        if (arguments.join(QLatin1Char(' ')) == raisesOn)
            throw ProcessExecutionError::timedOut(15);
        // The class name in front is needed: a plain run() would call this override again with the
        // same arguments, without end.
        auto pending = ScriptedGit::run(arguments, directory);
        co_return co_await pending;
    }
};

TEST(AppSourceInspector, AGitRunThatRaisesIsAnEmptyAnswer)
{
    // One command fails per round. The first four belong to the status and the last one to the
    // branch listing, so a failure on one side must leave the other side's answer whole.
    for (const char *command : {"rev-parse --show-toplevel", "branch --show-current", "rev-parse HEAD",
             "status --porcelain=v1 --untracked-files=all", "for-each-ref --format=%(refname)%09%(objectname) refs/heads"}) {
        FailingGit git;
        git.replies.insert(QStringLiteral("rev-parse --show-toplevel"), {0, QStringLiteral("/work/orbit\n"), {}});
        git.replies.insert(QStringLiteral("branch --show-current"), {0, QStringLiteral("main\n"), {}});
        git.replies.insert(QStringLiteral("rev-parse --short HEAD"), {0, QStringLiteral("abc1234\n"), {}});
        git.replies.insert(QStringLiteral("rev-parse HEAD"), {0, QStringLiteral("abc1234ffff\n"), {}});
        // Empty output with exit code 0 means a clean working copy, so the status still has a
        // value in the round where only the listing fails.
        git.replies.insert(QStringLiteral("status --porcelain=v1 --untracked-files=all"), {0, QString(), {}});
        git.replies.insert(QStringLiteral("for-each-ref --format=%(refname)%09%(objectname) refs/heads"),
            {0, QStringLiteral("refs/heads/main\tabc1234ffff\n"), {}});
        git.raisesOn = QString::fromUtf8(command);
        const AppSourceInspector inspector(std::shared_ptr<const GitCommandRunning>(&git, [](auto *) {}), QStringLiteral("/home/u"));
        // True only in the round where the branch command raises. Then the status is present and
        // the branches are empty; in the other rounds it is the reverse, for example a raise on
        // "rev-parse HEAD" gives no status but still lists main.
        const bool listing = git.raisesOn.startsWith(QLatin1String("for-each-ref"));
        EXPECT_EQ(awaitTask(inspector.status(QStringLiteral("/work/orbit/Orbit.xcodeproj"))).has_value(), listing) << command;
        EXPECT_EQ(awaitTask(inspector.branches(QStringLiteral("/work/orbit/Orbit.xcodeproj"))).isEmpty(), listing) << command;
        // The readings keep why: a git that did not answer is no folder without a repository.
        const AppSourceInspector::StatusReading status
            = awaitTask(inspector.readStatus(QStringLiteral("/work/orbit/Orbit.xcodeproj")));
        const AppSourceInspector::BranchListing branches
            = awaitTask(inspector.listBranches(QStringLiteral("/work/orbit/Orbit.xcodeproj")));
        // The inspector uses its own sentence for a time-out. The text of ProcessExecutionError,
        // checked in the SystemGitCommandRunner test further down, is a different one.
        const std::optional<QString> timedOut = QStringLiteral("Git did not answer within 15 seconds.");
        EXPECT_EQ(status.failure, listing ? std::nullopt : timedOut) << command;
        EXPECT_EQ(branches.failure, listing ? timedOut : std::nullopt) << command;
    }
}

// Gives one answer, or raises, whatever it is asked.
class OneAnswerGit : public GitCommandRunning
{
public:
    ProcessResult answer;
    // Takes precedence over the answer; a null pointer means that the answer is returned.
    std::exception_ptr raised;
    QCoro::Task<ProcessResult> run(QStringList, QString, CancellationToken = {}) const override
    {
        if (raised)
            std::rethrow_exception(raised);
        co_return answer;
    }
};

// Which empty answers are git's own (no repository, no commit yet, a command that exits with an error) and which
// are no answer at all (a git killed by a signal, one that could not start).
TEST(AppSourceInspector, AnEmptyAnswerSaysWhetherGitAnswered)
{
    struct Case
    {
        const char *name;
        // Returned for every command, so it serves as the answer to the branch listing too.
        ProcessResult topLevel;
        std::exception_ptr raised;
        // Empty when git itself answered, even with an error; otherwise the sentence that tells
        // why there is no answer.
        std::optional<QString> failure;
    };
    // Exit code 128 is a real answer from git, so it carries no failure text. The trailing true in
    // the second case marks an end by signal, and that flag is what sets its 9 apart from an
    // ordinary exit code. An error that is neither a time-out nor a stop passes its own message
    // through, and a CancellationError becomes a reading with a reason instead of being thrown on.
    const Case cases[] = {
        {"not a repository", {128, {}, QStringLiteral("fatal: not a git repository")}, {}, std::nullopt},
        {"killed by a signal", {9, {}, {}, true}, {}, QStringLiteral("Git was stopped before it answered.")},
        {"could not start", {},
            std::make_exception_ptr(VellportError(QStringLiteral("Vellport.ProcessLaunch"), 0,
                QStringLiteral("Could not start git: No such file or directory."))),
            QStringLiteral("Could not start git: No such file or directory.")},
        {"stopped", {}, std::make_exception_ptr(CancellationError()),
            QStringLiteral("Git was stopped before it answered.")},
    };
    for (const Case &c : cases) {
        auto git = std::make_shared<OneAnswerGit>();
        git->answer = c.topLevel;
        git->raised = c.raised;
        const AppSourceInspector inspector(git, QStringLiteral("/home/u"));
        const AppSourceInspector::StatusReading status
            = awaitTask(inspector.readStatus(QStringLiteral("/work/orbit/Orbit.xcodeproj")));
        EXPECT_FALSE(status.status) << c.name;
        EXPECT_EQ(status.failure, c.failure) << c.name;
        EXPECT_EQ(awaitTask(inspector.listBranches(QStringLiteral("/work/orbit/Orbit.xcodeproj"))).failure, c.failure)
            << c.name;
    }
}

TEST(AppSourceInspector, BranchesSortLikeFileNamesAndSkipMalformedLines)
{
    GitSandbox sandbox;
    const QString repo = sandbox.makeRepository(QStringLiteral("app"));
    const QString head = sandbox.commit(repo, QStringLiteral("first"));
    // The names mix upper and lower case and numbers of different length, so a plain comparison by
    // character code would fail: it would put "Release-9" first and "release-10" before
    // "release-9a". The expected order ignores case and compares digits as numbers, 9 before 10.
    for (const char *name : {"release-10", "Release-9", "feature/Zeta", "feature/alpha", "release-9a"})
        sandbox.git(repo, {QStringLiteral("branch"), QString::fromUtf8(name)});

    const QList<AppSourceBranch> branches = awaitTask(realInspector(sandbox).branches(repo + QStringLiteral("/App.xcodeproj")));
    QStringList names;
    for (const AppSourceBranch &branch : branches) {
        names.append(branch.name);
        // The branches were created without a starting point, so each points at the commit that
        // HEAD had.
        EXPECT_EQ(branch.commit, head);
    }
    EXPECT_EQ(names,
        QStringList({QStringLiteral("feature/alpha"), QStringLiteral("feature/Zeta"), QStringLiteral("main"),
            QStringLiteral("Release-9"), QStringLiteral("release-9a"), QStringLiteral("release-10")}));

    ScriptedGit git;
    // Two of the seven lines survive, main and release. The others lack, in turn, the tab, the ref
    // name, the commit, a name after "refs/heads/", and the "refs/heads/" prefix.
    git.replies.insert(QStringLiteral("for-each-ref --format=%(refname)%09%(objectname) refs/heads"),
        {0, QStringLiteral("no-tab-here\nrefs/heads/main\tabc\n\tonly-commit\nrefs/heads/name-only\t\n"
                           "refs/heads/\tfff\nrefs/tags/v1\t123\nrefs/heads/release\tdef\n"), {}});
    const AppSourceInspector scripted(std::shared_ptr<const GitCommandRunning>(&git, [](auto *) {}), QStringLiteral("/home/u"));
    // A plain folder: branches run in its parent, status in the folder itself.
    QDir().mkpath(sandbox.path(QStringLiteral("plain")));
    const QList<AppSourceBranch> parsed = awaitTask(scripted.branches(sandbox.path(QStringLiteral("plain"))));
    EXPECT_EQ(parsed, (QList<AppSourceBranch> {{QStringLiteral("main"), QStringLiteral("abc")}, {QStringLiteral("release"), QStringLiteral("def")}}));
    // cleanPath brings both sides to one spelling, for instance without a slash at the end.
    EXPECT_EQ(git.folders.last(), QDir::cleanPath(sandbox.path(QString())));
    // No reply is scripted for the top level, so the status stops after its first command and the
    // last recorded folder is the one it started in. The result itself does not matter here.
    awaitTask(scripted.status(sandbox.path(QStringLiteral("plain"))));
    EXPECT_EQ(git.folders.last(), QDir::cleanPath(sandbox.path(QStringLiteral("plain"))));
}

TEST(AppSourceInspector, ABranchThatSharesItsNameWithATagKeepsItsOwnName)
{
    GitSandbox sandbox;
    const QString repo = sandbox.makeRepository(QStringLiteral("app"));
    sandbox.commit(repo, QStringLiteral("first"));
    sandbox.git(repo, {QStringLiteral("branch"), QStringLiteral("release")});
    // With a tag of the same name, git's short form of the branch would be "heads/release" to tell
    // the two apart. The inspector asks for the full ref and cuts off "refs/heads/" itself.
    sandbox.git(repo, {QStringLiteral("tag"), QStringLiteral("release")});
    // This branch really is called "heads/odd", and its full ref is refs/heads/heads/odd. Cutting
    // the prefix once gives the right name; stripping "heads/" again would lose part of it.
    sandbox.git(repo, {QStringLiteral("branch"), QStringLiteral("heads/odd")});

    const QList<AppSourceBranch> branches = awaitTask(realInspector(sandbox).branches(repo + QStringLiteral("/App.xcodeproj")));
    QStringList names;
    for (const AppSourceBranch &branch : branches)
        names.append(branch.name);
    EXPECT_EQ(names, QStringList({QStringLiteral("heads/odd"), QStringLiteral("main"), QStringLiteral("release")}));
}

TEST(AppSourceInspector, StatusStartsInAFolderWithoutExtensionAndElseInItsParent)
{
    GitSandbox sandbox;
    const QString base = QDir::cleanPath(sandbox.path(QStringLiteral("code")));
    // Each pair holds the folder to create and the expected start below base, where an empty
    // string stands for base itself. A leading dot or a dot at the end makes no extension, but
    // ".v2" does, even on an ordinary folder.
    const std::vector<std::pair<const char *, const char *>> cases {
        {"Orbit", "Orbit"},
        {".orbit", ".orbit"},
        {"Orbit.", "Orbit."},
        {"Orbit.xcodeproj", ""},
        {"App.v2", ""},
    };
    for (const auto &[folder, start] : cases) {
        const QString path = base + QLatin1Char('/') + QString::fromUtf8(folder);
        // The folder has to exist, since a missing path starts in its parent whatever its name is.
        QDir().mkpath(path);
        // A fresh fake for each case keeps its record to the one command that runs before the
        // unscripted reply ends the status.
        ScriptedGit git;
        const AppSourceInspector inspector(std::shared_ptr<const GitCommandRunning>(&git, [](auto *) {}), sandbox.home());
        awaitTask(inspector.status(path));
        const QString expected = *start ? base + QLatin1Char('/') + QString::fromUtf8(start) : base;
        EXPECT_EQ(git.folders, QStringList {expected}) << folder;
    }
    // A file or a missing path starts in its parent.
    ScriptedGit git;
    const AppSourceInspector inspector(std::shared_ptr<const GitCommandRunning>(&git, [](auto *) {}), sandbox.home());
    awaitTask(inspector.status(base + QStringLiteral("/missing")));
    EXPECT_EQ(git.folders, QStringList {base});
}

TEST(AppSourceSelection, EqualityCoversTheCaseAndBothStrings)
{
    EXPECT_EQ(AppSourceSelection::workingCopy(), AppSourceSelection::workingCopy());
    EXPECT_EQ(AppSourceSelection::committed(QStringLiteral("main"), QStringLiteral("a")),
        AppSourceSelection::committed(QStringLiteral("main"), QStringLiteral("a")));
    EXPECT_NE(AppSourceSelection::committed(QStringLiteral("main"), QStringLiteral("a")),
        AppSourceSelection::committed(QStringLiteral("main"), QStringLiteral("b")));
    EXPECT_NE(AppSourceSelection::committed(QStringLiteral("main"), QStringLiteral("a")), AppSourceSelection::workingCopy());
    // The hash has to agree with equality: the two working copies fall together, so three inserted
    // values leave two.
    QSet<AppSourceSelection> set {AppSourceSelection::workingCopy(), AppSourceSelection::workingCopy(),
        AppSourceSelection::committed(QStringLiteral("main"), QStringLiteral("a"))};
    EXPECT_EQ(set.size(), 2);
}

} // namespace

namespace {

// A `git status` held by the repository's slow file-system monitor hook ends at git's time limit, and the reading
// says git did not answer.
TEST(AppSourceInspector, AStatusGitDoesNotFinishInTimeIsNoAnswer)
{
    GitSandbox sandbox;
    const QString repo = sandbox.makeRepository(QStringLiteral("orbit"));
    sandbox.commit(repo, QStringLiteral("first"));
    const QString marker = sandbox.path(QStringLiteral("monitor-started"));
    // The marker is written before the sleep, so its existence proves that git is already waiting
    // for the hook. With exec, sleep takes the place of the shell instead of becoming a further
    // child process.
    const QString monitor
        = sandbox.writeScript(QStringLiteral("monitor.sh"), "touch '" + marker.toUtf8() + "'\nexec sleep 60");
    // Set only after the commit, because the commit reads the index too and could be held up by
    // the hook.
    sandbox.git(repo, {QStringLiteral("config"), QStringLiteral("core.fsmonitor"), monitor});

    auto clock = std::make_shared<ManualClock>();
    const AppSourceInspector inspector(std::make_shared<SystemGitCommandRunner>(ProcessRunner(clock)), sandbox.home());
    // Must be in place before the reading starts, since awaitTask returns only once that reading
    // has ended. The 15 matches the time limit of the runner.
    AdvanceWhenStarted advance(*clock, marker, 15);
    const AppSourceInspector::StatusReading reading
        = awaitTask(inspector.readStatus(repo + QStringLiteral("/Orbit.xcodeproj")));
    // Shows that the clock moved only after the hook had started, so the failure is the time limit
    // and not a command that broke early.
    EXPECT_TRUE(advance.fired());
    EXPECT_FALSE(reading.status);
    EXPECT_EQ(reading.failure, QStringLiteral("Git did not answer within 15 seconds."));
    // The branches need no status and are read.
    const AppSourceInspector::BranchListing listing
        = awaitTask(inspector.listBranches(repo + QStringLiteral("/Orbit.xcodeproj")));
    EXPECT_FALSE(listing.failure);
    EXPECT_EQ(listing.branches.size(), 1);
}

TEST(SystemGitCommandRunner, RunsGitInTheFolderAndStopsItAfterFifteenSeconds)
{
    GitSandbox sandbox;
    const QString marker = sandbox.path(QStringLiteral("upload-pack-started"));
    const QString hang = sandbox.writeScript(QStringLiteral("hang.sh"), "touch '" + marker.toUtf8() + "'\nexec sleep 60");
    // The script stands in for the program that serves the origin, so a command that talks to the
    // remote hangs while local ones work as usual.
    const QString repo = sandbox.makeRepositoryWithOrigin(QStringLiteral("site"), hang);

    const ProcessResult branch = awaitTask(SystemGitCommandRunner().run({QStringLiteral("branch"), QStringLiteral("--show-current")}, repo));
    EXPECT_EQ(branch.exitCode, 0);
    // The runner hands back the output as it is, with its line end; trimming is left to the
    // inspector.
    EXPECT_EQ(branch.output, QStringLiteral("main\n"));
    const ProcessResult failed = awaitTask(SystemGitCommandRunner().run({QStringLiteral("no-such-command")}, repo));
    // A command that git rejects is still a result with an exit code. Only a run without an
    // answer, such as the time-out below, raises.
    EXPECT_NE(failed.exitCode, 0);

    auto clock = std::make_shared<ManualClock>();
    AdvanceWhenStarted advance(*clock, marker, 15);
    // Caught by hand because the message is checked as well as the type.
    try {
        awaitTask(SystemGitCommandRunner(ProcessRunner(clock)).run({QStringLiteral("ls-remote"), QStringLiteral("origin")}, repo));
        FAIL() << "the hanging remote was not cut off";
    } catch (const ProcessExecutionError &error) {
        EXPECT_STREQ(error.what(), "The command did not finish within 15 seconds. Check your connection and try again.");
    }
    EXPECT_TRUE(advance.fired());
}

} // namespace
