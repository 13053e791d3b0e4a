/*
 * Checks the rows that ReleaseReviewBuilder makes from an app's settings and from what a review
 * found. The tests start from plainApp() or publishedApp(), change the fields they are about,
 * build the check again and look a row up by its id. The state of disk, keychain, network and
 * tools comes in as plain values of ReleaseReviewInput, so a missing folder or a rejected login is
 * a matter of one field. Many expectations compare whole sentences, so a changed wording in the
 * builder has to be changed here too.
 */
#include "ReleaseReviewBuilder.h"
#include "StudioTestSupport.h"
#include "updates/ReleaseFeedValidator.h"
#include "updates/SparkleAutoResolver.h"

#include <gtest/gtest.h>

namespace {

// An app with a project on disk and nothing else set up, at version 1.2.0 build 12 with notes.
ReleaseReviewInput plainApp()
{
    ReleaseReviewInput input;
    input.profile = ProjectProfile::forNewApp(QStringLiteral("Orbit"), QStringLiteral("com.example.orbit"));
    input.profile.sourceProjectPath = QStringLiteral("/p/Orbit.xcodeproj");
    input.projectPath = QStringLiteral("/p/Orbit.xcodeproj");
    // The made-up path need not exist on disk, because the builder takes this flag as the answer.
    // Clearing it while the path stays gives the blocker "Xcode project not found".
    input.projectExists = true;
    input.scheme = QStringLiteral("Orbit");
    // The scheme has to be in this list for its row to be ready. A name outside it, such as "Gone"
    // in a later test, gives a warning that lists the names found here.
    input.availableSchemes = {QStringLiteral("Orbit")};
    input.targetVersion = QStringLiteral("1.2.0");
    input.targetBuild = 12;
    // The text has to go beyond the default heading. The heading alone counts as empty notes, even
    // with blanks around it, and the notes row would then no longer be ready.
    input.releaseNotesText = QStringLiteral("# What's New\n\n- Faster sync");
    return input;
}

// A published Developer ID app: notarized, website publishing and Sparkle set up.
ReleaseReviewInput publishedApp()
{
    // Building on plainApp() keeps the scheme, disk image, version and notes rows ready. What
    // follows lifts the signing, notarization, updates and website rows out of their warning or
    // skipped state; the GitHub release stays off.
    ReleaseReviewInput input = plainApp();
    input.profile.notarization.signingIdentity = kDeveloperID;
    input.profile.notarization.enabled = true;
    input.profile.webDeploy.websiteRepoPath = QStringLiteral("/site");
    input.profile.webDeploy.gitCommitAndPush = true;
    input.profile.sparkle.appcastPath = QStringLiteral("/site/downloads/appcast.xml");
    input.profile.sparkle.downloadURLPattern = QStringLiteral("https://orbit.dev/downloads/{dmg}");
    input.websiteFolderExists = true;
    // The feed's answer is written by hand and has to agree with the website settings above.
    // Nothing works it out again, so a test that changes those settings also changes these fields
    // when the answer would be another.
    input.feed.websiteFolder = QStringLiteral("/site");
    input.feed.address = QUrl(QStringLiteral("https://orbit.dev/downloads/appcast.xml"));
    input.feed.isConfigured = true;
    input.isSparkleConfigured = true;
    // This answer is what lets the notarization row say that the credentials are verified. An idle
    // state in its place gives a warning for a Developer ID app with notarization on.
    input.notary = NotaryTestState::success(QStringLiteral("Connected to Apple Notary ('P' active in Keychain)"));
    return input;
}

// The feed of the input's folder as the resolver answers for a website configuration without a public address (the
// sentence given), or with one.
ReleaseFeed feedRefused(ReleaseFeed feed, const std::optional<QString> &addressRefusal)
{
    // Without a sentence the feed goes back as it came. With one, the address is taken away and
    // the reason and its sentence are set in the same place, so the result doesn't carry an
    // address next to a reason that denies there is one.
    if (addressRefusal) {
        feed.address.reset();
        feed.refusal = ReleaseFeed::Refusal::noPublicAddress;
        feed.refusalSentence = *addressRefusal;
    }
    return feed;
}

TEST(ReleaseReviewBuilder, APlainAppIsBuiltLocallyWithWarningsAndSkips)
{
    const ReleasePreFlightCheck check = ReleaseReviewBuilder::releaseCheck(plainApp());
    EXPECT_EQ(check.targetVersion, QStringLiteral("1.2.0"));
    EXPECT_EQ(check.targetBuild, 12);
    // The pairs are compared by position, so this list also fixes the order in which the builder
    // adds its rows. The app source and time-out rows are not in it, since they come from findings
    // that plainApp() doesn't have.
    const QList<QPair<qint64, ReleasePreFlightStatus>> expected {
        {ReleaseReviewBuilder::schemeItem, ReleasePreFlightStatus::ready},
        {ReleaseReviewBuilder::signingItem, ReleasePreFlightStatus::warning},
        {ReleaseReviewBuilder::notarizationItem, ReleasePreFlightStatus::skipped},
        {ReleaseReviewBuilder::diskImageItem, ReleasePreFlightStatus::ready},
        {ReleaseReviewBuilder::versionItem, ReleasePreFlightStatus::ready},
        {ReleaseReviewBuilder::notesItem, ReleasePreFlightStatus::ready},
        {ReleaseReviewBuilder::updatesItem, ReleasePreFlightStatus::skipped},
        {ReleaseReviewBuilder::gitHubItem, ReleasePreFlightStatus::skipped},
        {ReleaseReviewBuilder::websiteItem, ReleasePreFlightStatus::skipped},
    };
    // Fatal, because the loop reads check.items by the indexes of the expected list and would run
    // past the end if a row were missing.
    ASSERT_EQ(check.items.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(check.items[i].id, expected[i].first);
        EXPECT_EQ(check.items[i].status, expected[i].second) << check.items[i].headline.toStdString();
        // Number, title and icon repeat what the step already says. They are compared through the
        // step's own functions, so a row that moves to another step has to take all of them along.
        EXPECT_EQ(check.items[i].stepNumber, rawValue(check.items[i].step));
        EXPECT_EQ(check.items[i].stepTitle, shortTitle(check.items[i].step));
        EXPECT_EQ(check.items[i].icon, symbolName(check.items[i].step));
        EXPECT_FALSE(check.items[i].headline.isEmpty());
        EXPECT_FALSE(check.items[i].explanation.isEmpty());
    }
    EXPECT_FALSE(check.hasBlockers());
}

TEST(ReleaseReviewBuilder, APublishedAppReviewedWithoutFindingsIsReady)
{
    // No finding is set, so the settings and the notary's answer alone decide. Rows may still be
    // skipped, as the GitHub release is off, and therefore the test asks for no warnings and no
    // blockers instead of ready rows throughout.
    const ReleasePreFlightCheck check = ReleaseReviewBuilder::releaseCheck(publishedApp());
    // The message is evaluated only when the expectation fails, and then the list has an element.
    // That is why first() can stand here although an empty list is expected.
    EXPECT_TRUE(check.warnings().isEmpty()) << check.warnings().first().headline.toStdString();
    EXPECT_FALSE(check.hasBlockers());
    EXPECT_EQ(itemWithID(check, ReleaseReviewBuilder::notarizationItem).headline,
        QStringLiteral("Apple Notary credentials verified"));
}

TEST(ReleaseReviewBuilder, ProjectAndSchemeFindings)
{
    ReleaseReviewInput input = plainApp();
    // The link stays and only the file is gone, which tells a moved or deleted project from one
    // that was never linked.
    input.projectExists = false;
    ReleasePreFlightItem scheme
        = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::schemeItem);
    EXPECT_EQ(scheme.status, ReleasePreFlightStatus::blocker);
    EXPECT_EQ(scheme.headline, QStringLiteral("Xcode project not found"));

    // projectExists is still false, so both findings hold now. The missing link has to win,
    // because without a path there is nothing that could be looked for.
    input.projectPath.reset();
    scheme = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::schemeItem);
    EXPECT_EQ(scheme.headline, QStringLiteral("No Xcode project linked"));

    // Starts over, because a missing project would take the same row and hide what is said about
    // the scheme.
    input = plainApp();
    input.scheme = QStringLiteral("Gone");
    // Two names are given so that the joined list shows: the explanation has to contain "Orbit,
    // OrbitKit". An unknown scheme is a warning and no blocker.
    input.availableSchemes = {QStringLiteral("Orbit"), QStringLiteral("OrbitKit")};
    scheme = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::schemeItem);
    EXPECT_EQ(scheme.status, ReleasePreFlightStatus::warning);
    EXPECT_TRUE(scheme.explanation.contains(QStringLiteral("Orbit, OrbitKit")));
}

