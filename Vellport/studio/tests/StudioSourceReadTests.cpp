// A git that gives no answer about the app's repository (it outlives its time limit on a loaded machine) is no
// choice of the working copy: the app keeps what was read and chosen before, the review says the source could not
// be read and starts nothing, and a release builds exactly the source the review showed and the user confirmed.
// Canned git where the answers are the point; real git, held by a slow file-system monitor hook, where git's own
// time limit is.

#include "AwaitTask.h"
#include "GitSandbox.h"
#include "ReleaseReviewBuilder.h"
#include "StudioTestSupport.h"
#include "foundation/ManualClock.h"
#include "tools/ProcessExecutionError.h"
#include "tools/SystemGitCommandRunner.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QString kSourceListBranches = QStringLiteral("for-each-ref --format=%(refname)%09%(objectname) refs/heads");
const QString kSourceReadChanges = QStringLiteral("status --porcelain=v1 --untracked-files=all");
const QString kSourceFindRoot = QStringLiteral("rev-parse --show-toplevel");
const QString kSourceGitTimedOut = QStringLiteral("Git did not answer within 15 seconds.");
const QString kSourceReleaseCommit = QString(40, QLatin1Char('b'));

// Orbit's repository on main, with a second branch "release".
void repositoryWithRelease(FakeGit &git)
{
    appRepository(git);
    git.replies.insert(kSourceListBranches,
        printed(QStringLiteral("refs/heads/main\t") + kCommit + QStringLiteral("\nrefs/heads/release\t")
            + kSourceReleaseCommit + QLatin1Char('\n')));
}

void timeOut(FakeGit &git, const QString &command)
{
    git.failures.insert(command, std::make_exception_ptr(ProcessExecutionError::timedOut(15)));
}

TEST(StudioSourceRead, ARefreshGitGaveNoAnswerToKeepsWhatWasReadAndChosen)
{
    struct Case
    {
        const char *name;
        // What the app builds before the read that fails; none: the program's own proposal (the current branch).
        std::optional<AppSourceSelection> chosen;
        AppSourceSelection builds;
    };
    const Case cases[] = {
        {"the program's proposal", std::nullopt, AppSourceSelection::committed(QStringLiteral("main"), kCommit)},
        {"the user's working copy", AppSourceSelection::workingCopy(), AppSourceSelection::workingCopy()},
        {"the user's release branch", AppSourceSelection::committed(QStringLiteral("release"), kSourceReleaseCommit),
            AppSourceSelection::committed(QStringLiteral("release"), kSourceReleaseCommit)},
    };
    for (const Case &c : cases) {
        for (const QString &command : {kSourceFindRoot, kSourceReadChanges, kSourceListBranches}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << command.toStdString() << " times out");
            Studio fixture;
            StudioViewModel &studio = *fixture.studio;
            const QUuid id = fixture.orbit.id;
            repositoryWithRelease(*fixture.git);
            fixture.select(fixture.orbit);
            awaitTask(studio.refreshAppSource(fixture.orbit));
            if (c.chosen)
                studio.selectAppSource(*c.chosen, fixture.orbit, false);

            timeOut(*fixture.git, command);
            awaitTask(studio.refreshAppSource(fixture.orbit));
            EXPECT_EQ(studio.appSourceSelections().value(id), c.builds);
            EXPECT_EQ(studio.chosenAppSources().contains(id), c.chosen.has_value());
            EXPECT_EQ(studio.appSourceStatuses().value(id).branch, QStringLiteral("main"));
            EXPECT_EQ(studio.appSourceBranches().value(id).size(), 2);
            EXPECT_EQ(studio.appSourceFailures().value(id), kSourceGitTimedOut);

            // Git answers again: the failure is forgotten and the choice is still the same.
            fixture.git->failures.clear();
            awaitTask(studio.refreshAppSource(fixture.orbit));
            EXPECT_FALSE(studio.appSourceFailures().contains(id));
            EXPECT_EQ(studio.appSourceSelections().value(id), c.builds);
        }
    }
}

