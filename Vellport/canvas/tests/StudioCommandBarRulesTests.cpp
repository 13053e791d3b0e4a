#include "CanvasTestSupport.h"
#include "StudioColors.h"
#include "StudioCommandBarRules.h"

#include <gtest/gtest.h>

namespace {

const CommandBarReadiness readiness {QStringLiteral("systemGreen"), QStringLiteral("Signing Set"),
    QStringLiteral("Developer ID signing is configured.")};

CommandBarStatus statusOf(const std::optional<ProjectProfile> &profile, const StudioPipelineState &pipeline)
{
    return StudioCommandBarRules::status(profile, QStringLiteral("2.0"), readiness, pipeline);
}

} // namespace

TEST(StudioCommandBarRules, WithoutAnAppItAsksForOneWhateverRuns)
{
    StudioPipelineState running;
    running.isRunning = true;
    running.activeReleaseAppName = QStringLiteral("Notes");
    for (const StudioPipelineState &pipeline : {StudioPipelineState {}, running}) {
        const CommandBarStatus status = statusOf(std::nullopt, pipeline);
        EXPECT_EQ(status.kind, CommandBarStatus::Kind::noApp);
        EXPECT_EQ(status.text, QStringLiteral("Select an app to configure release."));
    }
}

TEST(StudioCommandBarRules, BuildingIsShownOnlyForARunOfTheSelectedAppLetterCaseIgnored)
{
    StudioPipelineState pipeline;
    pipeline.isRunning = true;
    pipeline.activeReleaseAppName = QStringLiteral("NOTES");
    const CommandBarStatus building = statusOf(makeProfile(QStringLiteral("Notes")), pipeline);
    EXPECT_EQ(building.kind, CommandBarStatus::Kind::building);
    EXPECT_EQ(building.text, QStringLiteral("Building Notes v2.0..."));
    // A run names the version it releases, whatever the editor proposes meanwhile.
    pipeline.activeReleaseVersion = QStringLiteral("1.9");
    EXPECT_EQ(statusOf(makeProfile(QStringLiteral("Notes")), pipeline).text, QStringLiteral("Building Notes v1.9..."));

    // A run of another app: the selected app's own line goes on.
    pipeline.activeReleaseAppName = QStringLiteral("Paint");
    const CommandBarStatus other = statusOf(makeProfile(QStringLiteral("Notes")), pipeline);
    EXPECT_EQ(other.kind, CommandBarStatus::Kind::readiness);
    EXPECT_EQ(other.text, QStringLiteral("Signing Set: Notes v2.0"));
    EXPECT_EQ(other.help, readiness.help);
    EXPECT_EQ(other.colorRole, QStringLiteral("systemGreen"));
}

