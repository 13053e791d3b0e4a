// The release review raced against its time limit, the local test check, skipping website publishing and the
// hand-over of a release to the pipeline.

#include "AwaitTask.h"
#include "StudioTestSupport.h"
#include "profiles/ProjectPaths.h"
#include "publishing/WebsitePublishingCheckout.h"
#include "updates/SparkleAutoResolver.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(StudioReview, ChecksTheFeedAndNotaryThenTheSourceAndPublishesTheCheck)
{
    SigningTools tools;
    tools.xcrun(QStringLiteral("exit 0"));
    Studio fixture;
    appRepository(*fixture.git);
    fixture.nextAllowedBuild = 13;
    StudioViewModel &studio = *fixture.studio;
    const ProjectProfile orbit = publishingOrbit(fixture);
    fixture.select(orbit);
    fixture.answerScans();
    fixture.edit(QStringLiteral("1.3.0"), 12, QStringLiteral("# Sync"));

    QStringList phases;
    QObject::connect(
        &studio, &StudioViewModel::releaseReviewPhaseChanged, [&] { phases.append(studio.releaseReviewPhase()); });
    awaitTask(studio.reviewRelease(orbit));

    EXPECT_EQ(phases, (QStringList {StudioViewModel::feedAndNotaryPhase, StudioViewModel::sourceAndWebsitePhase}));
    ASSERT_TRUE(studio.preFlightCheck());
    const ReleasePreFlightCheck &check = *studio.preFlightCheck();
    EXPECT_EQ(check.profileID, orbit.id);
    EXPECT_EQ(check.targetBuild, 12);
    EXPECT_EQ(fixture.feedChecks, 1);
    const ReleasePreFlightItem updates = itemWithID(check, ReleaseReviewBuilder::updatesItem);
    EXPECT_EQ(updates.status, ReleasePreFlightStatus::blocker);
    EXPECT_EQ(updates.recommendedBuild, 13);
    EXPECT_EQ(itemWithID(check, ReleaseReviewBuilder::notarizationItem).status, ReleasePreFlightStatus::ready);
    EXPECT_TRUE(hasItem(check, ReleaseReviewBuilder::appSourceItem));
    EXPECT_FALSE(hasItem(check, ReleaseReviewBuilder::timeOutItem));
    EXPECT_EQ(tools.arguments().last(), QStringLiteral("JM_DBOFBHGY"));
    // The sheet's source box shows what the review read.
    ASSERT_TRUE(studio.preFlightSourceStatus());
    EXPECT_EQ(studio.preFlightSourceStatus()->branch, QStringLiteral("main"));
    EXPECT_EQ(studio.preFlightSourceSelection(), AppSourceSelection::committed(QStringLiteral("main"), kCommit));
    EXPECT_EQ(studio.preFlightSourceBranches().size(), 1);
    EXPECT_TRUE(studio.isPreFlightSourceRead());
}

// The GitHub release fails without the tool or its login; the review asks the tool only when the release has one.
TEST(StudioReview, TheGitHubToolIsAskedForAMirroredRelease)
{
    Studio fixture;
    appRepository(*fixture.git);
    StudioViewModel &studio = *fixture.studio;
    ProjectProfile orbit = publishingOrbit(fixture);
    fixture.select(orbit);
    const auto reviewedGitHub = [&](const ProjectProfile &reviewed) {
        awaitTask(studio.reviewRelease(reviewed));
        return itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::gitHubItem);
    };

    EXPECT_EQ(reviewedGitHub(orbit).status, ReleasePreFlightStatus::skipped);
    orbit.githubRelease.enabled = true;
    EXPECT_EQ(reviewedGitHub(orbit).headline, QStringLiteral("GitHub repository missing"));
    EXPECT_EQ(fixture.gitHubChecks, 0);

    orbit.githubRelease.repoOwnerAndName = QStringLiteral("orbit/app");
    fixture.gitHubReadiness = GitHubReleaseEngine::Readiness::signedOut;
    ReleasePreFlightItem gitHub = reviewedGitHub(orbit);
    EXPECT_EQ(fixture.gitHubChecks, 1);
    EXPECT_EQ(gitHub.status, ReleasePreFlightStatus::warning);
    EXPECT_EQ(gitHub.headline, QStringLiteral("GitHub CLI not signed in"));

    // Signed in meanwhile: the next review finds it ready.
    fixture.gitHubReadiness = GitHubReleaseEngine::Readiness::ready;
    gitHub = reviewedGitHub(orbit);
    EXPECT_EQ(fixture.gitHubChecks, 2);
    EXPECT_EQ(gitHub.status, ReleasePreFlightStatus::ready);
    EXPECT_EQ(gitHub.headline, QStringLiteral("Publishing to GitHub Releases"));
}