// A read git gave no answer to after a good one is what every mark shows: the source state the cards show has no
// status and no branches (the earlier read's green "main (current)" and its committed commit are gone), the readiness
// line of the sidebar and the command bar says the source is not read, in the card's orange, and moves when the
// failure comes and goes; the review's blocker is a row of its own that leads to the card's button that reads again.
// The choice survives the failure and is shown again once git answers.
TEST(StudioSourceRead, AReadThatFailsAfterAGoodOneIsWhatEveryMarkShows)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    const QUuid id = fixture.orbit.id;
    const QString idText = id.toString(QUuid::WithoutBraces);
    repositoryWithRelease(*fixture.git);
    fixture.select(fixture.orbit);
    fixture.answerScans();
    awaitTask(studio.refreshAppSource(fixture.orbit));
    const AppSourceSelection main = AppSourceSelection::committed(QStringLiteral("main"), kCommit);
    AppSourceState shown = studio.appSourceState(id);
    ASSERT_TRUE(shown.status);
    EXPECT_EQ(shown.branches.size(), 2);
    EXPECT_EQ(shown.selection, main);
    EXPECT_FALSE(shown.isUnread());
    EXPECT_FALSE(shown.isReading);
    const ProfileReadiness before = studio.profileReadiness(fixture.orbit);
    EXPECT_NE(before.text, QStringLiteral("Source Not Read"));

    for (const QString &command : {kSourceReadChanges, kSourceListBranches}) {
        SCOPED_TRACE(command.toStdString() + " times out");
        QSignalSpy marks(&studio, &StudioViewModel::stepStatusesChanged);
        timeOut(*fixture.git, command);
        awaitTask(studio.refreshAppSource(fixture.orbit));
        shown = studio.appSourceState(id);
        EXPECT_FALSE(shown.status);
        EXPECT_TRUE(shown.branches.isEmpty());
        EXPECT_EQ(shown.selection, main);
        EXPECT_EQ(shown.failure, kSourceGitTimedOut);
        const QString sentence
            = QStringLiteral("The app’s Git branch could not be read. Git did not answer within 15 seconds.");
        EXPECT_EQ(shown.unreadSentence(), sentence);
        EXPECT_FALSE(studio.appSourceStatus(idText).isValid());
        EXPECT_TRUE(studio.appSourceBranches(idText).isEmpty());
        EXPECT_EQ(studio.profileReadiness(fixture.orbit),
            (ProfileReadiness {StudioColor::orange, QStringLiteral("Source Not Read"), sentence}));
        EXPECT_EQ(studio.profileReadiness(idText).text, QStringLiteral("Source Not Read"));
        EXPECT_GE(marks.count(), 1);

        // The review reads it again and blocks on it, in a row that is not the scheme's.
        awaitTask(studio.reviewRelease(fixture.orbit));
        const ReleasePreFlightItem row = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::appSourceItem);
        EXPECT_EQ(row.status, ReleasePreFlightStatus::blocker);
        EXPECT_EQ(row.stepTitle, QStringLiteral("App Source"));
        EXPECT_EQ(row.step, StudioStep::xcodeScheme);
        EXPECT_EQ(row.control, ReleaseReviewBuilder::appSourceReadAgainControl);
        EXPECT_EQ(row.action, QStringLiteral("Open Build Source"));
        EXPECT_EQ(itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::schemeItem).status,
            ReleasePreFlightStatus::ready);

        // Git answers: the source, the choice and the readiness are back.
        fixture.git->failures.clear();
        marks.clear();
        awaitTask(studio.refreshAppSource(fixture.orbit));
        shown = studio.appSourceState(id);
        ASSERT_TRUE(shown.status);
        EXPECT_EQ(shown.status->branch, QStringLiteral("main"));
        EXPECT_EQ(shown.branches.size(), 2);
        EXPECT_EQ(shown.selection, main);
        EXPECT_EQ(studio.profileReadiness(fixture.orbit), before);
        EXPECT_GE(marks.count(), 1);
    }
}

// The marks can say a read runs: from its start until its answer, whichever way it ends.
TEST(StudioSourceRead, TheStateSaysWhileAReadRuns)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    const QUuid id = fixture.orbit.id;
    repositoryWithRelease(*fixture.git);
    fixture.select(fixture.orbit);
    fixture.answerScans();
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "git answers" : "git gives no answer");
        if (!answers)
            timeOut(*fixture.git, kSourceReadChanges);
        fixture.git->gated = true;
        const qsizetype first = fixture.git->gate.count();
        auto reading = studio.refreshAppSource(fixture.orbit);
        ASSERT_TRUE(settle([&] { return fixture.git->gate.count() > first; }));
        EXPECT_TRUE(studio.appSourceState(id).isReading);
        fixture.git->gated = false;
        for (qsizetype index = first; index < fixture.git->gate.count(); ++index)
            fixture.git->answer(index);
        awaitTask(std::move(reading));
        EXPECT_FALSE(studio.appSourceState(id).isReading);
        EXPECT_EQ(studio.appSourceState(id).isUnread(), !answers);
    }
}

