// The release summary's rules, the publication hero's badge, summary and particles, and the guidance.

#include "CanvasTestSupport.h"
#include "DistributionSuccessModel.h"
#include "DistributionSuccessSummary.h"
#include "PublicationRules.h"
#include "StudioProfileValues.h"

#include <gtest/gtest.h>

namespace {

// The website folder, the site address and the GitHub switch are all turned off here, whatever
// forNewApp fills in. A test turns on just the destination it is about, so an extra row or button
// can be traced to a line in that test. Changing these values shifts the expected row lists
// further down.
ProjectProfile summaryApp()
{
    ProjectProfile profile = ProjectProfile::forNewApp(QStringLiteral("Orbit"), QStringLiteral("com.orbitlabs.orbit"));
    profile.webDeploy.websiteRepoPath.clear();
    profile.webDeploy.siteURL.clear();
    profile.githubRelease.enabled = false;
    return profile;
}

// With no state given the record is a local one, which the summary reports with an empty
// publicationState; with a state, withPublication adds the website part. Tests that reach through
// websitePublication to change it therefore have to start from a record made with a state. The
// size, 48,213,504 bytes, reads as 48.2 MB when a megabyte is a million bytes; in units of
// 1,048,576 it would be about 46.0, so the expected text also fixes the unit.
ReleaseManifest shippedRelease(std::optional<WebsitePublicationState> state = std::nullopt)
{
    ReleaseManifest release = makeRelease(QStringLiteral("Orbit"), QStringLiteral("2.1.0"), QStringLiteral("42"));
    release.dmgFileSize = 48'213'504;
    release.wasNotarized = true;
    if (state)
        release = withPublication(release, *state);
    return release;
}

// Keeps the rows' order, so comparing the result checks which rows are there and the order in
// which they appear.
QStringList rowIDs(const DistributionSuccessSummary &summary)
{
    QStringList ids;
    for (const ReleaseSummaryRow &row : summary.rows)
        ids.append(row.id);
    return ids;
}

// A fixed language, country and time zone keep expected texts such as "48.2 MB" and "14:05" the
// same on every machine. Calls to DistributionSuccessSummary::of in these tests that leave them
// out compare texts or marks holding no formatted number or time.
const QLocale summaryLocale(QLocale::English, QLocale::UnitedKingdom);
const QTimeZone summaryZone(QByteArrayLiteral("UTC"));

} // namespace

// Runs one app through each kind of record and checks which fact wins the headline. The app has no
// website or GitHub settings, so the headlines come from the record alone.
TEST(DistributionSuccessSummary, HeadlinesFollowTheRecord)
{
    struct Case
    {
        // Printed when a check fails, since the loop would otherwise not say which record was at
        // fault.
        const char *name;
        std::optional<ReleaseManifest> manifest;
        QString headline;
        QString state;
    };
    // A live website together with a failed GitHub publication: the failure takes the headline,
    // while publicationState still says "live". The two are decided separately, so the page can
    // warn in words and keep the website's state for its badge and guidance.
    ReleaseManifest failedGitHub = shippedRelease(WebsitePublicationState::live);
    failedGitHub.githubPublicationSucceeded = false;
    // The opposite mix: GitHub succeeded and the website is still pending. A GitHub success does
    // not lift the headline, which stays "Website Publishing".
    ReleaseManifest gitHubDone = shippedRelease(WebsitePublicationState::pending);
    gitHubDone.githubPublicationSucceeded = true;
    const QList<Case> cases {
        {"no record", std::nullopt, QStringLiteral("Release Status Unavailable"), QString()},
        {"GitHub failed", failedGitHub, QStringLiteral("Release Needs Attention"), QStringLiteral("live")},
        {"local", shippedRelease(), QStringLiteral("Local Release Ready"), QString()},
        {"pending", gitHubDone, QStringLiteral("Website Publishing"), QStringLiteral("pending")},
        {"live", shippedRelease(WebsitePublicationState::live), QStringLiteral("Website Live"), QStringLiteral("live")},
        {"needs attention", shippedRelease(WebsitePublicationState::needsAttention),
            QStringLiteral("Website Needs Attention"), QStringLiteral("needsAttention")},
    };
    for (const Case &c : cases) {
        const DistributionSuccessSummary summary
            = DistributionSuccessSummary::of(summaryApp(), c.manifest, false, summaryLocale, summaryZone);
        EXPECT_EQ(summary.headline, c.headline) << c.name;
        EXPECT_EQ(summary.publicationState, c.state) << c.name;
        // Guidance depends on there being a record at all, not on how the publication went, so it
        // shows for the failed and pending cases too.
        EXPECT_EQ(summary.showsGuidance, c.manifest.has_value()) << c.name;
    }
    // Only the end is compared, because the GitHub sentence is added after the one for the
    // website's state. The leading space in the expected text is the gap between the two
    // sentences.
    EXPECT_TRUE(DistributionSuccessSummary::of(summaryApp(), failedGitHub, false)
                    .explanation.endsWith(QStringLiteral(" GitHub publication failed. The local DMG is preserved; "
                                                         "check the logs and GitHub settings.")));
}

