// The Signing & Notarization screen's rules: which certificate body and which status show, the identity menu, the
// notary card and the pending caption, and what each action saves.

#include "CanvasTestSupport.h"
#include "SigningStepModel.h"
#include "StudioProfileLookup.h"
#include "StudioTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Body = SigningStepModel::CertificateBody;
using Status = SigningStepModel::SelectionStatus;

// The chosen-identity test expects AB12CD34EF, the text in the parentheses here, back as the saved
// Team ID, so the two must change together.
const QString kSampleStudio = QStringLiteral("Developer ID Application: Sample Studio (AB12CD34EF)");

// Both functions under test are static and take plain values, so the table needs neither a
// keychain nor a store. One row checks both answers for the same identity.
TEST(SigningStep, TheCertificateBodyAndTheStatusFollowTheChosenIdentity)
{
    struct Case
    {
        QString identity;
        bool listed;
        bool scanning;
        Body body;
        Status status;
    };
    // Rows two to four keep the identity empty and vary the flags: something listed gives the
    // picker, nothing listed during a scan gives scanning, and nothing listed with no scan gives
    // the assistant.
    const Case cases[] = {
        // The local test mode wins over listed identities and a running scan.
        {QStringLiteral("-"), true, true, Body::localTest, Status::none},
        {QString(), true, false, Body::picker, Status::none},
        {QString(), false, true, Body::scanning, Status::none},
        {QString(), false, false, Body::assistant, Status::none},
        {kSampleStudio, true, false, Body::picker, Status::developerID},
        {QStringLiteral("Developer ID Installer: Sample Studio (AB12CD34EF)"), true, false, Body::picker,
            Status::developerID},
        {QStringLiteral("Apple Development: jane@example.com (DEV0000001)"), true, false, Body::picker,
            Status::development},
        // A saved identity the keychain no longer lists, with nothing listed: the assistant; its status stays.
        {QStringLiteral("Unlisted Identity"), false, false, Body::assistant, Status::development},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SigningStepModel::certificateBody(c.identity, c.listed, c.scanning), c.body)
            << c.identity.toStdString();
        // The status is worked out from the identity text alone, which is why the unlisted
        // identity still counts as development although its body has gone back to the assistant.
        EXPECT_EQ(SigningStepModel::selectionStatus(c.identity), c.status) << c.identity.toStdString();
    }
}

// The card needs notarization on and an identity other than "-". The caption needs notarization on
// and a check that has not succeeded. The two can therefore disagree: on, "-" and idle gives no
// card but a pending caption.
TEST(SigningStep, TheNotaryCardAndThePendingCaptionFollowNotarizationAndTheCheck)
{
    struct Case
    {
        bool enabled;
        QString identity;
        NotaryTestState state;
        bool card;
        bool pending;
    };
    // The first three rows differ in the check's state alone: the card stays throughout, and
    // success is what clears the caption.
    const Case cases[] = {
        {true, kSampleStudio, NotaryTestState::success(QStringLiteral("ok")), true, false},
        {true, kSampleStudio, NotaryTestState::testing(), true, true},
        {true, kSampleStudio, NotaryTestState::failure(QStringLiteral("no")), true, true},
        // Notarization on with the ad hoc identity: the local notice, still pending until a check succeeds.
        {true, QStringLiteral("-"), NotaryTestState::idle(), false, true},
        // Notarization off: the notice and no caption, even after a failed check.
        {false, kSampleStudio, NotaryTestState::failure(QStringLiteral("no")), false, false},
    };
    for (const Case &c : cases) {
        NotarizationConfig notarization;
        notarization.enabled = c.enabled;
        notarization.signingIdentity = c.identity;
        EXPECT_EQ(SigningStepModel::showsNotaryCard(notarization), c.card) << c.identity.toStdString();
        EXPECT_EQ(SigningStepModel::isVerificationPending(notarization, c.state), c.pending)
            << c.identity.toStdString();
    }
}

