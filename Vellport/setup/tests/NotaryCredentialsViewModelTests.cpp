#include "AwaitTask.h"
#include "MacToolsEnvironment.h"
#include "NotaryCredentialsViewModel.h"
#include "StudioTestSupport.h"
#include "foundation/ManualClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Starts with "abcd", the part that the save test looks for in the tool's arguments.
const QString kSavedStandInPassword = QStringLiteral("abcd-efgh-ijkl-mnop");

// True means only that the save ended, whether it worked or not, so callers check isSuccess() as
// well.
bool finishSave(NotaryCredentialsViewModel &model)
{
    return settle([&] { return !model.isSaving(); });
}

TEST(NotaryCredentialsViewModel, CreationDecidesTheEditorFromTheUntrimmedTexts)
{
    struct Case
    {
        const char *profile;
        const char *teamID;
        const char *appleID;
        bool editing;
        const char *keychainProfile;
    };
    // Complete account details keep the editor closed. It opens for a team ID with a trailing
    // space, with nine characters or with a hyphen, for an empty one, and for an Apple ID without
    // "@". An empty profile falls back to the built-in name.
    const Case cases[] = {
        {"", "ABCDE12345", "dev@example.com", false, "JM_DBOFBHGY"},
        {"Team", "ABCDE12345", "dev@example.com", false, "Team"},
        {"", "ABCDE12345 ", "dev@example.com", true, "JM_DBOFBHGY"},
        {"", "", "dev@example.com", true, "JM_DBOFBHGY"},
        {"", "ABCDE12345", "dev.example.com", true, "JM_DBOFBHGY"},
        {"", "ABCDE1234", "dev@example.com", true, "JM_DBOFBHGY"},
        {"", "ABCDE-1234", "dev@example.com", true, "JM_DBOFBHGY"},
    };
    for (const Case &c : cases) {
        NotaryCredentialsViewModel model(
            QLatin1String(c.profile), QLatin1String(c.teamID), QLatin1String(c.appleID));
        EXPECT_EQ(model.isEditingAccountDetails(), c.editing) << c.teamID << " " << c.appleID;
        EXPECT_EQ(model.keychainProfile(), QLatin1String(c.keychainProfile));
        // The text is kept exactly as given, trailing space included.
        EXPECT_EQ(model.teamID(), QLatin1String(c.teamID));
        EXPECT_EQ(model.initialTeamID(), QLatin1String(c.teamID));
        EXPECT_FALSE(model.statusMessage().has_value());
        EXPECT_EQ(model.passwordFocusRevision(), 0);
    }
}

TEST(NotaryCredentialsViewModel, SaveRuleTeamIDFeedbackAndRestoreOffers)
{
    struct Case
    {
        const char *appleID;
        const char *teamID;
        const char *password;
        bool teamValid;
        bool looksLikeName;
        bool canSave;
    };
    // Unlike the choice of editor, the save rule ignores blanks around the texts, so "ABCDE12345 "
    // is accepted. Nine or eleven characters fail, and so does "Orbit Labs", which has ten but
    // contains a space. An empty team ID is invalid without being taken for a name, so an
    // untouched field draws no such remark. A password of blanks counts as none.
    const Case cases[] = {
        {"dev@example.com", "ABCDE12345", "abcd-efgh", true, false, true},
        {" dev@example.com ", "ABCDE12345 ", "x", true, false, true},
        {"dev.example.com", "ABCDE12345", "x", true, false, false},
        {"dev@example.com", "ABCDE1234", "x", false, true, false},
        {"dev@example.com", "ABCDE123456", "x", false, true, false},
        {"dev@example.com", "ABCDE-1234", "x", false, true, false},
        {"dev@example.com", "Orbit Labs", "x", false, true, false},
        {"dev@example.com", "", "x", false, false, false},
        {"dev@example.com", "ABCDE12345", " \n\t ", true, false, false},
        {"dev@example.com", "ABCDE12345", "", true, false, false},
    };
    for (const Case &c : cases) {
        NotaryCredentialsViewModel model(QString {}, QString {}, QString {});
        model.setAppleID(QLatin1String(c.appleID));
        model.setTeamID(QLatin1String(c.teamID));
        model.setAppSpecificPassword(QLatin1String(c.password));
        EXPECT_EQ(model.isTeamIDValid(), c.teamValid) << c.teamID;
        EXPECT_EQ(model.teamIDLooksLikeName(), c.looksLikeName) << c.teamID;
        EXPECT_EQ(model.canSave(), c.canSave) << c.appleID << "|" << c.teamID << "|" << c.password;
        // Nothing to restore when the sheet opened without values.
        EXPECT_FALSE(model.canRestoreSavedAppleID());
        EXPECT_FALSE(model.canRestoreSavedTeamID());
    }

    // The values given here are what the restore actions go back to, whatever is typed later.
    NotaryCredentialsViewModel opened(QString(), QStringLiteral("ABCDE12345"), QStringLiteral("dev@example.com"));
    EXPECT_FALSE(opened.canRestoreSavedAppleID());
    // One leading space is enough for the offer, because the text is compared untrimmed with the
    // opening value.
    opened.setAppleID(QStringLiteral(" dev@example.com"));
    EXPECT_TRUE(opened.canRestoreSavedAppleID());
    opened.setTeamID(QStringLiteral("ZZZZZ99999"));
    EXPECT_TRUE(opened.canRestoreSavedTeamID());
    opened.restoreSavedAppleID();
    opened.restoreSavedTeamID();
    EXPECT_EQ(opened.appleID(), QStringLiteral("dev@example.com"));
    EXPECT_EQ(opened.teamID(), QStringLiteral("ABCDE12345"));
    EXPECT_FALSE(opened.canRestoreSavedAppleID());
}

