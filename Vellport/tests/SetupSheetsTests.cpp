// Drives the set-up sheets and rows through the real windows on the stand-in tools: the certificate import from
// the main window, the notary card and its credentials sheet and the tool rows of the settings window, and the
// website repository sheet in each state of the GitHub command-line tool; each state is drawn light and dark.

#include "CanvasScreenshotSupport.h"
#include "CreateWebsiteRepoSheetModel.h"
#include "LoadedShell.h"
#include "NotaryCredentialsViewModel.h"
#include "NotaryVerificationCardModel.h"
#include "OnboardingEnvironment.h"
#include "P12ImportViewModel.h"
#include "SigningViewModel.h"
#include "StudioSymbols.h"
#include "TestPaths.h"
#include "WindowScreenshot.h"

#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Wrappers put before the stand-ins on the search path, so a test can hold one call of a tool while it looks at
// the window: a wrapped call whose arguments start with the given text waits, with its process id written down,
// while the test holds that tool, then runs its target. The stand-in tools wait on a file; the test never sleeps.
class HeldTools
{
public:
    explicit HeldTools(MacToolsEnvironment &tools)
    {
        tools.setVariable(
            "VELLPORT_TOOL_SEARCH_PATH", m_folder.path().toUtf8() + ':' + qgetenv("VELLPORT_TOOL_SEARCH_PATH"));
    }
    // `name` runs `target` (by default its stand-in); calls starting with `prefix` wait while held.
    void wrap(const QString &name, const QString &prefix, QString target = {})
    {
        if (target.isEmpty())
            target = MacToolsEnvironment::toolsDirectory() + QLatin1Char('/') + name;
        const QString held = file(name, "hold");
        const QString script
            = QStringLiteral("#!/bin/sh\ncase \"$*\" in\n\"%1\"*)\n"
                             "  if [ -e '%2' ]; then echo $$ > '%3'; while [ -e '%2' ]; do sleep 0.02; done; fi;;\n"
                             "esac\nexec %4 \"$@\"\n")
                  .arg(prefix, held, file(name, "pid"), target);
        const QString path = m_folder.filePath(name);
        writeFile(path, script.toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void hold(const QString &name)
    {
        QFile::remove(file(name, "pid"));
        touch(file(name, "hold"));
    }
    void release(const QString &name) { QFile::remove(file(name, "hold")); }
    // The held call has started and waits.
    bool isWaiting(const QString &name) const { return QFile::exists(file(name, "pid")); }
    // The held call's process has ended (stopped by the program, or run to its end).
    bool hasEnded(const QString &name) const
    {
        const qint64 pid = readFile(file(name, "pid")).trimmed().toLongLong();
        return pid > 0 && ::kill(pid_t(pid), 0) != 0;
    }

private:
    QString file(const QString &name, const char *what) const
    {
        return m_folder.filePath(QStringLiteral(".%1.%2").arg(name, QLatin1String(what)));
    }
    QTemporaryDir m_folder;
};

class SetupSheets : public ShellAppearances
{
protected:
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
        if (!waitUntil([&] { return (target = visibleItem(window, name)) != nullptr; }))
            return false;
        // A control that has just appeared takes its place when the window is next laid out.
        LoadedShell::layOutPending(window);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }
    // Clicks the field until it has the keyboard focus (a sheet that has just opened may still be settling), then
    // replaces its text key by key.
    static bool typeInto(QQuickWindow *window, const char *name, const QString &text)
    {
        QQuickItem *field = nullptr;
        const bool focused = waitUntil([&] {
            field = visibleItem(window, name);
            if (field && !field->hasActiveFocus())
                click(window, name);
            return field && field->hasActiveFocus();
        });
        if (!focused)
            return false;
        QMetaObject::invokeMethod(field, "selectAll");
        QTest::keyClick(window, Qt::Key_Backspace);
        for (const QChar character : text)
            QTest::keyClick(window, character.toLatin1());
        return true;
    }
    // The item lies wholly inside the view it belongs to (the first ancestor whose type starts with `view`).
    static bool liesInside(QQuickItem *control, const char *view)
    {
        QQuickItem *holder = control;
        while (holder && !QByteArray(holder->metaObject()->className()).startsWith(view))
            holder = holder->parentItem();
        if (!control || !holder)
            return false;
        const QRectF area = holder->mapRectToScene(QRectF(0, 0, holder->width(), holder->height()));
        const QRectF shown = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
        return area.contains(shown);
    }
    // The right edge of the named item, laid out as it will be drawn.
    static qreal rightEdge(QQuickWindow *window, const char *name)
    {
        LoadedShell::layOutPending(window);
        QQuickItem *found = item(window, name);
        return found ? found->mapToScene(QPointF(found->width(), 0)).x() : -1;
    }
    // The named item shows whole in the repository sheet's form, inside the part of it on screen, and the sheet
    // itself lies inside the window.
    static bool showsWholeInRepositoryForm(QQuickWindow *window, const char *name)
    {
        LoadedShell::layOutPending(window);
        QQuickItem *shown = visibleItem(window, name);
        QQuickItem *form = visibleItem(window, "repoFormScroller");
        if (!shown || !form)
            return false;
        const auto onScreen
            = [](QQuickItem *of) { return of->mapRectToScene(QRectF(0, 0, of->width(), of->height())); };
        return onScreen(form).contains(onScreen(shown))
            && QRectF(0, 0, window->width(), window->height()).contains(onScreen(form->parentItem()->parentItem()));
    }
    // The same, and above the sheet's footer.
    static bool showsWholeAboveRepositoryFooter(QQuickWindow *window, const char *name)
    {
        if (!showsWholeInRepositoryForm(window, name))
            return false;
        QQuickItem *shown = visibleItem(window, name);
        QQuickItem *footer = visibleItem(window, "repoSheetFooter");
        return footer && shown->mapToScene(QPointF(0, shown->height())).y() <= footer->mapToScene(QPointF()).y();
    }
    // The moving part of the repository sheet's scrolling form.
    static QQuickItem *repositoryFormContent(QQuickWindow *window)
    {
        QQuickItem *form = visibleItem(window, "repoFormScroller");
        return form ? form->property("contentItem").value<QQuickItem *>() : nullptr;
    }
    // Scrolls the repository sheet's form, as its scroll bar would, until the named item shows whole (none: to the
    // form's top), and says whether it then does.
    static bool scrollFormToShow(QQuickWindow *window, const char *name = nullptr)
    {
        LoadedShell::layOutPending(window);
        QQuickItem *flickable = repositoryFormContent(window);
        if (flickable && !name) {
            flickable->setProperty("contentY", 0);
            return true;
        }
        QQuickItem *shown = visibleItem(window, name);
        if (!shown || !flickable)
            return false;
        const QRectF view = flickable->mapRectToScene(QRectF(0, 0, flickable->width(), flickable->height()));
        const QRectF target = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
        qreal offset = 0;
        if (target.bottom() > view.bottom())
            offset = target.bottom() - view.bottom();
        if (target.top() + offset < view.top())
            offset = target.top() - view.top();
        flickable->setProperty("contentY", flickable->property("contentY").toReal() + offset);
        return showsWholeInRepositoryForm(window, name);
    }
    // The repository sheet as drawn: from its header's top-left corner to its footer's bottom-right one.
    static QRectF repositorySheetFrame(QQuickWindow *window)
    {
        LoadedShell::layOutPending(window);
        QQuickItem *header = visibleItem(window, "repoSheetHeader");
        QQuickItem *footer = visibleItem(window, "repoSheetFooter");
        if (!header || !footer)
            return {};
        return QRectF(header->mapToScene(QPointF()), footer->mapToScene(QPointF(footer->width(), footer->height())));
    }
    // The named sheet as drawn (its surface), once laid out; null while it is not open.
    static QQuickItem *sheetSurface(QQuickWindow *window, const char *name)
    {
        LoadedShell::layOutPending(window);
        QObject *sheet = window->findChild<QObject *>(QLatin1String(name));
        auto *surface = sheet ? sheet->property("background").value<QQuickItem *>() : nullptr;
        return surface && sheet->property("opened").toBool() ? surface : nullptr;
    }
    // Its top edge and its height; -1 while it is not open.
    static qreal sheetTop(QQuickWindow *window, const char *name)
    {
        QQuickItem *surface = sheetSurface(window, name);
        return surface ? surface->mapToScene(QPointF()).y() : -1;
    }
    static qreal sheetHeight(QQuickWindow *window, const char *name)
    {
        QQuickItem *surface = sheetSurface(window, name);
        return surface ? surface->height() : -1;
    }
    // The credentials sheet draws all it holds on its surface: its header at the top, its footer at the bottom.
    static void expectNotarySheetHoldsItsContent(QQuickWindow *window)
    {
        QQuickItem *surface = sheetSurface(window, "notaryCredentialsSheet");
        QQuickItem *header = visibleItem(window, "notarySheetHeader");
        QQuickItem *footer = visibleItem(window, "notarySheetFooter");
        ASSERT_TRUE(surface && header && footer);
        const QRectF sheet = LoadedShell::sceneRect(surface);
        EXPECT_EQ(LoadedShell::sceneRect(header).top(), sheet.top());
        EXPECT_EQ(LoadedShell::sceneRect(footer).bottom(), sheet.bottom());
    }
    static QString textOf(QQuickWindow *window, const char *name)
    {
        QQuickItem *found = item(window, name);
        return found ? found->property("text").toString() : QString();
    }
    // The item of that name inside `scope` (its visual tree).
    static QQuickItem *within(QQuickItem *scope, const char *name)
    {
        if (!scope)
            return nullptr;
        for (QQuickItem *child : scope->childItems()) {
            if (child->objectName() == QLatin1String(name))
                return child;
            if (QQuickItem *found = within(child, name))
                return found;
        }
        return nullptr;
    }
    // The symbol a shown symbol item draws; a name the symbol table cannot draw reads as missing.
    static QString drawnSymbol(QQuickItem *symbol)
    {
        if (!symbol || !symbol->isVisible())
            return QStringLiteral("<not shown>");
        const QString name = symbol->property("name").toString();
        return StudioSymbols::filePath(name).isEmpty() ? QStringLiteral("<not drawn: %1>").arg(name) : name;
    }
    // The symbol drawn inside a control that names no item of its own (a button's, a badge's).
    static QString symbolInside(QQuickItem *control)
    {
        if (!control)
            return QStringLiteral("<no control>");
        const std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *scope) -> QQuickItem * {
            for (QQuickItem *child : scope->childItems()) {
                if (child->isVisible() && QByteArray(child->metaObject()->className()).startsWith("StudioSymbol"))
                    return child;
                if (QQuickItem *found = find(child))
                    return found;
            }
            return nullptr;
        };
        return drawnSymbol(find(control));
    }
    static QString accessibleName(QQuickItem *control)
    {
        return control ? QQmlProperty::read(control, QStringLiteral("Accessible.name"), qmlContext(control)).toString()
                       : QString();
    }
    // The weight the named text is drawn in.
    static int weightOf(QQuickWindow *window, const char *name)
    {
        QQuickItem *text = visibleItem(window, name);
        return text ? text->property("font").value<QFont>().weight() : -1;
    }
    // The space between the named box's edges and the named item in it, above and below, as drawn.
    static std::pair<qreal, qreal> verticalInsets(QQuickWindow *window, const char *box, const char *content)
    {
        LoadedShell::layOutPending(window);
        QQuickItem *outer = visibleItem(window, box);
        QQuickItem *inner = visibleItem(window, content);
        if (!outer || !inner)
            return {-1, -1};
        const QRectF outside = outer->mapRectToScene(QRectF(0, 0, outer->width(), outer->height()));
        const QRectF inside = inner->mapRectToScene(QRectF(0, 0, inner->width(), inner->height()));
        return {inside.top() - outside.top(), outside.bottom() - inside.bottom()};
    }
};