TEST(ReleaseReviewBuilder, SigningAndNotaryFindings)
{
    // Two rows are judged from three values: the identity, the notarization switch and the
    // notary's last answer. Ad hoc and development signing warn by themselves, and notarization is
    // then skipped as long as it is off. With a Developer ID the signing row is ready, and the
    // switch and the answer decide the other row.
    struct Case
    {
        const char *name;
        QString identity;
        bool notarize;
        NotaryTestState notary;
        ReleasePreFlightStatus signing;
        ReleasePreFlightStatus notarization;
        const char *notarizationHeadline;
    };
    // A failed notary answer is sorted by its text. A 401 or a missing keychain profile speaks
    // against the credentials and blocks, and so does a text that isn't recognized. Being offline
    // says nothing about the credentials, so it only warns.
    const Case cases[] = {
        {"ad hoc", QStringLiteral("-"), false, {}, ReleasePreFlightStatus::warning, ReleasePreFlightStatus::skipped,
            "Notarization skipped"},
        {"development", QStringLiteral("Apple Development: me (DEV0000001)"), false, {},
            ReleasePreFlightStatus::warning, ReleasePreFlightStatus::skipped, "Notarization skipped"},
        {"development with notarization on", QStringLiteral("Apple Development: me (DEV0000001)"), true, {},
            ReleasePreFlightStatus::warning, ReleasePreFlightStatus::warning,
            "Notarization needs a Developer ID certificate"},
        {"Developer ID, notarization off", kDeveloperID, false, {}, ReleasePreFlightStatus::ready,
            ReleasePreFlightStatus::warning, "Notarization is off"},
        {"not verified yet", kDeveloperID, true, NotaryTestState::idle(), ReleasePreFlightStatus::ready,
            ReleasePreFlightStatus::warning, "Apple Notary credentials not verified"},
        {"rejected", kDeveloperID, true, NotaryTestState::failure(QStringLiteral("Error: HTTP status code: 401")),
            ReleasePreFlightStatus::ready, ReleasePreFlightStatus::blocker, "Apple rejected the notary credentials"},
        {"no stored profile", kDeveloperID, true,
            NotaryTestState::failure(QStringLiteral("No Keychain password item found for profile: P")),
            ReleasePreFlightStatus::ready, ReleasePreFlightStatus::blocker, "Notary credentials not found"},
        {"offline", kDeveloperID, true,
            NotaryTestState::failure(QStringLiteral("The Internet connection appears to be offline.")),
            ReleasePreFlightStatus::ready, ReleasePreFlightStatus::warning,
            "Apple's notary service could not be reached"},
        {"unknown failure", kDeveloperID, true, NotaryTestState::failure(QStringLiteral("  something odd\n")),
            ReleasePreFlightStatus::ready, ReleasePreFlightStatus::blocker, "Apple Notary credentials failed"},
    };
    for (const Case &c : cases) {
        // A fresh input for each case, so that no identity, switch or answer of the case before it
        // carries over.
        ReleaseReviewInput input = plainApp();
        input.profile.notarization.signingIdentity = c.identity;
        input.profile.notarization.enabled = c.notarize;
        input.notary = c.notary;
        const ReleasePreFlightCheck check = ReleaseReviewBuilder::releaseCheck(input);
        EXPECT_EQ(itemWithID(check, ReleaseReviewBuilder::signingItem).status, c.signing) << c.name;
        const ReleasePreFlightItem notarization = itemWithID(check, ReleaseReviewBuilder::notarizationItem);
        EXPECT_EQ(notarization.status, c.notarization) << c.name;
        EXPECT_EQ(notarization.headline, QString::fromUtf8(c.notarizationHeadline)) << c.name;
    }
    // An unrecognized answer is shown to the user as it came, without the white space around it: "
    // something odd\n" becomes "something odd". The table compares headlines only, so this case is
    // set up once more for its explanation.
    ReleaseReviewInput unknown = plainApp();
    unknown.profile.notarization.signingIdentity = kDeveloperID;
    unknown.profile.notarization.enabled = true;
    unknown.notary = NotaryTestState::failure(QStringLiteral("  something odd\n"));
    EXPECT_EQ(
        itemWithID(ReleaseReviewBuilder::releaseCheck(unknown), ReleaseReviewBuilder::notarizationItem).explanation,
        QStringLiteral("something odd"));
}

// A chosen certificate the keychain no longer holds: codesign refuses it in the run (a warning there), which then
// goes on with the signature the archive has. Only a Developer ID choice claimed readiness; the others already warn.
// Before the keychain's first listing is in, the row says it is being looked for instead of claiming either.
TEST(ReleaseReviewBuilder, AChosenCertificateMissingFromTheKeychainIsAWarningThatNamesIt)
{
    struct Case
    {
        const char *name;
        QString identity;
        KeychainVerdict keychain;
        ReleasePreFlightStatus status;
        QString headline;
    };
    const QString development = QStringLiteral("Apple Development: me (DEV0000001)");
    // The keychain's verdict changes only the Developer ID cases: held is ready, while lacking and
    // still listing are warnings with headlines of their own. Development and ad hoc signing keep
    // their usual headline even when the verdict is `lacks`.
    const Case cases[] = {
        {"Developer ID, held", kDeveloperID, KeychainVerdict::holds, ReleasePreFlightStatus::ready,
            QStringLiteral("Signing with Developer ID")},
        {"Developer ID, missing", kDeveloperID, KeychainVerdict::lacks, ReleasePreFlightStatus::warning,
            QStringLiteral("Developer ID certificate not in Keychain")},
        {"Developer ID, listing", kDeveloperID, KeychainVerdict::checking, ReleasePreFlightStatus::warning,
            QStringLiteral("Checking Keychain for the certificate")},
        {"development, missing", development, KeychainVerdict::lacks, ReleasePreFlightStatus::warning,
            QStringLiteral("Development signing")},
        {"ad hoc", QStringLiteral("-"), KeychainVerdict::lacks, ReleasePreFlightStatus::warning,
            QStringLiteral("Ad hoc signing")},
    };
    for (const Case &c : cases) {
        // Adds the case's name to every failure in this pass. The expectations are shared by all
        // cases, so a line number alone would not tell which one failed.
        SCOPED_TRACE(c.name);
        ReleaseReviewInput input = publishedApp();
        input.profile.notarization.signingIdentity = c.identity;
        input.signingIdentityKeychain = c.keychain;
        const ReleasePreFlightItem signing
            = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::signingItem);
        EXPECT_EQ(signing.status, c.status);
        EXPECT_EQ(signing.headline, c.headline);
    }

    // The full wording is checked on an app that has no other finding, so that whatever the check
    // complains about comes from the missing certificate.
    ReleaseReviewInput input = publishedApp();
    input.signingIdentityKeychain = KeychainVerdict::lacks;
    const ReleasePreFlightCheck check = ReleaseReviewBuilder::releaseCheck(input);
    const ReleasePreFlightItem signing = itemWithID(check, ReleaseReviewBuilder::signingItem);
    EXPECT_EQ(signing.step, StudioStep::codeSigning);
    EXPECT_EQ(signing.explanation,
        QStringLiteral("“") + kDeveloperID
            + QStringLiteral("” is chosen, but your keychain no longer holds it. Import it again or choose another "
                             "certificate in Signing & Notarization."));
    // A failed codesign leaves whatever signature the archive has, which need not be ad hoc.
    EXPECT_EQ(signing.consequence,
        QStringLiteral("The app keeps the signature Xcode's archive gave it, which Apple's notary service refuses."));
    // A warning, never a blocker: the run goes on as it does.
    EXPECT_FALSE(check.hasBlockers());
    // The published app has no other warning or blocker, and a warning sorts before skipped and
    // ready rows. The signing row therefore has to lead the list.
    EXPECT_EQ(check.sortedItems().first().id, ReleaseReviewBuilder::signingItem);

    // Only the verdict changes. While the listing runs, nobody knows yet whether the certificate
    // is there, so the sentence must not say that the keychain no longer holds it.
    input.signingIdentityKeychain = KeychainVerdict::checking;
    EXPECT_EQ(itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::signingItem).explanation,
        QStringLiteral("“") + kDeveloperID
            + QStringLiteral("” is chosen, and Vellport is still listing your keychain's certificates. This review is "
                             "built again when the listing ends."));

    // The test build's review says the same of its chosen identity.
    input.profile.notarization.signingIdentity = development;
    // The development identity shows how the two reviews differ. The release's review calls it
    // "Development signing" whatever the keychain says, while the test build's review reports that
    // the identity itself is missing.
    input.signingIdentityKeychain = KeychainVerdict::lacks;
    const ReleasePreFlightItem local
        = itemWithID(ReleaseReviewBuilder::localTestCheck(input, std::nullopt), ReleaseReviewBuilder::signingItem);
    EXPECT_EQ(local.status, ReleasePreFlightStatus::warning);
    EXPECT_EQ(local.headline, QStringLiteral("Signing identity not in Keychain"));
    EXPECT_EQ(local.explanation,
        QStringLiteral("“") + development + QStringLiteral("” is chosen, but your keychain no longer holds it."));
    EXPECT_EQ(local.consequence, QStringLiteral("The test build keeps the signature Xcode's archive gave it."));
    input.signingIdentityKeychain = KeychainVerdict::checking;
    EXPECT_EQ(itemWithID(ReleaseReviewBuilder::localTestCheck(input, std::nullopt), ReleaseReviewBuilder::signingItem)
                  .headline,
        QStringLiteral("Checking Keychain for the signing identity"));
    // Once the keychain holds it, the same development identity is enough for a ready row in the
    // test build's review, although a release signed with it gets a warning.
    input.signingIdentityKeychain = KeychainVerdict::holds;
    EXPECT_EQ(
        itemWithID(ReleaseReviewBuilder::localTestCheck(input, std::nullopt), ReleaseReviewBuilder::signingItem).status,
        ReleasePreFlightStatus::ready);
}

