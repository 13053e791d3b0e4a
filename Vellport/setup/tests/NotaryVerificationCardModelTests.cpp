/*
 * Checks the card that tells whether the notarization credentials were verified and that opens the
 * sheet to edit them. Two tests run tables of inputs through static functions; the other three
 * join a card to a ProfileStore and a SigningViewModel and give it a profile id. A save on the
 * card has to show up in three places: the stored profile, the saved Apple ID in the signing
 * defaults, and the check status that the card reports as its state. Where a tool would run,
 * SigningTools supplies the xcrun, so the test controls how it behaves.
 */
#include "AwaitTask.h"
#include "NotaryVerificationCardModel.h"
#include "SigningViewModel.h"
#include "StudioTestSupport.h"
#include "foundation/UserDefaults.h"
#include "profiles/ProfileStore.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Only the three notarization fields vary, and a test may leave them empty: without a keychain
// profile name the card shows one of its own, and without a team ID the editor looks for it in the
// identity.
ProjectProfile notarizedApp(const QString &keychainProfile, const QString &teamID, const QString &identity)
{
    ProjectProfile profile = StudioSandbox::profile(QStringLiteral("Orbit"), std::nullopt);
    profile.notarization.keychainProfileName = keychainProfile;
    profile.notarization.developerTeamID = teamID;
    profile.notarization.signingIdentity = identity;
    return profile;
}

TEST(NotaryVerificationCardModel, PresentationByState)
{
    using Action = NotaryVerificationCardModel::Action;
    struct Case
    {
        NotaryTestState state;
        const char *headline;
        const char *primary;
        Action primaryAction;
        const char *secondary;
        Action secondaryAction;
        const char *tint;
        // False just for the testing row: while a check runs, both buttons keep the titles and
        // actions of the idle state but are disabled.
        bool enabled;
    };
    // Failures are told apart by the text they carry: a 401 status means rejected credentials, a
    // missing Keychain item means that none were saved, the 20 second timeout means no connection,
    // and empty text gets the general headline. The first two make the editor the primary action,
    // since repeating the check would change nothing; the last two make the retry primary. The
    // success text "anything" shows that its wording has no influence.
    const Case cases[] = {
        {NotaryTestState::idle(), "Credentials not verified", "Verify Saved Credentials", Action::runCheck,
            "Edit Credentials…", Action::openEditor, "secondary", true},
        {NotaryTestState::testing(), "Verifying with Apple…", "Verify Saved Credentials", Action::runCheck,
            "Edit Credentials…", Action::openEditor, "secondary", false},
        {NotaryTestState::success(QStringLiteral("anything")), "Notarization credentials verified",
            "Edit Credentials…", Action::openEditor, "Verify Again", Action::runCheck, "green", true},
        {NotaryTestState::failure(QStringLiteral("Error: HTTP status code: 401")), "Apple rejected the credentials",
            "Update Credentials…", Action::openEditor, "Verify Saved Credentials", Action::runCheck, "orange", true},
        {NotaryTestState::failure(QStringLiteral("No Keychain password item found for profile: P")),
            "No saved credentials found", "Add Credentials…", Action::openEditor, "Verify Saved Credentials",
            Action::runCheck, "orange", true},
        {NotaryTestState::failure(
             QStringLiteral("The command did not finish within 20 seconds. Check your connection and try again.")),
            "Couldn’t reach Apple", "Retry Verification", Action::runCheck, "Edit Credentials…", Action::openEditor,
            "orange", true},
        {NotaryTestState::failure(QString()), "Verification couldn’t finish", "Retry Verification", Action::runCheck,
            "Edit Credentials…", Action::openEditor, "orange", true},
    };
    for (const Case &c : cases) {
        const NotaryVerificationCardModel::Presentation shown = NotaryVerificationCardModel::presentation(c.state);
        // The titles hold ellipses and curly apostrophes, so they must be read as UTF-8; the tint
        // is plain ASCII and can be read as Latin-1.
        EXPECT_EQ(shown.headline, QString::fromUtf8(c.headline));
        EXPECT_EQ(shown.primaryTitle, QString::fromUtf8(c.primary)) << c.headline;
        EXPECT_EQ(shown.primaryAction, c.primaryAction) << c.headline;
        EXPECT_EQ(shown.secondaryTitle, QString::fromUtf8(c.secondary)) << c.headline;
        EXPECT_EQ(shown.secondaryAction, c.secondaryAction) << c.headline;
        EXPECT_EQ(shown.indicatorTint, QLatin1String(c.tint)) << c.headline;
        EXPECT_EQ(shown.buttonsEnabled, c.enabled) << c.headline;
        // Compares two flags, so it fails when the testing state has a symbol and also when
        // another state lacks one.
        EXPECT_EQ(shown.indicatorSymbol.isEmpty(), c.state.isTesting()) << c.headline;
    }
}

