// The inspector column's controller and its cards' models over the studio's fakes: what each card shows for the
// app's stored settings and the studio's state, and what its actions change.

#include "AwaitTask.h"
#include "CanvasTestSupport.h"
#include "InspectorAppSourceModel.h"
#include "InspectorGitHubModel.h"
#include "InspectorSecurityModel.h"
#include "InspectorSparkleModel.h"
#include "InspectorWebModel.h"
#include "StudioColors.h"
#include "StudioRightInspectorController.h"
#include "StudioTestSupport.h"
#include "TestFiles.h"
#include "foundation/VellportError.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Works for any card model with these three setters. The app is passed by its ID alone, so the
// card shows what the store holds and not the profile given here; a test that changes a profile
// has to store it before the change can show.
template<typename Model> void showApp(Model &model, Studio &fixture, const ProjectProfile &profile)
{
    model.setProfileStore(fixture.store.get());
    model.setViewModel(fixture.studio.get());
    model.setProfileID(profile.id.toString(QUuid::WithoutBraces));
}

// Answers every git call still waiting, oldest first, until `done` holds.
bool answerInspectorGit(FakeGit &git, const std::function<bool()> &done)
{
    // Each pass answers at most one waiting call and then asks `done`. A call that git only
    // receives because an earlier one was answered is therefore picked up by a later pass.
    // Answered calls keep their index in the gate, which is why the scan starts at 0 each time and
    // skips them.
    return settle([&] {
        for (qsizetype i = 0; i < git.gate.count(); ++i) {
            if (!git.gate.isAnswered(i)) {
                git.answer(i);
                break;
            }
        }
        return done();
    });
}

// Keeps the copied texts in the order they came in, so a test can check both what was copied and
// that a refused copy added nothing. It reports success for each text.
class RecordingInspectorPasteboard : public StudioPasteboard
{
public:
    QStringList texts;
    bool setPlainText(const QString &text) override
    {
        texts.append(text);
        return true;
    }
};

// A git repository folder whose origin is `remote`; only its configuration is written.
void writeOriginRepository(const QString &folder, const QString &remote)
{
    // The file is enough for code that reads the origin from the configuration itself. The folder
    // has no HEAD, objects or refs, so a real git command would not accept it as a repository.
    writeFile(folder + QStringLiteral("/.git/config"),
        QStringLiteral("[core]\n\tbare = false\n[remote \"origin\"]\n\turl = %1\n\tfetch = "
                       "+refs/heads/*:refs/remotes/origin/*\n")
            .arg(remote)
            .toUtf8());
}

} // namespace

// MARK: Column

TEST(InspectorColumn, ExpandAllAndTheGuidedSteps)
{
    // The column starts with its default open states. The first title check shows that at least
    // one card is closed in them, so the first expandAll has to open cards and not close them.
    Studio fixture;
    StudioRightInspectorController column;
    column.setViewModel(fixture.studio.get());
    EXPECT_EQ(column.expandAllTitle(), QStringLiteral("Expand All"));
    EXPECT_TRUE(column.isAppSourceExpanded());

    // The spy is created after the set-up, so it counts expandAll alone. Several cards may open in
    // that call, but the states are stored as one value and the signal has to come exactly once.
    QSignalSpy changes(&column, &StudioRightInspectorController::openStatesChanged);
    column.expandAll();
    EXPECT_TRUE(column.allSectionsExpanded());
    EXPECT_EQ(column.expandAllTitle(), QStringLiteral("Collapse All"));
    EXPECT_EQ(changes.count(), 1);
    // One closed card is enough to turn the title back. The next expandAll therefore opens that
    // card again, and only the one after it, with all five open, closes them.
    column.setWebExpanded(false);
    EXPECT_EQ(column.expandAllTitle(), QStringLiteral("Expand All"));
    column.expandAll();
    EXPECT_TRUE(column.isWebExpanded());
    column.expandAll();
    EXPECT_FALSE(column.isAppSourceExpanded() || column.isSecurityExpanded() || column.isGitHubExpanded());

    // The tip is retired before the window switches modes; without configured tips it is left alone.
    QStringList invalidatedWhenAsked;
    // The lambda runs inside the emit and copies the list as it stands at that moment. If the
    // signal went out before the tip was invalidated, the copy would be empty and the check below
    // would fail.
    QObject::connect(&column, &StudioRightInspectorController::guidedStepsRequested,
        [&] { invalidatedWhenAsked = fixture.tips->invalidated; });
    column.showGuidedSteps();
    EXPECT_EQ(invalidatedWhenAsked, QStringList {QStringLiteral("GuidedStepsTip")});
    // The list is cleared because the first call left its entry there. With tips switched off the
    // request still has to go out once, while the list stays empty.
    fixture.tips->configured = false;
    fixture.tips->invalidated.clear();
    QSignalSpy asked(&column, &StudioRightInspectorController::guidedStepsRequested);
    column.showGuidedSteps();
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(fixture.tips->invalidated.isEmpty());
}

// MARK: App build source

