// The open panels of the real main window on a desktop whose portal offers its own file chooser: the program
// starts as it does at its entry, chooses Qt's portal theme for itself, and every panel asks the desktop's
// chooser (a fake portal on a session bus of these tests' own) with its title and default button, and takes what
// the chooser answers. This program has its own entry: the theme is chosen before the application object exists.

#include "DesktopFileChooser.h"
#include "LoadedShell.h"
#include "PrivateSessionBus.h"
#include "SigningViewModel.h"
#include "onboarding/OnboardingProgressStore.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <gtest/gtest.h>

// What the program chose at its start (set by main below).
static QByteArray startTheme;

// The fake portal, as the program's own session bus connection reaches it.
class FakePortal
{
public:
    // The file chooser's requests so far, oldest first.
    static QJsonArray requests()
    {
        const QDBusReply<QString> reply = control().call(QStringLiteral("Requests"));
        return QJsonDocument::fromJson(reply.value().toUtf8()).array();
    }
    // Waits for request number `count` and returns it.
    static QJsonObject request(int count)
    {
        QJsonArray made;
        waitUntil([&] { return (made = requests()).size() >= count; });
        return made.size() >= count ? made.at(count - 1).toObject() : QJsonObject();
    }
    // The user ends the open request: chooses `path`, or cancels when it is empty. The program listens for the
    // answer once its request has come back to it; that reply is handed to the main thread before the reply to
    // the question that found the request, so handling what is posted lets it listen before the answer is sent
    // (on the same connection, so the bus sees the one before the other).
    static bool answer(const QString &path)
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QStringList uris {QUrl::fromLocalFile(path).toString()};
        const QDBusReply<bool> reply = control().call(
            QStringLiteral("Answer"), uint(path.isEmpty() ? 1 : 0), path.isEmpty() ? QStringList() : uris);
        return reply.isValid() && reply.value();
    }

private:
    static QDBusInterface control()
    {
        return QDBusInterface(QStringLiteral("org.vellport.FileChooserPortalFixture"), QStringLiteral("/fixture"),
            QStringLiteral("org.vellport.FileChooserPortalFixture"), QDBusConnection::sessionBus());
    }
};

// Orbit for a user who has been through the guide, with no certificate in the keychain yet.
struct PortalShell
{
    LoadedShell shell;
    // The requests made before this walk began.
    int requestsBefore = FakePortal::requests().size();

    PortalShell()
        : shell(true, [](LoadedShell &loading) {
            loading.signing.identities({});
            loading.endOnboardingGuide();
        })
    {
        shell.mainWindow()->resize(1300, 1000);
        shell.settle();
    }

    bool click(const QString &name) const { return shell.clickItem(name); }
    QString folder(const QString &path) const
    {
        QDir().mkpath(shell.home.filePath(path));
        return shell.home.filePath(path);
    }
    ProjectProfile stored() const { return shell.app->profileStore()->profiles().first(); }
    // The next request of the file chooser, made by this walk.
    QJsonObject nextRequest() { return FakePortal::request(++requestsBefore); }
    // An open panel of the program shows (drawn or not).
    bool showsPanel() const
    {
        for (QObject *root : shell.engine->rootObjects()) {
            for (QObject *child : root->findChildren<QObject *>()) {
                if (child->inherits("QQuickAbstractDialog") && child->property("visible").toBool())
                    return true;
            }
        }
        return false;
    }
    // No panel drawn by Qt Quick shows in the window.
    bool drawsNoPanel() const
    {
        for (QObject *child : shell.mainWindow()->findChildren<QObject *>()) {
            if ((child->inherits("QQuickFolderDialogImpl") || child->inherits("QQuickFileDialogImpl"))
                && child->property("visible").toBool())
                return false;
        }
        return true;
    }
};

// One open panel of the program: how the user opens it, what the chooser is asked, what the user chooses there
// and where the program shows that it took it.
struct PanelCase
{
    const char *name;
    std::function<bool(PortalShell &)> open;
    QString title;
    // Null: the chooser's own label.
    QString acceptLabel;
    bool directory;
    QStringList filters;
    std::function<QString(PortalShell &)> choice;
    std::function<bool(PortalShell &, const QString &)> took;
};

