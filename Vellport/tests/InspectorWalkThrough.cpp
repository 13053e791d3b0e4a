// Drives the release inspector column of the real main window with mouse and key events: expand all, pick a
// signing identity the keychain stand-in lists, type a feed path that lands in profiles.json, switch GitHub
// publishing on and see the project's repository detected; and draws the column's states, light and dark.

#include "CanvasScreenshotSupport.h"
#include "MacToolsEnvironment.h"
#include "ShellAppFixture.h"
#include "StudioInspectorController.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "WindowScreenshot.h"
#include "profiles/ProfileFile.h"

#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string_view>

namespace {

// The main window over a temporary home holding the sample app "Orbit": its project in a git repository whose
// origin is on GitHub, a Developer ID identity chosen, and the keychain stand-in listing two more.
struct InspectorShell : AppFixture
{
    MacToolsEnvironment tools;
    QQmlApplicationEngine engine;
    QObject *root = nullptr;
    ProjectProfile orbit;

    explicit InspectorShell(bool sampleApp)
    {
        tools.setVariable(
            "VELLPORT_TOOL_SEARCH_PATH", MacToolsEnvironment::toolsDirectory().toUtf8() + ":/usr/bin:/bin");
        writeFile(QDir(tools.stateDirectory()).filePath(QStringLiteral("security/identities.json")),
            R"json([{"hash": "5E0A3C1B7D9F2E4A6C8B0D1F3E5A7C9B1D3F5A7C",
                "name": "Developer ID Application: Orbit Labs (ORBIT12345)"},
               {"hash": "9B7D5F3A1C8E6B4D2F0A9C7E5B3D1F8A6C4E2B0D",
                "name": "Developer ID Application: Orbit Labs Contracting (CONTRACT42)"},
               {"hash": "1A2B3C4D5E6F7A8B9C0D1E2F3A4B5C6D7E8F9A0B",
                "name": "Apple Development: Dana Orbit (DEVTEAM777)"}])json");
        if (sampleApp) {
            const QString folder = home.filePath(QStringLiteral("Projects/Orbit"));
            const QString project = folder + QStringLiteral("/Orbit.xcodeproj");
            writeFile(project + QStringLiteral("/project.pbxproj"), "// !$*UTF8*$!\n{\n}\n");
            writeFile(project + QStringLiteral("/xcshareddata/xcschemes/Orbit.xcscheme"), "<Scheme/>\n");
            QProcess::execute(QStringLiteral("git"), {QStringLiteral("-C"), folder, QStringLiteral("init"),
                                                         QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
            QProcess::execute(QStringLiteral("git"),
                {QStringLiteral("-C"), folder, QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
                    QStringLiteral("https://github.com/orbitlabs/orbit.git")});
            orbit = ProjectProfile::forNewApp(QStringLiteral("Orbit"), QStringLiteral("com.orbitlabs.orbit"));
            orbit.sourceProjectPath = project;
            orbit.selectedScheme = QStringLiteral("Orbit");
            orbit.notarization.signingIdentity = QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)");
            orbit.notarization.enabled = true;
            writeFile(home.filePath(QStringLiteral(".vellport/profiles.json")), encodeProfileFile({orbit}));
        }
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.load(QUrl(QStringLiteral("qrc:/Vellport/Shell/Main.qml")));
        if (!engine.rootObjects().isEmpty())
            root = engine.rootObjects().first();
        if (QQuickWindow *main = mainWindow()) {
            // Tall enough that all five open cards fit without scrolling.
            main->resize(1280, 1500);
            controller()->setInspectorVisible(true);
        }
    }

    QQuickWindow *mainWindow() const
    {
        return root ? qobject_cast<QQuickWindow *>(root->property("mainWindow").value<QObject *>()) : nullptr;
    }
    // The window's root view.
    QObject *studio() const { return mainWindow()->property("studio").value<QObject *>(); }
    StudioInspectorController *controller() const
    {
        return qobject_cast<StudioInspectorController *>(studio()->property("controller").value<QObject *>());
    }
    QQuickItem *column() const
    {
        QObject *loader = studio()->findChild<QObject *>(QStringLiteral("releaseInspector"));
        return loader ? qobject_cast<QQuickItem *>(loader->property("loadedView").value<QObject *>()) : nullptr;
    }
    QQuickItem *find(const char *name, QQuickItem *within = nullptr) const
    {
        QQuickItem *scope = within ? within : column();
        return scope ? scope->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
    }
    ProjectProfile stored() const
    {
        for (const ProjectProfile &profile : controller()->profileStore()->profiles()) {
            if (profile.id == orbit.id)
                return profile;
        }
        return {};
    }
    // Lets the window's first scans finish and the column's moves end.
    void settle()
    {
        waitUntil([this] { return column() != nullptr && controller()->schemeControl() != QLatin1String("none"); },
            20000);
        QTest::qWait(0);
    }
};