TEST(ReleaseReviewBuilder, VersionNotesAndDiskImageFindings)
{
    ReleaseReviewInput input = plainApp();
    // The verdict is written by hand, so its texts need not fit the version. The test shows that
    // the row takes its status, headline and recommended build from the verdict and works out
    // nothing of its own.
    input.versionVerdict.kind = ReleaseVersionVerdict::Kind::buildIgnored;
    input.versionVerdict.validation.severity = VersionValidation::Severity::blocker;
    input.versionVerdict.validation.title = QStringLiteral("Build already shipped");
    input.versionVerdict.validation.message = QStringLiteral("Use build 13.");
    input.versionVerdict.validation.recommendedBuild = 13;
    // The default heading with blanks added in front and behind. The notes row still calls the
    // notes empty, so white space around the heading must not make it count as content.
    input.releaseNotesText = QStringLiteral("  # What's New \n\n");
    // Existence and readability are separate flags, and existence is looked at first. With both
    // false the row says "not found"; once the first is true and the second still false, it says
    // "can't be read".
    input.customBackgroundExists = false;
    input.customBackgroundReadable = false;
    input.profile.dmgDesign.backgroundPath = QStringLiteral("/art/gone.png");
    const ReleasePreFlightCheck check = ReleaseReviewBuilder::releaseCheck(input);
    const ReleasePreFlightItem version = itemWithID(check, ReleaseReviewBuilder::versionItem);
    EXPECT_EQ(version.status, ReleasePreFlightStatus::blocker);
    EXPECT_EQ(version.headline, QStringLiteral("Build already shipped"));
    EXPECT_EQ(version.recommendedBuild, 13);
    EXPECT_EQ(itemWithID(check, ReleaseReviewBuilder::notesItem).headline, QStringLiteral("Release notes are empty"));
    const ReleasePreFlightItem missing = itemWithID(check, ReleaseReviewBuilder::diskImageItem);
    EXPECT_EQ(missing.headline, QStringLiteral("DMG background picture not found"));
    EXPECT_EQ(missing.explanation,
        QStringLiteral("“/art/gone.png” doesn't exist. Choose the picture again in the DMG step."));
    // A file that is there but is no picture is not called missing.
    input.customBackgroundExists = true;
    const ReleasePreFlightItem unreadable
        = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::diskImageItem);
    EXPECT_EQ(unreadable.status, ReleasePreFlightStatus::warning);
    EXPECT_EQ(unreadable.headline, QStringLiteral("DMG background picture can't be read"));
    EXPECT_EQ(unreadable.explanation,
        QStringLiteral("“/art/gone.png” can't be read as a picture. Choose a PNG, JPEG, or TIFF image in the DMG "
                       "step."));

    // A version of blanks counts as none. The blocking verdict from above is still in the input,
    // and yet the row says that no version is set, so the missing version is looked at before the
    // verdict.
    input.targetVersion = QStringLiteral("  ");
    EXPECT_EQ(itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::versionItem).headline,
        QStringLiteral("No version set"));
}

// The version row says what the version verdict says, a release in the app's history that the target version
// repeats or goes below included, also when the build check passes it (a higher build): a warning, in the release's
// review as in a test build's, since a second build of a version ships. It calls the version new only when it is
// newer than every record.
TEST(ReleaseReviewBuilder, TheVersionRowNamesARecordedReleaseItRepeats)
{
    // The name is a parameter because the records mix names. "orbit" counts for the app Orbit in
    // spite of its case, as the 1.1 case finds build 3 under it. "Old Orbit" doesn't count, or its
    // 3.0 would make 1.2.0 look like a step back.
    const auto recorded = [](const QString &appName, const QString &version, const QString &build) {
        ReleaseManifest release;
        release.appName = appName;
        release.version = version;
        release.buildNumber = build;
        return release;
    };
    ReleaseReviewInput input = plainApp();
    // Newest first, as the store records them; a record of another name (the app was renamed) doesn't count.
    input.profile.setReleases({recorded(QStringLiteral("Orbit"), QStringLiteral("1.1.1"), QStringLiteral("4")),
        recorded(QStringLiteral("orbit"), QStringLiteral("1.1.0"), QStringLiteral("3")),
        recorded(QStringLiteral("Old Orbit"), QStringLiteral("3.0"), QStringLiteral("1"))});
    // The project stands at build 3 and the target build is 12, so the build check passes in every
    // case and what the row reports comes from the release history alone.
    VersionInfo project;
    project.currentVersion = QStringLiteral("1.0.0");
    project.currentBuild = 3;
    // The counted history is 1.1.1 (build 4) and 1.1.0 (build 3). 1.1.1 repeats the newest record.
    // 1.1 equals 1.1.0, so the headline shows the version as typed and the explanation the one
    // recorded. 1.0.9 lies below 1.1.1 and warns, and 1.2.0 lies above both and is ready. The
    // GitHub switch only makes the consequence of a repeated version longer.
    const struct
    {
        QString version;
        bool gitHub;
        ReleasePreFlightStatus status;
        QString headline;
        QString explanation;
        std::optional<QString> consequence;
    } cases[] = {
        {QStringLiteral("1.1.1"), false, ReleasePreFlightStatus::warning,
            QStringLiteral("Version 1.1.1 was released before"),
            QStringLiteral("v1.1.1 (build 4) is in this app's release history. This release ships as another build of "
                           "v1.1.1; raise the version if it is a new release."),
            QStringLiteral("Two releases would carry v1.1.1.")},
        {QStringLiteral("1.1.1"), true, ReleasePreFlightStatus::warning,
            QStringLiteral("Version 1.1.1 was released before"),
            QStringLiteral("v1.1.1 (build 4) is in this app's release history. This release ships as another build of "
                           "v1.1.1; raise the version if it is a new release."),
            QStringLiteral("Two releases would carry v1.1.1, and GitHub's release v1.1.1 would get this build's disk "
                           "image in place of the one there.")},
        // The same version by the program's comparison.
        {QStringLiteral("1.1"), false, ReleasePreFlightStatus::warning,
            QStringLiteral("Version 1.1 was released before"),
            QStringLiteral("v1.1.0 (build 3) is in this app's release history. This release ships as another build of "
                           "v1.1.0; raise the version if it is a new release."),
            QStringLiteral("Two releases would carry v1.1.")},
        {QStringLiteral("1.0.9"), false, ReleasePreFlightStatus::warning,
            QStringLiteral("Version 1.0.9 is lower than a recorded release"),
            QStringLiteral("v1.1.1 (build 4) is in this app's release history. This release ships, but users would "
                           "see an older version string; raise the version above v1.1.1 to avoid that."),
            std::nullopt},
        {QStringLiteral("1.2.0"), false, ReleasePreFlightStatus::ready, QStringLiteral("Version 1.2.0 (build 12)"),
            QStringLiteral("Newer than every release recorded for this app."), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        input.targetVersion = c.version;
        input.profile.githubRelease.enabled = c.gitHub;
        // The builder words the verdict and doesn't compute it, so it has to be made anew for each
        // case, from the same version and build that the input carries. Otherwise the row would
        // name one version and judge another.
        input.versionVerdict = ReleaseVersionVerdict::of(
            project, ReleaseVersionVerdict::recordedReleases(input.profile), c.version, input.targetBuild);
        const ReleasePreFlightItem version
            = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::versionItem);
        EXPECT_EQ(version.status, c.status);
        EXPECT_EQ(version.step, StudioStep::releaseNotes);
        EXPECT_EQ(version.headline, c.headline);
        EXPECT_EQ(version.explanation, c.explanation);
        EXPECT_EQ(version.consequence, c.consequence);
        // The same input goes through the test build's review, which has to name the version in
        // the same words.
        const ReleasePreFlightItem local
            = itemWithID(ReleaseReviewBuilder::localTestCheck(input, std::nullopt), ReleaseReviewBuilder::versionItem);
        EXPECT_EQ(
            local.status, c.status == ReleasePreFlightStatus::warning ? ReleasePreFlightStatus::warning : c.status);
        EXPECT_EQ(local.headline, c.headline);
    }

    // A build installed copies would ignore blocks the test build too.
    input.targetVersion = QStringLiteral("1.1.1");
    // The version is again one that the history holds, so two findings compete for the row. The
    // build that would be ignored wins over the repeated version, and the row blocks with build 5
    // recommended.
    input.versionVerdict = {ReleaseVersionVerdict::Kind::buildIgnored,
        {VersionValidation::Severity::blocker, QStringLiteral("Sparkle Update Will Be Ignored"),
            QStringLiteral("Set build to at least 5."), 5, std::nullopt}};
    for (const ReleasePreFlightCheck &check :
        {ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::localTestCheck(input, std::nullopt)}) {
        const ReleasePreFlightItem version = itemWithID(check, ReleaseReviewBuilder::versionItem);
        EXPECT_EQ(version.status, ReleasePreFlightStatus::blocker);
        EXPECT_EQ(version.recommendedBuild, 5);
    }

    // An empty history and a verdict without findings leave the row ready. Its text changes,
    // though: with no record there is nothing that the version could be newer than.
    input.profile.setReleases({});
    input.versionVerdict = {};
    EXPECT_EQ(itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::versionItem).explanation,
        QStringLiteral("No release is recorded for this app yet."));
}