namespace {

std::string expectedRequest(const PanelCase &panel)
{
    QJsonObject request {{QStringLiteral("method"), QStringLiteral("OpenFile")}, {QStringLiteral("title"), panel.title},
        {QStringLiteral("directory"), panel.directory}, {QStringLiteral("multiple"), false},
        {QStringLiteral("modal"), true}};
    // A folder panel offers Qt's one filter, which lets every folder through.
    const QStringList filters = panel.directory ? QStringList {QStringLiteral("All Files: *")} : panel.filters;
    if (!panel.acceptLabel.isNull())
        request.insert(QStringLiteral("acceptLabel"), panel.acceptLabel);
    request.insert(QStringLiteral("filters"), QJsonArray::fromStringList(filters));
    return QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString();
}

// The request without what depends on the run (the window's handle), as text.
std::string comparable(QJsonObject request)
{
    request.remove(QStringLiteral("parentWindow"));
    return QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString();
}

// Opens the sheet unless it shows already (a cancelled chooser leaves it open).
bool openCreateWebsiteSheet(PortalShell &walk)
{
    if (walk.shell.controller()->showingCreateRepoSheet())
        return true;
    return walk.click(QStringLiteral("stepNode-Distribute")) && walk.click(QStringLiteral("createWebsiteButton"))
        && waitUntil([&] { return walk.shell.controller()->showingCreateRepoSheet(); });
}

bool linkSite(PortalShell &walk, const QString &site)
{
    ProjectProfile linked = walk.stored();
    linked.webDeploy.websiteRepoPath = site;
    walk.shell.app->profileStore()->setSelectedProfile(linked);
    walk.shell.settle();
    return true;
}

QString localPath(PortalShell &walk)
{
    QQuickItem *label = walk.shell.visibleItem(QStringLiteral("localPathLabel"));
    return label ? label->property("text").toString() : QString();
}

const PanelCase panelCases[] = {
    {"AddApp",
        [](PortalShell &walk) {
            walk.shell.press(Qt::Key_N, Qt::ControlModifier);
            return true;
        },
        QStringLiteral("Select Xcode Project, Workspace, or Containing Folder"), QStringLiteral("Add App"), true, {},
        [](PortalShell &walk) {
            walk.shell.makeProject(QStringLiteral("Comet"), QStringLiteral("2.1.0"), {QStringLiteral("Comet")});
            return walk.shell.home.filePath(QStringLiteral("Projects/Comet"));
        },
        [](PortalShell &walk, const QString &) {
            return waitUntil([&] {
                const std::optional<ProjectProfile> selected = walk.shell.app->profileStore()->selectedProfile();
                return selected && selected->appName == QLatin1String("Comet");
            });
        }},
    {"WebsiteRepositoryOfTheInspector",
        [](PortalShell &walk) {
            walk.shell.controller()->chooseWebsiteFolder();
            return true;
        },
        QStringLiteral("Select Website Repository Directory"), QStringLiteral("Select Folder"), true, {},
        [](PortalShell &walk) { return walk.folder(QStringLiteral("Sites/site")); },
        [](PortalShell &walk, const QString &chosen) {
            return waitUntil([&] { return walk.stored().webDeploy.websiteRepoPath == chosen; });
        }},
    {"WebsiteRepositoryOfTheHostingStep",
        [](PortalShell &walk) {
            return linkSite(walk, walk.folder(QStringLiteral("Sites/old")))
                && walk.click(QStringLiteral("stepNode-Distribute"))
                && walk.click(QStringLiteral("changeWebsiteFolderButton"));
        },
        QStringLiteral("Select Existing Website Repository"), QStringLiteral("Choose Folder"), true, {},
        [](PortalShell &walk) { return walk.folder(QStringLiteral("Sites/site")); },
        [](PortalShell &walk, const QString &chosen) {
            return waitUntil([&] { return walk.stored().webDeploy.websiteRepoPath == chosen; });
        }},
    {"LinkOfTheCreateWebsiteSheet",
        [](PortalShell &walk) {
            return openCreateWebsiteSheet(walk) && walk.click(QStringLiteral("linkFolderButton"));
        },
        QStringLiteral("Select Existing Website Repository"), QStringLiteral("Link Folder"), true, {},
        [](PortalShell &walk) { return walk.folder(QStringLiteral("Sites/site")); },
        [](PortalShell &walk, const QString &chosen) {
            return waitUntil([&] { return walk.stored().webDeploy.websiteRepoPath == chosen; });
        }},
    {"ParentFolderOfTheCreateWebsiteSheet",
        [](PortalShell &walk) {
            return openCreateWebsiteSheet(walk) && walk.click(QStringLiteral("browseParentFolderButton"));
        },
        QStringLiteral("Choose Parent Folder"), QStringLiteral("Choose Parent Folder"), true, {},
        [](PortalShell &walk) { return walk.folder(QStringLiteral("Work/Parents")); },
        [](PortalShell &walk, const QString &chosen) {
            return waitUntil([&] { return localPath(walk) == chosen + QStringLiteral("/website"); });
        }},
    {"CertificateFile",
        [](PortalShell &walk) {
            // The importer stays open when the chooser is cancelled.
            SigningViewModel *signing = walk.shell.controller()->viewModel()->signingVM();
            return (signing->showingP12ImportModal()
                       || (walk.click(QStringLiteral("stepNode-Signing"))
                           && walk.click(QStringLiteral("importCertificate"))
                           && waitUntil([&] { return signing->showingP12ImportModal(); })))
                && walk.click(QStringLiteral("p12ChooseFile"));
        },
        QStringLiteral("Open"), QStringLiteral("Open"), false, {QStringLiteral("Certificates: *.p12")},
        [](PortalShell &walk) {
            const QString file = walk.shell.home.filePath(QStringLiteral("Downloads/Orbit Distribution.p12"));
            writeFile(file, "{}");
            return file;
        },
        [](PortalShell &walk, const QString &) {
            return waitUntil([&] {
                QQuickItem *label = walk.shell.visibleItem(QStringLiteral("p12FileLabel"));
                return label && label->property("text").toString() == QLatin1String("Orbit Distribution.p12");
            });
        }},
    {"BackgroundPicture",
        [](PortalShell &walk) {
            return walk.click(QStringLiteral("stepNode-DMG")) && walk.click(QStringLiteral("backgroundChoice-1"))
                && walk.click(QStringLiteral("chooseImage"));
        },
        QStringLiteral("Select DMG Background Artwork"), QStringLiteral("Choose Image"), false,
        {QStringLiteral("Images: *.png *.jpg *.jpeg *.tif *.tiff")},
        [](PortalShell &walk) {
            const QString picture = walk.shell.home.filePath(QStringLiteral("Pictures/backdrop.png"));
            QDir().mkpath(QFileInfo(picture).absolutePath());
            QImage image(660, 400, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            image.save(picture, "PNG");
            return picture;
        },
        [](PortalShell &walk, const QString &chosen) {
            return waitUntil([&] { return walk.stored().dmgDesign.backgroundPath == chosen; });
        }},
};

} // namespace

class OpenPanelsThroughThePortal : public testing::TestWithParam<PanelCase>
{
};

void PrintTo(const PanelCase &panel, std::ostream *out)
{
    *out << panel.name;
}

// The program asked Qt for the portal's theme at its start, for itself only: the programs it starts get the
// environment it got.
TEST(OpenPanelsThroughThePortalStart, TheProgramChoseThePortalsThemeForItselfOnly)
{
    EXPECT_EQ(startTheme, QByteArray("xdgdesktopportal"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORMTHEME"));
}

// Each panel asks the desktop's chooser with its own title and default button (folders only where it chooses a
// folder), draws nothing of its own, and takes exactly what the user chose there; a cancelled chooser changes
// nothing.
TEST_P(OpenPanelsThroughThePortal, ThePanelIsTheDesktopsChooser)
{
    const PanelCase &panel = GetParam();
    PortalShell walk;

    // Cancelled first.
    ASSERT_TRUE(panel.open(walk));
    const ProjectProfile before = walk.stored();
    const QJsonObject cancelled = walk.nextRequest();
    ASSERT_FALSE(cancelled.isEmpty()) << "the desktop's chooser was not asked";
    EXPECT_EQ(comparable(cancelled), expectedRequest(panel));
    EXPECT_TRUE(walk.drawsNoPanel());
    ASSERT_TRUE(FakePortal::answer(QString()));
    ASSERT_TRUE(waitUntil([&] { return !walk.showsPanel(); })) << "the panel did not hear the chooser's answer";
    walk.shell.settle();
    EXPECT_EQ(walk.shell.app->profileStore()->profiles().size(), 1);
    EXPECT_EQ(walk.stored().webDeploy.websiteRepoPath, before.webDeploy.websiteRepoPath);
    EXPECT_EQ(walk.stored().dmgDesign.backgroundPath, before.dmgDesign.backgroundPath);

    // Asked again, the user chooses.
    const QString choice = panel.choice(walk);
    ASSERT_TRUE(panel.open(walk));
    const QJsonObject chosen = walk.nextRequest();
    ASSERT_FALSE(chosen.isEmpty()) << "the desktop's chooser was not asked again";
    EXPECT_EQ(comparable(chosen), expectedRequest(panel));
    ASSERT_TRUE(FakePortal::answer(choice));
    EXPECT_TRUE(panel.took(walk, choice));
    EXPECT_FALSE(walk.showsPanel());
}

INSTANTIATE_TEST_SUITE_P(Panels, OpenPanelsThroughThePortal, testing::ValuesIn(panelCases),
    [](const testing::TestParamInfo<PanelCase> &info) { return std::string(info.param.name); });

// As the program's entry starts, on a session bus where the fake portal answers.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<PrivateSessionBus> bus;
    // Listing the tests needs no bus.
    if (!::testing::GTEST_FLAG(list_tests)) {
        bus = std::make_unique<PrivateSessionBus>();
        if (!bus->isUp()
            || !bus->start(TestPaths::build(QStringLiteral("Vellport/shell/file_chooser_portal_fixture")))) {
            std::fprintf(stderr, "could not start the session bus with its portal\n");
            return 1;
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
        qunsetenv("QT_QPA_PLATFORMTHEME");
        // The fake portal answers, however long a loaded machine keeps it waiting.
        startTheme = DesktopFileChooser::choosePlatformTheme(std::chrono::seconds(10));
    }
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VellportTests"));
    QCoreApplication::setApplicationName(QStringLiteral("VellportTests"));
    return RUN_ALL_TESTS();
}
