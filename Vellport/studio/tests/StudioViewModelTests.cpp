/*
 * Exercises the studio's view model with GoogleTest, through a fixture that holds two apps, Orbit
 * and Comet, and fakes for project scans, version reads, git, release notes, icons and tips. A
 * typical test selects an app, which starts background reads, answers those reads in an order it
 * picks, and then compares the editor, the drafts and the per-app maps. Gated fakes number their
 * requests from 0 and hold them until the test answers, which is how late and reversed answers are
 * staged. settle waits for a condition to come true, while drainWork is used before checking that
 * a late answer changed nothing. Some tests also run real git in the sandbox or scripts in place
 * of Apple's tools.
 */
#include "AwaitTask.h"
#include "StudioColors.h"
#include "StudioTestSupport.h"
#include "StudioViewModel.h"
#include "TestFiles.h"
#include "foundation/ManualClock.h"
#include "profiles/ProfileStore.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// No app has been selected yet, so whatever depends on one is empty, while the notes, signing and
// Sparkle models already exist. Their pointers are checked with ASSERT because other tests use
// them without looking. The version manager must equal the fixture's, or facts set on the fixture
// would not reach the studio.
TEST(StudioViewModel, StartsEmptyWithItsStepModels)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    EXPECT_EQ(studio.workspaceSidebarWidth(), 240);
    EXPECT_EQ(studio.releaseReviewPhase(), QStringLiteral("Checking release configuration."));
    EXPECT_FALSE(studio.activeProfileID());
    EXPECT_TRUE(studio.selectedScheme().isEmpty());
    EXPECT_TRUE(studio.availableSchemes().isEmpty());
    EXPECT_FALSE(studio.isLoadingSchemes());
    EXPECT_FALSE(studio.isConsoleExpanded());
    EXPECT_FALSE(studio.preFlightCheck());
    EXPECT_EQ(studio.preFlightSourceSelection(), AppSourceSelection::workingCopy());
    ASSERT_NE(studio.releaseNotesVM(), nullptr);
    ASSERT_NE(studio.signingVM(), nullptr);
    ASSERT_NE(studio.sparkleVM(), nullptr);
    EXPECT_EQ(studio.versionManager(), fixture.versions);
}

// Two apps are edited in turn, and each must come back with its own version, build, notes and
// scheme. Orbit's draft is saved by an explicit call here, whereas this test makes no such call
// for Comet, whose values must survive the switch all the same.
TEST(StudioViewModel, SwitchingAppsKeepsEachAppsDraft)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    fixture.select(fixture.orbit);
    fixture.answerScans();
    fixture.edit(QStringLiteral("2.4.0"), 40, QStringLiteral("# Orbit notes"));
    studio.setSelectedScheme(QStringLiteral("OrbitKit"));
    studio.saveDraft(fixture.orbit.id);

    fixture.select(fixture.comet);
    fixture.answerScans();
    // Comet has no draft yet, so it starts from the notes template and its own scheme. Finding
    // Orbit's notes here would mean that the editor had not been reset on the switch.
    EXPECT_EQ(studio.releaseNotesVM()->releaseNotesText(), QStringLiteral("# What's New\n\n"));
    EXPECT_EQ(studio.selectedScheme(), QStringLiteral("Comet"));
    fixture.edit(QStringLiteral("0.9.1"), 7, QStringLiteral("# Comet notes"));

    // The first round shows that the drafts come back; the second shows that showing them and
    // leaving again did not change them. Orbit's scheme is compared before and after its scan is
    // answered, since both the restoring and the scan can set it.
    for (int round = 0; round < 2; ++round) {
        fixture.select(fixture.orbit);
        EXPECT_EQ(studio.releaseNotesVM()->targetVersion(), QStringLiteral("2.4.0"));
        EXPECT_EQ(studio.releaseNotesVM()->targetBuild(), 40);
        EXPECT_EQ(studio.releaseNotesVM()->releaseNotesText(), QStringLiteral("# Orbit notes"));
        EXPECT_EQ(studio.selectedScheme(), QStringLiteral("OrbitKit"));
        fixture.answerScans();
        // The scan keeps a scheme the project lists.
        EXPECT_EQ(studio.selectedScheme(), QStringLiteral("OrbitKit"));

        fixture.select(fixture.comet);
        EXPECT_EQ(studio.releaseNotesVM()->targetVersion(), QStringLiteral("0.9.1"));
        EXPECT_EQ(studio.releaseNotesVM()->targetBuild(), 7);
        EXPECT_EQ(studio.releaseNotesVM()->releaseNotesText(), QStringLiteral("# Comet notes"));
        fixture.answerScans();
    }
}

TEST(StudioViewModel, RestoringAnAppsValuesHappensWhileSyncingAndSwitchingResetsTheNotaryCheck)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    fixture.select(fixture.orbit);
    fixture.edit(QStringLiteral("3.0.0"), 3, QStringLiteral("# Three"));
    // Records, at each change of the target version, whether the studio says it is syncing. Going
    // to Comet and back to Orbit changes the version twice, so the list must be exactly two true
    // values: a false would make a restored value look like typing, and a third entry would mean
    // an extra change on the way.
    QList<bool> syncingWhenChanged;
    QObject::connect(studio.releaseNotesVM(), &ReleaseNotesViewModel::targetVersionChanged,
        [&] { syncingWhenChanged.append(studio.isSyncingProfile()); });
    // The ID stands for the current notary check. A switch must replace it, so that a result
    // obtained for one app is not taken for the next one, while selecting the app already shown
    // must leave it alone.
    const QUuid verification = studio.signingVM()->verificationID();
    fixture.select(fixture.comet);
    fixture.select(fixture.orbit);
    EXPECT_EQ(syncingWhenChanged, (QList<bool> {true, true}));
    EXPECT_FALSE(studio.isSyncingProfile());
    EXPECT_NE(studio.signingVM()->verificationID(), verification);

    // Loading the active app again keeps its check.
    const QUuid same = studio.signingVM()->verificationID();
    fixture.select(fixture.orbit);
    EXPECT_EQ(studio.signingVM()->verificationID(), same);
}

TEST(StudioViewModel, WithoutADraftTheEditorStartsFromTheProjectsVersion)
{
    Studio fixture;
    // The fields are the project's version and build, then the version and build in its published
    // feed, and last the proposed next build. Here the project is at 5.2.0 (52) with nothing
    // published, so the editor is to show 5.2.0 with build 53, while currentBuild stays 52.
    fixture.versions->infos.insert(
        *fixture.orbit.sourceProjectPath, VersionInfo {QStringLiteral("5.2.0"), 52, std::nullopt, std::nullopt, 53});
    StudioViewModel &studio = *fixture.studio;
    fixture.select(fixture.orbit);
    ASSERT_TRUE(settle([&] { return studio.profileVersionInfos().contains(fixture.orbit.id); }));
    EXPECT_EQ(studio.releaseNotesVM()->versionInfo().currentBuild, 52);
    EXPECT_EQ(studio.releaseNotesVM()->targetVersion(), QStringLiteral("5.2.0"));
    EXPECT_EQ(studio.releaseNotesVM()->targetBuild(), 53);
    // Numbers proposed from the project are not the user's work, so showing them must not create a
    // draft. A draft made here would freeze 5.2.0 (53) and keep later project numbers out of the
    // editor.
    EXPECT_FALSE(studio.drafts().contains(fixture.orbit.id));

    // A typed draft is never replaced by the project's numbers.
    fixture.edit(QStringLiteral("6.0.0"), 60, QStringLiteral("# Six"));
    fixture.select(fixture.comet);
    fixture.select(fixture.orbit);
    // The three selections in this test ask for three reads. Waiting for the third and then
    // running the event loop gives the project's 5.2.0 (53) its chance to arrive, without which
    // the check that 6.0.0 (60) stayed would prove little.
    settle([&] { return fixture.versions->reads >= 3; });
    QCoreApplication::processEvents();
    EXPECT_EQ(studio.releaseNotesVM()->targetVersion(), QStringLiteral("6.0.0"));
    EXPECT_EQ(studio.releaseNotesVM()->targetBuild(), 60);
}

// The version facts come from the feed the releases write: under the website folder's downloads setting, not
// where a link made before that setting changed said.
TEST(StudioViewModel, VersionFactsAreReadFromTheFeedTheReleasesWrite)
{
    Studio fixture;
    ProjectProfile orbit = fixture.orbit;
    // The two settings disagree on purpose. The repository /sites/orbit joined with public/dl/
    // gives /sites/orbit/public/dl/appcast.xml, with the trailing slash not doubled, whereas the
    // stored appcast path still names the downloads folder and must lose.
    orbit.webDeploy.websiteRepoPath = QStringLiteral("/sites/orbit");
    orbit.webDeploy.downloadsRelativePath = QStringLiteral("public/dl/");
    orbit.sparkle.appcastPath = QStringLiteral("/sites/orbit/downloads/appcast.xml");
    fixture.select(orbit);
    // The read runs in the background, so the path it was given can be looked at only once a read
    // has been counted.
    ASSERT_TRUE(settle([&] { return fixture.versions->reads >= 1; }));
    EXPECT_EQ(fixture.versions->appcastPaths.last(), QStringLiteral("/sites/orbit/public/dl/appcast.xml"));
}

