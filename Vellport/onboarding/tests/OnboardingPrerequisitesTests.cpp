// The guide's tool checks: the hints per stage, a newer refresh winning over an older one that ends later, and the
// live checker against the stand-in developer tools.

#include "AwaitTask.h"
#include "MacToolsEnvironment.h"
#include "OnboardingPrerequisitesViewModel.h"
#include "OnboardingTestSupport.h"
#include "QtPrinters.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Stage = OnboardingStage;
using GitHubState = OnboardingPrerequisitesViewModel::GitHubState;

// The four flags are passed on by position, and all are bool, so the compiler would not notice two
// of them swapped. The order is full Xcode, command-line tools, gh installed, gh signed in;
// status(true, true, true, false) means that only the sign-in is missing.
OnboardingPrerequisiteStatus status(bool xcode, bool tools, bool ghInstalled, bool ghSignedIn)
{
    return {xcode, tools, ghInstalled, ghSignedIn};
}

// Only the two settings that can make the distribute stage need gh vary here; the rest of the
// profile is that of a new app.
ProjectProfile distributionProfile(bool githubReleases, WebHostingProvider provider)
{
    ProjectProfile profile = ProjectProfile::forNewApp(QStringLiteral("Orbit"), QStringLiteral("com.example.orbit"));
    profile.githubRelease.enabled = githubReleases;
    profile.webDeploy.provider = provider;
    return profile;
}

// Drives the clock until the refresh ends.
void finish(ScriptedPrerequisiteChecker &checker, std::optional<QCoro::Task<void>> &task, double seconds)
{
    // The clock moves first: a scripted answer with a delay arrives only when the clock reaches
    // it, so awaiting before this would wait for nothing. The task is then moved out of the
    // optional, which is emptied so that the finished task cannot be awaited again.
    checker.clock->advance(seconds);
    awaitTask(std::move(*task));
    task.reset();
}

} // namespace