// A row holds its title, the identity it stands for and whether it is a heading. Headings carry an
// empty identity, and the order of the rows is part of the comparison.
TEST(SigningStep, TheIdentityMenuHasASectionPerListAndAlwaysTheTestingMode)
{
    const SigningCertificate developerID(QStringLiteral("1111111111111111111111111111111111111111"), kSampleStudio);
    const SigningCertificate other(QStringLiteral("2222222222222222222222222222222222222222"),
        QStringLiteral("Apple Development: jane@example.com (DEV0000001)"));
    const QList<SigningStepModel::IdentityRow> rows = SigningStepModel::identityRows({developerID}, {other});
    const QList<SigningStepModel::IdentityRow> expected {
        {QStringLiteral("Developer ID (Recommended for Gatekeeper Notarization)"), {}, true},
        {kSampleStudio, kSampleStudio, false},
        {QStringLiteral("Other Signing Certificates (Keychain)"), {}, true},
        {other.name, other.name, false},
        {QStringLiteral("Testing Mode"), {}, true},
        {QStringLiteral("Local Testing / Bypass Notarization"), QStringLiteral("-"), false},
    };
    EXPECT_EQ(rows, expected);
    // An empty list drops its heading along with its rows, so the six rows above shrink to the
    // Testing Mode heading and the "-" row.
    EXPECT_EQ(SigningStepModel::identityRows({}, {}).size(), 2);
}

// The signing model over the stand-in keychain and a store that holds the app, with the step's model over both.
struct SigningFixture
{
    // Members are destroyed in reverse order, so the step's model goes before the signing model
    // and the store it was given as raw pointers. Moving the store below them would leave those
    // pointers dangling during destruction.
    SigningTools tools;
    ProjectProfile app = StudioSandbox::profile(QStringLiteral("Orbit"), std::nullopt);
    ProjectProfile other = StudioSandbox::profile(QStringLiteral("Comet"), std::nullopt);
    std::unique_ptr<ProfileStore> store;
    SigningViewModel signing;
    SigningStepModel model;

    // The app is filled in before the store is built, because the list passed to the store takes a
    // copy and later edits to the member would not reach it. The Team ID differs from the text in
    // the identity's parentheses, so a test can tell a kept value from one read out of an
    // identity.
    SigningFixture()
    {
        app.notarization.enabled = true;
        app.notarization.developerTeamID = QStringLiteral("TEAM000001");
        app.notarization.keychainProfileName = QStringLiteral("orbit-notary");
        app.notarization.signingIdentity = QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)");
        store = std::make_unique<ProfileStore>(QList<ProjectProfile> {app, other});
        store->setSelectedProfileID(app.id);
        signing.setProfileStore(store.get());
        model.setProfileStore(store.get());
        model.setViewModel(&signing);
        model.setProfileID(app.id.toString(QUuid::WithoutBraces));
    }
    // Looks the app up again on each call, so an assertion sees what the model has saved and not
    // the fixture's own copy. The app must still be in the store, since the result is dereferenced
    // directly.
    NotarizationConfig stored() const { return StudioProfileLookup::find(store.get(), app.id)->notarization; }
};

TEST(SigningStep, TheLocalTestModeSavesTheAdHocIdentityAndKeepsTheRest)
{
    SigningFixture fixture;
    fixture.model.enableLocalTest();
    EXPECT_EQ(fixture.stored().signingIdentity, QStringLiteral("-"));
    EXPECT_FALSE(fixture.stored().enabled);
    EXPECT_EQ(fixture.stored().developerTeamID, QStringLiteral("TEAM000001"));
    EXPECT_EQ(fixture.stored().keychainProfileName, QStringLiteral("orbit-notary"));
    EXPECT_EQ(fixture.model.certificateBody(), Body::localTest);
    EXPECT_FALSE(fixture.signing.isScanningCerts());

    // Leaving it: no identity yet, notarization on, the Team ID kept, and a scan.
    fixture.model.switchToDeveloperID();
    // The Developer ID identity from before local testing does not come back; the user has to
    // choose one again.
    EXPECT_EQ(fixture.stored().signingIdentity, QString());
    EXPECT_TRUE(fixture.stored().enabled);
    EXPECT_EQ(fixture.stored().developerTeamID, QStringLiteral("TEAM000001"));
    // Asserted with no wait, so the scan must already be flagged as running when the switch
    // returns. The next check then lets it finish while the fixture still exists.
    EXPECT_TRUE(fixture.signing.isScanningCerts());
    EXPECT_TRUE(settle([&] { return !fixture.signing.isScanningCerts(); }));
}

