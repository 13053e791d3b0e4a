/*
 * Drives SigningViewModel through certificate listing, notary credential checks and the choice of
 * a signing identity, with small shell scripts answering in place of the keychain and notary
 * tools. SigningTools holds those scripts and what they recorded, and the model reaches them by
 * running processes, so results arrive asynchronously. A test therefore either awaits the returned
 * task or polls a condition with settle before it looks at the model. Where timing matters, a
 * script creates the file "started" and waits for "go", which lets a test act while the tool is
 * known to be running.
 */
#include "AwaitTask.h"
#include "MacToolsEnvironment.h"
#include "SigningViewModel.h"
#include "StudioTestSupport.h"
#include "TestFiles.h"
#include "foundation/ManualClock.h"
#include "profiles/ProfileStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives the notary tests a profile with both values a check depends on: the keychain profile name,
// passed through untouched so that empty or padded names reach the model, and a Developer ID
// identity.
ProjectProfile appWithKeychainProfile(const QString &name)
{
    ProjectProfile profile = StudioSandbox::profile(QStringLiteral("Orbit"), std::nullopt);
    profile.notarization.keychainProfileName = name;
    profile.notarization.signingIdentity = QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)");
    return profile;
}

// The split goes by the name's prefix: "Developer ID Application" entries go to one list, the rest
// to the other, each in the order listed. Of the four identities here, the 2s and 4s land in the
// first list, the 1s and 3s in the second.
TEST(SigningViewModel, ScanSplitsIdentitiesByNameInKeychainOrder)
{
    SigningTools tools;
    tools.identities({
        {QStringLiteral("1111111111111111111111111111111111111111"),
            QStringLiteral("Apple Development: a@b.c (DEV0000001)")},
        {QStringLiteral("2222222222222222222222222222222222222222"),
            QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)")},
        {QStringLiteral("3333333333333333333333333333333333333333"),
            QStringLiteral("Developer ID Installer: Orbit Labs (ORBIT12345)")},
        {QStringLiteral("4444444444444444444444444444444444444444"),
            QStringLiteral("Developer ID Application: Second (SECOND1234)")},
    });
    SigningViewModel model;
    QSignalSpy scanning(&model, &SigningViewModel::isScanningCertsChanged);
    model.scanCertificates();
    // The flag is already up when scanCertificates returns, before the tool has answered, so
    // waiting for it to drop is a sound test for the end of the scan.
    EXPECT_TRUE(model.isScanningCerts());
    ASSERT_TRUE(settle([&] { return !model.isScanningCerts(); }));
    ASSERT_EQ(model.developerIDCerts().size(), 2);
    EXPECT_EQ(model.developerIDCerts()[0].hash, QStringLiteral("2222222222222222222222222222222222222222"));
    EXPECT_EQ(model.developerIDCerts()[1].hash, QStringLiteral("4444444444444444444444444444444444444444"));
    ASSERT_EQ(model.otherSigningCerts().size(), 2);
    // "Developer ID Installer" is not an application identity, whatever the certificate's own flags say.
    EXPECT_EQ(model.otherSigningCerts()[1].hash, QStringLiteral("3333333333333333333333333333333333333333"));
    // Two changes make one scan: up at the start, down at the end. A third would mean the flag
    // flickered.
    EXPECT_EQ(scanning.count(), 2);

    // A failing listing empties both lists rather than leaving the four earlier identities on
    // show. The flag is raised by hand because loadCertificates is awaited directly here, and the
    // load must lower it on failure too.
    tools.tools.setFailure(QStringLiteral("security"), QStringLiteral("no-identities"));
    model.setScanningCerts(true);
    awaitTask(model.loadCertificates());
    EXPECT_TRUE(model.developerIDCerts().isEmpty());
    EXPECT_TRUE(model.otherSigningCerts().isEmpty());
    EXPECT_FALSE(model.isScanningCerts());
}