TEST(NotaryVerificationCardModel, SeedTeamIDComesFromTheProfileOrTheIdentitysLastParentheses)
{
    struct Case
    {
        const char *teamID;
        const char *identity;
        const char *seed;
    };
    // A stored team ID wins over the identity. Otherwise the text inside the last parentheses is
    // taken as it stands: "Orbit (Labs) (ORBIT12345)" gives ORBIT12345 and not Labs, and "( padded
    // )" keeps its blanks. Without parentheses, or with ")" ahead of "(", the seed is empty.
    const Case cases[] = {
        {"STORED1234", "Developer ID Application: Orbit (ORBIT12345)", "STORED1234"},
        {"", "Developer ID Application: Orbit (ORBIT12345)", "ORBIT12345"},
        {"", "Developer ID Application: Orbit (Labs) (ORBIT12345)", "ORBIT12345"},
        {"", "Developer ID Application: Orbit", ""},
        {"", "Developer ID Application: Orbit ) (", ""},
        {"", "-", ""},
        {"", "Orbit ( padded )", " padded "},
    };
    for (const Case &c : cases) {
        NotarizationConfig notarization;
        notarization.developerTeamID = QLatin1String(c.teamID);
        notarization.signingIdentity = QLatin1String(c.identity);
        EXPECT_EQ(NotaryVerificationCardModel::seedTeamID(notarization), QLatin1String(c.seed)) << c.identity;
    }
}

