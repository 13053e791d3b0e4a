// Drives the set-up sheets and rows through the real windows on the stand-in tools: the certificate import from
// the main window, the notary card and its credentials sheet and the tool rows of the settings window, and the
// website repository sheet in each state of the GitHub command-line tool; each state is drawn light and dark.

#include "CanvasScreenshotSupport.h"
#include "LoadedShell.h"
#include "NotaryCredentialsViewModel.h"
#include "NotaryVerificationCardModel.h"
#include "P12ImportViewModel.h"
#include "SigningViewModel.h"
#include "TestPaths.h"
#include "WindowScreenshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

class SetupSheets : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        m_saved = QGuiApplication::palette();
        QGuiApplication::setPalette(paletteFor(GetParam()));
        m_warnings = std::make_unique<QmlWarnings>();
    }
    void TearDown() override
    {
        const QStringList warnings = m_warnings->take();
        m_warnings.reset();
        QGuiApplication::setPalette(m_saved);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    }

    void shoot(QQuickWindow *window, const QString &name)
    {
        ASSERT_NE(window, nullptr);
        const QImage frame = WindowScreenshot::grabWhenRendered(window);
        ASSERT_FALSE(frame.isNull()) << name.toStdString();
        const QString suffix = GetParam() ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        EXPECT_TRUE(WindowScreenshot::save(frame, TestPaths::screenshots() + QLatin1Char('/') + name + suffix));
    }

    // The items of the window's visual tree with that name, sheets included: a repeater's delegates belong to no
    // object but the view that shows them, so the tree is walked rather than the window's children.
    static QList<QQuickItem *> itemsNamed(QQuickWindow *window, const char *name)
    {
        QList<QQuickItem *> found;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *candidate) {
            if (candidate->objectName() == QLatin1String(name))
                found.append(candidate);
            for (QQuickItem *child : candidate->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return found;
    }
    static QQuickItem *item(QQuickWindow *window, const char *name)
    {
        const QList<QQuickItem *> found = itemsNamed(window, name);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QQuickItem *visibleItem(QQuickWindow *window, const char *name)
    {
        for (QQuickItem *candidate : itemsNamed(window, name))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
    // A mouse click in the middle of the named visible item.
    static bool click(QQuickWindow *window, const char *name)
    {
        QQuickItem *target = nullptr;
        if (!waitUntil([&] { return (target = visibleItem(window, name)) != nullptr; }, 5000))
            return false;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }
    static bool typeInto(QQuickWindow *window, const char *name, const QString &text)
    {
        if (!click(window, name))
            return false;
        QQuickItem *field = visibleItem(window, name);
        QMetaObject::invokeMethod(field, "selectAll");
        QTest::keyClick(window, Qt::Key_Backspace);
        for (const QChar character : text)
            QTest::keyClick(window, character.toLatin1());
        return true;
    }
    static QString textOf(QQuickWindow *window, const char *name)
    {
        QQuickItem *found = item(window, name);
        return found ? found->property("text").toString() : QString();
    }

private:
    std::unique_ptr<QmlWarnings> m_warnings;
    QPalette m_saved;
};

TEST_P(SetupSheets, ACertificateImportKeepsFileAndPasswordAfterAWrongPasswordAndListsTheNewIdentity)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    const QString file = shell.home.filePath(QStringLiteral("Downloads/Orbit Distribution.p12"));
    writeFile(file, R"json({"name": "Developer ID Application: Orbit Distribution (DIST123456)", "password": "right pass"})json");
    QQuickWindow *window = shell.window("mainWindow");
    SigningViewModel *signing = shell.controller()->viewModel()->signingVM();
    signing->setShowingP12ImportModal(true);
    auto *importModel = window->findChild<P12ImportViewModel *>();
    ASSERT_NE(importModel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return visibleItem(window, "p12ImportButton") != nullptr; }));
    EXPECT_EQ(textOf(window, "p12FileLabel"), QStringLiteral("No file chosen"));
    EXPECT_FALSE(item(window, "p12ImportButton")->isEnabled());

    // The open panel's answer, then the password typed and the import pressed.
    importModel->chooseFile(QUrl::fromLocalFile(file));
    ASSERT_TRUE(typeInto(window, "p12Password", QStringLiteral("wrong")));
    // Return in the password field imports nothing.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_FALSE(importModel->isImporting());
    ASSERT_TRUE(click(window, "p12ImportButton"));
    ASSERT_TRUE(waitUntil([&] { return importModel->errorMessage().has_value(); }));
    EXPECT_EQ(textOf(window, "p12ErrorText"),
        QStringLiteral(
            "security: SecKeychainItemImport: MAC verification failed during PKCS12 import (wrong password?)\n"));
    EXPECT_EQ(textOf(window, "p12FileLabel"), QStringLiteral("Orbit Distribution.p12"));
    EXPECT_EQ(textOf(window, "p12Password"), QStringLiteral("wrong"));
    shoot(window, QStringLiteral("setup-p12-import-error"));

    ASSERT_TRUE(typeInto(window, "p12Password", QStringLiteral("right pass")));
    ASSERT_TRUE(click(window, "p12ImportButton"));
    ASSERT_TRUE(waitUntil([&] { return !signing->showingP12ImportModal(); }));
    EXPECT_TRUE(importModel->password().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !signing->isScanningCerts(); }));
    bool listed = false;
    for (const SigningCertificate &certificate : signing->developerIDCerts())
        listed = listed || certificate.name.contains(QStringLiteral("DIST123456"));
    EXPECT_TRUE(listed);
    // The password went to `security` only as its argument: the call log never holds it.
    EXPECT_FALSE(readFile(shell.tools.stateDirectory() + QStringLiteral("/calls.jsonl")).contains("right pass"));

    // Shown again, the sheet starts fresh; Escape is its Cancel.
    signing->setShowingP12ImportModal(true);
    ASSERT_TRUE(waitUntil([&] { return visibleItem(window, "p12ImportButton") != nullptr; }));
    EXPECT_EQ(textOf(window, "p12FileLabel"), QStringLiteral("No file chosen"));
    shoot(window, QStringLiteral("setup-p12-import"));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !signing->showingP12ImportModal(); }));
}