TEST(InspectorAppSource, RefreshesOnFirstShowAndWhenTheProjectPathChanges)
{
    Studio fixture;
    appRepository(*fixture.git);
    fixture.select(fixture.orbit);
    // Gating holds each git call until the test answers it, so the card can be checked before its
    // first refresh has a result. It is switched on after the app is selected, so that git calls
    // made by the selection are not held.
    fixture.git->gated = true;
    InspectorAppSourceModel model;

    // Before a refresh has finished: "Current files" and the no-branch sentence, configured all the same.
    showApp(model, fixture, fixture.orbit);
    EXPECT_EQ(model.header().summary, QStringLiteral("Current files"));
    EXPECT_EQ(model.sentence(), QStringLiteral("No Git branch detected. Vellport builds the current project files."));
    EXPECT_TRUE(model.header().isConfigured);
    EXPECT_EQ(model.header().iconKind, QStringLiteral("genericApp"));
    // An assertion, because the next line dereferences the optional. The accessor returns a
    // reference to the model's own task, so its progress is watched in place and the task stays
    // with the model.
    ASSERT_TRUE(model.keyedRefresh().has_value());
    ASSERT_TRUE(answerInspectorGit(*fixture.git, [&] { return model.keyedRefresh()->isReady(); }));
    fixture.git->gated = false;

    // The current branch is chosen committed at its listed commit.
    EXPECT_TRUE(model.hasStatus());
    EXPECT_EQ(model.header().summary, QStringLiteral("main · aaaaaaa"));
    EXPECT_EQ(model.sentence(), QStringLiteral("Builds committed main at aaaaaaa."));

    // Another save of the app with the same path starts no new refresh; a new path does.
    const qsizetype calls = fixture.git->calls.size();
    model.setProfileID(model.profileID());
    fixture.store->setSelectedProfile(fixture.stored(fixture.orbit.id));
    EXPECT_EQ(fixture.git->calls.size(), calls);
    ProjectProfile moved = fixture.stored(fixture.orbit.id);
    moved.sourceProjectPath = fixture.sandbox.makeProject(QStringLiteral("Orbit2"));
    fixture.store->setSelectedProfile(moved);
    EXPECT_GT(fixture.git->calls.size(), calls);
}

TEST(InspectorAppSource, ChoosingTheWorkingCopyRetiresTheTipAndStoresTheChoice)
{
    Studio fixture;
    appRepository(*fixture.git);
    fixture.select(fixture.orbit);
    InspectorAppSourceModel model;
    showApp(model, fixture, fixture.orbit);
    // The refresh has to finish first, since the summary and sentence below name the branch and
    // commit it reads. The task is moved out of the model here, so it cannot be awaited through
    // the model a second time.
    awaitTask(std::move(*model.keyedRefresh()));

    // The choice arrives as a map whose "kind" decides what else is read: a working copy needs
    // nothing more, while a committed choice further down also carries its branch and commit.
    model.applySourceSelection({{QStringLiteral("kind"), QStringLiteral("workingCopy")}});
    EXPECT_EQ(fixture.tips->invalidated, QStringList {QStringLiteral("IncludeLocalChangesTip")});
    EXPECT_EQ(model.selection(), AppSourceSelection::workingCopy());
    EXPECT_EQ(model.header().summary, QStringLiteral("main · 0 local changes"));
    EXPECT_EQ(model.sentence(), QStringLiteral("Builds current files on main at aaaaaaa."));

    model.applySourceSelection({{QStringLiteral("kind"), QStringLiteral("committed")},
        {QStringLiteral("branch"), QStringLiteral("main")}, {QStringLiteral("commit"), kCommit}});
    // Still the one entry from the working copy choice: going back to a commit retires no tip.
    EXPECT_EQ(fixture.tips->invalidated.size(), 1);
    EXPECT_EQ(fixture.studio->appSourceSelections().value(fixture.orbit.id),
        AppSourceSelection::committed(QStringLiteral("main"), kCommit));
    // The choice lives in the studio only.
    EXPECT_EQ(fixture.stored(fixture.orbit.id), fixture.orbit);
}

TEST(InspectorAppSource, WithoutAProjectPathTheCardIsNotConfigured)
{
    Studio fixture;
    ProjectProfile orphan = fixture.stored(fixture.orbit.id);
    // The path is removed altogether, not set to an empty text, and the profile is stored before
    // it is selected so that the card and the studio see the same app.
    orphan.sourceProjectPath.reset();
    fixture.store->setSelectedProfile(orphan);
    fixture.select(orphan);
    InspectorAppSourceModel model;
    showApp(model, fixture, orphan);
    // A keyed refresh exists even without a project path. It is awaited so that the empty list of
    // git calls below describes a finished refresh, not one that has yet to begin.
    awaitTask(std::move(*model.keyedRefresh()));
    EXPECT_FALSE(model.header().isConfigured);
    EXPECT_EQ(model.header().badgeTint, QStringLiteral("neutral"));
    EXPECT_FALSE(model.hasStatus());
    EXPECT_TRUE(fixture.git->calls.isEmpty());
}

// MARK: Signing and notarization