// A linked website folder git can't publish from (no repository, or a folder inside one) blocks the review at the
// website row, which leads to Distribution; the update feed, which can't be read from it either, doesn't stand in.
TEST(StudioReview, AWebsiteFolderThatIsNoRepositoryRootBlocksAtTheWebsite)
{
    Studio fixture;
    appRepository(*fixture.git);
    fixture.feedFailure
        = QStringLiteral("The publishing branch update feed could not be read. Retry before releasing.");
    StudioViewModel &studio = *fixture.studio;
    ProjectProfile orbit = publishingOrbit(fixture);
    orbit.notarization.signingIdentity = QStringLiteral("-");
    fixture.store->setSelectedProfile(orbit);
    ASSERT_TRUE(QDir(fixture.sandbox.home.filePath(QStringLiteral("site/.git"))).removeRecursively());
    fixture.select(orbit);

    for (const bool reviewed : {false, true}) {
        SCOPED_TRACE(reviewed ? "after the review's checks" : "built at once");
        if (reviewed)
            awaitTask(studio.reviewRelease(orbit));
        const ReleasePreFlightCheck check
            = reviewed ? *studio.preFlightCheck() : studio.buildReleasePreFlightCheck(orbit);
        const QList<ReleasePreFlightItem> blockers = check.blockers();
        ASSERT_EQ(blockers.size(), 1);
        EXPECT_EQ(blockers.first().id, ReleaseReviewBuilder::websiteItem);
        EXPECT_EQ(blockers.first().step, StudioStep::githubRelease);
        EXPECT_EQ(blockers.first().headline, QStringLiteral("Website repository not ready"));
        EXPECT_EQ(blockers.first().explanation,
            QStringLiteral("The website folder must be the root of a Git repository before shipping."));
        const ReleasePreFlightItem updates = itemWithID(check, ReleaseReviewBuilder::updatesItem);
        EXPECT_EQ(updates.status, ReleasePreFlightStatus::skipped);
        EXPECT_EQ(updates.headline, QStringLiteral("Update feed not checked"));
    }
    EXPECT_EQ(fixture.feedChecks, 1);
}

// The chosen Developer ID certificate leaves the keychain: once a listing has shown it gone, the review's signing
// row warns and names it, and the app's readiness no longer says it is ready to ship.
TEST(StudioReview, AChosenCertificateTheKeychainNoLongerHoldsIsAWarning)
{
    SigningTools tools;
    tools.identities({{QStringLiteral("2222222222222222222222222222222222222222"), kDeveloperID}});
    Studio fixture;
    appRepository(*fixture.git);
    // A website the review finds ready: only the certificate speaks.
    websiteRepository(*fixture.git, fixture.sandbox.home.filePath(QStringLiteral("site")));
    StudioViewModel &studio = *fixture.studio;
    SigningViewModel &signing = *studio.signingVM();
    const ProjectProfile orbit = publishingOrbit(fixture);
    QSignalSpy listed(&signing, &SigningViewModel::keychainListed);
    fixture.select(orbit);
    ASSERT_TRUE(settle([&] { return listed.count() == 1; }));
    const auto reviewedSigning = [&] {
        awaitTask(studio.reviewRelease(orbit));
        return itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::signingItem);
    };
    EXPECT_EQ(reviewedSigning().status, ReleasePreFlightStatus::ready);
    EXPECT_NE(studio.profileReadiness(orbit).text, QStringLiteral("Choose Signing"));

    tools.identities({});
    signing.scanCertificates();
    ASSERT_TRUE(settle([&] { return listed.count() == 2; }));
    const ReleasePreFlightItem item = reviewedSigning();
    EXPECT_EQ(item.status, ReleasePreFlightStatus::warning);
    EXPECT_EQ(item.headline, QStringLiteral("Developer ID certificate not in Keychain"));
    EXPECT_TRUE(item.explanation.contains(kDeveloperID));
    const ProfileReadiness readiness = studio.profileReadiness(orbit);
    EXPECT_EQ(readiness.text, QStringLiteral("Choose Signing"));
    EXPECT_EQ(readiness.color, StudioColor::orange);
    EXPECT_TRUE(readiness.help.contains(kDeveloperID));
}

