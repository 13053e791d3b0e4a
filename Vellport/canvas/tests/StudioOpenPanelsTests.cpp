#include "StudioOpenPanels.h"
#include "TestFiles.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Windows never shown: the facts come from the test.
struct Windows
{
    QWindow first;
    QWindow second;
    QWindow third;
    QSet<QWindow *> visible;
    QSet<QWindow *> withSheet;
    QHash<QWindow *, QString> classes;

    StudioOpenPanels::WindowFacts facts()
    {
        return {[this](QWindow *w) { return visible.contains(w); },
            [this](QWindow *w) { return withSheet.contains(w); },
            [this](QWindow *w) { return classes.value(w, QStringLiteral("QQuickWindowQmlImpl")); }};
    }
    QList<QWindow *> list() { return {&first, &second, &third}; }
};

// What StudioOpenPanels needs of a Qt Quick file or folder dialog: the window it belongs to, its modality, where
// it starts, what was chosen, `open` and the `accepted` answer.
class FakeFolderDialog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QWindow *parentWindow MEMBER parentWindow)
    Q_PROPERTY(int modality MEMBER modality)
    Q_PROPERTY(QUrl currentFolder MEMBER currentFolder)
    Q_PROPERTY(QUrl selectedFolder MEMBER selectedFolder)

public:
    QWindow *parentWindow = nullptr;
    int modality = -1;
    QUrl currentFolder;
    QUrl selectedFolder;
    int opened = 0;

public Q_SLOTS:
    void open() { ++opened; }

Q_SIGNALS:
    void accepted();
};

} // namespace

TEST(StudioOpenPanels, TheKeyWindowTakesThePanelUnlessItShowsASheet)
{
    Windows windows;
    windows.visible = {&windows.first, &windows.second};
    EXPECT_EQ(StudioOpenPanels::chooseWindow(&windows.second, windows.list(), windows.facts()), &windows.second);

    // A key window with a sheet gives a free-standing panel; no other window is looked for.
    windows.withSheet = {&windows.second};
    EXPECT_EQ(StudioOpenPanels::chooseWindow(&windows.second, windows.list(), windows.facts()), nullptr);
}

TEST(StudioOpenPanels, WithoutAKeyWindowTheFirstVisibleOrdinaryWindowTakesIt)
{
    Windows windows;
    windows.visible = {&windows.second, &windows.third};
    EXPECT_EQ(StudioOpenPanels::chooseWindow(nullptr, windows.list(), windows.facts()), &windows.second);

    windows.classes.insert(&windows.second, QStringLiteral("NSPowerboxPanel"));
    EXPECT_EQ(StudioOpenPanels::chooseWindow(nullptr, windows.list(), windows.facts()), &windows.third);

    windows.visible = {&windows.second};
    EXPECT_EQ(StudioOpenPanels::chooseWindow(nullptr, windows.list(), windows.facts()), nullptr);
    windows.visible.clear();
    EXPECT_EQ(StudioOpenPanels::chooseWindow(nullptr, windows.list(), windows.facts()), nullptr);
}

// A free-standing panel still needs a window to stand over: the one showing the sheet, or any ordinary one.
TEST(StudioOpenPanels, AFreeStandingPanelStandsOverTheFocusWindowElseTheFirstOrdinaryWindow)
{
    Windows windows;
    windows.visible = {&windows.second, &windows.third};
    windows.withSheet = {&windows.first};
    EXPECT_EQ(StudioOpenPanels::freeStandingHost(&windows.first, windows.list(), windows.facts()), &windows.first);

    windows.classes.insert(&windows.second, QStringLiteral("NSPowerboxPanel"));
    EXPECT_EQ(StudioOpenPanels::freeStandingHost(nullptr, windows.list(), windows.facts()), &windows.third);
    windows.visible.clear();
    EXPECT_EQ(StudioOpenPanels::freeStandingHost(nullptr, windows.list(), windows.facts()), nullptr);
}