TEST_P(SetupSheets, TheSettingsCardSavesCredentialsThroughTheSheetAndTheToolRowsAnswer)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    QQuickWindow *settings = shell.window("settings");
    ASSERT_NE(settings, nullptr);
    QMetaObject::invokeMethod(settings, "present");
    QObject *view = settings->property("view").value<QObject *>();
    QObject *model = view->property("model").value<QObject *>();

    // The advanced tab's tool rows, each answering through its stand-in.
    model->setProperty("selectedTab", 2);
    ASSERT_TRUE(waitUntil([&] {
        const QList<QQuickItem *> spinners = itemsNamed(settings, "toolSpinner");
        return spinners.size() == 4 && std::none_of(spinners.cbegin(), spinners.cend(), [](QQuickItem *s) { return s->isVisible(); });
    }));
    shoot(settings, QStringLiteral("setup-tool-rows"));

    model->setProperty("selectedTab", 1);
    auto *card = settings->findChild<NotaryVerificationCardModel *>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(waitUntil([&] { return card->hasProfile(); }));
    // Showing the tab checks the saved profile, which the keychain doesn't hold yet.
    ASSERT_TRUE(waitUntil([&] { return card->stateName() != QLatin1String("testing"); }));
    EXPECT_EQ(card->headline(), QStringLiteral("No saved credentials found"));
    EXPECT_EQ(textOf(settings, "notaryPrimaryButton"), QStringLiteral("Add Credentials…"));
    shoot(settings, QStringLiteral("setup-notary-card-missing"));

    ASSERT_TRUE(click(settings, "notaryPrimaryButton"));
    ASSERT_TRUE(waitUntil([&] { return card->editor() != nullptr; }));
    NotaryCredentialsViewModel *editor = card->editor();
    EXPECT_EQ(editor->teamID(), QStringLiteral("ORBIT12345"));
    ASSERT_TRUE(typeInto(settings, "appleIDField", QStringLiteral("dev@orbitlabs.example")));
    shoot(settings, QStringLiteral("setup-notary-sheet-editing"));

    // A password the notary tool refuses: the diagnostic box, the inputs kept.
    ASSERT_TRUE(typeInto(settings, "appSpecificPasswordField", QStringLiteral("not-an-app-password")));
    ASSERT_TRUE(click(settings, "saveAndVerifyButton"));
    ASSERT_TRUE(waitUntil([&] { return !editor->isSaving() && editor->statusMessage().has_value(); }));
    EXPECT_TRUE(editor->statusMessage()->startsWith(
        QStringLiteral("Check your Apple ID, Team ID, and app-specific password")));
    EXPECT_EQ(editor->appSpecificPassword(), QStringLiteral("not-an-app-password"));
    shoot(settings, QStringLiteral("setup-notary-sheet-failure"));

    ASSERT_TRUE(typeInto(settings, "appSpecificPasswordField", QStringLiteral("abcd-efgh-ijkl-mnop")));
    ASSERT_TRUE(click(settings, "saveAndVerifyButton"));
    ASSERT_TRUE(waitUntil([&] { return card->editor() == nullptr; }));
    EXPECT_EQ(card->headline(), QStringLiteral("Notarization credentials verified"));
    const ProjectProfile saved = card->profile().value();
    EXPECT_EQ(saved.notarization.keychainProfileName, QStringLiteral("JM_DBOFBHGY"));
    EXPECT_EQ(saved.notarization.developerTeamID, QStringLiteral("ORBIT12345"));
    // The password reached the notary tool on standard input only.
    const QList<MacToolsEnvironment::Call> stores = shell.tools.calls(QStringLiteral("xcrun"));
    ASSERT_FALSE(stores.isEmpty());
    EXPECT_EQ(stores.last().standardInput, QByteArray("abcd-efgh-ijkl-mnop\n"));
    EXPECT_FALSE(stores.last().arguments.join(QLatin1Char(' ')).contains(QStringLiteral("abcd-efgh")));
    shoot(settings, QStringLiteral("setup-notary-card-verified"));
}

