#include "MacToolsEnvironment.h"
#include "QtPrinters.h"
#include "ReleaseNotificationsViewModel.h"
#include "SettingsViewModel.h"
#include "ShellTestSupport.h"
#include "StudioTestSupport.h"
#include "TestFiles.h"
#include "profiles/ProfileStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The part in parentheses is the team: using this certificate is expected to store AB12CD34EF as
// the app's team.
const QString kSample = QStringLiteral("Developer ID Application: Sample Studio (AB12CD34EF)");
const QString kOther = QStringLiteral("Developer ID Application: Other (ZZ99)");

// The stand-in keychain and notary tool, a store with two apps, and the window's model.
struct SettingsFixture
{
    // Members are destroyed in reverse order, so the model goes before the store it was given as a
    // raw pointer, and both go before the tools. Keep this order.
    MacToolsEnvironment tools;
    std::unique_ptr<ProfileStore> store;
    std::unique_ptr<SettingsViewModel> settings;

    SettingsFixture()
    {
        tools.setVariable(
            "VELLPORT_TOOL_SEARCH_PATH", MacToolsEnvironment::toolsDirectory().toUtf8() + ":/usr/bin:/bin");
        // The order matters to the row tests: kSample is expected as row 0 and kOther as row 1.
        QJsonArray identities;
        for (const auto &[hash, name] :
            {std::pair {QStringLiteral("1111111111111111111111111111111111111111"), kSample},
                std::pair {QStringLiteral("2222222222222222222222222222222222222222"), kOther}})
            identities.append(QJsonObject {{QStringLiteral("hash"), hash}, {QStringLiteral("name"), name}});
        writeFile(
            tools.stateDirectory() + QStringLiteral("/security/identities.json"), QJsonDocument(identities).toJson());

        // Notes comes first in the store and is the app the tests find selected at the start. It
        // signs with kOther, the second certificate.
        ProjectProfile notes = ProjectProfile::forNewApp(QStringLiteral("Notes"), QStringLiteral("com.example.notes"));
        notes.notarization.signingIdentity = kOther;
        ProjectProfile photos
            = ProjectProfile::forNewApp(QStringLiteral("Photos"), QStringLiteral("com.example.photos"));
        // The ad hoc identity matches neither certificate, which gives the tests an app with no
        // selected row.
        photos.notarization.signingIdentity = QStringLiteral("-");
        store = std::make_unique<ProfileStore>(QList<ProjectProfile> {notes, photos});
        settings = std::make_unique<SettingsViewModel>();
        settings->setProfileStore(store.get());
    }

    // Both counts are totals since the fixture was made: one scan is one call of security, one
    // notary check one call of xcrun.
    int scans() const { return int(tools.calls(QStringLiteral("security")).size()); }
    int notaryChecks() const { return int(tools.calls(QStringLiteral("xcrun")).size()); }
    // Lets the scan and the check that were started end.
    void settle()
    {
        // The signing model is looked up on each poll, so this also waits for a model put in place
        // by setSigning. If neither a scan nor a check is running, the condition holds at once.
        waitUntil([this] {
            return !settings->signing()->isScanningCerts() && !settings->signing()->notaryTestStatus().isTesting();
        });
    }
};

} // namespace

TEST(SettingsWindow, StartsOnGeneralWithTheCertificatesCollapsedAndItsOwnSigningModel)
{
    SettingsFixture fixture;
    EXPECT_EQ(fixture.settings->selectedTab(), SettingsViewModel::GeneralTab);
    EXPECT_FALSE(fixture.settings->showsCertificateDetails());
    // The window's own model has no monitoring, so a guide opened through it has nowhere to record
    // usage.
    EXPECT_EQ(fixture.settings->signing()->monitoring(), nullptr);
    SettingsViewModel other;
    EXPECT_NE(other.signing(), fixture.settings->signing());
}