// With no record each fact falls back to a placeholder instead of an empty text. The "v" is put in
// front of the placeholder as well, which gives "vUnknown".
TEST(DistributionSuccessSummary, WithoutARecordEverythingIsUnknown)
{
    const DistributionSuccessSummary summary = DistributionSuccessSummary::of(summaryApp(), std::nullopt, false);
    EXPECT_EQ(summary.explanation, QStringLiteral("No completed release was recorded. Check the pipeline logs."));
    EXPECT_EQ(summary.builtVersion, QStringLiteral("vUnknown"));
    EXPECT_EQ(summary.build, QStringLiteral("Unknown"));
    EXPECT_EQ(summary.artifactSize, QStringLiteral("Unknown"));
    // An ASSERT, not an EXPECT, because the next line takes the first row and must not run on an
    // empty list. The notarization row stays even without a record, with a text saying the status
    // was not recorded.
    ASSERT_EQ(rowIDs(summary), QStringList {QStringLiteral("notarization")});
    EXPECT_EQ(summary.rows.first().detail, QStringLiteral("Notarization status was not recorded"));
}

TEST(DistributionSuccessSummary, FactsAndSizes)
{
    ReleaseManifest release = shippedRelease();
    const DistributionSuccessSummary summary
        = DistributionSuccessSummary::of(summaryApp(), release, false, summaryLocale, summaryZone);
    EXPECT_EQ(summary.builtVersion, QStringLiteral("v2.1.0"));
    EXPECT_EQ(summary.build, QStringLiteral("42"));
    EXPECT_EQ(summary.artifactSize, QStringLiteral("48.2 MB"));
    // A size of zero counts as not known, so the page says "Unknown" and not a size of nothing.
    // The summary above was worked out before this change and is not affected by it.
    release.dmgFileSize = 0;
    EXPECT_EQ(DistributionSuccessSummary::of(summaryApp(), release, false).artifactSize, QStringLiteral("Unknown"));
}