// While the keychain's first listing runs nothing claims the certificate is there or gone: the readiness line, the
// signing node and the review say it is being checked. When the listing is in, the review shown then is built
// again from what its checks found, and the node and the line follow.
TEST(StudioReview, DuringTheFirstKeychainListingTheMarksSayItIsBeingChecked)
{
    SigningTools tools;
    tools.identities({});
    tools.heldSecurity();
    Studio fixture;
    appRepository(*fixture.git);
    StudioViewModel &studio = *fixture.studio;
    SigningViewModel &signing = *studio.signingVM();
    const ProjectProfile orbit = publishingOrbit(fixture);
    websiteRepository(*fixture.git, fixture.sandbox.home.filePath(QStringLiteral("site")), true);
    fixture.select(orbit);
    ASSERT_TRUE(settle([&] { return tools.started(); }));

    ProfileReadiness readiness = studio.profileReadiness(orbit);
    EXPECT_EQ(readiness.text, QStringLiteral("Checking Keychain"));
    EXPECT_EQ(readiness.color, StudioColor::secondary);
    EXPECT_EQ(readiness.help, QStringLiteral("Vellport is looking for “") + kDeveloperID + QStringLiteral("” in your keychain."));
    EXPECT_EQ(studio.stepStatus(StudioStep::codeSigning, orbit),
        WizardStepStatus::warning(QStringLiteral("Checking Keychain for the certificate")));
    awaitTask(studio.reviewRelease(orbit));
    ASSERT_TRUE(studio.preFlightCheck());
    EXPECT_EQ(itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::signingItem).headline,
        QStringLiteral("Checking Keychain for the certificate"));
    // What the review's checks found stays in the check built again.
    const ReleasePreFlightItem website = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::websiteItem);
    ASSERT_EQ(website.headline, QStringLiteral("Publishing to origin/main"));

    const int statuses = studio.stepStatusesRevision();
    QSignalSpy rebuilt(&studio, &StudioViewModel::preFlightCheckChanged);
    tools.release();
    ASSERT_TRUE(settle([&] { return rebuilt.count() == 1; }));
    const ReleasePreFlightItem signingRow = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::signingItem);
    EXPECT_EQ(signingRow.status, ReleasePreFlightStatus::warning);
    EXPECT_EQ(signingRow.headline, QStringLiteral("Developer ID certificate not in Keychain"));
    EXPECT_EQ(itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::websiteItem).headline, website.headline);
    EXPECT_EQ(studio.preFlightCheck()->profileID, orbit.id);
    EXPECT_GT(studio.stepStatusesRevision(), statuses);
    EXPECT_EQ(studio.stepStatus(StudioStep::codeSigning, orbit),
        WizardStepStatus::warning(QStringLiteral("Developer ID certificate not in Keychain")));
    readiness = studio.profileReadiness(orbit);
    EXPECT_EQ(readiness.text, QStringLiteral("Choose Signing"));

    // A closed review is not brought back.
    studio.setPreFlightCheck(std::nullopt);
    signing.scanCertificates();
    ASSERT_TRUE(settle([&] { return !signing.isScanningCerts(); }));
    EXPECT_FALSE(studio.preFlightCheck());
}

TEST(StudioReview, TheTimeLimitWinsOverAFeedCheckThatNeverAnswers)
{
    Studio fixture;
    fixture.gatedFeeds = true;
    StudioViewModel &studio = *fixture.studio;
    ProjectProfile orbit = publishingOrbit(fixture);
    orbit.notarization.signingIdentity = QStringLiteral("-");
    fixture.store->setSelectedProfile(orbit);
    fixture.select(orbit);

    auto review = studio.reviewRelease(orbit);
    ASSERT_TRUE(settle([&] { return fixture.clock->sleeperCount() > 0 && fixture.feeds.count() == 1; }));
    EXPECT_FALSE(review.isReady());
    fixture.clock->advance(29.9);
    QCoreApplication::processEvents();
    EXPECT_FALSE(review.isReady());
    fixture.clock->advance(0.1);
    awaitTask(std::move(review));

    ASSERT_TRUE(studio.preFlightCheck());
    const ReleasePreFlightItem timeOut = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::timeOutItem);
    EXPECT_EQ(timeOut.step, StudioStep::sparkle);
    EXPECT_TRUE(timeOut.explanation.contains(QStringLiteral("the update feed and Apple Notary credentials")));
    EXPECT_EQ(studio.releaseReviewPhase(), StudioViewModel::feedAndNotaryPhase);

    // The feed answers late: nothing changes, and the source phase never starts.
    const qsizetype gitCalls = fixture.git->calls.size();
    fixture.feeds.answer(0, 99);
    drainWork();
    EXPECT_TRUE(hasItem(*studio.preFlightCheck(), ReleaseReviewBuilder::timeOutItem));
    EXPECT_EQ(studio.releaseReviewPhase(), StudioViewModel::feedAndNotaryPhase);
    EXPECT_EQ(fixture.git->calls.size(), gitCalls);
}