// Given the main window's signing model, the window shows its state: a check made here is the main window's
// check, and one made there reads here. The guide opened here still records no usage.
TEST(SettingsWindow, TheMainWindowsSigningModelIsTheOneShown)
{
    SettingsFixture fixture;
    auto guides = std::make_shared<RecordingGuides>();
    auto main = std::make_unique<SigningViewModel>(ProcessRunner(), CertificateScanner(), guides);
    auto analytics = std::make_shared<RecordingAnalyticsClient>();
    // The main window's model does have monitoring. Without it, the empty event list expected
    // after the guide opens would prove nothing.
    main->setMonitoring(std::make_shared<MonitoringRecorder>(analytics));
    SettingsViewModel *settings = fixture.settings.get();
    SigningViewModel *own = settings->signing();
    settings->setSigning(main.get());
    EXPECT_EQ(settings->signing(), main.get());

    const ProjectProfile notes = *fixture.store->selectedProfile();
    // Choosing the tab before the window appears must not add a refresh of its own: the count
    // below is one check, not two.
    settings->setSelectedTab(SettingsViewModel::SigningTab);
    settings->appear();
    fixture.settle();
    EXPECT_EQ(fixture.notaryChecks(), 1);
    // The stand-in keychain holds no credentials under the app's keychain profile.
    EXPECT_TRUE(main->notaryTestStatus(notes).isFailure());
    EXPECT_EQ(main->notaryVerdict(notes).kind, NotaryVerdict::Kind::notSetUp);
    EXPECT_EQ(main->developerIDCerts().size(), 2);

    settings->openDeveloperIDGuide();
    // The guide is given the first certificate's name, although Notes signs with kOther.
    EXPECT_EQ(guides->lastName, kSample);
    EXPECT_TRUE(analytics->events.isEmpty());

    // Without the main window's model the window has its own again.
    main.reset();
    // Destroying the shared model is enough to bring back the window's own, before
    // setSigning(nullptr) is called. It must be the same object as before, not a new one.
    EXPECT_EQ(settings->signing(), own);
    settings->setSigning(nullptr);
    EXPECT_EQ(settings->signing(), own);
}

TEST(SettingsWindow, TheSigningTabRefreshesWhenShownAndWhenItsAppChanges)
{
    SettingsFixture fixture;
    fixture.settings->appear();
    fixture.settle();
    // Appearing on the General tab starts neither a scan nor a check.
    EXPECT_EQ(fixture.scans(), 0);
    EXPECT_EQ(fixture.notaryChecks(), 0);

    fixture.settings->setSelectedTab(SettingsViewModel::SigningTab);
    // Read before settling: the scan has to be marked as running by the time setSelectedTab
    // returns.
    EXPECT_TRUE(fixture.settings->signing()->isScanningCerts());
    fixture.settle();
    EXPECT_EQ(fixture.scans(), 1);
    EXPECT_EQ(fixture.notaryChecks(), 1);
    EXPECT_EQ(fixture.settings->signing()->developerIDCerts().size(), 2);

    fixture.settings->setSelectedTab(SettingsViewModel::GeneralTab);
    fixture.settle();
    EXPECT_EQ(fixture.scans(), 1);
    EXPECT_EQ(fixture.notaryChecks(), 1);

    fixture.settings->setSelectedTab(SettingsViewModel::SigningTab);
    fixture.settle();
    EXPECT_EQ(fixture.scans(), 2);
    EXPECT_EQ(fixture.notaryChecks(), 2);

    // Another app selected in the main window, then another keychain profile for it.
    fixture.store->setSelectedProfileID(fixture.store->profiles()[1].id);
    fixture.settle();
    EXPECT_EQ(fixture.settings->signingSectionTitle(), QStringLiteral("Signing for Photos"));
    EXPECT_EQ(fixture.scans(), 3);
    EXPECT_EQ(fixture.notaryChecks(), 3);
    ProjectProfile photos = *fixture.store->selectedProfile();
    photos.notarization.keychainProfileName = QStringLiteral("photos-notary");
    // The app's id stays the same and just its keychain profile name differs, so this refresh, the
    // fourth, comes from the edit and not from a change of selection.
    fixture.store->setSelectedProfile(photos);
    fixture.settle();
    EXPECT_EQ(fixture.scans(), 4);
    EXPECT_EQ(fixture.notaryChecks(), 4);
    EXPECT_EQ(fixture.settings->refreshIdentity(),
        QStringLiteral("1-") + photos.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("-photos-notary"));

    // Gone: nothing more.
    fixture.settings->disappear();
    // The Signing tab is already selected, so the test leaves it first. Otherwise selecting it
    // again would be no change, and the count would stay at 4 even if disappearing had no effect.
    fixture.settings->setSelectedTab(SettingsViewModel::AdvancedTab);
    fixture.settings->setSelectedTab(SettingsViewModel::SigningTab);
    fixture.settle();
    EXPECT_EQ(fixture.scans(), 4);
}