// Follows one app from no settings to website and GitHub settings, and one record through its
// outcomes. Several steps change the values left by the step before, so moving or removing a block
// changes what later blocks check.
TEST(DistributionSuccessSummary, StatusRowsAndButtons)
{
    // A local release of an app without website or GitHub settings: the notarization row and two buttons.
    const DistributionSuccessSummary local
        = DistributionSuccessSummary::of(summaryApp(), shippedRelease(), false, summaryLocale, summaryZone);
    EXPECT_EQ(rowIDs(local), QStringList {QStringLiteral("notarization")});
    // The whole row is compared, so a changed symbol, title or mark fails too. The extra
    // parentheses are needed: the preprocessor does not treat braces as grouping, and the commas
    // inside them would split the macro's arguments.
    EXPECT_EQ(local.rows.first(),
        (ReleaseSummaryRow {QStringLiteral("notarization"), QStringLiteral("lock.shield.fill"),
            QStringLiteral("Apple Notarization & Stapling"), QStringLiteral("Accepted and stapled by Apple"), true,
            ReleaseSummaryRow::Trailing::checkMark}));
    EXPECT_FALSE(local.showsOpenInBrowser);
    EXPECT_FALSE(local.showsGitHubRelease);

    // Publishing skipped for an app with a website folder, and no site address: the row with its button.
    ProjectProfile withWebsite = summaryApp();
    // The folder alone is enough to bring in the website row. The browser button needs the site
    // address, which is still empty here, so it stays hidden although the row is shown.
    withWebsite.webDeploy.websiteRepoPath = QStringLiteral("~/site");
    ReleaseManifest skipped = shippedRelease();
    skipped.wasNotarized = false;
    const DistributionSuccessSummary unpublished
        = DistributionSuccessSummary::of(withWebsite, skipped, false, summaryLocale, summaryZone);
    EXPECT_EQ(rowIDs(unpublished), (QStringList {QStringLiteral("notarization"), QStringLiteral("website")}));
    EXPECT_EQ(unpublished.rows.at(0).detail, QStringLiteral("Notarization skipped for this release"));
    EXPECT_EQ(unpublished.rows.at(1).detail, QStringLiteral("Website publication was not confirmed"));
    EXPECT_EQ(unpublished.rows.at(1).trailing, ReleaseSummaryRow::Trailing::checkButton);
    EXPECT_FALSE(unpublished.showsOpenInBrowser);

    // Pending, last checked at 14:05: the time in the short style; a running check shows progress instead.
    withWebsite.webDeploy.siteURL = QStringLiteral("https://orbit.app");
    // The switch and the repository name bring in the GitHub row and button. This record holds no
    // GitHub outcome, so the row says that publication was not verified instead of claiming a
    // success or a failure.
    withWebsite.githubRelease.enabled = true;
    withWebsite.githubRelease.repoOwnerAndName = QStringLiteral("orbit/app");
    ReleaseManifest pending = shippedRelease(WebsitePublicationState::pending);
    // The moment is given in UTC and shown in UTC, so no hours are added or taken away. The short
    // style drops the 31 seconds, and the British locale uses the 24-hour clock: 14:05:31 becomes
    // "14:05".
    pending.websitePublication->lastCheckedAt
        = instantFromDateTime(QDateTime(QDate(2025, 3, 4), QTime(14, 5, 31), Qt::UTC));
    const DistributionSuccessSummary publishing
        = DistributionSuccessSummary::of(withWebsite, pending, false, summaryLocale, summaryZone);
    EXPECT_EQ(rowIDs(publishing),
        (QStringList {QStringLiteral("notarization"), QStringLiteral("website"), QStringLiteral("github")}));
    EXPECT_EQ(publishing.rows.at(1).detail, QStringLiteral("Publishing; live files not confirmed · Last checked 14:05"));
    EXPECT_EQ(publishing.rows.at(2).detail, QStringLiteral("Publication was not verified."));
    EXPECT_EQ(publishing.rows.at(2).trailing, ReleaseSummaryRow::Trailing::circle);
    EXPECT_TRUE(publishing.showsOpenInBrowser);
    EXPECT_TRUE(publishing.showsGitHubRelease);
    // The same record as above with only the third argument changed. Whether a check is running is
    // not part of the record; the caller has to pass it in.
    EXPECT_EQ(DistributionSuccessSummary::of(withWebsite, pending, true).rows.at(1).trailing,
        ReleaseSummaryRow::Trailing::progress);

    // Live: no time, the check mark; needs attention: the time again.
    const DistributionSuccessSummary live = DistributionSuccessSummary::of(
        withWebsite, shippedRelease(WebsitePublicationState::live), true, summaryLocale, summaryZone);
    // This summary was made with a check said to be running, yet the row ends in the check mark: a
    // verified website takes precedence over the progress sign.
    EXPECT_EQ(live.rows.at(1),
        (ReleaseSummaryRow {QStringLiteral("website"), QStringLiteral("network"), QStringLiteral("Website & Update Feed"),
            QStringLiteral("Live appcast.xml and DMG verified"), true, ReleaseSummaryRow::Trailing::checkMark}));
    // A copy of the pending record, so the time of the last check comes along and only the state
    // differs.
    ReleaseManifest attention = pending;
    attention.websitePublication->state = WebsitePublicationState::needsAttention;
    EXPECT_EQ(DistributionSuccessSummary::of(withWebsite, attention, false, summaryLocale, summaryZone).rows.at(1).detail,
        QStringLiteral("Uploaded; live website needs checking · Last checked 14:05"));

    // A GitHub outcome shows its row even when the settings no longer ask for GitHub.
    ReleaseManifest failed = shippedRelease();
    // The app from summaryApp has GitHub switched off, so the row can come only from this recorded
    // outcome. Without it, a failure would vanish from the page once the user turned GitHub off.
    failed.githubPublicationSucceeded = false;
    const DistributionSuccessSummary gitHubFailed
        = DistributionSuccessSummary::of(summaryApp(), failed, false, summaryLocale, summaryZone);
    ASSERT_EQ(rowIDs(gitHubFailed), (QStringList {QStringLiteral("notarization"), QStringLiteral("github")}));
    EXPECT_EQ(gitHubFailed.rows.at(1).detail, QStringLiteral("Publication failed. Check the logs and GitHub settings."));
    EXPECT_FALSE(gitHubFailed.rows.at(1).isGood);
    // An unverified publication ends in a circle too, so the mark alone does not tell a failure;
    // the row's text does.
    EXPECT_EQ(gitHubFailed.rows.at(1).trailing, ReleaseSummaryRow::Trailing::circle);
    // GitHub already had the version's release: named, with nothing to look for in the settings.
    failed.githubReleaseAlreadyExisted = true;
    EXPECT_EQ(DistributionSuccessSummary::of(summaryApp(), failed, false).rows.at(1).detail,
        QStringLiteral(
            "GitHub already had this version's release from an earlier attempt or build; this build's DMG was not put "
            "into it."));
    // This build's disk image went into the release GitHub had: a publication, not a release made anew.
    failed.githubPublicationSucceeded = true;
    // Both flags are now true: the release was there before, and this build's disk image went into
    // it. The row turns good, but the headline stays "Local Release Ready", because a GitHub
    // success does not stand in for a website publication.
    const DistributionSuccessSummary intoExisting = DistributionSuccessSummary::of(summaryApp(), failed, false);
    EXPECT_EQ(intoExisting.rows.at(1).detail,
        QStringLiteral(
            "This build's DMG was put into the version's existing GitHub release. Public availability not checked."));
    EXPECT_TRUE(intoExisting.rows.at(1).isGood);
    EXPECT_EQ(intoExisting.headline, QStringLiteral("Local Release Ready"));
    EXPECT_EQ(intoExisting.explanation,
        QStringLiteral("The DMG is ready on this Mac. Public website delivery has not been verified."));
    // With the earlier-release flag unset and the success kept, the row speaks of a release
    // created on GitHub. The wording thus depends on the two values together, not on the success
    // alone.
    failed.githubReleaseAlreadyExisted.reset();
    EXPECT_EQ(DistributionSuccessSummary::of(summaryApp(), failed, false).rows.at(1).detail,
        QStringLiteral("Release created on GitHub. Public availability not checked."));
}