TEST(NotaryVerificationCardModel, TheEditorIsSeededAndASaveWritesOnlyTheTwoNotarizationFields)
{
    // The team ID is left empty here, so the one seeded into the editor can only come from the
    // identity's parentheses.
    ProjectProfile app = notarizedApp(QString(), QString(), QStringLiteral("Developer ID Application: Orbit (ORBIT12345)"));
    ProfileStore store({app});
    auto guides = std::make_shared<RecordingGuides>();
    SigningViewModel signing(ProcessRunner(), CertificateScanner(), guides);
    signing.defaults()->setValue(SigningViewModel::savedAppleIDKey, QStringLiteral("dev@example.com"));
    NotaryVerificationCardModel card;
    card.setProfileStore(&store);
    card.setSigning(&signing);
    card.setProfileID(app.id.toString());
    // The editor must later be seeded with this same name, or the credentials would be saved under
    // another name than the card displays.
    EXPECT_EQ(card.keychainProfileLine(), QStringLiteral("Keychain profile: JM_DBOFBHGY"));
    EXPECT_EQ(card.stateName(), QStringLiteral("idle"));

    // In the idle state the secondary button opens the editor; the primary one would start a
    // check.
    card.pressSecondary();
    ASSERT_TRUE(card.showingEditor());
    EXPECT_FALSE(card.editorAlreadyVerified());
    EXPECT_EQ(card.editor()->appleID(), QStringLiteral("dev@example.com"));
    EXPECT_EQ(card.editor()->teamID(), QStringLiteral("ORBIT12345"));
    EXPECT_EQ(card.editor()->keychainProfile(), QStringLiteral("JM_DBOFBHGY"));
    EXPECT_FALSE(card.editor()->isEditingAccountDetails());

    // Every return from the password guide asks for the password field again.
    card.openPasswordGuide();
    ASSERT_TRUE(guides->appPasswordReturn);
    EXPECT_EQ(guides->calls.last(), QStringLiteral("showAppPassword+page"));
    guides->appPasswordReturn();
    guides->appPasswordReturn();
    // A counter and not a flag: two returns give 2, so a repeated request is still a change that a
    // view can react to.
    EXPECT_EQ(card.editor()->passwordFocusRevision(), 2);

    // Meanwhile another edit reached the store: the save keeps it.
    ProjectProfile edited = store.profiles().first();
    edited.appName = QStringLiteral("Orbit Pro");
    // The card was given its profile id before this edit. A save that wrote back a profile copied
    // at that time would undo the new name, so it has to start from what the store holds now and
    // change two fields in it.
    store.setSelectedProfile(edited);

    // All three values differ from the seeded ones, so the checks below cannot pass on old data.
    card.saveCredentials(QStringLiteral("Team Profile"), QStringLiteral("new@example.com"), QStringLiteral("NEWTEAM123"));
    card.closeEditor();
    EXPECT_FALSE(card.showingEditor());
    // Closing the editor closes the password guide with it, so the guide does not outlive the
    // sheet that opened it.
    EXPECT_EQ(guides->calls.last(), QStringLiteral("closeAppPassword"));
    const ProjectProfile saved = store.profiles().first();
    EXPECT_EQ(saved.appName, QStringLiteral("Orbit Pro"));
    EXPECT_EQ(saved.notarization.keychainProfileName, QStringLiteral("Team Profile"));
    EXPECT_EQ(saved.notarization.developerTeamID, QStringLiteral("NEWTEAM123"));
    EXPECT_EQ(saved.notarization.signingIdentity, app.notarization.signingIdentity);
    EXPECT_EQ(signing.defaults()->stringValue(SigningViewModel::savedAppleIDKey), QStringLiteral("new@example.com"));
    EXPECT_EQ(card.stateName(), QStringLiteral("success"));
    // The save itself counts as a verification: it records this success for the profile with its
    // new credentials, though the test never asked for a check.
    EXPECT_EQ(signing.notaryTestStatus(saved),
        NotaryTestState::success(QStringLiteral("Credentials verified and saved in Keychain.")));
    EXPECT_EQ(card.headline(), QStringLiteral("Notarization credentials verified"));

    // After a success the primary button opens the editor instead of running a check, now seeded
    // from the saved profile.
    card.pressPrimary();
    ASSERT_TRUE(card.showingEditor());
    EXPECT_TRUE(card.editorAlreadyVerified());
    EXPECT_EQ(card.editor()->keychainProfile(), QStringLiteral("Team Profile"));
    EXPECT_EQ(card.editor()->teamID(), QStringLiteral("NEWTEAM123"));
}