TEST(StudioReview, TheTimeLimitCanAlsoWinWhileTheSourceIsRead)
{
    Studio fixture;
    appRepository(*fixture.git);
    StudioViewModel &studio = *fixture.studio;
    fixture.select(fixture.orbit);
    awaitTask(studio.reviewRelease(fixture.orbit));
    ASSERT_TRUE(studio.isPreFlightSourceRead());

    // A new review forgets the source the last one read until it has read it again: the sheet says it is being
    // checked, not that there is no branch.
    fixture.git->gated = true;
    auto review = studio.reviewRelease(fixture.orbit);
    ASSERT_TRUE(settle([&] { return fixture.git->gate.count() > 0; }));
    EXPECT_EQ(studio.releaseReviewPhase(), StudioViewModel::sourceAndWebsitePhase);
    EXPECT_FALSE(studio.isPreFlightSourceRead());
    EXPECT_FALSE(studio.preFlightSourceStatus());
    EXPECT_EQ(studio.preFlightSourceSelection(), AppSourceSelection::workingCopy());
    fixture.clock->advance(30);
    awaitTask(std::move(review));
    const ReleasePreFlightItem timeOut = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::timeOutItem);
    EXPECT_EQ(timeOut.step, StudioStep::githubRelease);
    // The source it did not read is no working copy: the review says so, blocks, and hands no source on.
    const QString ranOut = QStringLiteral("The review’s 30 seconds ran out before the source was read.");
    const ReleasePreFlightItem source = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::appSourceItem);
    EXPECT_EQ(source.status, ReleasePreFlightStatus::blocker);
    EXPECT_TRUE(source.explanation.endsWith(ranOut)) << source.explanation.toStdString();
    EXPECT_FALSE(studio.preFlightCheck()->appSource);
    EXPECT_EQ(studio.preFlightSourceFailure(), ranOut);
    FakeReleasePipeline pipeline;
    EXPECT_FALSE(studio.startRelease(fixture.orbit, pipeline, studio.preFlightSourceSelection()));
    EXPECT_TRUE(pipeline.starts.isEmpty());
}

TEST(StudioReview, AFeedThatCannotBeReadBlocksWithItsSentence)
{
    Studio fixture;
    appRepository(*fixture.git);
    fixture.feedFailure
        = QStringLiteral("The published update feed is unavailable (404). Restore it before releasing.");
    StudioViewModel &studio = *fixture.studio;
    const ProjectProfile orbit = publishingOrbit(fixture);
    fixture.select(orbit);
    awaitTask(studio.reviewRelease(orbit));
    const ReleasePreFlightItem updates = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::updatesItem);
    EXPECT_EQ(updates.status, ReleasePreFlightStatus::blocker);
    EXPECT_EQ(updates.explanation, *fixture.feedFailure);
}