// Clicks the middle of a visible item.
void clickItem(QQuickWindow *window, QQuickItem *item)
{
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isVisible()) << item->objectName().toStdString();
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// The first item under `item`, itself included, that `matches`, by visual parenthood.
QQuickItem *findVisualItem(QQuickItem *item, const std::function<bool(QQuickItem *)> &matches)
{
    if (!item)
        return nullptr;
    if (matches(item))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVisualItem(child, matches))
            return found;
    }
    return nullptr;
}

QString cardSummary(QQuickItem *card)
{
    QQuickItem *summary = card ? card->findChild<QQuickItem *>(QStringLiteral("sectionSummary")) : nullptr;
    return summary ? summary->property("text").toString() : QString();
}

class InspectorWalkThrough : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        m_saved = QGuiApplication::palette();
        QGuiApplication::setPalette(paletteFor(GetParam()));
        s_qmlWarnings.clear();
        s_previousHandler = qInstallMessageHandler(&collectInspectorWarnings);
    }
    void TearDown() override
    {
        qInstallMessageHandler(s_previousHandler);
        QGuiApplication::setPalette(m_saved);
        EXPECT_TRUE(s_qmlWarnings.isEmpty()) << s_qmlWarnings.join(QLatin1Char('\n')).toStdString();
    }
    // Saves the column's part of the window as "<name>-light.png" or "<name>-dark.png".
    void shoot(InspectorShell &shell, const QString &name)
    {
        QQuickWindow *window = shell.mainWindow();
        ASSERT_NE(window, nullptr);
        // The column slides in at the window's edge; draw it once all of it shows.
        EXPECT_TRUE(waitUntil([&] {
            for (QQuickItem *item = shell.column(); item; item = item->parentItem()) {
                if (item->clip())
                    return item->width() >= 350 && item->opacity() >= 1;
            }
            return false;
        }, 5000));
        const QImage frame = WindowScreenshot::grabWhenRendered(window);
        ASSERT_FALSE(frame.isNull()) << name.toStdString();
        QQuickItem *column = shell.column();
        ASSERT_NE(column, nullptr);
        const QRectF area = column->mapRectToScene(QRectF(0, 0, column->width(), column->height()));
        const qreal scale = frame.width() / qreal(window->width());
        const QImage part = frame.copy(QRectF(area.topLeft() * scale, area.size() * scale).toRect());
        const QString suffix = GetParam() ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        EXPECT_TRUE(WindowScreenshot::save(part, TestPaths::screenshots() + QLatin1Char('/') + name + suffix));
    }

private:
    static void collectInspectorWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:/")))
            s_qmlWarnings.append(message);
        s_previousHandler(type, context, message);
    }

    static inline QStringList s_qmlWarnings;
    static inline QtMessageHandler s_previousHandler = nullptr;
    QPalette m_saved;
};

TEST_P(InspectorWalkThrough, WithoutAnAppTheColumnShowsItsEmptyState)
{
    InspectorShell shell(false);
    ASSERT_NE(shell.root, nullptr);
    QObject *loader = shell.studio()->findChild<QObject *>(QStringLiteral("releaseInspector"));
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shell.column() != nullptr; }, 3000))
        << loader->property("viewURL").toString().toStdString();
    QQuickItem *empty = shell.find("inspectorEmptyState");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(shell.find("securityCard")->isVisible());
    EXPECT_FALSE(shell.find("showGuidedStepsButton")->isVisible());
    shoot(shell, QStringLiteral("inspector-no-app"));
}