// The exit code alone decides success: a warning on stderr with exit 0 still passes. On failure
// the message is stderr if there is any, otherwise stdout, otherwise a fixed sentence. The tool's
// text is kept as it came, including its trailing newline.
TEST(SigningViewModel, NotaryCheckOutcomes)
{
    struct Case
    {
        // An empty name falls back to the default profile name, while "  Team Profile " keeps its
        // spaces both in the command and in the message. Nothing is trimmed.
        const char *keychainProfile;
        const char *script;
        NotaryTestState expected;
        const char *usedProfile;
    };
    const Case cases[] = {
        {"", "echo warning >&2; exit 0",
            NotaryTestState::success(QStringLiteral("Connected to Apple Notary ('JM_DBOFBHGY' active in Keychain)")),
            "JM_DBOFBHGY"},
        {"  Team Profile ", "exit 0",
            NotaryTestState::success(
                QStringLiteral("Connected to Apple Notary ('  Team Profile ' active in Keychain)")),
            "  Team Profile "},
        {"P", "exit 1", NotaryTestState::failure(QStringLiteral("notarytool returned no diagnostic.")), "P"},
        {"P", "echo 'only on stdout'; exit 2", NotaryTestState::failure(QStringLiteral("only on stdout\n")), "P"},
        {"P", "echo out; printf 'Error: HTTP status code: 401\\n' >&2; exit 1",
            NotaryTestState::failure(QStringLiteral("Error: HTTP status code: 401\n")), "P"},
    };
    for (const Case &c : cases) {
        SigningTools tools;
        tools.xcrun(QLatin1String(c.script));
        SigningViewModel model;
        const ProjectProfile profile = appWithKeychainProfile(QLatin1String(c.keychainProfile));
        const NotaryTestState state = awaitTask(model.verifyNotaryCredentials(profile));
        // The awaited result and the model's own status must agree, since callers may use either
        // one.
        EXPECT_EQ(state, c.expected) << c.script;
        EXPECT_EQ(model.notaryTestStatus(), c.expected);
        // The whole argument list is compared, so an added, missing or reordered argument fails as
        // well as a wrong profile name.
        EXPECT_EQ(tools.arguments(),
            (QStringList {QStringLiteral("notarytool"), QStringLiteral("history"), QStringLiteral("--keychain-profile"),
                QLatin1String(c.usedProfile)}));
    }
}

TEST(SigningViewModel, NotaryCheckThatOutlivesTwentySecondsFails)
{
    SigningTools tools;
    // With exec the shell becomes the sleep process, so ending the command leaves no child behind.
    // The 60 seconds are real time and far longer than the test should take; the limit itself is
    // measured on the manual clock.
    tools.xcrun(QStringLiteral("touch '%1'; exec sleep 60").arg(tools.scripts.filePath(QStringLiteral("started"))));
    auto clock = std::make_shared<ManualClock>();
    SigningViewModel model {ProcessRunner(clock)};
    auto check = model.verifyNotaryCredentials(appWithKeychainProfile(QStringLiteral("P")));
    EXPECT_TRUE(model.notaryTestStatus().isTesting());
    // Both conditions are needed before time is moved: the script must be running, and the time
    // limit must already be waiting on the clock. Advancing earlier could pass the 20 seconds
    // before anything was counting them.
    ASSERT_TRUE(settle([&] { return tools.started() && clock->sleeperCount() > 0; }));
    clock->advance(20);
    const NotaryTestState state = awaitTask(std::move(check));
    EXPECT_EQ(state,
        NotaryTestState::failure(
            QStringLiteral("The command did not finish within 20 seconds. Check your connection and try again.")));
}

TEST(SigningViewModel, ALaterCheckResetOrIdentityChoiceVoidsTheRunningCheck)
{
    SigningTools tools;
    tools.heldXcrun();
    ProjectProfile profile = appWithKeychainProfile(QStringLiteral("P"));
    ProfileStore store({profile});
    SigningViewModel model;

    auto running = model.verifyNotaryCredentials(profile);
    // The identity must be changed while the tool is really running, otherwise this would not show
    // that a check in progress is voided.
    ASSERT_TRUE(settle([&] { return tools.started(); }));
    // While it tests, asking again starts nothing.
    model.testNotaryCredentials(profile);
    model.selectSigningIdentity(QStringLiteral("-"), profile, store);
    EXPECT_TRUE(model.notaryTestStatus().isIdle());
    tools.release();
    // The held tool now finishes, but its check was voided by the identity choice. The task itself
    // reports idle, and the late result does not overwrite the model's status.
    EXPECT_TRUE(awaitTask(std::move(running)).isIdle());
    EXPECT_TRUE(model.notaryTestStatus().isIdle());

    // From a finished state a new test starts and shows testing again.
    auto again = model.verifyNotaryCredentials(profile);
    EXPECT_TRUE(awaitTask(std::move(again)).isSuccess());
    model.testNotaryCredentials(profile);
    EXPECT_TRUE(model.notaryTestStatus().isTesting());
    ASSERT_TRUE(settle([&] { return model.notaryTestStatus().isSuccess(); }));
    model.resetNotaryTest();
    EXPECT_TRUE(model.notaryTestStatus().isIdle());
}

