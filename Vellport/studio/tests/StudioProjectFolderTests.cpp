// An app's project moved, renamed or removed while the window is open: the studio sees it as soon as the project
// folders' watch tells of a change (or the review looks), every mark and the review say the project is missing,
// and moved back the app is as it was. Real folders, moved on disk, and real git in the app's repository; the
// watch is the test's, told of each change as the file system would tell it, or the file system's own.

#include "AwaitTask.h"
#include "GitSandbox.h"
#include "StudioTestSupport.h"
#include "WaitUntil.h"
#include "tools/SystemGitCommandRunner.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Orbit's project in a real git repository on main, with a second branch "release"; the release is to build that
// branch, committed, and its scheme is OrbitKit.
struct ProjectWorld
{
    GitSandbox git;
    Studio fixture {false, std::make_shared<SystemGitCommandRunner>()};
    QString project;
    QString folder;
    QString above;
    QString releaseCommit;

    ProjectWorld()
    {
        project = *fixture.orbit.sourceProjectPath;
        folder = QFileInfo(project).absolutePath();
        above = QFileInfo(folder).absolutePath();
        git.git(folder, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        git.commit(folder, QStringLiteral("First"), QStringLiteral("Orbit.xcodeproj/project.pbxproj"), "// project");
        releaseCommit = git.commit(folder, QStringLiteral("Second"));
        git.git(folder, {QStringLiteral("branch"), QStringLiteral("release")});

        StudioViewModel &studio = *fixture.studio;
        fixture.select(fixture.orbit);
        fixture.answerScans();
        studio.selectScheme(fixture.orbit.id.toString(QUuid::WithoutBraces), QStringLiteral("OrbitKit"));
        awaitTask(studio.refreshAppSource(fixture.orbit));
        studio.selectAppSource(
            AppSourceSelection::committed(QStringLiteral("release"), releaseCommit), fixture.orbit, false);
        // As the window does for every app once one is chosen.
        studio.refreshProfileFileStatuses(fixture.store->profiles(), false);
        fixture.waitForFileStatuses(2);
        drainWork();
    }

    StudioViewModel &studio() { return *fixture.studio; }
    bool projectExists() { return studio().profileFileStatuses().value(fixture.orbit.id).projectExists; }
    AppSourceSelection selection() { return studio().appSourceSelections().value(fixture.orbit.id); }
};

// How a project leaves its place, and which watched folder tells of it.
struct Move
{
    const char *name;
    QString from;
    QString to;
    QString noticed;
};

// The three ways of a world's project to leave its place.
Move moveOf(const ProjectWorld &world, int way)
{
    const QString archive = world.fixture.sandbox.home.filePath(QStringLiteral("Archive"));
    QDir().mkpath(archive);
    switch (way) {
    case 0:
        return {"the project's folder moved to another folder", world.folder, archive + QStringLiteral("/Orbit"),
            world.above};
    case 1:
        return {"the project's folder renamed", world.folder, world.folder + QStringLiteral(" old"), world.above};
    default:
        return {"the project renamed in its folder", world.project, world.folder + QStringLiteral("/Orbit 2.xcodeproj"),
            world.folder};
    }
}

TEST(StudioProjectFolders, WatchesEachProjectsFolderAndEveryFolderAboveIt)
{
    ProjectWorld world;
    const QStringList watched = world.fixture.watch->folders;
    for (const QString &folder : {world.folder, world.above, world.fixture.sandbox.home.path(),
             QFileInfo(world.fixture.sandbox.home.path()).absolutePath(), QStringLiteral("/"),
             QFileInfo(*world.fixture.comet.sourceProjectPath).absolutePath()})
        EXPECT_TRUE(watched.contains(folder)) << folder.toStdString();

    // Gone with the folder above it, the project is still seen coming back: the nearest folder left is watched.
    const QString projects = world.above;
    ASSERT_TRUE(QDir().rename(projects, projects + QStringLiteral(" moved")));
    world.fixture.watch->notice(projects);
    EXPECT_FALSE(world.projectExists());
    EXPECT_TRUE(world.fixture.watch->folders.contains(world.fixture.sandbox.home.path()));
}

TEST(StudioProjectFolders, AProjectMovedAwayIsMissingInEveryMarkAndBackItIsAsItWas)
{
    for (int way = 0; way < 3; ++way) {
        ProjectWorld world;
        const Move here = moveOf(world, way);
        SCOPED_TRACE(here.name);
        StudioViewModel &studio = world.studio();
        const ProjectProfile orbit = world.fixture.orbit;
        ASSERT_TRUE(world.projectExists());
        ASSERT_NE(studio.profileReadiness(orbit).text, QStringLiteral("Project Missing"));

        ASSERT_TRUE(QDir().rename(here.from, here.to));
        world.fixture.watch->notice(here.noticed);
        // Seen at once, before any refresh of the folders has run.
        EXPECT_FALSE(world.projectExists());
        EXPECT_FALSE(studio.projectFound(orbit));
        EXPECT_EQ(studio.profileReadiness(orbit).text, QStringLiteral("Project Missing"));

        // The review blocks naming where the project was, and nothing in it says what would be built.
        awaitTask(studio.reviewRelease(orbit));
        ASSERT_TRUE(studio.preFlightCheck());
        const ReleasePreFlightCheck &check = *studio.preFlightCheck();
        EXPECT_TRUE(check.hasBlockers());
        const ReleasePreFlightItem scheme = itemWithID(check, ReleaseReviewBuilder::schemeItem);
        EXPECT_EQ(scheme.status, ReleasePreFlightStatus::blocker);
        EXPECT_EQ(scheme.headline, QStringLiteral("Xcode project not found"));
        EXPECT_EQ(scheme.explanation,
            QStringLiteral("Nothing exists at ") + world.project
                + QStringLiteral(". Relink the app to its project before shipping."));
        EXPECT_FALSE(hasItem(check, ReleaseReviewBuilder::appSourceItem));
        EXPECT_EQ(studio.preFlightMissingProject(), world.project);
        EXPECT_FALSE(studio.preFlightSourceStatus());
        // The app's choice of what to build is left as it was, also by the inspector's refresh.
        awaitTask(studio.refreshAppSource(orbit));
        EXPECT_EQ(world.selection(), AppSourceSelection::committed(QStringLiteral("release"), world.releaseCommit));

        ASSERT_TRUE(QDir().rename(here.to, here.from));
        world.fixture.watch->notice(here.noticed);
        EXPECT_TRUE(world.projectExists());
        world.fixture.answerScans();
        ASSERT_TRUE(settle([&] { return studio.readsInFlight().isEmpty(); }));
        EXPECT_EQ(world.selection(), AppSourceSelection::committed(QStringLiteral("release"), world.releaseCommit));
        EXPECT_EQ(studio.selectedScheme(), QStringLiteral("OrbitKit"));
        EXPECT_NE(studio.profileReadiness(orbit).text, QStringLiteral("Project Missing"));
        awaitTask(studio.reviewRelease(orbit));
        const ReleasePreFlightCheck &again = *studio.preFlightCheck();
        EXPECT_EQ(itemWithID(again, ReleaseReviewBuilder::schemeItem).status, ReleasePreFlightStatus::ready);
        EXPECT_EQ(itemWithID(again, ReleaseReviewBuilder::appSourceItem).headline,
            QStringLiteral("Building a clean snapshot of release"));
        EXPECT_TRUE(studio.preFlightMissingProject().isEmpty());
    }
}

// With the file system's own watch: any folder above the project moved away is seen at once by every mark, without
// the review or another app chosen, and so is the way back, also after the review has seen the project gone.
TEST(StudioProjectFolders, AnyFolderAboveTheProjectMovedAwayAndBackIsSeenByItself)
{
    ProjectWorld world;
    world.fixture.watch->followFileSystem();
    StudioViewModel &studio = world.studio();
    const ProjectProfile orbit = world.fixture.orbit;
    const QString home = world.fixture.sandbox.home.path();
    for (const QString &moved : {world.folder, world.above, home}) {
        SCOPED_TRACE(moved.toStdString());
        const QString away = moved + QStringLiteral(" away");
        ASSERT_TRUE(QDir().rename(moved, away));
        EXPECT_TRUE(waitUntil([&] { return !world.projectExists(); }));
        EXPECT_FALSE(studio.projectFound(orbit));
        EXPECT_EQ(studio.profileReadiness(orbit).text, QStringLiteral("Project Missing"));
        if (moved == home) {
            // The review looks again and finds it gone too; the way back is still seen.
            awaitTask(studio.reviewRelease(orbit));
            EXPECT_EQ(itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::schemeItem).headline,
                QStringLiteral("Xcode project not found"));
        }

        ASSERT_TRUE(QDir().rename(away, moved));
        EXPECT_TRUE(waitUntil([&] { return world.projectExists(); }));
        EXPECT_TRUE(studio.projectFound(orbit));
        EXPECT_NE(studio.profileReadiness(orbit).text, QStringLiteral("Project Missing"));
        world.fixture.answerScans();
        ASSERT_TRUE(settle([&] { return studio.readsInFlight().isEmpty(); }));
    }
}

// The review looks at the project itself: a move the watch never told of blocks it all the same, and the marks
// follow what the review saw.
TEST(StudioProjectFolders, TheReviewSeesAProjectGoneThatNoNoticeToldOf)
{
    ProjectWorld world;
    StudioViewModel &studio = world.studio();
    ASSERT_TRUE(QDir().rename(world.folder, world.folder + QStringLiteral(" old")));
    EXPECT_TRUE(world.projectExists());

    awaitTask(studio.reviewRelease(world.fixture.orbit));
    const ReleasePreFlightItem scheme = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::schemeItem);
    EXPECT_EQ(scheme.status, ReleasePreFlightStatus::blocker);
    EXPECT_EQ(scheme.headline, QStringLiteral("Xcode project not found"));
    EXPECT_FALSE(world.projectExists());
    EXPECT_EQ(studio.profileReadiness(world.fixture.orbit).text, QStringLiteral("Project Missing"));
}

} // namespace
