// The Build Setup, Signing & Notarization and disk-image screens driven through the real main window with mouse
// clicks and drops, over a real git checkout of the sample app and the stand-in keychain and notary tool, and on
// from the disk image to the version and notes.

#include "DMGBackgroundDropViewModel.h"
#include "DMGCanvasStudioModel.h"
#include "GitSandbox.h"
#include "LoadedShell.h"
#include "StudioProfileLookup.h"
#include "onboarding/OnboardingProgressStore.h"

#include <QFont>
#include <QMimeData>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kSampleStudio = QStringLiteral("Developer ID Application: Sample Studio (AB12CD34EF)");

// The main window as a user meets it: items found by their object name or text among those shown, brought into
// view and clicked, and files dropped on them.
struct MainWindowDriver
{
    QQuickWindow *window;

    QList<QQuickItem *> shownItems() const
    {
        QList<QQuickItem *> items {window->contentItem()};
        for (qsizetype index = 0; index < items.size(); ++index)
            items.append(items.at(index)->childItems());
        items.removeIf([](QQuickItem *item) { return !item->isVisible(); });
        return items;
    }
    QQuickItem *find(const std::function<bool(QQuickItem *)> &matches, int guardMs = kHangGuardMs) const
    {
        QQuickItem *found = nullptr;
        waitUntil(
            [&] {
                for (QQuickItem *item : shownItems()) {
                    if (matches(item) && item->width() > 0 && item->height() > 0) {
                        found = item;
                        return true;
                    }
                }
                return false;
            },
            guardMs);
        return found;
    }
    QQuickItem *named(const QString &name) const
    {
        return find([&](QQuickItem *item) { return item->objectName() == name; });
    }
    QQuickItem *withText(const QString &text) const
    {
        return find([&](QQuickItem *item) { return item->property("text").toString() == text; });
    }
    // Scrolls the canvas (or a list) so the item is in the middle of what it shows.
    void bringIntoView(QQuickItem *item) const
    {
        for (QQuickItem *ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
            if (!ancestor->inherits("QQuickFlickable"))
                continue;
            auto *content = ancestor->property("contentItem").value<QQuickItem *>();
            const double top = item->mapToItem(content, QPointF(0, 0)).y();
            const double most = std::max(0.0, ancestor->property("contentHeight").toDouble() - ancestor->height());
            ancestor->setProperty("contentY", std::clamp(top - (ancestor->height() - item->height()) / 2, 0.0, most));
        }
        QCoreApplication::processEvents();
    }
    QPoint centre(QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void click(QQuickItem *item) const
    {
        ASSERT_NE(item, nullptr);
        // Scrolled to where the item will be, and pressed there.
        LoadedShell::layOutPending(window);
        bringIntoView(item);
        LoadedShell::layOutPending(window);
        QTest::mouseClick(window, Qt::LeftButton, {}, centre(item));
        QCoreApplication::processEvents();
    }
    // Opens a menu and picks the row with that text.
    void choose(const QString &menu, const QString &row) const
    {
        click(named(menu));
        click(withText(row));
    }
    // A drag of the files over the item, held there (`data` must outlive the drag).
    void hover(QQuickItem *item, QMimeData &data, const QList<QUrl> &urls) const
    {
        ASSERT_NE(item, nullptr);
        bringIntoView(item);
        data.setUrls(urls);
        const QPoint at = centre(item);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QCoreApplication::processEvents();
    }
    // The drag taken away again.
    void leave() const
    {
        QDragLeaveEvent left;
        QCoreApplication::sendEvent(window, &left);
        QCoreApplication::processEvents();
    }
    // A drag of the files onto the item, released there.
    void drop(QQuickItem *item, const QList<QUrl> &urls) const
    {
        QMimeData data;
        hover(item, data, urls);
        QDropEvent dropped(centre(item), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &dropped);
        QCoreApplication::processEvents();
    }
    // The shown texts among these.
    QStringList shownOf(const QStringList &texts) const
    {
        QStringList shown;
        for (QQuickItem *item : shownItems()) {
            const QString text = item->property("text").toString();
            if (texts.contains(text) && item->width() > 0)
                shown.append(text);
        }
        return shown;
    }
};

// A continue button's label: the "arrow.right" symbol before the text in the button's own font, or (`textFirst`)
// after it in the headline font, 6 points apart either way.
void expectContinueLabel(QQuickItem *button, bool textFirst)
{
    ASSERT_NE(button, nullptr);
    SCOPED_TRACE(button->property("text").toString().toStdString());
    LoadedShell::layOutPending(button->window());
    QQuickItem *symbol = LoadedShell::labelPart(button, false);
    QQuickItem *text = LoadedShell::labelPart(button, true);
    ASSERT_TRUE(symbol && text);
    EXPECT_EQ(symbol->property("name").toString(), QStringLiteral("arrow.right"));
    const QRectF first = LoadedShell::sceneRect(textFirst ? text : symbol);
    const QRectF second = LoadedShell::sceneRect(textFirst ? symbol : text);
    EXPECT_NEAR(second.left() - first.right(), 6, 0.5);
    const QFont font = text->property("font").value<QFont>();
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_EQ(font.weight(), textFirst ? QFont::DemiBold : QFont::Medium);
}

// Waits until the notary check running now has answered, whatever it answered: false only when it never does.
bool notaryCheckEnded(const SigningViewModel &signing)
{
    return waitUntil([&] { return !signing.notaryTestStatus().isTesting(); });
}

QImage samplePicture()
{
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(QColor(250, 180, 120));
    return image;
}

TEST(StepScreensWalkThrough, BuildSigningAndDiskImageThroughTheMainWindow)
{
    QmlWarningTrap qmlWarnings;
    GitSandbox git;
    QString developCommit;
    QString folder;
    LoadedShell shell(true, [&](LoadedShell &loaded) {
        // The sample app's checkout: on "develop" with an uncommitted file, and "main".
        folder = loaded.home.filePath(QStringLiteral("Projects/Orbit"));
        git.git(folder, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        git.commit(folder, QStringLiteral("First"));
        git.git(folder,
            {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("develop")});
        developCommit = git.commit(folder, QStringLiteral("Develop work"));
        git.writeFile(folder + QStringLiteral("/Sources/Draft.swift"), "// not committed yet\n");
        loaded.endOnboardingGuide();
        loaded.orbit.notarization.enabled = true;
        loaded.orbit.notarization.developerTeamID = QStringLiteral("ORBIT12345");
        // An empty keychain, and a notary tool that answers only when the test says so, counting its runs.
        loaded.signing.identities({});
        loaded.signing.xcrun(
            QStringLiteral("echo run >> '%1'; touch '%2'; while [ ! -e '%3' ]; do sleep 0.02; done; exit 0")
                .arg(loaded.signing.scripts.filePath(QStringLiteral("runs")),
                    loaded.signing.scripts.filePath(QStringLiteral("started")),
                    loaded.signing.scripts.filePath(QStringLiteral("go"))));
    });
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    StudioInspectorController *controller = shell.controller();
    StudioViewModel *studio = controller->viewModel();
    ProfileStore *store = controller->profileStore();
    const QUuid id = shell.orbit.id;
    const auto stored = [&] { return *StudioProfileLookup::find(store, id); };
    const MainWindowDriver main {shell.window("mainWindow")};

    // Build Setup: a picked scheme is saved.
    main.choose(QStringLiteral("guide-action-1-0"), QStringLiteral("Orbit Beta"));
    EXPECT_EQ(stored().selectedScheme, QStringLiteral("Orbit Beta"));
    EXPECT_EQ(studio->selectedScheme(), QStringLiteral("Orbit Beta"));

    // The app build source: the current branch committed, the working copy with the toggle, and back.
    ASSERT_TRUE(waitUntil([&] { return studio->appSourceStatuses().contains(id); }));
    EXPECT_EQ(studio->appSourceSelections().value(id),
        AppSourceSelection::committed(QStringLiteral("develop"), developCommit));
    QQuickItem *toggle = main.named(QStringLiteral("guide-action-1-2"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isEnabled());
    main.click(toggle);
    EXPECT_EQ(studio->appSourceSelections().value(id), AppSourceSelection::workingCopy());
    main.click(toggle);
    EXPECT_EQ(studio->appSourceSelections().value(id),
        AppSourceSelection::committed(QStringLiteral("develop"), developCommit));
    main.choose(QStringLiteral("guide-action-1-1"), QStringLiteral("main"));
    EXPECT_EQ(studio->appSourceSelections().value(id).branch, QStringLiteral("main"));
    EXPECT_TRUE(waitUntil([&] { return !toggle->isEnabled(); }));
    EXPECT_NE(main.withText(QStringLiteral("Local changes belong to develop, so they cannot be included from main.")),
        nullptr);

    // Signing, shown twice while the notary check is held: two keychain scans, one check.
    const qsizetype scansBefore = shell.tools.calls(QStringLiteral("security")).size();
    QQuickItem *toSigning = main.named(QStringLiteral("guide-next-action"));
    EXPECT_EQ(toSigning->property("text").toString(), QStringLiteral("Continue to Signing & Notary"));
    expectContinueLabel(toSigning, false);
    main.click(toSigning);
    ASSERT_TRUE(waitUntil([&] { return shell.signing.started(); }));
    // While the check is pending: the caption, then "Continue Setup", each in the screen's 20-point stack.
    expectContinueLabel(main.find([](QQuickItem *item) {
        return item->objectName() == QLatin1String("guide-next-action")
            && item->property("text").toString() == QLatin1String("Continue Setup");
    }),
        false);
    QQuickItem *caption = main.named(QStringLiteral("verificationPendingCaption"));
    QQuickItem *navigation = main.named(QStringLiteral("signingNavigation"));
    ASSERT_TRUE(caption && navigation);
    EXPECT_EQ(LoadedShell::sceneRect(navigation).top() - LoadedShell::sceneRect(caption).bottom(), 20);
    EXPECT_NE(main.named(QStringLiteral("enableLocalTest")), nullptr);
    main.click(main.named(QStringLiteral("backToBuild")));
    ASSERT_NE(main.named(QStringLiteral("guide-action-1-0")), nullptr);
    main.click(main.named(QStringLiteral("guide-next-action")));
    ASSERT_TRUE(waitUntil([&] {
        return shell.tools.calls(QStringLiteral("security")).size() == scansBefore + 2
            && !studio->signingVM()->isScanningCerts();
    }));
    // The held check ends when it is let go, however long it was held: its time-out counts on the fixture's clock,
    // which a busy machine does not move. Whatever it answers ends the wait.
    EXPECT_GE(shell.toolClock->sleeperCount(), 1);
    shell.signing.release();
    ASSERT_TRUE(notaryCheckEnded(*studio->signingVM()));
    EXPECT_TRUE(studio->signingVM()->notaryTestStatus().isSuccess())
        << studio->signingVM()->notaryTestStatus().message.toStdString();
    EXPECT_EQ(readFile(shell.signing.scripts.filePath(QStringLiteral("runs"))), QByteArray("run\n"));

    // No identity in the keychain: the assistant, and its local test mode.
    main.click(main.named(QStringLiteral("enableLocalTest")));
    EXPECT_EQ(stored().notarization.signingIdentity, QStringLiteral("-"));
    EXPECT_FALSE(stored().notarization.enabled);
    EXPECT_EQ(stored().notarization.developerTeamID, QStringLiteral("ORBIT12345"));

    // Back to Developer ID, with a certificate in the keychain now: no identity yet, notarization on, a new scan.
    shell.signing.identities({{QStringLiteral("5E0A3C1B7D9F2E4A6C8B0D1F3E5A7C9B1D3F5A7C"), kSampleStudio}});
    main.click(main.named(QStringLiteral("switchToDeveloperID")));
    EXPECT_EQ(stored().notarization.signingIdentity, QString());
    EXPECT_TRUE(stored().notarization.enabled);
    ASSERT_TRUE(
        waitUntil([&] { return shell.tools.calls(QStringLiteral("security")).size() == scansBefore + 3; }));
    main.choose(QStringLiteral("signingIdentityMenu"), kSampleStudio);
    EXPECT_EQ(stored().notarization.signingIdentity, kSampleStudio);
    EXPECT_TRUE(stored().notarization.enabled);
    EXPECT_EQ(stored().notarization.developerTeamID, QStringLiteral("AB12CD34EF"));
    // The answer for the identity before counts no more: the choice is checked at once.
    EXPECT_TRUE(studio->signingVM()->notaryTestStatus(stored()).isTesting());
    ASSERT_TRUE(notaryCheckEnded(*studio->signingVM()));
    EXPECT_TRUE(studio->signingVM()->notaryTestStatus(stored()).isSuccess())
        << studio->signingVM()->notaryTestStatus().message.toStdString();
    EXPECT_EQ(readFile(shell.signing.scripts.filePath(QStringLiteral("runs"))), QByteArray("run\nrun\n"));

    // The keychain changes under the picker: its rows are replaced, and the closed menu still names the choice,
    // not the section title that now heads the rows.
    QQuickItem *identityMenu = main.named(QStringLiteral("signingIdentityMenu"));
    ASSERT_NE(identityMenu, nullptr);
    EXPECT_EQ(identityMenu->property("displayText").toString(), kSampleStudio);
    shell.signing.identities({{QStringLiteral("1111111111111111111111111111111111111111"),
                                  QStringLiteral("Developer ID Application: Another Studio (ZZ98YY76XX)")},
        {QStringLiteral("5E0A3C1B7D9F2E4A6C8B0D1F3E5A7C9B1D3F5A7C"), kSampleStudio},
        {QStringLiteral("3333333333333333333333333333333333333333"), QStringLiteral("Apple Development: me (DEV0000001)")}});
    const int listings = studio->signingVM()->keychainListingRevision();
    main.click(main.named(QStringLiteral("scanKeychain")));
    ASSERT_TRUE(waitUntil([&] { return studio->signingVM()->keychainListingRevision() > listings; }));
    ASSERT_EQ(studio->signingVM()->developerIDCerts().size(), 2);
    LoadedShell::layOutPending(main.window);
    EXPECT_EQ(identityMenu->property("displayText").toString(), kSampleStudio);
    ASSERT_TRUE(waitUntil([&] {
        return identityMenu->property("currentIndex") == identityMenu->property("selectedRow");
    }));
    EXPECT_EQ(identityMenu->property("selectedRow").toInt(), 2);

    // The disk image: "Custom image" asks for a picture; a GIF is refused; a JPEG is stored with its twin.
    main.click(main.named(QStringLiteral("guide-next-action")));
    // Continue's label stands 10 points further in than the large button's own padding, 4 further down.
    QQuickItem *toNotes = main.named(QStringLiteral("guide-next-action"));
    ASSERT_NE(toNotes, nullptr);
    EXPECT_EQ(toNotes->property("text").toString(), QStringLiteral("Continue to Version & Notes"));
    LoadedShell::expectLabelInset(toNotes, QPointF(16 + 10, 7 + 4));
    expectContinueLabel(toNotes, true);
    main.click(main.named(QStringLiteral("backgroundChoice-1")));
    ASSERT_NE(main.named(QStringLiteral("artworkPrompt")), nullptr);
    QTemporaryDir pictures;
    writeFile(pictures.filePath(QStringLiteral("moving.gif")), "GIF89a");
    QQuickItem *preview = main.named(QStringLiteral("guide-action-3-1"));

    // A file held over the preview: the artwork prompt asks for it, and the window's drop highlight shows its own
    // line over the icons as it always does.
    const QStringList prompts {QStringLiteral("Drop your background here"),
        QStringLiteral("Drop a background image here"), QStringLiteral("Drop image to set DMG background")};
    EXPECT_EQ(main.shownOf(prompts), QStringList {QStringLiteral("Drop a background image here")});
    {
        QMimeData held;
        main.hover(preview, held, {QUrl::fromLocalFile(pictures.filePath(QStringLiteral("moving.gif")))});
        EXPECT_TRUE(controller->property("isDraggingBackground").toBool());
        EXPECT_NE(main.named(QStringLiteral("dropHighlight")), nullptr);
        QStringList shown = main.shownOf(prompts);
        shown.sort();
        EXPECT_EQ(shown,
            QStringList(
                {QStringLiteral("Drop image to set DMG background"), QStringLiteral("Drop your background here")}));
        main.leave();
        EXPECT_FALSE(controller->property("isDraggingBackground").toBool());
    }
    main.drop(preview, {QUrl::fromLocalFile(pictures.filePath(QStringLiteral("moving.gif")))});
    EXPECT_NE(main.withText(DMGBackgroundDropViewModel::unusableFileMessage), nullptr);
    EXPECT_FALSE(stored().dmgDesign.backgroundPath.has_value());

    // "Choose Image…" checks the panel's file as the drop checks it: notes named like a PNG are refused with the
    // same sentence, and the app keeps no picture.
    const QString notes = pictures.filePath(QStringLiteral("notes.png"));
    writeFile(notes, "Notes, not a picture.");
    auto *chooser = main.window->findChild<DMGCanvasStudioModel *>();
    ASSERT_NE(chooser, nullptr);
    main.click(main.withText(QStringLiteral("Choose Image\u2026")));
    EXPECT_EQ(chooser->errorMessage(), QString());
    QObject *panel = shell.openPanel(QStringLiteral("backgroundPanel"));
    ASSERT_NE(panel, nullptr);
    panel->setProperty("currentFolder", QUrl::fromLocalFile(pictures.path()));
    const auto inPanel = [&](const char *property, const QString &value) {
        return main.find([&](QQuickItem *item) {
            return item->metaObject()->indexOfProperty(property) >= 0 && item->property(property).toString() == value;
        });
    };
    main.click(inPanel("fileName", QStringLiteral("notes.png")));
    main.click(inPanel("text", QStringLiteral("Choose Image")));
    EXPECT_TRUE(waitUntil([&] { return chooser->errorMessage() == DMGBackgroundDropViewModel::unusableFileMessage; }));
    EXPECT_NE(main.withText(DMGBackgroundDropViewModel::unusableFileMessage), nullptr);
    EXPECT_FALSE(stored().dmgDesign.backgroundPath.has_value());

    const QString photo = pictures.filePath(QStringLiteral("photo.JPG"));
    const QString twin = pictures.filePath(QStringLiteral("photo@2x.JPG"));
    ASSERT_TRUE(samplePicture().save(photo, "JPEG"));
    ASSERT_TRUE(samplePicture().save(twin, "JPEG"));
    main.drop(preview, {QUrl::fromLocalFile(photo)});
    ASSERT_TRUE(waitUntil([&] { return stored().dmgDesign.backgroundPath == photo; }));
    EXPECT_EQ(stored().dmgDesign.backgroundType, DMGBackgroundType::custom);
    EXPECT_EQ(stored().dmgDesign.retinaBackgroundPath, twin);
    EXPECT_TRUE(waitUntil([&] { return studio->cachedDmgBackground().has_value(); }));
    EXPECT_EQ(main.named(QStringLiteral("replaceImage")) != nullptr, true);
    EXPECT_FALSE(controller->property("isDraggingBackground").toBool());
    // With the picture set there is no artwork prompt: a file held over the preview gets the highlight's own.
    {
        QMimeData held;
        main.hover(preview, held, {QUrl::fromLocalFile(photo)});
        EXPECT_EQ(main.shownOf(prompts), QStringList {QStringLiteral("Drop image to set DMG background")});
        main.leave();
        EXPECT_TRUE(main.shownOf(prompts).isEmpty());
    }

    // The guide's ring for the installer background goes round its controls, not across the page.
    QQuickItem *choices = main.named(QStringLiteral("guide-action-3-0"));
    QQuickItem *replace = main.named(QStringLiteral("replaceImage"));
    ASSERT_TRUE(choices && replace);
    LoadedShell::layOutPending(main.window);
    EXPECT_EQ(choices->width(), replace->mapToItem(choices, QPointF(replace->width(), 0)).x());
    EXPECT_LT(choices->width(), choices->parentItem()->width());

    // Back leads to the signing screen and Continue on to the version and notes; neither changes the app.
    const ProjectProfile designed = stored();
    main.click(main.named(QStringLiteral("backToSigning")));
    EXPECT_EQ(controller->router()->currentStep(), StudioStep::codeSigning);
    EXPECT_NE(main.named(QStringLiteral("guide-action-2-0")), nullptr);
    EXPECT_EQ(main.find([](QQuickItem *item) { return item->objectName() == QLatin1String("backToSigning"); }, 0),
        nullptr);
    main.click(main.named(QStringLiteral("guide-next-action")));
    ASSERT_EQ(controller->router()->currentStep(), StudioStep::dmgPresentation);
    ASSERT_NE(main.named(QStringLiteral("backToSigning")), nullptr);
    main.click(main.named(QStringLiteral("guide-next-action")));
    EXPECT_EQ(controller->router()->currentStep(), StudioStep::releaseNotes);
    EXPECT_NE(main.named(QStringLiteral("guide-action-4-0")), nullptr);
    EXPECT_EQ(main.find([](QQuickItem *item) { return item->objectName() == QLatin1String("backToSigning"); }, 0),
        nullptr);
    EXPECT_EQ(stored(), designed);

    EXPECT_TRUE(qmlWarnings.warnings().isEmpty()) << qmlWarnings.text();
}

} // namespace