// A result is tied to the app's id, the keychain profile name and the signing identity together.
// Asked about a profile that differs in any of the three, the model answers idle instead of
// lending it another subject's success.
TEST(SigningViewModel, ANotaryResultCountsOnlyForTheAppKeychainProfileAndIdentityItWasMadeFor)
{
    SigningTools tools;
    tools.xcrun(QStringLiteral("exit 0"));
    SigningViewModel model;
    const ProjectProfile profile = appWithKeychainProfile(QStringLiteral("P"));
    awaitTask(model.verifyNotaryCredentials(profile));
    EXPECT_TRUE(model.notaryTestStatus(profile).isSuccess());

    // Each copy differs from the checked profile in exactly one field, so a failure points to the
    // part of the comparison that was lost.
    ProjectProfile otherApp = profile;
    otherApp.id = QUuid::createUuid();
    ProjectProfile otherKeychain = profile;
    otherKeychain.notarization.keychainProfileName = QStringLiteral("Q");
    ProjectProfile otherIdentity = profile;
    otherIdentity.notarization.signingIdentity = QStringLiteral("Developer ID Application: Else (ELSE123456)");
    for (const ProjectProfile &other : {otherApp, otherKeychain, otherIdentity})
        EXPECT_TRUE(model.notaryTestStatus(other).isIdle());

    // An empty keychain profile name is the default name: the same subject.
    ProjectProfile defaulted = profile;
    // The check is made with the default name spelled out and the question asked with an empty
    // one. They match only if the empty name is resolved before the comparison.
    defaulted.notarization.keychainProfileName = QStringLiteral("JM_DBOFBHGY");
    awaitTask(model.verifyNotaryCredentials(defaulted));
    defaulted.notarization.keychainProfileName.clear();
    EXPECT_TRUE(model.notaryTestStatus(defaulted).isSuccess());
}

// The search starts from the last opening parenthesis and needs a closing one after it: "Name
// (First) (SECOND1234)" gives SECOND1234, while "Broken ) name (open" gives nothing because its
// only closing one comes earlier. Without a match the result is empty, which callers must take as
// "no team known".
TEST(SigningViewModel, TeamIDIsTheTextInTheLastParentheses)
{
    const QPair<const char *, const char *> cases[] = {
        {"Developer ID Application: Orbit Labs (ORBIT12345)", "ORBIT12345"},
        {"Apple Development: me@example.com", ""},
        {"Name (First) (SECOND1234)", "SECOND1234"},
        {"Broken ) name (open", ""},
        {"Empty ()", ""},
        {"", ""},
    };
    for (const auto &[name, team] : cases)
        EXPECT_EQ(SigningViewModel::extractTeamID(QLatin1String(name)), QLatin1String(team)) << name;
}

// Choosing an identity also sets whether notarization is enabled: on for a Developer ID, off for
// "-". The team ID is replaced only when the identity's name contains one, so KEPT000001 becomes
// ORBIT12345, and "-" then leaves ORBIT12345 in place. Each choice also renews verificationID,
// which sets earlier checks apart from later ones.
TEST(SigningViewModel, ChoosingAnIdentityWritesTheProfileAndKeepsAMissingTeamID)
{
    ProjectProfile profile = StudioSandbox::profile(QStringLiteral("Orbit"), std::nullopt);
    profile.notarization.developerTeamID = QStringLiteral("KEPT000001");
    ProfileStore store({profile});
    SigningViewModel model;
    const QUuid before = model.verificationID();

    model.selectSigningIdentity(QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)"), profile, store);
    NotarizationConfig stored = store.profiles().first().notarization;
    EXPECT_EQ(stored.signingIdentity, QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)"));
    EXPECT_TRUE(stored.enabled);
    EXPECT_EQ(stored.developerTeamID, QStringLiteral("ORBIT12345"));
    EXPECT_NE(model.verificationID(), before);

    // The profile is read back from the store so that the second choice starts from the team ID
    // just written, not from KEPT000001.
    model.selectSigningIdentity(QStringLiteral("-"), store.profiles().first(), store);
    stored = store.profiles().first().notarization;
    EXPECT_EQ(stored.signingIdentity, QStringLiteral("-"));
    EXPECT_FALSE(stored.enabled);
    EXPECT_EQ(stored.developerTeamID, QStringLiteral("ORBIT12345"));

    // An app the store does not hold changes nothing there; the check is reset all the same.
    ProjectProfile stranger = StudioSandbox::profile(QStringLiteral("Stranger"), std::nullopt);
    const QUuid beforeStranger = model.verificationID();
    model.selectSigningIdentity(QStringLiteral("-"), stranger, store);
    EXPECT_EQ(store.profiles().size(), 1);
    EXPECT_NE(model.verificationID(), beforeStranger);
}