TEST(StudioOpenPanels, APickerStartsAtItsCurrentValueElseAtItsOwnLastFolderElseAtHome)
{
    QTemporaryDir home;
    const QString site = home.filePath(QStringLiteral("Sites/orbit"));
    const QString picture = home.filePath(QStringLiteral("Art/background.png"));
    const QString last = home.filePath(QStringLiteral("Downloads"));
    QDir().mkpath(site);
    QDir().mkpath(last);
    writeFile(picture, "png");

    struct Case
    {
        const char *what;
        QString currentValue;
        QString lastFolder;
        QString expected;
    };
    const QList<Case> cases {
        {"a folder it holds now", site, last, site},
        {"a file it holds now stands for its folder", picture, last, home.filePath(QStringLiteral("Art"))},
        {"\"~\" is the home folder", QStringLiteral("~/Sites/orbit/"), last, site},
        {"a value that is gone", home.filePath(QStringLiteral("Gone")), last, last},
        {"no value", QString(), last, last},
        {"a last folder that is gone", QString(), home.filePath(QStringLiteral("Moved")), home.path()},
        {"nothing at all", QString(), QString(), home.path()},
    };
    for (const Case &test : cases)
        EXPECT_EQ(StudioOpenPanels::startFolder(test.currentValue, test.lastFolder, home.path()), test.expected)
            << test.what;
}

// A folder picker that may choose its folder again opens beside it with it selected (inside it, the panel would
// have nothing selected to choose); without a folder to select it starts as any picker does.
TEST(StudioOpenPanels, AFolderPickerStartsBesideItsFolderWithItSelected)
{
    QTemporaryDir home;
    const QString sites = home.filePath(QStringLiteral("Sites"));
    const QString site = sites + QStringLiteral("/orbit");
    const QString last = home.filePath(QStringLiteral("Downloads"));
    const QString page = site + QStringLiteral("/index.html");
    QDir().mkpath(site);
    QDir().mkpath(last);
    writeFile(page, "<html/>");

    struct Case
    {
        const char *what;
        QString currentFolder;
        StudioOpenPanels::FolderStart expected;
    };
    const QList<Case> cases {
        {"a linked folder", site, {sites, site}},
        {"\"~\" and a trailing slash", QStringLiteral("~/Sites/orbit/"), {sites, site}},
        {"the home folder itself", home.path(), {QFileInfo(home.path()).absolutePath(), home.path()}},
        {"a file is no folder to select", page, {site, {}}},
        {"a folder that is gone", home.filePath(QStringLiteral("Gone")), {last, {}}},
        {"the top of the disk has no parent", QStringLiteral("/"), {QStringLiteral("/"), {}}},
        {"no folder", QString(), {last, {}}},
    };
    for (const Case &test : cases) {
        const StudioOpenPanels::FolderStart start
            = StudioOpenPanels::startBesideFolder(test.currentFolder, last, home.path());
        EXPECT_EQ(start.folder, test.expected.folder) << test.what;
        EXPECT_EQ(start.selected, test.expected.selected) << test.what;
    }
}

// Each picker remembers where its own last choice was made; another picker's choice moves it nowhere.
TEST(StudioOpenPanels, EachPickerRemembersTheFolderOfItsOwnLastChoice)
{
    QTemporaryDir home;
    const QString certificates = home.filePath(QStringLiteral("Certificates"));
    const QString sites = home.filePath(QStringLiteral("Sites"));
    QDir().mkpath(certificates + QStringLiteral("/old"));
    QDir().mkpath(sites + QStringLiteral("/orbit"));
    StudioOpenPanels panels;
    panels.setHomeDirectory(home.path());

    panels.rememberChoice(
        QStringLiteral("certificateFile"), QUrl::fromLocalFile(certificates + QStringLiteral("/dist.p12")));
    panels.rememberChoice(QStringLiteral("websiteFolder"), QUrl::fromLocalFile(sites + QStringLiteral("/orbit")));
    EXPECT_EQ(panels.startFolderURL(QStringLiteral("certificateFile")), QUrl::fromLocalFile(certificates));
    EXPECT_EQ(panels.startFolderURL(QStringLiteral("websiteFolder")), QUrl::fromLocalFile(sites));
    EXPECT_EQ(panels.startFolderURL(QStringLiteral("addApp")), QUrl::fromLocalFile(home.path()));
    // The current value still comes first.
    EXPECT_EQ(panels.startFolderURL(QStringLiteral("certificateFile"), certificates + QStringLiteral("/old")),
        QUrl::fromLocalFile(certificates + QStringLiteral("/old")));
    // An empty home stands for the user's own.
    panels.setHomeDirectory(QString());
    EXPECT_EQ(panels.homeDirectory(), QDir::homePath());
}