TEST(OnboardingPrerequisites, HintsFollowTheStageAndTheLastCheck)
{
    // The test keeps its own share of the checker, since it goes on adding answers after the model
    // has been given it.
    auto checker = std::make_shared<ScriptedPrerequisiteChecker>();
    OnboardingPrerequisitesViewModel model(checker);
    // The three profiles separate the two reasons for needing gh: the first needs it through
    // GitHub Pages alone, the second through GitHub Releases alone, and the third for neither.
    const ProjectProfile pages = distributionProfile(false, WebHostingProvider::githubPages);
    const ProjectProfile releases = distributionProfile(true, WebHostingProvider::netlify);
    const ProjectProfile elsewhere = distributionProfile(false, WebHostingProvider::cloudflarePages);

    // Before the first check: Xcode counts as present, gh as not installed.
    EXPECT_EQ(model.hint(Stage::build, pages, true), std::nullopt);
    EXPECT_EQ(model.hint(Stage::distribute, pages, true), OnboardingPrerequisitesViewModel::gitHubCLIMissingHint);
    // A first check that finds just that is still news: its values are the tools' own now.
    EXPECT_FALSE(model.hasChecked());
    // The spy starts after the unchecked state has been read. The scripted answer equals the
    // values shown before any check, so the one notice counted below comes from the check having
    // ended, not from a changed value.
    QSignalSpy changed(&model, &OnboardingPrerequisitesViewModel::changed);
    checker->answers.push_back({status(true, true, false, false), 0});
    awaitTask(model.refresh());
    EXPECT_TRUE(model.hasChecked());
    EXPECT_EQ(changed.count(), 1);

    // An empty profile stands for no app, and an empty hint means that the guide shows no warning.
    struct Case
    {
        const char *name;
        OnboardingPrerequisiteStatus checked;
        Stage stage;
        std::optional<ProjectProfile> profile;
        bool hasSparkleKey;
        std::optional<QString> hint;
    };
    // Where both full Xcode and the command-line tools are absent, as in the second row, the Xcode
    // hint is the one given. The signing and notes rows have every tool missing, so a warning that
    // leaked into those stages would show up.
    const QList<Case> cases {
        // Only the command-line tools: xcodebuild fails, xcode-select succeeds.
        {"no full Xcode", status(false, true, false, false), Stage::build, std::nullopt, true,
            OnboardingPrerequisitesViewModel::xcodeUnavailableHint},
        {"no full Xcode at add app", status(false, false, false, false), Stage::addApp, std::nullopt, true,
            OnboardingPrerequisitesViewModel::xcodeUnavailableHint},
        {"no tools selected", status(true, false, false, false), Stage::build, std::nullopt, true,
            OnboardingPrerequisitesViewModel::commandLineToolsMissingHint},
        {"everything there", status(true, true, true, true), Stage::build, std::nullopt, false, std::nullopt},
        {"signing never warns", status(false, false, false, false), Stage::signing, pages, false, std::nullopt},
        {"notes never warn", status(false, false, false, false), Stage::notes, pages, false, std::nullopt},
        {"no update key", status(true, true, true, true), Stage::updates, std::nullopt, false,
            OnboardingPrerequisitesViewModel::sparkleKeyMissingHint},
        {"an update key", status(false, false, false, false), Stage::updates, std::nullopt, true, std::nullopt},
        {"gh signed out, GitHub Pages", status(true, true, true, false), Stage::distribute, pages, true,
            OnboardingPrerequisitesViewModel::gitHubCLISignedOutHint},
        {"gh signed out, GitHub Releases", status(true, true, true, false), Stage::distribute, releases, true,
            OnboardingPrerequisitesViewModel::gitHubCLISignedOutHint},
        {"gh missing, GitHub Releases", status(true, true, false, false), Stage::distribute, releases, true,
            OnboardingPrerequisitesViewModel::gitHubCLIMissingHint},
        {"another provider without releases", status(true, true, false, false), Stage::distribute, elsewhere, true,
            std::nullopt},
        {"no app at distribute", status(true, true, false, false), Stage::distribute, std::nullopt, true,
            std::nullopt},
        {"gh signed in", status(true, true, true, true), Stage::distribute, pages, true, std::nullopt},
    };
    // One model serves all the rows, so each refresh also has to replace what the previous row
    // left behind. The answer is queued before the refresh that takes it, and its zero delay lets
    // the task end without moving the clock.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        checker->answers.push_back({c.checked, 0});
        awaitTask(model.refresh());
        EXPECT_EQ(model.hint(c.stage, c.profile, c.hasSparkleKey), c.hint);
    }
    EXPECT_TRUE(OnboardingPrerequisitesViewModel::xcodeUnavailableHint.contains(
        QStringLiteral("Xcode Settings \u2794 Locations.")));
}

// A refresh started before the gh login and ending after a newer one must not bring "not signed in" back.
TEST(OnboardingPrerequisites, ANewerRefreshWinsOverAnOlderOneThatEndsLater)
{
    auto checker = std::make_shared<ScriptedPrerequisiteChecker>();
    OnboardingPrerequisitesViewModel model(checker);
    QSignalSpy changed(&model, &OnboardingPrerequisitesViewModel::changed);
    // The answers are handed out in the order the refreshes start: the older one gets "signed out"
    // after 10 seconds, the newer one "signed in" after 1.
    checker->answers.push_back({status(true, true, true, false), 10});
    checker->answers.push_back({status(true, true, true, true), 1});
    // Both tasks are started before either is awaited, so the two checks overlap. The count of 2
    // below shows that the second refresh starts a check of its own instead of joining the first.
    std::optional<QCoro::Task<void>> older(model.refresh());
    std::optional<QCoro::Task<void>> newer(model.refresh());
    EXPECT_EQ(checker->checks, 2);
    // At second 1 only the newer check is due. The later advance by 10 brings the clock to second
    // 11, past the older one's due time of 10.
    finish(*checker, newer, 1);
    EXPECT_EQ(model.githubState(), GitHubState::authenticated);
    finish(*checker, older, 10);
    EXPECT_EQ(model.githubState(), GitHubState::authenticated);
    // The outdated result is dropped without a notice: two refreshes have ended, but only the
    // newer one was published.
    EXPECT_EQ(changed.count(), 1);

    // Publishing is all three values at once, in one notice.
    checker->answers.push_back({status(false, false, false, false), 0});
    awaitTask(model.refresh());
    EXPECT_FALSE(model.hasXcode());
    EXPECT_FALSE(model.hasCommandLineTools());
    EXPECT_EQ(model.githubState(), GitHubState::notInstalled);
    EXPECT_EQ(changed.count(), 2);
}