TEST(NotaryVerificationCardModel, ASavedProfileOutrunsACheckStartedBeforeTheSave)
{
    SigningTools tools;
    // Keeps xcrun from finishing until release(), so the check is still under way when the save
    // comes.
    tools.heldXcrun();
    const ProjectProfile app = notarizedApp(QStringLiteral("P"), QStringLiteral("ORBIT12345"), QString());
    ProfileStore store({app});
    SigningViewModel signing;
    NotaryVerificationCardModel card;
    card.setProfileStore(&store);
    card.setSigning(&signing);
    card.setProfileID(app.id.toString());
    // The task is kept so that the test can wait for its end. The state must turn to testing at
    // once, before the tool is known to have started.
    auto check = signing.verifyNotaryCredentials(app);
    EXPECT_EQ(card.stateName(), QStringLiteral("testing"));
    EXPECT_FALSE(card.buttonsEnabled());
    // The save must come after the tool has started; otherwise the test would not show that a
    // result already on its way is ignored.
    ASSERT_TRUE(settle([&] { return tools.started(); }));
    card.saveCredentials(QStringLiteral("P"), QStringLiteral("dev@example.com"), QStringLiteral("ORBIT12345"));
    EXPECT_EQ(card.stateName(), QStringLiteral("success"));
    tools.release();
    // Only after this wait has the old check delivered its result, so the state has to be looked
    // at again.
    awaitTask(std::move(check));
    EXPECT_EQ(card.stateName(), QStringLiteral("success"));
    // The text is compared as well, because the old check might also end in a success, which the
    // state name could not tell from the one the save recorded.
    EXPECT_EQ(signing.notaryTestStatus(store.profiles().first()),
        NotaryTestState::success(QStringLiteral("Credentials verified and saved in Keychain.")));
}

// The onboarding preview shows the credentials sheet, but nothing in it runs a tool, opens a panel or stores anything.
TEST(NotaryVerificationCardModel, ThePreviewsSheetRunsAndStoresNothing)
{
    SigningTools tools;
    // This tool would succeed if it ran, so the empty argument list further down means that it was
    // not called.
    tools.xcrun(QStringLiteral("exit 0"));
    const ProjectProfile app = notarizedApp(QStringLiteral("P"), QStringLiteral("ORBIT12345"),
        QStringLiteral("Developer ID Application: Orbit (ORBIT12345)"));
    ProfileStore store({app});
    auto guides = std::make_shared<RecordingGuides>();
    SigningViewModel signing(ProcessRunner(), CertificateScanner(), guides);
    NotaryVerificationCardModel card;
    card.setProfileStore(&store);
    card.setSigning(&signing);
    card.setProfileID(app.id.toString());
    card.setPreview(true);

    card.openEditor();
    ASSERT_TRUE(card.showingEditor());
    NotaryCredentialsViewModel *editor = card.editor();
    EXPECT_TRUE(editor->isPreview());
    editor->setAppleID(QStringLiteral("dev@example.com"));
    editor->setAppSpecificPassword(QStringLiteral("abcd-efgh-ijkl-mnop"));
    // Saving is allowed at this point, so what holds it back below is the preview and not an
    // incomplete form.
    EXPECT_TRUE(editor->canSave());
    editor->saveAndVerify();
    EXPECT_FALSE(editor->isSaving());
    EXPECT_FALSE(editor->hasSaveTask());
    card.openPasswordGuide();
    card.saveCredentials(QStringLiteral("Other"), QStringLiteral("dev@example.com"), QStringLiteral("OTHER12345"));
    card.closeEditor();

    // Lets pending work run first; without this, the empty records below could just mean that
    // something had not started yet.
    drainWork();
    EXPECT_TRUE(tools.arguments().isEmpty());
    // The guide a real window may show is left alone, too.
    EXPECT_TRUE(guides->calls.isEmpty());
    EXPECT_EQ(store.profiles().first(), app);
    EXPECT_EQ(signing.defaults()->stringValue(SigningViewModel::savedAppleIDKey), QString());
    EXPECT_EQ(card.stateName(), QStringLiteral("idle"));

    // Out of the preview the same sheet saves through the notary tool.
    card.setPreview(false);
    card.openEditor();
    // The preview stored no Apple ID and its sheet was closed, so both fields are filled in again.
    card.editor()->setAppSpecificPassword(QStringLiteral("abcd-efgh-ijkl-mnop"));
    card.editor()->setAppleID(QStringLiteral("dev@example.com"));
    card.editor()->saveAndVerify();
    EXPECT_TRUE(card.editor()->isSaving());
    ASSERT_TRUE(settle([&] { return !card.editor()->isSaving(); }));
    EXPECT_TRUE(tools.arguments().contains(QStringLiteral("store-credentials")));
}

} // namespace