// A test build publishes nothing and records no release: its page keeps the facts and the notarization row of a
// release's, and drops every row and button about the website and GitHub, however the app is set up. What it says
// is what a release that published nothing says: its record's sentence and the advice for no publication.
TEST(DistributionSuccessSummary, ATestBuildShowsWhatItMadeAndNothingOfPublishing)
{
    // Website and GitHub are fully set up, so the test build's missing rows and buttons cannot be
    // put down to missing settings. The release case uses the same app and does show them.
    ProjectProfile setUp = summaryApp();
    setUp.webDeploy.websiteRepoPath = QStringLiteral("~/site");
    setUp.webDeploy.siteURL = QStringLiteral("https://orbit.app");
    setUp.githubRelease.enabled = true;
    setUp.githubRelease.repoOwnerAndName = QStringLiteral("orbit/app");
    // A test build's record: not notarized, nothing published.
    ReleaseManifest built = shippedRelease();
    built.wasNotarized = false;

    // Both pages go through the same checks. Only the rows and the two buttons have differing
    // expectations, so anything else that comes to differ between the pages fails the loop.
    struct Case
    {
        const char *name;
        DistributionSuccessSummary summary;
        QString headline;
        QStringList rows;
        bool offersWebsiteAndGitHub;
    };
    const QStringList allRows {QStringLiteral("notarization"), QStringLiteral("website"), QStringLiteral("github")};
    // ofLocalTestBuild is given no app at all, which is why the settings cannot bring a website or
    // GitHub row back.
    const QList<Case> cases {
        {"release", DistributionSuccessSummary::of(setUp, built, false, summaryLocale, summaryZone),
            QStringLiteral("Local Release Ready"), allRows, true},
        {"test build", DistributionSuccessSummary::ofLocalTestBuild(built, summaryLocale),
            QStringLiteral("Local Release Ready"), {QStringLiteral("notarization")}, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.summary.headline, c.headline) << c.name;
        EXPECT_EQ(c.summary.explanation,
            QStringLiteral("The DMG is ready on this Mac. Public website delivery has not been verified."))
            << c.name;
        EXPECT_EQ(rowIDs(c.summary), c.rows) << c.name;
        EXPECT_EQ(c.summary.showsOpenInBrowser, c.offersWebsiteAndGitHub) << c.name;
        EXPECT_EQ(c.summary.showsGitHubRelease, c.offersWebsiteAndGitHub) << c.name;
        EXPECT_TRUE(c.summary.showsGuidance) << c.name;
        EXPECT_EQ(c.summary.publicationState, QString()) << c.name;
    }
    // The empty state is the one both summaries were just found to have, so this is the advice
    // that belongs to both pages.
    EXPECT_EQ(PublicationRules::guidance(QString()).paragraphs,
        QStringList {QStringLiteral("Open the DMG and drag the app to Applications. To deliver future in-app updates, "
                                    "configure Sparkle and a website destination before shipping.")});

    // The positions follow the order of the list above: the release first, the test build second.
    const DistributionSuccessSummary release = cases.at(0).summary;
    const DistributionSuccessSummary test = cases.at(1).summary;
    EXPECT_EQ(test.builtVersion, release.builtVersion);
    EXPECT_EQ(test.build, release.build);
    // Compared with a written-out value, not with the release's, so the two pages cannot pass by
    // sharing the same wrong size.
    EXPECT_EQ(test.artifactSize, QStringLiteral("48.2 MB"));
    EXPECT_EQ(test.rows.first(), release.rows.first());
    EXPECT_EQ(test.rows.first().detail, QStringLiteral("Notarization skipped for this release"));
}

