// The open panels of the real main window, driven with the mouse and keys: the two pickers of the website
// repository sheet and the certificate file picker open above their sheets, and each picker starts at the value
// it edits or in its own last folder, never in another picker's; a panel answers with the row it shows chosen.

#include "DrawnContrast.h"
#include "LoadedShell.h"
#include "SigningViewModel.h"
#include "onboarding/OnboardingProgressStore.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Orbit for a user who has been through the guide, with no certificate in the keychain yet, so the signing step
// offers its certificate import.
struct PickerShell
{
    LoadedShell shell;

    PickerShell()
        : shell(true, [](LoadedShell &loading) {
            loading.signing.identities({});
            loading.endOnboardingGuide();
        })
    {
        shell.mainWindow()->resize(1300, 1000);
        shell.settle();
    }

    QString home(const QString &path = {}) const
    {
        return path.isEmpty() ? shell.home.path() : shell.home.filePath(path);
    }
    QString folder(const QString &path) const
    {
        QDir().mkpath(home(path));
        return home(path);
    }
    bool click(const QString &name) const { return shell.clickItem(name); }
    // The shown item of the open panel whose property has that value (a row's "fileName", a button's "text"; a
    // panel's title may read as its button does).
    QQuickItem *inPanel(const char *property, const QString &value) const
    {
        const bool button = qstrcmp(property, "text") == 0;
        QQuickItem *found = nullptr;
        waitUntil(
            [&] {
                const QList<QQuickItem *> items = shell.visibleItems([&](QQuickItem *item) {
                    return item->property(property).toString() == value && item->width() > 0
                        && item->metaObject()->indexOfProperty(property) >= 0
                        && (!button || item->inherits("QQuickAbstractButton"));
                });
                found = items.isEmpty() ? nullptr : items.last();
                return found != nullptr;
            });
        return found;
    }
    // Chooses a file with the mouse in the open panel, from the folder it shows: a double click opens each folder
    // on the way, a click picks the file, and "Open" takes it.
    bool chooseFile(const QStringList &folders, const QString &fileName) const
    {
        for (const QString &folder : folders) {
            QQuickItem *row = inPanel("fileName", folder);
            if (!row)
                return false;
            LoadedShell::layOutPending(shell.mainWindow());
            QTest::mouseDClick(shell.mainWindow(), Qt::LeftButton, {}, LoadedShell::centre(row));
        }
        QQuickItem *file = inPanel("fileName", fileName);
        if (!file)
            return false;
        shell.click(file);
        QQuickItem *open = inPanel("text", QStringLiteral("Open"));
        if (!open)
            return false;
        shell.click(open);
        return true;
    }
    // The website's folder among the folders a user keeps beside it ("Orbit" being the app's own repository): the
    // site is neither first in byte order nor first in the list.
    QString siteAmongSiblings() const
    {
        for (const char *sibling : {"Sites/live", "Sites/Orbit/docs", "Sites/Orbit/Sources", "Sites/site-origin.git"})
            folder(QString::fromLatin1(sibling));
        return folder(QStringLiteral("Sites/site"));
    }
    // The signing step's certificate importer, opened with the mouse.
    bool opensCertificateImporter() const
    {
        SigningViewModel *signing = shell.controller()->viewModel()->signingVM();
        return click(QStringLiteral("stepNode-Signing")) && click(QStringLiteral("importCertificate"))
            && waitUntil([&] { return signing->showingP12ImportModal(); });
    }
    // The name of the certificate file the importer shows chosen.
    QString chosenCertificate() const
    {
        QQuickItem *label = shell.visibleItem(QStringLiteral("p12FileLabel"));
        return label ? label->property("text").toString() : QString();
    }
    // What an open panel shows chosen in `folder` once its list shows that folder and has settled: the name of its
    // lit row when the panel answers with that row, "nothing" when it lights no row and answers with nothing, else
    // what it lights and what it would answer.
    QString litRow(QObject *panel, const QString &folder) const
    {
        const char *answerProperty
            = panel->metaObject()->indexOfProperty("selectedFolder") >= 0 ? "selectedFolder" : "selectedFile";
        QString shown;
        QString before;
        waitUntil(
            [&] {
                if (QDir::cleanPath(panel->property("currentFolder").toUrl().toLocalFile()) != folder)
                    return false;
                const QList<QQuickItem *> rows = shell.visibleItems([](QQuickItem *item) {
                    return item->objectName().startsWith(QLatin1String("folderDialogDelegate"))
                        || item->objectName().startsWith(QLatin1String("fileDialogDelegate"));
                });
                QString lit;
                for (QQuickItem *row : rows) {
                    // Rows of the folder it has left may linger for a moment.
                    if (QFileInfo(row->property("fileUrl").toUrl().toLocalFile()).absolutePath() != folder)
                        return false;
                    if (row->property("highlighted").toBool())
                        lit = row->property("fileName").toString();
                }
                if (rows.isEmpty())
                    return false;
                const QString answer = panel->property(answerProperty).toUrl().toLocalFile();
                const QString answered
                    = QFileInfo(answer).absolutePath() == folder ? QFileInfo(answer).fileName() : answer;
                before = shown;
                if (lit != answered)
                    shown = QStringLiteral("%1 shown, %2 answered").arg(lit, answer);
                else
                    shown = lit.isEmpty() ? QStringLiteral("nothing") : lit;
                // Alike in two turns of the event loop: the panel has done lighting.
                return lit == answered && shown == before;
            });
        return shown;
    }
    // One click on the panel's default button (`title`, enabled) accepts it with what it has selected, and the
    // panel goes.
    bool acceptsWithOneClick(const QPointer<QObject> &panel, const QString &title) const
    {
        QSignalSpy chosen(panel.data(), SIGNAL(accepted()));
        QQuickItem *button = inPanel("text", title);
        if (!button || !button->isEnabled())
            return false;
        shell.click(button);
        return chosen.count() == 1 && goes(panel);
    }
    // The panel went away once answered (the objects it let go of are deleted when the loop comes round, which a
    // test's own waiting never does by itself).
    static bool goes(const QPointer<QObject> &panel)
    {
        return waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return panel.isNull();
        });
    }
    // The panel opened, over the main window (the window that shows the sheet), and where it starts.
    static ::testing::AssertionResult opensOverTheSheet(QObject *panel, QQuickWindow *window, const QString &start)
    {
        if (!panel)
            return ::testing::AssertionFailure() << "no panel opened";
        if (panel->property("parentWindow").value<QWindow *>() != window)
            return ::testing::AssertionFailure() << "the panel stands over another window";
        const QString started = panel->property("currentFolder").toUrl().toLocalFile();
        if (QDir::cleanPath(started) != QDir::cleanPath(start))
            return ::testing::AssertionFailure()
                << "it starts in " << started.toStdString() << ", not in " << start.toStdString();
        return ::testing::AssertionSuccess();
    }
};

} // namespace

