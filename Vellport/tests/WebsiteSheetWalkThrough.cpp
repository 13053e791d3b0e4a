// The website repository sheet asked for again and again with the mouse, as a user finishing the task would: after
// Cancel and Escape, after the studio changed steps, after a website was created or a folder linked, and for
// another app; from the hosting step's card and from the release inspector's card. Creating one runs the stand-in
// GitHub tool, whose pushes land in a real local repository.

#include "LoadedShell.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Orbit and Comet for a user past the onboarding guide, signed in to the stand-in GitHub service; git sends what
// it pushes to "https://github.com/" into the service's own repositories.
struct WebsiteSheetShell
{
    LoadedShell shell;

    WebsiteSheetShell()
        : shell(true, [](LoadedShell &loading) {
            ProjectProfile comet
                = ProjectProfile::forNewApp(QStringLiteral("Comet"), QStringLiteral("com.orbitlabs.comet"));
            comet.sourceProjectPath
                = loading.makeProject(QStringLiteral("Comet"), QStringLiteral("2.0.0"), {QStringLiteral("Comet")});
            comet.selectedScheme = QStringLiteral("Comet");
            loading.moreApps.append(comet);
            loading.endOnboardingGuide();
            const QDir state(loading.tools.stateDirectory());
            writeFile(state.filePath(QStringLiteral("gh/account.json")),
                QJsonDocument(QJsonObject {{QStringLiteral("login"), QStringLiteral("octo")}}).toJson());
            const QString gitConfig = loading.home.filePath(QStringLiteral("gitconfig"));
            writeFile(gitConfig,
                "[user]\n\tname = Orbit Labs\n\temail = dev@orbitlabs.example\n[url \""
                    + state.filePath(QStringLiteral("gh/repos")).toUtf8()
                    + "/\"]\n\tinsteadOf = https://github.com/\n");
            loading.tools.setVariable("GIT_CONFIG_GLOBAL", gitConfig.toUtf8());
        })
    {
        shell.mainWindow()->resize(1300, 1100);
        shell.setReduceMotion(true);
        shell.settle();
    }

    StudioInspectorController *controller() const { return shell.controller(); }
    QQuickWindow *window() const { return shell.mainWindow(); }
    QObject *sheet() const { return window()->findChild<QObject *>(QStringLiteral("createRepositorySheet")); }
    ProjectProfile stored(const QString &appName) const
    {
        for (const ProjectProfile &profile : shell.app->profileStore()->profiles()) {
            if (profile.appName == appName)
                return profile;
        }
        return {};
    }