// A new user set up updates before the website: the feed still has the placeholder address of the default download
// patterns. Whatever the feed's check said of the placeholder's site, the review's update row says the address is
// a placeholder and where the site's address is set, and the readiness line blocks in red with the same sentence
// instead of calling the app ready; once the site is synced into the patterns, neither stands in the way.
TEST(StudioReview, AFeedStillOnThePlaceholderAddressBlocksUntilTheSiteIsSyncedIntoIt)
{
    Studio fixture;
    appRepository(*fixture.git);
    websiteRepository(*fixture.git, fixture.sandbox.home.filePath(QStringLiteral("site")));
    StudioViewModel &studio = *fixture.studio;
    ProjectProfile orbit = publishingOrbit(fixture);
    // Signed for this Mac: no notary service to ask.
    orbit.notarization.signingIdentity = QStringLiteral("-");
    orbit.sparkle.downloadURLPattern = kDefaultDownloadURLPattern;
    orbit.sparkle.releaseNotesURLPattern = kDefaultReleaseNotesURLPattern;
    orbit.webDeploy.siteURL = QStringLiteral("https://orbit.dev");
    fixture.store->setSelectedProfile(orbit);
    fixture.select(orbit);
    fixture.feedFailure = QStringLiteral("The live update feed at https://example.com/downloads/appcast.xml could "
                                         "not be reached (Host example.com not found). Retry before releasing.");
    const QString sentence = QStringLiteral("The update feed still has the placeholder address "
                                            "https://example.com/downloads/appcast.xml. Enter your site's address as "
                                            "the Live Site URL under Publishing details in Distribution, then press "
                                            "the sync button beside it.");

    const ProfileReadiness blocked = studio.profileReadiness(orbit);
    EXPECT_EQ(blocked.text, QStringLiteral("Publishing Blocked"));
    EXPECT_EQ(blocked.color, StudioColor::red);
    EXPECT_EQ(blocked.help, sentence);
    awaitTask(studio.reviewRelease(orbit));
    const ReleasePreFlightItem updates = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::updatesItem);
    EXPECT_EQ(updates.status, ReleasePreFlightStatus::blocker);
    EXPECT_EQ(updates.headline, QStringLiteral("Update feed address not set"));
    EXPECT_EQ(updates.explanation, sentence);

    // What the sync button beside the site's address stores.
    orbit = fixture.stored(orbit.id);
    orbit.sparkle.downloadURLPattern = QStringLiteral("https://orbit.dev/downloads/{dmg}");
    orbit.sparkle.releaseNotesURLPattern = QStringLiteral("https://orbit.dev/downloads/{app}.md");
    fixture.store->setSelectedProfile(orbit);
    fixture.feedFailure.reset();
    EXPECT_NE(studio.profileReadiness(orbit).text, QStringLiteral("Publishing Blocked"))
        << studio.profileReadiness(orbit).help.toStdString();
    awaitTask(studio.reviewRelease(orbit));
    const ReleasePreFlightItem synced = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::updatesItem);
    EXPECT_NE(synced.status, ReleasePreFlightStatus::blocker) << synced.explanation.toStdString();
}