TEST(NotaryCredentialsViewModel, PasswordHistoryKeepsFiftyAndUndoWalksBack)
{
    NotaryCredentialsViewModel model(QString {}, QString {}, QString {});
    // Each call stores the value it replaces, so 60 edits would record texts of 0 to 59 letters.
    // The limit of 50 leaves those of 10 to 59.
    for (int typed = 1; typed <= 60; ++typed)
        model.setAppSpecificPassword(QString(typed, QLatin1Char('p')));
    ASSERT_EQ(model.passwordEditHistory().size(), 50);
    // The ten oldest earlier values (the empty text and one to nine letters) fell off.
    EXPECT_EQ(model.passwordEditHistory().first(), QString(10, QLatin1Char('p')));
    EXPECT_EQ(model.passwordEditHistory().last(), QString(59, QLatin1Char('p')));

    // Setting the same value records nothing.
    model.setAppSpecificPassword(model.appSpecificPassword());
    EXPECT_EQ(model.passwordEditHistory().size(), 50);

    // Undo takes the newest entry off the history and records nothing itself: the password goes
    // from 60 to 59 letters and 49 entries remain.
    model.undoPasswordEdit();
    EXPECT_EQ(model.appSpecificPassword(), QString(59, QLatin1Char('p')));
    EXPECT_EQ(model.passwordEditHistory().size(), 49);
    // 49 more steps lead from 59 letters down to 10, the oldest text still kept.
    for (int undo = 0; undo < 49; ++undo)
        model.undoPasswordEdit();
    EXPECT_EQ(model.appSpecificPassword(), QString(10, QLatin1Char('p')));
    EXPECT_TRUE(model.passwordEditHistory().isEmpty());
    EXPECT_FALSE(model.canUndoPasswordEdit());
    // With an empty history an undo changes nothing; in particular it does not empty the field.
    model.undoPasswordEdit();
    EXPECT_EQ(model.appSpecificPassword(), QString(10, QLatin1Char('p')));

    NotaryCredentialsViewModel fresh(QString {}, QString {}, QString {});
    fresh.setAppSpecificPassword(QStringLiteral("a"));
    ASSERT_EQ(fresh.passwordEditHistory(), QStringList {QString()});
    fresh.setAppSpecificPassword(QStringLiteral("ab"));
    // Clearing drops the history too, so no undo can bring the password back.
    fresh.clearPassword();
    EXPECT_TRUE(fresh.appSpecificPassword().isEmpty());
    EXPECT_TRUE(fresh.passwordEditHistory().isEmpty());

    // A counter makes a repeated request visible as a further change, which a flag that is already
    // set could not do.
    fresh.requestPasswordFocus();
    fresh.requestPasswordFocus();
    EXPECT_EQ(fresh.passwordFocusRevision(), 2);
}