TEST(OpenPanelsWalkThrough, TheWebsiteSheetsTwoPickersOpenAboveItAndStartInTheirOwnFolders)
{
    PickerShell walk;
    LoadedShell &shell = walk.shell;
    QQuickWindow *window = shell.mainWindow();
    StudioInspectorController *controller = shell.controller();
    // The sheet's destination folder exists: "Browse…" starts there.
    const QString destination = walk.folder(QStringLiteral("Desktop/Vellport/Orbit"));

    // Distribution, then "Create Website…".
    ASSERT_TRUE(walk.click(QStringLiteral("stepNode-Distribute")));
    ASSERT_TRUE(walk.click(QStringLiteral("createWebsiteButton")));
    ASSERT_TRUE(waitUntil([&] { return controller->showingCreateRepoSheet(); }));

    ASSERT_TRUE(walk.click(QStringLiteral("browseParentFolderButton")));
    QPointer<QObject> browse = shell.openPanel(QStringLiteral("parentFolderPanel"));
    EXPECT_TRUE(PickerShell::opensOverTheSheet(browse, window, destination));
    ASSERT_NE(browse, nullptr);
    // Free-standing: modal for the whole program, not a sheet of the window.
    EXPECT_EQ(browse->property("modality").toInt(), int(Qt::ApplicationModal));
    EXPECT_TRUE(controller->showingCreateRepoSheet());
    const QString parents = walk.folder(QStringLiteral("Work/Parents/holder"));
    LoadedShell::chooseFolder(browse, parents);
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *path = shell.visibleItem(QStringLiteral("localPathLabel"));
        return path && path->property("text").toString() == parents + QStringLiteral("/website");
    }));
    // Each panel is made for one presentation and goes once answered.
    EXPECT_TRUE(PickerShell::goes(browse));

    // The link picker has no last folder of its own yet: the home folder, not where "Browse…" was.
    ASSERT_TRUE(walk.click(QStringLiteral("linkFolderButton")));
    QPointer<QObject> link = shell.openPanel(QStringLiteral("linkRepositoryPanel"));
    EXPECT_TRUE(PickerShell::opensOverTheSheet(link, window, walk.home()));
    ASSERT_NE(link, nullptr);
    const QString site = walk.siteAmongSiblings();
    const QString sites = walk.home(QStringLiteral("Sites"));
    const auto linked = [&] { return shell.app->profileStore()->profiles().first().webDeploy.websiteRepoPath; };
    LoadedShell::chooseFolder(link, site);
    ASSERT_TRUE(waitUntil([&] { return !controller->showingCreateRepoSheet(); }));
    ASSERT_TRUE(waitUntil([&] { return linked() == site; }));

    // "Change…" of the linked card starts beside the linked site with the site chosen, not its first neighbour;
    // cancelled, it changes nothing.
    ASSERT_TRUE(walk.click(QStringLiteral("changeWebsiteFolderButton")));
    QPointer<QObject> change = shell.openPanel(QStringLiteral("websiteFolderPanel"));
    EXPECT_TRUE(PickerShell::opensOverTheSheet(change, window, sites));
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->property("modality").toInt(), int(Qt::WindowModal));
    EXPECT_EQ(walk.litRow(change, sites), QStringLiteral("site"));
    QMetaObject::invokeMethod(change, "reject");
    ASSERT_TRUE(PickerShell::goes(change));
    EXPECT_EQ(linked(), site);

    // Asked again, choosing the same site is one click on "Choose Folder".
    ASSERT_TRUE(walk.click(QStringLiteral("changeWebsiteFolderButton")));
    change = shell.openPanel(QStringLiteral("websiteFolderPanel"));
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(walk.litRow(change, sites), QStringLiteral("site"));
    ASSERT_TRUE(walk.acceptsWithOneClick(change, QStringLiteral("Choose Folder")));
    EXPECT_EQ(linked(), site);

    // Inside another folder the panel answers with the row it shows chosen, whatever the byte order of the names
    // ("Sources" before "docs"); a click on a neighbour of the site, then "Choose Folder", links that neighbour.
    ASSERT_TRUE(walk.click(QStringLiteral("changeWebsiteFolderButton")));
    change = shell.openPanel(QStringLiteral("websiteFolderPanel"));
    ASSERT_NE(change, nullptr);
    ASSERT_EQ(walk.litRow(change, sites), QStringLiteral("site"));
    QQuickItem *orbit = walk.inPanel("fileName", QStringLiteral("Orbit"));
    ASSERT_NE(orbit, nullptr);
    LoadedShell::layOutPending(window);
    QTest::mouseDClick(window, Qt::LeftButton, {}, LoadedShell::centre(orbit));
    const QString inOrbit = walk.litRow(change, sites + QStringLiteral("/Orbit"));
    EXPECT_TRUE(inOrbit == QLatin1String("docs") || inOrbit == QLatin1String("Sources")) << inOrbit.toStdString();
    QMetaObject::invokeMethod(change, "reject");
    ASSERT_TRUE(PickerShell::goes(change));
    ASSERT_TRUE(walk.click(QStringLiteral("changeWebsiteFolderButton")));
    change = shell.openPanel(QStringLiteral("websiteFolderPanel"));
    ASSERT_NE(change, nullptr);
    ASSERT_EQ(walk.litRow(change, sites), QStringLiteral("site"));
    shell.click(walk.inPanel("fileName", QStringLiteral("live")));
    EXPECT_EQ(walk.litRow(change, sites), QStringLiteral("live"));
    ASSERT_TRUE(walk.acceptsWithOneClick(change, QStringLiteral("Choose Folder")));
    EXPECT_EQ(linked(), sites + QStringLiteral("/live"));

    // Shown again, the sheet's link picker starts where its own choice was made; Escape closes the panel, then
    // the sheet.
    controller->setShowingCreateRepoSheet(true);
    ASSERT_TRUE(walk.click(QStringLiteral("linkFolderButton")));
    link = shell.openPanel(QStringLiteral("linkRepositoryPanel"));
    EXPECT_TRUE(PickerShell::opensOverTheSheet(link, window, walk.home(QStringLiteral("Sites"))));
    ASSERT_NE(link, nullptr);
    shell.press(Qt::Key_Escape);
    ASSERT_TRUE(PickerShell::goes(link));
    EXPECT_TRUE(controller->showingCreateRepoSheet());
    shell.press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !controller->showingCreateRepoSheet(); }));
}

