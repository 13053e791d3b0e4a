#include "CreateWebsiteRepoSheetModel.h"
#include "MacToolsEnvironment.h"
#include "StudioPasteboard.h"
#include "StudioTestSupport.h"
#include "TestFiles.h"
#include "foundation/VellportError.h"
#include "foundation/ManualClock.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// How a failed comparison names an owner menu entry.
void PrintTo(const OwnerChoice &choice, std::ostream *out)
{
    *out << "{" << choice.title.toStdString() << ", " << choice.value.toStdString()
         << (choice.isSelected ? ", chosen}" : "}");
}

namespace {

// Keeps the texts in order instead of passing them on, so a test can check what was copied and how
// often.
class RecordingSheetPasteboard : public StudioPasteboard
{
public:
    QStringList texts;
    bool setPlainText(const QString &text) override
    {
        texts.append(text);
        return true;
    }
};

// The stand-in `gh`, an account state and recorders for the installer and the clipboard.
class RepositorySheetFixture
{
public:
    MacToolsEnvironment tools;
    QTemporaryDir home;
    std::shared_ptr<RecordingSheetPasteboard> pasteboard = std::make_shared<RecordingSheetPasteboard>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QStringList installerCalls;
    std::optional<QString> downloadFailure;

    // An empty login leaves the key out of the file, which stands for a logged-out account. The
    // sheet learns of a rewritten file only through its next status check, so call this before
    // present() or checkStatus().
    void logIn(const QString &login, const QStringList &orgs = {}) const
    {
        QJsonObject account;
        if (!login.isEmpty())
            account.insert(QStringLiteral("login"), login);
        account.insert(QStringLiteral("orgs"), QJsonArray::fromStringList(orgs));
        writeFile(QDir(tools.stateDirectory()).filePath(QStringLiteral("gh/account.json")),
            QJsonDocument(account).toJson());
    }

    // The installer callbacks capture the fixture by pointer, so the fixture must outlive the
    // sheet. The tests declare it first, which destroys it last.
    std::unique_ptr<CreateWebsiteRepoSheetModel> sheet()
    {
        CreateWebsiteRepoSheetEnvironment environment;
        environment.repository.homeDirectory = home.path();
        environment.pasteboard = pasteboard;
        environment.clock = clock;
        environment.installer.openTerminalLogin = [this] { installerCalls.append(QStringLiteral("terminal")); };
        // This lambda is no coroutine itself: it records the call and passes the failure by value,
        // so the suspended frame holds its own copy and needs nothing from the lambda. The failure
        // is read at call time, which lets a test change it between two downloads.
        environment.installer.downloadAndOpenInstaller = [this]() -> QCoro::Task<QString> {
            installerCalls.append(QStringLiteral("download"));
            return failOrOpen(downloadFailure);
        };
        return std::make_unique<CreateWebsiteRepoSheetModel>(environment);
    }

    // The throw happens inside the coroutine, so the caller meets it when awaiting the task, as
    // with a real failed download.
    static QCoro::Task<QString> failOrOpen(std::optional<QString> failure)
    {
        if (failure)
            throw VellportError(QStringLiteral("GitHubCLIInstaller"), 404, *failure);
        co_return QStringLiteral("/tmp/gh_macOS_universal.pkg");
    }