TEST(NotaryCredentialsViewModel, SavePassesThePasswordOnlyOnStandardInputAndKeepsTrimmedValues)
{
    MacToolsEnvironment tools;
    NotaryCredentialsViewModel model(QString {}, QString {}, QString {});
    model.setAppleID(QStringLiteral("  dev@example.com \n"));
    model.setTeamID(QStringLiteral("ABCDE12345 "));
    // The blanks around the password must not reach the tool; the standard input checked below
    // holds the bare password.
    model.setAppSpecificPassword(QStringLiteral(" ") + kSavedStandInPassword + QStringLiteral("\n"));
    QSignalSpy success(&model, &NotaryCredentialsViewModel::isSuccessChanged);
    model.saveAndVerify();
    // Saving is already on when saveAndVerify() returns, which is what makes waiting for its end
    // reliable. Until then a second save and an undo are both refused.
    EXPECT_TRUE(model.isSaving());
    EXPECT_FALSE(model.canSave());
    EXPECT_FALSE(model.canUndoPasswordEdit());
    ASSERT_TRUE(finishSave(model));

    EXPECT_TRUE(model.isSuccess());
    EXPECT_EQ(success.count(), 1);
    EXPECT_EQ(model.statusMessage(), QStringLiteral("Credentials verified and saved in Keychain."));
    EXPECT_EQ(model.appleID(), QStringLiteral("dev@example.com"));
    EXPECT_EQ(model.teamID(), QStringLiteral("ABCDE12345"));
    // After a success the password goes from the field and from the undo history; the account
    // details stay, trimmed.
    EXPECT_TRUE(model.appSpecificPassword().isEmpty());
    EXPECT_TRUE(model.passwordEditHistory().isEmpty());

    const QList<MacToolsEnvironment::Call> calls = tools.calls(QStringLiteral("xcrun"));
    // A single call both validates and stores the credentials.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments,
        (QStringList {QStringLiteral("notarytool"), QStringLiteral("store-credentials"), QStringLiteral("JM_DBOFBHGY"),
            QStringLiteral("--apple-id"), QStringLiteral("dev@example.com"), QStringLiteral("--team-id"),
            QStringLiteral("ABCDE12345"), QStringLiteral("--validate")}));
    // The tool reads the password as one line, so exactly one newline follows it.
    EXPECT_EQ(calls[0].standardInput, kSavedStandInPassword.toUtf8() + '\n');
    for (const QString &argument : calls[0].arguments)
        EXPECT_FALSE(argument.contains(QStringLiteral("abcd")));
}

TEST(NotaryCredentialsViewModel, FailedSavesShowTheHintThenTheToolsOwnTextAndKeepTheInputs)
{
    struct Case
    {
        const char *script;
        const char *message;
    };
    // The message is a hint, a newline and then the tool's standard error unchanged, including the
    // newline from echo. A 401 points to the credentials, an unresolved host to the connection and
    // a missing item to the Keychain; without a known text the general hint stands alone.
    const Case cases[] = {
        {"echo 'Error: HTTP status code: 401. Invalid credentials.' >&2; exit 69",
            "Check your Apple ID, Team ID, and app-specific password, then save and verify again.\n"
            "Error: HTTP status code: 401. Invalid credentials.\n"},
        {"echo 'Error: Could not resolve host: appstoreconnect.apple.com' >&2; exit 1",
            "Check your internet connection and retry. This does not mean your credentials are invalid.\n"
            "Error: Could not resolve host: appstoreconnect.apple.com\n"},
        {"echo 'No Keychain password item found for profile' >&2; exit 1",
            "Add your Apple ID, Team ID, and an app-specific password to this Mac’s Keychain.\n"
            "No Keychain password item found for profile\n"},
        // Only standard error is read; standard output is not a diagnostic here.
        {"echo 'HTTP 401' ; exit 1", "Review the technical details and retry verification.\n"},
    };
    for (const Case &c : cases) {
        SigningTools tools;
        tools.xcrun(QLatin1String(c.script));
        NotaryCredentialsViewModel model(QStringLiteral("Team"), QStringLiteral("ABCDE12345"),
            QStringLiteral("dev@example.com"));
        model.setAppSpecificPassword(QStringLiteral("wrong-pass"));
        model.saveAndVerify();
        ASSERT_TRUE(finishSave(model));
        EXPECT_FALSE(model.isSuccess());
        EXPECT_EQ(model.statusMessage(), QString::fromUtf8(c.message)) << c.script;
        EXPECT_EQ(model.appSpecificPassword(), QStringLiteral("wrong-pass"));
        // The one entry is the empty text from before the password was set: a failed save leaves
        // the undo history alone.
        EXPECT_EQ(model.passwordEditHistory().size(), 1);
        // A new save clears the message until its outcome arrives.
        SigningTools held;
        // The held tool keeps the save pending, so the cleared message can be seen before an
        // outcome replaces it.
        held.heldXcrun();
        // No password is typed again, since the failed save kept the one in the field.
        model.saveAndVerify();
        EXPECT_FALSE(model.statusMessage().has_value());
        held.release();
        ASSERT_TRUE(finishSave(model));
        EXPECT_TRUE(model.isSuccess());
    }
}