TEST(SigningViewModel, TheDeveloperIDGuideLearnsTheFirstCertificateAndRescansWhenDone)
{
    SigningTools tools;
    auto guides = std::make_shared<RecordingGuides>();
    // The model is on the heap so that the test can destroy it while the guide still holds its
    // callback.
    auto model = std::make_unique<SigningViewModel>(ProcessRunner(), CertificateScanner(), guides);
    // Without a recorder nothing is recorded; with one, the help event.
    model->openDeveloperIDGuide();
    auto analytics = std::make_shared<RecordingAnalyticsClient>();
    model->setMonitoring(std::make_shared<MonitoringRecorder>(analytics));
    EXPECT_FALSE(guides->lastDetected);
    EXPECT_EQ(guides->lastName, std::nullopt);

    awaitTask(model->loadCertificates());
    model->openDeveloperIDGuide();
    EXPECT_TRUE(guides->lastDetected);
    EXPECT_EQ(guides->lastName, QStringLiteral("Developer ID Application: Vellport Test Team (VPTEST1234)"));
    // The guide was opened twice but only one event is expected, because the first opening came
    // before the recorder was set.
    ASSERT_EQ(analytics->events.size(), 1);
    EXPECT_EQ(analytics->events.first().first, QStringLiteral("help_opened"));
    EXPECT_EQ(analytics->events.first().second,
        (QMap<QString, QString> {{QStringLiteral("screen"), QStringLiteral("signing")},
            {QStringLiteral("topic"), QStringLiteral("developer_id")}}));
    ASSERT_TRUE(guides->lastDone);
    guides->lastDone();
    EXPECT_TRUE(model->isScanningCerts());
    ASSERT_TRUE(settle([&] { return !model->isScanningCerts(); }));

    // The guide can outlive the model, so its done callback must do nothing once the model is
    // gone. There is no value to check: the call only has to return without touching the destroyed
    // object.
    model.reset();
    guides->lastDone();
}