TEST_P(SetupSheets, ACertificateImportKeepsFileAndPasswordAfterAWrongPasswordAndListsTheNewIdentity)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    const QString file = shell.home.filePath(QStringLiteral("Downloads/Orbit Distribution.p12"));
    writeFile(file,
        R"json({"name": "Developer ID Application: Orbit Distribution (DIST123456)", "password": "right pass"})json");
    QQuickWindow *window = shell.window("mainWindow");
    SigningViewModel *signing = shell.controller()->viewModel()->signingVM();
    signing->setShowingP12ImportModal(true);
    auto *importModel = window->findChild<P12ImportViewModel *>();
    ASSERT_NE(importModel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return visibleItem(window, "p12ImportButton") != nullptr; }));
    EXPECT_EQ(textOf(window, "p12FileLabel"), QStringLiteral("No file chosen"));
    EXPECT_FALSE(item(window, "p12ImportButton")->isEnabled());
    // The sheet hangs from its place below the toolbar: it grows downward with the error card below.
    ASSERT_TRUE(waitUntil([&] { return sheetTop(window, "certificateImportSheet") >= 0; }));
    const qreal top = sheetTop(window, "certificateImportSheet");

    // The open panel's answer, then the password typed and the import pressed.
    importModel->chooseFile(QUrl::fromLocalFile(file));
    ASSERT_TRUE(typeInto(window, "p12Password", QStringLiteral("wrong")));
    // Return in the password field imports nothing.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_FALSE(importModel->isImporting());
    ASSERT_TRUE(click(window, "p12ImportButton"));
    ASSERT_TRUE(waitUntil([&] { return importModel->errorMessage().has_value(); }));
    // The tool's text as it wrote it, shown with the line break that ends it; the card pads the text alike above
    // and below.
    const QString toolText = QStringLiteral(
        "security: SecKeychainItemImport: MAC verification failed during PKCS12 import (wrong password?)\n");
    EXPECT_EQ(importModel->errorMessage(), toolText);
    EXPECT_EQ(textOf(window, "p12ErrorText"), toolText);
    const auto [above, below] = verticalInsets(window, "p12ErrorCard", "p12ErrorText");
    EXPECT_NEAR(above, 12, 0.5);
    EXPECT_NEAR(below, 12, 0.5);
    EXPECT_EQ(textOf(window, "p12FileLabel"), QStringLiteral("Orbit Distribution.p12"));
    EXPECT_EQ(textOf(window, "p12Password"), QStringLiteral("wrong"));
    // The sheet grows with the error card: the buttons stay inside it, and its top stays where it was.
    EXPECT_TRUE(liesInside(item(window, "p12ImportButton"), "P12ImportSheet"));
    EXPECT_EQ(sheetTop(window, "certificateImportSheet"), top);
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