    // An invalid QVariant means that no project path or owner is given. The parent folder and
    // folder name together make the target path, here the temporary home plus "/website".
    QVariantMap inputs(const QString &appName, const QVariant &owner = QVariant()) const
    {
        return {{QStringLiteral("appName"), appName}, {QStringLiteral("sourceProjectPath"), QVariant()},
            {QStringLiteral("outputDirectory"), home.path()}, {QStringLiteral("initialOwner"), owner},
            {QStringLiteral("parentFolder"), home.path()}, {QStringLiteral("folderName"), QStringLiteral("website")}};
    }
};

// Any status other than checking counts as settled, including a missing tool or a logged-out
// account, so callers still assert which one they got. The organisations may arrive later than
// this.
bool statusSettles(CreateWebsiteRepoSheetModel &sheet)
{
    return settle([&] { return sheet.vm()->ghStatus() != GitHubCLIStatus::checking(); });
}

TEST(CreateWebsiteRepoSheetModel, NamesAreCleanedAndTheConfirmRuleFollowsAccountOwnerAndName)
{
    RepositorySheetFixture fixture;
    fixture.logIn(QStringLiteral("octo"), {QStringLiteral("alpha")});
    const auto sheet = fixture.sheet();
    sheet->present(fixture.inputs(QStringLiteral("My App")));
    // The default name is the app name in lower case with a hyphen for the space, plus "-website".
    EXPECT_EQ(sheet->vm()->repoName(), QStringLiteral("my-app-website"));
    // Nothing can be confirmed while the account is still unknown, even with a good name.
    EXPECT_FALSE(sheet->canConfirm());
    ASSERT_TRUE(statusSettles(*sheet));
    EXPECT_TRUE(sheet->canConfirm());
    EXPECT_EQ(sheet->remoteURL(), QStringLiteral("https://github.com/octo/my-app-website"));

    struct Case
    {
        const char *typed;
        const char *owner;
        const char *customOrg;
        const char *name;
        const char *remote;
        bool canConfirm;
    };
    // "My Site!" loses its mark and gets a hyphen for the space, while "Über_Site 2" keeps its
    // umlaut and underscore. "!!!" cleans to nothing, so the URL falls back to the default name
    // but confirming is off. A typed organisation is cleaned likewise: "Acme Corp!" gives
    // acme-corp, and "!!!" leaves only the placeholder "owner", which cannot be confirmed.
    const Case cases[] = {
        {"My Site!", "", "", "my-site", "https://github.com/octo/my-site", true},
        {"Über_Site 2", "alpha", "", "über_site-2", "https://github.com/alpha/über_site-2", true},
        {"!!!", "", "", "", "https://github.com/octo/my-app-website", false},
        {"site", "__custom__", "Acme Corp!", "site", "https://github.com/acme-corp/site", true},
        {"site", "__custom__", "!!!", "site", "https://github.com/owner/site", false},
    };
    for (const Case &c : cases) {
        sheet->vm()->setSelectedOwner(QLatin1String(c.owner));
        sheet->vm()->setCustomOrgName(QString::fromUtf8(c.customOrg));
        // Planted before the edit, so the last expectation of the loop shows that typing a name
        // removes an old error.
        sheet->vm()->setErrorMessage(QStringLiteral("an earlier failure"));
        sheet->editRepoName(QString::fromUtf8(c.typed));
        EXPECT_EQ(sheet->vm()->repoName(), QString::fromUtf8(c.name)) << c.typed;
        EXPECT_EQ(sheet->remoteURL(), QString::fromUtf8(c.remote)) << c.typed;
        EXPECT_EQ(sheet->canConfirm(), c.canConfirm) << c.typed << " " << c.owner;
        EXPECT_FALSE(sheet->vm()->errorMessage().has_value());
    }

    // A logged-out account can never confirm.
    fixture.logIn(QString());
    // The last row left an owner that could not be confirmed anyway. With a good owner and name
    // put back, the login is the only reason left to refuse.
    sheet->vm()->setSelectedOwner(QStringLiteral("octo"));
    sheet->editRepoName(QStringLiteral("site"));
    sheet->checkStatus();
    ASSERT_TRUE(statusSettles(*sheet));
    EXPECT_EQ(sheet->vm()->ghStatus(), GitHubCLIStatus::notAuthenticated());
    EXPECT_FALSE(sheet->canConfirm());
    // Called although canConfirm() is false: the model has to refuse by itself and not rely on a
    // disabled button.
    sheet->confirm();
    EXPECT_FALSE(sheet->vm()->isCreating());
}

TEST(CreateWebsiteRepoSheetModel, TheOwnerMenuListsTheAccountTheOrganisationsAndATypedOneAndMarksTheChosen)
{
    struct Case
    {
        const char *what;
        QStringList organizations;
        QString selected;
        QList<OwnerChoice> expected;
    };
    // Left unmarked here, so the row where the typed organisation is chosen spells out its own
    // marked entry.
    const OwnerChoice custom {QStringLiteral("Custom Organization…"), QStringLiteral("__custom__")};
    // The order is the account, the organisations as given, then the custom entry, with exactly
    // one entry marked in each row. An empty selection marks the account.
    const QList<Case> cases {
        {"no organisations", {}, QStringLiteral("octo"),
            {{QStringLiteral("octo (Personal)"), QStringLiteral("octo"), true}, custom}},
        {"an organisation chosen", {QStringLiteral("alpha"), QStringLiteral("beta")}, QStringLiteral("beta"),
            {{QStringLiteral("octo (Personal)"), QStringLiteral("octo")},
                {QStringLiteral("alpha (Organization)"), QStringLiteral("alpha")},
                {QStringLiteral("beta (Organization)"), QStringLiteral("beta"), true}, custom}},
        {"a typed organisation", {QStringLiteral("alpha")}, QStringLiteral("__custom__"),
            {{QStringLiteral("octo (Personal)"), QStringLiteral("octo")},
                {QStringLiteral("alpha (Organization)"), QStringLiteral("alpha")},
                {QStringLiteral("Custom Organization…"), QStringLiteral("__custom__"), true}}},
        {"nothing chosen yet: the account", {QStringLiteral("alpha")}, QString(),
            {{QStringLiteral("octo (Personal)"), QStringLiteral("octo"), true},
                {QStringLiteral("alpha (Organization)"), QStringLiteral("alpha")}, custom}},
    };
    for (const Case &test : cases) {
        EXPECT_EQ(CreateWebsiteRepoSheetModel::ownerChoices(QStringLiteral("octo"), test.organizations, test.selected),
            test.expected)
            << test.what;
    }

    // The sheet shows the chosen entry's title, and a choice from the menu becomes the owner.
    RepositorySheetFixture fixture;
    fixture.logIn(QStringLiteral("octo"), {QStringLiteral("alpha")});
    const auto sheet = fixture.sheet();
    sheet->present(fixture.inputs(QStringLiteral("Orbit")));
    // The organisations arrive after the account.
    ASSERT_TRUE(settle([&] { return !sheet->vm()->availableOrgs().isEmpty(); }));
    EXPECT_EQ(sheet->ownerTitle(), QStringLiteral("octo (Personal)"));
    // Must hold before first() is used below, which needs a list that is not empty.
    ASSERT_EQ(sheet->organizationOwners().size(), 1);
    // The choice is passed by value ("alpha"), not by the title with its "(Organization)" suffix.
    sheet->chooseOwner(sheet->organizationOwners().first().value);
    EXPECT_EQ(sheet->vm()->selectedOwner(), QStringLiteral("alpha"));
    EXPECT_EQ(sheet->ownerTitle(), QStringLiteral("alpha (Organization)"));
    EXPECT_EQ(sheet->remoteURL(), QStringLiteral("https://github.com/alpha/orbit-website"));
    sheet->chooseOwner(sheet->customOwner().value);
    EXPECT_TRUE(sheet->customOwner().isSelected);
}

TEST(CreateWebsiteRepoSheetModel, EachPresentationStartsFresh)
{
    RepositorySheetFixture fixture;
    const auto sheet = fixture.sheet();
    sheet->present(fixture.inputs(QStringLiteral("Orbit")));
    ASSERT_TRUE(statusSettles(*sheet));
    // Only the address matters later: the next present() puts another object in its place, so
    // nothing is read through this pointer after that.
    CreateWebsiteRepoViewModel *first = sheet->vm();
    // The inputs name no downloads folder, so the default applies; the second presentation
    // supplies its own.
    EXPECT_EQ(first->downloadsFolder(), QStringLiteral("downloads"));
    // The name, the token and the open token form are all altered here, so that each can be seen
    // to go back after the next present().
    sheet->editRepoName(QStringLiteral("typed"));
    sheet->vm()->setPersonalAccessToken(QStringLiteral("ghp_secret"));
    sheet->toggleTokenForm();

    QVariantMap inputs = fixture.inputs(QStringLiteral("Orbit"), QStringLiteral("acme"));
    inputs.insert(QStringLiteral("downloadsFolder"), QStringLiteral("files/mac"));
    sheet->present(inputs);
    EXPECT_NE(sheet->vm(), first);
    EXPECT_EQ(sheet->vm()->downloadsFolder(), QStringLiteral("files/mac"));
    EXPECT_EQ(sheet->vm()->repoName(), QStringLiteral("orbit-website"));
    EXPECT_TRUE(sheet->vm()->personalAccessToken().isEmpty());
    EXPECT_FALSE(sheet->vm()->showTokenAuth());
    // Read before events are processed, so the new presentation's own check is still under way and
    // the settled status of the first one has not carried over.
    EXPECT_EQ(sheet->vm()->ghStatus(), GitHubCLIStatus::checking());
    // The initial owner applies at once, without waiting for the account or its organisations.
    EXPECT_EQ(sheet->vm()->selectedOwner(), QStringLiteral("acme"));
    EXPECT_EQ(sheet->vm()->targetFullPath(), fixture.home.path() + QStringLiteral("/website"));
    ASSERT_TRUE(statusSettles(*sheet));
}

// In the hosting step the same panel signs in for publishing releases: its sentences say so, not that a repository
// is about to be created.
TEST(CreateWebsiteRepoSheetModel, ThePanelForReleasesNamesWhatTheConnectionIsFor)
{
    RepositorySheetFixture fixture;
    const auto sheet = fixture.sheet();
    EXPECT_FALSE(sheet->forReleases());
    EXPECT_EQ(sheet->signInIntro(),
        QStringLiteral("Log in to GitHub to allow Vellport to create your repository and configure Pages:"));
    // Created before the switch, so the count of one covers exactly the change from false to true.
    QSignalSpy changed(sheet.get(), &CreateWebsiteRepoSheetModel::forReleasesChanged);
    sheet->setForReleases(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(sheet->signInIntro(), QStringLiteral("Log in to GitHub to allow Vellport to publish your releases:"));
    for (const QString &sentence : {sheet->installIntro(), sheet->signInIntro(), sheet->signInFollowUp()}) {
        EXPECT_TRUE(sentence.contains(QStringLiteral("publish your releases"))) << sentence.toStdString();
        // The cut-off stem matches both "repository" and "repositories".
        EXPECT_FALSE(sentence.contains(QStringLiteral("repositor"))) << sentence.toStdString();
    }
    EXPECT_TRUE(sheet->signInFollowUp().contains(QStringLiteral("choose Check Again")));

    // Its sign-in is the sheet's own: the Terminal login, and a token that signs the tool in.
    fixture.logIn(QString());
    // The account written just before has no login, so this check ends in the signed-out state
    // that the sign-in steps need.
    sheet->present(fixture.inputs(QStringLiteral("Orbit")));
    ASSERT_TRUE(statusSettles(*sheet));
    EXPECT_EQ(sheet->ghState(), QStringLiteral("notAuthenticated"));
    sheet->openTerminalLogin();
    // The fixture records the request in place of opening a terminal, and shows that it came once.
    EXPECT_EQ(fixture.installerCalls, QStringList {QStringLiteral("terminal")});
    sheet->vm()->setPersonalAccessToken(QStringLiteral("ghp_token"));
    sheet->connectToken();
    ASSERT_TRUE(settle([&] { return sheet->ghState() == QLatin1String("authenticated"); }));
    // The account file held no login, so this name can only come from the sign-in with the token.
    EXPECT_EQ(sheet->username(), QStringLiteral("octo"));
}

// On the manual clock the first press is at 0 s and the second at 1.5 s. The confirmation ends at
// 2 s, counted from the first press, and not at 3.5 s, when the second press's reset comes due.
TEST(CreateWebsiteRepoSheetModel, CopyConfirmationEndsTwoSecondsAfterTheFirstPress)
{
    RepositorySheetFixture fixture;
    const auto sheet = fixture.sheet();
    sheet->present(fixture.inputs(QStringLiteral("Orbit")));
    ASSERT_TRUE(statusSettles(*sheet));
    sheet->copyLoginCommand();
    EXPECT_EQ(fixture.pasteboard->texts, QStringList {QStringLiteral("gh auth login --web -h github.com -p https")});
    EXPECT_TRUE(sheet->vm()->copyConfirmation());
    fixture.clock->advance(1.5);
    // Gives a reset that fired too early the chance to show itself before the second press.
    QCoreApplication::processEvents();
    sheet->copyLoginCommand();
    EXPECT_TRUE(sheet->vm()->copyConfirmation());
    fixture.clock->advance(0.5);
    ASSERT_TRUE(settle([&] { return !sheet->vm()->copyConfirmation(); }));
    // The second press's own reset is still pending and changes nothing more.
    fixture.clock->advance(1.5);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->vm()->copyConfirmation());
    // The second press copied again although the confirmation of the first was still showing.
    EXPECT_EQ(fixture.pasteboard->texts.size(), 2);
}

TEST(CreateWebsiteRepoSheetModel, InstallerDownloadShowsItsOwnFailureAndClearsItOnRetry)
{
    RepositorySheetFixture fixture;
    // A failing "gh version" is what makes the check report the tool as not installed; it has to
    // be arranged before present() starts that check.
    fixture.tools.setFailure(QStringLiteral("gh"), QStringLiteral("version"));
    const auto sheet = fixture.sheet();
    sheet->present(fixture.inputs(QStringLiteral("Orbit")));
    ASSERT_TRUE(statusSettles(*sheet));
    EXPECT_EQ(sheet->vm()->ghStatus(), GitHubCLIStatus::notInstalled());

    fixture.downloadFailure = QStringLiteral("Failed to resolve GitHub CLI installer package URL from GitHub Releases.");
    sheet->downloadInstaller();
    ASSERT_TRUE(settle([&] { return !sheet->vm()->isDownloadingPkg(); }));
    // The thrown error's sentence is shown as it is, without its domain or its code 404.
    EXPECT_EQ(sheet->vm()->pkgErrorMessage(), fixture.downloadFailure);

    fixture.downloadFailure.reset();
    // Connected after the failure, so the single signal counted below is the clearing of the old
    // message; the successful download adds none.
    QSignalSpy errors(sheet->vm(), &CreateWebsiteRepoViewModel::pkgErrorMessageChanged);
    sheet->downloadInstaller();
    ASSERT_TRUE(settle([&] { return !sheet->vm()->isDownloadingPkg(); }));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_FALSE(sheet->vm()->pkgErrorMessage().has_value());
    // A successful download starts no check: the panel stays until the user checks again.
    EXPECT_EQ(sheet->vm()->ghStatus(), GitHubCLIStatus::notInstalled());

    sheet->openTerminalLogin();
    // Two download entries show that the retry really ran the downloader again.
    EXPECT_EQ(fixture.installerCalls,
        (QStringList {QStringLiteral("download"), QStringLiteral("download"), QStringLiteral("terminal")}));
    // The scopes and the description are already filled in through the query of the page's URL.
    EXPECT_EQ(CreateWebsiteRepoSheetModel::tokenPageURL().toString(),
        QStringLiteral("https://github.com/settings/tokens/new?scopes=repo,read:org,gist&description=Vellport"));
}

TEST(CreateWebsiteRepoSheetModel, TokensOfBlanksCannotBeSubmittedAndLinkingReportsTheFolder)
{
    RepositorySheetFixture fixture;
    const auto sheet = fixture.sheet();
    sheet->present(fixture.inputs(QStringLiteral("Orbit")));
    ASSERT_TRUE(statusSettles(*sheet));
    // The field keeps blanks as typed; it is the submit rule that ignores them.
    sheet->vm()->setPersonalAccessToken(QStringLiteral(" \n\t"));
    EXPECT_FALSE(sheet->canSubmitToken());
    // Called despite the refusal above, to show that connectToken() checks the rule itself and
    // starts nothing.
    sheet->connectToken();
    EXPECT_FALSE(sheet->vm()->isAuthenticatingToken());
    sheet->vm()->setPersonalAccessToken(QStringLiteral("ghp_token"));
    EXPECT_TRUE(sheet->canSubmitToken());

    QSignalSpy created(sheet.get(), &CreateWebsiteRepoSheetModel::created);
    QSignalSpy dismissed(sheet.get(), &CreateWebsiteRepoSheetModel::dismissRequested);
    // An empty URL names no folder, so nothing is reported.
    sheet->linkFolder(QUrl());
    EXPECT_EQ(created.count(), 0);
    // The folder is not created in this test: linking reports the path without needing it on disk.
    sheet->linkFolder(QUrl::fromLocalFile(fixture.home.filePath(QStringLiteral("existing-site"))));
    // Guards the access to the first recorded signal below.
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(created[0][0].toString(), fixture.home.filePath(QStringLiteral("existing-site")));
    EXPECT_EQ(dismissed.count(), 1);
    // Linking takes the folder as it stands and runs no git command.
    EXPECT_TRUE(fixture.tools.calls(QStringLiteral("git")).isEmpty());
    EXPECT_TRUE(sheet->cancel());
    // One request came from linking and one from cancel().
    EXPECT_EQ(dismissed.count(), 2);
}

} // namespace