TEST(InspectorSecurity, TheNotaryCheckCountsOnlyForTheAppItWasMadeFor)
{
    // Declared before the studio, so the scripted tools are in place when the studio is built and
    // outlive it. The xcrun script only exits with 0, which makes each notary check in this test
    // end in success.
    SigningTools tools;
    tools.xcrun(QStringLiteral("exit 0"));
    tools.identities({{QStringLiteral("5E0A3C1B7D9F2E4A6C8B0D1F3E5A7C9B1D3F5A7C"), kDeveloperID}});
    Studio fixture;
    ProjectProfile orbit = fixture.stored(fixture.orbit.id);
    orbit.notarization.signingIdentity = kDeveloperID;
    orbit.notarization.enabled = true;
    fixture.store->setSelectedProfile(orbit);
    // Not checked yet, the check is none of the card's: it says so.
    fixture.studio->signingVM()->resetNotaryTest();
    InspectorSecurityModel model;
    showApp(model, fixture, orbit);
    fixture.studio->signingVM()->scanCertificates();
    // The keychain holds the certificate: the notary check decides.
    ASSERT_TRUE(
        settle([&] { return fixture.studio->signingVM()->keychainVerdict(kDeveloperID) == KeychainVerdict::holds; }));

    // The certificate is in the keychain by now, yet that alone does not make the card configured.
    // Until a notary check has answered for this app, the dot stays faint and the summary says
    // that nothing is verified.
    EXPECT_EQ(model.header().summary, QStringLiteral("Developer ID · Notary not verified"));
    EXPECT_EQ(model.header().dot, InspectorRules::faintTone());
    EXPECT_FALSE(model.header().isConfigured);
    EXPECT_TRUE(model.showsNotarySection());

    // Loading the app checks its credentials; the card follows the check.
    QSignalSpy changes(&model, &InspectorCardModel::changed);
    fixture.select(orbit);
    EXPECT_EQ(model.header().summary, QStringLiteral("Developer ID · Checking Notary"));
    ASSERT_TRUE(settle([&] { return fixture.studio->signingVM()->notaryTestStatus(orbit).isSuccess(); }));
    EXPECT_GT(changes.count(), 0);
    EXPECT_EQ(model.header().summary, QStringLiteral("Developer ID · Notary verified"));
    EXPECT_EQ(model.header().dot, InspectorRules::Tone {StudioColor::green});
    EXPECT_TRUE(model.header().isConfigured);

    // The same check read for another app with the same identity and keychain profile is no check at all.
    ProjectProfile comet = fixture.stored(fixture.comet.id);
    // Copying the whole notarization block leaves the app itself as the only difference between
    // the two profiles. An idle state on the second card can then only come from telling the apps
    // apart, and the first card has to keep its success beside it.
    comet.notarization = orbit.notarization;
    fixture.store->setSelectedProfile(comet);
    InspectorSecurityModel cometModel;
    showApp(cometModel, fixture, comet);
    EXPECT_TRUE(cometModel.notaryState().isIdle());
    EXPECT_EQ(cometModel.header().summary, QStringLiteral("Developer ID · Notary not verified"));
    EXPECT_TRUE(model.notaryState().isSuccess());

    // Nor for another keychain profile of the app, which is checked afresh.
    ProjectProfile otherKeychain = orbit;
    otherKeychain.notarization.keychainProfileName = QStringLiteral("OTHER");
    fixture.store->setSelectedProfile(otherKeychain);
    // No select is needed this time: storing the changed profile is enough to start a new check,
    // and the earlier success must not show in the meantime.
    EXPECT_TRUE(model.notaryState().isTesting());
    EXPECT_EQ(model.header().summary, QStringLiteral("Developer ID · Checking Notary"));
    ASSERT_TRUE(settle([&] { return fixture.studio->signingVM()->notaryTestStatus(otherKeychain).isSuccess(); }));
    // The last argument the tools received is the new keychain profile name, which proves that the
    // check really ran again for it and the old answer was not reused.
    EXPECT_EQ(tools.arguments().last(), QStringLiteral("OTHER"));
}

