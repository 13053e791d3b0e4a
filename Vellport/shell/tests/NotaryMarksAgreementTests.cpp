// Every mark of an app says the same of its Apple Notary credentials, from the program's first start on: the
// readiness line, the command bar, the stepper's Signing node, the inspector's signing card, the settings window
// and the Signing screen. The keychain and the notary tool are the stand-ins, with what was stored in them kept
// from one start of the program to the next.

#include "InspectorSecurityModel.h"
#include "NotaryVerificationCardModel.h"
#include "SettingsViewModel.h"
#include "SigningStepModel.h"
#include "StartedWindows.h"
#include "StudioColors.h"
#include "WaitUntil.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

const QString kTeamProfile = QStringLiteral("Team Profile");

// One app that signs with Developer ID and notarizes, a keychain that holds its certificate, and the stand-in
// notary tool, whose stored keychain profiles outlive each start of the program.
struct NotaryWorld : StartedWindows
{
    ProjectProfile orbit;

    explicit NotaryWorld(const QString &keychainProfile = {})
    {
        orbit = StudioSandbox::profile(QStringLiteral("Orbit"), sandbox.makeProject(QStringLiteral("Orbit")));
        orbit.notarization.signingIdentity = kDeveloperID;
        orbit.notarization.enabled = true;
        if (!keychainProfile.isEmpty())
            orbit.notarization.keychainProfileName = keychainProfile;
        hold({orbit});
    }

    // Credentials saved under `name`, as the credentials sheet saves them in an earlier run of the program.
    void storeCredentials(const QString &name)
    {
        QProcess xcrun;
        xcrun.start(MacToolsEnvironment::toolsDirectory() + QStringLiteral("/xcrun"),
            {QStringLiteral("notarytool"), QStringLiteral("store-credentials"), name, QStringLiteral("--apple-id"),
                QStringLiteral("jo@example.org"), QStringLiteral("--team-id"), QStringLiteral("ORBIT12345"),
                QStringLiteral("--validate")});
        xcrun.write("abcd-efgh-ijkl-mnop\n");
        xcrun.closeWriteChannel();
        ASSERT_TRUE(xcrun.waitForFinished(kHangGuardMs));
        ASSERT_EQ(xcrun.exitCode(), 0) << xcrun.readAllStandardError().toStdString();
    }
};

// What each mark says of the app's notary credentials.
struct Marks
{
    QString readiness;
    QString readinessColor;
    QString commandBar;
    QString commandBarColor;
    bool signingNodeComplete = false;
    QString signingNodeMessage;
    QString inspectorSummary;
    bool inspectorConfigured = false;
    QString settingsHeadline;
    QString signingScreenHeadline;
    bool signingScreenPending = false;
};

Marks readMarks(NotaryWorld &world, StudioInspectorController &window, SettingsViewModel &settings)
{
    StudioViewModel &studio = *window.viewModel();
    const ProjectProfile app = world.store->profiles().constFirst();
    const QString id = app.id.toString(QUuid::WithoutBraces);
    Marks marks;
    const ProfileReadiness readiness = studio.profileReadiness(app);
    marks.readiness = readiness.text;
    marks.readinessColor = readiness.color;
    const QVariantMap bar = window.commandBarReadiness();
    marks.commandBar = bar.value(QStringLiteral("text")).toString();
    marks.commandBarColor = bar.value(QStringLiteral("color")).toString();
    const WizardStepStatus node = studio.stepStatus(StudioStep::codeSigning, app);
    marks.signingNodeComplete = node == WizardStepStatus::complete();
    marks.signingNodeMessage = node.message;

    InspectorSecurityModel inspector;
    inspector.setProfileStore(world.store.get());
    inspector.setViewModel(&studio);
    inspector.setProfileID(id);
    marks.inspectorSummary = inspector.header().summary;
    marks.inspectorConfigured = inspector.header().isConfigured;

    NotaryVerificationCardModel settingsCard;
    settingsCard.setProfileStore(world.store.get());
    settingsCard.setSigning(settings.signing());
    settingsCard.setProfileID(id);
    marks.settingsHeadline = settingsCard.headline();

    SigningStepModel screen;
    screen.setProfileStore(world.store.get());
    screen.setProfileID(id);
    screen.setViewModel(studio.signingVM());
    NotaryVerificationCardModel screenCard;
    screenCard.setProfileStore(world.store.get());
    screenCard.setSigning(studio.signingVM());
    screenCard.setProfileID(id);
    marks.signingScreenHeadline = screenCard.headline();
    marks.signingScreenPending = screen.isVerificationPending();
    return marks;
}

// The settings window, opened at its Signing tab for the app selected in the main window.
std::unique_ptr<SettingsViewModel> openSettings(NotaryWorld &world, StudioInspectorController &window)
{
    auto settings = std::make_unique<SettingsViewModel>(window.viewModel()->signingVM());
    settings->setProfileStore(world.store.get());
    settings->setSelectedTab(SettingsViewModel::SigningTab);
    settings->appear();
    return settings;
}

bool notaryAnswered(StudioInspectorController &window, NotaryWorld &world)
{
    const NotaryVerdict::Kind kind
        = window.viewModel()->signingVM()->notaryVerdict(world.store->profiles().constFirst()).kind;
    return kind != NotaryVerdict::Kind::checking && kind != NotaryVerdict::Kind::unchecked
        && window.viewModel()->signingVM()->hasListedKeychain();
}