TEST_P(SetupSheets, TheToolRowsCheckWhenShownAndOnActivationAndOfferTheGitHubInstaller)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    // `which gh` answers "absent" here, after the test lets it go.
    HeldTools held(shell.tools);
    held.wrap(QStringLiteral("which"), QStringLiteral("gh"), QStringLiteral("/bin/false"));
    held.hold(QStringLiteral("which"));
    QQuickWindow *settings = shell.window("settings");
    ASSERT_NE(settings, nullptr);
    QMetaObject::invokeMethod(settings, "present");
    QObject *model = settings->property("view").value<QObject *>()->property("model").value<QObject *>();
    model->setProperty("selectedTab", 2);

    const auto rowState = [&](int index) {
        const QList<QQuickItem *> rows = itemsNamed(settings, "toolStatusRow");
        return index < rows.size() ? rows[index]->property("shownState").toString() : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return held.isWaiting(QStringLiteral("which")); }));
    ASSERT_TRUE(waitUntil([&] {
        return rowState(0) == QLatin1String("installed") && rowState(1) == QLatin1String("installed")
            && rowState(2) == QLatin1String("installed");
    }));
    EXPECT_EQ(rowState(3), QStringLiteral("spinner"));
    shoot(settings, QStringLiteral("setup-tool-rows-checking"), {QStringLiteral("tool check")});

    held.release(QStringLiteral("which"));
    ASSERT_TRUE(waitUntil([&] { return rowState(3) == QLatin1String("missing"); }));
    ASSERT_EQ(itemsNamed(settings, "installGitHubCLIButton").size(), 4);
    for (int index = 0; index < 3; ++index)
        EXPECT_FALSE(itemsNamed(settings, "installGitHubCLIButton")[index]->isVisible()) << index;
    // A button of the regular size.
    LoadedShell::layOutPending(settings);
    QQuickItem *install = visibleItem(settings, "installGitHubCLIButton");
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(install->height(), 24);
    EXPECT_EQ(LoadedShell::labelPart(install, true)->property("font").value<QFont>().pixelSize(), 13);
    // No installer package on this system: the installer's own sentence shows under the row.
    ASSERT_TRUE(click(settings, "installGitHubCLIButton"));
    ASSERT_TRUE(waitUntil([&] { return visibleItem(settings, "installError") != nullptr; }));
    EXPECT_EQ(visibleItem(settings, "installError")->property("text").toString(),
        QStringLiteral("Install the GitHub CLI from your system's package manager (on Debian: sudo apt install gh), "
                       "then check again."));
    shoot(settings, QStringLiteral("setup-tool-rows-missing"));

    // Installed by hand: the next activation finds it; the install message stays until a new install.
    held.wrap(QStringLiteral("which"), QStringLiteral("gh"), QStringLiteral("/usr/bin/which"));
    QMetaObject::invokeMethod(qGuiApp, "applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
    // The activation checks every row again: the picture waits for all of them.
    ASSERT_TRUE(waitUntil([&] {
        for (int index = 0; index < 4; ++index)
            if (rowState(index) != QLatin1String("installed"))
                return false;
        return true;
    }));
    EXPECT_NE(visibleItem(settings, "installError"), nullptr);
    EXPECT_EQ(visibleItem(settings, "installGitHubCLIButton"), nullptr);
    shoot(settings, QStringLiteral("setup-tool-rows"));
}

TEST_P(SetupSheets, TheSettingsCardSavesCredentialsThroughTheSheetAndEscapeStopsASave)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    HeldTools held(shell.tools);
    held.wrap(QStringLiteral("xcrun"), QStringLiteral("notarytool"));
    QQuickWindow *settings = shell.window("settings");
    ASSERT_NE(settings, nullptr);
    QMetaObject::invokeMethod(settings, "present");
    QObject *model = settings->property("view").value<QObject *>()->property("model").value<QObject *>();
    model->setProperty("selectedTab", 1);
    auto *card = settings->findChild<NotaryVerificationCardModel *>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(waitUntil([&] { return card->hasProfile(); }));
    const NotarizationConfig notarizationBefore = card->profile()->notarization;
    // Showing the tab checks the saved profile, which the keychain doesn't hold yet.
    ASSERT_TRUE(waitUntil([&] { return card->stateName() != QLatin1String("testing"); }));
    EXPECT_EQ(card->headline(), QStringLiteral("No saved credentials found"));
    EXPECT_EQ(textOf(settings, "notaryPrimaryButton"), QStringLiteral("Add Credentials…"));
    // The compact card's title and headline are bold.
    EXPECT_EQ(weightOf(settings, "notaryTitle"), QFont::Bold);
    EXPECT_EQ(weightOf(settings, "notaryHeadline"), QFont::Bold);
    shoot(settings, QStringLiteral("setup-notary-card-missing"));

    ASSERT_TRUE(click(settings, "notaryPrimaryButton"));
    ASSERT_TRUE(waitUntil([&] { return card->editor() != nullptr; }));
    NotaryCredentialsViewModel *editor = card->editor();
    // No Apple ID saved yet: the editable fields, the Team ID from the certificate's name.
    EXPECT_TRUE(editor->isEditingAccountDetails());
    EXPECT_EQ(editor->teamID(), QStringLiteral("ORBIT12345"));
    ASSERT_TRUE(typeInto(settings, "appleIDField", QStringLiteral("dev@orbitlabs.example")));
    EXPECT_EQ(symbolInside(item(settings, "notarySheetBadge")), QStringLiteral("key.fill"));
    {
        // The form in the grouped style: one section, 10 points in from the sheet's sides, whose card holds the
        // fields 12 points further in.
        LoadedShell::layOutPending(settings);
        QQuickItem *section = visibleItem(settings, "notaryFormSection");
        ASSERT_NE(section, nullptr);
        EXPECT_TRUE(QByteArray(section->metaObject()->className()).startsWith("StudioFormSection"));
        const QRectF sheet = LoadedShell::sceneRect(visibleItem(settings, "notarySheetHeader"));
        const QRectF form = LoadedShell::sceneRect(section);
        EXPECT_EQ(form.left() - sheet.left(), 10);
        EXPECT_EQ(sheet.right() - form.right(), 10);
        const QRectF field = LoadedShell::sceneRect(visibleItem(settings, "appleIDField"));
        EXPECT_EQ(field.left() - sheet.left(), 10 + 12);
        EXPECT_EQ(
            sheet.right() - LoadedShell::sceneRect(visibleItem(settings, "appSpecificPasswordField")).right(), 10 + 12);
    }
    // No Apple ID to restore: no restore button.
    EXPECT_EQ(visibleItem(settings, "restoreAppleIDButton"), nullptr);
    // The sheet's top edge, which stays where it is in every state below (410, 480 or 600 points high: the form
    // fits the sheet's own height in each).
    ASSERT_TRUE(waitUntil([&] { return sheetTop(settings, "notaryCredentialsSheet") >= 0; }));
    const qreal sheetTopEdge = sheetTop(settings, "notaryCredentialsSheet");
    EXPECT_EQ(sheetHeight(settings, "notaryCredentialsSheet"), 480);
    shoot(settings, QStringLiteral("setup-notary-sheet-editing"));

    // A password the notary tool refuses: the diagnostic box, the inputs kept.
    ASSERT_TRUE(typeInto(settings, "appSpecificPasswordField", QStringLiteral("not-an-app-password")));
    // Typed in full before the click (a slow machine may still be delivering the keys).
    ASSERT_TRUE(waitUntil([&] { return card->editor() && card->editor()->canSave(); }));
    ASSERT_TRUE(click(settings, "saveAndVerifyButton"));
    ASSERT_TRUE(waitUntil([&] { return !editor->isSaving() && editor->statusMessage().has_value(); }));
    EXPECT_TRUE(
        editor->statusMessage()->startsWith(QStringLiteral("Check your Apple ID, Team ID, and app-specific password")));
    EXPECT_EQ(editor->appSpecificPassword(), QStringLiteral("not-an-app-password"));
    // A divider right above the diagnostic box; the password edit can be undone, by a button named for it.
    LoadedShell::layOutPending(settings);
    QQuickItem *divider = visibleItem(settings, "notaryDiagnosticDivider");
    QQuickItem *diagnostic = visibleItem(settings, "notaryDiagnostic");
    ASSERT_NE(divider, nullptr);
    ASSERT_NE(diagnostic, nullptr);
    EXPECT_EQ(divider->mapToScene(QPointF(0, divider->height())).y(), diagnostic->mapToScene(QPointF()).y());
    EXPECT_EQ(divider->width(), diagnostic->width());
    QQuickItem *undo = visibleItem(settings, "undoPasswordButton");
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->property("text").toString(), QStringLiteral("Undo"));
    EXPECT_EQ(accessibleName(undo), QStringLiteral("Undo replacement password edit"));
    EXPECT_EQ(sheetTop(settings, "notaryCredentialsSheet"), sheetTopEdge);
    EXPECT_EQ(sheetHeight(settings, "notaryCredentialsSheet"), 480 + 120);
    shoot(settings, QStringLiteral("setup-notary-sheet-failure"));

    // Escape while Apple verifies: the tool is stopped, the sheet goes and nothing is saved.
    held.hold(QStringLiteral("xcrun"));
    ASSERT_TRUE(typeInto(settings, "appSpecificPasswordField", QStringLiteral("abcd-efgh-ijkl-mnop")));
    // Typed in full before the click (a slow machine may still be delivering the keys).
    ASSERT_TRUE(waitUntil([&] { return card->editor() && card->editor()->canSave(); }));
    ASSERT_TRUE(click(settings, "saveAndVerifyButton"));
    ASSERT_TRUE(waitUntil([&] { return held.isWaiting(QStringLiteral("xcrun")); }));
    EXPECT_TRUE(editor->isSaving());
    EXPECT_FALSE(item(settings, "saveAndVerifyButton")->isEnabled());
    EXPECT_TRUE(item(settings, "notaryCancelButton")->isEnabled());
    // The undo button hid as the diagnostic box closed: the password field takes its room again.
    EXPECT_EQ(visibleItem(settings, "undoPasswordButton"), nullptr);
    EXPECT_EQ(rightEdge(settings, "appSpecificPasswordField"), rightEdge(settings, "appleIDField"));
    EXPECT_EQ(sheetTop(settings, "notaryCredentialsSheet"), sheetTopEdge);
    EXPECT_EQ(sheetHeight(settings, "notaryCredentialsSheet"), 480);
    shoot(settings, QStringLiteral("setup-notary-sheet-saving"));
    QTest::keyClick(settings, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return card->editor() == nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return held.hasEnded(QStringLiteral("xcrun")); }));
    held.release(QStringLiteral("xcrun"));
    EXPECT_EQ(card->headline(), QStringLiteral("No saved credentials found"));
    EXPECT_EQ(card->profile()->notarization.keychainProfileName, notarizationBefore.keychainProfileName);
    EXPECT_EQ(card->profile()->notarization.developerTeamID, notarizationBefore.developerTeamID);
    EXPECT_TRUE(shell.app->defaults()->stringValue(QStringLiteral("apple_notary_email")).isEmpty());

    // Again, to the end: the card reads verified without a check, the profile and the Apple ID are saved.
    ASSERT_TRUE(click(settings, "notaryPrimaryButton"));
    ASSERT_TRUE(waitUntil([&] { return card->editor() != nullptr; }));
    editor = card->editor();
    EXPECT_TRUE(editor->appSpecificPassword().isEmpty());
    ASSERT_TRUE(typeInto(settings, "appleIDField", QStringLiteral(" dev@orbitlabs.example ")));
    ASSERT_TRUE(typeInto(settings, "appSpecificPasswordField", QStringLiteral("abcd-efgh-ijkl-mnop")));
    // A Team ID typed over the detected one, then restored after a refused save: the restore closes the
    // diagnostic box and hides its own button, and the field takes the button's room again.
    ASSERT_TRUE(typeInto(settings, "teamIDField", QStringLiteral("ORBIT99999")));
    shell.tools.setFailure(QStringLiteral("notarytool"), QStringLiteral("invalid-credentials"));
    ASSERT_TRUE(waitUntil([&] { return editor->canSave(); }));
    ASSERT_TRUE(click(settings, "saveAndVerifyButton"));
    ASSERT_TRUE(waitUntil([&] { return !editor->isSaving() && editor->statusMessage().has_value(); }));
    // Apple's 401: the tip under the message, with its symbol.
    ASSERT_TRUE(editor->statusMessage()->contains(QStringLiteral("401")));
    EXPECT_NE(visibleItem(settings, "diagnostic401Tip"), nullptr);
    EXPECT_EQ(drawnSymbol(visibleItem(settings, "diagnostic401TipSymbol")), QStringLiteral("info.circle.fill"));
    // The restore button is the back-turning arrow, named for what it does.
    QQuickItem *restoreTeamID = visibleItem(settings, "restoreTeamIDButton");
    EXPECT_EQ(symbolInside(restoreTeamID), QStringLiteral("arrow.uturn.backward"));
    EXPECT_TRUE(restoreTeamID->property("text").toString().isEmpty());
    EXPECT_EQ(accessibleName(restoreTeamID), QStringLiteral("Restore detected Team ID"));
    EXPECT_EQ(sheetTop(settings, "notaryCredentialsSheet"), sheetTopEdge);
    EXPECT_EQ(sheetHeight(settings, "notaryCredentialsSheet"), 480 + 120);
    shoot(settings, QStringLiteral("setup-notary-sheet-rejected"));
    ASSERT_TRUE(click(settings, "restoreTeamIDButton"));
    ASSERT_TRUE(waitUntil([&] { return !editor->statusMessage().has_value(); }));
    EXPECT_EQ(editor->teamID(), QStringLiteral("ORBIT12345"));
    EXPECT_EQ(visibleItem(settings, "restoreTeamIDButton"), nullptr);
    EXPECT_EQ(rightEdge(settings, "teamIDField"), rightEdge(settings, "appleIDField"));
    shell.tools.setFailure(QStringLiteral("notarytool"), QString());
    const qsizetype checksBefore = shell.tools.calls(QStringLiteral("xcrun")).size();
    // Typed in full before the click (a slow machine may still be delivering the keys).
    ASSERT_TRUE(waitUntil([&] { return card->editor() && card->editor()->canSave(); }));
    ASSERT_TRUE(click(settings, "saveAndVerifyButton"));
    ASSERT_TRUE(waitUntil([&] { return card->editor() == nullptr; }));
    EXPECT_EQ(card->headline(), QStringLiteral("Notarization credentials verified"));
    const ProjectProfile saved = card->profile().value();
    EXPECT_EQ(saved.notarization.keychainProfileName, QStringLiteral("JM_DBOFBHGY"));
    EXPECT_EQ(saved.notarization.developerTeamID, QStringLiteral("ORBIT12345"));
    EXPECT_EQ(shell.app->profileStore()->profiles().first().notarization.developerTeamID, QStringLiteral("ORBIT12345"));
    // Kept where the main window reads it too, trimmed.
    EXPECT_EQ(shell.app->defaults()->stringValue(QStringLiteral("apple_notary_email")),
        QStringLiteral("dev@orbitlabs.example"));
    EXPECT_EQ(shell.controller()->savedAppleID(), QStringLiteral("dev@orbitlabs.example"));
    // The password reached the notary tool on standard input only; no check ran after the save.
    const QList<MacToolsEnvironment::Call> calls = shell.tools.calls(QStringLiteral("xcrun"));
    ASSERT_EQ(calls.size(), checksBefore + 1);
    EXPECT_EQ(calls.last().standardInput, QByteArray("abcd-efgh-ijkl-mnop\n"));
    EXPECT_FALSE(calls.last().arguments.join(QLatin1Char(' ')).contains(QStringLiteral("abcd-efgh")));
    shoot(settings, QStringLiteral("setup-notary-card-verified"));

    // Opened again: the saved account as a summary, the replace-credentials wording, the password field focused.
    ASSERT_TRUE(click(settings, "notaryEditButton"));
    ASSERT_TRUE(waitUntil([&] { return card->editor() != nullptr; }));
    EXPECT_FALSE(card->editor()->isEditingAccountDetails());
    EXPECT_EQ(card->editor()->appleID(), QStringLiteral("dev@orbitlabs.example"));
    ASSERT_TRUE(waitUntil([&] { return item(settings, "appSpecificPasswordField")->hasActiveFocus(); }));
    EXPECT_NE(visibleItem(settings, "alreadyVerifiedLabel"), nullptr);
    EXPECT_EQ(drawnSymbol(visibleItem(settings, "alreadyVerifiedSymbol")), QStringLiteral("checkmark.shield"));
    EXPECT_EQ(sheetTop(settings, "notaryCredentialsSheet"), sheetTopEdge);
    EXPECT_EQ(sheetHeight(settings, "notaryCredentialsSheet"), 410);
    shoot(settings, QStringLiteral("setup-notary-sheet-summary"));

    // A replacement password Apple refuses, typed under the summary: the diagnostic box (the 401 tip in it) under the
    // form, the sheet 120 points taller and everything drawn on it; a new save closes the box until its outcome.
    shell.tools.setFailure(QStringLiteral("notarytool"), QStringLiteral("invalid-credentials"));
    ASSERT_TRUE(typeInto(settings, "appSpecificPasswordField", QStringLiteral("wxyz-wxyz-wxyz-wxyz")));
    ASSERT_TRUE(waitUntil([&] { return card->editor() && card->editor()->canSave(); }));
    ASSERT_TRUE(click(settings, "saveAndVerifyButton"));
    ASSERT_TRUE(waitUntil([&] { return !card->editor()->isSaving() && card->editor()->statusMessage().has_value(); }));
    EXPECT_FALSE(card->editor()->isEditingAccountDetails());
    EXPECT_NE(visibleItem(settings, "diagnostic401Tip"), nullptr);
    EXPECT_EQ(sheetTop(settings, "notaryCredentialsSheet"), sheetTopEdge);
    EXPECT_EQ(sheetHeight(settings, "notaryCredentialsSheet"), 410 + 120);
    expectNotarySheetHoldsItsContent(settings);
    shoot(settings, QStringLiteral("setup-notary-sheet-summary-rejected"));
    held.hold(QStringLiteral("xcrun"));
    ASSERT_TRUE(click(settings, "saveAndVerifyButton"));
    ASSERT_TRUE(waitUntil([&] { return held.isWaiting(QStringLiteral("xcrun")); }));
    EXPECT_EQ(visibleItem(settings, "notaryDiagnostic"), nullptr);
    EXPECT_EQ(sheetHeight(settings, "notaryCredentialsSheet"), 410);
    expectNotarySheetHoldsItsContent(settings);
    held.release(QStringLiteral("xcrun"));
    ASSERT_TRUE(waitUntil([&] { return !card->editor()->isSaving() && card->editor()->statusMessage().has_value(); }));
    EXPECT_EQ(sheetHeight(settings, "notaryCredentialsSheet"), 410 + 120);
    shell.tools.setFailure(QStringLiteral("notarytool"), QString());
    // Opened anew: the summary without a box.
    QTest::keyClick(settings, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return card->editor() == nullptr; }));
    ASSERT_TRUE(click(settings, "notaryEditButton"));
    ASSERT_TRUE(waitUntil([&] { return card->editor() != nullptr; }));
    EXPECT_EQ(sheetHeight(settings, "notaryCredentialsSheet"), 410);

    // The account's fields on demand: a changed Apple ID can be put back by its restore button.
    ASSERT_TRUE(click(settings, "editAccountDetailsButton"));
    ASSERT_TRUE(typeInto(settings, "appleIDField", QStringLiteral("other@orbitlabs.example")));
    // The fields take the summary's place, each below the one before, as the sheet grows.
    LoadedShell::layOutPending(settings);
    const auto edge = [&](const char *name, bool bottom) {
        QQuickItem *field = visibleItem(settings, name);
        return field ? field->mapToScene(QPointF(0, bottom ? field->height() : 0)).y() : -1;
    };
    EXPECT_LT(edge("appleIDField", true), edge("teamIDField", false));
    EXPECT_LT(edge("teamIDField", true), edge("appSpecificPasswordField", false));
    QQuickItem *restoreAppleID = visibleItem(settings, "restoreAppleIDButton");
    ASSERT_NE(restoreAppleID, nullptr);
    EXPECT_EQ(symbolInside(restoreAppleID), QStringLiteral("arrow.uturn.backward"));
    EXPECT_TRUE(restoreAppleID->property("text").toString().isEmpty());
    EXPECT_EQ(accessibleName(restoreAppleID), QStringLiteral("Restore saved Apple ID"));
    EXPECT_EQ(sheetTop(settings, "notaryCredentialsSheet"), sheetTopEdge);
    EXPECT_EQ(sheetHeight(settings, "notaryCredentialsSheet"), 480);
    shoot(settings, QStringLiteral("setup-notary-sheet-restore"));
    ASSERT_TRUE(click(settings, "restoreAppleIDButton"));
    EXPECT_TRUE(waitUntil([&] { return card->editor()->appleID() == QLatin1String("dev@orbitlabs.example"); }));
    EXPECT_EQ(visibleItem(settings, "restoreAppleIDButton"), nullptr);
    QTest::keyClick(settings, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return card->editor() == nullptr; }));
    EXPECT_EQ(card->headline(), QStringLiteral("Notarization credentials verified"));

    // The card's other states: a check running, never checked, and credentials Apple rejects.
    held.hold(QStringLiteral("xcrun"));
    ASSERT_TRUE(click(settings, "notaryVerifyAgainButton"));
    ASSERT_TRUE(waitUntil([&] { return held.isWaiting(QStringLiteral("xcrun")); }));
    EXPECT_EQ(card->headline(), QStringLiteral("Verifying with Apple…"));
    EXPECT_FALSE(item(settings, "notaryPrimaryButton")->isEnabled());
    shoot(settings, QStringLiteral("setup-notary-card-testing"), {QStringLiteral("notary check")});
    held.release(QStringLiteral("xcrun"));
    ASSERT_TRUE(waitUntil([&] { return card->stateName() == QLatin1String("success"); }));

    card->signing()->resetNotaryTest();
    ASSERT_TRUE(waitUntil([&] { return visibleItem(settings, "notaryPrimaryButton") != nullptr; }));
    EXPECT_EQ(card->headline(), QStringLiteral("Credentials not verified"));
    shoot(settings, QStringLiteral("setup-notary-card-idle"));

    shell.tools.setFailure(QStringLiteral("notarytool"), QStringLiteral("invalid-credentials"));
    ASSERT_TRUE(click(settings, "notaryPrimaryButton"));
    ASSERT_TRUE(waitUntil([&] { return card->stateName() == QLatin1String("failure"); }));
    EXPECT_EQ(card->headline(), QStringLiteral("Apple rejected the credentials"));
    EXPECT_EQ(textOf(settings, "notaryPrimaryButton"), QStringLiteral("Update Credentials…"));
    // "Technical details" opens as every disclosure of the program does: its chevron points right while closed and
    // turns down when opened (at once here, with motion reduced).
    shell.setReduceMotion(true);
    QQuickItem *chevron = visibleItem(settings, "technicalDetailsChevron");
    EXPECT_EQ(drawnSymbol(chevron), QStringLiteral("chevron.right"));
    ASSERT_NE(chevron, nullptr);
    EXPECT_EQ(chevron->rotation(), 0);
    EXPECT_EQ(textOf(settings, "technicalDetailsToggle"), QStringLiteral("Technical details"));
    EXPECT_EQ(visibleItem(settings, "technicalDetails"), nullptr);
    shoot(settings, QStringLiteral("setup-notary-card-rejected-collapsed"));
    ASSERT_TRUE(click(settings, "technicalDetailsToggle"));
    ASSERT_NE(visibleItem(settings, "technicalDetails"), nullptr);
    EXPECT_EQ(chevron->rotation(), 90);
    shoot(settings, QStringLiteral("setup-notary-card-rejected"));
}

// Inside the onboarding preview the credentials sheet opens from the signing step and takes typing, but neither
// of its buttons does anything: no tool runs, no guide opens and nothing is stored. The main window's content is
// marked as the preview, as the preview's host marks it.
TEST_P(SetupSheets, ThePreviewsCredentialsSheetRunsNothingAndStoresNothing)
{
    LoadedShell shell(true, [](LoadedShell &loading) { loading.orbit.notarization.enabled = true; });
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    // The window checked the app's credentials when it loaded it; that check is over before the step shows.
    SigningViewModel *signing = shell.controller()->viewModel()->signingVM();
    ASSERT_TRUE(waitUntil([&] { return signing->notaryVerdict(shell.orbit).kind == NotaryVerdict::Kind::notSetUp; }));
    const qsizetype checksBefore = shell.tools.calls(QStringLiteral("xcrun")).size();
    QQuickWindow *window = shell.window("mainWindow");
    ASSERT_TRUE(shell.activate(window));
    window->resize(1300, 1400);
    QObject *studio = window->property("studio").value<QObject *>();
    auto *marks = qobject_cast<OnboardingEnvironment *>(qmlAttachedPropertiesObject<OnboardingEnvironment>(studio));
    ASSERT_NE(marks, nullptr);
    marks->setOnboardingPreview(true);
    shell.controller()->router()->go(StudioStep::codeSigning);

    // The step checked the saved credentials when it came into view (the keychain holds none); only the sheet's
    // own doings count below.
    NotaryVerificationCardModel *card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        card = window->findChild<NotaryVerificationCardModel *>();
        return card && card->hasProfile() && card->stateName() == QLatin1String("failure")
            && shell.tools.calls(QStringLiteral("xcrun")).size() > checksBefore;
    }));
    ASSERT_TRUE(card->isPreview());
    const QList<ProjectProfile> profilesBefore = shell.app->profileStore()->profiles();
    const QByteArray fileBefore = readFile(shell.home.filePath(QStringLiteral(".vellport/profiles.json")));
    shell.tools.clearCalls();

    // The button that opens the sheet in the card's state ("Add Credentials…" or "Edit Credentials…").
    const char *opener = card->isSuccess()             ? "notaryEditButton"
        : card->primaryTitle().endsWith(QChar(0x2026)) ? "notaryPrimaryButton"
                                                       : "notarySecondaryButton";
    ASSERT_TRUE(click(window, opener));
    ASSERT_TRUE(waitUntil([&] { return card->editor() != nullptr; }));
    NotaryCredentialsViewModel *editor = card->editor();
    ASSERT_TRUE(typeInto(window, "appleIDField", QStringLiteral("dev@orbitlabs.example")));
    ASSERT_TRUE(typeInto(window, "appSpecificPasswordField", QStringLiteral("abcd-efgh-ijkl-mnop")));
    ASSERT_TRUE(waitUntil([&] { return editor->canSave(); }));
    // Both buttons are drawn disabled; pressed anyway, they do nothing.
    EXPECT_FALSE(item(window, "saveAndVerifyButton")->isEnabled());
    EXPECT_FALSE(item(window, "passwordGuideButton")->isEnabled());
    ASSERT_TRUE(click(window, "saveAndVerifyButton"));
    ASSERT_TRUE(click(window, "passwordGuideButton"));
    EXPECT_FALSE(editor->isSaving());
    EXPECT_FALSE(editor->hasSaveTask());
    shoot(window, QStringLiteral("setup-notary-sheet-preview"));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return card->editor() == nullptr; }));

    drainWork();
    EXPECT_TRUE(shell.tools.calls(QStringLiteral("xcrun")).isEmpty());
    QQuickWindow *guide = shell.app->guides()->appPassword().panel();
    EXPECT_TRUE(!guide || !guide->isVisible());
    EXPECT_EQ(shell.app->profileStore()->profiles(), profilesBefore);
    EXPECT_EQ(readFile(shell.home.filePath(QStringLiteral(".vellport/profiles.json"))), fileBefore);
    EXPECT_TRUE(shell.app->defaults()->stringValue(QStringLiteral("apple_notary_email")).isEmpty());
}

TEST_P(SetupSheets, TheRepositorySheetFollowsTheGitHubCLIAndRefusesToCloseWhileCreating)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    HeldTools held(shell.tools);
    held.wrap(QStringLiteral("gh"), QStringLiteral("api user -q"));
    // Pushes of the stand-in service land in its own repositories.
    const QString gitConfig = shell.home.filePath(QStringLiteral("gitconfig"));
    writeFile(gitConfig,
        "[user]\n\tname = Orbit Labs\n\temail = dev@orbitlabs.example\n[url \""
            + QDir(shell.tools.stateDirectory()).filePath(QStringLiteral("gh/repos")).toUtf8()
            + "/\"]\n\tinsteadOf = https://github.com/\n");
    shell.tools.setVariable("GIT_CONFIG_GLOBAL", gitConfig.toUtf8());
    QQuickWindow *window = shell.window("mainWindow");
    StudioInspectorController *controller = shell.controller();

    // Opened while the tool's account check runs, then logged out.
    held.hold(QStringLiteral("gh"));
    controller->setShowingCreateRepoSheet(true);
    ASSERT_TRUE(waitUntil([&] { return held.isWaiting(QStringLiteral("gh")); }));
    ASSERT_TRUE(waitUntil([&] { return visibleItem(window, "ghChecking") != nullptr; }));
    // The form fits: no scroll thumb over it, also not for a moment after the sheet opened (its layout reads as
    // taller than its room while it opens).
    {
        QQuickItem *scrollBar = item(window, "repoFormScrollBar");
        ASSERT_NE(scrollBar, nullptr);
        auto *thumb = scrollBar->property("contentItem").value<QQuickItem *>();
        ASSERT_NE(thumb, nullptr);
        EXPECT_EQ(thumb->opacity(), 0);
    }
    EXPECT_EQ(textOf(window, "repoNameField"), QStringLiteral("orbit-website"));
    EXPECT_FALSE(item(window, "confirmCreateButton")->isEnabled());
    EXPECT_EQ(drawnSymbol(visibleItem(window, "repoSheetSymbol")), QStringLiteral("globe.badge.chevron.backward"));
    {
        // The confirm button's label stands 8 points further in than the button's own padding, on both sides (up to
        // the point the label's whole-point place leaves of its text's width).
        LoadedShell::layOutPending(window);
        QQuickItem *confirm = item(window, "confirmCreateButton");
        EXPECT_NEAR(LoadedShell::labelInset(confirm).x(), 11 + 8, 0.5);
        EXPECT_NEAR(LoadedShell::sceneRect(confirm).right()
                - LoadedShell::sceneRect(LoadedShell::labelPart(confirm, true)).right(),
            11 + 8, 1);
    }
    EXPECT_EQ(visibleItem(window, "repoSheetSymbol")->property("size").toReal(), 17);
    // A fixed frame of 520 by 570 hanging just below the toolbar, which stays where it is in every state below: the
    // form scrolls instead of the sheet growing.
    const QRectF frame = repositorySheetFrame(window);
    EXPECT_EQ(frame.size(), QSizeF(520, 570));
    auto *toolbar = window->property("header").value<QQuickItem *>();
    ASSERT_NE(toolbar, nullptr);
    const qreal toolbarBottom = toolbar->mapToScene(QPointF(0, toolbar->height())).y();
    EXPECT_GE(frame.top(), toolbarBottom);
    EXPECT_LE(frame.top(), toolbarBottom + 10);
    const auto keepsItsFrame = [&] { return repositorySheetFrame(window) == frame; };
    shoot(window, QStringLiteral("setup-repo-sheet-checking"));
    held.release(QStringLiteral("gh"));
    ASSERT_TRUE(waitUntil([&] { return visibleItem(window, "ghProblemTitle") != nullptr; }));
    EXPECT_EQ(textOf(window, "ghProblemTitle"), QStringLiteral("GitHub CLI (gh) is not authenticated"));
    EXPECT_EQ(drawnSymbol(visibleItem(window, "ghProblemSymbol")),
        QStringLiteral("person.crop.circle.badge.exclamationmark"));
    EXPECT_EQ(symbolInside(item(window, "ghTerminalLogin")), QStringLiteral("safari"));
    EXPECT_EQ(visibleItem(window, "ownerSection"), nullptr);
    EXPECT_TRUE(textOf(window, "remoteURLLine").endsWith(QStringLiteral("/owner/orbit-website")));
    EXPECT_FALSE(item(window, "confirmCreateButton")->isEnabled());
    EXPECT_EQ(weightOf(window, "repoNameLabel"), QFont::Bold);
    EXPECT_TRUE(keepsItsFrame());
    // "Check Again" is a mini button, 16 points high, beside the small "Copy Command".
    LoadedShell::layOutPending(window);
    EXPECT_EQ(visibleItem(window, "ghCheckAgain")->height(), 16);
    EXPECT_EQ(visibleItem(window, "ghCopyCommand")->height(), 20);
    // The token form opens over 0.2 seconds, eased in and out; with motion reduced it closes and opens at once.
    QQuickItem *tokenForm = item(window, "ghTokenFormReveal");
    ASSERT_NE(tokenForm, nullptr);
    shell.setReduceMotion(false); // the shots above reduce motion so that they settle
    ASSERT_TRUE(click(window, "ghTokenToggle"));
    EXPECT_LT(tokenForm->property("openness").toReal(), 1);
    EXPECT_LT(tokenForm->implicitHeight(), item(window, "ghTokenForm")->implicitHeight());
    ASSERT_TRUE(waitUntil([&] { return tokenForm->property("openness").toReal() == 1; }));
    EXPECT_EQ(tokenForm->implicitHeight(), item(window, "ghTokenForm")->implicitHeight());
    shell.setReduceMotion(true);
    ASSERT_TRUE(click(window, "ghTokenToggle"));
    EXPECT_EQ(visibleItem(window, "ghTokenForm"), nullptr);
    ASSERT_TRUE(click(window, "ghTokenToggle"));
    EXPECT_EQ(tokenForm->property("openness").toReal(), 1);
    ASSERT_NE(visibleItem(window, "ghTokenForm"), nullptr);
    EXPECT_TRUE(keepsItsFrame());
    // The form scrolls to the destination below the token form, and back.
    EXPECT_FALSE(showsWholeInRepositoryForm(window, "localPathBox"));
    EXPECT_TRUE(scrollFormToShow(window, "localPathBox"));
    EXPECT_TRUE(scrollFormToShow(window, "ghTokenForm"));
    scrollFormToShow(window);
    shoot(window, QStringLiteral("setup-repo-sheet-not-authenticated"));

    // Logged in with a token: "Connect" turns a small spinner while the tool tries it, then the status check finds
    // the account and its organisation.
    writeFile(QDir(shell.tools.stateDirectory()).filePath(QStringLiteral("gh/account.json")),
        QJsonDocument(QJsonObject {{QStringLiteral("orgs"), QJsonArray {QStringLiteral("orbit-labs")}}}).toJson());
    ASSERT_TRUE(typeInto(window, "ghTokenField", QStringLiteral("ghp_orbit")));
    ASSERT_TRUE(waitUntil([&] { return item(window, "ghConnectToken")->isEnabled(); }));
    held.wrap(QStringLiteral("gh"), QStringLiteral("auth login --with-token"));
    held.hold(QStringLiteral("gh"));
    ASSERT_TRUE(click(window, "ghConnectToken"));
    ASSERT_TRUE(waitUntil([&] { return held.isWaiting(QStringLiteral("gh")); }));
    QQuickItem *connect = item(window, "ghConnectToken");
    EXPECT_TRUE(connect->property("busy").toBool());
    EXPECT_TRUE(connect->property("text").toString().isEmpty());
    EXPECT_FALSE(connect->isEnabled());
    EXPECT_TRUE(keepsItsFrame());
    shoot(window, QStringLiteral("setup-repo-sheet-connecting"));
    held.release(QStringLiteral("gh"));
    ASSERT_TRUE(waitUntil([&] { return visibleItem(window, "ghConnected") != nullptr; }));
    EXPECT_TRUE(keepsItsFrame());
    EXPECT_NE(visibleItem(window, "ownerSection"), nullptr);
    EXPECT_TRUE(textOf(window, "remoteURLLine").endsWith(QStringLiteral("/octo/orbit-website")));
    // The owner menu, in this order: the account, a divider, the organisation, a divider, a typed organisation.
    EXPECT_EQ(textOf(window, "ownerMenu"), QStringLiteral("octo (Personal)"));
    ASSERT_TRUE(click(window, "ownerMenu"));
    ASSERT_TRUE(waitUntil([&] { return visibleItem(window, "ownerOrganization") != nullptr; }));
    EXPECT_EQ(textOf(window, "ownerOrganization"), QStringLiteral("orbit-labs (Organization)"));
    LoadedShell::layOutPending(window);
    const auto top = [&](const char *name) { return visibleItem(window, name)->mapToScene(QPointF()).y(); };
    EXPECT_LT(top("ownerPersonal"), top("ownerOrganization"));
    EXPECT_LT(top("ownerOrganization"), top("ownerCustom"));
    shoot(window, QStringLiteral("setup-repo-sheet-owner-menu"));
    ASSERT_TRUE(click(window, "ownerOrganization"));
    ASSERT_TRUE(waitUntil([&] { return textOf(window, "ownerMenu") == QLatin1String("orbit-labs (Organization)"); }));
    EXPECT_TRUE(textOf(window, "remoteURLLine").endsWith(QStringLiteral("/orbit-labs/orbit-website")));
    // A typed organisation: its field beside the organisation symbol.
    ASSERT_TRUE(click(window, "ownerMenu"));
    ASSERT_TRUE(click(window, "ownerCustom"));
    ASSERT_TRUE(typeInto(window, "customOrgField", QStringLiteral("orbit-team")));
    EXPECT_EQ(drawnSymbol(visibleItem(window, "customOrgSymbol")), QStringLiteral("building.2"));
    EXPECT_TRUE(textOf(window, "remoteURLLine").endsWith(QStringLiteral("/orbit-team/orbit-website")));
    shoot(window, QStringLiteral("setup-repo-sheet-custom-owner"));
    ASSERT_TRUE(click(window, "ownerMenu"));
    ASSERT_TRUE(click(window, "ownerPersonal"));
    ASSERT_TRUE(waitUntil([&] { return textOf(window, "ownerMenu") == QLatin1String("octo (Personal)"); }));
    ASSERT_TRUE(typeInto(window, "repoNameField", QStringLiteral("Orbit Site!")));
    EXPECT_EQ(textOf(window, "repoNameField"), QStringLiteral("orbit-site"));
    EXPECT_TRUE(textOf(window, "remoteURLLine").endsWith(QStringLiteral("/octo/orbit-site")));
    // The sheet's symbols; the visibility cards mark the chosen one with a check and the other with an empty
    // circle, and neither card's title moves when the choice does.
    EXPECT_EQ(drawnSymbol(visibleItem(window, "localPathSymbol")), QStringLiteral("folder"));
    EXPECT_EQ(item(window, "linkFolderButton")->property("symbol").toString(), QStringLiteral("folder"));
    QQuickItem *publicCard = visibleItem(window, "publicOption");
    QQuickItem *privateCard = visibleItem(window, "privateOption");
    EXPECT_EQ(drawnSymbol(within(publicCard, "optionSymbol")), QStringLiteral("globe"));
    EXPECT_EQ(drawnSymbol(within(privateCard, "optionSymbol")), QStringLiteral("lock.fill"));
    const auto titlePlace = [&](QQuickItem *card) {
        LoadedShell::layOutPending(window);
        QQuickItem *title = within(card, "optionTitle");
        return title ? title->mapToScene(QPointF()) : QPointF(-1, -1);
    };
    const QPointF publicTitle = titlePlace(publicCard);
    const QPointF privateTitle = titlePlace(privateCard);
    EXPECT_EQ(drawnSymbol(within(publicCard, "optionMark")), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(drawnSymbol(within(privateCard, "optionMark")), QStringLiteral("circle"));
    ASSERT_TRUE(click(window, "privateOption"));
    EXPECT_EQ(drawnSymbol(within(publicCard, "optionMark")), QStringLiteral("circle"));
    EXPECT_EQ(drawnSymbol(within(privateCard, "optionMark")), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(titlePlace(publicCard), publicTitle);
    EXPECT_EQ(titlePlace(privateCard), privateTitle);
    EXPECT_NE(visibleItem(window, "privatePlanNote"), nullptr);
    EXPECT_TRUE(item(window, "confirmCreateButton")->isEnabled());
    EXPECT_EQ(weightOf(window, "optionTitle"), QFont::Bold);
    EXPECT_TRUE(keepsItsFrame());
    shoot(window, QStringLiteral("setup-repo-sheet-authenticated"));

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !controller->showingCreateRepoSheet(); }));

    // Shown again: a fresh model with the app's default name.
    controller->setShowingCreateRepoSheet(true);
    ASSERT_TRUE(waitUntil([&] { return visibleItem(window, "ghConnected") != nullptr; }));
    EXPECT_EQ(textOf(window, "repoNameField"), QStringLiteral("orbit-website"));
    EXPECT_EQ(visibleItem(window, "privatePlanNote"), nullptr);

    // The service refuses: the error box, until the name changes. The form scrolls by itself to show the whole box
    // above the footer.
    shell.tools.setFailure(QStringLiteral("gh"), QStringLiteral("create"));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return visibleItem(window, "creationErrorBox") != nullptr; }));
    EXPECT_EQ(drawnSymbol(visibleItem(window, "creationErrorSymbol")), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_TRUE(controller->showingCreateRepoSheet());
    EXPECT_TRUE(keepsItsFrame());
    EXPECT_TRUE(waitUntil([&] { return showsWholeAboveRepositoryFooter(window, "creationErrorBox"); }));
    EXPECT_EQ(weightOf(window, "creationErrorTitle"), QFont::Bold);
    // The recovery hint stands 2 points further from the message than the box's spacing.
    QQuickItem *message = visibleItem(window, "creationErrorMessage");
    QQuickItem *hint = visibleItem(window, "creationErrorHint");
    ASSERT_NE(message, nullptr);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->mapToScene(QPointF()).y() - message->mapToScene(QPointF(0, message->height())).y(), 6 + 2);
    shoot(window, QStringLiteral("setup-repo-sheet-error"));
    // With the private-plan note too, in the lowest window the sheet keeps inside it and the form scrolls to the
    // error's end.
    ASSERT_TRUE(scrollFormToShow(window, "privateOption"));
    ASSERT_TRUE(click(window, "privateOption"));
    const QSize fullSize = window->size();
    window->resize(fullSize.width(), window->minimumHeight());
    ASSERT_TRUE(waitUntil([&] { return window->contentItem()->height() == window->minimumHeight(); }));
    EXPECT_FALSE(showsWholeInRepositoryForm(window, "creationErrorBox"));
    QQuickItem *scroller = visibleItem(window, "repoFormScroller");
    ASSERT_NE(scroller, nullptr);
    auto *scrollBar
        = QQmlProperty::read(scroller, QStringLiteral("ScrollBar.vertical"), qmlContext(scroller)).value<QObject *>();
    ASSERT_NE(scrollBar, nullptr);
    // The scroll bar dragged to its end (its steps would flash it, still fading in the pictures after this one).
    scrollBar->setProperty("position", 1.0 - scrollBar->property("size").toReal());
    EXPECT_TRUE(showsWholeInRepositoryForm(window, "creationErrorBox"));
    scrollBar->setProperty("position", 0.0);
    window->resize(fullSize);
    ASSERT_TRUE(waitUntil([&] { return window->contentItem()->height() == fullSize.height(); }));
    EXPECT_TRUE(keepsItsFrame());
    ASSERT_TRUE(click(window, "publicOption"));
    ASSERT_TRUE(typeInto(window, "repoNameField", QStringLiteral("orbit-site")));
    EXPECT_EQ(visibleItem(window, "creationErrorBox"), nullptr);
    shell.tools.setFailure(QStringLiteral("gh"), QString());

    // Created: Escape and Cancel refuse while it runs; the app then records the folder as its website.
    held.wrap(QStringLiteral("gh"), QStringLiteral("repo create"));
    held.hold(QStringLiteral("gh"));
    ASSERT_TRUE(click(window, "confirmCreateButton"));
    ASSERT_TRUE(waitUntil([&] { return held.isWaiting(QStringLiteral("gh")); }));
    ASSERT_NE(visibleItem(window, "creatingBox"), nullptr);
    EXPECT_FALSE(item(window, "repoCancelButton")->isEnabled());
    EXPECT_FALSE(item(window, "linkFolderButton")->isEnabled());
    // The confirm button turns its spinner in the place of its symbol.
    EXPECT_EQ(textOf(window, "confirmCreateButton"), QStringLiteral("Creating…"));
    EXPECT_TRUE(item(window, "confirmCreateButton")->property("busy").toBool());
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(controller->showingCreateRepoSheet());
    EXPECT_TRUE(keepsItsFrame());
    EXPECT_TRUE(scrollFormToShow(window, "creatingBox"));
    shoot(window, QStringLiteral("setup-repo-sheet-creating"));
    held.release(QStringLiteral("gh"));
    ASSERT_TRUE(waitUntil([&] { return !controller->showingCreateRepoSheet(); }));
    const QString folder = shell.home.filePath(QStringLiteral("Desktop/Vellport/Orbit/website"));
    ASSERT_TRUE(
        waitUntil([&] { return shell.app->profileStore()->profiles().first().webDeploy.websiteRepoPath == folder; }));
    const ProjectProfile orbit = shell.app->profileStore()->profiles().first();
    EXPECT_TRUE(orbit.webDeploy.gitCommitAndPush);
    EXPECT_EQ(orbit.sparkle.appcastPath, folder + QStringLiteral("/downloads/appcast.xml"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/index.html")));

    // Not installed. Shown again, the form starts at its top.
    controller->setShowingCreateRepoSheet(true);
    ASSERT_TRUE(waitUntil([&] { return visibleItem(window, "ghConnected") != nullptr; }));
    EXPECT_EQ(repositoryFormContent(window)->property("contentY").toReal(), 0);
    shell.tools.setFailure(QStringLiteral("gh"), QStringLiteral("version"));
    ASSERT_TRUE(click(window, "ghRefresh"));
    ASSERT_TRUE(waitUntil([&] { return visibleItem(window, "ghDownloadInstaller") != nullptr; }));
    QQuickItem *download = item(window, "ghDownloadInstaller");
    EXPECT_EQ(symbolInside(download), QStringLiteral("arrow.down.circle.fill"));
    EXPECT_TRUE(keepsItsFrame());
    // While the package downloads, a small spinner in the symbol's place. (This system has no package to download,
    // so the download ends at once; the state it runs in is set here.)
    auto *repoModel = window->findChild<CreateWebsiteRepoSheetModel *>();
    ASSERT_NE(repoModel, nullptr);
    repoModel->vm()->setIsDownloadingPkg(true);
    EXPECT_TRUE(download->property("busy").toBool());
    EXPECT_EQ(symbolInside(download), QStringLiteral("<not shown>"));
    EXPECT_EQ(textOf(window, "ghDownloadInstaller"), QStringLiteral("Downloading Installer…"));
    EXPECT_FALSE(download->isEnabled());
    shoot(window, QStringLiteral("setup-repo-sheet-downloading"));
    repoModel->vm()->setIsDownloadingPkg(false);
    // No installer package on this system: the installer's own sentence, with the releases page beside it.
    ASSERT_TRUE(click(window, "ghDownloadInstaller"));
    ASSERT_TRUE(waitUntil([&] { return visibleItem(window, "ghDownloadError") != nullptr; }));
    EXPECT_TRUE(keepsItsFrame());
    EXPECT_TRUE(scrollFormToShow(window, "localPathBox"));
    shoot(window, QStringLiteral("setup-repo-sheet-not-installed"));
    // Installed: "Check Again" finds it, and the account.
    shell.tools.setFailure(QStringLiteral("gh"), QString());
    EXPECT_TRUE(scrollFormToShow(window, "ghCheckAgain"));
    ASSERT_TRUE(click(window, "ghCheckAgain"));
    ASSERT_TRUE(waitUntil([&] { return visibleItem(window, "ghConnected") != nullptr; }));
    ASSERT_TRUE(click(window, "repoCancelButton"));
    EXPECT_TRUE(waitUntil([&] { return !controller->showingCreateRepoSheet(); }));
}

INSTANTIATE_TEST_SUITE_P(Appearances, SetupSheets, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });

} // namespace