// A refused app name or website path is the website row's blocker, at the step that shows the value (Build Setup
// shows the app's name, Distribution its website paths); the update feed's check, which meets the same refusal,
// is no blocker of its own that leads to the Updates step.
TEST(ReleaseReviewBuilder, ARefusedValueLeadsToTheStepThatShowsIt)
{
    // Each case spoils one value and leaves the other usable, so the expected step can be tied to
    // it: the app name leads to the step with the project and scheme, the downloads folder to the
    // step with the website settings.
    const struct
    {
        const char *what;
        QString appName;
        QString downloads;
        StudioStep step;
    } cases[] = {
        {"an app name with a slash", QStringLiteral("AC/DC"), QStringLiteral("downloads"), StudioStep::xcodeScheme},
        {"downloads in git's folder", QStringLiteral("Orbit"), QStringLiteral(".git/objects"),
            StudioStep::githubRelease},
        {"an absolute downloads folder", QStringLiteral("Orbit"), QStringLiteral("/tmp"), StudioStep::githubRelease},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ReleaseReviewInput input = publishedApp();
        input.profile.appName = c.appName;
        input.profile.webDeploy.downloadsRelativePath = c.downloads;
        // The second argument says that there is a folder to write into. The sentence is taken
        // from the builder because this test is about where it leads; the wording is compared in
        // the test of what the website can't take.
        const std::optional<QString> refusal = ReleaseReviewBuilder::websitePathRefusal(input.profile, true);
        // Fatal, because the optional is dereferenced further down, which is undefined without a
        // value.
        ASSERT_TRUE(refusal.has_value());
        // The feed's check threw the same sentence.
        input.findings.feed = ReleaseReviewFindings::Feed {refusal, std::nullopt};
        const ReleasePreFlightCheck check = ReleaseReviewBuilder::releaseCheck(input);
        // One blocker, although two checks met the refusal: the website row keeps it and the
        // updates row is skipped. The assertion is fatal because first() needs a list that isn't
        // empty.
        ASSERT_EQ(check.blockers().size(), 1);
        EXPECT_EQ(check.blockers().first().id, ReleaseReviewBuilder::websiteItem);
        EXPECT_EQ(check.blockers().first().step, c.step);
        EXPECT_EQ(check.blockers().first().explanation, *refusal);
        const ReleasePreFlightItem updates = itemWithID(check, ReleaseReviewBuilder::updatesItem);
        EXPECT_EQ(updates.status, ReleasePreFlightStatus::skipped);
        EXPECT_EQ(updates.headline, QStringLiteral("Update feed not checked"));

        // No folder to write into, nothing refused; a folder found for an app without one set refuses the same.
        EXPECT_FALSE(ReleaseReviewBuilder::websitePathRefusal(input.profile, false));
        // With the set folder cleared the answer stays the same. The refusal depends on the app's
        // name, the downloads setting and the flag, and not on how the folder came to be known.
        input.profile.webDeploy.websiteRepoPath.clear();
        EXPECT_EQ(ReleaseReviewBuilder::websitePathRefusal(input.profile, true), refusal);
    }
    // The unchanged app has a usable name and downloads setting, so it is refused nothing even
    // with a folder to write into.
    EXPECT_FALSE(ReleaseReviewBuilder::websitePathRefusal(publishedApp().profile, true));
}

TEST(ReleaseReviewBuilder, UpdateFeedFindings)
{
    ReleaseReviewInput input = publishedApp();
    // No finding of the feed is there yet, so the row can only speak of the settings and says "set
    // up". After a passed check it says "checked"; both are ready.
    EXPECT_EQ(itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::updatesItem).headline,
        QStringLiteral("Sparkle updates set up"));

    // The finding carries a failure sentence, here none, and the lowest build the feed takes. The
    // target build is 12 and 12 is less than 13, so the row blocks and recommends 13.
    input.findings.feed = ReleaseReviewFindings::Feed {std::nullopt, 13};
    ReleasePreFlightItem updates
        = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::updatesItem);
    EXPECT_EQ(updates.status, ReleasePreFlightStatus::blocker);
    EXPECT_EQ(updates.explanation,
        QStringLiteral("Build 12 has already been published or is too low. Use build 13 or higher."));
    EXPECT_EQ(updates.recommendedBuild, 13);

    // The finding stays and only the target build moves. 13 is not less than 13, so the lowest
    // accepted build itself passes, and the row turns ready without another look at the feed.
    input.targetBuild = 13;
    updates = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::updatesItem);
    EXPECT_EQ(updates.status, ReleasePreFlightStatus::ready);
    EXPECT_EQ(updates.headline, QStringLiteral("Update feed checked"));

    // A failure sentence blocks even with build 13, which has just passed, and the row shows the
    // sentence unchanged.
    input.findings.feed = ReleaseReviewFindings::Feed {
        QStringLiteral("The published update feed is unavailable (404). Restore it before releasing."), std::nullopt};
    updates = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::updatesItem);
    EXPECT_EQ(updates.status, ReleasePreFlightStatus::blocker);
    EXPECT_EQ(updates.explanation,
        QStringLiteral("The published update feed is unavailable (404). Restore it before releasing."));

    // Publishing to the website is still on but the app has no updates set up. Nothing stops such
    // a release, so with the finding cleared the row is a warning.
    input.isSparkleConfigured = false;
    input.findings.feed.reset();
    EXPECT_EQ(itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::updatesItem).status,
        ReleasePreFlightStatus::warning);
}