TEST(OnboardingPrerequisites, TheLiveCheckerRunsTheToolsAndReadsOnlyTheirExitStatus)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    const QString gh = folder.filePath(QStringLiteral("gh"));
    writeFile(gh, "#!/bin/sh\n");
    // A newly written file is not executable, so the owner's execute bit is added to the
    // permissions it already has.
    QFile::setPermissions(gh, QFile::permissions(gh) | QFile::ExeOwner);

    struct Case
    {
        const char *name;
        const char *xcodebuildFailure;
        const char *xcodeSelectFailure;
        QStringList ghPaths;
        bool signedIn;
        OnboardingPrerequisiteStatus expected;
    };
    // The last row has an account but still expects "signed out": without an installed gh the
    // sign-in does not count.
    const QList<Case> cases {
        {"everything", "", "", {gh}, true, status(true, true, true, true)},
        {"only the command-line tools", "command-line-tools", "command-line-tools", {gh}, false,
            status(false, true, true, false)},
        {"nothing selected", "silent", "missing", {}, false, status(false, false, false, false)},
        // gh in a place the program does not look counts as not installed, and is not run.
        {"gh elsewhere", "", "", {folder.filePath(QStringLiteral("missing/gh"))}, true,
            status(true, true, false, false)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The environment outlives each row, so both failures are set anew every time, and the
        // account file is either written or removed. Without the removal, the account from the
        // first row would make the second one look signed in.
        tools.setFailure(QStringLiteral("xcodebuild"), QString::fromLatin1(c.xcodebuildFailure));
        tools.setFailure(QStringLiteral("xcode-select"), QString::fromLatin1(c.xcodeSelectFailure));
        const QString account = QDir(tools.stateDirectory()).filePath(QStringLiteral("gh/account.json"));
        if (c.signedIn)
            writeFile(account, R"({"login": "octo", "orgs": []})");
        else
            QFile::remove(account);
        // The paths are fixed when the checker is made, hence a new one per row. A row without
        // paths gets one where no file exists.
        const LiveOnboardingPrerequisiteChecker checker(ProcessRunner(),
            c.ghPaths.isEmpty() ? QStringList {folder.filePath(QStringLiteral("none"))} : c.ghPaths);
        EXPECT_EQ(awaitTask(checker.check({})), c.expected);
    }

    // A tool that cannot be started counts as missing.
    tools.setVariable("VELLPORT_TOOL_SEARCH_PATH", folder.filePath(QStringLiteral("empty")).toUtf8());
    // The folder named here is never created, so neither search variable leads to a tool.
    tools.setVariable("PATH", folder.filePath(QStringLiteral("empty")).toUtf8());
    // The file given by its path still counts as an installed gh. The last row left its account in
    // place, so the missing sign-in comes from the tool failing to start, not from a removed
    // account.
    const LiveOnboardingPrerequisiteChecker nowhere(ProcessRunner(), {gh});
    EXPECT_EQ(awaitTask(nowhere.check({})), status(false, false, true, false));
}