TEST(NotaryMarksAgreement, EveryMarkSaysTheSameOfTheNotaryCredentialsFromTheFirstStart)
{
    enum class Stored { nothing, credentials, refused, otherProfile };
    struct Row
    {
        const char *name;
        Stored stored;
        // Programs started before the one whose marks are read.
        int earlierStarts;
        Marks expected;
    };
    const QString developerID = QStringLiteral("Developer ID · ");
    const QString notSetUpSentence = QStringLiteral("No Apple Notary credentials are stored in “%1”. Add them in "
                                                    "Signing & Notarization.");
    const QString refusal = QStringLiteral("Error: HTTP status code: 401. Invalid credentials. Username or password is "
                                           "incorrect. Use the app-specific password generated at appleid.apple.com. "
                                           "Ensure that all authentication arguments are correct.");
    const Marks notSetUp {QStringLiteral("Notary Not Set Up"), StudioColor::orange, QStringLiteral("Notary Not Set Up"),
        StudioColor::orange, false, notSetUpSentence.arg(QStringLiteral("JM_DBOFBHGY")),
        developerID + QStringLiteral("Notary not set up"), false, QStringLiteral("No saved credentials found"),
        QStringLiteral("No saved credentials found"), true};
    Marks otherProfileNotSetUp = notSetUp;
    otherProfileNotSetUp.signingNodeMessage = notSetUpSentence.arg(kTeamProfile);
    // Verified, the readiness goes on to what is left to set up: the website.
    const Marks verified {QStringLiteral("Signing Set"), StudioColor::accent, QStringLiteral("Signing Set"),
        StudioColor::accent, true, QString(), developerID + QStringLiteral("Notary verified"), true,
        QStringLiteral("Notarization credentials verified"), QStringLiteral("Notarization credentials verified"),
        false};
    const Marks refused {QStringLiteral("Notary Refused"), StudioColor::orange, QStringLiteral("Notary Refused"),
        StudioColor::orange, false, refusal, developerID + QStringLiteral("Notary refused"), false,
        QStringLiteral("Apple rejected the credentials"), QStringLiteral("Apple rejected the credentials"), true};
    const Row rows[] = {
        {"first start, nothing stored", Stored::nothing, 0, notSetUp},
        {"restart with stored credentials Apple accepts", Stored::credentials, 1, verified},
        {"restart with stored credentials Apple refuses", Stored::refused, 1, refused},
        {"restart with the app's keychain profile never stored", Stored::otherProfile, 1, otherProfileNotSetUp},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        NotaryWorld world(row.stored == Stored::otherProfile ? kTeamProfile : QString());
        if (row.stored != Stored::nothing)
            world.storeCredentials(QStringLiteral("JM_DBOFBHGY"));
        if (row.stored == Stored::refused)
            world.tools.tools.setFailure(QStringLiteral("notarytool"), QStringLiteral("invalid-credentials"));
        for (int earlier = 0; earlier < row.earlierStarts; ++earlier) {
            auto previous = world.start();
            previous->handleFirstFrame();
            ASSERT_TRUE(waitUntil([&] { return notaryAnswered(*previous, world); }));
        }

        auto window = world.start();
        auto settings = openSettings(world, *window);
        // The first frame, before any tool ran: no mark has an answer yet, and none pretends to.
        const Marks first = readMarks(world, *window, *settings);
        EXPECT_EQ(first.readiness, QStringLiteral("Checking Keychain"));
        EXPECT_EQ(first.commandBar, first.readiness);
        EXPECT_FALSE(first.signingNodeComplete);
        EXPECT_FALSE(first.inspectorConfigured);
        EXPECT_EQ(first.settingsHeadline, QStringLiteral("Verifying with Apple…"));
        EXPECT_EQ(first.signingScreenHeadline, QStringLiteral("Verifying with Apple…"));

        window->handleFirstFrame();
        ASSERT_TRUE(waitUntil([&] { return notaryAnswered(*window, world); }));
        const Marks marks = readMarks(world, *window, *settings);
        EXPECT_EQ(marks.readiness, row.expected.readiness);
        EXPECT_EQ(marks.readinessColor, row.expected.readinessColor);
        EXPECT_EQ(marks.commandBar, row.expected.commandBar);
        EXPECT_EQ(marks.commandBarColor, row.expected.commandBarColor);
        EXPECT_EQ(marks.signingNodeComplete, row.expected.signingNodeComplete);
        EXPECT_EQ(marks.signingNodeMessage, row.expected.signingNodeMessage);
        EXPECT_EQ(marks.inspectorSummary, row.expected.inspectorSummary);
        EXPECT_EQ(marks.inspectorConfigured, row.expected.inspectorConfigured);
        EXPECT_EQ(marks.settingsHeadline, row.expected.settingsHeadline);
        EXPECT_EQ(marks.signingScreenHeadline, row.expected.signingScreenHeadline);
        EXPECT_EQ(marks.signingScreenPending, row.expected.signingScreenPending);
        // The readiness help tells what the Signing node does.
        if (!row.expected.signingNodeComplete) {
            EXPECT_EQ(window->viewModel()->profileReadiness(world.store->profiles().constFirst()).help,
                row.expected.signingNodeMessage);
        }
        // Nothing on the first start reads as a failure.
        if (row.stored == Stored::nothing) {
            for (const QString &text : {marks.readiness, marks.inspectorSummary, marks.settingsHeadline}) {
                EXPECT_FALSE(text.contains(QStringLiteral("Fail"), Qt::CaseInsensitive)) << text.toStdString();
            }
        }
    }
}

} // namespace
