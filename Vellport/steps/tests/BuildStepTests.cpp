// The Build Setup screen's rules: the scheme menu, the project path line, a chosen scheme saved, and the app build
// source card's caption, choice and refresh.

#include "AppBuildSourceCardModel.h"
#include "AwaitTask.h"
#include "BuildStepModel.h"
#include "QtPrinters.h"
#include "StudioQmlValues.h"
#include "StepsTestSupport.h"
#include "StudioTestSupport.h"
#include "tools/ProcessExecutionError.h"

#include <gtest/gtest.h>

namespace {

// Turns each row into "title=tag", so that the texts, the tags and their order are compared in one
// go. A row with an empty tag ends in the equals sign, which is how the prompt row is recognised
// below.
QStringList titles(const QList<BuildStepModel::SchemeRow> &rows)
{
    QStringList list;
    for (const BuildStepModel::SchemeRow &row : rows)
        list.append(row.title + QLatin1Char('=') + row.tag);
    return list;
}

// The current scheme, even an empty one, must have a row, or the menu would have nothing to show
// as selected. With "Orbit" available and "Orbit Beta" selected, the missing one is added behind
// the list; an empty selection adds the prompt row in the same place.
TEST(BuildStep, TheSchemeMenuAlwaysHasARowForTheCurrentScheme)
{
    struct Case
    {
        QStringList available;
        QString selected;
        QStringList rows;
    };
    const Case cases[] = {
        {{}, QString(), {QStringLiteral("Select a scheme…=")}},
        {{QStringLiteral("Orbit"), QStringLiteral("OrbitKit")}, QStringLiteral("OrbitKit"),
            {QStringLiteral("Orbit=Orbit"), QStringLiteral("OrbitKit=OrbitKit")}},
        // A scheme the project no longer lists stays, last.
        {{QStringLiteral("Orbit")}, QStringLiteral("Orbit Beta"),
            {QStringLiteral("Orbit=Orbit"), QStringLiteral("Orbit Beta=Orbit Beta")}},
        {{QStringLiteral("Orbit")}, QString(), {QStringLiteral("Orbit=Orbit"), QStringLiteral("Select a scheme…=")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(titles(BuildStepModel::schemeMenuRows(c.available, c.selected)), c.rows) << c.selected.toStdString();
}

TEST(BuildStep, AProjectInTheHomeFolderIsShownBeginningWithATilde)
{
    const QString home = QStringLiteral("/home/tester");
    // "/home/testers" begins with the same letters as the home folder but lies outside it.
    // Comparing letters alone would turn it into "~s/App.xcodeproj", so the match has to end at a
    // folder boundary.
    const std::pair<const char *, const char *> cases[] = {
        {"/home/tester", "~"},
        {"/home/tester/Dev/App.xcodeproj", "~/Dev/App.xcodeproj"},
        {"/home/testers/App.xcodeproj", "/home/testers/App.xcodeproj"},
        {"/opt/App.xcodeproj", "/opt/App.xcodeproj"},
        {"~/Dev/App.xcodeproj", "~/Dev/App.xcodeproj"},
        {"", ""},
    };
    for (const auto &[path, shown] : cases) {
        // Each path is tried with the home folder written without and with a closing slash, and
        // both must give the same text.
        EXPECT_EQ(BuildStepModel::abbreviateTildeInPath(QString::fromUtf8(path), home), QString::fromUtf8(shown));
        EXPECT_EQ(BuildStepModel::abbreviateTildeInPath(QString::fromUtf8(path), home + QLatin1Char('/')),
            QString::fromUtf8(shown));
    }
    // With the root as the home folder, each absolute path would count as lying inside it. The
    // path has to stay as it is.
    EXPECT_EQ(
        BuildStepModel::abbreviateTildeInPath(QStringLiteral("/opt/x"), QStringLiteral("/")), QStringLiteral("/opt/x"));
}

TEST(BuildStep, AChosenSchemeIsTheStudiosAndIsSavedWithTheStoredApp)
{
    Studio fixture;
    fixture.select(fixture.orbit);
    fixture.answerScans();
    BuildStepModel model;
    model.setProfileStore(fixture.store.get());
    model.setViewModel(fixture.studio.get());
    model.setProfileID(idOf(fixture.orbit));
    EXPECT_EQ(model.appName(), QStringLiteral("Orbit"));
    EXPECT_EQ(model.projectPathText(), QStringLiteral("~/Projects/Orbit/Orbit.xcodeproj"));
    // Rows are counted from 0 in the order of the menu: "Orbit" is row 0, and "OrbitKit" becomes
    // row 1 once it is chosen below.
    EXPECT_EQ(model.selectedSchemeRow(), 0);

    // The store's copy changed meanwhile: the choice keeps that change.
    ProjectProfile renamed = fixture.stored(fixture.orbit.id);
    // The rename goes to the store behind the model's back. If the model wrote back a profile it
    // had read earlier, the name would return to "Orbit".
    renamed.appName = QStringLiteral("Orbit Pro");
    fixture.store->setSelectedProfile(renamed);
    model.chooseScheme(QStringLiteral("OrbitKit"));
    EXPECT_EQ(fixture.studio->selectedScheme(), QStringLiteral("OrbitKit"));
    EXPECT_EQ(fixture.stored(fixture.orbit.id).selectedScheme, QStringLiteral("OrbitKit"));
    EXPECT_EQ(fixture.stored(fixture.orbit.id).appName, QStringLiteral("Orbit Pro"));
    EXPECT_EQ(model.selectedSchemeRow(), 1);

    // Only the app that is shown and selected.
    fixture.store->setSelectedProfileID(fixture.comet.id);
    // The model still shows Orbit while the store has Comet selected. The choice must not be saved
    // then, so Orbit keeps "OrbitKit" from before.
    model.chooseScheme(QStringLiteral("Orbit"));
    EXPECT_EQ(fixture.stored(fixture.orbit.id).selectedScheme, QStringLiteral("OrbitKit"));
}

TEST(BuildStep, AnAppWithoutAProjectShowsNoPathAndRescanOnlyRefreshesTheFolders)
{
    Studio fixture;
    // The copy keeps Orbit's identifier, so writing it to the store replaces the stored Orbit, and
    // the model finds it under the same identifier.
    ProjectProfile unlinked = fixture.orbit;
    unlinked.sourceProjectPath.reset();
    fixture.store->setSelectedProfile(unlinked);
    fixture.select(unlinked);
    BuildStepModel model;
    model.setProfileStore(fixture.store.get());
    model.setViewModel(fixture.studio.get());
    model.setProfileID(idOf(fixture.orbit));
    EXPECT_FALSE(model.hasProjectPath());
    EXPECT_EQ(model.projectPathText(), QString());
    // Selecting the app may have started scans of its own, so the count is taken just before the
    // rescan and only the difference matters.
    const qsizetype scans = fixture.projects.gate.count();
    model.rescan();
    EXPECT_EQ(fixture.projects.gate.count(), scans);
    // The loading flag has to stay down as well: with no scan started, nothing would arrive to
    // lower it again.
    EXPECT_FALSE(fixture.studio->isLoadingSchemes());
}

TEST(AppBuildSourceCard, TheCaptionNamesWhatXcodeBuilds)
{
    // The status gives its commit in short form already, and the working-copy caption shows it as
    // it is. A committed selection holds the full name, which is cut to its first seven
    // characters.
    AppSourceStatus source;
    source.branch = QStringLiteral("main");
    source.commit = QStringLiteral("abc1234");
    EXPECT_EQ(AppBuildSourceCardModel::caption(source, AppSourceSelection::workingCopy()),
        QStringLiteral("Builds the current files on main at abc1234."));
    EXPECT_EQ(AppBuildSourceCardModel::caption(
                  source, AppSourceSelection::committed(QStringLiteral("release"), QString(40, QLatin1Char('f')))),
        QStringLiteral("Builds committed release at fffffff."));
    // A name shorter than seven characters is shown whole, without padding.
    EXPECT_EQ(AppBuildSourceCardModel::caption(
                  source, AppSourceSelection::committed(QStringLiteral("x"), QStringLiteral("12ab"))),
        QStringLiteral("Builds committed x at 12ab."));
}

TEST(AppBuildSourceCard, ShownItReadsTheSourceAndTheWorkingCopyRetiresTheTip)
{
    Studio fixture;
    appRepository(*fixture.git);
    fixture.select(fixture.orbit);
    fixture.answerScans();
    AppBuildSourceCardModel card;
    card.setProfileStore(fixture.store.get());
    card.setViewModel(fixture.studio.get());
    card.setProfileID(idOf(fixture.orbit));
    EXPECT_FALSE(card.hasSource());

    // Not asked to refresh: showing it reads nothing.
    const qsizetype calls = fixture.git->calls.size();
    card.appear();
    // Queued work gets its chance to run before the count is compared, so a read that was merely
    // postponed would still be noticed.
    drainWork();
    EXPECT_EQ(fixture.git->calls.size(), calls);

    card.setProperty("refreshOnAppear", true);
    card.appear();
    // The read finishes in a later turn, so the test waits for its result and stops here if none
    // comes.
    ASSERT_TRUE(settle([&] { return card.hasSource(); }));
    EXPECT_EQ(card.caption(), QStringLiteral("Builds committed main at ") + kCommit.left(7) + QLatin1Char('.'));

    // Choosing a commit must leave the tip alone. Only the change to the working copy below
    // retires it, and exactly once.
    card.applySelection(StudioQmlValues::toVariant(AppSourceSelection::committed(QStringLiteral("main"), kCommit)));
    EXPECT_TRUE(fixture.tips->invalidated.isEmpty());
    card.applySelection(StudioQmlValues::toVariant(AppSourceSelection::workingCopy()));
    EXPECT_EQ(fixture.tips->invalidated, QStringList {FeatureTip::includeLocalChanges});
    EXPECT_EQ(
        card.caption(), QStringLiteral("Builds the current files on main at ") + kCommit.left(7) + QLatin1Char('.'));
    EXPECT_EQ(fixture.studio->appSourceSelections().value(fixture.orbit.id), AppSourceSelection::workingCopy());
    // Picked in the card, it is the user's own choice, which later reads keep.
    EXPECT_TRUE(fixture.studio->chosenAppSources().contains(fixture.orbit.id));

    // A new project path while shown reads the source again.
    const qsizetype before = fixture.git->calls.size();
    ProjectProfile moved = fixture.stored(fixture.orbit.id);
    // The new path belongs to a project really made in the sandbox. The test waits for any further
    // git call, because the read starts from the store's change and not from a call made here.
    moved.sourceProjectPath = fixture.sandbox.makeProject(QStringLiteral("Moved"));
    fixture.store->setSelectedProfile(moved);
    EXPECT_TRUE(settle([&] { return fixture.git->calls.size() > before; }));
}

// Without a source the card says whether there is no checkout or git gave no answer about it; a read that got no
// answer hides what an earlier read found, offers to read again, and the next read that answers shows the source.
TEST(AppBuildSourceCard, WithoutASourceItSaysWhetherGitAnswered)
{
    Studio fixture;
    fixture.select(fixture.orbit);
    fixture.answerScans();
    AppBuildSourceCardModel card;
    card.setProfileStore(fixture.store.get());
    card.setViewModel(fixture.studio.get());
    card.setProfileID(idOf(fixture.orbit));
    const QString unread
        = QStringLiteral("The app’s Git branch could not be read. Git did not answer within 15 seconds.");
    // Makes one git command fail with the same limit of 15 seconds that the expected sentence
    // names. The other commands go on answering.
    const auto timeOut = [&](const QString &command) {
        fixture.git->failures.insert(command, std::make_exception_ptr(ProcessExecutionError::timedOut(15)));
    };
    // No repository: git says so.
    awaitTask(fixture.studio->refreshAppSource(fixture.orbit));
    // Git answering that there is no repository is a result, not a failure. The text is therefore
    // in the secondary colour and no new read is offered, in contrast to the timeout that follows.
    EXPECT_FALSE(card.hasSource());
    EXPECT_EQ(card.absentText(), QStringLiteral("No Git branch detected. Xcode will build the current project files."));
    EXPECT_EQ(card.absentTextColor(), QStringLiteral("secondary"));
    EXPECT_FALSE(card.offersReadAgain());

    // This command asks for the checkout's top folder. When it times out, it is unknown whether
    // there is a repository at all, so the card must not claim that there is none.
    timeOut(QStringLiteral("rev-parse --show-toplevel"));
    awaitTask(fixture.studio->refreshAppSource(fixture.orbit));
    EXPECT_FALSE(card.hasSource());
    EXPECT_EQ(card.absentText(), unread);
    EXPECT_EQ(card.absentTextColor(), QStringLiteral("primary"));
    EXPECT_TRUE(card.offersReadAgain());

    // A repository read once, then not.
    fixture.git->failures.clear();
    appRepository(*fixture.git);
    card.readAgain();
    // Both conditions are needed, since a source may be on show while a read is still running. The
    // later waits check the reading flag for the same reason.
    ASSERT_TRUE(settle([&] { return card.hasSource() && !card.isReading(); }));
    EXPECT_FALSE(card.offersReadAgain());
    EXPECT_FALSE(card.caption().isEmpty());
    // Here only the status times out while the other commands still answer. A partly answered read
    // has to count as unanswered.
    timeOut(QStringLiteral("status --porcelain=v1 --untracked-files=all"));
    card.readAgain();
    ASSERT_TRUE(settle([&] { return card.offersReadAgain() && !card.isReading(); }));
    EXPECT_FALSE(card.hasSource());
    // Everything taken from the earlier read has to go, the branches and the caption included, or
    // the card would show old facts beside the message that nothing could be read.
    EXPECT_FALSE(card.source().isValid());
    EXPECT_TRUE(card.branches().isEmpty());
    EXPECT_EQ(card.caption(), QString());
    EXPECT_EQ(card.absentText(), unread);

    // With the failure removed, one more read must bring the source back, which shows that a
    // timeout leaves nothing behind that blocks later reads.
    fixture.git->failures.clear();
    card.readAgain();
    ASSERT_TRUE(settle([&] { return card.hasSource() && !card.isReading(); }));
    EXPECT_EQ(card.caption(), QStringLiteral("Builds committed main at ") + kCommit.left(7) + QLatin1Char('.'));
}

} // namespace