TEST(StudioCommandBarRules, CompletedReleaseLinesFollowTheStoredPublicationAndTheGitHubOutcome)
{
    struct Case
    {
        std::optional<WebsitePublicationState> manifestState;
        std::optional<WebsitePublicationState> storedState;
        std::optional<bool> github;
        const char *text;
        const char *symbol;
        const char *color;
        // The stored copy's push reached only some of the website folder's addresses.
        bool partial = false;
    };
    using S = WebsitePublicationState;
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "Local release ready: Notes v1.4", "checkmark.seal.fill",
            "systemGreen"},
        {std::nullopt, std::nullopt, true, "Local release ready: Notes v1.4", "checkmark.seal.fill", "systemGreen"},
        {std::nullopt, std::nullopt, false, "v1.4 ready locally; GitHub publication failed",
            "exclamationmark.triangle.fill", "systemOrange"},
        {S::pending, std::nullopt, std::nullopt, "Uploaded Notes v1.4; website publishing…", "globe", "accent"},
        // The store follows the publication on its own copy; the pipeline's manifest stays pending.
        {S::pending, S::live, std::nullopt, "Website live: Notes v1.4", "checkmark.seal.fill", "systemGreen"},
        {S::pending, S::needsAttention, std::nullopt, "Uploaded Notes v1.4; check website",
            "exclamationmark.triangle.fill", "systemOrange"},
        {S::live, std::nullopt, false, "v1.4 ready locally; GitHub publication failed", "exclamationmark.triangle.fill",
            "systemOrange"},
        {S::pending, std::nullopt, false, "v1.4 ready locally; GitHub publication failed",
            "exclamationmark.triangle.fill", "systemOrange"},
        // Live at its public address, yet not wherever the website is pushed: a check, never live.
        {S::pending, S::live, std::nullopt, "Uploaded Notes v1.4; check website", "exclamationmark.triangle.fill",
            "systemOrange", true},
    };
    for (const Case &test : cases) {
        ReleaseManifest manifest = makeRelease(QStringLiteral("Notes"), QStringLiteral("1.4"));
        if (test.manifestState)
            manifest = withPublication(manifest, *test.manifestState);
        manifest.githubPublicationSucceeded = test.github;
        ProjectProfile profile = makeProfile(QStringLiteral("notes"));
        if (test.storedState) {
            ReleaseManifest stored = withPublication(manifest, *test.storedState);
            if (test.partial)
                stored.websitePublication->pushAddressesNotReached = QStringList {QStringLiteral("/srv/b.git")};
            profile.setReleases({stored});
        }
        StudioPipelineState pipeline;
        pipeline.activeReleaseAppName = QStringLiteral("Notes");
        pipeline.completedManifest = manifest;

        const CommandBarStatus status = statusOf(profile, pipeline);
        EXPECT_EQ(status.kind, CommandBarStatus::Kind::completedRelease) << test.text;
        EXPECT_EQ(status.text, QString::fromUtf8(test.text));
        EXPECT_EQ(status.symbol, QString::fromLatin1(test.symbol)) << test.text;
        EXPECT_EQ(status.colorRole, QString::fromLatin1(test.color)) << test.text;
        EXPECT_FALSE(status.revealPath) << test.text;
    }
}

TEST(StudioCommandBarRules, TheRevealButtonComesWithADiskImage)
{
    ReleaseManifest manifest = makeRelease(QStringLiteral("Notes"), QStringLiteral("1.4"));
    manifest.dmgURL = QUrl::fromLocalFile(QStringLiteral("/tmp/out/Notes 1.4.dmg"));
    StudioPipelineState pipeline;
    pipeline.completedManifest = manifest;
    const CommandBarStatus status = statusOf(makeProfile(QStringLiteral("Notes")), pipeline);
    ASSERT_TRUE(status.revealPath);
    EXPECT_EQ(*status.revealPath, QStringLiteral("/tmp/out/Notes 1.4.dmg"));
}