TEST_P(InspectorWalkThrough, ExpandAllThenEditEachCard)
{
    InspectorShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    QQuickWindow *window = shell.mainWindow();
    QQuickItem *expandAll = shell.find("expandAllButton");
    ASSERT_NE(expandAll, nullptr);
    EXPECT_EQ(expandAll->property("text").toString(), QStringLiteral("Expand All"));
    shoot(shell, QStringLiteral("inspector-first-display"));

    // Closing the source card by its header leaves all five closed.
    clickItem(window, shell.find("sectionHeader", shell.find("appSourceCard")));
    ASSERT_TRUE(waitUntil([&] { return !shell.find("sectionBody", shell.find("appSourceCard"))->isVisible(); }));
    shoot(shell, QStringLiteral("inspector-all-closed"));

    // "Expand All" opens every card, and the window keeps the four open states it owns.
    clickItem(window, expandAll);
    EXPECT_EQ(expandAll->property("text").toString(), QStringLiteral("Collapse All"));
    StudioInspectorController *controller = shell.controller();
    EXPECT_TRUE(controller->property("isSecurityExpanded").toBool());
    EXPECT_TRUE(controller->property("isSparkleExpanded").toBool());
    EXPECT_TRUE(controller->property("isWebExpanded").toBool());
    EXPECT_TRUE(controller->property("isGitHubExpanded").toBool());

    // The scan lists the keychain's identities; choosing another Developer ID stores it with its team.
    QQuickItem *security = shell.find("securityCard");
    clickItem(window, shell.find("scanCertificatesButton", security));
    QQuickItem *menu = shell.find("certificateMenu", security);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible() && menu->property("rows").toList().size() >= 5; }));
    clickItem(window, menu);
    QObject *popup = menu->findChild<QObject *>(QStringLiteral("pickerMenu"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(waitUntil([&] { return popup->property("opened").toBool(); }, 3000))
        << menu->mapToScene(QPointF()).y() << " " << window->height();
    // The rows are the popup's visual children (a repeater's items have no object parent).
    QQuickItem *row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        row = findVisualItem(popup->property("contentItem").value<QQuickItem *>(), [](QQuickItem *item) {
            return item->objectName().startsWith(QLatin1String("pickerRow"))
                && item->property("text").toString().contains(QLatin1String("CONTRACT42"));
        });
        return row != nullptr;
    }, 3000));
    clickItem(window, row);
    ASSERT_TRUE(waitUntil([&] { return shell.stored().notarization.developerTeamID == QLatin1String("CONTRACT42"); }))
        << shell.stored().notarization.signingIdentity.toStdString() << " / "
        << shell.stored().notarization.developerTeamID.toStdString() << " n "
        << shell.controller()->profileStore()->profiles().size() << " "
        << (shell.controller()->profileStore()->profiles().isEmpty() ? std::string() : shell.controller()->profileStore()->profiles().first().id.toString().toStdString())
        << " " << shell.orbit.id.toString().toStdString();
    EXPECT_EQ(shell.stored().notarization.signingIdentity,
        QStringLiteral("Developer ID Application: Orbit Labs Contracting (CONTRACT42)"));
    EXPECT_TRUE(shell.stored().notarization.enabled);

    // A feed path typed key by key is in profiles.json as typed.
    QQuickItem *sparkle = shell.find("sparkleCard");
    clickItem(window, shell.find("disclosureHeader", shell.find("advancedFeedSettings", sparkle)));
    QQuickItem *appcast = shell.find("appcastPathField", sparkle);
    ASSERT_NE(appcast, nullptr);
    ASSERT_TRUE(waitUntil([&] { return appcast->isVisible() && appcast->width() > 0; }));
    // Under load the opened group may still be laid out: click until the field holds the keyboard focus.
    ASSERT_TRUE(waitUntil([&] {
        clickItem(window, appcast);
        return appcast->hasActiveFocus();
    }));
    for (const char key : std::string_view("site/appcast.xml"))
        QTest::keyClick(window, key);
    EXPECT_TRUE(waitUntil([&] { return shell.stored().sparkle.appcastPath == QLatin1String("site/appcast.xml"); }))
        << shell.stored().sparkle.appcastPath.toStdString();
    const QString profilesFile = shell.home.filePath(QStringLiteral(".vellport/profiles.json"));
    ASSERT_TRUE(waitUntil([&] {
        QFile file(profilesFile);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("site/appcast.xml");
    }));

    // Publishing on GitHub fills in the project's own repository.
    QQuickItem *gitHub = shell.find("gitHubCard");
    EXPECT_EQ(shell.stored().githubRelease.repoOwnerAndName, QString());
    clickItem(window, shell.find("publishReleasesSwitch", gitHub));
    ASSERT_TRUE(waitUntil([&] { return shell.stored().githubRelease.enabled; }));
    EXPECT_EQ(shell.stored().githubRelease.repoOwnerAndName, QStringLiteral("orbitlabs/orbit"));
    QQuickItem *repository = shell.find("repositoryField", gitHub);
    ASSERT_NE(repository, nullptr);
    EXPECT_TRUE(waitUntil([&] { return repository->property("text").toString() == QLatin1String("orbitlabs/orbit"); }));
    shoot(shell, QStringLiteral("inspector-all-open"));

    // With all five open, closing one gives "Expand All" again, and pressing it opens only that one.
    clickItem(window, shell.find("sectionHeader", gitHub));
    EXPECT_FALSE(controller->property("isGitHubExpanded").toBool());
    EXPECT_EQ(expandAll->property("text").toString(), QStringLiteral("Expand All"));
    EXPECT_EQ(cardSummary(gitHub), QStringLiteral("orbitlabs/orbit"));
    clickItem(window, expandAll);
    EXPECT_TRUE(controller->property("isGitHubExpanded").toBool());
    EXPECT_TRUE(controller->property("isSecurityExpanded").toBool());
    EXPECT_EQ(expandAll->property("text").toString(), QStringLiteral("Collapse All"));
}

INSTANTIATE_TEST_SUITE_P(Appearances, InspectorWalkThrough, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });

} // namespace