// The canvas says whether the record is a test build's; the model picks the page by it, and with no record at all
// it is the release's page without a record.
TEST(DistributionSuccessModel, ShowsATestBuildsPageWhenTold)
{
    ProjectProfile app = summaryApp();
    app.webDeploy.websiteRepoPath = QStringLiteral("~/site");
    app.webDeploy.siteURL = QStringLiteral("https://orbit.app");
    // The store is declared before the model, so it is destroyed after it; the model is given a
    // pointer to the store and not a copy.
    ProfileStore store(QList<ProjectProfile> {app});
    DistributionSuccessModel model;
    model.setProfileStore(&store);
    // QUuid's default text has braces, unlike the form idOf makes. The website row below depends
    // on the app's folder, so the model must have found the app by this id.
    model.setProfileID(app.id.toString());
    model.setManifest(StudioProfileValues::toVariant(shippedRelease()));
    EXPECT_EQ(model.rows().size(), 2);
    EXPECT_TRUE(model.showsOpenInBrowser());

    // Set after the record, with nothing else called: the model has to work out its page again
    // from the flag alone. The rows go from notarization and website to notarization only.
    model.setLocalTestBuild(true);
    EXPECT_EQ(model.rows().size(), 1);
    EXPECT_FALSE(model.showsOpenInBrowser());
    EXPECT_EQ(model.explanation(),
        QStringLiteral("The DMG is ready on this Mac. Public website delivery has not been verified."));
    // An empty map means no record. The test-build flag is still set, but has no effect without
    // one: the release's page returns, with the website row that the app's folder asks for, hence
    // two rows.
    model.setManifest({});
    EXPECT_EQ(model.headline(), QStringLiteral("Release Status Unavailable"));
    EXPECT_EQ(model.rows().size(), 2);
}