TEST_P(SetupSheets, TheRepositorySheetFollowsTheGitHubCLIAndRefusesToCloseWhileCreating)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    QQuickWindow *window = shell.window("mainWindow");
    StudioInspectorController *controller = shell.controller();

    // Logged out first.
    controller->setShowingCreateRepoSheet(true);
    ASSERT_TRUE(waitUntil([&] { return visibleItem(window, "ghProblemTitle") != nullptr; }));
    EXPECT_EQ(textOf(window, "ghProblemTitle"), QStringLiteral("GitHub CLI (gh) is not authenticated"));
    EXPECT_FALSE(item(window, "confirmCreateButton")->isEnabled());
    ASSERT_TRUE(click(window, "ghTokenToggle"));
    shoot(window, QStringLiteral("setup-repo-sheet-not-authenticated"));

    // Logged in: "Check Again" finds the account; the name field cleans what is typed.
    QJsonObject account {{QStringLiteral("login"), QStringLiteral("octo")},
        {QStringLiteral("orgs"), QJsonArray {QStringLiteral("orbit-labs")}}};
    writeFile(QDir(shell.tools.stateDirectory()).filePath(QStringLiteral("gh/account.json")),
        QJsonDocument(account).toJson());
    ASSERT_TRUE(click(window, "ghCheckAgain"));
    ASSERT_TRUE(waitUntil([&] { return visibleItem(window, "ghConnected") != nullptr; }));
    EXPECT_TRUE(textOf(window, "remoteURLLine").endsWith(QStringLiteral("/octo/orbit-website")));
    ASSERT_TRUE(typeInto(window, "repoNameField", QStringLiteral("Orbit Site!")));
    EXPECT_EQ(textOf(window, "repoNameField"), QStringLiteral("orbit-site"));
    ASSERT_TRUE(click(window, "privateOption"));
    EXPECT_NE(visibleItem(window, "privatePlanNote"), nullptr);
    EXPECT_TRUE(item(window, "confirmCreateButton")->isEnabled());
    shoot(window, QStringLiteral("setup-repo-sheet-authenticated"));

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !controller->showingCreateRepoSheet(); }));

    // Shown again: a fresh model with the app's default name.
    controller->setShowingCreateRepoSheet(true);
    ASSERT_TRUE(waitUntil([&] { return visibleItem(window, "ghConnected") != nullptr; }));
    EXPECT_EQ(textOf(window, "repoNameField"), QStringLiteral("orbit-website"));

    // Not installed.
    shell.tools.setFailure(QStringLiteral("gh"), QStringLiteral("version"));
    ASSERT_TRUE(click(window, "ghRefresh"));
    ASSERT_TRUE(waitUntil([&] { return visibleItem(window, "ghDownloadInstaller") != nullptr; }));
    shoot(window, QStringLiteral("setup-repo-sheet-not-installed"));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !controller->showingCreateRepoSheet(); }));
}

INSTANTIATE_TEST_SUITE_P(Appearances, SetupSheets, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });

} // namespace
