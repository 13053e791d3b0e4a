// One app from selection to the pipeline, the way the main window drives the studio: edit, switch away and
// back, review with a website blocker, fix it, review again and ship.

#include "AwaitTask.h"
#include "StudioTestSupport.h"

#include <gtest/gtest.h>

TEST(StudioWalkThrough, ShipsExactlyTheReviewedAppSchemeVersionBuildNotesAndSource)
{
    SigningTools tools;
    tools.xcrun(QStringLiteral("exit 0"));
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    ReleaseNotesViewModel &editor = *studio.releaseNotesVM();
    appRepository(*fixture.git);
    const QString site = fixture.sandbox.home.filePath(QStringLiteral("site"));
    websiteRepository(*fixture.git, site, false);
    fixture.nextAllowedBuild = 21;
    const ProjectProfile orbit = publishingOrbit(fixture);

    // Select and edit.
    fixture.select(orbit);
    fixture.answerScans();
    studio.setSelectedScheme(QStringLiteral("OrbitKit"));
    fixture.edit(QStringLiteral("2.1.0"), 21, QStringLiteral("# Orbit 2.1\n- Faster sync"));

    // Switch away, type there, and come back.
    fixture.select(fixture.comet);
    fixture.answerScans();
    EXPECT_NE(editor.targetVersion(), QStringLiteral("2.1.0"));
    fixture.edit(QStringLiteral("0.2.0"), 2, QStringLiteral("# Comet"));
    fixture.select(fixture.stored(orbit.id));
    fixture.answerScans();
    EXPECT_EQ(editor.targetVersion(), QStringLiteral("2.1.0"));
    EXPECT_EQ(editor.targetBuild(), 21);
    EXPECT_EQ(editor.releaseNotesText(), QStringLiteral("# Orbit 2.1\n- Faster sync"));
    EXPECT_EQ(studio.selectedScheme(), QStringLiteral("OrbitKit"));

    // The review finds the publishing branch missing on the website's origin.
    awaitTask(studio.reviewRelease(fixture.stored(orbit.id)));
    ASSERT_TRUE(studio.preFlightCheck());
    EXPECT_EQ(studio.preFlightCheck()->profileID, orbit.id);
    ASSERT_EQ(studio.preFlightCheck()->blockers().size(), 1);
    EXPECT_EQ(studio.preFlightCheck()->blockers().first().id, ReleaseReviewBuilder::websiteItem);

    // The user pushes the branch and reviews again: nothing blocks.
    websiteRepository(*fixture.git, site, true);
    awaitTask(studio.reviewRelease(fixture.stored(orbit.id)));
    const ReleasePreFlightCheck reviewed = *studio.preFlightCheck();
    EXPECT_FALSE(reviewed.hasBlockers());
    EXPECT_EQ(reviewed.targetVersion, QStringLiteral("2.1.0"));
    EXPECT_EQ(reviewed.targetBuild, 21);
    EXPECT_EQ(itemWithID(reviewed, ReleaseReviewBuilder::websiteItem).status, ReleasePreFlightStatus::ready);
    const AppSourceSelection source = studio.preFlightSourceSelection();
    EXPECT_EQ(source, AppSourceSelection::committed(QStringLiteral("main"), kCommit));

    // Ship from the sheet.
    FakeReleasePipeline pipeline;
    ASSERT_TRUE(studio.startRelease(fixture.stored(orbit.id), pipeline, source));
    ASSERT_EQ(pipeline.starts.size(), 1);
    const FakeReleasePipeline::Start &start = pipeline.starts.first();
    EXPECT_EQ(start.profile.id, orbit.id);
    EXPECT_EQ(start.projectURL, *orbit.sourceProjectPath);
    EXPECT_EQ(start.appSource, source);
    EXPECT_EQ(start.scheme, QStringLiteral("OrbitKit"));
    EXPECT_EQ(start.version, reviewed.targetVersion);
    EXPECT_EQ(start.buildNumber, reviewed.targetBuild);
    EXPECT_EQ(start.releaseNotes, QStringLiteral("# Orbit 2.1\n- Faster sync"));
    EXPECT_EQ(start.kind, ReleasePipeline::Kind::release);
    EXPECT_EQ(start.profile.webDeploy, fixture.stored(orbit.id).webDeploy);
    EXPECT_EQ(start.profile.sparkle.appcastPath, orbit.sparkle.appcastPath);

    // The other app's typed values survived the whole walk.
    fixture.select(fixture.comet);
    fixture.answerScans();
    EXPECT_EQ(editor.targetVersion(), QStringLiteral("0.2.0"));
    EXPECT_EQ(editor.targetBuild(), 2);
    EXPECT_EQ(editor.releaseNotesText(), QStringLiteral("# Comet"));
}