    bool click(const QString &name) const { return shell.clickItem(name); }
    // The sheet is up for that app: open, its form filled in with the app's default repository name.
    ::testing::AssertionResult shows(const QString &repoName) const
    {
        QString field;
        const bool up = waitUntil(
            [&] {
                QQuickItem *name = shell.visibleItem(QStringLiteral("repoNameField"));
                field = name ? name->property("text").toString() : QString();
                return sheet()->property("opened").toBool() && field == repoName;
            });
        if (up && controller()->showingCreateRepoSheet())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "the sheet is not up (window's flag " << controller()->showingCreateRepoSheet() << ", name field \""
            << field.toStdString() << "\")";
    }
    // The sheet went away, and the window knows.
    ::testing::AssertionResult gone() const
    {
        if (waitUntil([&] { return !sheet()->property("visible").toBool() && !controller()->showingCreateRepoSheet(); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the sheet is still up";
    }
    // The selected app is that one, and its screens show it.
    bool select(const QString &appName) const
    {
        QQuickItem *row = nullptr;
        if (!waitUntil([&] { return (row = shell.sidebarRow(appName)) != nullptr; }))
            return false;
        shell.click(row);
        return waitUntil(
            [&] { return controller()->selectedProfileIDText() == stored(appName).id.toString(QUuid::WithoutBraces); });
    }
};

} // namespace

TEST(WebsiteSheetWalkThrough, TheHostingCardOpensTheSheetAfterCancelAStepChangeACreationAndForAnotherApp)
{
    WebsiteSheetShell walk;
    ASSERT_TRUE(walk.click(QStringLiteral("stepNode-Distribute")));

    // Open, cancel, open again, Escape.
    ASSERT_TRUE(walk.click(QStringLiteral("createWebsiteButton")));
    ASSERT_TRUE(walk.shows(QStringLiteral("orbit-website")));
    ASSERT_TRUE(walk.click(QStringLiteral("repoCancelButton")));
    ASSERT_TRUE(walk.gone());
    ASSERT_TRUE(walk.click(QStringLiteral("createWebsiteButton")));
    ASSERT_TRUE(walk.shows(QStringLiteral("orbit-website")));
    walk.shell.press(Qt::Key_Escape);
    ASSERT_TRUE(walk.gone());

    // Away to the updates step and back: the screen is made anew and opens it as the first one did.
    ASSERT_TRUE(walk.click(QStringLiteral("stepNode-Updates")));
    ASSERT_TRUE(waitUntil([&] { return walk.shell.visibleItem(QStringLiteral("createWebsiteButton")) == nullptr; }));
    ASSERT_TRUE(walk.click(QStringLiteral("stepNode-Distribute")));
    ASSERT_TRUE(walk.click(QStringLiteral("createWebsiteButton")));
    ASSERT_TRUE(walk.shows(QStringLiteral("orbit-website")));

    // Created: the sheet closes itself and the app publishes through the new folder.
    ASSERT_NE(walk.shell.waitForItem(QStringLiteral("ghConnected")), nullptr);
    ASSERT_TRUE(walk.click(QStringLiteral("confirmCreateButton")));
    const QString folder = walk.shell.home.filePath(QStringLiteral("Desktop/Vellport/Orbit/website"));
    ASSERT_TRUE(waitUntil([&] { return walk.stored(QStringLiteral("Orbit")).webDeploy.websiteRepoPath == folder; }));
    ASSERT_TRUE(walk.gone());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/index.html")));
    EXPECT_TRUE(QFile::exists(
        QDir(walk.shell.tools.stateDirectory()).filePath(QStringLiteral("gh/repos/octo/orbit-website.git/HEAD"))));
    EXPECT_NE(walk.shell.waitForItem(QStringLiteral("websiteLinked")), nullptr);

    // Another app without a website: its card opens the sheet for it, as often as asked.
    ASSERT_TRUE(walk.select(QStringLiteral("Comet")));
    ASSERT_TRUE(walk.click(QStringLiteral("createWebsiteButton")));
    ASSERT_TRUE(walk.shows(QStringLiteral("comet-website")));
    ASSERT_TRUE(walk.click(QStringLiteral("repoCancelButton")));
    ASSERT_TRUE(walk.gone());
    ASSERT_TRUE(walk.click(QStringLiteral("createWebsiteButton")));
    ASSERT_TRUE(walk.shows(QStringLiteral("comet-website")));
    walk.shell.press(Qt::Key_Escape);
    ASSERT_TRUE(walk.gone());
    EXPECT_TRUE(walk.stored(QStringLiteral("Comet")).webDeploy.websiteRepoPath.isEmpty());
}

TEST(WebsiteSheetWalkThrough, TheInspectorsCardOpensTheSheetAfterCancelALinkedFolderAndTheHostingCard)
{
    WebsiteSheetShell walk;
    LoadedShell &shell = walk.shell;
    ASSERT_TRUE(walk.click(QStringLiteral("inspectorToggle")));
    ASSERT_TRUE(waitUntil([&] { return walk.controller()->isInspectorVisible(); }));
    QQuickItem *webCard = shell.waitForItem(QStringLiteral("webCard"));
    ASSERT_NE(webCard, nullptr);
    shell.click(webCard->findChild<QQuickItem *>(QStringLiteral("sectionHeader")));

    // Open, cancel, open again.
    ASSERT_TRUE(walk.click(QStringLiteral("createWebsiteRepoButton")));
    ASSERT_TRUE(walk.shows(QStringLiteral("orbit-website")));
    ASSERT_TRUE(walk.click(QStringLiteral("repoCancelButton")));
    ASSERT_TRUE(walk.gone());
    ASSERT_TRUE(walk.click(QStringLiteral("createWebsiteRepoButton")));
    ASSERT_TRUE(walk.shows(QStringLiteral("orbit-website")));

    // Completed by linking a folder the user already has.
    const QString site = walk.shell.home.filePath(QStringLiteral("Sites/orbit"));
    QDir().mkpath(site);
    ASSERT_TRUE(walk.click(QStringLiteral("linkFolderButton")));
    QObject *panel = shell.openPanel(QStringLiteral("linkRepositoryPanel"));
    ASSERT_NE(panel, nullptr);
    LoadedShell::chooseFolder(panel, site);
    ASSERT_TRUE(walk.gone());
    ASSERT_TRUE(waitUntil([&] { return walk.stored(QStringLiteral("Orbit")).webDeploy.websiteRepoPath == site; }));

    // Comet has none: the column opens it for Comet, and so do the hosting step's card and the column in turns.
    ASSERT_TRUE(walk.select(QStringLiteral("Comet")));
    ASSERT_TRUE(walk.click(QStringLiteral("createWebsiteRepoButton")));
    ASSERT_TRUE(walk.shows(QStringLiteral("comet-website")));
    walk.shell.press(Qt::Key_Escape);
    ASSERT_TRUE(walk.gone());
    ASSERT_TRUE(walk.click(QStringLiteral("stepNode-Distribute")));
    for (const char *button : {"createWebsiteButton", "createWebsiteRepoButton", "createWebsiteButton"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(walk.click(QString::fromLatin1(button)));
        ASSERT_TRUE(walk.shows(QStringLiteral("comet-website")));
        ASSERT_TRUE(walk.click(QStringLiteral("repoCancelButton")));
        ASSERT_TRUE(walk.gone());
    }
    EXPECT_TRUE(walk.stored(QStringLiteral("Comet")).webDeploy.websiteRepoPath.isEmpty());
}
