// The marks of one app say what its review says: the inspector's signing and website card headers, the readiness
// line of the sidebar and the command bar, the stepper's Signing and Distribute nodes and the review built at once,
// over every keychain verdict, notary check state and kind of website folder; and a website folder a release finds in
// the app's output folder is the one the review, the two website cards and the Distribute node name. (The notary
// credentials over starts of the program: NotaryMarksAgreementTests in the shell's tests.)

#include "AwaitTask.h"
#include "CanvasTestSupport.h"
#include "GitHubReleaseWebsiteCardModel.h"
#include "InspectorSecurityModel.h"
#include "InspectorSparkleModel.h"
#include "InspectorWebModel.h"
#include "StudioColors.h"
#include "StudioCommandBarRules.h"
#include "StudioTestSupport.h"
#include "TestFiles.h"
#include "WebsiteAdvancedSettingsModel.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const QString kMarksCertificateHash = QStringLiteral("2222222222222222222222222222222222222222");

void initGitRepository(const QString &folder)
{
    QDir().mkpath(folder);
    QProcess git;
    git.setWorkingDirectory(folder);
    git.start(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q")});
    ASSERT_TRUE(git.waitForFinished(kHangGuardMs));
    ASSERT_EQ(git.exitCode(), 0) << git.readAllStandardError().toStdString();
}

template<typename Model> void showMarkedApp(Model &model, Studio &fixture, const ProjectProfile &profile)
{
    model.setProfileStore(fixture.store.get());
    model.setViewModel(fixture.studio.get());
    model.setProfileID(profile.id.toString(QUuid::WithoutBraces));
}

const char *verdictName(KeychainVerdict verdict)
{
    switch (verdict) {
    case KeychainVerdict::checking:
        return "keychain being listed";
    case KeychainVerdict::lacks:
        return "certificate not in the keychain";
    case KeychainVerdict::holds:
        break;
    }
    return "certificate in the keychain";
}

enum class NotaryCheck { idle, success, failure };

const char *notaryName(NotaryCheck check)
{
    switch (check) {
    case NotaryCheck::success:
        return "notary verified";
    case NotaryCheck::failure:
        return "notary refused";
    case NotaryCheck::idle:
        break;
    }
    return "notary not checked";
}

TEST(MarksAgreement, EveryMarkSaysWhatTheReviewSaysOfSigningAndTheWebsite)
{
    SigningTools tools;
    tools.identities({{kMarksCertificateHash, kDeveloperID}});
    tools.heldSecurity();
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    SigningViewModel &signing = *studio.signingVM();
    const ProjectProfile orbit = publishingOrbit(fixture);
    // Sparkle is set up: only signing and the website decide.
    const QString home = fixture.sandbox.home.path();
    // The website's origin, read when the app is shown, holds the publishing branch: only its folder decides.
    websiteRepository(*fixture.git, home + QStringLiteral("/site"));
    writeFile(home + QStringLiteral("/.sparkle/ed25519_priv"), "key");
    writeFile(home + QStringLiteral("/Projects/Orbit/Orbit/SparkleUpdater.swift"), "// helper");
    fixture.select(orbit);
    fixture.answerScans();
    fixture.edit(QStringLiteral("1.3.0"), 12, QStringLiteral("# Sync"));
    studio.refreshSparkleKeyState();
    ASSERT_TRUE(settle([&] { return studio.isSparkleConfigured(orbit); }));

    initGitRepository(home + QStringLiteral("/site"));
    QDir().mkpath(home + QStringLiteral("/plain"));
    initGitRepository(home + QStringLiteral("/repository"));
    QDir().mkpath(home + QStringLiteral("/repository/site"));
    struct Folder
    {
        const char *kind;
        QString path;
        bool ready;
    };
    const Folder folders[] = {
        {"missing folder", QStringLiteral("~/gone"), false},
        {"plain folder", QStringLiteral("~/plain"), false},
        {"git repository root", QStringLiteral("~/site"), true},
        {"folder inside a git repository", QStringLiteral("~/repository/site"), false},
    };

    InspectorSecurityModel security;
    showMarkedApp(security, fixture, orbit);
    InspectorWebModel web;
    showMarkedApp(web, fixture, orbit);
    QSignalSpy listed(&signing, &SigningViewModel::keychainListed);
    ASSERT_TRUE(settle([&] { return tools.started(); }));

    int cells = 0;
    for (const KeychainVerdict keychain : {KeychainVerdict::checking, KeychainVerdict::holds, KeychainVerdict::lacks}) {
        if (keychain == KeychainVerdict::holds) {
            tools.release();
            ASSERT_TRUE(settle([&] { return listed.count() == 1; }));
        } else if (keychain == KeychainVerdict::lacks) {
            tools.identities({});
            signing.scanCertificates();
            ASSERT_TRUE(settle([&] { return listed.count() == 2; }));
        }
        ASSERT_EQ(signing.keychainVerdict(kDeveloperID), keychain);
        for (const NotaryCheck notary : {NotaryCheck::idle, NotaryCheck::success, NotaryCheck::failure}) {
            if (notary == NotaryCheck::idle) {
                signing.resetNotaryTest();
            } else {
                tools.xcrun(notary == NotaryCheck::success
                        ? QStringLiteral("exit 0")
                        : QStringLiteral("printf 'Error: HTTP status code: 401\\n' >&2; exit 1"));
                awaitTask(signing.verifyNotaryCredentials(fixture.stored(orbit.id)));
            }
            for (const Folder &folder : folders) {
                ProjectProfile app = fixture.stored(orbit.id);
                app.webDeploy.websiteRepoPath = folder.path;
                fixture.store->setSelectedProfile(app);
                SCOPED_TRACE(std::string(verdictName(keychain)) + ", " + notaryName(notary) + ", " + folder.kind);
                ++cells;
                const bool signingReady = keychain == KeychainVerdict::holds && notary == NotaryCheck::success;

                // The review built at once.
                const ReleasePreFlightCheck review = studio.buildReleasePreFlightCheck(app);
                const ReleasePreFlightItem signingRow = itemWithID(review, ReleaseReviewBuilder::signingItem);
                const ReleasePreFlightItem notaryRow = itemWithID(review, ReleaseReviewBuilder::notarizationItem);
                const ReleasePreFlightItem websiteRow = itemWithID(review, ReleaseReviewBuilder::websiteItem);
                const bool blocks = std::any_of(review.items.cbegin(), review.items.cend(),
                    [](const ReleasePreFlightItem &item) { return item.status == ReleasePreFlightStatus::blocker; });
                EXPECT_EQ(signingRow.status == ReleasePreFlightStatus::ready
                        && notaryRow.status == ReleasePreFlightStatus::ready,
                    signingReady);
                EXPECT_EQ(websiteRow.status != ReleasePreFlightStatus::blocker, folder.ready);
                // What the website refuses is the website's: the feed row doesn't take its place.
                EXPECT_NE(
                    itemWithID(review, ReleaseReviewBuilder::updatesItem).status, ReleasePreFlightStatus::blocker);

                // The inspector's card headers.
                const InspectorRules::CardHeader signingCard = security.header();
                EXPECT_EQ(signingCard.isConfigured, signingReady);
                EXPECT_EQ(signingCard.dot == InspectorRules::Tone {StudioColor::green}, signingReady);
                const InspectorRules::CardHeader webCard = web.header();
                EXPECT_EQ(webCard.isConfigured, folder.ready);
                EXPECT_EQ(webCard.dot == InspectorRules::Tone {StudioColor::green}, folder.ready);

                // The stepper's nodes.
                const WizardStepStatus signingNode = studio.stepStatus(StudioStep::codeSigning, app);
                EXPECT_EQ(signingNode == WizardStepStatus::complete(), signingReady);
                const WizardStepStatus distributeNode = studio.stepStatus(StudioStep::githubRelease, app);
                if (folder.ready) {
                    EXPECT_EQ(distributeNode, WizardStepStatus::complete());
                    EXPECT_FALSE(web.linkProblem());
                } else {
                    // The review's website row, the node and the card name the same fault, and lead to Distribution.
                    EXPECT_EQ(websiteRow.step, StudioStep::githubRelease);
                    EXPECT_EQ(distributeNode, WizardStepStatus::warning(websiteRow.explanation));
                    if (folder.path != QLatin1String("~/gone")) {
                        EXPECT_EQ(web.linkProblem(), std::optional(websiteRow.explanation));
                    }
                }

                // The readiness line.
                const ProfileReadiness readiness = studio.profileReadiness(app);
                if (blocks) {
                    EXPECT_NE(readiness.color, StudioColor::green);
                }
                if (!folder.ready) {
                    EXPECT_EQ(readiness.text, QStringLiteral("Publishing Blocked"));
                    EXPECT_EQ(readiness.help, websiteRow.explanation);
                } else if (keychain == KeychainVerdict::checking) {
                    EXPECT_EQ(readiness.text, QStringLiteral("Checking Keychain"));
                } else if (keychain == KeychainVerdict::lacks) {
                    EXPECT_EQ(readiness.text, QStringLiteral("Choose Signing"));
                } else if (notary == NotaryCheck::failure) {
                    // Apple refused the credentials: the review blocks, and the line says what the node says.
                    EXPECT_EQ(notaryRow.status, ReleasePreFlightStatus::blocker);
                    EXPECT_EQ(readiness.text, QStringLiteral("Notary Refused"));
                    EXPECT_EQ(readiness.help, signingNode.message);
                } else if (notary == NotaryCheck::idle) {
                    // Not checked yet: neither ready nor failed, as the node and the card say.
                    EXPECT_EQ(readiness.text, QStringLiteral("Notary Not Verified"));
                    EXPECT_EQ(readiness.help, signingNode.message);
                    EXPECT_EQ(signingCard.summary, QStringLiteral("Developer ID · Notary not verified"));
                } else {
                    EXPECT_FALSE(blocks);
                    EXPECT_EQ(readiness.text, QStringLiteral("Ready to Ship"));
                    EXPECT_EQ(readiness.color, StudioColor::green);
                }
            }
        }
    }
    EXPECT_EQ(cells, 3 * 3 * 4);
}

// With no website folder set, or nothing at the one set, a release publishes to the website repository it finds in
// the app's output folder: the review says so, and so do the inspector's website card (its name, where it comes from,
// its path; not "Setup required"), the hosting step's card (not "Choose Website Folder…") and the Distribute node.
// Linking a folder makes that one the folder named.
TEST(MarksAgreement, AWebsiteFolderFoundInTheOutputFolderIsTheOneEveryCardNames)
{
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    ScopedRecordingWorkspace desktop;
    const QString home = fixture.sandbox.home.path();
    ProjectProfile orbit = publishingOrbit(fixture);
    const QString found = home + QStringLiteral("/Releases/website");
    initGitRepository(found);
    fixture.select(orbit);

    InspectorWebModel web;
    showMarkedApp(web, fixture, orbit);
    GitHubReleaseWebsiteCardModel step;
    step.setRefreshStarter([](StudioViewModel &, const ProjectProfile &) {});
    showMarkedApp(step, fixture, orbit);

    for (const char *set : {"", "~/gone"}) {
        SCOPED_TRACE(*set ? "a folder set that is gone" : "no folder set");
        ProjectProfile app = fixture.stored(orbit.id);
        app.webDeploy.websiteRepoPath = QString::fromUtf8(set);
        app.outputDirectory = QStringLiteral("~/Releases");
        fixture.store->setSelectedProfile(app);
        ASSERT_EQ(studio.foundWebsiteFolder(app), found);
        EXPECT_EQ(studio.websiteFolder(app), found);

        const ReleasePreFlightItem row
            = itemWithID(studio.buildReleasePreFlightCheck(app), ReleaseReviewBuilder::websiteItem);
        EXPECT_EQ(row.status, ReleasePreFlightStatus::ready);
        EXPECT_TRUE(
            row.explanation.startsWith(QStringLiteral("Website repository found in the app's output folder: ") + found))
            << row.explanation.toStdString();
        EXPECT_EQ(studio.stepStatus(StudioStep::githubRelease, app), WizardStepStatus::complete());

        // The inspector's card.
        EXPECT_TRUE(web.isLinked());
        EXPECT_TRUE(web.header().isConfigured);
        EXPECT_EQ(web.header().summary, QStringLiteral("website"));
        EXPECT_EQ(web.folderName(), QStringLiteral("website"));
        EXPECT_EQ(web.linkLine(), QStringLiteral("Found in the app's output folder"));
        EXPECT_EQ(web.linkSymbol(), QStringLiteral("folder"));
        EXPECT_EQ(web.detailsPath(), QStringLiteral("~/Releases/website"));
        web.showInFinder();
        EXPECT_EQ(desktop.workspace->selectedFiles.takeLast(), found);

        // The hosting step's card, which the canvas shows linked.
        EXPECT_TRUE(studio.hasWebsiteFolder(orbit.id.toString()));
        EXPECT_TRUE(step.folderPath().endsWith(QStringLiteral("/Releases/website"))) << step.folderPath().toStdString();
        EXPECT_EQ(step.foundFolderLine(), QStringLiteral("Found in the app's output folder: ") + step.folderPath());
        EXPECT_EQ(step.branchLine(), QStringLiteral("Website publishing branch: main"));
        step.showInFinder();
        EXPECT_EQ(desktop.workspace->selectedFiles.takeLast(), found);
    }

    // A folder linked in Distribution is the one a release publishes to, and every card names it.
    ProjectProfile app = fixture.stored(orbit.id);
    app.webDeploy.websiteRepoPath = QStringLiteral("~/site");
    fixture.store->setSelectedProfile(app);
    EXPECT_EQ(studio.foundWebsiteFolder(app), std::nullopt);
    EXPECT_EQ(studio.websiteFolder(app), home + QStringLiteral("/site"));
    EXPECT_EQ(web.folderName(), QStringLiteral("site"));
    EXPECT_EQ(web.linkLine(), QStringLiteral("Repository linked"));
    EXPECT_EQ(web.detailsPath(), QStringLiteral("~/site"));
    EXPECT_EQ(step.foundFolderLine(), QString());
    EXPECT_EQ(step.folderPath(), QStringLiteral("~/site"));

    // Neither set nor found: nothing is named, and the cards offer to choose one.
    app.webDeploy.websiteRepoPath.clear();
    app.outputDirectory = QStringLiteral("~/Elsewhere");
    fixture.store->setSelectedProfile(app);
    EXPECT_FALSE(web.isLinked());
    EXPECT_EQ(web.header().summary, QStringLiteral("Setup required"));
    EXPECT_EQ(web.notLinkedTitle(), QStringLiteral("Website deployment is not configured."));
    EXPECT_FALSE(studio.hasWebsiteFolder(orbit.id.toString()));
    EXPECT_EQ(step.foundFolderLine(), QString());
    EXPECT_EQ(step.chooseFolderTitle(), QStringLiteral("Choose Website Folder…"));
    EXPECT_EQ(studio.stepStatus(StudioStep::githubRelease, app), WizardStepStatus::incomplete());

    // The releases were published from a folder found in the output folder, which has moved away since (with the
    // project's grandparent, say): the folder is not found, which is not publishing never set up.
    app.setReleases({withPublication(makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.0.0")),
        WebsitePublicationState::live)});
    fixture.store->setSelectedProfile(app);
    EXPECT_FALSE(web.isLinked());
    EXPECT_EQ(web.notLinkedTitle(), QStringLiteral("Website folder not found."));
    EXPECT_EQ(web.notLinkedMessage(),
        QStringLiteral("The website folder of the app's earlier releases is no longer in its output folder. Choose it, "
                       "or create a new one."));
    // Closed, the card says so too, with the warning's dot.
    EXPECT_EQ(web.header().summary, QStringLiteral("Folder not found"));
    EXPECT_EQ(web.header().dot.role, StudioColor::orange);
    EXPECT_EQ(step.chooseFolderTitle(), QStringLiteral("Locate Website Folder…"));
    EXPECT_TRUE(step.notLinkedMessage().startsWith(
        QStringLiteral("The website folder of the app's earlier releases is no longer in its output folder.")));
    // A folder set that is gone is named.
    app.webDeploy.websiteRepoPath = QStringLiteral("~/gone");
    fixture.store->setSelectedProfile(app);
    EXPECT_EQ(web.notLinkedTitle(), QStringLiteral("Website folder not found."));
    EXPECT_EQ(web.notLinkedMessage(),
        QStringLiteral("Nothing exists at ~/gone. Choose the website repository's folder, or create a new one."));
    EXPECT_EQ(web.header().summary, QStringLiteral("Folder not found"));
    EXPECT_EQ(web.header().dot.role, StudioColor::orange);
    EXPECT_TRUE(step.notLinkedMessage().startsWith(QStringLiteral("The saved website folder is unavailable.")));
}

// Orbit with no website folder set and a repository in its output folder, "~/Releases/website", shown.
ProjectProfile showOrbitWithAFoundFolder(Studio &fixture)
{
    ProjectProfile orbit = publishingOrbit(fixture);
    initGitRepository(fixture.sandbox.home.filePath(QStringLiteral("Releases/website")));
    orbit.webDeploy.websiteRepoPath.clear();
    orbit.outputDirectory = QStringLiteral("~/Releases");
    fixture.store->setSelectedProfile(orbit);
    fixture.select(orbit);
    return orbit;
}

// A folder found in the app's output folder is no setting: the advanced settings offer no unlinking of it (which did
// nothing), and offer it again for a folder set.
TEST(MarksAgreement, OnlyAFolderSetCanBeUnlinked)
{
    Studio fixture;
    ProjectProfile orbit = showOrbitWithAFoundFolder(fixture);
    WebsiteAdvancedSettingsModel settings;
    settings.setProfileStore(fixture.store.get());
    settings.setProfileID(orbit.id.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(fixture.studio->foundWebsiteFolder(orbit));
    EXPECT_FALSE(settings.canUnlink());

    orbit.webDeploy.websiteRepoPath = QStringLiteral("~/site");
    fixture.store->setSelectedProfile(orbit);
    EXPECT_TRUE(settings.canUnlink());
    settings.unlinkWebsiteRepository();
    EXPECT_EQ(fixture.stored(orbit.id).webDeploy.websiteRepoPath, QString());
    EXPECT_FALSE(settings.canUnlink());
}

// The Live Site URL typed key by key for a folder found in the output folder: the feed's patterns, on the placeholder,
// follow it as choosing a folder would take them from the site, and the site check then finds nothing to warn of; a
// pattern of the user's own stays. A folder set keeps its patterns until Sync.
TEST(MarksAgreement, TheLiveSiteURLTypedForAFoundFolderCarriesItsFeedPatterns)
{
    Studio fixture;
    ProjectProfile orbit = showOrbitWithAFoundFolder(fixture);
    orbit.webDeploy.siteURL.clear();
    orbit.sparkle.downloadURLPattern = kDefaultDownloadURLPattern;
    orbit.sparkle.releaseNotesURLPattern = kDefaultReleaseNotesURLPattern;
    // Shipped before: the site check is asked.
    orbit.setReleases({makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.0.0"))});
    fixture.store->setSelectedProfile(orbit);
    WebsiteAdvancedSettingsModel settings;
    settings.setProfileStore(fixture.store.get());
    settings.setProfileID(orbit.id.toString(QUuid::WithoutBraces));
    settings.setViewModel(fixture.studio.get());
    ASSERT_TRUE(fixture.studio->foundWebsiteFolder(orbit));

    const QString site = QStringLiteral("https://orbit.dev");
    for (qsizetype typed = 1; typed <= site.size(); ++typed)
        settings.setSiteURL(site.left(typed));
    ProjectProfile stored = fixture.stored(orbit.id);
    EXPECT_EQ(stored.webDeploy.siteURL, site);
    EXPECT_EQ(stored.sparkle.downloadURLPattern, QStringLiteral("https://orbit.dev/downloads/{dmg}"));
    EXPECT_EQ(stored.sparkle.releaseNotesURLPattern, QStringLiteral("https://orbit.dev/downloads/{app}.md"));
    EXPECT_FALSE(WebsiteAdvancedSettingsModel::siteDiffers(stored));

    stored.sparkle.downloadURLPattern = QStringLiteral("https://cdn.orbit.dev/{dmg}");
    fixture.store->setSelectedProfile(stored);
    settings.setSiteURL(QStringLiteral("https://orbit.app"));
    EXPECT_EQ(fixture.stored(orbit.id).sparkle.downloadURLPattern, QStringLiteral("https://cdn.orbit.dev/{dmg}"));

    // A folder set (that exists): the settings' Sync button moves its patterns.
    stored = fixture.stored(orbit.id);
    stored.webDeploy.websiteRepoPath = fixture.sandbox.home.filePath(QStringLiteral("Releases/website"));
    stored.sparkle.downloadURLPattern = kDefaultDownloadURLPattern;
    fixture.store->setSelectedProfile(stored);
    ASSERT_FALSE(fixture.studio->foundWebsiteFolder(fixture.stored(orbit.id)));
    settings.setSiteURL(QStringLiteral("https://orbit.net"));
    EXPECT_EQ(fixture.stored(orbit.id).sparkle.downloadURLPattern, kDefaultDownloadURLPattern);
    EXPECT_TRUE(settings.siteDiffers());
    settings.syncFeedAddresses();
    EXPECT_EQ(fixture.stored(orbit.id).sparkle.downloadURLPattern, QStringLiteral("https://orbit.net/downloads/{dmg}"));
}

// An app whose website folder is found in its output folder, its updater integrated, no feed path, the default
// download pattern, no site address. Every mark says what the review and the run say of its feed: the readiness line
// and the Distribution mark block with the placeholder's sentence, the inspector's website card names it as what keeps
// the folder from publishing, and its updates card, integrated, is marked orange with the sentence as its readiness.
// Once the site's address is set, all of them are clear.
TEST(MarksAgreement, AFoundFoldersFeedOnThePlaceholderAddressIsRefusedByEveryMark)
{
    SigningTools tools;
    tools.identities({{kMarksCertificateHash, kDeveloperID}});
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    const QString home = fixture.sandbox.home.path();
    initGitRepository(home + QStringLiteral("/Releases/website"));
    // Its origin holds the publishing branch, as the status read finds it.
    websiteRepository(*fixture.git, home + QStringLiteral("/Releases/website"));
    writeFile(home + QStringLiteral("/.sparkle/ed25519_priv"), "key");
    writeFile(home + QStringLiteral("/Projects/Orbit/Orbit/SparkleUpdater.swift"), "// helper");
    studio.refreshSparkleKeyState();
    studio.signingVM()->scanCertificates();
    ASSERT_TRUE(settle([&] { return !studio.signingVM()->isScanningCerts(); }));
    ProjectProfile orbit = publishingOrbit(fixture);
    orbit.notarization.enabled = false;
    orbit.webDeploy.websiteRepoPath.clear();
    orbit.outputDirectory = QStringLiteral("~/Releases");
    orbit.sparkle.appcastPath.clear();
    orbit.sparkle.downloadURLPattern = kDefaultDownloadURLPattern;
    fixture.store->setSelectedProfile(orbit);
    fixture.select(orbit);
    InspectorSparkleModel updates;
    showMarkedApp(updates, fixture, orbit);
    InspectorWebModel web;
    showMarkedApp(web, fixture, orbit);
    ASSERT_TRUE(updates.isConfigured());
    const QString sentence = *studio.releaseFeed(orbit).refused(ReleaseFeed::Refusal::placeholderAddress);
    EXPECT_TRUE(sentence.startsWith(QStringLiteral("The update feed still has the placeholder address "
                                                   "https://example.com/downloads/appcast.xml.")))
        << sentence.toStdString();

    const ReleasePreFlightItem row
        = itemWithID(studio.buildReleasePreFlightCheck(orbit), ReleaseReviewBuilder::updatesItem);
    EXPECT_EQ(row.status, ReleasePreFlightStatus::blocker);
    EXPECT_EQ(row.explanation, sentence);
    EXPECT_EQ(studio.profileReadiness(orbit).help, sentence);
    EXPECT_EQ(studio.stepStatus(StudioStep::githubRelease, orbit), WizardStepStatus::warning(sentence));
    EXPECT_EQ(web.linkProblem(), sentence);
    EXPECT_EQ(web.header().dot.role, StudioColor::orange);
    EXPECT_FALSE(updates.header().isConfigured);
    EXPECT_EQ(updates.header().dot.role, StudioColor::orange);
    EXPECT_EQ(updates.header().summary, QStringLiteral("Signing key active · Updater integrated"));
    EXPECT_EQ(studio.updatePublishingReadiness(orbit.id.toString()).text, sentence);

    orbit.webDeploy.siteURL = QStringLiteral("https://orbit.example.org");
    fixture.store->setSelectedProfile(orbit);
    EXPECT_EQ(studio.releaseFeed(orbit).refused(), std::nullopt);
    EXPECT_EQ(itemWithID(studio.buildReleasePreFlightCheck(orbit), ReleaseReviewBuilder::updatesItem).status,
        ReleasePreFlightStatus::warning);
    EXPECT_EQ(studio.profileReadiness(orbit).text, QStringLiteral("Ready to Ship"))
        << studio.profileReadiness(orbit).help.toStdString();
    EXPECT_EQ(studio.stepStatus(StudioStep::githubRelease, orbit), WizardStepStatus::complete());
    EXPECT_EQ(web.linkProblem(), std::nullopt);
    EXPECT_EQ(web.header().dot.role, StudioColor::green);
    EXPECT_TRUE(updates.header().isConfigured);
    // Without a feed path the feed is published unchecked, as the card's readiness line says in orange, and so does
    // its dot.
    EXPECT_EQ(
        studio.updatePublishingReadiness(orbit.id.toString()).label, QStringLiteral("Update feed published unchecked"));
    EXPECT_EQ(updates.header().dot.role, StudioColor::orange);
}

// A website folder moved away while the window is open, whatever the app's last release says of the website (it did
// not reach it, its push is not confirmed, it is live): the folders' watch tells of it, and the website card says at
// once, closed and in its tool tip, that the folder is not found and what to do, with the warning's dot; the updates
// card's dot follows its readiness line, which now asks for a public update destination. The review's website row,
// the sidebar's readiness and the command bar say the folder is not found with the same next step, before anything
// that needs the folder (shipping again to publish a release the website lacks, a push to confirm). Moved back, all
// are as they were. For the folder set, and for one found in the app's output folder.
TEST(MarksAgreement, AWebsiteFolderMovedAwayIsNotFoundInEveryMarkWhateverItsReleasesSay)
{
    SigningTools tools;
    tools.identities({{kMarksCertificateHash, kDeveloperID}});
    tools.xcrun(QStringLiteral("exit 0"));
    Studio fixture;
    StudioViewModel &studio = *fixture.studio;
    const QString home = fixture.sandbox.home.path();
    writeFile(home + QStringLiteral("/.sparkle/ed25519_priv"), "key");
    writeFile(home + QStringLiteral("/Projects/Orbit/Orbit/SparkleUpdater.swift"), "// helper");
    studio.refreshSparkleKeyState();
    const ProjectProfile orbit = publishingOrbit(fixture);
    fixture.select(orbit);
    fixture.answerScans();
    // Above every release below: only the website decides the readiness line.
    fixture.edit(QStringLiteral("1.0.7"), 8, QStringLiteral("# Next"));
    ASSERT_TRUE(settle([&] { return studio.isSparkleConfigured(orbit); }));
    ASSERT_TRUE(settle([&] { return studio.signingVM()->keychainVerdict(kDeveloperID) == KeychainVerdict::holds; }));
    awaitTask(studio.signingVM()->verifyNotaryCredentials(fixture.stored(orbit.id)));
    InspectorWebModel web;
    showMarkedApp(web, fixture, orbit);
    InspectorSparkleModel updates;
    showMarkedApp(updates, fixture, orbit);

    enum class Record { notOnWebsite, unconfirmedPush, live };
    const QString setFolderGone
        = QStringLiteral("Nothing exists at ~/site. Choose its folder in Distribution, or create a new one.");
    const struct
    {
        const char *name;
        bool found;
        Record record;
        // The folder that moves away, under the home folder, and the website folder's name.
        const char *moved;
        const char *folderName;
        const char *summary;
        const char *help;
        // What the command bar says once the folder is back.
        CommandBarStatus::Kind barWithTheFolder;
    } cases[] = {
        {"the folder set, its last release not on the website", false, Record::notOnWebsite, "site", "site",
            "site · v1.0.6 not published",
            "Website folder not found. Nothing exists at ~/site. Choose the website repository's folder, or create a "
            "new one.",
            CommandBarStatus::Kind::notOnWebsite},
        {"the folder set, its last push not confirmed", false, Record::unconfirmedPush, "site", "site",
            "site · v1.0.6 not confirmed",
            "Website folder not found. Nothing exists at ~/site. Choose the website repository's folder, or create a "
            "new one.",
            CommandBarStatus::Kind::websiteNotConfirmed},
        {"the folder set, its last release live", false, Record::live, "site", "site", "site · v1.0.6 live",
            "Website folder not found. Nothing exists at ~/site. Choose the website repository's folder, or create a "
            "new one.",
            CommandBarStatus::Kind::readiness},
        {"the output folder's, its last release not on the website", true, Record::notOnWebsite, "Releases", "website",
            "website · v1.0.6 not published",
            "Website folder not found. The website folder of the app's earlier releases is no longer in its output "
            "folder. Choose it, or create a new one.",
            CommandBarStatus::Kind::notOnWebsite},
        {"the output folder's, its last push not confirmed", true, Record::unconfirmedPush, "Releases", "website",
            "website · v1.0.6 not confirmed",
            "Website folder not found. The website folder of the app's earlier releases is no longer in its output "
            "folder. Choose it, or create a new one.",
            CommandBarStatus::Kind::websiteNotConfirmed},
        {"the output folder's, its last release live", true, Record::live, "Releases", "website",
            "website · v1.0.6 live",
            "Website folder not found. The website folder of the app's earlier releases is no longer in its output "
            "folder. Choose it, or create a new one.",
            CommandBarStatus::Kind::readiness},
    };
    initGitRepository(home + QStringLiteral("/site"));
    initGitRepository(home + QStringLiteral("/Releases/website"));
    // The command bar's line, from the readiness the main window hands it.
    const auto bar = [&](const ProjectProfile &app) {
        const ProfileReadiness readiness = studio.profileReadiness(app);
        return StudioCommandBarRules::status(app, QStringLiteral("1.0.7"),
            {readiness.color, readiness.text, readiness.help, readiness.websiteFolderLost}, StudioPipelineState {});
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectProfile app = fixture.stored(orbit.id);
        if (c.found) {
            app.webDeploy.websiteRepoPath.clear();
            app.outputDirectory = QStringLiteral("~/Releases");
        }
        const std::optional<QUrl> feed = studio.releaseFeed(app).address;
        ASSERT_TRUE(feed);
        ReleaseManifest release
            = withPublication(makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.0.6"), QStringLiteral("7")),
                c.record == Record::live ? WebsitePublicationState::live : WebsitePublicationState::pending);
        release.websitePublication->feedURL = *feed;
        release.recordedBeforePush = c.record == Record::unconfirmedPush ? std::optional(true) : std::nullopt;
        app.setReleases(c.record == Record::notOnWebsite ? QList<ReleaseManifest>() : QList {release});
        app.releaseNotOnWebsite = c.record == Record::notOnWebsite
            ? std::optional(ReleaseNotOnWebsite {QStringLiteral("1.0.6"), QStringLiteral("7")})
            : std::nullopt;
        fixture.store->setSelectedProfile(app);
        ASSERT_TRUE(web.isLinked());
        ASSERT_EQ(web.header().summary, QString::fromUtf8(c.summary));
        ASSERT_EQ(updates.header().dot.role, StudioColor::green);
        ASSERT_FALSE(studio.profileReadiness(app).websiteFolderLost);
        ASSERT_EQ(bar(app).kind, c.barWithTheFolder);
        // The folder set is seen from the folder it is in; the output folder, from itself.
        EXPECT_TRUE(fixture.watch->folders.contains(c.found ? home + QStringLiteral("/Releases") : home));

        const QString from = home + QLatin1Char('/') + QString::fromUtf8(c.moved);
        QSignalSpy webChanged(&web, &InspectorCardModel::changed);
        QSignalSpy updatesChanged(&updates, &InspectorCardModel::changed);
        ASSERT_TRUE(QDir().rename(from, from + QStringLiteral(" moved")));
        fixture.watch->notice(home);
        EXPECT_GE(webChanged.count(), 1);
        EXPECT_GE(updatesChanged.count(), 1);
        EXPECT_FALSE(web.isLinked());
        const InspectorRules::CardHeader header = web.header();
        EXPECT_EQ(header.summary, QStringLiteral("Folder not found"));
        EXPECT_EQ(header.help, QString::fromUtf8(c.help));
        EXPECT_EQ(web.notLinkedTitle() + QLatin1Char(' ') + web.notLinkedMessage(), QString::fromUtf8(c.help));
        EXPECT_EQ(header.dot.role, StudioColor::orange);
        EXPECT_FALSE(header.isConfigured);
        EXPECT_EQ(studio.updatePublishingReadiness(app.id.toString()).label,
            QStringLiteral("Public update destination needed"));
        EXPECT_EQ(updates.header().dot.role, StudioColor::orange);

        // The review's website row: a folder set that is gone blocks the release; one found no more is a warning, as
        // the release is built without the website.
        const ReleasePreFlightItem websiteRow
            = itemWithID(studio.buildReleasePreFlightCheck(app), ReleaseReviewBuilder::websiteItem);
        EXPECT_EQ(websiteRow.status, c.found ? ReleasePreFlightStatus::warning : ReleasePreFlightStatus::blocker);
        EXPECT_EQ(
            websiteRow.explanation, c.found ? ReleaseReviewBuilder::websiteFolderLeftOutputFolder : setFolderGone);
        // The sidebar's dot and tool tip, and the command bar's line, say the same, never that shipping again
        // publishes the release or that the app is ready to link a website.
        const ProfileReadiness readiness = studio.profileReadiness(app);
        EXPECT_TRUE(readiness.websiteFolderLost);
        EXPECT_EQ(readiness.text,
            c.found ? QStringLiteral("Website Folder Not Found") : QStringLiteral("Publishing Blocked"));
        EXPECT_EQ(readiness.color, c.found ? StudioColor::orange : StudioColor::red);
        EXPECT_EQ(readiness.help, websiteRow.explanation);
        const CommandBarStatus line = bar(app);
        EXPECT_EQ(line.kind, CommandBarStatus::Kind::readiness);
        EXPECT_EQ(line.text, readiness.text + QStringLiteral(": Orbit v1.0.7"));
        EXPECT_EQ(line.help, readiness.help);
        EXPECT_EQ(line.colorRole, readiness.color);

        ASSERT_TRUE(QDir().rename(from + QStringLiteral(" moved"), from));
        fixture.watch->notice(home);
        EXPECT_TRUE(web.isLinked());
        EXPECT_EQ(web.folderName(), QString::fromUtf8(c.folderName));
        EXPECT_EQ(web.header().summary, QString::fromUtf8(c.summary));
        EXPECT_EQ(web.header().help, QString::fromUtf8(c.summary));
        EXPECT_EQ(updates.header().dot.role, StudioColor::green);
        EXPECT_FALSE(studio.profileReadiness(app).websiteFolderLost);
        EXPECT_EQ(bar(app).kind, c.barWithTheFolder);
    }
}
} // namespace