TEST(InspectorSecurity, ChoosingAnIdentityStoresItsNotarizationAndTeam)
{
    SigningTools tools;
    tools.identities({{QStringLiteral("5E0A3C1B7D9F2E4A6C8B0D1F3E5A7C9B1D3F5A7C"),
        QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)")}});
    Studio fixture;
    fixture.select(fixture.orbit);
    InspectorSecurityModel model;
    showApp(model, fixture, fixture.orbit);
    // Waits for the first keychain listing, so that the Developer ID certificate is already known
    // when the first case chooses it and expects the notary check to be running straight away.
    ASSERT_TRUE(settle([&] { return fixture.studio->signingVM()->keychainListingRevision() > 0; }));
    ProjectProfile start = fixture.stored(fixture.orbit.id);
    // This team appears in none of the cases. The first case therefore has to replace it with
    // ORBIT12345, the text in the parentheses of the chosen identity.
    start.notarization.developerTeamID = QStringLiteral("KEEPME0000");
    fixture.store->setSelectedProfile(start);

    // One choice and what it has to leave in the store and the header. The cases run in order on
    // the same app, so where an identity gives no team, the expected one is whatever the case
    // before left.
    struct Case
    {
        QString identity;
        bool enabled;
        QString team;
        QString summary;
    };
    // The team is the text in the parentheses, and the stored one stays when there is none to
    // take. After ORBIT12345, a name without parentheses, one whose ")" comes before its "(" and
    // one with an empty "()" all keep it; "(DEV1234567)" replaces it, and the ad-hoc "-" keeps
    // that in turn. Notarization is switched on for the Developer ID identity and off for the
    // others.
    const Case cases[] = {
        // A Developer ID choice that notarizes is checked at once: the old answer is none of its.
        {QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)"), true, QStringLiteral("ORBIT12345"),
            QStringLiteral("Developer ID · Checking Notary")},
        {QStringLiteral("Apple Development: Jane Doe"), false, QStringLiteral("ORBIT12345"),
            QStringLiteral("Development signing")},
        {QStringLiteral("Apple Development: Odd ) name (TEAMB"), false, QStringLiteral("ORBIT12345"),
            QStringLiteral("Development signing")},
        {QStringLiteral("Apple Development: Jane () Doe"), false, QStringLiteral("ORBIT12345"),
            QStringLiteral("Development signing")},
        {QStringLiteral("Apple Development: Jane Doe (DEV1234567)"), false, QStringLiteral("DEV1234567"),
            QStringLiteral("Development signing")},
        {QStringLiteral("-"), false, QStringLiteral("DEV1234567"), QStringLiteral("Ad-hoc signing")},
    };
    for (const Case &test : cases) {
        model.chooseIdentity(test.identity);
        // Read back from the store after each choice, so the checks cover what was saved. The
        // keychain profile name has to stay at its default throughout, since choosing an identity
        // must not touch it.
        const NotarizationConfig stored = fixture.stored(fixture.orbit.id).notarization;
        EXPECT_EQ(stored.signingIdentity, test.identity);
        EXPECT_EQ(stored.enabled, test.enabled) << test.identity.toStdString();
        EXPECT_EQ(stored.developerTeamID, test.team) << test.identity.toStdString();
        EXPECT_EQ(stored.keychainProfileName, kDefaultKeychainProfileName);
        EXPECT_EQ(model.header().summary, test.summary) << test.identity.toStdString();
    }
}

TEST(InspectorSecurity, ScanningDisablesTheButtonUntilTheListIsIn)
{
    SigningTools tools;
    tools.identities({{QStringLiteral("5E0A3C1B7D9F2E4A6C8B0D1F3E5A7C9B1D3F5A7C"), kDeveloperID},
        {QStringLiteral("9B7D5F3A1C8E6B4D2F0A9C7E5B3D1F8A6C4E2B0D"),
            QStringLiteral("Apple Development: Jane Doe (DEV1234567)")}});
    Studio fixture;
    fixture.select(fixture.orbit);
    InspectorSecurityModel model;
    showApp(model, fixture, fixture.orbit);
    // Nothing has been awaited since the card was shown, so the first listing is not in and no
    // certificate counts as known yet.
    EXPECT_FALSE(model.certificatesKnown());

    model.scanCertificates();
    // Scanning has to show as soon as the call returns, as this is what disables the button; only
    // the end of the scan is waited for.
    EXPECT_TRUE(model.isScanningCerts());
    ASSERT_TRUE(settle([&] { return !model.isScanningCerts(); }));
    EXPECT_TRUE(model.certificatesKnown());
    const auto menu = model.certificateMenu();
    // An assertion, because first() on an empty list is not allowed. Two certificates give five
    // entries, so the menu holds more than the certificates. Its first entry is the prompt, and
    // index 0 below means that the prompt is what is selected.
    ASSERT_EQ(menu.size(), 5);
    EXPECT_EQ(menu.first().title, QStringLiteral("Select Certificate..."));
    EXPECT_EQ(model.selectedCertificateIndex(), 0);
}

// Until a listing is in, and while one the user asked for runs, no certificate is known: the card says the
// keychain is being listed, as its header does, instead of telling the user none was found.
TEST(InspectorSecurity, WhileTheKeychainIsListedTheCardSaysSo)
{
    SigningTools tools;
    tools.identities({});
    // The keychain tool now waits until release() is called, which keeps the listing open for as
    // long as the test needs. The wait for started() further down makes sure that the checks run
    // during a listing and not before one.
    tools.heldSecurity();
    Studio fixture;
    fixture.select(fixture.orbit);
    InspectorSecurityModel model;
    showApp(model, fixture, fixture.orbit);
    ASSERT_TRUE(settle([&] { return tools.started(); }));
    const QList<InspectorRules::CertificateHint> listing {
        {QStringLiteral("Checking Keychain for signing certificates…"), StudioColor::secondary}};
    // With an empty keychain, three hints are expected in this order. The whole lists are
    // compared, so wording, colour and order all count.
    const QList<InspectorRules::CertificateHint> noneFound {
        {QStringLiteral("No signing certificates found."), StudioColor::orange},
        {QStringLiteral("Scan Keychain to refresh available certificates."), StudioColor::orange},
        {QStringLiteral("Add an Apple Development or Developer ID certificate in Keychain."), StudioColor::secondary}};
    EXPECT_FALSE(model.certificatesKnown());
    EXPECT_EQ(model.noCertificateHints(), listing);

    QSignalSpy changes(&model, &InspectorCardModel::changed);
    tools.release();
    ASSERT_TRUE(settle([&] { return fixture.studio->signingVM()->hasListedKeychain(); }));
    EXPECT_GT(changes.count(), 0);
    EXPECT_EQ(model.noCertificateHints(), noneFound);

    // A finished listing exists by now, yet a scan the user asks for has to bring the listing hint
    // back at once. When it ends with the same empty result, the three hints return.
    model.scanCertificates();
    EXPECT_EQ(model.noCertificateHints(), listing);
    ASSERT_TRUE(settle([&] { return !model.isScanningCerts(); }));
    EXPECT_EQ(model.noCertificateHints(), noneFound);
}

// MARK: Update framework

namespace {

// A studio whose update set-up is the test's: the key and the helper install answer as the test says.
struct SparkleStudio
{
    QTemporaryDir home;
    ProjectProfile orbit;
    // Members are destroyed in reverse order, so the studio goes before the store whose plain
    // pointer it was given, and the temporary home folder goes last.
    std::unique_ptr<ProfileStore> store;
    std::unique_ptr<StudioViewModel> studio;
    bool keyFails = false;
    // The message a failing install throws. Without a value the install succeeds.
    std::optional<QString> installFailure;
    // Holds the installs made while gatedInstall is true; a test answers each by its index.
    Gate<bool> installs;
    bool gatedInstall = false;
    int keyCalls = 0;

    SparkleStudio()
    {
        // An .xcodeproj is a folder, so creating the path is all it takes for the project to
        // exist.
        const QString project = home.filePath(QStringLiteral("Projects/Orbit/Orbit.xcodeproj"));
        QDir().mkpath(project);
        orbit = StudioSandbox::profile(QStringLiteral("Orbit"), project);
        orbit.sparkle.appcastPath = QStringLiteral("downloads/appcast.xml");
        store = std::make_unique<ProfileStore>(QList<ProjectProfile> {orbit});
        StudioEnvironment environment;
        environment.homeDirectory = home.path();
        environment.git = std::make_shared<FakeGit>();
        environment.iconResolver = std::make_shared<FakeIconResolver>();
        // Both lambdas capture this, so the fixture has to stay where it was built. They read the
        // switches at each call, which lets a test change the outcome between two set-ups on the
        // same studio.
        environment.sparkleIntegration.ensureKeys = [this] {
            // Counted before the possible failure, so attempts that throw are included and a count
            // of 0 means that the set-up never asked for a key.
            ++keyCalls;
            if (keyFails)
                throw makeVellportError(QStringLiteral("The key folder cannot be created."));
            // Written inside the temporary home that the environment was given, while the returned
            // pair names the same file with "~". The file is what lets the card find a key after
            // the set-up.
            writeFile(this->home.filePath(QStringLiteral(".sparkle/ed25519_priv")), "key");
            return SparkleKeyPair {QStringLiteral("~/.sparkle/ed25519_priv"), QStringLiteral("PUBLICKEY")};
        };
        environment.sparkleIntegration.installUpdaterHelper = [this](QString projectURL, QString) {
            return install(projectURL);
        };
        studio = std::make_unique<StudioViewModel>(environment);
        // The app is selected before the studio receives the store, so the studio finds a selected
        // app there from the start.
        store->setSelectedProfileID(orbit.id);
        studio->setProfileStore(store.get());
    }

    QCoro::Task<bool> install(QString projectURL)
    {
        // A gated install only hands back the answer the test gives. It neither throws
        // installFailure nor writes the helper, so a test that wants the helper found has to write
        // the file itself before answering.
        if (gatedInstall) {
            auto waiting = installs.wait({projectURL});
            co_return co_await waiting;
        }
        // Thrown inside the coroutine, the error is kept in the task and reaches the caller when
        // it awaits the result. It comes before the file is written, so a failed install leaves
        // the project as it was.
        if (installFailure)
            throw makeVellportError(*installFailure);
        // The helper goes into a folder beside the project: for Projects/Orbit/Orbit.xcodeproj the
        // parent is Projects/Orbit, and the file becomes
        // Projects/Orbit/Orbit/SparkleUpdater.swift.
        writeFile(QFileInfo(projectURL).path() + QStringLiteral("/Orbit/SparkleUpdater.swift"), "// updater\n");
        co_return true;
    }

    void show(InspectorSparkleModel &model)
    {
        model.setProfileStore(store.get());
        model.setViewModel(studio.get());
        model.setProfileID(orbit.id.toString(QUuid::WithoutBraces));
    }
    // The store is built with one app, so the first profile is the one under test. It is returned
    // by value, and changes to it count only once they are stored again.
    ProjectProfile stored() const { return store->profiles().first(); }
};

} // namespace

TEST(InspectorSparkle, TheSetUpRunsToTheIntegratedCard)
{
    SparkleStudio fixture;
    InspectorSparkleModel model;
    fixture.show(model);
    EXPECT_FALSE(model.keyPresent());
    EXPECT_EQ(model.header().summary, QStringLiteral("Keys Missing"));
    EXPECT_EQ(model.warningTitle(), QStringLiteral("Signing Keys Missing"));
    EXPECT_TRUE(model.canSetUp());

    // Holding the install splits the set-up in two. The key is made before the install, so the
    // card has to show the key as present and the integration as the missing part while the
    // install waits.
    fixture.gatedInstall = true;
    model.setUp();
    // The card follows the update set-up model at once.
    EXPECT_TRUE(model.keyPresent());
    EXPECT_EQ(model.warningTitle(), QStringLiteral("Xcode Integration Required"));
    EXPECT_EQ(model.header().summary, QStringLiteral("Xcode Injection Required"));
    EXPECT_TRUE(model.isInjecting());
    EXPECT_EQ(model.setUpTitle(), QStringLiteral("Configuring..."));
    EXPECT_FALSE(model.canSetUp());
    // A second press while it runs starts nothing.
    model.setUp();
    EXPECT_EQ(fixture.installs.count(), 1);

    QSignalSpy changes(&model, &InspectorCardModel::changed);
    // The held install writes nothing, so the test puts the helper in place. It does so before
    // answering, because the card looks for the file once the install has ended.
    writeFile(fixture.home.filePath(QStringLiteral("Projects/Orbit/Orbit/SparkleUpdater.swift")), "// updater\n");
    fixture.installs.answer(0, true);
    ASSERT_TRUE(settle([&] { return !model.isInjecting(); }));
    EXPECT_GT(changes.count(), 0);
    EXPECT_TRUE(model.isConfigured());
    EXPECT_EQ(model.header().summary, QStringLiteral("Signing key active · Updater integrated"));
    EXPECT_EQ(model.header().badgeTint, QStringLiteral("accent"));
    // Integrated, but with no website to publish the feed to: the dot is as orange as the readiness line under it.
    EXPECT_EQ(fixture.studio->updatePublishingReadiness(fixture.orbit.id.toString()).label,
        QStringLiteral("Public update destination needed"));
    EXPECT_EQ(model.header().dot, InspectorRules::Tone {StudioColor::orange});
    EXPECT_EQ(model.reinjectTitle(), QStringLiteral("Re-inject"));
}

// A failed injection is told by the update set-up model's status; the card's variant keeps following the key and
// the updater helper.
TEST(InspectorSparkle, AFailedInjectionLeavesTheVariantToTheKeyAndTheHelper)
{
    SparkleStudio fixture;
    InspectorSparkleModel model;
    fixture.show(model);
    // This first set-up is neither gated nor failing, so it creates the key and the helper that
    // the failing one further down has to leave in place.
    model.setUp();
    ASSERT_TRUE(settle([&] { return !model.isInjecting(); }));
    ASSERT_TRUE(model.isConfigured());

    // "Re-inject" fails: the helper is still in the project, so the integrated card stays.
    fixture.installFailure = QStringLiteral("The project file could not be written.");
    model.setUp();
    ASSERT_TRUE(settle([&] { return !model.isInjecting(); }));
    EXPECT_EQ(fixture.studio->sparkleVM()->sparkleInjectionStatus(),
        QStringLiteral("❌ The project file could not be written."));
    EXPECT_TRUE(model.isConfigured());
    EXPECT_EQ(model.header().summary, QStringLiteral("Signing key active · Updater integrated"));
    EXPECT_EQ(model.reinjectTitle(), QStringLiteral("Re-inject"));

    // A key that cannot be made: the helper goes in, yet without a key the warning stays.
    SparkleStudio keyless;
    // Only the key fails here; installFailure stays unset, so the install still runs and writes
    // its file. This separates the two conditions: updaterFound() turns true, yet isConfigured()
    // needs the key as well.
    keyless.keyFails = true;
    InspectorSparkleModel warning;
    keyless.show(warning);
    warning.setUp();
    ASSERT_TRUE(settle([&] { return !warning.isInjecting(); }));
    EXPECT_TRUE(keyless.studio->sparkleVM()->sparkleInjectionStatus()->contains(
        QStringLiteral("The key folder cannot be created.")));
    EXPECT_FALSE(warning.keyPresent());
    EXPECT_TRUE(warning.updaterFound());
    EXPECT_FALSE(warning.isConfigured());
    EXPECT_EQ(warning.header().summary, QStringLiteral("Keys Missing"));
    EXPECT_EQ(warning.warningTitle(), QStringLiteral("Signing Keys Missing"));
}

TEST(InspectorSparkle, TheSetUpNeedsAProjectAndDoesNothingInThePreview)
{
    SparkleStudio fixture;
    InspectorSparkleModel model;
    fixture.show(model);

    // In the preview the set-up has to stop before its first step. Making the key comes first, so
    // a count of 0 shows that nothing ran.
    model.setOnboardingPreview(true);
    model.setUp();
    EXPECT_EQ(fixture.keyCalls, 0);
    EXPECT_FALSE(model.isInjecting());
    model.setOnboardingPreview(false);

    // An empty path leaves the button enabled; the set-up then refuses it in the update set-up model's status.
    ProjectProfile empty = fixture.stored();
    // An empty text is still a path that is set, unlike the reset() further down. The button tells
    // them apart: it stays enabled for the empty path, which the set-up then refuses with a
    // message, and is disabled when there is no path at all.
    empty.sourceProjectPath = QString();
    fixture.store->setSelectedProfile(empty);
    EXPECT_TRUE(model.canSetUp());
    model.setUp();
    EXPECT_FALSE(model.isInjecting());
    EXPECT_EQ(
        fixture.studio->sparkleVM()->sparkleInjectionStatus(), QStringLiteral("❌ No Xcode project linked to Orbit"));
    EXPECT_FALSE(model.isConfigured());

    ProjectProfile none = empty;
    none.sourceProjectPath.reset();
    fixture.store->setSelectedProfile(none);
    EXPECT_FALSE(model.canSetUp());
}

TEST(InspectorSparkle, FeedFieldsAreStoredAsTypedCopiedAndRevealed)
{
    SparkleStudio fixture;
    // Records the files and addresses that would be shown or opened, so the reveal can be checked
    // without a file manager.
    ScopedRecordingWorkspace workspace;
    auto pasteboard = std::make_shared<RecordingInspectorPasteboard>();
    InspectorSparkleModel model;
    model.setPasteboard(pasteboard);
    fixture.show(model);

    // The blanks at both ends have to reach the store unchanged. With them in place the path
    // cannot be revealed; without them it can, although no such file has been created, so the file
    // does not have to exist.
    model.setAppcastPath(QStringLiteral(" ~/site/appcast.xml "));
    EXPECT_EQ(fixture.stored().sparkle.appcastPath, QStringLiteral(" ~/site/appcast.xml "));
    EXPECT_FALSE(model.canRevealAppcast());
    model.setAppcastPath(QStringLiteral("~/site/appcast.xml"));
    EXPECT_TRUE(model.canRevealAppcast());
    model.revealAppcast();
    EXPECT_EQ(workspace.workspace->selectedFiles, QStringList {fixture.home.filePath(QStringLiteral("site/appcast.xml"))});
    model.copyAppcastPath();

    // The copy with an empty pattern has to be ignored. The list at the end shows it: three copies
    // are asked for, and only the feed path and the later pattern arrive.
    model.setDownloadURLPattern(QString());
    EXPECT_FALSE(model.canCopyDownloadURLPattern());
    model.copyDownloadURLPattern();
    model.setDownloadURLPattern(QStringLiteral("https://orbit.app/downloads/{dmg}"));
    model.copyDownloadURLPattern();
    EXPECT_EQ(pasteboard->texts,
        (QStringList {QStringLiteral("~/site/appcast.xml"), QStringLiteral("https://orbit.app/downloads/{dmg}")}));

    // An empty feed path: "Setup Required" whatever the key says.
    model.setAppcastPath(QString());
    EXPECT_EQ(model.header().summary, QStringLiteral("Setup Required"));
    EXPECT_FALSE(model.canCopyAppcastPath());
}

// MARK: Website hosting

TEST(InspectorWeb, ABranchChangeDuringARefreshStillEndsWithTheNewBranchsStatus)
{
    Studio fixture;
    const ProjectProfile orbit = publishingOrbit(fixture);
    const QString site = fixture.sandbox.home.filePath(QStringLiteral("site"));
    websiteRepository(*fixture.git, site);
    fixture.select(orbit);
    // Switched on after the select, so that the calls held at the gate come from what follows,
    // starting with the card's first refresh.
    fixture.git->gated = true;
    InspectorWebModel model;
    showApp(model, fixture, orbit);
    ASSERT_TRUE(model.keyedRefresh().has_value());
    EXPECT_TRUE(model.isLinked());
    EXPECT_EQ(model.header().summary, QStringLiteral("site"));

    // The user picks another publishing branch while the first refresh waits on git.
    fixture.studio->setPublishingBranch(QStringLiteral("gh-pages"), orbit, *fixture.store);
    // Two refreshes can overlap here, so the wait ends when the studio lists no app as refreshing,
    // not when one particular task is ready. The status checked below is then the final one,
    // whichever refresh ended last.
    ASSERT_TRUE(answerInspectorGit(*fixture.git, [&] { return fixture.studio->refreshingWebsiteProfileIDs().isEmpty(); }));
    // If there were no status at all, the empty default would fail the branch check below instead
    // of an empty optional being dereferenced.
    const auto status = fixture.studio->websiteStatus(orbit).value_or(WebsiteRepositoryStatus {});
    EXPECT_EQ(status.publishingBranch, QStringLiteral("gh-pages"));
    // The checkout is on main, not the publishing branch.
    EXPECT_EQ(model.localCheckoutLine(), QStringLiteral("Local checkout: main"));
}

TEST(InspectorWeb, PublicationRowAndItsCheck)
{
    Studio fixture;
    GatedProbe probe;
    ProjectProfile orbit = publishingOrbit(fixture);
    orbit.webDeploy.siteURL = QStringLiteral("https://orbit.app");
    // Version 1.3 is first in the list but carries no website publication, so the newest published
    // release is 1.2. That is why the header and the row name v1.2 and not v1.3.
    ReleaseManifest published = withPublication(
        makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.2")), WebsitePublicationState::pending);
    published.websitePublication->feedURL = QUrl(QStringLiteral("https://orbit.app/downloads/appcast.xml"));
    orbit.recentReleases
        = QList<ReleaseManifest> {makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.3")), published};
    // Replaces the fixture's store with one that uses the probe. It has to happen before the card
    // is shown, since showApp takes the pointer from fixture.store at that moment.
    fixture.store = std::make_unique<ProfileStore>(QList<ProjectProfile> {orbit}, probe.environment());
    fixture.select(orbit);
    InspectorWebModel model;
    showApp(model, fixture, orbit);

    EXPECT_EQ(model.header().summary, QStringLiteral("site · v1.2 publishing"));
    ASSERT_TRUE(model.publicationRow().has_value());
    EXPECT_TRUE(model.publicationRow()->offersCheck);
    EXPECT_FALSE(model.isCheckingPublication());
    // The check has to count as running as soon as the call returns, though the probe has not
    // answered yet.
    model.checkNow();
    EXPECT_TRUE(model.isCheckingPublication());
    // The answer is set before the gate advances, so a check that continues at that moment already
    // finds it.
    probe.answer = true;
    probe.gate->advance(1.0);
    ASSERT_TRUE(settle([&] { return !model.isCheckingPublication(); }));
    EXPECT_EQ(model.publicationRow()->text, QStringLiteral("v1.2 is live"));
    EXPECT_FALSE(model.publicationRow()->offersCheck);
    EXPECT_EQ(model.header().summary, QStringLiteral("site · v1.2 live"));

    // A plain folder linked in the website's place went live nowhere: no row, the folder's name alone.
    QDir().mkpath(fixture.sandbox.home.filePath(QStringLiteral("plain")));
    // Read from the store again because the check has changed the release there. Storing the local
    // copy from before it would turn v1.2 back to pending.
    orbit = fixture.stored(orbit.id);
    orbit.webDeploy.websiteRepoPath = QStringLiteral("~/plain");
    fixture.store->setSelectedProfile(orbit);
    EXPECT_FALSE(model.publicationRow().has_value());
    EXPECT_EQ(model.header().summary, QStringLiteral("plain"));
}

TEST(InspectorWeb, LinkDetailsAndSiteAddress)
{
    Studio fixture;
    ScopedRecordingWorkspace workspace;
    ProjectProfile orbit = publishingOrbit(fixture);
    fixture.select(orbit);
    InspectorWebModel model;
    showApp(model, fixture, orbit);
    EXPECT_EQ(model.detailsPath(), QStringLiteral("~/site"));
    model.showInFinder();
    EXPECT_EQ(workspace.workspace->selectedFiles, QStringList {fixture.sandbox.home.filePath(QStringLiteral("site"))});

    // Only an http or https address opens.
    for (const char *address : {"", "ftp://orbit.app", "orbit.app", "javascript:alert(1)"}) {
        orbit.webDeploy.siteURL = QString::fromUtf8(address);
        fixture.store->setSelectedProfile(orbit);
        EXPECT_FALSE(model.canOpenSite()) << address;
        model.openSite();
    }
    EXPECT_TRUE(workspace.workspace->openedURLs.isEmpty());
    orbit.webDeploy.siteURL = QStringLiteral("https://orbit.app");
    fixture.store->setSelectedProfile(orbit);
    EXPECT_TRUE(model.canOpenSite());
    model.openSite();
    EXPECT_EQ(workspace.workspace->openedURLs, QList<QUrl> {QUrl(QStringLiteral("https://orbit.app"))});

    // A path that names no folder is not linked: publishing was set up, and its folder is not found.
    orbit.webDeploy.websiteRepoPath = QStringLiteral("~/gone");
    fixture.store->setSelectedProfile(orbit);
    EXPECT_FALSE(model.isLinked());
    EXPECT_EQ(model.header().summary, QStringLiteral("Folder not found"));
    EXPECT_EQ(model.header().dot.role, StudioColor::orange);
    EXPECT_FALSE(model.header().isConfigured);
}

// MARK: GitHub releases

TEST(InspectorGitHub, PublishingTheAppRepositoryAndTheWebsiteWarning)
{
    Studio fixture;
    const QString appFolder = QFileInfo(*fixture.orbit.sourceProjectPath).path();
    writeOriginRepository(appFolder, QStringLiteral("git@github.com:orbitlabs/orbit.git"));
    const QString site = fixture.sandbox.home.filePath(QStringLiteral("site"));
    writeOriginRepository(site, QStringLiteral("https://github.com/orbitlabs/orbit-site.git"));
    ProjectProfile orbit = fixture.stored(fixture.orbit.id);
    orbit.webDeploy.websiteRepoPath = QStringLiteral("~/site");
    // Switched on here so that the end of the test can show that it survives publishing being
    // turned on and off.
    orbit.githubRelease.createDraft = true;
    fixture.store->setSelectedProfile(orbit);
    fixture.select(orbit);
    InspectorGitHubModel model;
    showApp(model, fixture, orbit);

    EXPECT_EQ(model.header().summary, QStringLiteral("Optional"));
    EXPECT_EQ(model.appRepository(), QStringLiteral("orbitlabs/orbit"));
    EXPECT_EQ(model.websiteRepository(), QStringLiteral("orbitlabs/orbit-site"));
    EXPECT_EQ(model.repositoryPlaceholder(), QStringLiteral("owner/orbit"));

    // Switching on fills the empty repository with the app's own.
    model.setPublishesReleases(true);
    EXPECT_EQ(model.header().summary, QStringLiteral("orbitlabs/orbit"));
    EXPECT_TRUE(model.header().isConfigured);
    EXPECT_FALSE(model.offersAppRepository());
    EXPECT_TRUE(model.showsReleasesLink());

    // The website's repository, typed with blanks around it: stored trimmed, and warned about.
    model.setRepoOwnerAndName(QStringLiteral("  orbitlabs/orbit-site \n"));
    EXPECT_EQ(model.repoOwnerAndName(), QStringLiteral("orbitlabs/orbit-site"));
    EXPECT_TRUE(model.pointsAtWebsiteRepository());
    EXPECT_TRUE(model.offersAppRepository());
    model.setRepoOwnerAndName(QStringLiteral("OrbitLabs/Orbit-Site"));
    EXPECT_FALSE(model.pointsAtWebsiteRepository());
    model.setRepoOwnerAndName(QStringLiteral("orbitlabs/orbit-site"));

    // "Clear" empties it and keeps publishing on.
    model.clearRepository();
    EXPECT_TRUE(model.publishesReleases());
    EXPECT_EQ(model.header().summary, QStringLiteral("Repo Required"));
    EXPECT_FALSE(model.header().isConfigured);
    EXPECT_FALSE(model.showsReleasesLink());
    model.useAppRepository();
    EXPECT_EQ(model.repoOwnerAndName(), QStringLiteral("orbitlabs/orbit"));

    // Switching off keeps the repository and the draft choice.
    model.setPublishesReleases(false);
    // The repository is still filled in, yet the header is back to "Optional": the publishing
    // switch is looked at before the repository.
    EXPECT_EQ(model.header().summary, QStringLiteral("Optional"));
    const GitHubReleaseConfig stored = fixture.stored(orbit.id).githubRelease;
    EXPECT_EQ(stored.repoOwnerAndName, QStringLiteral("orbitlabs/orbit"));
    EXPECT_TRUE(stored.createDraft);
    model.setCreateDraft(false);
    EXPECT_FALSE(fixture.stored(orbit.id).githubRelease.createDraft);
}

TEST(InspectorGitHub, OneRepositoryForAppAndWebsiteRaisesNoWarning)
{
    Studio fixture;
    ScopedRecordingWorkspace workspace;
    const QString appFolder = QFileInfo(*fixture.orbit.sourceProjectPath).path();
    // This origin has no ".git" at its end and still has to give orbitlabs/orbit.
    writeOriginRepository(appFolder, QStringLiteral("https://github.com/orbitlabs/orbit"));
    ProjectProfile orbit = fixture.stored(fixture.orbit.id);
    // The website folder is the app's own folder, so both repositories are the same one. Releases
    // then point at the website's repository and the app's at once, and the warning must not
    // appear.
    orbit.webDeploy.websiteRepoPath = appFolder;
    orbit.githubRelease.enabled = true;
    orbit.githubRelease.repoOwnerAndName = QStringLiteral("orbitlabs/orbit");
    fixture.store->setSelectedProfile(orbit);
    InspectorGitHubModel model;
    showApp(model, fixture, orbit);
    EXPECT_FALSE(model.pointsAtWebsiteRepository());
    model.openReleasesPage();
    EXPECT_EQ(workspace.workspace->openedURLs,
        QList<QUrl> {QUrl(QStringLiteral("https://github.com/orbitlabs/orbit/releases"))});

    // The dot follows what the studio last found of GitHub CLI.
    EXPECT_EQ(model.header().dot.role, StudioColor::green);
    // Counts from here on, so one change of readiness has to bring exactly one signal.
    QSignalSpy changed(&model, &InspectorCardModel::changed);
    fixture.studio->setGitHubCLIReadiness(GitHubReleaseEngine::Readiness::signedOut);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.header().dot.role, StudioColor::orange);
    // Being signed out only colours the dot. The card stays configured, because publishing is on
    // and a repository is set.
    EXPECT_TRUE(model.header().isConfigured);
    fixture.studio->setGitHubCLIReadiness(GitHubReleaseEngine::Readiness::ready);
    EXPECT_EQ(model.header().dot.role, StudioColor::green);

    // Without a detectable app repository, switching on leaves the repository empty.
    InspectorGitHubModel comet;
    showApp(comet, fixture, fixture.comet);
    comet.setPublishesReleases(true);
    EXPECT_EQ(comet.header().summary, QStringLiteral("Repo Required"));
    EXPECT_FALSE(comet.offersAppRepository());
}