// First checks that a record survives the trip into a QVariantMap and back, then that the model
// follows the map it is given. A field added to the record but left out of the conversion would be
// lost on the way to the page, so new fields need a check here.
TEST(DistributionSuccessModel, FollowsTheStoredRecordHandedOver)
{
    ProjectProfile app = summaryApp();
    app.webDeploy.websiteRepoPath = QStringLiteral("~/site");
    ReleaseManifest pending = shippedRelease(WebsitePublicationState::pending);
    pending.websitePublication->lastCheckedAt = 700000000.0;
    ProfileStore store(QList<ProjectProfile> {app});
    DistributionSuccessModel model;
    model.setProfileStore(&store);
    model.setProfileID(app.id.toString());
    EXPECT_EQ(model.headline(), QStringLiteral("Release Status Unavailable"));

    // The release travels as the canvas hands it over and comes back whole.
    const QVariantMap handed = StudioProfileValues::toVariant(pending);
    const std::optional<ReleaseManifest> back = StudioProfileValues::releaseFromVariant(handed);
    // Stops the test here if nothing came back, since the lines below read through the optional.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id(), pending.id());
    EXPECT_EQ(back->dmgFileSize, pending.dmgFileSize);
    EXPECT_EQ(back->wasNotarized, pending.wasNotarized);
    EXPECT_EQ(back->websitePublication->lastCheckedAt, pending.websitePublication->lastCheckedAt);
    // The proxy details are checked through the sentence built from them, which is what the user
    // reads. The second round adds the request for credentials on top of the address.
    ReleaseManifest behindProxy = pending;
    behindProxy.websitePublication->unreachableProxy = QStringLiteral("http://127.0.0.1:3128");
    EXPECT_EQ(StudioProfileValues::releaseFromVariant(StudioProfileValues::toVariant(behindProxy))
                  ->publicationStatusMessage(),
        behindProxy.publicationStatusMessage());
    behindProxy.websitePublication->proxyAsksForCredentials = true;
    EXPECT_EQ(StudioProfileValues::releaseFromVariant(StudioProfileValues::toVariant(behindProxy))
                  ->publicationStatusMessage(),
        behindProxy.publicationStatusMessage());
    ReleaseManifest existed = pending;
    existed.githubPublicationSucceeded = false;
    existed.githubReleaseAlreadyExisted = true;
    // The field is optional, and an empty optional is not equal to true, so a flag lost on the way
    // fails here as surely as one turned to false.
    EXPECT_EQ(
        StudioProfileValues::releaseFromVariant(StudioProfileValues::toVariant(existed))->githubReleaseAlreadyExisted,
        true);
    EXPECT_EQ(StudioProfileValues::releaseFromVariant({}), std::nullopt);
    // A push some addresses took, or whose landing is not confirmed, keeps its title and sentence on the way.
    ReleaseManifest partial = pending;
    // Two different lists: addresses the push did not reach, and addresses where its arrival is
    // not confirmed. Each holds its own value, so swapping them in the conversion would be
    // noticed.
    partial.websitePublication->pushAddressesNotReached = QStringList {QStringLiteral("/srv/mirror.git")};
    partial.websitePublication->pushAddressesNotConfirmed = QStringList {QStringLiteral("/srv/backup.git")};
    ReleaseManifest unconfirmed = pending;
    unconfirmed.recordedBeforePush = true;
    for (const ReleaseManifest &record : {partial, unconfirmed}) {
        const std::optional<ReleaseManifest> carried
            = StudioProfileValues::releaseFromVariant(StudioProfileValues::toVariant(record));
        EXPECT_EQ(
            carried->websitePublication->pushAddressesNotReached, record.websitePublication->pushAddressesNotReached);
        EXPECT_EQ(carried->websitePublication->pushAddressesNotConfirmed,
            record.websitePublication->pushAddressesNotConfirmed);
        // These three are asked of both records and compared with each other, not with fixed
        // texts, so rewording a title or sentence does not break this test, while losing a field
        // they depend on does.
        EXPECT_EQ(carried->isUnconfirmedPush(), record.isUnconfirmedPush());
        EXPECT_EQ(carried->publicationStatusTitle(), record.publicationStatusTitle());
        EXPECT_EQ(carried->publicationStatusMessage(), record.publicationStatusMessage());
    }

    model.setManifest(handed);
    EXPECT_EQ(model.appName(), QStringLiteral("Orbit"));
    EXPECT_EQ(model.headline(), QStringLiteral("Website Publishing"));
    EXPECT_EQ(model.publicationState(), QStringLiteral("pending"));
    // Notarization and website: the folder is set, and the missing site address does not remove
    // the row.
    EXPECT_EQ(model.rows().size(), 2);
    model.setCheckingWebsite(true);
    // The model hands its rows out as maps, with the trailing mark as a word. Position 1 is the
    // website row, after notarization.
    EXPECT_EQ(model.rows().at(1).toMap().value(QStringLiteral("trailing")).toString(), QStringLiteral("progress"));
    // The check is still marked as running here, and the headline follows the new record
    // regardless.
    model.setManifest(StudioProfileValues::toVariant(shippedRelease(WebsitePublicationState::live)));
    EXPECT_EQ(model.headline(), QStringLiteral("Website Live"));
}