// A feed the release publishes at the placeholder address, or at another than the app carries (what the feed's answer
// refuses), blocks at the update feed's row from the settings alone, whatever the feed's check said (it asks nothing of
// the placeholder), with a feed path of the app's or without, pushed or written in place; the row leads to the
// Distribution step's Live Site URL field, where the address is set. A feed published without a feed path of the app's
// is said to go out unchecked, at its address, never "not set up"; a release that publishes no feed says so.
TEST(ReleaseReviewBuilder, AFeedOnThePlaceholderAddressBlocksFromTheSettings)
{
    ReleaseReviewInput input = publishedApp();
    input.profile.sparkle.downloadURLPattern = kDefaultDownloadURLPattern;
    // The validator's own sentence is used, so the text expected here follows the one the release
    // gives. The pattern has to be on the placeholder before this call, because the result is
    // dereferenced at once.
    const QString sentence = *ReleaseFeedValidator::placeholderFeedRefusal(input.profile);
    input.feed.refusal = ReleaseFeed::Refusal::placeholderAddress;
    input.feed.refusalSentence = sentence;
    // Holds the input by reference and builds the whole check at each call, so every change made
    // to the input further down takes effect without being passed along.
    const auto updatesRow
        = [&input] { return itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::updatesItem); };
    // Besides the texts, the step and the control are compared: this row leads to the field where
    // the address is entered, unlike the other updates rows, which lead to the Sparkle step.
    const auto expectBlocked = [&](const QString &headline, const QString &explanation, const QString &consequence) {
        const ReleasePreFlightItem updates = updatesRow();
        EXPECT_EQ(updates.status, ReleasePreFlightStatus::blocker);
        EXPECT_EQ(updates.step, StudioStep::githubRelease);
        EXPECT_EQ(updates.stepTitle, QStringLiteral("Distribute"));
        EXPECT_EQ(updates.control, ReleaseReviewBuilder::liveSiteURLControl);
        EXPECT_EQ(updates.headline, headline);
        EXPECT_EQ(updates.explanation, explanation);
        EXPECT_EQ(updates.consequence, consequence);
    };
    const QString noAddress
        = QStringLiteral("The release stops before building until the feed has your site's address.");
    // Three states of the feed's check: not run, stopped by the same refusal, and failed on the
    // network. The row has to give the sentence of the settings in all of them, since a lookup at
    // the placeholder address can only fail because of that address.
    for (const std::optional<QString> &said : {std::optional<QString>(), std::optional<QString>(sentence),
             std::optional<QString>(QStringLiteral("The live update feed at https://example.com/downloads/appcast.xml "
                                                   "could not be reached (Host example.com not found). Retry before "
                                                   "releasing."))}) {
        // No sentence means that the check has not run, so the finding itself is left empty. A
        // finding without a sentence would stand for a check that ran and met no failure.
        input.findings.feed = said ? std::optional(ReleaseReviewFindings::Feed {said, std::nullopt}) : std::nullopt;
        expectBlocked(QStringLiteral("Update feed address not set"), sentence, noAddress);
    }
    input.findings.feed.reset();
    // Written in place, and a folder found in the output folder with no feed path of the app's (an app
    // whose updater is integrated): the same.
    input.profile.webDeploy.gitCommitAndPush = false;
    expectBlocked(QStringLiteral("Update feed address not set"), sentence, noAddress);
    input.profile.webDeploy.gitCommitAndPush = true;
    // From here the folder is a found one and not a set one. The setting and its existence flag
    // are cleared, the found folder is named, and the feed's folder follows it. They have to
    // change together, as the builder takes each of them as given.
    input.profile.webDeploy.websiteRepoPath.clear();
    input.websiteFolderExists = false;
    input.foundWebsiteFolder = QStringLiteral("/output/website");
    input.feed.websiteFolder = input.foundWebsiteFolder;
    input.profile.sparkle.appcastPath.clear();
    // Goes with the empty feed path: the app itself has no feed configured, and yet the release
    // would write one into the found folder. The refusal therefore has to block just the same.
    input.feed.isConfigured = false;
    expectBlocked(QStringLiteral("Update feed address not set"), sentence, noAddress);
    // The checks before it: a folder git can't publish from.
    input.websiteFolderIsRepositoryRoot = false;
    // A folder that is no repository root is the website row's blocker, so the updates row steps
    // back and says that the feed was not checked. The flag is restored right after, to leave the
    // address as the only question again.
    EXPECT_EQ(updatesRow().headline, QStringLiteral("Update feed not checked"));
    input.websiteFolderIsRepositoryRoot = true;

    // A site address set: published at it, unchecked without a feed path.
    input.feed.refusal.reset();
    input.feed.address = QUrl(QStringLiteral("https://orbit.dev/downloads/appcast.xml"));
    ReleasePreFlightItem updates = updatesRow();
    EXPECT_EQ(updates.status, ReleasePreFlightStatus::warning);
    EXPECT_EQ(updates.step, StudioStep::sparkle);
    // An ordinary updates row points at its step and at no single field, so the control named for
    // the address blocker must not linger.
    EXPECT_EQ(updates.control, QString());
    EXPECT_EQ(updates.headline, QStringLiteral("Update feed published unchecked"));
    EXPECT_EQ(updates.explanation,
        QStringLiteral("The release adds its item to the update feed at https://orbit.dev/downloads/appcast.xml "
                       "without checking the build against it. Set the Appcast XML Output Path in Sparkle Updates to "
                       "check it before building."));
    // Written into the folder and not pushed, as the website row says, the item reaches no public feed.
    input.profile.webDeploy.gitCommitAndPush = false;
    updates = updatesRow();
    EXPECT_EQ(updates.status, ReleasePreFlightStatus::warning);
    EXPECT_EQ(updates.headline, QStringLiteral("Update feed written unchecked"));
    EXPECT_EQ(updates.explanation,
        QStringLiteral("The release adds its item to the update feed in the website folder without checking the build "
                       "against it, and leaves it uncommitted: installed copies are told of the release once you "
                       "publish the folder. Set the Appcast XML Output Path in Sparkle Updates to check it before "
                       "building."));
    const ReleasePreFlightItem website
        = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::websiteItem);
    EXPECT_EQ(website.headline, QStringLiteral("Website publishing is off"));
    EXPECT_TRUE(website.explanation.endsWith(QStringLiteral("not committed or pushed.")))
        << website.explanation.toStdString();
    input.profile.webDeploy.gitCommitAndPush = true;
    // No folder, no feed path: no feed at all.
    input.feed = ReleaseFeed();
    input.foundWebsiteFolder.reset();
    EXPECT_EQ(updatesRow().headline, QStringLiteral("Sparkle updates not set up"));

    // With a feed path, an app that carries another address than the site gives.
    input = publishedApp();
    // The two addresses differ in their host alone. The sentence comes from the resolver, and the
    // row has to repeat it and lead to the same field as the placeholder's blocker, with a
    // consequence of its own.
    const QString differs
        = SparkleAutoResolver::appFeedAddressDiffersSentence(QStringLiteral("https://orbit.dev/downloads/appcast.xml"),
            QStringLiteral("https://moved.dev/downloads/appcast.xml"));
    input.feed.refusal = ReleaseFeed::Refusal::differsFromApp;
    input.feed.refusalSentence = differs;
    expectBlocked(QStringLiteral("Update feed address differs"), differs,
        QStringLiteral("The release stops before building until the app and the website name one feed address."));
}

TEST(ReleaseReviewBuilder, WebsiteFindingsAndSkippingWebsitePublishing)
{
    ReleaseReviewInput input = publishedApp();
    // The folder is still named in the settings and no other was found to take its place. That
    // blocks, whereas an app without any website folder is merely skipped.
    input.websiteFolderExists = false;
    EXPECT_EQ(itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::websiteItem).status,
        ReleasePreFlightStatus::blocker);

    input = publishedApp();
    // The sentence in the finding is what blocks here. The folder exists and all settings are in
    // order, so the row would be ready without it.
    input.findings.website = ReleaseReviewFindings::Website {QStringLiteral("main"),
        QStringLiteral("Website repository has no origin remote. Configure one before shipping."), 0, std::nullopt};
    ReleasePreFlightItem website
        = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::websiteItem);
    EXPECT_EQ(website.status, ReleasePreFlightStatus::blocker);
    EXPECT_EQ(
        website.explanation, QStringLiteral("Website repository has no origin remote. Configure one before shipping."));

    // The blocking finding is still in the input. Skipping has to silence it, and it takes the
    // updates row along, since the feed is published together with the website.
    input.websitePublishingSkipped = true;
    const ReleasePreFlightCheck skipped = ReleaseReviewBuilder::releaseCheck(input);
    EXPECT_EQ(itemWithID(skipped, ReleaseReviewBuilder::websiteItem).status, ReleasePreFlightStatus::skipped);
    EXPECT_EQ(itemWithID(skipped, ReleaseReviewBuilder::updatesItem).status, ReleasePreFlightStatus::skipped);
    EXPECT_FALSE(skipped.hasBlockers());

    input = publishedApp();
    // A finding without a sentence doesn't block, and the figures for local changes don't either,
    // as they stay on this Mac. The headline names the branch that the finding gives.
    input.findings.website = ReleaseReviewFindings::Website {QStringLiteral("gh-pages"), std::nullopt, 2, 1};
    website = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::websiteItem);
    EXPECT_EQ(website.status, ReleasePreFlightStatus::ready);
    EXPECT_EQ(website.headline, QStringLiteral("Publishing to origin/gh-pages"));

    // The finding is unchanged and only the switch is off. The row can't stay ready, because files
    // written without a commit and a push don't reach the public site.
    input.profile.webDeploy.gitCommitAndPush = false;
    EXPECT_EQ(itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::websiteItem).status,
        ReleasePreFlightStatus::warning);
}