// The release inspector's "Change..." of a linked website opens the same picker beside the site with the site
// chosen among its neighbours: choosing it again is one click on "Select Folder", and a neighbour chosen with the
// keys is the one linked.
TEST(OpenPanelsWalkThrough, TheInspectorsWebsiteChangeStartsBesideTheLinkedSiteWithItSelected)
{
    PickerShell walk;
    LoadedShell &shell = walk.shell;
    QQuickWindow *window = shell.mainWindow();
    const QString site = walk.siteAmongSiblings();
    const QString sites = walk.home(QStringLiteral("Sites"));
    ProjectProfile linked = shell.app->profileStore()->profiles().first();
    linked.webDeploy.websiteRepoPath = site;
    shell.app->profileStore()->setSelectedProfile(linked);
    // Tall enough for the column's website card to open whole; the column shown at once, without sliding in.
    window->resize(1300, 1500);
    shell.setReduceMotion(true);
    shell.controller()->setInspectorVisible(true);
    QQuickItem *card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        QObject *studio = window->property("studio").value<QObject *>();
        QObject *slot = studio ? studio->findChild<QObject *>(QStringLiteral("releaseInspector")) : nullptr;
        auto *column = slot ? qobject_cast<QQuickItem *>(slot->property("loadedView").value<QObject *>()) : nullptr;
        card = column ? column->findChild<QQuickItem *>(QStringLiteral("webCard")) : nullptr;
        return card && card->isVisible() && window->contentItem()->height() == 1500;
    }));
    // Opened by its header.
    shell.click(card->findChild<QQuickItem *>(QStringLiteral("sectionHeader")));
    QQuickItem *change = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        change = card->findChild<QQuickItem *>(QStringLiteral("changeWebsiteFolderButton"));
        return change && change->isVisible();
    }));
    shell.click(change);

    QPointer<QObject> panel = shell.openPanel(QStringLiteral("websiteFolderPanel"));
    EXPECT_TRUE(PickerShell::opensOverTheSheet(panel, window, sites));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(walk.litRow(panel, sites), QStringLiteral("site"));
    ASSERT_TRUE(walk.acceptsWithOneClick(panel, QStringLiteral("Select Folder")));
    EXPECT_EQ(shell.app->profileStore()->profiles().first().webDeploy.websiteRepoPath, site);

    ASSERT_TRUE(waitUntil([&] { return change->isVisible(); }));
    shell.click(change);
    panel = shell.openPanel(QStringLiteral("websiteFolderPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(walk.litRow(panel, sites), QStringLiteral("site"));
    shell.press(Qt::Key_Down);
    EXPECT_EQ(walk.litRow(panel, sites), QStringLiteral("site-origin.git"));
    ASSERT_TRUE(walk.acceptsWithOneClick(panel, QStringLiteral("Select Folder")));
    EXPECT_EQ(shell.app->profileStore()->profiles().first().webDeploy.websiteRepoPath,
        sites + QStringLiteral("/site-origin.git"));
}

TEST(OpenPanelsWalkThrough, TheCertificatePickerOpensAboveItsSheetAndStartsAtTheChosenFile)
{
    PickerShell walk;
    LoadedShell &shell = walk.shell;
    QQuickWindow *window = shell.mainWindow();
    SigningViewModel *signing = shell.controller()->viewModel()->signingVM();
    const QString file = walk.home(QStringLiteral("Downloads/Orbit Distribution.p12"));
    writeFile(file, "{}");

    ASSERT_TRUE(walk.opensCertificateImporter());

    ASSERT_TRUE(walk.click(QStringLiteral("p12ChooseFile")));
    QObject *panel = shell.openPanel(QStringLiteral("p12FilePanel"));
    EXPECT_TRUE(PickerShell::opensOverTheSheet(panel, window, walk.home()));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->property("modality").toInt(), int(Qt::ApplicationModal));
    ASSERT_TRUE(walk.chooseFile({QStringLiteral("Downloads")}, QStringLiteral("Orbit Distribution.p12")));
    ASSERT_TRUE(waitUntil([&] { return walk.chosenCertificate() == QLatin1String("Orbit Distribution.p12"); }));

    // Asked again, it starts at the chosen file's folder.
    ASSERT_TRUE(walk.click(QStringLiteral("p12ChooseFile")));
    panel = shell.openPanel(QStringLiteral("p12FilePanel"));
    EXPECT_TRUE(PickerShell::opensOverTheSheet(panel, window, walk.home(QStringLiteral("Downloads"))));
    ASSERT_NE(panel, nullptr);
    QMetaObject::invokeMethod(panel, "reject");
    ASSERT_TRUE(waitUntil([&] { return !panel->property("visible").toBool(); }));

    // A new presentation holds no file: the picker's own last folder, not the home folder.
    shell.press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !signing->showingP12ImportModal(); }));
    ASSERT_TRUE(walk.click(QStringLiteral("importCertificate")));
    ASSERT_TRUE(walk.click(QStringLiteral("p12ChooseFile")));
    panel = shell.openPanel(QStringLiteral("p12FilePanel"));
    EXPECT_TRUE(PickerShell::opensOverTheSheet(panel, window, walk.home(QStringLiteral("Downloads"))));
    ASSERT_NE(panel, nullptr);
    QMetaObject::invokeMethod(panel, "reject");
}