// The states are the same words the summary gives as publicationState, with the empty text for a
// release that has no website publication. The spoken label puts the app's name, here "Notes", in
// front of a phrase for the state.
TEST(PublicationRules, BadgeAndSummaryByState)
{
    struct Case
    {
        QString state;
        QString title;
        QString color;
        QString summary;
    };
    const QList<Case> cases {
        {QString(), QStringLiteral("LOCAL ARTIFACT"), QStringLiteral("primary"),
            QStringLiteral("Notes local artifact ready; website delivery not verified")},
        {QStringLiteral("pending"), QStringLiteral("PUBLICATION PENDING"), QStringLiteral("accent"),
            QStringLiteral("Notes uploaded; publication unconfirmed")},
        {QStringLiteral("live"), QStringLiteral("LIVE & VERIFIED"), QStringLiteral("systemGreen"),
            QStringLiteral("Notes release live and verified")},
        {QStringLiteral("needsAttention"), QStringLiteral("CHECK WEBSITE"), QStringLiteral("systemOrange"),
            QStringLiteral("Notes uploaded; website needs attention")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PublicationRules::badgeTitle(c.state), c.title);
        EXPECT_EQ(PublicationRules::badgeColor(c.state), c.color);
        EXPECT_EQ(PublicationRules::accessibilityLabel(QStringLiteral("Notes"), c.state), c.summary);
    }
}

// The first argument is the particle's index and the second the number of particles, which sets
// the angle between neighbours: with 18 particles, 360° / 18 = 20°. Index 0 points straight along
// the x axis, so its dy is 0 and its dx is its full distance, 80.
TEST(PublicationRules, ParticlesFlyOutOnAFlattenedEllipse)
{
    const PublicationParticle first = PublicationRules::particle(0, 18);
    EXPECT_EQ(first.symbol, QStringLiteral("sparkle"));
    EXPECT_EQ(first.pointSize, 17);
    EXPECT_EQ(first.color, QStringLiteral("accent"));
    EXPECT_EQ(first.rotation, 0);
    EXPECT_NEAR(first.dx, 80, 1e-9);
    EXPECT_NEAR(first.dy, 0, 1e-9);

    const PublicationParticle second = PublicationRules::particle(1, 18);
    EXPECT_EQ(second.symbol, QStringLiteral("rectangle.fill"));
    EXPECT_EQ(second.pointSize, 10);
    EXPECT_EQ(second.color, QStringLiteral("systemGreen"));
    EXPECT_EQ(second.rotation, 37);
    // At 20° the expected values fit a distance of 67 with the height scaled by 0.72: 67 · cos 20°
    // = 62.96 and 67 · 0.72 · sin 20° = 16.50. The distance differs from the first particle's 80,
    // so the particles do not share one ring.
    EXPECT_NEAR(second.dx, 62.96, 0.005);
    EXPECT_NEAR(second.dy, 16.50, 0.005);

    EXPECT_EQ(PublicationRules::particle(2, 18).symbol, QStringLiteral("diamond.fill"));
    EXPECT_EQ(PublicationRules::particle(2, 18).color, QStringLiteral("systemOrange"));
    // The fourth particle has the first one's symbol again but a new colour, so symbols and
    // colours do not repeat in step.
    EXPECT_EQ(PublicationRules::particle(3, 18).symbol, QStringLiteral("sparkle"));
    EXPECT_EQ(PublicationRules::particle(3, 18).color, QStringLiteral("cyan"));
    // No particles asked for: nothing divides by zero.
    EXPECT_EQ(PublicationRules::particle(0, 0).dx, 0);
}