// The website row says where the release's files go: the folder set in Distribution, or, with none set or nothing at
// the one set, the one the release finds in the app's output folder, named, with the same rules (publishing on or
// off, the path and address refusals, the review's read of the folder's publishing branch, which the release is
// published from a clone of); "No website repository" only when there is none and there never was one, and a folder
// the app's earlier releases found in its output folder and is gone is not found. A read the review made of another
// found folder is of an earlier setting.
TEST(ReleaseReviewBuilder, TheWebsiteRowSaysWhereTheReleaseGoes)
{
    const QString found = QStringLiteral("/out/website");
    // Put in front of the explanation whenever the folder in use was found and not set, so that
    // the user learns which folder it is. It ends in a space because another sentence follows it.
    const QString named = QStringLiteral("Website repository found in the app's output folder: /out/website. ");
    // The consequence of the cases where a folder is there but can't be used. When nothing is
    // there at all, the row has another consequence, as skipping the website would not bring the
    // folder back.
    const QString notPublished = QStringLiteral(
        "The release can't be published until this is fixed, or until you skip website publishing for this release.");
    const QString branchMissing = QStringLiteral("Publishing branch 'origin/gh-pages' was not found. Push that branch "
                                                 "in your Git client, or choose a published branch in Publishing "
                                                 "details.");
    using Read = ReleaseReviewFindings::Website;
    // What a review read of a folder. One number fills both figures for local changes: 0 for a
    // folder without any, 2 for one with edits and commits. The folder goes in too, because the
    // row uses a read only when it was made of the folder now in use.
    const auto read = [](qint64 changed, const QString &folder, std::optional<QString> blocker = std::nullopt) {
        return Read {QStringLiteral("gh-pages"), std::move(blocker), changed, changed, folder};
    };
    // The defaults describe a pushed repository root with a usable name and address, so a case
    // names only what is different about it. Status, headline and explanation have no default, as
    // each case has to state them. Designated initializers must follow the order of declaration,
    // so a new field has to go where the cases can name it in turn.
    const struct
    {
        const char *what;
        QString setFolder = {};
        bool setFolderExists = true;
        std::optional<QString> foundFolder = std::nullopt;
        bool push = true;
        std::optional<Read> read = std::nullopt;
        QString appName = QStringLiteral("Orbit");
        bool repositoryRoot = true;
        std::optional<QString> addressRefusal = std::nullopt;
        // None set, and the folder the app's earlier releases found in its output folder is there no more.
        bool lost = false;
        ReleasePreFlightStatus status;
        QString headline;
        QString explanation;
        std::optional<QString> consequence = std::nullopt;
        StudioStep step = StudioStep::githubRelease;
    } cases[] = {
        {.what = "a folder set, pushed",
            .setFolder = QStringLiteral("/site"),
            .read = read(0, QStringLiteral("/site")),
            .status = ReleasePreFlightStatus::ready,
            .headline = QStringLiteral("Publishing to origin/gh-pages"),
            .explanation = QStringLiteral("The website repository is ready to publish.")},
        {.what = "a folder found, pushed, before the review",
            .foundFolder = found,
            .status = ReleasePreFlightStatus::ready,
            .headline = QStringLiteral("Website repository found"),
            .explanation = named + QStringLiteral("The publishing branch is checked when you review the release.")},
        {.what = "a folder found, pushed, read",
            .foundFolder = found,
            .read = read(0, found),
            .status = ReleasePreFlightStatus::ready,
            .headline = QStringLiteral("Publishing to origin/gh-pages"),
            .explanation = named + QStringLiteral("The website repository is ready to publish.")},
        {.what = "a folder found, pushed, with edits and commits of its own",
            .foundFolder = found,
            .read = read(2, found),
            .status = ReleasePreFlightStatus::ready,
            .headline = QStringLiteral("Publishing to origin/gh-pages"),
            .explanation = named + QStringLiteral("Local website edits and unpublished commits stay on this Mac.")},
        {.what = "a folder found, pushed, read when another was found",
            .foundFolder = found,
            .read = read(0, QStringLiteral("/out/orbit-website"), branchMissing),
            .status = ReleasePreFlightStatus::ready,
            .headline = QStringLiteral("Website repository found"),
            .explanation = named + QStringLiteral("The publishing branch is checked when you review the release.")},
        {.what = "a folder found, pushed, its publishing branch not on the origin",
            .foundFolder = found,
            .read = read(0, found, branchMissing),
            .status = ReleasePreFlightStatus::blocker,
            .headline = QStringLiteral("Website repository not ready"),
            .explanation = named + branchMissing,
            .consequence = notPublished},
        {.what = "the folder set gone, one found, read",
            .setFolder = QStringLiteral("/gone"),
            .setFolderExists = false,
            .foundFolder = found,
            .read = read(0, found),
            .status = ReleasePreFlightStatus::ready,
            .headline = QStringLiteral("Publishing to origin/gh-pages"),
            .explanation = named + QStringLiteral("The website repository is ready to publish.")},
        {.what = "the folder set gone, none found",
            .setFolder = QStringLiteral("/gone"),
            .setFolderExists = false,
            .status = ReleasePreFlightStatus::blocker,
            .headline = QStringLiteral("Website repository not found"),
            .explanation
            = QStringLiteral("Nothing exists at /gone. Choose its folder in Distribution, or create a new one."),
            .consequence = QStringLiteral("The release can't be published to the website.")},
        {.what = "none set, the one found for earlier releases gone",
            .lost = true,
            .status = ReleasePreFlightStatus::warning,
            .headline = QStringLiteral("Website folder not found"),
            .explanation = QStringLiteral("The website folder of the app's earlier releases is no longer in its "
                                          "output folder. Choose it in Distribution, or create a new one."),
            .consequence = QStringLiteral(
                "The disk image is built on this Mac; the website and its update feed keep the previous release.")},
        {.what = "a folder found, pushed, no repository root",
            .foundFolder = found,
            .repositoryRoot = false,
            .status = ReleasePreFlightStatus::blocker,
            .headline = QStringLiteral("Website repository not ready"),
            .explanation
            = named + QStringLiteral("The website folder must be the root of a Git repository before shipping."),
            .consequence = notPublished},
        {.what = "a folder found, written in place",
            .foundFolder = found,
            .push = false,
            .repositoryRoot = false,
            .status = ReleasePreFlightStatus::warning,
            .headline = QStringLiteral("Website publishing is off"),
            .explanation = named + QStringLiteral("The release files are written there but not committed or pushed."),
            .consequence = QStringLiteral("The public site keeps offering the previous release.")},
        {.what = "a folder found, written in place, an app name it can't take",
            .foundFolder = found,
            .push = false,
            .appName = QStringLiteral("AC/DC"),
            .status = ReleasePreFlightStatus::blocker,
            .headline = QStringLiteral("Website repository not ready"),
            .explanation
            = named + QStringLiteral("The app name 'AC/DC' can't be used as a file name in the website repository."),
            .consequence = notPublished,
            .step = StudioStep::xcodeScheme},
        {.what = "a folder found, pushed, no public address",
            .foundFolder = found,
            .addressRefusal = SparkleAutoResolver::noPublicAppcastSentence,
            .status = ReleasePreFlightStatus::blocker,
            .headline = QStringLiteral("Website repository not ready"),
            .explanation = named + SparkleAutoResolver::noPublicAppcastSentence,
            .consequence = notPublished},
        {.what = "none set or found",
            .read = read(0, found, branchMissing),
            .status = ReleasePreFlightStatus::skipped,
            .headline = QStringLiteral("No website repository"),
            .explanation = QStringLiteral("The disk image is built on this Mac. Link a website repository in "
                                          "Distribution to publish releases.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ReleaseReviewInput input = publishedApp();
        input.profile.appName = c.appName;
        input.profile.webDeploy.websiteRepoPath = c.setFolder;
        input.profile.webDeploy.gitCommitAndPush = c.push;
        input.profile.webDeploy.gitBranch = QStringLiteral("gh-pages");
        // The flag needs both halves. Cases without a set folder leave setFolderExists at its
        // default of true, and that alone would claim that a folder which was never set exists.
        input.websiteFolderExists = !c.setFolder.isEmpty() && c.setFolderExists;
        input.foundWebsiteFolder = c.foundFolder;
        // Being a repository root matters only for pushing. The case that writes in place has this
        // false too, and still expects the warning that publishing is off and not the blocker.
        input.websiteFolderIsRepositoryRoot = c.repositoryRoot;
        input.websiteFolderLost = c.lost;
        // The feed stays that of the published app unless the case refuses the address. The
        // website row takes the refusal from here, although the feed has a row of its own.
        input.feed = feedRefused(input.feed, c.addressRefusal);
        // Some cases give a read that must be ignored. One of "/out/orbit-website" holds a blocker
        // while "/out/website" is in use, and the row still says that the branch is yet to be
        // checked. With no folder at all the same blocker must not show either.
        input.findings.website = c.read;
        const ReleasePreFlightItem website
            = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::websiteItem);
        EXPECT_EQ(website.status, c.status);
        EXPECT_EQ(website.headline, c.headline);
        EXPECT_EQ(website.explanation, c.explanation);
        // Compared as optionals, so a ready or skipped case that leaves the consequence out also
        // demands that the row has none.
        EXPECT_EQ(website.consequence, c.consequence);
        EXPECT_EQ(website.step, c.step);
    }
}

// An app name or a downloads setting the release's files can't be written under (git's folder under any name git
// takes for it, named as the setting was written; a name no folder can take; one the public address would read as
// another folder), or a website configuration without a public feed address,
// blocks the website row with the later stage's own sentence, whether the files are pushed or written into the
// folder in place; skipping website publishing for the release lifts it.
TEST(ReleaseReviewBuilder, WhatTheWebsiteCantTakeBlocksTheWebsiteRow)
{
    // Each case fills in the text of its own downloads field, blanks and odd characters included.
    // The user thereby sees the setting as it was typed and can find it again.
    const QString gitSentence
        = QStringLiteral("The website path '%1' must stay out of the website repository's .git folder.");
    // An empty downloads field stands for the default folder, which leaves the app name as the
    // only thing to refuse. The cases vary `push` because the refusals concern where files are
    // written, and that happens with and without a push.
    const struct
    {
        const char *what;
        QString appName;
        QString downloads;
        bool push;
        QString explanation;
        // What the resolver said of the website configuration.
        std::optional<QString> addressRefusal = std::nullopt;
    } cases[] = {
        {"an app name with a slash, pushed", QStringLiteral("AC/DC"), QString(), true,
            QStringLiteral("The app name 'AC/DC' can't be used as a file name in the website repository.")},
        {"downloads in git's refs, in place", QStringLiteral("Orbit"), QStringLiteral(".git/refs/heads"), false,
            gitSentence.arg(".git/refs/heads")},
        {"git's folder with a trailing dot, pushed", QStringLiteral("Orbit"), QStringLiteral(".git."), true,
            gitSentence.arg(".git.")},
        {"git's short name, pushed", QStringLiteral("Orbit"), QStringLiteral("GIT~1"), true, gitSentence.arg("GIT~1")},
        {"git's folder with a zero-width non-joiner, pushed", QStringLiteral("Orbit"), QStringLiteral(".g\u200Cit"),
            true, gitSentence.arg(QStringLiteral(".g\u200Cit"))},
        {"git's hooks behind a backslash, in place", QStringLiteral("Orbit"), QStringLiteral(".git\\hooks"), false,
            gitSentence.arg(".git\\hooks")},
        {"git's folder with a trailing space, in place", QStringLiteral("Orbit"), QStringLiteral("downloads/.git /x"),
            false, gitSentence.arg("downloads/.git /x")},
        {"a climb into git's folder, in place", QStringLiteral("Orbit"), QStringLiteral("downloads/../.git"), false,
            gitSentence.arg("downloads/../.git")},
        {"no public address, in place", QStringLiteral("Orbit"), QStringLiteral("my downloads"), false,
            QStringLiteral("Could not derive a valid public appcast URL from the website configuration."),
            QStringLiteral("Could not derive a valid public appcast URL from the website configuration.")},
        {"escaped dots the public address would read as a climb, pushed", QStringLiteral("Orbit"),
            QStringLiteral("%2E%2E"), true,
            QStringLiteral("The downloads folder '%2E%2E' would be published under another web address: name it "
                           "without '%', '#' or '?'.")},
        {"a downloads name no folder can take, in place", QStringLiteral("Orbit"), QString(256, QLatin1Char('d')),
            false,
            QStringLiteral("The website path '") + QString(256, QLatin1Char('d'))
                + QStringLiteral("' has a name longer than 255 bytes, the most a folder or file name can take.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ReleaseReviewInput input = publishedApp();
        input.profile.appName = c.appName;
        // The setting is given raw. "%2E%2E" is a harmless folder name on disk but reads as ".."
        // in a web address, where it would climb a folder. The name of 256 letters is one byte
        // over the limit of 255.
        input.profile.webDeploy.downloadsRelativePath = c.downloads;
        input.profile.webDeploy.gitCommitAndPush = c.push;
        // Only the case without a public address has a sentence here. In the others the feed's
        // address stays valid, so their blocker can come from the app name or the downloads
        // setting alone.
        input.feed = feedRefused(input.feed, c.addressRefusal);
        const ReleasePreFlightItem website
            = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::websiteItem);
        EXPECT_EQ(website.status, ReleasePreFlightStatus::blocker);
        // One headline for all of them: what exactly is wrong is left to the explanation, which is
        // the later stage's own sentence.
        EXPECT_EQ(website.headline, QStringLiteral("Website repository not ready"));
        EXPECT_EQ(website.explanation, c.explanation);

        input.websitePublishingSkipped = true;
        // Asks the whole check and not just the website row, so no other row may take the refusal
        // over once the website is skipped. Even "AC/DC" blocks nothing then.
        EXPECT_FALSE(ReleaseReviewBuilder::releaseCheck(input).hasBlockers());
    }
}

// An app name too long to name the run's disk image and notes files blocks the disk image row, by the pre-flight's
// rule: a release's notes end in ".md", a test build's in "-test.md", and are written through a copy named seven
// bytes longer, as is a release's image copied into the website. Skipping the website lifts nothing.
TEST(ReleaseReviewBuilder, AnAppNameTooLongForItsFilesBlocksTheDiskImageRow)
{
    // The limit of 255 bytes gives the lengths. A test build's notes add 8 bytes for "-test.md"
    // and 7 for the copy they are written through: 240 + 8 + 7 = 255. For a release, 244 + 7 = 251
    // leaves four bytes for the disk image's suffix, which is one more than ".md" needs and so
    // decides.
    const struct
    {
        const char *what;
        qsizetype length;
        bool localTest;
        std::optional<QString> explanation;
    } cases[] = {
        {"the longest name a release takes", 244, false, std::nullopt},
        {"one byte more", 245, false,
            QStringLiteral("The app name is too long to name its disk image and release notes files: it takes 245 "
                           "bytes, and at most 244 fit. Shorten the app name.")},
        {"the longest name a test build takes", 240, true, std::nullopt},
        {"one byte more for a test build", 241, true,
            QStringLiteral("The app name is too long to name its disk image and release notes files: it takes 241 "
                           "bytes, and at most 240 fit. Shorten the app name.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ReleaseReviewInput input = plainApp();
        // The limit counts bytes. A plain ASCII letter takes one, so the length of the string is
        // also its size in a file name.
        input.profile.appName = QString(c.length, QLatin1Char('O'));
        // Takes the website out of play, so a blocker that remains comes from files the run writes
        // in any case.
        input.websitePublishingSkipped = true;
        const ReleasePreFlightCheck check = c.localTest ? ReleaseReviewBuilder::localTestCheck(input, std::nullopt)
                                                        : ReleaseReviewBuilder::releaseCheck(input);
        const ReleasePreFlightItem image = itemWithID(check, ReleaseReviewBuilder::diskImageItem);
        // A missing explanation marks a length that fits. The pass has to end here, because the
        // expectations below dereference the explanation.
        if (!c.explanation) {
            EXPECT_EQ(image.status, ReleasePreFlightStatus::ready);
            continue;
        }
        EXPECT_EQ(image.status, ReleasePreFlightStatus::blocker);
        EXPECT_EQ(image.headline, QStringLiteral("App name too long for its files"));
        EXPECT_EQ(image.explanation, *c.explanation);
        EXPECT_TRUE(check.hasBlockers());
    }
}

// The GitHub release never stops the release; what the review found of the tool says whether it can work.
TEST(ReleaseReviewBuilder, GitHubReleaseFindings)
{
    using Readiness = GitHubReleaseEngine::Readiness;
    // The same ending returns in the two sentences that follow: the release goes on and ends
    // needing attention. That is why the rows which carry them are warnings.
    const QString failsWithoutRepository = QStringLiteral(
        "Without a repository the GitHub release fails. The rest of the release goes on, and the release ends "
        "needing attention: “GitHub publication failed”.");
    // The run still asks the tool and fails there, so the review says how the release will end.
    const QString failsUntilInstalled = QStringLiteral(
        "The GitHub release fails until GitHub CLI is installed. The rest of the release goes on, and the release "
        "ends needing attention: “GitHub publication failed”.");
    const QString failsUntilSignedIn = QStringLiteral(
        "The GitHub release fails until GitHub CLI is signed in. The rest of the release goes on, and the release "
        "ends needing attention: “GitHub publication failed”.");
    struct Case
    {
        const char *name;
        bool enabled;
        QString repository;
        std::optional<Readiness> found;
        ReleasePreFlightStatus status;
        QString headline;
        QString explanation;
        std::optional<QString> consequence;
    };
    // The cases with two things wrong show which is named first. A release that is off is skipped
    // even when the tool is signed out, and a missing repository is named before the signed-out
    // tool. A repository of blanks counts as missing.
    const QList<Case> cases {
        {"off, whatever the tool", false, QStringLiteral("orbit/app"), Readiness::signedOut,
            ReleasePreFlightStatus::skipped, QStringLiteral("GitHub release off"),
            QStringLiteral("This release is not mirrored to GitHub Releases."), std::nullopt},
        {"no repository comes first", true, QStringLiteral("  "), Readiness::signedOut, ReleasePreFlightStatus::warning,
            QStringLiteral("GitHub repository missing"),
            QStringLiteral("Enter the owner/name of the repository to publish the release to."),
            failsWithoutRepository},
        {"tool missing", true, QStringLiteral("orbit/app"), Readiness::notInstalled, ReleasePreFlightStatus::warning,
            QStringLiteral("GitHub CLI missing"),
            QStringLiteral("Install GitHub CLI (gh) to publish the release to orbit/app."), failsUntilInstalled},
        {"signed out", true, QStringLiteral("orbit/app"), Readiness::signedOut, ReleasePreFlightStatus::warning,
            QStringLiteral("GitHub CLI not signed in"),
            QStringLiteral("Sign in to GitHub CLI (gh) to publish the release to orbit/app."), failsUntilSignedIn},
        {"signed in", true, QStringLiteral("orbit/app"), Readiness::ready, ReleasePreFlightStatus::ready,
            QStringLiteral("Publishing to GitHub Releases"), QStringLiteral("orbit/app"), std::nullopt},
        // Before the review has asked (the sheet's first look), the settings alone are described.
        {"not asked yet", true, QStringLiteral("orbit/app"), std::nullopt, ReleasePreFlightStatus::ready,
            QStringLiteral("Publishing to GitHub Releases"), QStringLiteral("orbit/app"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The published app is used because it has no blocker of its own, which gives the last
        // expectation of the loop its meaning.
        ReleaseReviewInput input = publishedApp();
        input.profile.githubRelease.enabled = c.enabled;
        input.profile.githubRelease.repoOwnerAndName = c.repository;
        input.findings.gitHub = c.found;
        const ReleasePreFlightCheck check = ReleaseReviewBuilder::releaseCheck(input);
        const ReleasePreFlightItem gitHub = itemWithID(check, ReleaseReviewBuilder::gitHubItem);
        EXPECT_EQ(gitHub.status, c.status);
        // All states lead to one step, also those about the tool, which is installed and signed in
        // outside the app.
        EXPECT_EQ(gitHub.step, StudioStep::githubRelease);
        EXPECT_EQ(gitHub.headline, c.headline);
        EXPECT_EQ(gitHub.explanation, c.explanation);
        EXPECT_EQ(gitHub.consequence, c.consequence);
        // Holds for the warnings as well. A finding about GitHub that turned into a blocker in any
        // case would show here, since the rest of this app blocks nothing.
        EXPECT_FALSE(check.hasBlockers());
    }
}

// A stopped, failed or interrupted release of the version left it on GitHub: the GitHub row says what GitHub already
// holds and what this release does with it in each holding (a disk image is replaced only where GitHub has one, a
// release GitHub has stays a draft or public as it is, one GitHub was not asked about is asked for first), whatever
// else it finds; a note of another version says nothing of this one.
TEST(ReleaseReviewBuilder, TheGitHubRowSaysWhatAnUnfinishedReleaseLeftThere)
{
    using Readiness = GitHubReleaseEngine::Readiness;
    using RunEnd = UnfinishedGitHubRelease::RunEnd;
    // The explanations are put together from these pieces. This one is a whole sentence, while the
    // upload piece has no full stop, so that a case can end it, add that a disk image may be
    // replaced, or go on with what happens to the draft.
    const QString puts = QStringLiteral(" This release puts its disk image there, in place of the one GitHub has.");
    const QString uploads = QStringLiteral(" This release uploads its disk image to it");
    const QString staysDraft = QStringLiteral("; the release stays a draft until it is published on GitHub.");
    const QString has = QStringLiteral("GitHub already has v1.2.0");
    // The notes carry version 1.2.0 and build 11, and the release under review is 1.2.0 with build
    // 12. The version alone ties a note to the release, so an unfinished earlier build still
    // counts, while the note of 1.1.0 in the last case changes nothing.
    const struct
    {
        const char *name;
        // Version, build, what GitHub holds and how the run ended. The end is empty for a run that
        // was cut off when the program closed, and the text then says so in place of "stopped" or
        // "failed".
        UnfinishedGitHubRelease left;
        Readiness found;
        ReleasePreFlightStatus status;
        QString headline;
        QString explanation;
        // The settings ask for a draft: a release GitHub has is not made one.
        bool draft = false;
    } cases[] = {
        {"public after a stop, the settings asking for a draft",
            {QStringLiteral("1.2.0"), QStringLiteral("11"), GitHubReleaseHolding::published, RunEnd::stopped},
            Readiness::ready, ReleasePreFlightStatus::ready, has,
            QStringLiteral("orbit/app. The GitHub release v1.2.0 is already public, left by a release that was "
                           "stopped.")
                + puts,
            true},
        {"public without its disk image after a failure",
            {QStringLiteral("1.2.0"), QStringLiteral("11"), GitHubReleaseHolding::publishedWithoutDiskImage,
                RunEnd::failed},
            Readiness::ready, ReleasePreFlightStatus::ready, has,
            QStringLiteral("orbit/app. The GitHub release v1.2.0 is already public without its disk image, left by a "
                           "release that failed.")
                + uploads + QLatin1Char('.')},
        {"public, its disk image unchecked",
            {QStringLiteral("1.2.0"), QStringLiteral("11"), GitHubReleaseHolding::publishedUnchecked, RunEnd::failed},
            Readiness::ready, ReleasePreFlightStatus::ready, has,
            QStringLiteral("orbit/app. The GitHub release v1.2.0 is already public (whether it holds this build's disk "
                           "image could not be checked), left by a release that failed.")
                + uploads + QStringLiteral(", in place of any GitHub has.")},
        {"a draft with its disk image, the settings asking for a draft",
            {QStringLiteral("1.2.0"), QStringLiteral("11"), GitHubReleaseHolding::draft, RunEnd::stopped},
            Readiness::ready, ReleasePreFlightStatus::ready, has,
            QStringLiteral("orbit/app. The GitHub release v1.2.0 is saved as a draft (not public), left by a release "
                           "that was stopped. This release puts its disk image there, in place of the one GitHub has")
                + staysDraft,
            true},
        {"a draft without its disk image",
            {QStringLiteral("1.2.0"), QStringLiteral("11"), GitHubReleaseHolding::draftWithoutDiskImage,
                RunEnd::failed},
            Readiness::ready, ReleasePreFlightStatus::ready, has,
            QStringLiteral("orbit/app. The GitHub release v1.2.0 is saved as a draft (not public) without its disk "
                           "image, left by a release that failed.")
                + uploads + staysDraft},
        {"a draft, its disk image unchecked",
            {QStringLiteral("1.2.0"), QStringLiteral("11"), GitHubReleaseHolding::draftUnchecked, RunEnd::failed},
            Readiness::ready, ReleasePreFlightStatus::ready, has,
            QStringLiteral("orbit/app. The GitHub release v1.2.0 is saved as a draft (not public; whether it holds "
                           "this build's disk image could not be checked), left by a release that failed.")
                + uploads + QStringLiteral(", in place of any GitHub has") + staysDraft},
        {"maybe public after the program was closed, the settings asking for a draft",
            {QStringLiteral("1.2.0"), QStringLiteral("11"), GitHubReleaseHolding::unknown, std::nullopt},
            Readiness::ready, ReleasePreFlightStatus::ready, QStringLiteral("GitHub may already have v1.2.0"),
            QStringLiteral("orbit/app, as a draft. The GitHub release v1.2.0 may already be public (GitHub's answer "
                           "could not be checked), left by a release that was still running when Vellport was "
                           "closed. This release asks GitHub first, then puts its disk image into the release GitHub "
                           "has, or makes the release."),
            true},
        {"a draft after a failure, the tool signed out",
            {QStringLiteral("1.2.0"), QStringLiteral("11"), GitHubReleaseHolding::draftWithoutDiskImage,
                RunEnd::failed},
            Readiness::signedOut, ReleasePreFlightStatus::warning, QStringLiteral("GitHub CLI not signed in"),
            QStringLiteral("Sign in to GitHub CLI (gh) to publish the release to orbit/app. The GitHub release v1.2.0 "
                           "is saved as a draft (not public) without its disk image, left by a release that failed.")},
        {"another version",
            {QStringLiteral("1.1.0"), QStringLiteral("10"), GitHubReleaseHolding::published, RunEnd::stopped},
            Readiness::ready, ReleasePreFlightStatus::ready, QStringLiteral("Publishing to GitHub Releases"),
            QStringLiteral("orbit/app")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseReviewInput input = publishedApp();
        input.profile.githubRelease.enabled = true;
        input.profile.githubRelease.repoOwnerAndName = QStringLiteral("orbit/app");
        // The setting doesn't decide about a release GitHub already has: a public one stays public
        // with it on, and a draft stays a draft with it off. Only the unknown case mentions it,
        // with "as a draft", because the release may still have to be made there.
        input.profile.githubRelease.createDraft = c.draft;
        input.profile.unfinishedGitHubRelease = c.left;
        // A tool that can't work keeps the status and headline of its own finding. What GitHub
        // holds is then added to the explanation, but nothing is said about what this release does
        // with it, since a signed-out tool can't do it.
        input.findings.gitHub = c.found;
        const ReleasePreFlightItem gitHub
            = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::gitHubItem);
        EXPECT_EQ(gitHub.status, c.status);
        EXPECT_EQ(gitHub.headline, c.headline);
        EXPECT_EQ(gitHub.explanation, c.explanation);
    }
}

TEST(ReleaseReviewBuilder, AppSourceAndTimeOutItemsAppearOnlyFromTheReview)
{
    ReleaseReviewInput input = plainApp();
    // Without findings these rows are left out altogether and not shown as skipped: the settings
    // alone say nothing about the state of the sources or about a check that ran out of time.
    EXPECT_FALSE(hasItem(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::appSourceItem));
    EXPECT_FALSE(hasItem(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::timeOutItem));

    // The two changed files are what the headline counts as "2 uncommitted changes". They matter
    // for a build from the working copy, because the release would contain them.
    AppSourceStatus status {QStringLiteral("main"), QStringLiteral("abc1234"), QString(40, QLatin1Char('a')),
        {QStringLiteral("A.swift"), QStringLiteral("B.swift")}};
    input.findings.source = ReleaseReviewFindings::Source {status, AppSourceSelection::workingCopy()};
    ReleasePreFlightItem source
        = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::appSourceItem);
    EXPECT_EQ(source.status, ReleasePreFlightStatus::warning);
    EXPECT_EQ(source.headline, QStringLiteral("Building 2 uncommitted changes"));

    // The status still lists the two changed files, but a committed selection builds without them,
    // so the warning goes away. The headline takes the name from the selection, "release", and not
    // from the status, "main".
    input.findings.source->selection
        = AppSourceSelection::committed(QStringLiteral("release"), QStringLiteral("0123456789abcdef"));
    source = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::appSourceItem);
    EXPECT_EQ(source.status, ReleasePreFlightStatus::ready);
    EXPECT_EQ(source.headline, QStringLiteral("Building a clean snapshot of release"));
    // The commit is shortened to its first seven characters, "0123456". The space in the searched
    // text proves that it ends there, as the full identifier has a 7 in that place.
    EXPECT_TRUE(source.explanation.contains(QStringLiteral("0123456 ")));

    // Without a status there is no repository to describe. The row falls back to the current
    // project files, although the selection still names a commit.
    input.findings.source->status.reset();
    EXPECT_EQ(itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::appSourceItem).headline,
        QStringLiteral("Building the current project files"));

    // The row leads to the step that the unfinished phase belongs to: the feed and notary checks
    // to the Sparkle step, the source and website checks to the distribution step.
    for (auto [phase, step] : {std::pair {ReleaseReviewFindings::Phase::feedAndNotary, StudioStep::sparkle},
             std::pair {ReleaseReviewFindings::Phase::sourceAndWebsite, StudioStep::githubRelease}}) {
        input.findings.timedOutIn = phase;
        const ReleasePreFlightItem timeOut
            = itemWithID(ReleaseReviewBuilder::releaseCheck(input), ReleaseReviewBuilder::timeOutItem);
        // An answer that didn't come in time is no finding against the release, so it warns and
        // doesn't block.
        EXPECT_EQ(timeOut.status, ReleasePreFlightStatus::warning);
        EXPECT_EQ(timeOut.step, step);
        EXPECT_EQ(timeOut.headline, QStringLiteral("Release check timed out"));
    }
}

} // namespace