// Only the user's working copy stays from one read to the next: the one the program fell back to (on a detached
// HEAD) gives way to the branch checked out later.
TEST(StudioSourceRead, AWorkingCopyTheProgramFellBackToIsNoChoice)
{
    for (const bool userChoseIt : {false, true}) {
        SCOPED_TRACE(userChoseIt ? "the user chose the working copy" : "the program fell back to it");
        Studio fixture;
        StudioViewModel &studio = *fixture.studio;
        const QUuid id = fixture.orbit.id;
        repositoryWithRelease(*fixture.git);
        fixture.git->replies.insert(QStringLiteral("branch --show-current"), printed(QStringLiteral("\n")));
        fixture.select(fixture.orbit);
        awaitTask(studio.refreshAppSource(fixture.orbit));
        ASSERT_EQ(studio.appSourceStatuses().value(id).branch, QStringLiteral("detached HEAD"));
        ASSERT_EQ(studio.appSourceSelections().value(id), AppSourceSelection::workingCopy());
        if (userChoseIt)
            studio.selectAppSource(AppSourceSelection::workingCopy(), fixture.orbit, false);

        fixture.git->replies.insert(QStringLiteral("branch --show-current"), printed(QStringLiteral("main\n")));
        awaitTask(studio.refreshAppSource(fixture.orbit));
        EXPECT_EQ(studio.appSourceSelections().value(id),
            userChoseIt ? AppSourceSelection::workingCopy()
                        : AppSourceSelection::committed(QStringLiteral("main"), kCommit));
    }
}

// The review's own read gets no answer: its source row blocks with git's reason, the source box says the same, no
// source is handed on and the release does not start; the user's choice stays for the next review, which ships it.
TEST(StudioSourceRead, AReviewThatCouldNotReadTheSourceStartsNothing)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    const QUuid id = fixture.orbit.id;
    repositoryWithRelease(*fixture.git);
    fixture.select(fixture.orbit);
    fixture.answerScans();
    awaitTask(studio.refreshAppSource(fixture.orbit));
    const AppSourceSelection release = AppSourceSelection::committed(QStringLiteral("release"), kSourceReleaseCommit);
    studio.selectAppSource(release, fixture.orbit, false);

    timeOut(*fixture.git, kSourceListBranches);
    awaitTask(studio.reviewRelease(fixture.orbit));
    ASSERT_TRUE(studio.preFlightCheck());
    const ReleasePreFlightItem source = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::appSourceItem);
    EXPECT_EQ(source.status, ReleasePreFlightStatus::blocker);
    EXPECT_EQ(source.headline, QStringLiteral("App source could not be read"));
    EXPECT_EQ(source.explanation,
        QStringLiteral("Vellport could not read which branch and changes the app’s Git repository holds. ")
            + kSourceGitTimedOut);
    EXPECT_FALSE(studio.preFlightCheck()->appSource);
    EXPECT_TRUE(studio.isPreFlightSourceRead());
    EXPECT_EQ(studio.preFlightSourceFailure(), kSourceGitTimedOut);
    EXPECT_FALSE(studio.preFlightSourceStatus());

    FakeReleasePipeline pipeline;
    EXPECT_FALSE(studio.startRelease(fixture.orbit, pipeline, studio.preFlightSourceSelection()));
    EXPECT_EQ(studio.startReleaseError(),
        QStringLiteral("This review could not say which app source the release builds. Review Orbit again before "
                       "shipping it."));
    EXPECT_TRUE(pipeline.starts.isEmpty());
    EXPECT_EQ(pipeline.logClears, 0);
    EXPECT_EQ(studio.appSourceSelections().value(id), release);

    fixture.git->failures.clear();
    awaitTask(studio.reviewRelease(fixture.orbit));
    EXPECT_EQ(studio.preFlightCheck()->appSource, release);
    EXPECT_TRUE(studio.preFlightSourceFailure().isEmpty());
    ASSERT_TRUE(studio.startRelease(fixture.orbit, pipeline, studio.preFlightSourceSelection()));
    ASSERT_EQ(pipeline.starts.size(), 1);
    EXPECT_EQ(pipeline.starts.first().appSource, release);
}