// What the keychain says of a chosen identity is judged from a listing that has finished: before the first one it
// is being checked; while a newer one runs, the last one's verdict stands until the new lists are applied (the
// floating guide rescans every 1.5 seconds, and the marks that follow the verdict must not flicker).
TEST(SigningViewModel, TheKeychainVerdictFollowsTheLastFinishedListing)
{
    SigningTools tools;
    const QString held = QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)");
    const QString heldHash = QStringLiteral("2222222222222222222222222222222222222222");
    const QString gone = QStringLiteral("Developer ID Application: Gone (GONE000001)");
    tools.identities({{heldHash, held}});
    SigningViewModel model;
    EXPECT_EQ(model.keychainVerdict(gone), KeychainVerdict::checking) << "before any listing";
    model.holdToolRuns();
    // While tool runs are held, the task ends without a listing having been applied. The verdict
    // has to stay at checking, and an unfinished listing must not count as a missing identity.
    awaitTask(model.loadCertificates());
    EXPECT_EQ(model.keychainVerdict(held), KeychainVerdict::checking) << "a listing asked for but held";
    EXPECT_FALSE(model.keychainLacksIdentity(gone));

    // The spy is attached before the release, so the signal of the first finished listing cannot
    // be missed.
    QSignalSpy listed(&model, &SigningViewModel::keychainListed);
    model.releaseToolRuns();
    ASSERT_TRUE(settle([&] { return listed.count() == 1; }));
    EXPECT_EQ(model.keychainListingRevision(), 1);
    // An identity may be given by full name or by hash. The bare prefix "Developer ID Application"
    // matches no entry as a whole and so is lacking, while "-" and an empty identity need no
    // certificate and count as held.
    const struct
    {
        QString identity;
        KeychainVerdict verdict;
    } cases[] = {
        {held, KeychainVerdict::holds},
        {heldHash.toLower(), KeychainVerdict::holds},
        {gone, KeychainVerdict::lacks},
        {QStringLiteral("Developer ID Application"), KeychainVerdict::lacks},
        {QStringLiteral("-"), KeychainVerdict::holds},
        {QString(), KeychainVerdict::holds},
    };
    for (const auto &c : cases)
        EXPECT_EQ(model.keychainVerdict(c.identity), c.verdict) << c.identity.toStdString();
    EXPECT_TRUE(model.keychainLacksIdentity(gone));

    // The certificate is removed; until the new listing is in, the last one's verdict stands.
    const QString script
        = QStringLiteral("#!/bin/sh\ntouch '%1'; while [ ! -e '%2' ]; do sleep 0.02; done\n"
                         "echo '     0 valid identities found'\n")
              .arg(tools.scripts.filePath(QStringLiteral("started")), tools.scripts.filePath(QStringLiteral("go")));
    const QString path = tools.scripts.filePath(QStringLiteral("security"));
    writeFile(path, script.toUtf8());
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
    model.scanCertificates();
    ASSERT_TRUE(settle([&] { return tools.started(); }));
    EXPECT_EQ(model.keychainVerdict(held), KeychainVerdict::holds);
    EXPECT_EQ(model.keychainVerdict(gone), KeychainVerdict::lacks);
    tools.release();
    ASSERT_TRUE(settle([&] { return listed.count() == 2; }));
    EXPECT_EQ(model.keychainListingRevision(), 2);
    EXPECT_FALSE(model.isScanningCerts());
    EXPECT_EQ(model.keychainVerdict(held), KeychainVerdict::lacks);
    EXPECT_EQ(model.keychainVerdict(heldHash), KeychainVerdict::lacks);
}

// Two loads overlap and the older one answers last. Only the newest request may fill the lists;
// otherwise a slow early listing would bring back outdated certificates.
TEST(SigningViewModel, OnlyTheNewestOfOverlappingScansIsApplied)
{
    SigningTools tools;
    // The first listing answers only once the test lets it, after the second one has answered.
    const QString script = QStringLiteral(
        "#!/bin/sh\n"
        "if [ ! -e '%1' ]; then touch '%1'; while [ ! -e '%2' ]; do sleep 0.02; done;\n"
        "  echo '  1) 1111111111111111111111111111111111111111 \"Developer ID Application: Old (OLD0000001)\"'\n"
        "else\n"
        "  echo '  1) 2222222222222222222222222222222222222222 \"Developer ID Application: New (NEW0000001)\"'\n"
        "fi\n"
        "echo '     1 valid identities found'\n")
                               .arg(tools.scripts.filePath(QStringLiteral("started")),
                                   tools.scripts.filePath(QStringLiteral("go")));
    const QString path = tools.scripts.filePath(QStringLiteral("security"));
    writeFile(path, script.toUtf8());
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);

    SigningViewModel model;
    model.setScanningCerts(true);
    auto older = model.loadCertificates();
    // The second load may begin only when the first run has left its marker, because the marker is
    // what decides which run waits.
    ASSERT_TRUE(settle([&] { return tools.started(); }));
    auto newer = model.loadCertificates();
    awaitTask(std::move(newer));
    ASSERT_EQ(model.developerIDCerts().size(), 1);
    EXPECT_EQ(model.developerIDCerts().first().name, QStringLiteral("Developer ID Application: New (NEW0000001)"));
    // The flag drops with the newest load although the older tool is still running, since nothing
    // more is expected from that one.
    EXPECT_FALSE(model.isScanningCerts());

    // Attached after the new list is in place, the spy counts only what the older load does.
    QSignalSpy lists(&model, &SigningViewModel::developerIDCertsChanged);
    tools.release();
    // The older load is awaited to its end before the checks, since until then an unchanged list
    // would prove nothing.
    awaitTask(std::move(older));
    EXPECT_EQ(lists.count(), 0);
    EXPECT_EQ(model.developerIDCerts().first().name, QStringLiteral("Developer ID Application: New (NEW0000001)"));
}

} // namespace