// An entry committed on the publishing branch that the release can't write through or into (a symbolic link, a
// submodule, a file where it needs a folder, a folder where it writes a file) blocks the review with the sentence
// the pre-flight refuses the release with, naming the path, before anything is built. The download page is
// rewritten only where a file stands: a folder there blocks nothing, a link does.
TEST(StudioReview, AnEntryOnThePublishingBranchThatCantBeWrittenBlocksWithItsSentence)
{
    const auto entry = [](const char *mode, const char *path) {
        return QString::fromLatin1(mode) + QStringLiteral(" 0ddf2bae71d08623786db120996eea00b75f8237\t")
            + QString::fromLatin1(path) + QChar(0);
    };
    const struct
    {
        const char *what;
        QString listing;
        std::optional<QString> sentence;
    } cases[] = {
        {"a link", entry("040000 tree", "downloads") + entry("120000 blob", "downloads/Orbit.md"),
            QStringLiteral("The website path 'downloads/Orbit.md' passes through the symbolic link "
                           "'downloads/Orbit.md', and release files are written only into real folders of the website "
                           "repository.")},
        {"a submodule", entry("160000 commit", "downloads"),
            QStringLiteral("The website path 'downloads' is a Git repository of its own (a submodule), and release "
                           "files are written only into the website repository's own folders.")},
        {"a file for a folder", entry("100644 blob", "downloads"),
            QStringLiteral("The website path 'downloads' is a file in the website repository where the release needs "
                           "a folder.")},
        {"a folder for a file", entry("040000 tree", "downloads") + entry("040000 tree", "downloads/Orbit.dmg"),
            QStringLiteral("The website path 'downloads/Orbit.dmg' is a folder in the website repository, where the "
                           "release writes a file.")},
        {"a folder as the download page", entry("040000 tree", "index.html") + entry("100644 blob", "index.html/a"),
            std::nullopt},
        {"a link as the download page", entry("120000 blob", "index.html"),
            QStringLiteral("The website path 'index.html' passes through the symbolic link 'index.html', and release "
                           "files are written only into real folders of the website repository.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Studio fixture;
        appRepository(*fixture.git);
        StudioViewModel &studio = *fixture.studio;
        const ProjectProfile orbit = publishingOrbit(fixture);
        const QString site = fixture.sandbox.home.filePath(QStringLiteral("site"));
        websiteRepository(*fixture.git, site, true);
        // git lists the branch's top-level names, then everything below those a release writes into.
        QString top;
        QStringList below;
        for (const QString &listed : c.listing.split(QChar(0), Qt::SkipEmptyParts)) {
            const QString path = listed.section(QLatin1Char('\t'), 1);
            if (!path.contains(QLatin1Char('/'))) {
                top += listed + QChar(0);
                below.append(path);
            }
        }
        fixture.git->repliesIn[site].insert(
            QStringLiteral("ls-tree -z --full-tree FETCH_HEAD"), ProcessResult {0, top, {}});
        fixture.git->repliesIn[site].insert(
            QStringLiteral("--literal-pathspecs ls-tree -r -t -z --full-tree FETCH_HEAD -- ")
                + below.join(QLatin1Char(' ')),
            ProcessResult {0, c.listing, {}});
        fixture.select(orbit);
        awaitTask(studio.reviewRelease(orbit));

        ASSERT_TRUE(studio.preFlightCheck());
        const ReleasePreFlightItem website = itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::websiteItem);
        if (!c.sentence) {
            EXPECT_EQ(website.status, ReleasePreFlightStatus::ready) << website.explanation.toStdString();
            continue;
        }
        EXPECT_EQ(website.status, ReleasePreFlightStatus::blocker);
        EXPECT_EQ(website.explanation, *c.sentence);
        EXPECT_TRUE(studio.preFlightCheck()->hasBlockers());
    }
}

TEST(StudioReview, SkippingWebsitePublishingTogglesForTheActiveAppAndReviewsAgain)
{
    Studio fixture;
    appRepository(*fixture.git);
    StudioViewModel &studio = *fixture.studio;
    const ProjectProfile orbit = publishingOrbit(fixture);
    fixture.select(orbit);

    // Only the active app, and never while another recovery action runs.
    awaitTask(studio.skipWebsitePublishingForRelease(fixture.comet));
    EXPECT_FALSE(studio.skippedWebsiteProfileID());

    QSignalSpy recovery(&studio, &StudioViewModel::isWebsiteRecoveryRunningChanged);
    awaitTask(studio.skipWebsitePublishingForRelease(orbit));
    EXPECT_EQ(studio.skippedWebsiteProfileID(), orbit.id);
    EXPECT_EQ(recovery.count(), 2);
    EXPECT_FALSE(studio.isWebsiteRecoveryRunning());
    ASSERT_TRUE(studio.preFlightCheck());
    EXPECT_EQ(itemWithID(*studio.preFlightCheck(), ReleaseReviewBuilder::websiteItem).status,
        ReleasePreFlightStatus::skipped);
    // With website publishing skipped the feed is not checked.
    EXPECT_EQ(fixture.feedChecks, 0);

    awaitTask(studio.skipWebsitePublishingForRelease(orbit));
    EXPECT_FALSE(studio.skippedWebsiteProfileID());
    EXPECT_EQ(fixture.feedChecks, 1);

    // A new review of the app forgets its skip.
    awaitTask(studio.skipWebsitePublishingForRelease(orbit));
    awaitTask(studio.reviewRelease(orbit));
    EXPECT_FALSE(studio.skippedWebsiteProfileID());
}

TEST(StudioReview, LocalTestCheckReportsXcodeAndBypassesPublishing)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    fixture.select(fixture.orbit);
    ReleasePreFlightCheck check = awaitTask(studio.buildLocalTestCheck(fixture.orbit));
    EXPECT_EQ(check.profileID, fixture.orbit.id);
    EXPECT_FALSE(check.hasBlockers());
    EXPECT_EQ(itemWithID(check, ReleaseReviewBuilder::xcodeItem).status, ReleasePreFlightStatus::ready);
    EXPECT_EQ(itemWithID(check, ReleaseReviewBuilder::publishingItem).status, ReleasePreFlightStatus::skipped);
    EXPECT_EQ(itemWithID(check, ReleaseReviewBuilder::notarizationItem).status, ReleasePreFlightStatus::skipped);

    fixture.xcodeProblem = QStringLiteral("Xcode Command Line Tools are selected instead of Xcode.");
    check = awaitTask(studio.buildLocalTestCheck(fixture.orbit));
    const ReleasePreFlightItem xcode = itemWithID(check, ReleaseReviewBuilder::xcodeItem);
    EXPECT_EQ(xcode.status, ReleasePreFlightStatus::blocker);
    EXPECT_EQ(xcode.explanation, *fixture.xcodeProblem);
}