// Another source picked in the review is what its row says and what it hands on; a start with any other source
// than the one shown is refused.
TEST(StudioSourceRead, TheReviewHandsOnTheSourceItShows)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    repositoryWithRelease(*fixture.git);
    fixture.git->replies.insert(kSourceReadChanges, printed(QStringLiteral(" M Sources/App.swift\n")));
    fixture.select(fixture.orbit);
    fixture.answerScans();
    awaitTask(studio.reviewRelease(fixture.orbit));
    const AppSourceSelection main = AppSourceSelection::committed(QStringLiteral("main"), kCommit);
    ASSERT_EQ(studio.preFlightCheck()->appSource, main);
    EXPECT_EQ(itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::appSourceItem).headline,
        QStringLiteral("Building a clean snapshot of main"));

    studio.selectAppSource(AppSourceSelection::workingCopy(), fixture.orbit, true);
    EXPECT_EQ(studio.preFlightCheck()->appSource, AppSourceSelection::workingCopy());
    const ReleasePreFlightItem row = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::appSourceItem);
    EXPECT_EQ(row.headline, QStringLiteral("Building 1 uncommitted change"));
    EXPECT_EQ(row.status, ReleasePreFlightStatus::warning);

    FakeReleasePipeline pipeline;
    EXPECT_FALSE(studio.startRelease(fixture.orbit, pipeline, main));
    EXPECT_EQ(studio.startReleaseError(),
        QStringLiteral("The app source changed after this review. Review Orbit again before shipping it."));
    ASSERT_TRUE(studio.startRelease(fixture.orbit, pipeline, studio.preFlightSourceSelection()));
    EXPECT_EQ(pipeline.starts.first().appSource, AppSourceSelection::workingCopy());
}

// Orbit's project in a real git repository on main, read through git's own 15-second limit on a clock of the
// test's: the repository's file-system monitor hook hangs while `hold` exists, which holds `git status`.
struct SlowMonitorWorld
{
    GitSandbox git;
    std::shared_ptr<ManualClock> gitClock = std::make_shared<ManualClock>();
    Studio fixture {false, std::make_shared<SystemGitCommandRunner>(ProcessRunner(gitClock))};
    QString hold;
    QString started;
    QString head;

    SlowMonitorWorld()
    {
        const QString folder = QFileInfo(*fixture.orbit.sourceProjectPath).absolutePath();
        git.git(folder, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        head = git.commit(
            folder, QStringLiteral("First"), QStringLiteral("Orbit.xcodeproj/project.pbxproj"), "// project");
        hold = git.path(QStringLiteral("hold"));
        started = git.path(QStringLiteral("monitor-started"));
        const QString monitor = git.writeScript(QStringLiteral("monitor.sh"),
            "if [ -e '" + hold.toUtf8() + "' ]; then touch '" + started.toUtf8() + "'; exec sleep 60; fi\nexit 1");
        git.git(folder, {QStringLiteral("config"), QStringLiteral("core.fsmonitor"), monitor});
    }
};

// What made releases build the user's working copy though none was chosen: the app's first source read ran into
// git's time limit, and its empty answer turned into the working copy for the rest of the run. Now the read that
// failed chooses nothing, and the next review proposes the checked-out branch, which the release builds.
TEST(StudioSourceRead, AGitTimeOutUnderLoadIsNoChoiceOfTheWorkingCopy)
{
    SlowMonitorWorld world;
    Studio &fixture = world.fixture;
    StudioViewModel &studio = *fixture.studio;
    const QUuid id = fixture.orbit.id;
    QFile(world.hold).open(QIODevice::WriteOnly);
    fixture.select(fixture.orbit);
    fixture.answerScans();
    {
        AdvanceWhenStarted advance(*world.gitClock, world.started, 15);
        awaitTask(studio.refreshAppSource(fixture.orbit));
        EXPECT_TRUE(advance.fired());
    }
    EXPECT_EQ(studio.appSourceFailures().value(id), kSourceGitTimedOut);
    EXPECT_FALSE(studio.appSourceSelections().contains(id));
    EXPECT_FALSE(studio.appSourceStatuses().contains(id));

    QFile::remove(world.hold);
    awaitTask(studio.reviewRelease(fixture.orbit));
    const AppSourceSelection main = AppSourceSelection::committed(QStringLiteral("main"), world.head);
    EXPECT_EQ(studio.preFlightCheck()->appSource, main);
    EXPECT_EQ(studio.preFlightSourceSelection(), main);
    FakeReleasePipeline pipeline;
    ASSERT_TRUE(studio.startRelease(fixture.orbit, pipeline, studio.preFlightSourceSelection()));
    EXPECT_EQ(pipeline.starts.first().appSource, main);
}

} // namespace