TEST(SigningStep, AChosenIdentitySetsNotarizationAndTheTeamAndResetsTheCheck)
{
    SigningFixture fixture;
    fixture.model.chooseIdentity(kSampleStudio);
    EXPECT_EQ(fixture.stored().signingIdentity, kSampleStudio);
    EXPECT_TRUE(fixture.stored().enabled);
    // The team comes from the name's parentheses and replaces the saved TEAM000001.
    EXPECT_EQ(fixture.stored().developerTeamID, QStringLiteral("AB12CD34EF"));
    EXPECT_TRUE(fixture.signing.notaryTestStatus().isIdle());

    fixture.model.chooseIdentity(QStringLiteral("-"));
    EXPECT_EQ(fixture.stored().signingIdentity, QStringLiteral("-"));
    EXPECT_FALSE(fixture.stored().enabled);
    // "-" names no team, so the last one stays saved, ready for a return to Developer ID.
    EXPECT_EQ(fixture.stored().developerTeamID, QStringLiteral("AB12CD34EF"));

    // Importing opens the dialog and saves nothing by itself: the identity is still the "-" chosen
    // before.
    fixture.model.importCertificate();
    EXPECT_TRUE(fixture.signing.showingP12ImportModal());
    EXPECT_EQ(fixture.stored().signingIdentity, QStringLiteral("-"));
}

TEST(SigningStep, ShownItScansAndChecksOnlyWhenAskedAndNeverTwiceAtOnce)
{
    SigningFixture fixture;
    // The tool is held until release() below, which keeps the check in its testing state long
    // enough to look at it and to show the screen again meanwhile.
    fixture.tools.heldXcrun();
    fixture.model.appear();
    // Queued work gets its turn first; otherwise the two checks below could pass just because
    // nothing had run yet.
    drainWork();
    EXPECT_FALSE(fixture.signing.isScanningCerts());
    EXPECT_FALSE(fixture.tools.started());

    fixture.model.setProperty("refreshOnAppear", true);
    fixture.model.appear();
    ASSERT_TRUE(settle([&] { return fixture.tools.started(); }));
    EXPECT_TRUE(fixture.model.notaryState().isTesting());
    EXPECT_TRUE(fixture.model.isVerificationPending());
    // Shown again while the first check is still held, which is the moment a duplicate check could
    // start.
    fixture.model.appear();
    // A second scan, no second check.
    ASSERT_TRUE(settle([&] {
        // Waits for the second listing to be called and also to finish, since the call count
        // reaches two while that scan may still be running.
        return fixture.tools.tools.calls(QStringLiteral("security")).size() == 2 && !fixture.signing.isScanningCerts();
    }));

    fixture.tools.release();
    ASSERT_TRUE(settle([&] { return fixture.model.notaryState().isSuccess(); }));
    EXPECT_FALSE(fixture.model.isVerificationPending());
    // The check is made with the keychain profile saved for the app, here orbit-notary, and not
    // with the signing identity or the Team ID.
    EXPECT_EQ(fixture.tools.arguments(),
        (QStringList {QStringLiteral("notarytool"), QStringLiteral("history"), QStringLiteral("--keychain-profile"),
            QStringLiteral("orbit-notary")}));

    // The result belongs to the app and identity it was made for.
    fixture.model.setProfileID(fixture.other.id.toString(QUuid::WithoutBraces));
    // The success stays with the first app: the other one reads as idle at once, although the
    // signing model is the same.
    EXPECT_TRUE(fixture.model.notaryState().isIdle());
}

TEST(SigningStep, TheDeveloperIDPageOpensInTheBrowser)
{
    // Records the opened address for the comparison below. Declared ahead of the fixture, it also
    // outlives it.
    ScopedRecordingWorkspace workspace;
    SigningFixture fixture;
    fixture.model.learnAboutDeveloperID();
    EXPECT_EQ(workspace.workspace->openedURLs,
        QList<QUrl> {QUrl(QStringLiteral("https://developer.apple.com/developer-id/"))});
}

} // namespace