TEST(StudioCommandBarRules, FailedAndCancelledRunsOfTheApp)
{
    StudioPipelineState pipeline;
    pipeline.activeReleaseAppName = QStringLiteral("Notes");
    pipeline.errorMessage = QStringLiteral("Archive failed.");
    const CommandBarStatus failed = statusOf(makeProfile(QStringLiteral("Notes")), pipeline);
    EXPECT_EQ(failed.kind, CommandBarStatus::Kind::failedRun);
    EXPECT_EQ(failed.text, QStringLiteral("Release failed: Notes v2.0"));
    EXPECT_EQ(failed.colorRole, QStringLiteral("systemRed"));
    EXPECT_EQ(failed.symbol, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(failed.help, QStringLiteral("Open Logs to review the failure before retrying."));

    pipeline.isCancelled = true;
    pipeline.errorMessage = QStringLiteral("Pipeline cancelled by user.");
    const CommandBarStatus cancelled = statusOf(makeProfile(QStringLiteral("Notes")), pipeline);
    EXPECT_EQ(cancelled.text, QStringLiteral("Release cancelled: Notes"));
    EXPECT_EQ(cancelled.colorRole, QStringLiteral("systemOrange"));
    EXPECT_EQ(cancelled.help, failed.help);

    // An error without the app of the run is nobody's failure.
    pipeline.activeReleaseAppName.reset();
    EXPECT_EQ(statusOf(makeProfile(QStringLiteral("Notes")), pipeline).kind, CommandBarStatus::Kind::readiness);
}

// A stopped or failed run that got as far as GitHub says in the bar what GitHub holds, and what shipping the version
// again does with it (replacing a disk image only where GitHub has one); the same run without anything on GitHub
// says only that it stopped or failed.
TEST(StudioCommandBarRules, AStoppedOrFailedRunSaysWhatItLeftOnGitHub)
{
    using RunEnd = UnfinishedGitHubRelease::RunEnd;
    const struct
    {
        const char *name;
        bool cancelled;
        std::optional<UnfinishedGitHubRelease> left;
        QString text;
        QString help;
    } cases[] = {
        {"stopped, public", true,
            UnfinishedGitHubRelease {
                QStringLiteral("2.0"), QStringLiteral("7"), GitHubReleaseHolding::published, RunEnd::stopped},
            QStringLiteral("Release cancelled: Notes; v2.0 is public on GitHub"),
            QStringLiteral("Open Logs to review the failure before retrying. The GitHub release v2.0 is already "
                           "public, left by a release that was stopped. Shipping v2.0 again puts its disk image "
                           "there, in place of the one GitHub has.")},
        {"failed, a draft", false,
            UnfinishedGitHubRelease {QStringLiteral("2.0"), QStringLiteral("7"),
                GitHubReleaseHolding::draftWithoutDiskImage, RunEnd::failed},
            QStringLiteral("Release failed: Notes v2.0; v2.0 is a draft on GitHub"),
            QStringLiteral("Open Logs to review the failure before retrying. The GitHub release v2.0 is saved as a "
                           "draft (not public) without its disk image, left by a release that failed. Shipping v2.0 "
                           "again uploads its disk image to it; the release stays a draft until it is published on "
                           "GitHub.")},
        {"stopped, GitHub not answering", true,
            UnfinishedGitHubRelease {
                QStringLiteral("2.0"), QStringLiteral("7"), GitHubReleaseHolding::unknown, RunEnd::stopped},
            QStringLiteral("Release cancelled: Notes; v2.0 may be public on GitHub"),
            QStringLiteral("Open Logs to review the failure before retrying. The GitHub release v2.0 may already be "
                           "public (GitHub's answer could not be checked), left by a release that was stopped. "
                           "Shipping v2.0 again asks GitHub first, then puts its disk image into the release GitHub "
                           "has, or makes the release.")},
        {"stopped, nothing on GitHub", true, std::nullopt, QStringLiteral("Release cancelled: Notes"),
            QStringLiteral("Open Logs to review the failure before retrying.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StudioPipelineState pipeline;
        pipeline.activeReleaseAppName = QStringLiteral("Notes");
        pipeline.isCancelled = c.cancelled;
        pipeline.errorMessage = c.cancelled ? QStringLiteral("Pipeline cancelled by user.") : QStringLiteral("Failed.");
        ProjectProfile profile = makeProfile(QStringLiteral("Notes"));
        profile.unfinishedGitHubRelease = c.left;
        const CommandBarStatus status = statusOf(profile, pipeline);
        EXPECT_EQ(status.kind, CommandBarStatus::Kind::failedRun);
        EXPECT_EQ(status.text, c.text);
        EXPECT_EQ(status.help, c.help);
    }
}

// After a restart, an app whose last release never reached the website (a quit cut its run short, its record went)
// says so in orange, with what GitHub holds of it and what to do, until a later release reaches its push; the app's
// own run, running or ended, says more and goes first.
TEST(StudioCommandBarRules, ALastReleaseThatNeverReachedTheWebsiteIsSaid)
{
    ProjectProfile profile = makeProfile(QStringLiteral("Notes"));
    profile.releaseNotOnWebsite = ReleaseNotOnWebsite {QStringLiteral("1.0.7"), QStringLiteral("8")};
    const QString notOnWebsite = QStringLiteral("v1.0.7 (build 8) did not reach the website: Vellport was closed "
                                                "before its website push landed, so the website was not updated.");
    const CommandBarStatus alone = statusOf(profile, {});
    EXPECT_EQ(alone.kind, CommandBarStatus::Kind::notOnWebsite);
    EXPECT_EQ(alone.text, QStringLiteral("Not on the website: Notes v1.0.7"));
    EXPECT_EQ(alone.colorRole, StudioColor::orange);
    EXPECT_EQ(alone.symbol, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(alone.help, notOnWebsite + QStringLiteral(" Ship v1.0.7 again to publish it."));

    profile.unfinishedGitHubRelease = UnfinishedGitHubRelease {QStringLiteral("1.0.7"), QStringLiteral("8"),
        GitHubReleaseHolding::published, UnfinishedGitHubRelease::RunEnd::quit};
    EXPECT_EQ(statusOf(profile, {}).help,
        notOnWebsite
            + QStringLiteral(" The GitHub release v1.0.7 is already public. Shipping v1.0.7 again publishes it on the "
                             "website and puts its disk image there, in place of the one GitHub has."));

    StudioPipelineState running;
    running.isRunning = true;
    running.activeReleaseAppName = QStringLiteral("Notes");
    EXPECT_EQ(statusOf(profile, running).kind, CommandBarStatus::Kind::building);
    StudioPipelineState other = running;
    other.activeReleaseAppName = QStringLiteral("Paint");
    EXPECT_EQ(statusOf(profile, other).kind, CommandBarStatus::Kind::notOnWebsite);
}

// At a start after a quit during the push, the app's last record says its push is not confirmed: the bar says so in
// orange at once, never that the app is ready, until the website's publishing branch has been read; the app's own run
// goes first.
TEST(StudioCommandBarRules, ALastReleaseWhosePushIsNotConfirmedIsSaid)
{
    ProjectProfile profile = makeProfile(QStringLiteral("Notes"));
    ReleaseManifest cut = withPublication(
        makeRelease(QStringLiteral("Notes"), QStringLiteral("1.0.7")), WebsitePublicationState::pending);
    cut.recordedBeforePush = true;
    profile.setReleases({cut});
    const CommandBarStatus status = statusOf(profile, {});
    EXPECT_EQ(status.kind, CommandBarStatus::Kind::websiteNotConfirmed);
    EXPECT_EQ(status.text, QStringLiteral("Website not confirmed: Notes v1.0.7"));
    EXPECT_EQ(status.colorRole, StudioColor::orange);
    EXPECT_EQ(status.symbol, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(status.help, cut.publicationStatusMessage());

    StudioPipelineState running;
    running.isRunning = true;
    running.activeReleaseAppName = QStringLiteral("Notes");
    EXPECT_EQ(statusOf(profile, running).kind, CommandBarStatus::Kind::building);
    // Settled as pushed, it is the readiness again.
    cut.recordedBeforePush.reset();
    profile.setReleases({cut});
    EXPECT_EQ(statusOf(profile, {}).kind, CommandBarStatus::Kind::readiness);
}

// The app's last release reached the origin and not its mirror: the bar says it needs a website check, naming that
// release, as the history does, until the next release brings the mirror up. Right after the run that pushed it (a
// failure, since the mirror refused), the bar shows that release as a completed one is shown, never that the release
// failed and is to be retried, and never with the version the editor has moved on to.
TEST(StudioCommandBarRules, ALastReleaseThatReachedOnlySomeAddressesNeedsAttention)
{
    ProjectProfile profile = makeProfile(QStringLiteral("Notes"));
    ReleaseManifest partial = withPublication(
        makeRelease(QStringLiteral("Notes"), QStringLiteral("1.0.7")), WebsitePublicationState::pending);
    partial.websitePublication->pushAddressesNotReached = QStringList {QStringLiteral("/srv/mirror.git")};
    // A release built for this Mac since is no release on the website.
    profile.setReleases({makeRelease(QStringLiteral("Notes"), QStringLiteral("1.0.8"), QStringLiteral("9")), partial});
    const CommandBarStatus status = statusOf(profile, {});
    EXPECT_EQ(status.kind, CommandBarStatus::Kind::websiteNeedsAttention);
    EXPECT_EQ(status.text, QStringLiteral("Uploaded Notes v1.0.7; check website"));
    EXPECT_EQ(status.colorRole, StudioColor::orange);
    EXPECT_EQ(status.symbol, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(status.help, partial.publicationStatusMessage());

    // The failed run that pushed it: the run's record, by its id.
    profile.setReleases({partial});
    StudioPipelineState failed;
    failed.activeReleaseAppName = QStringLiteral("Notes");
    failed.errorMessage = QStringLiteral("Could not publish to /srv/mirror.git: rejected.");
    failed.runRecord = ReleaseRecordKey {profile.id, partial.id()};
    const CommandBarStatus afterRun = statusOf(profile, failed);
    EXPECT_EQ(afterRun.kind, CommandBarStatus::Kind::completedRelease);
    EXPECT_EQ(afterRun.text, QStringLiteral("Uploaded Notes v1.0.7; check website"));
    EXPECT_EQ(afterRun.colorRole, StudioColor::orange);
    // A run whose record no address is known to hold (stopped or failed during its push, none seen holding it) left
    // it in the history as not confirmed: the bar says so, as the sidebar, the history and the website card do, never
    // that the run is to be reviewed and retried.
    ReleaseManifest unconfirmed = partial;
    unconfirmed.recordedBeforePush = true;
    unconfirmed.websitePublication->pushAddressesNotReached.reset();
    unconfirmed.runEnd = UnfinishedGitHubRelease::RunEnd::stopped;
    profile.setReleases({unconfirmed});
    for (const bool stopped : {true, false}) {
        failed.isCancelled = stopped;
        const CommandBarStatus left = statusOf(profile, failed);
        EXPECT_EQ(left.kind, CommandBarStatus::Kind::websiteNotConfirmed);
        EXPECT_EQ(left.text, QStringLiteral("Website not confirmed: Notes v1.0.7"));
        EXPECT_EQ(left.colorRole, StudioColor::orange);
        EXPECT_EQ(left.help, unconfirmed.publicationStatusMessage());
    }
    failed.isCancelled = false;
    // One whose record went (its push never landed) failed, as any other.
    profile.setReleases({});
    EXPECT_EQ(statusOf(profile, failed).kind, CommandBarStatus::Kind::failedRun);
    // Another app's run record is not this app's.
    profile.setReleases({partial});
    failed.runRecord->profileID = QUuid::createUuid();
    EXPECT_EQ(statusOf(profile, failed).kind, CommandBarStatus::Kind::failedRun);

    // Pushed everywhere since, or settled: the readiness again.
    partial.websitePublication->pushAddressesNotReached.reset();
    profile.setReleases({partial});
    EXPECT_EQ(statusOf(profile, {}).kind, CommandBarStatus::Kind::readiness);
}

// The app's project gone: the canvas shows that in place of the last run and its summary, and the line says it as
// the readiness does, whatever the last run left; a run under way is still said.
TEST(StudioCommandBarRules, AMissingProjectGoesBeforeWhatTheLastRunLeft)
{
    const CommandBarReadiness missing {
        QStringLiteral("systemRed"), QStringLiteral("Project Missing"), QStringLiteral("Relink it.")};
    ProjectProfile profile = makeProfile(QStringLiteral("Notes"));
    profile.releaseNotOnWebsite = ReleaseNotOnWebsite {QStringLiteral("1.0.7"), QStringLiteral("8")};
    StudioPipelineState completed;
    completed.activeReleaseAppName = QStringLiteral("Notes");
    completed.completedManifest = makeRelease(QStringLiteral("Notes"), QStringLiteral("1.4"));
    StudioPipelineState failed;
    failed.activeReleaseAppName = QStringLiteral("Notes");
    failed.errorMessage = QStringLiteral("Archive failed.");
    for (const StudioPipelineState &pipeline : {completed, failed, StudioPipelineState()}) {
        const CommandBarStatus status
            = StudioCommandBarRules::status(profile, QStringLiteral("2.0"), missing, pipeline, false);
        EXPECT_EQ(status.kind, CommandBarStatus::Kind::readiness);
        EXPECT_EQ(status.text, QStringLiteral("Project Missing: Notes v2.0"));
        EXPECT_EQ(status.colorRole, QStringLiteral("systemRed"));
        EXPECT_EQ(status.revealPath, std::nullopt);
    }
    EXPECT_EQ(StudioCommandBarRules::status(profile, QStringLiteral("2.0"), missing, completed).kind,
        CommandBarStatus::Kind::completedRelease);
    StudioPipelineState running;
    running.isRunning = true;
    running.activeReleaseAppName = QStringLiteral("Notes");
    EXPECT_EQ(StudioCommandBarRules::status(profile, QStringLiteral("2.0"), missing, running, false).kind,
        CommandBarStatus::Kind::building);
}

// The website folder the app's releases were published from is lost: what the bar would say of the last release on
// the website (not on it, not confirmed, reached only some addresses) has a next step that needs the folder, so the
// readiness goes first, saying the folder is not found and what to do. The app's own run, running or ended, is still
// said; without the lost folder the last release is said as before.
TEST(StudioCommandBarRules, ALostWebsiteFolderGoesBeforeWhatTheLastReleaseNeeds)
{
    const CommandBarReadiness lost {StudioColor::orange, QStringLiteral("Website Folder Not Found"),
        QStringLiteral("Choose it in Distribution, or create a new one."), true};
    ReleaseManifest pushed = withPublication(
        makeRelease(QStringLiteral("Notes"), QStringLiteral("1.0.7")), WebsitePublicationState::pending);
    ReleaseManifest unconfirmed = pushed;
    unconfirmed.recordedBeforePush = true;
    ReleaseManifest partial = pushed;
    partial.websitePublication->pushAddressesNotReached = QStringList {QStringLiteral("/srv/mirror.git")};
    const struct
    {
        const char *what;
        std::optional<ReleaseNotOnWebsite> notOnWebsite;
        QList<ReleaseManifest> releases;
        CommandBarStatus::Kind withTheFolder;
    } cases[] = {
        {"not on the website", ReleaseNotOnWebsite {QStringLiteral("1.0.7"), QStringLiteral("8")}, {},
            CommandBarStatus::Kind::notOnWebsite},
        {"its push not confirmed", std::nullopt, {unconfirmed}, CommandBarStatus::Kind::websiteNotConfirmed},
        {"pushed to some addresses", std::nullopt, {partial}, CommandBarStatus::Kind::websiteNeedsAttention},
        {"pushed", std::nullopt, {pushed}, CommandBarStatus::Kind::readiness},
    };
    StudioPipelineState running;
    running.isRunning = true;
    running.activeReleaseAppName = QStringLiteral("Notes");
    StudioPipelineState completed;
    completed.activeReleaseAppName = QStringLiteral("Notes");
    completed.completedManifest = makeRelease(QStringLiteral("Notes"), QStringLiteral("1.4"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ProjectProfile profile = makeProfile(QStringLiteral("Notes"));
        profile.releaseNotOnWebsite = c.notOnWebsite;
        profile.setReleases(c.releases);
        const CommandBarStatus status = StudioCommandBarRules::status(profile, QStringLiteral("2.0"), lost, {});
        EXPECT_EQ(status.kind, CommandBarStatus::Kind::readiness);
        EXPECT_EQ(status.text, QStringLiteral("Website Folder Not Found: Notes v2.0"));
        EXPECT_EQ(status.colorRole, StudioColor::orange);
        EXPECT_EQ(status.help, lost.help);
        EXPECT_EQ(StudioCommandBarRules::status(profile, QStringLiteral("2.0"), lost, running).kind,
            CommandBarStatus::Kind::building);
        EXPECT_EQ(StudioCommandBarRules::status(profile, QStringLiteral("2.0"), lost, completed).kind,
            CommandBarStatus::Kind::completedRelease);
        EXPECT_EQ(statusOf(profile, {}).kind, c.withTheFolder);
    }
}

TEST(StudioCommandBarRules, ACompletedReleaseOfTheAppWinsOverAnErrorAndACompletedReleaseOfAnotherAppDoesNot)
{
    StudioPipelineState pipeline;
    pipeline.activeReleaseAppName = QStringLiteral("Notes");
    pipeline.errorMessage = QStringLiteral("Late failure.");
    pipeline.completedManifest = makeRelease(QStringLiteral("Notes"), QStringLiteral("1.4"));
    EXPECT_EQ(statusOf(makeProfile(QStringLiteral("Notes")), pipeline).kind, CommandBarStatus::Kind::completedRelease);

    pipeline.completedManifest = makeRelease(QStringLiteral("Paint"), QStringLiteral("3.0"));
    EXPECT_EQ(statusOf(makeProfile(QStringLiteral("Notes")), pipeline).kind, CommandBarStatus::Kind::failedRun);
}

TEST(StudioCommandBarRules, AccessibleLabels)
{
    EXPECT_EQ(StudioCommandBarRules::shipAccessibilityLabel(QStringLiteral("Notes"), QStringLiteral("2.0")),
        QStringLiteral("Ship release — archive, notarize, and distribute Notes v2.0"));
    EXPECT_EQ(StudioCommandBarRules::consoleAccessibilityLabel(true), QStringLiteral("Hide build logs"));
    EXPECT_EQ(StudioCommandBarRules::consoleAccessibilityLabel(false), QStringLiteral("Show build logs"));
}