TEST(StudioReview, StartReleaseHandsTheAppsValuesToThePipeline)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    ProjectProfile orbit = publishingOrbit(fixture);
    orbit.sourceProjectPath = QStringLiteral("~/Projects/Orbit/Orbit.xcodeproj");
    fixture.store->setSelectedProfile(orbit);
    fixture.select(orbit);
    fixture.answerScans();
    studio.setSelectedScheme(QStringLiteral("OrbitKit"));
    fixture.edit(QStringLiteral("2.0.0"), 20, QStringLiteral("# Two"));
    const AppSourceSelection branch = AppSourceSelection::committed(QStringLiteral("main"), kCommit);
    ReleasePreFlightCheck reviewed = studio.buildReleasePreFlightCheck(orbit);
    reviewed.appSource = branch;
    studio.setPreFlightCheck(reviewed);
    studio.setSkippedWebsiteProfileID(orbit.id);

    FakeReleasePipeline pipeline;
    auto analytics = std::make_shared<RecordingAnalyticsClient>();
    pipeline.recorder = std::make_shared<MonitoringRecorder>(analytics);
    ASSERT_TRUE(studio.startRelease(orbit, pipeline, branch));
    ASSERT_EQ(pipeline.starts.size(), 1);
    const FakeReleasePipeline::Start &start = pipeline.starts.first();
    EXPECT_EQ(start.projectURL, fixture.sandbox.home.filePath(QStringLiteral("Projects/Orbit/Orbit.xcodeproj")));
    EXPECT_EQ(start.appSource, branch);
    EXPECT_EQ(start.scheme, QStringLiteral("OrbitKit"));
    EXPECT_EQ(start.version, QStringLiteral("2.0.0"));
    EXPECT_EQ(start.buildNumber, 20);
    EXPECT_EQ(start.releaseNotes, QStringLiteral("# Two"));
    EXPECT_EQ(start.kind, ReleasePipeline::Kind::release);
    // Website publishing was skipped for this release: the effective profile publishes nothing, and the one rule of
    // the folder a release publishes from names none, also with a website in the app's output folder.
    EXPECT_TRUE(start.profile.webDeploy.websiteRepoPath.isEmpty());
    EXPECT_TRUE(start.profile.sparkle.appcastPath.isEmpty());
    EXPECT_TRUE(start.profile.notarization.enabled);
    const QString found
        = expandTildeInPath(orbit.outputDirectory, fixture.sandbox.home.path()) + QStringLiteral("/website");
    QDir().mkpath(found + QStringLiteral("/.git"));
    const SparkleAutoResolver resolver(ProcessRunner(), fixture.sandbox.home.path());
    ProjectProfile notSkipped = start.profile;
    notSkipped.webDeploy.publishingSkipped = false;
    ASSERT_EQ(resolver.repositoryFolder(notSkipped), found);
    EXPECT_EQ(resolver.repositoryFolder(start.profile), std::nullopt);
    EXPECT_EQ(WebsitePublishingCheckout::publishingProfile(start.profile, fixture.sandbox.home.path()), start.profile);
    EXPECT_EQ(awaitTask(resolver.resolve(start.profile)), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(found + QStringLiteral("/downloads")));
    EXPECT_FALSE(studio.skippedWebsiteProfileID());
    EXPECT_EQ(pipeline.logClears, 1);
    EXPECT_TRUE(studio.isConsoleExpanded());
    EXPECT_EQ(
        fixture.guides->calls, (QStringList {QStringLiteral("closeDeveloperID"), QStringLiteral("closeAppPassword")}));
    EXPECT_TRUE(studio.startReleaseError().isEmpty());
    // Website, update feed and signing are all set up.
    EXPECT_EQ(analytics->names(), QStringList {QStringLiteral("project_setup_completed")});
    // The stored profile is unchanged.
    EXPECT_EQ(fixture.stored(orbit.id).sparkle.appcastPath, orbit.sparkle.appcastPath);
}