// The certificate picker's file panel lights what it answers with, in a folder whose names sort otherwise byte by
// byte ("C.p12" and "Zed" before "a.p12"): a folder just entered has nothing chosen and lights no row, so "Open"
// promises nothing; the keys choose the row they light; coming up from a folder lights that folder, which "Open"
// then enters; and the file taken is the one lit.
TEST(OpenPanelsWalkThrough, TheCertificatePickerAnswersWithTheFileItShowsChosen)
{
    PickerShell walk;
    LoadedShell &shell = walk.shell;
    QQuickWindow *window = shell.mainWindow();
    const QString folder = walk.folder(QStringLiteral("Certificates"));
    for (const char *name : {"b.p12", "C.p12", "a.p12", "notes.txt", "Zed/x.p12", "apple/y.p12"})
        writeFile(folder + QLatin1Char('/') + QString::fromLatin1(name), "{}");

    ASSERT_TRUE(walk.opensCertificateImporter());
    ASSERT_TRUE(walk.click(QStringLiteral("p12ChooseFile")));
    QObject *panel = shell.openPanel(QStringLiteral("p12FilePanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(walk.litRow(panel, walk.home()), QStringLiteral("nothing"));

    // Entered with a double click: nothing lit and nothing to open.
    QQuickItem *row = walk.inPanel("fileName", QStringLiteral("Certificates"));
    ASSERT_NE(row, nullptr);
    LoadedShell::layOutPending(window);
    QTest::mouseDClick(window, Qt::LeftButton, {}, LoadedShell::centre(row));
    EXPECT_EQ(walk.litRow(panel, folder), QStringLiteral("nothing"));
    QQuickItem *open = walk.inPanel("text", QStringLiteral("Open"));
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->isEnabled());
    shell.click(open);
    EXPECT_TRUE(panel->property("visible").toBool());

    // Down lights the first row and chooses it, and so on down the list as it shows.
    shell.press(Qt::Key_Down);
    EXPECT_EQ(walk.litRow(panel, folder), QStringLiteral("a.p12"));
    shell.press(Qt::Key_Down);
    EXPECT_EQ(walk.litRow(panel, folder), QStringLiteral("apple"));
    shell.press(Qt::Key_Down);
    EXPECT_EQ(walk.litRow(panel, folder), QStringLiteral("b.p12"));
    EXPECT_TRUE(open->isEnabled());
    shell.click(open);
    ASSERT_TRUE(waitUntil([&] { return walk.chosenCertificate() == QLatin1String("b.p12"); }));

    // Asked again, it lights the file it would answer with.
    ASSERT_TRUE(walk.click(QStringLiteral("p12ChooseFile")));
    panel = shell.openPanel(QStringLiteral("p12FilePanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(walk.litRow(panel, folder), QStringLiteral("b.p12"));

    // Into "Zed" and back up by its crumb: "Zed" is lit and chosen, not the row at its place in byte order.
    row = walk.inPanel("fileName", QStringLiteral("Zed"));
    ASSERT_NE(row, nullptr);
    LoadedShell::layOutPending(window);
    QTest::mouseDClick(window, Qt::LeftButton, {}, LoadedShell::centre(row));
    EXPECT_EQ(walk.litRow(panel, folder + QStringLiteral("/Zed")), QStringLiteral("nothing"));
    shell.click(walk.inPanel("folderName", QStringLiteral("Certificates")));
    EXPECT_EQ(walk.litRow(panel, folder), QStringLiteral("Zed"));
    // "Open" goes into the lit folder; a click there chooses the file that "Open" takes.
    shell.click(walk.inPanel("text", QStringLiteral("Open")));
    EXPECT_EQ(walk.litRow(panel, folder + QStringLiteral("/Zed")), QStringLiteral("nothing"));
    shell.click(walk.inPanel("fileName", QStringLiteral("x.p12")));
    EXPECT_EQ(walk.litRow(panel, folder + QStringLiteral("/Zed")), QStringLiteral("x.p12"));
    shell.click(walk.inPanel("text", QStringLiteral("Open")));
    ASSERT_TRUE(waitUntil([&] { return walk.chosenCertificate() == QLatin1String("x.p12"); }));
}

namespace {

// How a symbol drawn in `rect` of the picture stands out from what it is drawn on.
double symbolContrast(const QImage &picture, const QRectF &rect)
{
    return DrawnContrast::ofDrawing(picture, rect, picture.devicePixelRatio());
}

} // namespace

class DrawnOpenPanel : public ShellAppearances
{
};

// Without the desktop's file chooser the panel is drawn here, and drawn as the program's sheets are: the window
// behind it is dimmed as under a sheet, and its symbols (the up arrow, the triangles between the folders of its
// path) stand out from what they are drawn on by at least 3:1 in either appearance.
TEST_P(DrawnOpenPanel, DimsTheWindowAndItsSymbolsRead)
{
    PickerShell walk;
    LoadedShell &shell = walk.shell;
    QQuickWindow *window = shell.mainWindow();
    const QString site = walk.siteAmongSiblings();
    ProjectProfile linked = shell.app->profileStore()->profiles().first();
    linked.webDeploy.websiteRepoPath = site;
    shell.app->profileStore()->setSelectedProfile(linked);
    shell.settle();
    const QImage before = WindowScreenshot::grabWhenRendered(window);

    ASSERT_TRUE(walk.click(QStringLiteral("stepNode-Distribute")));
    ASSERT_TRUE(walk.click(QStringLiteral("changeWebsiteFolderButton")));
    QPointer<QObject> panel = shell.openPanel(QStringLiteral("websiteFolderPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(walk.litRow(panel, walk.home(QStringLiteral("Sites"))), QStringLiteral("site"));
    QQuickItem *pathBar = nullptr;
    for (QObject *child : window->findChildren<QObject *>()) {
        if (!child->inherits("QQuickFolderDialogImpl") || !child->property("visible").toBool())
            continue;
        for (QObject *attached : child->children()) {
            if (attached->inherits("QQuickFolderDialogImplAttached"))
                pathBar = attached->property("breadcrumbBar").value<QQuickItem *>();
        }
    }
    ASSERT_NE(pathBar, nullptr);
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    const QImage after = WindowScreenshot::grabWhenRendered(window);

    // The sidebar's foot, far from the panel, under the dim of a sheet.
    const QPoint foot(20, window->height() - 20);
    QQmlComponent tokens(shell.engine.get());
    tokens.setData("import QtQuick\nimport Vellport.Canvas\n"
                   "QtObject { readonly property color dim: StudioDesignTokens.sheetDim }",
        QUrl());
    const std::unique_ptr<QObject> read(tokens.create());
    ASSERT_NE(read, nullptr) << tokens.errorString().toStdString();
    const QColor dim = read->property("dim").value<QColor>();
    ASSERT_GT(dim.alphaF(), 0);
    const QColor was = before.pixelColor(foot * before.devicePixelRatio());
    const auto dimmed = [&](int channel) { return qRound(channel * (1 - dim.alphaF()) + dim.red() * dim.alphaF()); };
    const QColor now = after.pixelColor(foot * after.devicePixelRatio());
    EXPECT_NEAR(now.red(), dimmed(was.red()), 2);
    EXPECT_NEAR(now.green(), dimmed(was.green()), 2);
    EXPECT_NEAR(now.blue(), dimmed(was.blue()), 2);

    auto *upButton = pathBar->property("upButton").value<QQuickItem *>();
    ASSERT_NE(upButton, nullptr);
    QList<QQuickItem *> upArrows;
    QList<QQuickItem *> triangles;
    for (QQuickItem *item : pathBar->findChildren<QQuickItem *>()) {
        if (!QByteArray(item->metaObject()->className()).contains("IconImage") || !item->isVisible())
            continue;
        (upButton->isAncestorOf(item) ? upArrows : triangles).append(item);
    }
    ASSERT_EQ(upArrows.size(), 1);
    // Between "/", the test's temporary folders and "Sites".
    ASSERT_GE(triangles.size(), 2);
    EXPECT_GE(symbolContrast(after, LoadedShell::sceneRect(upArrows.first())), 3.0) << "the up arrow";
    for (QQuickItem *triangle : triangles)
        EXPECT_GE(symbolContrast(after, LoadedShell::sceneRect(triangle)), 3.0) << "a triangle of the path";

    // As under a sheet, a click on the dimmed window reaches nothing there and leaves the panel open.
    QQuickItem *signingStep = shell.visibleItem(QStringLiteral("stepNode-Signing"));
    ASSERT_NE(signingStep, nullptr);
    StudioRouter *router = shell.controller()->router();
    ASSERT_EQ(router->currentStep(), StudioStep::githubRelease);
    shell.click(signingStep);
    shell.settle();
    EXPECT_EQ(router->currentStep(), StudioStep::githubRelease);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(panel.isNull());
    EXPECT_TRUE(panel->property("visible").toBool());
    QMetaObject::invokeMethod(panel, "reject");
}

INSTANTIATE_TEST_SUITE_P(Appearances, DrawnOpenPanel, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });
