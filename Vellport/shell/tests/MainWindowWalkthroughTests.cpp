// The main window as a new user finds it, driven with the mouse and the keyboard through the real QML: adding
// apps from stand-in Xcode projects, removing them through the confirmation sheet, shipping, the menus and the
// toolbar, over a temporary home folder.

#include "CanvasTestSupport.h"
#include "LoadedShell.h"
#include "QtPrinters.h"
#include "StudioTextFocus.h"
#include "TextEditingFocus.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// A walk through the main window: the program loaded over an empty home, its window shown and active, and every
// QML warning collected (a failing binding shows up only as one).
class MainWindowWalkthrough : public testing::Test
{
protected:
    void SetUp() override
    {
        m_warnings = std::make_unique<QmlWarningTrap>();
        shell = std::make_unique<LoadedShell>(sampleApp());
        ASSERT_NE(shell->root, nullptr);
        ASSERT_TRUE(shell->activate(shell->mainWindow()));
    }
    void TearDown() override
    {
        shell.reset();
        const QStringList warnings = m_warnings->take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        m_warnings.reset();
    }
    virtual bool sampleApp() const { return false; }

    QQuickWindow *window() const { return shell->mainWindow(); }
    StudioInspectorController *studio() const { return shell->controller(); }

    // The app names in the profile file, once its writer has caught up with `expected`.
    QStringList storedApps(const QStringList &expected) const
    {
        const QString path = shell->home.filePath(QStringLiteral(".vellport/profiles.json"));
        QStringList names;
        waitUntil([&] {
            names.clear();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return expected.isEmpty();
            for (const QJsonValue &profile : QJsonDocument::fromJson(file.readAll()).array())
                names.append(profile.toObject().value(QStringLiteral("appName")).toString());
            return names == expected;
        });
        return names;
    }

    // New Mac App (Ctrl+N), then the project chosen in the open panel; true once the app is the selected one.
    bool addApp(const QString &project, const QString &appName)
    {
        shell->press(Qt::Key_N, Qt::ControlModifier);
        // A panel is made for each presentation; the one of the last may still be on its way out.
        QObject *panel = nullptr;
        waitUntil(
            [&] {
                for (QObject *candidate : window()->findChildren<QObject *>(QStringLiteral("addAppPanel"))) {
                    if (candidate->property("visible").toBool())
                        panel = candidate;
                }
                return panel != nullptr;
            });
        if (!panel) {
            ADD_FAILURE() << "the open panel did not open";
            return false;
        }
        panelFolders.append(panel->property("currentFolder").toUrl());
        panel->setProperty("selectedFolder", QUrl::fromLocalFile(project));
        QMetaObject::invokeMethod(panel, "accept");
        return waitUntil([&] {
            const std::optional<ProjectProfile> selected = studio()->selectedProfile();
            return selected && selected->appName == appName && studio()->schemeControl() != QLatin1String("none");
        });
    }

    // The version the toolbar shows, once it is `expected` (else whatever it shows after the guard time).
    QString toolbarVersion(const QString &expected) const
    {
        QQuickItem *badge = shell->item(QStringLiteral("toolbarVersionBadge"));
        if (!badge)
            return {};
        waitUntil([&] { return badge->property("text").toString() == expected; });
        return badge->property("text").toString();
    }

    // Right-click on the app's row, then "Remove App from Vellport": true once the sheet is open with its field
    // holding the keyboard focus.
    bool askToRemove(const QString &appName)
    {
        QQuickItem *row = shell->sidebarRow(appName);
        if (!row)
            return false;
        shell->click(row, Qt::RightButton);
        QQuickItem *remove
            = shell->openMenuItem([](QQuickItem *item) { return item->objectName() == "removeAppItem"; });
        if (!remove)
            return false;
        EXPECT_TRUE(remove->property("destructive").toBool());
        shell->click(remove);
        QQuickItem *field = shell->item(QStringLiteral("confirmationField"));
        return field && waitUntil([field] { return field->hasActiveFocus(); });
    }

    QObject *deleteSheet() const { return window()->findChild<QObject *>(QStringLiteral("deleteAppSheet")); }

    std::unique_ptr<LoadedShell> shell;
    QList<QUrl> panelFolders;

private:
    std::unique_ptr<QmlWarningTrap> m_warnings;
};

class SampleAppWalkthrough : public MainWindowWalkthrough
{
protected:
    bool sampleApp() const override { return true; }
};

// Two apps added from their projects show their projects' versions at once and after switching between them;
// each is then removed through the sheet, one by typing its name and Return, one by the delete button.
TEST_F(MainWindowWalkthrough, AddedAppsShowTheirVersionsAndAreRemovedThroughTheSheet)
{
    const QString lumen = shell->makeProject(QStringLiteral("Lumen"), QStringLiteral("2.3.1"), {"Lumen"});
    const QString comet = shell->makeProject(QStringLiteral("Comet"), QStringLiteral("0.9.4"), {"Comet"});

    ASSERT_TRUE(addApp(lumen, QStringLiteral("Lumen")));
    EXPECT_EQ(toolbarVersion(QStringLiteral("2.3.1")), QStringLiteral("2.3.1"));
    ASSERT_TRUE(addApp(comet, QStringLiteral("Comet")));
    EXPECT_EQ(toolbarVersion(QStringLiteral("0.9.4")), QStringLiteral("0.9.4"));
    EXPECT_EQ(shell->sidebarApps(), (QStringList {QStringLiteral("Lumen"), QStringLiteral("Comet")}));

    // The first panel starts in the home folder, the next where the last project was chosen.
    ASSERT_EQ(panelFolders.size(), 2);
    EXPECT_EQ(panelFolders[0].toLocalFile(), shell->home.path());
    EXPECT_EQ(panelFolders[1].toLocalFile(), shell->home.filePath(QStringLiteral("Projects/Lumen")));

    shell->click(shell->sidebarRow(QStringLiteral("Lumen")));
    EXPECT_EQ(toolbarVersion(QStringLiteral("2.3.1")), QStringLiteral("2.3.1"));
    shell->click(shell->sidebarRow(QStringLiteral("Comet")));
    EXPECT_EQ(toolbarVersion(QStringLiteral("0.9.4")), QStringLiteral("0.9.4"));

    // Typed name and Return.
    ASSERT_TRUE(askToRemove(QStringLiteral("Lumen")));
    shell->type(QStringLiteral("Lumen"));
    shell->press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return shell->sidebarApps() == QStringList {QStringLiteral("Comet")}; }))
        << shell->sidebarApps().join(", ").toStdString();
    EXPECT_EQ(storedApps({QStringLiteral("Comet")}), QStringList {QStringLiteral("Comet")});
    EXPECT_FALSE(deleteSheet()->property("opened").toBool());
    // The closed sheet leaves the keyboard focus with the window, not in the sidebar's filter.
    EXPECT_FALSE(StudioTextFocus::isText(window()->activeFocusItem()));

    // A name that does not match leaves the button off; the delete button, clicked, removes the app.
    ASSERT_TRUE(askToRemove(QStringLiteral("Comet")));
    QQuickItem *deleteButton = shell->item(QStringLiteral("deleteButton"));
    ASSERT_NE(deleteButton, nullptr);
    // Its label, the trash symbol first, stands 4 points further in than the button's own padding, on both sides
    // (up to the point the label's whole-point place leaves of its text's width).
    LoadedShell::layOutPending(window());
    EXPECT_EQ(LoadedShell::labelPart(deleteButton, false)->property("name").toString(), QStringLiteral("trash.fill"));
    EXPECT_NEAR(LoadedShell::labelInset(deleteButton).x(), 11 + 4, 0.5);
    const QRectF deleteLabel = LoadedShell::sceneRect(LoadedShell::labelPart(deleteButton, true));
    EXPECT_NEAR(LoadedShell::sceneRect(deleteButton).right() - deleteLabel.right(), 11 + 4, 1);
    shell->type(QStringLiteral("comet"));
    shell->press(Qt::Key_Return);
    EXPECT_TRUE(deleteSheet()->property("opened").toBool());
    EXPECT_FALSE(deleteButton->isEnabled());
    for (int i = 0; i < 5; ++i)
        shell->press(Qt::Key_Backspace);
    shell->type(QStringLiteral("Comet "));
    ASSERT_TRUE(deleteButton->isEnabled());
    shell->click(deleteButton);
    EXPECT_TRUE(waitUntil([&] { return shell->sidebarApps().isEmpty(); }))
        << shell->sidebarApps().join(", ").toStdString();
    EXPECT_EQ(storedApps({}), QStringList {});
}

// Escape and Cancel close the sheet and keep the app; the next presentation starts with an empty field.
TEST_F(SampleAppWalkthrough, CancellingTheSheetKeepsTheApp)
{
    shell->settle();
    ASSERT_TRUE(askToRemove(QStringLiteral("Orbit")));
    shell->type(QStringLiteral("Orb"));
    shell->press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !deleteSheet()->property("opened").toBool(); }));

    ASSERT_TRUE(askToRemove(QStringLiteral("Orbit")));
    EXPECT_EQ(shell->item(QStringLiteral("confirmationField"))->property("text").toString(), QString());
    shell->click(shell->item(QStringLiteral("deleteCancelButton")));
    EXPECT_TRUE(waitUntil([&] { return !deleteSheet()->property("opened").toBool(); }));
    EXPECT_EQ(shell->sidebarApps(), QStringList {QStringLiteral("Orbit")});
    EXPECT_EQ(storedApps({QStringLiteral("Orbit")}), QStringList {QStringLiteral("Orbit")});
}

// "Reveal Project in Finder" from an app's context menu shows its project in the file manager.
TEST_F(SampleAppWalkthrough, RevealShowsTheProjectInTheFileManager)
{
    ScopedRecordingWorkspace desktop;
    shell->settle();
    shell->click(shell->sidebarRow(QStringLiteral("Orbit")), Qt::RightButton);
    QQuickItem *reveal
        = shell->openMenuItem([](QQuickItem *item) { return item->objectName() == "revealProjectItem"; });
    ASSERT_NE(reveal, nullptr);
    EXPECT_FALSE(reveal->property("destructive").toBool());
    shell->click(reveal);
    EXPECT_EQ(desktop.workspace->selectedFiles, QStringList {*shell->orbit.sourceProjectPath});
}

// Ship opens the pre-flight sheet at once; whatever it holds lies inside it, and the sheet is as large as that.
TEST_F(SampleAppWalkthrough, ShipOpensASheetWhoseContentLiesInsideIt)
{
    shell->settle();
    const QList<QQuickItem *> ship = shell->visibleItems([](QQuickItem *item) {
        return QByteArray(item->metaObject()->className()).startsWith("StudioButton")
            && item->property("text").toString() == QStringLiteral("Ship Release (Ctrl+R)");
    });
    ASSERT_EQ(ship.size(), 1);
    shell->click(ship.first());

    QObject *sheet = window()->findChild<QObject *>(QStringLiteral("preFlightSheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([sheet] { return sheet->property("opened").toBool(); }));
    auto *surface = sheet->property("background").value<QQuickItem *>();
    auto *slot = sheet->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(slot, nullptr);
    // The review runs against the stand-ins and ends; check the sheet while it prepares and once it is done.
    for (int phase = 0; phase < 2; ++phase) {
        SCOPED_TRACE(phase);
        if (phase == 1) {
            ASSERT_TRUE(waitUntil([&] { return !studio()->isPreparingRelease(); }));
        }
        QCoreApplication::processEvents();
        const QRectF sheetRect = surface->mapRectToScene(QRectF(0, 0, surface->width(), surface->height()));
        QList<QQuickItem *> shown;
        for (QQuickItem *content : slot->childItems()) {
            if (content->isVisible())
                shown.append(content);
        }
        ASSERT_EQ(shown.size(), 1);
        const QRectF contentRect = shown.first()->mapRectToScene(
            QRectF(0, 0, shown.first()->implicitWidth(), shown.first()->implicitHeight()));
        EXPECT_GT(contentRect.width(), 100);
        EXPECT_GT(contentRect.height(), 60);
        EXPECT_TRUE(sheetRect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(contentRect))
            << "sheet " << sheetRect.width() << "x" << sheetRect.height() << " at " << sheetRect.x() << ","
            << sheetRect.y() << "; content " << contentRect.width() << "x" << contentRect.height() << " at "
            << contentRect.x() << "," << contentRect.y();
        EXPECT_NEAR(sheetRect.width(), contentRect.width(), 1);
        EXPECT_NEAR(sheetRect.height(), contentRect.height(), 1);
    }
}

// Every menu item with a shortcut shows it as this desktop writes it, and no menu cuts an item short.
TEST_F(SampleAppWalkthrough, EveryMenuShowsItsShortcutsInFull)
{
    shell->settle();
    const QHash<QString, QString> expected {
        {QStringLiteral("Settings…"), QStringLiteral("Ctrl+,")},
        {QStringLiteral("Quit Vellport"), QStringLiteral("Ctrl+Q")},
        {QStringLiteral("New Mac App..."), QStringLiteral("Ctrl+N")},
        {QStringLiteral("Toggle Apps Sidebar"), QStringLiteral("Ctrl+Alt+S")},
        {QStringLiteral("Toggle Release Logs"), QStringLiteral("Ctrl+T")},
        {QStringLiteral("Toggle Release Inspector"), QStringLiteral("Ctrl+0")},
        {QStringLiteral("Ship Active Release"), QStringLiteral("Ctrl+R")},
        {QStringLiteral("Stop Active Build"), QStringLiteral("Ctrl+.")},
    };
    // Stop is listed only while a release runs.
    shell->startHeldRelease();
    QStringList seen;
    for (const QString &title :
        {QStringLiteral("Vellport"), QStringLiteral("File"), QStringLiteral("View"), QStringLiteral("Release")}) {
        SCOPED_TRACE(title.toStdString());
        const QList<QQuickItem *> titles = shell->visibleItems([&](QQuickItem *item) {
            return QByteArray(item->metaObject()->className()).contains("MenuBarItem")
                && item->property("text").toString() == title;
        });
        ASSERT_EQ(titles.size(), 1);
        // The first menu opens with a click; with a menu open, pointing at the next title opens that one.
        if (title == QLatin1String("Vellport"))
            shell->click(titles.first());
        else
            QTest::mouseMove(window(), LoadedShell::centre(titles.first()));
        QList<QQuickItem *> items;
        waitUntil([&] {
            items = shell->visibleItems([&](QQuickItem *item) {
                if (!QByteArray(item->metaObject()->className()).startsWith("StudioMenuItem"))
                    return false;
                auto *menu = item->property("menu").value<QObject *>();
                return menu && menu->property("title").toString() == title;
            });
            return !items.isEmpty();
        });
        ASSERT_FALSE(items.isEmpty());
        for (QQuickItem *item : items) {
            const QString text = item->property("text").toString();
            SCOPED_TRACE(text.toStdString());
            seen.append(text);
            EXPECT_GE(item->width() + 0.5, item->implicitWidth());
            auto *shortcut = item->findChild<QQuickItem *>(QStringLiteral("menuItemShortcut"));
            ASSERT_NE(shortcut, nullptr);
            EXPECT_EQ(shortcut->isVisible(), expected.contains(text));
            EXPECT_EQ(shortcut->property("text").toString(), expected.value(text));
            // The shortcut stands inside the item, after its text.
            auto *label = item->findChild<QQuickItem *>(QStringLiteral("menuItemText"));
            ASSERT_NE(label, nullptr);
            if (shortcut->isVisible()) {
                const QRectF inside = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                const QRectF drawn = shortcut->mapRectToScene(QRectF(0, 0, shortcut->width(), shortcut->height()));
                EXPECT_TRUE(inside.contains(drawn));
                EXPECT_GT(drawn.left(), label->mapRectToScene(QRectF(0, 0, label->width(), 1)).right());
            }
        }
    }
    shell->press(Qt::Key_Escape);
    for (const QString &text : expected.keys())
        EXPECT_TRUE(seen.contains(text)) << text.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("Set Up Developer ID in Xcode…")));
    shell->stopRelease();
}

// A click outside the field being edited ends the editing, so no caret keeps blinking.
TEST_F(SampleAppWalkthrough, AClickOutsideATextFieldEndsItsEditing)
{
    shell->settle();
    const QList<QQuickItem *> filters = shell->visibleItems(
        [](QQuickItem *item) { return StudioTextFocus::isText(item) && item->objectName() == "appFilter"; });
    ASSERT_EQ(filters.size(), 1);
    shell->click(filters.first());
    ASSERT_TRUE(filters.first()->hasActiveFocus());
    shell->type(QStringLiteral("orb"));
    EXPECT_EQ(studio()->sidebarSearchText(), QStringLiteral("orb"));

    shell->click(shell->item(QStringLiteral("centerCanvas")));
    EXPECT_FALSE(filters.first()->hasActiveFocus());
    EXPECT_FALSE(StudioTextFocus::isText(window()->activeFocusItem()));
    EXPECT_EQ(studio()->sidebarSearchText(), QStringLiteral("orb"));
}

// The title stands in the middle of the toolbar; at the smallest window with the inspector shown, every step of
// the stepper is still there, its connectors at their shortest.
TEST_F(SampleAppWalkthrough, TheToolbarTitleIsCentredAndTheStepperKeepsEveryStep)
{
    shell->settle();
    QQuickItem *title = shell->item(QStringLiteral("toolbarTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(LoadedShell::centre(title).x(), window()->width() / 2.0, 1.5);

    window()->resize(window()->minimumSize());
    shell->press(Qt::Key_0, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return studio()->isInspectorVisible(); }));
    QQuickItem *inspector = shell->item(QStringLiteral("releaseInspector"));
    ASSERT_NE(inspector, nullptr);
    // The column slides in; measure once it is all there.
    ASSERT_TRUE(waitUntil([&] { return inspector->mapToScene(QPointF()).x() + 350 <= window()->width() + 0.5; }));
    QCoreApplication::processEvents();

    QQuickItem *canvas = shell->item(QStringLiteral("centerCanvas"));
    const QRectF canvasRect = canvas->mapRectToScene(QRectF(0, 0, canvas->width(), canvas->height()));
    QList<QQuickItem *> nodes = shell->visibleItems(
        [](QQuickItem *item) { return item->objectName().startsWith(QStringLiteral("stepNode-")); });
    ASSERT_EQ(nodes.size(), 6);
    for (QQuickItem *node : nodes) {
        SCOPED_TRACE(node->objectName().toStdString());
        const QRectF drawn = node->mapRectToScene(QRectF(0, 0, node->width(), node->height()));
        EXPECT_GE(drawn.width(), 40);
        EXPECT_LE(drawn.right(), canvasRect.right());
    }
}

} // namespace