TEST(NotaryCredentialsViewModel, ASaveLongerThanThirtySecondsEndsWithTheRunnersMessage)
{
    SigningTools tools;
    tools.heldXcrun();
    auto clock = std::make_shared<ManualClock>();
    // The runner measures its limit on the manual clock, so the thirty seconds pass without real
    // waiting.
    NotaryCredentialsViewModel model(
        QString(), QStringLiteral("ABCDE12345"), QStringLiteral("dev@example.com"), ProcessRunner(clock));
    model.setAppSpecificPassword(QStringLiteral("abcd"));
    model.saveAndVerify();
    // Both conditions are needed: time advanced before the runner sleeps on the clock would not
    // count towards its limit.
    ASSERT_TRUE(settle([&] { return tools.started() && clock->sleeperCount() > 0; }));
    // 29.5 s is just inside the limit and the next 0.5 s reaches it. Processing events in between
    // would let a timeout that came too early show up.
    clock->advance(29.5);
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.isSaving());
    clock->advance(0.5);
    ASSERT_TRUE(finishSave(model));
    EXPECT_FALSE(model.isSuccess());
    EXPECT_EQ(model.statusMessage(),
        QStringLiteral("The command did not finish within 30 seconds. Check your connection and try again."));
    EXPECT_EQ(model.appSpecificPassword(), QStringLiteral("abcd"));
}

TEST(NotaryCredentialsViewModel, CancellingASaveStopsTheToolAndLeavesNoMessage)
{
    SigningTools tools;
    tools.heldXcrun();
    NotaryCredentialsViewModel model(QString(), QStringLiteral("ABCDE12345"), QStringLiteral("dev@example.com"));
    // Differs from the opening value, and the password set next leaves an undo entry, so both
    // actions tried below would change something if the running save did not block them.
    model.setTeamID(QStringLiteral("ZZZZZ99999"));
    model.setAppSpecificPassword(QStringLiteral("abcd"));
    model.saveAndVerify();
    ASSERT_TRUE(settle([&] { return tools.started(); }));

    // Nothing restores or opens the editor while saving.
    model.restoreSavedTeamID();
    model.undoPasswordEdit();
    EXPECT_EQ(model.teamID(), QStringLiteral("ZZZZZ99999"));
    EXPECT_EQ(model.appSpecificPassword(), QStringLiteral("abcd"));

    // The held tool is never released, so only the cancel can end this save. It counts as neither
    // success nor failure: no message appears and the password stays for another try.
    model.cancelSave();
    ASSERT_TRUE(finishSave(model));
    EXPECT_FALSE(model.isSuccess());
    EXPECT_FALSE(model.statusMessage().has_value());
    EXPECT_EQ(model.appSpecificPassword(), QStringLiteral("abcd"));
}

TEST(NotaryCredentialsViewModel, APasswordOverTheInputLimitIsRefusedBeforeTheToolStarts)
{
    MacToolsEnvironment tools;
    NotaryCredentialsViewModel model(QString(), QStringLiteral("ABCDE12345"), QStringLiteral("dev@example.com"));
    // 4096 letters and the newline that ends the input line make 4097 bytes, one over the limit.
    model.setAppSpecificPassword(QString(4096, QLatin1Char('x')));
    model.saveAndVerify();
    ASSERT_TRUE(finishSave(model));
    EXPECT_EQ(model.statusMessage(), QStringLiteral("Protected command input must be at most 4096 bytes."));
    // The empty call list shows that the refusal came before xcrun was started.
    EXPECT_TRUE(tools.calls(QStringLiteral("xcrun")).isEmpty());
}

} // namespace