TEST(SettingsWindow, WithoutAnAppOnlyTheCertificatesAreScanned)
{
    SettingsFixture fixture;
    fixture.store->setProfiles({});
    fixture.store->setSelectedProfileID(std::nullopt);
    fixture.settings->setSelectedTab(SettingsViewModel::SigningTab);
    fixture.settings->appear();
    fixture.settle();
    EXPECT_FALSE(fixture.settings->hasSelectedProfile());
    // With no app, "none" stands in place of the id and the keychain profile name after the last
    // dash is empty.
    EXPECT_EQ(fixture.settings->refreshIdentity(), QStringLiteral("1-none-"));
    EXPECT_EQ(fixture.scans(), 1);
    EXPECT_EQ(fixture.notaryChecks(), 0);
}

TEST(SettingsWindow, CertificateRowsAndUsingACertificate)
{
    SettingsFixture fixture;
    EXPECT_TRUE(fixture.settings->showsNoCertificateMessage());
    fixture.settings->refreshCertificates();
    EXPECT_FALSE(fixture.settings->showsNoCertificateMessage()); // the scan runs
    fixture.settle();
    EXPECT_EQ(fixture.settings->certificateText(), kOther);

    QVariantList rows = fixture.settings->certificateRows();
    // An assertion that ends the test here keeps the indexing below within the list.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("buttonTitle")), QStringLiteral("Use Certificate"));
    EXPECT_EQ(rows[1].toMap().value(QStringLiteral("buttonTitle")), QStringLiteral("Selected"));
    EXPECT_EQ(
        rows[0].toMap().value(QStringLiteral("hash")), QStringLiteral("1111111111111111111111111111111111111111"));

    fixture.settings->useCertificate(kSample);
    const ProjectProfile saved = *fixture.store->selectedProfile();
    EXPECT_EQ(saved.notarization.signingIdentity, kSample);
    EXPECT_EQ(saved.notarization.developerTeamID, QStringLiteral("AB12CD34EF"));
    EXPECT_FALSE(saved.notarization.enabled); // the switch keeps its value
    // The list fetched earlier is a copy, so it has to be fetched again to show the new selection.
    rows = fixture.settings->certificateRows();
    EXPECT_TRUE(rows[0].toMap().value(QStringLiteral("isSelected")).toBool());
    EXPECT_FALSE(rows[1].toMap().value(QStringLiteral("isSelected")).toBool());

    // A name without a team replaces the team with nothing.
    fixture.settings->useCertificate(QStringLiteral("Developer ID Application: Nameless"));
    EXPECT_EQ(fixture.store->selectedProfile()->notarization.developerTeamID, QString());

    // The ad hoc identity reads as none selected, and no row is selected.
    fixture.store->setSelectedProfileID(fixture.store->profiles()[1].id);
    // Photos has the identity "-", which is shown as text for no selection rather than as a
    // certificate name.
    EXPECT_EQ(fixture.settings->certificateText(), QStringLiteral("None selected"));
    for (const QVariant &row : fixture.settings->certificateRows())
        EXPECT_FALSE(row.toMap().value(QStringLiteral("isSelected")).toBool());
}

TEST(SettingsWindow, FourToolRowsOnlyTheLastOfThemTheGitHubTool)
{
    SettingsFixture fixture;
    const QVariantList rows = fixture.settings->toolRows();
    ASSERT_EQ(rows.size(), 4);
    const QStringList names {QStringLiteral("Xcode (xcodebuild)"), QStringLiteral("Active Developer Path"),
        QStringLiteral("Apple Notary Tool"), QStringLiteral("GitHub CLI")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].toMap().value(QStringLiteral("name")), names[i]);
        EXPECT_EQ(rows[i].toMap().value(QStringLiteral("isGitHubCLI")).toBool(), i == 3);
    }
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(rows[2].toMap().value(QStringLiteral("arguments")).toStringList(),
        (QStringList {QStringLiteral("notarytool"), QStringLiteral("--version")}));
}
