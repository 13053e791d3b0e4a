/*
 * Drives the release notes view model through its setters with a fake version manager and a
 * recorder for tips. The tests follow how a bump moves version and build, which edits bring a new
 * verdict on the version, and how often a visit to the editor is donated.
 */
#include "ReleaseNotesViewModel.h"
#include "StudioTestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct NotesFixture
{
    std::shared_ptr<FakeVersionManager> versions = std::make_shared<FakeVersionManager>();
    std::shared_ptr<RecordingTips> tips = std::make_shared<RecordingTips>();
    // Declared last because members are built in order of declaration and the model is given the
    // two before it.
    ReleaseNotesViewModel model {versions, tips};
};

VersionInfo facts(const QString &version, qint64 build, qint64 nextSuggested)
{
    return {version, build, std::nullopt, std::nullopt, nextSuggested};
}

TEST(ReleaseNotesViewModel, StartsWithTheDefaultsAndNoVerdict)
{
    NotesFixture fixture;
    EXPECT_EQ(fixture.model.targetVersion(), QStringLiteral("1.0.0"));
    EXPECT_EQ(fixture.model.targetBuild(), 1);
    EXPECT_EQ(fixture.model.releaseNotesText(), QStringLiteral("# What's New\n\n"));
    EXPECT_EQ(fixture.model.releaseNotesText().size(), 14);
    EXPECT_FALSE(fixture.model.isGeneratingNotes());
    EXPECT_EQ(fixture.model.currentValidation(), VersionValidation());
    EXPECT_EQ(fixture.model.versionInfo(), facts(QStringLiteral("1.0.0"), 1, 2));
}

TEST(ReleaseNotesViewModel, BumpsRaiseTheBuildByAtLeastOneAndNeverBelowTheSuggestion)
{
    // The expected build is the larger of build + 1 and the suggestion: 7 with 3 suggested gives
    // 8, and 1 with 10 suggested gives 10. The kind of bump changes the version alone.
    struct Case
    {
        BumpType kind;
        qint64 build;
        qint64 nextSuggested;
        const char *version;
        qint64 expectedBuild;
    };
    const Case cases[] = {
        {BumpType::patch, 1, 2, "1.0.1", 2},
        {BumpType::patch, 7, 3, "1.0.1", 8},
        {BumpType::patch, 1, 10, "1.0.1", 10},
        {BumpType::minor, 7, 3, "1.1.0", 8},
        {BumpType::major, 1, 10, "2.0.0", 10},
    };
    for (const Case &c : cases) {
        NotesFixture fixture;
        fixture.model.updateVersionInfo(facts(QStringLiteral("1.0.0"), 1, c.nextSuggested));
        fixture.model.setTargetBuild(c.build);
        fixture.model.bump(c.kind);
        EXPECT_EQ(fixture.model.targetVersion(), QLatin1String(c.version));
        EXPECT_EQ(fixture.model.targetBuild(), c.expectedBuild);
    }
}

TEST(ReleaseNotesViewModel, BumpAtTheLargestBuildKeepsItAndDoesNotFail)
{
    NotesFixture fixture;
    // One more than this value would overflow a signed integer, which is undefined in C++, so the
    // build has to stay while the version still goes up.
    fixture.model.setTargetBuild(std::numeric_limits<qint64>::max());
    fixture.model.bump(rawValue(BumpType::patch));
    EXPECT_EQ(fixture.model.targetVersion(), QStringLiteral("1.0.1"));
    EXPECT_EQ(fixture.model.targetBuild(), std::numeric_limits<qint64>::max());
    // A name that is no kind of bump leaves the version where the bump before put it.
    fixture.model.bump(QStringLiteral("not a bump"));
    EXPECT_EQ(fixture.model.targetVersion(), QStringLiteral("1.0.1"));
}

TEST(ReleaseNotesViewModel, VersionAndBuildRevalidateAndNotesDoNot)
{
    NotesFixture fixture;
    fixture.model.updateVersionInfo(facts(QStringLiteral("2.0.0"), 20, 21));
    QSignalSpy verdicts(&fixture.model, &ReleaseNotesViewModel::currentValidationChanged);
    fixture.model.applyBuild(5);
    // A build below the project's own is reported, and stored unchanged.
    EXPECT_EQ(fixture.model.targetBuild(), 5);
    EXPECT_TRUE(fixture.model.currentValidation().hasIssue());
    // The number of signals one change sends is left open. Only the count so far matters: the
    // notes must not raise it, and the version must.
    const int afterBuild = verdicts.count();
    EXPECT_GE(afterBuild, 1);
    fixture.model.setReleaseNotesText(QStringLiteral("# Fixes"));
    EXPECT_EQ(verdicts.count(), afterBuild);
    fixture.model.setTargetVersion(QStringLiteral("2.1.0"));
    EXPECT_GT(verdicts.count(), afterBuild);
}

TEST(ReleaseNotesViewModel, AnEditorVisitIsDonatedOncePerModelAndOnlyWithTips)
{
    NotesFixture fixture;
    for (int i = 0; i < 3; ++i)
        fixture.model.recordEditorVisit();
    ReleaseNotesViewModel second(fixture.versions, fixture.tips);
    second.recordEditorVisit();
    // Runs what is waiting in the event loop, so that a donation queued for later is counted too.
    QCoreApplication::processEvents();
    // Three visits on the first model and one on the second give two entries, as both models share
    // the recorder but each donates once.
    EXPECT_EQ(fixture.tips->donated, QStringList(2, QStringLiteral("vellport.releaseNotes.editorVisits")));

    auto untipped = std::make_shared<RecordingTips>();
    // With tips not configured, the recorder must stay empty even after repeated visits.
    untipped->configured = false;
    ReleaseNotesViewModel third(fixture.versions, untipped);
    third.recordEditorVisit();
    third.recordEditorVisit();
    QCoreApplication::processEvents();
    EXPECT_TRUE(untipped->donated.isEmpty());
}

} // namespace