TEST(PublicationRules, SpringsMatchTheirResponseAndDamping)
{
    // SpringAnimation steps every 16 ms: stiffness (2π / response)² and damping 2ζ · 2π / response, per step.
    const PublicationSpring icon = PublicationRules::spring(0.58, 0.62);
    // Worked through: 2π / 0.58 = 10.83, its square is 117.4, and times 0.016 s that is 1.878. The
    // damping is 2 · 0.62 · 10.83 · 0.016 = 0.215. A different step length would need both values
    // scaled anew.
    EXPECT_NEAR(icon.spring, 1.878, 0.001);
    EXPECT_NEAR(icon.damping, 0.215, 0.001);
    const PublicationSpring burst = PublicationRules::spring(1.45, 0.72);
    // The longer response gives a much softer spring: 2π / 1.45 = 4.333, squared 18.78, times
    // 0.016 is 0.300; the damping is 2 · 0.72 · 4.333 · 0.016 = 0.0998.
    EXPECT_NEAR(burst.spring, 0.300, 0.001);
    EXPECT_NEAR(burst.damping, 0.0998, 0.0005);
}

// Of the four states, needsAttention alone changes the background; the other three keep
// "secondary". An empty titleColor, as for the local release, means the rules name no colour of
// their own.
TEST(PublicationRules, GuidanceByState)
{
    const PublicationGuidance local = PublicationRules::guidance(QString());
    EXPECT_EQ(local.title, QStringLiteral("Test the installer on this Mac"));
    EXPECT_EQ(local.symbol, QStringLiteral("externaldrive"));
    EXPECT_EQ(local.titleColor, QString());
    EXPECT_EQ(local.paragraphs.size(), 1);
    EXPECT_EQ(local.backgroundColor, QStringLiteral("secondary"));

    const PublicationGuidance pending = PublicationRules::guidance(QStringLiteral("pending"));
    EXPECT_EQ(pending.title, QStringLiteral("Waiting for your hosting provider"));
    EXPECT_EQ(pending.titleColor, QStringLiteral("accent"));
    EXPECT_EQ(pending.paragraphs.size(), 2);
    EXPECT_EQ(pending.backgroundColor, QStringLiteral("secondary"));

    const PublicationGuidance live = PublicationRules::guidance(QStringLiteral("live"));
    EXPECT_EQ(live.title, QStringLiteral("Ready to test the update"));
    EXPECT_EQ(live.paragraphs.size(), 1);
    EXPECT_EQ(live.backgroundColor, QStringLiteral("secondary"));

    const PublicationGuidance attention = PublicationRules::guidance(QStringLiteral("needsAttention"));
    EXPECT_EQ(attention.title, QStringLiteral("Publication still needs confirmation"));
    EXPECT_EQ(attention.titleColor, QStringLiteral("systemOrange"));
    EXPECT_EQ(attention.backgroundColor, QStringLiteral("systemOrange"));
    // The apostrophe is the curved one, written as an escape so that it cannot be mistaken for the
    // straight one, which would not match the text.
    EXPECT_TRUE(attention.paragraphs.first().contains(QStringLiteral("provider\u2019s deployment")));
}