TEST(StudioReview, StartReleaseRefusesWhatWouldShipTheWrongThing)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    fixture.select(fixture.orbit);
    FakeReleasePipeline pipeline;

    // A review made for another app.
    studio.setPreFlightCheck(studio.buildReleasePreFlightCheck(fixture.comet));
    EXPECT_FALSE(studio.startRelease(fixture.orbit, pipeline, AppSourceSelection::workingCopy()));
    EXPECT_EQ(studio.startReleaseError(),
        QStringLiteral("This release check was made for another app. Review Orbit again before shipping it."));

    // A project path that is present but empty.
    ProjectProfile empty = fixture.orbit;
    empty.sourceProjectPath = QString();
    studio.setPreFlightCheck(studio.buildReleasePreFlightCheck(empty));
    EXPECT_FALSE(studio.startRelease(empty, pipeline, AppSourceSelection::workingCopy()));
    EXPECT_EQ(
        studio.startReleaseError(), QStringLiteral("Link Orbit to its Xcode project or workspace before shipping."));

    // A run in progress keeps its log.
    pipeline.running = true;
    studio.setPreFlightCheck(studio.buildReleasePreFlightCheck(fixture.orbit));
    EXPECT_FALSE(studio.startRelease(fixture.orbit, pipeline, AppSourceSelection::workingCopy()));
    EXPECT_EQ(pipeline.logClears, 0);
    EXPECT_TRUE(pipeline.starts.isEmpty());
}

TEST(StudioReview, AReviewedAppLeftInTheSidebarShipsWithItsOwnDraft)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    fixture.select(fixture.orbit);
    fixture.answerScans();
    fixture.edit(QStringLiteral("3.1.0"), 31, QStringLiteral("# Orbit"));
    ReleasePreFlightCheck reviewed = studio.buildReleasePreFlightCheck(fixture.orbit);
    reviewed.appSource = AppSourceSelection::workingCopy();
    studio.setPreFlightCheck(reviewed);
    // The user selects another app while the sheet is open.
    fixture.select(fixture.comet);
    fixture.answerScans();
    fixture.edit(QStringLiteral("0.1.0"), 1, QStringLiteral("# Comet"));
    // The keychain's listing ends meanwhile and the shown review is made again: it still shows the source it showed.
    Q_EMIT studio.signingVM()->keychainListed();
    ASSERT_TRUE(studio.preFlightCheck());
    EXPECT_EQ(studio.preFlightCheck()->appSource, AppSourceSelection::workingCopy());

    FakeReleasePipeline pipeline;
    ASSERT_TRUE(studio.startRelease(fixture.orbit, pipeline, AppSourceSelection::workingCopy()))
        << studio.startReleaseError().toStdString();
    const FakeReleasePipeline::Start &start = pipeline.starts.first();
    EXPECT_EQ(start.version, QStringLiteral("3.1.0"));
    EXPECT_EQ(start.buildNumber, 31);
    EXPECT_EQ(start.releaseNotes, QStringLiteral("# Orbit"));
    EXPECT_EQ(start.scheme, QStringLiteral("Orbit"));
    EXPECT_EQ(start.profile.id, fixture.orbit.id);
}

TEST(StudioReview, ALocalTestBuildNeverPublishes)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    const ProjectProfile orbit = publishingOrbit(fixture);
    fixture.select(orbit);
    studio.setLocalTestCheck(awaitTask(studio.buildLocalTestCheck(orbit)));
    FakeReleasePipeline pipeline;
    ASSERT_TRUE(studio.startRelease(orbit, pipeline, AppSourceSelection::committed(QStringLiteral("main"), kCommit),
        ReleasePipeline::Kind::localTestBuild));
    const FakeReleasePipeline::Start &start = pipeline.starts.first();
    EXPECT_EQ(start.kind, ReleasePipeline::Kind::localTestBuild);
    EXPECT_EQ(start.appSource, AppSourceSelection::workingCopy());
    EXPECT_FALSE(start.profile.notarization.enabled);
    EXPECT_TRUE(start.profile.webDeploy.websiteRepoPath.isEmpty());
    EXPECT_FALSE(start.profile.webDeploy.gitCommitAndPush);
    EXPECT_TRUE(start.profile.sparkle.appcastPath.isEmpty());

    // The local check of another app refuses the build.
    studio.setLocalTestCheck(awaitTask(studio.buildLocalTestCheck(fixture.comet)));
    EXPECT_FALSE(
        studio.startRelease(orbit, pipeline, AppSourceSelection::workingCopy(), ReleasePipeline::Kind::localTestBuild));
    EXPECT_EQ(pipeline.starts.size(), 1);
}

} // namespace