// Over a window that shows a sheet the panel opens anyway: free-standing over that window, modal for the whole
// application (a Qt Quick dialog drawn inside a window refuses to open without one). Without the sheet it is
// attached to the window. Either way it starts where its picker starts, and an accepted choice is remembered.
TEST(StudioOpenPanels, APanelAskedForFromASheetOpensFreeStandingOverTheWindow)
{
    QTemporaryDir home;
    const QString chosen = home.filePath(QStringLiteral("Sites/orbit"));
    QDir().mkpath(chosen);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\n"
                      "ApplicationWindow { width: 400; height: 300\n"
                      "    property alias sheet: sheet\n"
                      "    Popup { id: sheet; modal: true; width: 200; height: 100 } }",
        QUrl());
    std::unique_ptr<QObject> created(component.create());
    auto *window = qobject_cast<QQuickWindow *>(created.get());
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    window->show();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, kHangGuardMs));
    StudioOpenPanels panels;
    panels.setHomeDirectory(home.path());

    FakeFolderDialog attached;
    panels.presentAsSheet(&attached, QStringLiteral("websiteFolder"));
    EXPECT_EQ(attached.opened, 1);
    EXPECT_EQ(attached.parentWindow, window);
    EXPECT_EQ(attached.modality, int(Qt::WindowModal));
    EXPECT_EQ(attached.currentFolder, QUrl::fromLocalFile(home.path()));

    QObject *sheet = window->property("sheet").value<QObject *>();
    QMetaObject::invokeMethod(sheet, "open");
    ASSERT_TRUE(waitUntil([&] { return StudioOpenPanels::hasSheet(window); }));
    FakeFolderDialog fromSheet;
    panels.presentAsSheet(&fromSheet, QStringLiteral("websiteFolder"));
    EXPECT_EQ(fromSheet.opened, 1);
    EXPECT_EQ(fromSheet.parentWindow, window);
    EXPECT_EQ(fromSheet.modality, int(Qt::ApplicationModal));

    fromSheet.selectedFolder = QUrl::fromLocalFile(chosen);
    Q_EMIT fromSheet.accepted();
    EXPECT_EQ(panels.startFolderURL(QStringLiteral("websiteFolder")),
        QUrl::fromLocalFile(home.filePath(QStringLiteral("Sites"))));
    // Shown again, the same dialog tells its choice once, for the picker it was shown for last.
    const QString linked = home.filePath(QStringLiteral("Repos/site"));
    QDir().mkpath(linked);
    panels.presentAsSheet(&fromSheet, QStringLiteral("linkWebsiteRepository"));
    fromSheet.selectedFolder = QUrl::fromLocalFile(linked);
    Q_EMIT fromSheet.accepted();
    const QUrl sites = QUrl::fromLocalFile(home.filePath(QStringLiteral("Sites")));
    EXPECT_EQ(panels.startFolderURL(QStringLiteral("websiteFolder")), sites);
    EXPECT_EQ(panels.startFolderURL(QStringLiteral("linkWebsiteRepository")),
        QUrl::fromLocalFile(home.filePath(QStringLiteral("Repos"))));
}

#include "StudioOpenPanelsTests.moc"