// A generation whose notes are dropped because the app was loaded again still ends the busy state, unless a
// newer generation runs.
TEST(StudioViewModel, EveryEndOfTheLatestNotesGenerationEndsTheBusyState)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    fixture.select(fixture.orbit);
    studio.generateReleaseNotes(fixture.orbit);
    // Selecting the app that is already shown loads it again, which makes the running generation's
    // notes unwanted. It still counts as running until it answers, so the busy state must outlast
    // the reload and end with the answer, even though the text is thrown away.
    fixture.select(fixture.orbit);
    EXPECT_TRUE(studio.releaseNotesVM()->isGeneratingNotes());
    fixture.notes.answer(0, QStringLiteral("# Dropped"));
    drainWork();
    EXPECT_FALSE(studio.releaseNotesVM()->isGeneratingNotes());
    EXPECT_NE(studio.releaseNotesVM()->releaseNotesText(), QStringLiteral("# Dropped"));

    // Generation 1 is outdated by the reload and generation 2 starts after it. When 1 answers
    // first, it may neither fill the editor nor end the busy state, because 2 is still waiting;
    // only the answer to 2 does both.
    studio.generateReleaseNotes(fixture.orbit);
    fixture.select(fixture.orbit);
    studio.generateReleaseNotes(fixture.orbit);
    fixture.notes.answer(1, QStringLiteral("# Older"));
    drainWork();
    EXPECT_TRUE(studio.releaseNotesVM()->isGeneratingNotes());
    fixture.notes.answer(2, QStringLiteral("# Newest"));
    drainWork();
    EXPECT_FALSE(studio.releaseNotesVM()->isGeneratingNotes());
    EXPECT_EQ(studio.releaseNotesVM()->releaseNotesText(), QStringLiteral("# Newest"));
}

// An app added a moment ago is loaded twice (by the selection and by the add action) while its project is still
// being read, and the user may move on before the read ends: neither turns the defaults into its draft.
TEST(StudioViewModel, DefaultsShownWhileTheVersionIsReadNeverBecomeTheDraft)
{
    Studio fixture;
    // With a gate set, version reads wait until they are answered by number. This keeps the editor
    // on its defaults for as long as the test needs, which an immediate answer would not allow.
    fixture.versions->gate = std::make_shared<Gate<VersionInfo>>();
    Gate<VersionInfo> &reads = *fixture.versions->gate;
    const VersionInfo project {QStringLiteral("2.3.1"), 7, std::nullopt, std::nullopt, 8};
    StudioViewModel &studio = *fixture.studio;

    // Both loads start a read, hence the count of 2 below, and the second load leaves the first
    // one's state behind just as a switch would. The 1.0.0 on display is a default at that moment;
    // saving it as a draft would block the project's 2.3.1 (8) when the reads answer.
    fixture.select(fixture.orbit);
    fixture.select(fixture.orbit);
    EXPECT_EQ(studio.releaseNotesVM()->targetVersion(), QStringLiteral("1.0.0"));
    ASSERT_EQ(reads.count(), 2);
    reads.answer(0, project);
    reads.answer(1, project);
    ASSERT_TRUE(settle([&] { return studio.releaseNotesVM()->targetVersion() == QStringLiteral("2.3.1"); }));
    EXPECT_EQ(studio.releaseNotesVM()->targetBuild(), 8);
    EXPECT_FALSE(studio.drafts().contains(fixture.orbit.id));

    // Leaving for another app before the read answers, and coming back.
    fixture.select(fixture.comet);
    // Orbit's new read is still open, yet 2.3.1 shows at once, because the facts from the earlier
    // read are kept. Leaving again must not turn that number into a draft either.
    fixture.select(fixture.orbit);
    EXPECT_EQ(studio.releaseNotesVM()->targetVersion(), QStringLiteral("2.3.1"));
    fixture.select(fixture.comet);
    EXPECT_FALSE(studio.drafts().contains(fixture.orbit.id));
    fixture.versions->infos.clear();
    // Answers whatever is still open, reads asked for Orbit included, with the same facts. Comet
    // is the app on display, so its editor moves to 0.4.0, and that proposal does not become a
    // draft.
    for (qsizetype i = 0; i < reads.count(); ++i)
        if (!reads.isAnswered(i))
            reads.answer(i, VersionInfo {QStringLiteral("0.4.0"), 4, std::nullopt, std::nullopt, 5});
    ASSERT_TRUE(settle([&] { return studio.releaseNotesVM()->targetVersion() == QStringLiteral("0.4.0"); }));
    EXPECT_FALSE(studio.drafts().contains(fixture.comet.id));
}

// A new app's scheme is chosen by the scan before its versions are read, which saves the app's draft: the read's
// proposal (the project's version and build, or above the last release its published feed or its history holds) still
// replaces what the editor showed before it, and the draft takes it, unless the user set the version or the build
// meanwhile, which stays.
TEST(StudioViewModel, TheReadsProposalAppliesAfterTheSchemeWasChosenUnlessTheUserSetTheNumbers)
{
    const VersionInfo project {QStringLiteral("2.3.1"), 7, std::nullopt, std::nullopt, 8};
    // The same project with 2.3.1 (9) already in its published feed.
    const VersionInfo published {QStringLiteral("2.3.1"), 7, QStringLiteral("2.3.1"), 9, 8};
    // The same release as in the published facts, 2.3.1 (9), but known from the app's own history.
    // Its build is text here and has to be compared as a number with the project's proposed 8.
    ReleaseManifest released;
    released.appName = QStringLiteral("Orbit");
    released.version = QStringLiteral("2.3.1");
    released.buildNumber = QStringLiteral("9");
    // One row is a project read, the releases in the app's history, what the user typed before the
    // read answered, and the expected result. For example, a proposed 2.3.1 (8) against a released
    // 2.3.1 (9) must go above both numbers, giving 2.3.2 (10). Version and build are decided
    // apart: typing 3.0.0 still takes build 10, and typing 42 still takes version 2.3.2.
    const struct
    {
        const char *what;
        VersionInfo read;
        QList<ReleaseManifest> releases;
        std::optional<QString> typedVersion;
        std::optional<qint64> typedBuild;
        QString version;
        qint64 build;
    } cases[] = {
        {"nothing set: the project's numbers", project, {}, std::nullopt, std::nullopt, QStringLiteral("2.3.1"), 8},
        {"nothing set, in the published feed: above it", published, {}, std::nullopt, std::nullopt,
            QStringLiteral("2.3.2"), 10},
        {"nothing set, released before: above the release", project, {released}, std::nullopt, std::nullopt,
            QStringLiteral("2.3.2"), 10},
        {"the version set", published, {}, QStringLiteral("3.0.0"), std::nullopt, QStringLiteral("3.0.0"), 10},
        {"the build set", project, {released}, std::nullopt, 42, QStringLiteral("2.3.2"), 42},
        {"both set", project, {}, QStringLiteral("0.9.0"), 3, QStringLiteral("0.9.0"), 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh studio for each row, since drafts and remembered version facts are kept per app
        // and would carry over into the next row.
        Studio fixture;
        StudioViewModel &studio = *fixture.studio;
        ReleaseNotesViewModel &editor = *studio.releaseNotesVM();
        fixture.versions->gate = std::make_shared<Gate<VersionInfo>>();
        Gate<VersionInfo> &reads = *fixture.versions->gate;
        ProjectProfile orbit = fixture.orbit;
        orbit.setReleases(c.releases);
        // The store gets the app with its releases as well, because the verdict further down is
        // asked for the stored copy rather than for this local one.
        fixture.store->setSelectedProfile(orbit);

        fixture.select(orbit);
        // The read must already be waiting when the scan answers. The scan then saves a draft that
        // holds the default numbers, which is the state this test is about: a draft exists, but
        // the user typed none of its numbers.
        ASSERT_EQ(reads.count(), 1);
        // The scheme scan answers first and chooses the project's first scheme, which is saved with the draft.
        fixture.answerScans();
        ASSERT_EQ(studio.selectedScheme(), QStringLiteral("Orbit"));
        ASSERT_TRUE(studio.drafts().contains(orbit.id));
        // Typing happens after the scan's draft and before the read's answer. Saving right
        // afterwards puts the typed numbers into the draft, and the read has to tell them from
        // defaults saved the same way.
        if (c.typedVersion)
            editor.setTargetVersion(*c.typedVersion);
        if (c.typedBuild)
            editor.setTargetBuild(*c.typedBuild);
        studio.saveDraft(orbit.id);

        reads.answer(0, c.read);
        // Waits for the read to leave the list of running reads rather than for a new value. In
        // the row where both numbers are set the values do not change, so there would be nothing
        // else to wait for.
        ASSERT_TRUE(settle([&] { return !studio.readsInFlight().contains(QStringLiteral("version facts")); }));
        EXPECT_EQ(editor.targetVersion(), c.version);
        EXPECT_EQ(editor.targetBuild(), c.build);
        // The draft has to follow the editor, and the scheme that the scan saved in it must
        // survive the update. If the two differed, the next switch would bring back the old
        // numbers.
        EXPECT_EQ(studio.drafts().value(orbit.id).targetVersion, c.version);
        EXPECT_EQ(studio.drafts().value(orbit.id).targetBuild, c.build);
        EXPECT_EQ(studio.drafts().value(orbit.id).selectedScheme, QStringLiteral("Orbit"));
        EXPECT_FALSE(studio.versionVerdict(fixture.stored(orbit.id)).isBlocking());

        // Shown again, before its versions are read anew, the app starts from what it had.
        fixture.select(fixture.comet);
        // This selection's read stays unanswered at the gate, so what the editor shows can come
        // only from what the studio kept.
        fixture.select(orbit);
        EXPECT_EQ(editor.targetVersion(), c.version);
        EXPECT_EQ(editor.targetBuild(), c.build);
    }
}

TEST(StudioViewModel, ASchemeScanAnsweredAfterTheAppChangedIsDropped)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    fixture.select(fixture.orbit);
    fixture.select(fixture.comet);
    // One scan per selection: number 0 belongs to Orbit and number 1 to Comet.
    ASSERT_EQ(fixture.projects.gate.count(), 2);
    EXPECT_TRUE(studio.isLoadingSchemes());
    // Answered in the reverse order of the requests.
    fixture.projects.answer(1);
    ASSERT_TRUE(settle([&] { return !studio.isLoadingSchemes(); }));
    EXPECT_EQ(studio.availableSchemes(), QStringList {QStringLiteral("Comet")});
    // Orbit's scan answers after Comet's has been taken. It may not touch the list, the chosen
    // scheme or the loading state, or Comet would be offered another project's schemes.
    fixture.projects.answer(0);
    drainWork();
    EXPECT_EQ(studio.availableSchemes(), QStringList {QStringLiteral("Comet")});
    EXPECT_EQ(studio.selectedScheme(), QStringLiteral("Comet"));
    EXPECT_FALSE(studio.isLoadingSchemes());
}

TEST(StudioViewModel, ANewerRescanSupersedesTheOneBeforeAndSavesTheChosenScheme)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    fixture.select(fixture.orbit);
    // The project's listing changes while the first scan is still waiting. The default scheme is
    // deliberately the second in the list, so that a studio that simply took the first one would
    // show Alpha and fail.
    fixture.projects.projects[*fixture.orbit.sourceProjectPath]
        = projectInfo({QStringLiteral("Alpha"), QStringLiteral("Orbit Release")}, QStringLiteral("Orbit Release"));
    studio.rescanProject(fixture.orbit, *fixture.store);
    ASSERT_EQ(fixture.projects.gate.count(), 2);

    fixture.projects.answer(1);
    ASSERT_TRUE(settle([&] { return !studio.isLoadingSchemes(); }));
    EXPECT_EQ(studio.availableSchemes(), (QStringList {QStringLiteral("Alpha"), QStringLiteral("Orbit Release")}));
    // The scheme of the profile was not listed: the project's default scheme is taken and saved.
    EXPECT_EQ(studio.selectedScheme(), QStringLiteral("Orbit Release"));
    // The choice goes to both places: the stored profile, which the rescan reaches through the
    // store it is handed, and the draft, which is read when the app is shown again. Saving just
    // one would leave them disagreeing.
    EXPECT_EQ(fixture.store->profiles().first().selectedScheme, QStringLiteral("Orbit Release"));
    EXPECT_EQ(studio.drafts().value(fixture.orbit.id).selectedScheme, QStringLiteral("Orbit Release"));

    // The superseded scan answers last, and the list must stay as the newer one left it.
    fixture.projects.answer(0);
    drainWork();
    EXPECT_EQ(studio.availableSchemes(), (QStringList {QStringLiteral("Alpha"), QStringLiteral("Orbit Release")}));
}

TEST(StudioViewModel, RescanNeedsTheActiveSelectedAppWithAProject)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    fixture.select(fixture.orbit);
    fixture.answerScans();
    const qsizetype scans = fixture.projects.gate.count();

    // Three rescans that must start no scan, each for its own reason. Comet is not the app the
    // studio shows; then Orbit is shown but the store has Comet selected; last, Orbit is selected
    // again but its project path is set and empty. The selection is put back before the third, so
    // that the path alone is to blame.
    studio.rescanProject(fixture.comet, *fixture.store);
    fixture.store->setSelectedProfileID(fixture.comet.id);
    studio.rescanProject(fixture.orbit, *fixture.store);
    ProjectProfile emptyPath = fixture.orbit;
    emptyPath.sourceProjectPath = QString();
    fixture.store->setSelectedProfileID(fixture.orbit.id);
    studio.rescanProject(emptyPath, *fixture.store);
    EXPECT_EQ(fixture.projects.gate.count(), scans);

    // Each rescan still refreshed every app's folder status.
    fixture.waitForFileStatuses(2);
    EXPECT_TRUE(studio.profileFileStatuses().value(fixture.comet.id).projectExists);
}

TEST(StudioViewModel, AFailedScanLeavesTheListEmptyAndStopsLoading)
{
    Studio fixture;
    // Without an entry for the path the fake has no project to report, so the scan fails. Loading
    // must still end, or the scheme list would look busy for good.
    fixture.projects.projects.remove(*fixture.orbit.sourceProjectPath);
    fixture.select(fixture.orbit);
    fixture.answerScans();
    EXPECT_TRUE(fixture.studio->availableSchemes().isEmpty());
    EXPECT_FALSE(fixture.studio->isLoadingSchemes());
}

// The result of a git run that ended with code 0, wrote the given text and reported no error.
ProcessResult output(const QString &text)
{
    return {0, text, {}};
}

// Prepares the replies for one state of a repository, keyed by the exact git arguments; a command
// worded differently would find no reply here. Calling it again replaces the earlier state. The
// listing takes one branch per line as name, tab, commit, where the %09 in the format is git's way
// to write that tab.
void answerGit(
    FakeGit &git, const QString &branch, const QString &head, const QString &status, const QString &branchListing)
{
    git.replies.insert(QStringLiteral("rev-parse --show-toplevel"), output(QStringLiteral("/repo\n")));
    git.replies.insert(QStringLiteral("branch --show-current"), output(branch + QLatin1Char('\n')));
    git.replies.insert(QStringLiteral("rev-parse --short HEAD"), output(head.left(7) + QLatin1Char('\n')));
    git.replies.insert(QStringLiteral("rev-parse HEAD"), output(head + QLatin1Char('\n')));
    git.replies.insert(QStringLiteral("status --porcelain=v1 --untracked-files=all"), output(status));
    // Branches are listed by their full ref.
    QString refs;
    // A line such as main, tab, commit becomes refs/heads/main, tab, commit. Skipping empty parts
    // matters because the listings end in a newline, which would otherwise add a ref without a
    // name.
    for (const QString &line : branchListing.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        refs += QStringLiteral("refs/heads/") + line + QLatin1Char('\n');
    git.replies.insert(QStringLiteral("for-each-ref --format=%(refname)%09%(objectname) refs/heads"), output(refs));
}

// Answers every gated git call from `from` on that is still waiting; true once `done` holds.
bool answerGitUntil(FakeGit &git, qsizetype from, const std::function<bool()> &done)
{
    return settle([&] {
        for (qsizetype i = from; i < git.gate.count(); ++i)
            if (!git.gate.isAnswered(i))
                git.answer(i);
        return done();
    });
}

} // namespace

// The app-source tests need the inspector's exact git commands; they learn them from a first ungated run.
class StudioAppSource : public ::testing::Test
{
protected:
    Studio fixture;
    // GoogleTest runs this before each test, on a fixture of its own. Orbit is selected last and
    // is therefore the app shown, while Comet has been shown and left, which the tests about
    // dropped results rely on. Answering the scans keeps them from mixing with the git work.
    void SetUp() override
    {
        fixture.select(fixture.comet);
        fixture.select(fixture.orbit);
        fixture.answerScans();
    }
};

TEST_F(StudioAppSource, WithoutAProjectTheSourceIsTheWorkingCopy)
{
    StudioViewModel &studio = *fixture.studio;
    ProjectProfile none = fixture.orbit;
    none.sourceProjectPath = QString();
    // A commit chosen earlier has to give way: without a project there is no repository to take it
    // from. The copy keeps Orbit's ID, so this is the selection that the refresh must reset to the
    // working copy.
    studio.setAppSourceSelection(none.id, AppSourceSelection::committed(QStringLiteral("main"), QStringLiteral("abc")));
    awaitTask(studio.refreshAppSource(none));
    EXPECT_FALSE(studio.appSourceStatuses().contains(none.id));
    EXPECT_FALSE(studio.appSourceBranches().contains(none.id));
    EXPECT_EQ(studio.appSourceSelections().value(none.id), AppSourceSelection::workingCopy());
    // Nothing was asked of git, neither by this refresh nor by the selections in SetUp.
    EXPECT_TRUE(fixture.git->calls.isEmpty());
}

TEST_F(StudioAppSource, TheNewestRefreshWinsWhenAnswersArriveInReverse)
{
    StudioViewModel &studio = *fixture.studio;
    fixture.git->gated = true;
    auto first = studio.refreshAppSource(fixture.orbit);
    // Marks where the first refresh's calls end. Numbers from here on belong to the second refresh
    // or follow from its answers, which allows it to finish while the first is still held.
    const qsizetype firstCalls = fixture.git->gate.count();
    ASSERT_GT(firstCalls, 0);
    auto second = studio.refreshAppSource(fixture.orbit);

    // The second refresh sees another branch.
    answerGit(*fixture.git, QStringLiteral("release"), QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"), {},
        QStringLiteral(
            "main\taaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\nrelease\tbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"));
    ASSERT_TRUE(answerGitUntil(*fixture.git, firstCalls, [&] { return second.isReady(); }));
    EXPECT_EQ(studio.appSourceStatuses().value(fixture.orbit.id).branch, QStringLiteral("release"));

    // The first one's answers come last and are dropped.
    answerGit(*fixture.git, QStringLiteral("main"), QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), {},
        QStringLiteral("main\taaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"));
    // Starting from 0 now answers the calls held back since the first refresh. That task must
    // still finish, even though its result is not wanted any more.
    ASSERT_TRUE(answerGitUntil(*fixture.git, 0, [&] { return first.isReady(); }));
    EXPECT_EQ(studio.appSourceStatuses().value(fixture.orbit.id).branch, QStringLiteral("release"));
    // The first refresh would have listed just main. Two branches show that the listing, and not
    // merely the status, is the second one's.
    EXPECT_EQ(studio.appSourceBranches().value(fixture.orbit.id).size(), 2);
}

TEST(StudioViewModel, TheSourceSelectionFollowsTheBranchesThatStillExist)
{
    const QString a40 = QString(40, QLatin1Char('a'));
    const QString b40 = QString(40, QLatin1Char('b'));
    const QString c40 = QString(40, QLatin1Char('c'));
    // One row is the choice before the refresh, the branch git reports as current, the listing,
    // and the choice expected afterwards. The commit comes from the listing: a choice of release
    // at b40 becomes release at c40 when the listing says c40, because the branch has moved on.
    struct Case
    {
        const char *name;
        std::optional<AppSourceSelection> previous;
        QString currentBranch;
        QString listing;
        AppSourceSelection expected;
    };
    const Case cases[] = {
        {"no previous choice: the current branch at its listed commit", std::nullopt, QStringLiteral("main"),
            QStringLiteral("main\t") + a40 + QStringLiteral("\n"),
            AppSourceSelection::committed(QStringLiteral("main"), a40)},
        {"a working copy stays", AppSourceSelection::workingCopy(), QStringLiteral("main"),
            QStringLiteral("main\t") + a40 + QStringLiteral("\n"), AppSourceSelection::workingCopy()},
        {"a listed branch moves to its new commit", AppSourceSelection::committed(QStringLiteral("release"), b40),
            QStringLiteral("main"),
            QStringLiteral("main\t") + a40 + QStringLiteral("\nrelease\t") + c40 + QStringLiteral("\n"),
            AppSourceSelection::committed(QStringLiteral("release"), c40)},
        {"a gone branch falls back to the current branch", AppSourceSelection::committed(QStringLiteral("gone"), b40),
            QStringLiteral("main"), QStringLiteral("main\t") + a40 + QStringLiteral("\n"),
            AppSourceSelection::committed(QStringLiteral("main"), a40)},
        {"a current branch that is not listed gives the working copy", std::nullopt, QStringLiteral("feature"),
            QStringLiteral("main\t") + a40 + QStringLiteral("\n"), AppSourceSelection::workingCopy()},
    };
    for (const Case &c : cases) {
        Studio fixture;
        StudioViewModel &studio = *fixture.studio;
        fixture.select(fixture.orbit);
        // The status line is git's short form: two state characters, a space, then the path. The
        // changed path read from it must be Sources/App.swift without that prefix, and it is
        // reported whichever source ends up chosen.
        answerGit(*fixture.git, c.currentBranch, a40, QStringLiteral(" M Sources/App.swift\n"), c.listing);
        // Without a previous choice nothing is set, which is not the same as having chosen the
        // working copy: the first picks the current branch when it is listed, the second stays as
        // it is.
        if (c.previous)
            studio.setAppSourceSelection(fixture.orbit.id, *c.previous);
        awaitTask(studio.refreshAppSource(fixture.orbit));
        EXPECT_EQ(studio.appSourceSelections().value(fixture.orbit.id), c.expected) << c.name;
        EXPECT_EQ(studio.appSourceStatuses().value(fixture.orbit.id).changedPaths,
            QStringList {QStringLiteral("Sources/App.swift")});
    }
}

TEST_F(StudioAppSource, AResultForAnAppNoLongerShownIsDropped)
{
    StudioViewModel &studio = *fixture.studio;
    const QString a40 = QString(40, QLatin1Char('a'));
    fixture.git->gated = true;
    // Comet is refreshed while Orbit is on display. The task completes normally, so whoever waits
    // for it is not left hanging, but its status is not stored.
    auto late = studio.refreshAppSource(fixture.comet);
    answerGit(*fixture.git, QStringLiteral("main"), a40, {}, QStringLiteral("main\t") + a40 + QStringLiteral("\n"));
    ASSERT_TRUE(answerGitUntil(*fixture.git, 0, [&] { return late.isReady(); }));
    EXPECT_FALSE(studio.appSourceStatuses().contains(fixture.comet.id));
}

// Until the window has drawn its first frame the app's git source waits: however often it is asked for, it is
// read once when the hold ends, for the app shown then.
TEST_F(StudioAppSource, IsReadOnceTheHoldOnToolRunsEnds)
{
    StudioViewModel &studio = *fixture.studio;
    const QString a40 = QString(40, QLatin1Char('a'));
    answerGit(*fixture.git, QStringLiteral("main"), a40, {}, QStringLiteral("main\t") + a40 + QStringLiteral("\n"));
    fixture.git->calls.clear();
    studio.holdToolRuns();
    // While held, these tasks finish without running git, so waiting for them does not block.
    // Comet is asked for first to show that the request is not queued: at the release it is not
    // the app shown and gets no status.
    awaitTask(studio.refreshAppSource(fixture.comet));
    awaitTask(studio.refreshAppSource(fixture.orbit));
    awaitTask(studio.refreshAppSource(fixture.orbit));
    EXPECT_TRUE(fixture.git->calls.isEmpty());
    EXPECT_FALSE(studio.appSourceStatuses().contains(fixture.orbit.id));

    studio.releaseToolRuns();
    ASSERT_TRUE(settle([&] { return studio.appSourceStatuses().contains(fixture.orbit.id); }));
    EXPECT_EQ(studio.appSourceSelections().value(fixture.orbit.id),
        AppSourceSelection::committed(QStringLiteral("main"), a40));
    EXPECT_FALSE(studio.appSourceStatuses().contains(fixture.comet.id));
    // Remembers how many calls one reading takes. A second release has nothing left to start, so
    // the number must not grow.
    const qsizetype oneReading = fixture.git->calls.size();
    studio.releaseToolRuns();
    drainWork();
    EXPECT_EQ(fixture.git->calls.size(), oneReading);
}

TEST(StudioViewModel, FolderStatusesAndIconsOfEveryAppAndTheActiveIcon)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    // The fake gives Orbit an icon 32 pixels wide and high and has none for Comet, so the test
    // covers both an app with an icon and one without.
    fixture.icons->sides->insert(QStringLiteral("Orbit"), 32);
    ProjectProfile gone = StudioSandbox::profile(
        QStringLiteral("Gone"), fixture.sandbox.home.filePath(QStringLiteral("nowhere.xcodeproj")));
    // The project and the website folder are judged separately: this app's project path leads
    // nowhere, while its website folder exists in the sandbox's home, which is what the tilde
    // stands for.
    gone.webDeploy.websiteRepoPath = QStringLiteral("~/site");
    QDir().mkpath(fixture.sandbox.home.filePath(QStringLiteral("site")));
    fixture.select(fixture.orbit);
    studio.refreshProfileFileStatuses({fixture.orbit, fixture.comet, gone}, false);
    fixture.waitForFileStatuses(3);
    ASSERT_TRUE(settle([&] { return studio.profileIcons().contains(fixture.orbit.id) && studio.cachedAppIcon(); }));

    EXPECT_TRUE(studio.profileFileStatuses().value(fixture.orbit.id).projectExists);
    EXPECT_FALSE(studio.profileFileStatuses().value(gone.id).projectExists);
    EXPECT_TRUE(studio.profileFileStatuses().value(gone.id).websiteExists);
    EXPECT_EQ(studio.profileIcon(fixture.orbit)->size(), QSize(32, 32));
    EXPECT_FALSE(studio.profileIcon(fixture.comet));
    EXPECT_EQ(studio.cachedAppIcon()->size(), QSize(32, 32));

    // QML reaches the same through the id and the image provider.
    const QString id = fixture.orbit.id.toString(QUuid::WithoutBraces);
    EXPECT_EQ(studio.profileFileStatus(id).toMap().value(QStringLiteral("projectExists")), true);
    const QString source = studio.profileIconSource(id);
    ASSERT_TRUE(source.startsWith(QStringLiteral("image://studio/icon/") + id));
    StudioImageProvider provider(studio.imageStore());
    QSize size;
    EXPECT_EQ(
        provider.requestImage(source.mid(QStringLiteral("image://studio/").size()), &size, {}).size(), QSize(32, 32));
    EXPECT_EQ(provider.requestImage(studio.cachedAppIconSource().mid(15), &size, QSize(16, 16)).size(), QSize(16, 16));
    EXPECT_TRUE(studio.profileIconSource(fixture.comet.id.toString(QUuid::WithoutBraces)).isEmpty());
}

TEST(StudioViewModel, ANewFolderRefreshSupersedesTheRunningOneAndReloadingIconsEmptiesTheCache)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    fixture.icons->sides->insert(QStringLiteral("Orbit"), 16);
    // The fake stops inside Orbit's icon until it is let go. This pins the first refresh between
    // storing Orbit's folder status and storing its icon, with Comet still to come.
    fixture.icons->heldApp = QStringLiteral("Orbit");
    studio.refreshProfileFileStatuses({fixture.orbit, fixture.comet}, false);
    // Waiting for the fake to report its start makes sure that the next refresh really interrupts
    // a running one. Trying the semaphore again and again, instead of blocking on it, lets the
    // event loop go on.
    ASSERT_TRUE(settle([&] { return fixture.icons->started.tryAcquire(); }));
    ProjectProfile third = StudioSandbox::profile(QStringLiteral("Third"), std::nullopt);
    studio.refreshProfileFileStatuses({third}, false);
    fixture.icons->go.release();
    ASSERT_TRUE(settle([&] { return studio.profileFileStatuses().contains(third.id); }));
    drainWork();
    // The first refresh had stored Orbit's folder status; its icon and everything after it were dropped.
    EXPECT_TRUE(studio.profileFileStatuses().contains(fixture.orbit.id));
    EXPECT_FALSE(studio.profileFileStatuses().contains(fixture.comet.id));
    EXPECT_FALSE(studio.profileIcons().contains(fixture.orbit.id));
    fixture.icons->heldApp.clear();

    studio.refreshProfileFileStatuses({fixture.orbit}, false);
    ASSERT_TRUE(settle([&] { return studio.profileIcons().contains(fixture.orbit.id); }));
    // Within the cache's lifetime a new icon is only seen after a reload.
    fixture.icons->sides->insert(QStringLiteral("Orbit"), 24);
    // The width is expected to stay 16, so it can't show when the refresh is done. The revision
    // moves on each refresh that delivers icons and is awaited instead. Passing true afterwards
    // empties the cache, and the new width of 24 appears.
    const int revision = studio.property("profileIconsRevision").toInt();
    studio.refreshProfileFileStatuses({fixture.orbit}, false);
    ASSERT_TRUE(settle([&] { return studio.property("profileIconsRevision").toInt() > revision; }));
    EXPECT_EQ(studio.profileIcons().value(fixture.orbit.id).width(), 16);
    studio.refreshProfileFileStatuses({fixture.orbit}, true);
    ASSERT_TRUE(settle([&] { return studio.profileIcons().value(fixture.orbit.id).width() == 24; }));
}

TEST(StudioViewModel, StepStatuses)
{
    // Set up before the studio, so that the signing tools are already replaced when the studio
    // starts to use them, and destroyed after it, because locals go in reverse order.
    SigningTools tools;
    tools.identities({{QStringLiteral("2222222222222222222222222222222222222222"),
        QStringLiteral("Developer ID Application: Orbit (ORBIT12345)")}});
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    fixture.select(fixture.orbit);
    fixture.answerScans();
    ASSERT_TRUE(settle([&] { return studio.signingVM()->keychainListingRevision() == 1; }));
    // A local copy that is changed step by step without being stored. The status takes signing and
    // publishing from this argument, but the scheme and the notes from the studio, which is why
    // those two are changed on the studio instead.
    ProjectProfile profile = fixture.orbit;

    EXPECT_EQ(studio.stepStatus(StudioStep::xcodeScheme, profile), WizardStepStatus::complete());
    studio.setSelectedScheme({});
    EXPECT_EQ(studio.stepStatus(StudioStep::xcodeScheme, profile), WizardStepStatus::incomplete());

    EXPECT_EQ(studio.stepStatus(StudioStep::codeSigning, profile), WizardStepStatus::incomplete());
    // A development identity completes the step while notarization is off, although the prepared
    // keychain lists just the Developer ID certificate.
    profile.notarization.signingIdentity = QStringLiteral("Apple Development: me (DEV0000001)");
    EXPECT_EQ(studio.stepStatus(StudioStep::codeSigning, profile), WizardStepStatus::complete());
    profile.notarization.signingIdentity = QStringLiteral("Developer ID Application: Orbit (ORBIT12345)");
    // Notarization off: the credentials are not used, as the inspector's card says too.
    EXPECT_EQ(studio.stepStatus(StudioStep::codeSigning, profile), WizardStepStatus::complete());
    profile.notarization.enabled = true;
    EXPECT_EQ(studio.stepStatus(StudioStep::codeSigning, profile),
        WizardStepStatus::warning(QStringLiteral("Verify Apple Notary credentials before shipping")));
    // A certificate the keychain's listing lacks: the review's verdict, whatever the notary check says.
    profile.notarization.signingIdentity = QStringLiteral("Developer ID Application: Gone (GONE000001)");
    EXPECT_EQ(studio.stepStatus(StudioStep::codeSigning, profile),
        WizardStepStatus::warning(QStringLiteral("Developer ID certificate not in Keychain")));

    EXPECT_EQ(studio.stepStatus(StudioStep::dmgPresentation, profile), WizardStepStatus::complete());
    EXPECT_EQ(studio.stepStatus(StudioStep::releaseNotes, profile), WizardStepStatus::complete());
    // Notes made of a space, a line break and a tab count as empty, although the text itself is
    // not.
    studio.releaseNotesVM()->setReleaseNotesText(QStringLiteral(" \n\t"));
    EXPECT_EQ(studio.stepStatus(StudioStep::releaseNotes, profile), WizardStepStatus::incomplete());
    EXPECT_EQ(studio.stepStatus(StudioStep::sparkle, profile), WizardStepStatus::incomplete());

    EXPECT_EQ(studio.stepStatus(StudioStep::githubRelease, profile), WizardStepStatus::incomplete());
    profile.githubRelease.enabled = true;
    EXPECT_EQ(studio.stepStatus(StudioStep::githubRelease, profile), WizardStepStatus::incomplete());
    profile.githubRelease.repoOwnerAndName = QStringLiteral("orbit/orbit");
    EXPECT_EQ(studio.stepStatus(StudioStep::githubRelease, profile), WizardStepStatus::complete());
    // Either way of publishing can complete this step: GitHub needs to be on and have a
    // repository, and a website needs its folder and a site address. GitHub is switched off here
    // so that the website alone decides.
    profile.githubRelease.enabled = false;
    profile.webDeploy.websiteRepoPath = QStringLiteral("~/site");
    QDir().mkpath(fixture.sandbox.home.filePath(QStringLiteral("site")));
    // Its feed would go out on the placeholder address until the site's is set, which the step shows.
    EXPECT_EQ(studio.stepStatus(StudioStep::githubRelease, profile),
        WizardStepStatus::warning(*studio.releaseFeed(profile).refused()));
    profile.webDeploy.siteURL = QStringLiteral("https://orbit.example.org");
    EXPECT_EQ(studio.stepStatus(StudioStep::githubRelease, profile), WizardStepStatus::complete());

    EXPECT_EQ(studio.stepStatus(StudioStep::distributionSuccess, profile), WizardStepStatus::complete());
    EXPECT_EQ(studio.stepStatus(StudioStep::fullOverview, profile), WizardStepStatus::incomplete());
}

// The stepper header asks for the statuses again whenever this revision moves: every input of a status moves it.
TEST(StudioViewModel, TheStepStatusesRevisionMovesWithEveryInputOfAStatus)
{
    SigningTools tools;
    tools.identities({{QStringLiteral("2222222222222222222222222222222222222222"), kDeveloperID}});
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    fixture.select(fixture.orbit);
    fixture.answerScans();
    ASSERT_TRUE(settle([&] { return studio.signingVM()->keychainListingRevision() == 1; }));
    ProjectProfile developerID = fixture.stored(fixture.orbit.id);
    developerID.notarization.signingIdentity = kDeveloperID;

    // Each row changes one input that a step status is worked out from. The rows build on one
    // another: the stored app gets its Developer ID identity before the later rows use that same
    // profile, so their order matters.
    struct Input
    {
        const char *what;
        std::function<void()> change;
    };
    const QList<Input> inputs {
        {"the scheme", [&] { studio.setSelectedScheme(QStringLiteral("OrbitKit")); }},
        {"the version", [&] { studio.releaseNotesVM()->setTargetVersion(QStringLiteral("9.9.9")); }},
        {"the notes", [&] { studio.releaseNotesVM()->setReleaseNotesText(QStringLiteral("# Nine")); }},
        {"the stored app", [&] { fixture.store->setSelectedProfile(developerID); }},
        {"the notary check", [&] { studio.signingVM()->credentialsSaved(developerID); }},
        {"the update key", [&] { studio.sparkleVM()->generateKeys(); }},
        {"the folder statuses", [&] { studio.refreshProfileFileStatuses({developerID}, false); }},
        {"the keychain's listing", [&] { studio.signingVM()->scanCertificates(); }},
    };
    for (const Input &input : inputs) {
        // Some inputs act at once and others through background work, so the revision is awaited.
        // An input may move it more than once, which is why the signals are compared with the
        // difference and not with 1: a step without its signal would leave the header showing old
        // statuses.
        const int before = studio.stepStatusesRevision();
        QSignalSpy changed(&studio, &StudioViewModel::stepStatusesChanged);
        input.change();
        EXPECT_TRUE(settle([&] { return studio.stepStatusesRevision() > before; })) << input.what;
        EXPECT_EQ(changed.count(), studio.stepStatusesRevision() - before) << input.what;
    }
    // What the header reads after the notary check moved the revision.
    EXPECT_EQ(
        studio.stepStatus(StudioStep::codeSigning, fixture.stored(fixture.orbit.id)), WizardStepStatus::complete());
}

// Three cases: no path set, a path that exists but is a plain file, and a real folder. Checking
// mere existence would let the second one through.
TEST(StudioViewModel, WebsiteRepositoryMustBeAFolder)
{
    Studio fixture;
    ProjectProfile profile = fixture.orbit;
    EXPECT_FALSE(fixture.studio->websiteRepositoryExists(profile));
    writeFile(fixture.sandbox.home.filePath(QStringLiteral("file")));
    profile.webDeploy.websiteRepoPath = QStringLiteral("~/file");
    EXPECT_FALSE(fixture.studio->websiteRepositoryExists(profile));
    QDir().mkpath(fixture.sandbox.home.filePath(QStringLiteral("site")));
    profile.webDeploy.websiteRepoPath = QStringLiteral("~/site");
    EXPECT_TRUE(fixture.studio->websiteRepositoryExists(profile));
}

// Climbs the readiness levels from a missing project to ready, changing one thing at a time. A
// lower level hides those above it, so a profile moves on only when its current obstacle is gone,
// and the steps can't be reordered without changing the expected texts.
TEST(StudioViewModel, ReadinessLadder)
{
    SigningTools tools;
    tools.identities({{QStringLiteral("2222222222222222222222222222222222222222"),
        QStringLiteral("Developer ID Application: Orbit (ORBIT12345)")}});
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    ProjectProfile profile = fixture.orbit;
    ProjectProfile missing = StudioSandbox::profile(QStringLiteral("Missing"), QStringLiteral("~/none.xcodeproj"));
    EXPECT_EQ(studio.profileReadiness(missing).text, QStringLiteral("Project Missing"));
    EXPECT_EQ(studio.profileReadiness(missing).color, StudioColor::red);
    EXPECT_EQ(studio.profileReadiness(profile).text, QStringLiteral("Choose Signing"));
    // A single hyphen is codesign's identity for ad hoc signing, which serves local testing.
    profile.notarization.signingIdentity = QStringLiteral("-");
    EXPECT_EQ(studio.profileReadiness(profile).text, QStringLiteral("Local Testing"));
    profile.notarization.signingIdentity = QStringLiteral("Developer ID Application: Orbit (ORBIT12345)");
    // Until the keychain has been listed, nothing is claimed of the certificate.
    EXPECT_EQ(studio.profileReadiness(profile).text, QStringLiteral("Checking Keychain"));
    studio.signingVM()->scanCertificates();
    ASSERT_TRUE(settle([&] { return !studio.signingVM()->isScanningCerts(); }));
    EXPECT_EQ(studio.profileReadiness(profile).text, QStringLiteral("Signing Set"));
    // With none set, a release publishes to the website repository found in the output folder.
    ProjectProfile withFoundSite = profile;
    withFoundSite.outputDirectory = QStringLiteral("~/Output");
    withFoundSite.webDeploy.gitCommitAndPush = true;
    withFoundSite.webDeploy.siteURL = QStringLiteral("https://orbit.example.org");
    const QString foundSite = fixture.sandbox.home.filePath(QStringLiteral("Output/website"));
    QDir().mkpath(foundSite);
    ASSERT_EQ(QProcess::execute(QStringLiteral("git"),
                  {QStringLiteral("-C"), foundSite, QStringLiteral("init"), QStringLiteral("-q")}),
        0);
    EXPECT_EQ(studio.profileReadiness(withFoundSite).text, QStringLiteral("Website Linked"));
    withFoundSite.webDeploy.gitCommitAndPush = false;
    EXPECT_EQ(studio.profileReadiness(withFoundSite).text, QStringLiteral("Signing Set"));
    profile.webDeploy.websiteRepoPath = QStringLiteral("~/site");
    profile.webDeploy.gitCommitAndPush = true;
    profile.webDeploy.siteURL = QStringLiteral("https://orbit.example.org");
    // A linked folder that is gone, or that git can't publish from, blocks as the review blocks.
    ProfileReadiness blockedSite = studio.profileReadiness(profile);
    EXPECT_EQ(blockedSite.text, QStringLiteral("Publishing Blocked"));
    EXPECT_EQ(blockedSite.help,
        QStringLiteral("Nothing exists at ~/site. Choose its folder in Distribution, or create a new one."));
    // Creating the folder removes the first obstacle but not the second: the text stays the same,
    // while the help changes from a missing folder to a folder that is not a repository. Running
    // git init then clears the block.
    const QString site = fixture.sandbox.home.filePath(QStringLiteral("site"));
    QDir().mkpath(site);
    blockedSite = studio.profileReadiness(profile);
    EXPECT_EQ(blockedSite.text, QStringLiteral("Publishing Blocked"));
    EXPECT_EQ(blockedSite.color, StudioColor::red);
    EXPECT_EQ(
        blockedSite.help, QStringLiteral("The website folder must be the root of a Git repository before shipping."));
    ASSERT_EQ(QProcess::execute(
                  QStringLiteral("git"), {QStringLiteral("-C"), site, QStringLiteral("init"), QStringLiteral("-q")}),
        0);
    EXPECT_EQ(studio.profileReadiness(profile).text, QStringLiteral("Website Linked"));
    // A name or website path the release can't write is refused as the review refuses it, before anything else.
    const struct
    {
        const char *what;
        QString appName;
        QString downloads;
        QString help;
    } refusals[] = {
        {"app name", QStringLiteral("AC/DC"), QStringLiteral("downloads"),
            QStringLiteral("The app name 'AC/DC' can't be used as a file name in the website repository.")},
        {"downloads folder", QStringLiteral("Orbit"), QStringLiteral("../elsewhere"),
            QStringLiteral("The website path '../elsewhere' must stay inside the website repository.")},
    };
    for (const auto &refusal : refusals) {
        ProjectProfile refused = profile;
        refused.appName = refusal.appName;
        refused.webDeploy.downloadsRelativePath = refusal.downloads;
        const ProfileReadiness blocked = studio.profileReadiness(refused);
        EXPECT_EQ(blocked.text, QStringLiteral("Publishing Blocked")) << refusal.what;
        EXPECT_EQ(blocked.color, StudioColor::red) << refusal.what;
        EXPECT_EQ(blocked.help, refusal.help) << refusal.what;
    }
    // The signing key and the app's updater helper make it ready.
    writeFile(fixture.sandbox.home.filePath(QStringLiteral(".sparkle/ed25519_priv")), "key");
    writeFile(fixture.sandbox.home.filePath(QStringLiteral("Projects/Orbit/Orbit/SparkleUpdater.swift")), "// helper");
    // The key file was written without the studio's knowledge, so its key state has to be read
    // again before the step and the readiness can count it.
    studio.refreshSparkleKeyState();
    EXPECT_TRUE(studio.isSparkleConfigured(profile));
    EXPECT_EQ(studio.stepStatus(StudioStep::sparkle, profile), WizardStepStatus::complete());
    EXPECT_EQ(studio.profileReadiness(profile).text, QStringLiteral("Ready to Ship"));
    EXPECT_EQ(studio.profileReadiness(profile).color, StudioColor::green);
    for (const ProfileReadiness &readiness : {studio.profileReadiness(missing), studio.profileReadiness(profile)})
        EXPECT_FALSE(readiness.help.isEmpty());
    // The last release did not reach the website, or its push is not confirmed there (a quit cut it short): never
    // ready and green, neither while the start asks the website's publishing branch.
    {
        // Both copies start from the profile that was just ready and green, so the orange comes
        // from the release record alone. This one carries a note that 1.0.7 (8) is missing on the
        // website.
        ProjectProfile missed = profile;
        missed.releaseNotOnWebsite = ReleaseNotOnWebsite {QStringLiteral("1.0.7"), QStringLiteral("8")};
        const ProfileReadiness notOnWebsite = studio.profileReadiness(missed);
        EXPECT_EQ(notOnWebsite.text, QStringLiteral("Not on the Website"));
        EXPECT_EQ(notOnWebsite.color, StudioColor::orange);
        EXPECT_EQ(notOnWebsite.help, missed.releaseNotOnWebsite->explanation(std::nullopt));
        ProjectProfile cut = profile;
        ReleaseManifest unconfirmed;
        unconfirmed.appName = QStringLiteral("Orbit");
        unconfirmed.version = QStringLiteral("1.0.7");
        unconfirmed.buildNumber = QStringLiteral("8");
        WebsitePublication publication;
        publication.pushedAt = 760000000.0;
        unconfirmed.websitePublication = publication;
        // The publication already holds a push time, but the record was made before the push, so
        // that time is no proof that the push arrived. This is what separates an unconfirmed
        // release from a published one.
        unconfirmed.recordedBeforePush = true;
        cut.setReleases({unconfirmed});
        const ProfileReadiness notConfirmed = studio.profileReadiness(cut);
        EXPECT_EQ(notConfirmed.text, QStringLiteral("Website Not Confirmed"));
        EXPECT_EQ(notConfirmed.color, StudioColor::orange);
        EXPECT_EQ(notConfirmed.help, unconfirmed.publicationStatusMessage());
    }
    // The folder status decides once it is known.
    studio.refreshProfileFileStatuses({missing}, false);
    fixture.waitForFileStatuses(1);
    EXPECT_EQ(studio.profileReadiness(missing).text, QStringLiteral("Project Missing"));
}

TEST(StudioViewModel, DiskImageBackgroundIsLoadedFromTheExpandedPath)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    // Width and height differ so that mixed-up sides would be noticed.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(fixture.sandbox.home.filePath(QStringLiteral("art.png"))));
    QSignalSpy changes(&studio, &StudioViewModel::cachedDmgBackgroundChanged);

    studio.updateDmgBackground(std::optional<QString>(QStringLiteral("~/art.png")));
    ASSERT_TRUE(studio.cachedDmgBackground());
    EXPECT_EQ(studio.cachedDmgBackground()->size(), QSize(20, 10));
    EXPECT_EQ(studio.cachedDmgBackgroundPath(), QStringLiteral("~/art.png"));
    EXPECT_FALSE(studio.property("cachedDmgBackgroundSource").toString().isEmpty());

    // A file that can't be loaded drops the picture but keeps the path, so the choice is not lost.
    // An empty path, as in the next call, clears both.
    studio.updateDmgBackground(std::optional<QString>(QStringLiteral("~/missing.png")));
    EXPECT_FALSE(studio.cachedDmgBackground());
    EXPECT_EQ(studio.cachedDmgBackgroundPath(), QStringLiteral("~/missing.png"));
    studio.updateDmgBackground(QString());
    EXPECT_FALSE(studio.cachedDmgBackground());
    EXPECT_FALSE(studio.cachedDmgBackgroundPath());
    EXPECT_TRUE(studio.property("cachedDmgBackgroundSource").toString().isEmpty());
    // One signal for each of the three calls. The last one counts although no picture was loaded
    // before it, because the path went away.
    EXPECT_EQ(changes.count(), 3);
}

TEST(StudioViewModel, ChoosingTheWorkingCopyInvalidatesItsTipAndCanUpdateTheReview)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    const AppSourceSelection branch
        = AppSourceSelection::committed(QStringLiteral("main"), QString(40, QLatin1Char('a')));
    // Choosing a branch stores the choice but leaves the tip alone, since the tip is about
    // including local changes and a branch doesn't include them.
    studio.selectAppSource(branch, fixture.orbit, false);
    EXPECT_EQ(studio.appSourceSelections().value(fixture.orbit.id), branch);
    EXPECT_EQ(studio.preFlightSourceSelection(), AppSourceSelection::workingCopy());
    EXPECT_TRUE(fixture.tips->invalidated.isEmpty());

    // The form QML uses names the app by its ID as text and the source as a map, so the studio
    // needs the store to find the app. The result must match what the typed form does, and reading
    // it back gives the same kind of map.
    studio.setProfileStore(fixture.store.get());
    studio.selectAppSource(QVariantMap {{QStringLiteral("kind"), QStringLiteral("workingCopy")}},
        fixture.orbit.id.toString(QUuid::WithoutBraces), true);
    EXPECT_EQ(studio.appSourceSelections().value(fixture.orbit.id), AppSourceSelection::workingCopy());
    EXPECT_EQ(studio.preFlightSourceSelection(), AppSourceSelection::workingCopy());
    EXPECT_EQ(fixture.tips->invalidated, QStringList {QStringLiteral("IncludeLocalChangesTip")});
    EXPECT_EQ(studio.appSourceSelection(fixture.orbit.id.toString(QUuid::WithoutBraces)).value(QStringLiteral("kind")),
        QStringLiteral("workingCopy"));
}

namespace {

// Runs one git command in the folder and fails the test if it hangs or ends with an error. It
// returns nothing because the ASSERT macros require that, and a failed one leaves this function
// but not the test that called it. Name and address are passed before the subcommand, so a commit
// works on a machine where git has no identity.
void runGit(const QString &folder, const QStringList &arguments)
{
    QProcess git;
    git.setWorkingDirectory(folder);
    git.start(QStringLiteral("git"),
        QStringList {QStringLiteral("-c"), QStringLiteral("user.name=Test"), QStringLiteral("-c"),
            QStringLiteral("user.email=test@example.com")}
            + arguments);
    ASSERT_TRUE(git.waitForFinished(kHangGuardMs));
    ASSERT_EQ(git.exitCode(), 0) << git.readAllStandardError().toStdString();
}

} // namespace

TEST(StudioViewModel, ReleaseNotesFromGitHistoryFillTheEditorAndTheDraft)
{
    // With true the fixture takes the notes from the repository itself: nothing is answered by
    // hand in this test, and the text has to mention the commit made below.
    Studio fixture(true);
    StudioViewModel &studio = *fixture.studio;
    // The repository is the folder that holds the project file, which is where the studio has to
    // look for the history.
    const QString repository = QFileInfo(*fixture.orbit.sourceProjectPath).path();
    runGit(repository, {QStringLiteral("init"), QStringLiteral("-q")});
    // A commit needs a change to record, so one file is written and added before it.
    writeFile(repository + QStringLiteral("/README.md"), "x");
    runGit(repository, {QStringLiteral("add"), QStringLiteral(".")});
    runGit(repository,
        {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("feat: add sync")});
    fixture.select(fixture.orbit);

    studio.generateReleaseNotes(fixture.orbit);
    EXPECT_TRUE(studio.releaseNotesVM()->isGeneratingNotes());
    ASSERT_TRUE(settle([&] { return !studio.releaseNotesVM()->isGeneratingNotes(); }));
    // Looks for one word of the commit message instead of the whole text, which leaves the layout
    // of the generated notes open.
    EXPECT_TRUE(studio.releaseNotesVM()->releaseNotesText().contains(QStringLiteral("sync")));
    EXPECT_EQ(studio.drafts().value(fixture.orbit.id).releaseNotesText, studio.releaseNotesVM()->releaseNotesText());
    EXPECT_EQ(fixture.tips->invalidated, QStringList {QStringLiteral("ImportReleaseNotesTip")});
}

TEST(StudioViewModel, NotesDraftedForAnAppLeftBehindNeverReachTheEditor)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    fixture.select(fixture.orbit);
    ProjectProfile unlinked = fixture.orbit;
    // An empty project path leaves no history to read. The request must end before it starts,
    // without a busy state that no answer would clear.
    unlinked.sourceProjectPath = QString();
    studio.generateReleaseNotes(unlinked);
    EXPECT_FALSE(studio.releaseNotesVM()->isGeneratingNotes());
    EXPECT_EQ(fixture.notes.count(), 0);

    studio.generateReleaseNotes(fixture.orbit);
    ASSERT_EQ(fixture.notes.count(), 1);
    EXPECT_EQ(fixture.notes.arguments(0).first(), *fixture.orbit.sourceProjectPath);
    // Leaving the app ends the busy state at once, unlike loading the same app again. The answer
    // that arrives later belongs to Orbit and must reach neither Comet's editor nor its draft.
    fixture.select(fixture.comet);
    EXPECT_FALSE(studio.releaseNotesVM()->isGeneratingNotes());
    fixture.notes.answer(0, QStringLiteral("# Orbit only"));
    drainWork();
    EXPECT_EQ(studio.releaseNotesVM()->releaseNotesText(), QStringLiteral("# What's New\n\n"));
    EXPECT_FALSE(studio.drafts().value(fixture.comet.id).releaseNotesText.contains(QStringLiteral("Orbit")));

    // Empty notes are taken too, without the tip.
    studio.generateReleaseNotes(fixture.comet);
    // An empty answer is still an answer: it replaces the template text and ends the busy state.
    // The tip stays because no notes were brought in.
    fixture.notes.answer(1, QString());
    ASSERT_TRUE(settle([&] { return !studio.releaseNotesVM()->isGeneratingNotes(); }));
    EXPECT_TRUE(studio.releaseNotesVM()->releaseNotesText().isEmpty());
    EXPECT_TRUE(fixture.tips->invalidated.isEmpty());
}

TEST(StudioViewModel, TheReviewBuiltAtOnceBelongsToItsApp)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    fixture.select(fixture.orbit);
    fixture.answerScans();
    // The review is returned directly and must carry the app's ID along with the numbers that are
    // in the editor at this moment, so it can be matched to the app and version it was made for.
    const ReleasePreFlightCheck check = studio.buildReleasePreFlightCheck(fixture.orbit);
    EXPECT_EQ(check.profileID, fixture.orbit.id);
    EXPECT_EQ(check.targetVersion, studio.releaseNotesVM()->targetVersion());
    EXPECT_EQ(check.targetBuild, studio.releaseNotesVM()->targetBuild());
    ASSERT_FALSE(check.items.isEmpty());
    EXPECT_EQ(check.items.first().headline, QStringLiteral("Archiving scheme “Orbit”"));
    EXPECT_EQ(studio.releaseScheme(fixture.orbit), QStringLiteral("Orbit"));
    // Sets a scheme that the scan did not list, which must not be archived. The scheme stored in
    // the profile is used instead, even though the scan does not list Stored either, and without
    // one the answer is Orbit.
    studio.setSelectedScheme(QStringLiteral("Unlisted"));
    ProjectProfile withScheme = fixture.orbit;
    withScheme.selectedScheme = QStringLiteral("Stored");
    EXPECT_EQ(studio.releaseScheme(withScheme), QStringLiteral("Stored"));
    EXPECT_EQ(studio.releaseScheme(fixture.orbit), QStringLiteral("Orbit"));
}

// An app that notarizes has its credentials checked when the studio loads it, once its tools may run; each app
// keeps the answer its check gave, so the readiness of an app no longer shown stays true and going back to it runs
// nothing again. A keychain profile never stored is not set up.
TEST(StudioViewModel, TheActiveAppsNotaryCredentialsAreCheckedOnceAndEveryAppKeepsItsAnswer)
{
    SigningTools tools;
    const QString count = tools.scripts.filePath(QStringLiteral("count"));
    // The script adds a line to the count file on each run, so runs can be counted. The fourth
    // argument is the keychain profile's name: it succeeds for the name Orbit uses and otherwise
    // prints the message for a missing keychain item and ends with 69. Only %1 is filled in by Qt;
    // the %s is left for printf.
    tools.xcrun(QStringLiteral("echo run >> '%1'; [ \"$4\" = JM_DBOFBHGY ] && exit 0; "
                               "printf 'Error: No Keychain password item found for profile: %s\\n' \"$4\" >&2; exit 69")
                    .arg(count));
    const auto runs = [&count] { return QString::fromUtf8(readFile(count)).count(QStringLiteral("run")); };
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    SigningViewModel &signing = *studio.signingVM();
    ProjectProfile orbit = fixture.stored(fixture.orbit.id);
    ProjectProfile comet = fixture.stored(fixture.comet.id);
    // Goes through pointers so that the two profiles themselves are changed and not copies of
    // them.
    for (ProjectProfile *app : {&orbit, &comet}) {
        app->notarization.signingIdentity = kDeveloperID;
        app->notarization.enabled = true;
    }
    comet.notarization.keychainProfileName = QStringLiteral("Comet Profile");
    tools.identities({{QStringLiteral("2222222222222222222222222222222222222222"), kDeveloperID}});
    fixture.store->setSelectedProfile(orbit);
    fixture.store->setSelectedProfile(comet);

    // Before the window's first frame the check shows as running and waits.
    studio.holdToolRuns();
    fixture.select(orbit);
    // The verdict says checking although nothing has run, as the zero runs below confirm. Saying
    // unchecked here would make the display jump once the hold ends.
    EXPECT_EQ(signing.notaryVerdict(orbit).kind, NotaryVerdict::Kind::checking);
    drainWork();
    EXPECT_EQ(runs(), 0);
    studio.releaseToolRuns();
    ASSERT_TRUE(settle([&] { return signing.notaryVerdict(orbit).isVerified(); }));
    EXPECT_EQ(runs(), 1);

    fixture.select(comet);
    EXPECT_EQ(signing.notaryVerdict(comet).kind, NotaryVerdict::Kind::checking);
    // The notary answer alone is not enough to wait for. Readiness looks at the certificate before
    // the credentials, so until the keychain has been listed it would say that the keychain is
    // being checked.
    ASSERT_TRUE(settle([&] {
        return signing.notaryVerdict(comet).kind == NotaryVerdict::Kind::notSetUp && !signing.isScanningCerts()
            && signing.keychainVerdict(kDeveloperID) == KeychainVerdict::holds;
    }));
    EXPECT_EQ(studio.profileReadiness(comet).text, QStringLiteral("Notary Not Set Up"));
    EXPECT_EQ(studio.profileReadiness(comet).color, StudioColor::orange);
    // Orbit, no longer shown, keeps its answer.
    EXPECT_TRUE(signing.notaryVerdict(orbit).isVerified());
    EXPECT_FALSE(studio.profileReadiness(orbit).text.contains(QStringLiteral("Notary")));

    fixture.select(orbit);
    drainWork();
    EXPECT_TRUE(signing.notaryVerdict(orbit).isVerified());
    // Two runs in all, one for Orbit and one for Comet. Going back to Orbit used the answer it
    // already had.
    EXPECT_EQ(runs(), 2);

    // A studio that checks nothing (the onboarding preview) runs no check.
    Studio preview;
    preview.studio->setChecksNotaryCredentials(false);
    ProjectProfile sample = preview.stored(preview.orbit.id);
    sample.notarization = orbit.notarization;
    preview.store->setSelectedProfile(sample);
    preview.select(sample);
    drainWork();
    EXPECT_EQ(runs(), 2);
    EXPECT_EQ(preview.studio->signingVM()->notaryVerdict(sample).kind, NotaryVerdict::Kind::unchecked);
}

TEST(StudioViewModel, ANotaryResultIsForgottenWhenTheActiveAppsCredentialsOrIdentityChange)
{
    SigningTools tools;
    // The script succeeds for whatever name it is given, so a lost result below can come only from
    // the studio dropping it.
    tools.xcrun(QStringLiteral("exit 0"));
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    ProjectProfile orbit = fixture.orbit;
    orbit.notarization.signingIdentity = QStringLiteral("Developer ID Application: Orbit (ORBIT12345)");
    orbit.notarization.enabled = true;
    fixture.store->setSelectedProfile(orbit);
    tools.identities({{QStringLiteral("2222222222222222222222222222222222222222"), orbit.notarization.signingIdentity}});
    // Loading the app checks its credentials.
    fixture.select(orbit);
    ASSERT_TRUE(settle([&] { return studio.signingVM()->keychainListingRevision() == 1; }));
    ASSERT_TRUE(settle([&] { return studio.signingVM()->notaryTestStatus().isSuccess(); }));
    EXPECT_EQ(tools.arguments().last(), QStringLiteral("JM_DBOFBHGY"));
    EXPECT_EQ(studio.stepStatus(StudioStep::codeSigning, orbit), WizardStepStatus::complete());

    // Another field changes: the result stands.
    orbit.webDeploy.siteURL = QStringLiteral("https://orbit.example.org");
    // The store is the way changes reach the studio here: it compares the newly stored app with
    // what the result was obtained for, and a new site address is no reason to drop it.
    fixture.store->setSelectedProfile(orbit);
    EXPECT_TRUE(studio.signingVM()->notaryTestStatus().isSuccess());

    // The credentials sheet stores another keychain profile: the result no longer speaks for this app, whose
    // credentials are checked again.
    orbit.notarization.keychainProfileName = QStringLiteral("Other");
    fixture.store->setSelectedProfile(orbit);
    // No waiting before this check: the old success has to be gone as soon as the new name is
    // stored, or for a moment it would vouch for credentials nobody has tried.
    EXPECT_TRUE(studio.signingVM()->notaryTestStatus().isTesting());
    EXPECT_EQ(studio.stepStatus(StudioStep::codeSigning, orbit),
        WizardStepStatus::warning(QStringLiteral("Checking the Apple Notary credentials in “Other” with Apple.")));
    ASSERT_TRUE(settle([&] { return studio.signingVM()->notaryTestStatus().isSuccess(); }));
    EXPECT_EQ(tools.arguments().last(), QStringLiteral("Other"));
    EXPECT_EQ(studio.stepStatus(StudioStep::codeSigning, orbit), WizardStepStatus::complete());

    // Notarization switched off and on again: the answer for these credentials stands, nothing is run again.
    const QString ran = tools.arguments().join(QLatin1Char(' '));
    // The script writes its arguments to this file when it runs, so with the file removed its
    // return would prove another run. The arguments were copied first so that a failure can show
    // what had run before.
    QFile::remove(tools.scripts.filePath(QStringLiteral("arguments")));
    // Off and on are stored as two separate changes, so the studio really sees notarization
    // disabled in between. The answer belongs to the credentials and not to the switch, which is
    // why it can be used again.
    orbit.notarization.enabled = false;
    fixture.store->setSelectedProfile(orbit);
    orbit.notarization.enabled = true;
    fixture.store->setSelectedProfile(orbit);
    drainWork();
    EXPECT_TRUE(studio.signingVM()->notaryTestStatus(orbit).isSuccess());
    EXPECT_FALSE(QFile::exists(tools.scripts.filePath(QStringLiteral("arguments")))) << ran.toStdString();
}
