// The Build Setup, Signing & Notarization and disk-image screens in their main states, light and dark, drawn into
// build/screenshots over the studio's fakes and the stand-in keychain; and where the signing card's buttons stand.

#include "AwaitTask.h"
#include "DMGCanvasStudioModel.h"
#include "StepScreenshots.h"
#include "StudioRouter.h"
#include "StudioTestSupport.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QTest>
#include <algorithm>

namespace {

// The team in brackets is the same ORBIT12345 that SigningScreen stores as the developer team, so
// the two have to be changed together.
const QString kOrbitLabs = QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)");
// This identity carries another team than the one SigningScreen stores. The pictures use it for an
// app that is signed but not notarized.
const QString kDevelopment = QStringLiteral("Apple Development: Jane Appleseed (DEV0000001)");

// Orbit's checkout on "develop" with three changed files and three local branches.
void developCheckout(FakeGit &git)
{
    // The general repository answers go in first, so that the three replies below have the last
    // word for their commands.
    appRepository(git);
    // A reply is looked up by the command's whole argument text, so a key here has to match what
    // the studio asks letter by letter, flags included.
    git.replies.insert(QStringLiteral("branch --show-current"), printed(QStringLiteral("develop\n")));
    git.replies.insert(QStringLiteral("status --porcelain=v1 --untracked-files=all"),
        printed(QStringLiteral(" M Sources/Orbit/OrbitApp.swift\n M Sources/Orbit/Settings.swift\n?? Notes.md\n")));
    // Git prints %09 as a tab, so each line is a ref name, a tab and a full object name of 40
    // characters. The one for main, forty times "b", is used again below when main is chosen as
    // the source.
    git.replies.insert(QStringLiteral("for-each-ref --format=%(refname)%09%(objectname) refs/heads"),
        printed(QStringLiteral("refs/heads/main\t") + QString(40, QLatin1Char('b'))
            + QStringLiteral("\nrefs/heads/develop\t") + kCommit
            + QStringLiteral("\nrefs/heads/feature/very-long-branch-name\t") + QString(40, QLatin1Char('c'))
            + QLatin1Char('\n')));
}

// Searches the items the window draws (a repeater's rows are no QObject children of the screen).
QQuickItem *itemNamed(QQuickWindow *window, const QString &name)
{
    // The list is both the queue and the record of a breadth-first search: it starts with the
    // content item and grows while it is walked. The loop goes by index and asks for the size
    // again each time, because appending may move the storage and would leave an iterator
    // dangling.
    QList<QQuickItem *> items {window->contentItem()};
    for (qsizetype index = 0; index < items.size(); ++index) {
        // Items nearer to the root are met first, so of two items with the same name the shallower
        // one is returned.
        if (items.at(index)->objectName() == name)
            return items.at(index);
        // These are the visual children, which include the rows a repeater makes, and they join
        // the end of the queue.
        items.append(items.at(index)->childItems());
    }
    // An unknown name gives null, so callers check the result before they use it.
    return nullptr;
}

// Presses the left button on the middle of the item. The item has to be laid out and uncovered at
// that point, since the window delivers the event by position and not to the item itself.
void click(QQuickWindow *window, QQuickItem *item)
{
    // A fatal assertion leaves only this function. The caller carries on with its next line, so
    // what the click should have changed needs its own check there.
    ASSERT_NE(item, nullptr);
    // The event wants window coordinates, so the item's centre is mapped to the scene first. An
    // item of 100 by 30 at (40, 200) in the scene is clicked at (90, 215).
    QTest::mouseClick(
        window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// The four required properties have to come with the initial properties, or the window is not
// created. With refreshOnAppear off the view does not read the source by itself, so the picture
// shows what the test read beforehand.
const QByteArray kBuildStep = R"(
import QtQuick
import Vellport.Canvas
import Vellport.Steps
Window {
    id: root
    required property var store
    required property var studio
    required property var router
    required property string profileID
    width: 820; height: 560; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    BuildStepView {
        y: 24; width: parent.width
        profileStore: root.store; viewModel: root.studio; router: root.router; profileID: root.profileID
        refreshOnAppear: false
    }
})";

// One Studio serves all three pictures, and each shows the state left by the steps before it. A
// step moved past a shoot call therefore changes another picture too.
TEST_P(StepScreenshots, BuildSetupWithAndWithoutGit)
{
    Studio fixture;
    // The fake's answers are in place before anything can ask for them. The refresh below depends
    // on them.
    developCheckout(*fixture.git);
    fixture.select(fixture.orbit);
    fixture.answerScans();
    // The read is awaited, so its result is in the studio before the first window is built.
    // Nothing in that window would start the read.
    awaitTask(fixture.studio->refreshAppSource(fixture.stored(fixture.orbit.id)));
    // The source is chosen outright, so the first picture does not depend on the selection a read
    // arrives at by itself.
    fixture.studio->setAppSourceSelection(fixture.orbit.id, AppSourceSelection::workingCopy());
    StudioRouter router([](const QString &) {});
    // The map holds plain pointers and owns nothing. The fixture and the router have to outlive
    // each window that is given them.
    QVariantMap properties {{QStringLiteral("store"), QVariant::fromValue(fixture.store.get())},
        {QStringLiteral("studio"), QVariant::fromValue(fixture.studio.get())},
        {QStringLiteral("router"), QVariant::fromValue(&router)},
        {QStringLiteral("profileID"), fixture.orbit.id.toString(QUuid::WithoutBraces)}};
    shoot(QStringLiteral("step-build-git"), kBuildStep, properties);

    // Another branch chosen while the checkout has local changes: the line that says why they stay out.
    fixture.studio->setAppSourceSelection(
        fixture.orbit.id, AppSourceSelection::committed(QStringLiteral("main"), QString(40, QLatin1Char('b'))));
    // The same map serves again: the new selection lives in the studio, and the map only points to
    // it.
    shoot(QStringLiteral("step-build-local-changes"), kBuildStep, properties);

    // The identifier is a text copied into the map, so unlike the store and the studio it has to
    // be replaced when another app is to be shown.
    properties.insert(QStringLiteral("profileID"), fixture.comet.id.toString(QUuid::WithoutBraces));
    fixture.select(fixture.comet);
    fixture.answerScans();
    shoot(QStringLiteral("step-build-no-git"), kBuildStep, properties);
}

// The signing model over the stand-in keychain and a store with Orbit in one signing state.
struct SigningScreen
{
    SigningTools tools;
    ProjectProfile orbit = StudioSandbox::profile(QStringLiteral("Orbit"), std::nullopt);
    std::unique_ptr<ProfileStore> store;
    // Declared after the store, the model is destroyed first, while the plain pointer it was given
    // in the constructor is still valid.
    SigningViewModel signing;
    StudioRouter router {[](const QString &) {}};

    // Brings the screen to a settled state: the profile is filled in, the store is made from it,
    // the tools get their answers, and only then are the certificates loaded. Each pair of the
    // keychain is a fingerprint and an identity name.
    SigningScreen(const QString &identity, bool notarize, const QList<QPair<QString, QString>> &keychain)
    {
        orbit.notarization.signingIdentity = identity;
        orbit.notarization.enabled = notarize;
        orbit.notarization.developerTeamID = QStringLiteral("ORBIT12345");
        // The store takes a copy of the profile here. The notarization fields have to be set
        // before this line, as later changes to orbit would not reach the store.
        store = std::make_unique<ProfileStore>(QList<ProjectProfile> {orbit});
        store->setSelectedProfileID(orbit.id);
        signing.setProfileStore(store.get());
        // Both tools need their answers before loadCertificates runs below, since the listing it
        // shows comes from them.
        tools.identities(keychain);
        // Exit status 0 means success, so a credentials check that goes through xcrun passes. The
        // verified state depends on this.
        tools.xcrun(QStringLiteral("exit 0"));
        signing.setScanningCerts(true);
        // Waiting here means that a finished constructor also means a finished scan, so tests can
        // draw or measure at once.
        awaitTask(signing.loadCertificates());
    }
    // Two of the pointers lead to members of this very object, so the screen must stay alive and
    // in place as long as a window uses the map.
    QVariantMap properties()
    {
        return {{QStringLiteral("store"), QVariant::fromValue(store.get())},
            {QStringLiteral("signing"), QVariant::fromValue(&signing)},
            {QStringLiteral("router"), QVariant::fromValue(&router)},
            {QStringLiteral("profileID"), orbit.id.toString(QUuid::WithoutBraces)}};
    }
};

// The names are the constants the tests pass as the signing identity, so a chosen identity is
// among those listed. Both constants stand above in the same source file, which guarantees that
// they are initialised before this list copies them.
const QList<QPair<QString, QString>> kKeychain {
    {QStringLiteral("5E0A3C1B7D9F2E4A6C8B0D1F3E5A7C9B1D3F5A7C"), kOrbitLabs},
    {QStringLiteral("9B7D5F3A1C8E6B4D2F0A9C7E5B3D1F8A6C4E2B0D"), kDevelopment},
};

// Unlike the required properties, windowHeight has a default, so a test names it only when 720 is
// too low for what it wants to show.
const QByteArray kSigningStep = R"(
import QtQuick
import Vellport.Canvas
import Vellport.Steps
Window {
    id: root
    required property var store
    required property var signing
    required property var router
    required property string profileID
    property int windowHeight: 720
    width: 820; height: windowHeight; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    SigningStepView {
        y: 24; width: parent.width
        profileStore: root.store; viewModel: root.signing; router: root.router; profileID: root.profileID
    }
})";

TEST_P(StepScreenshots, SigningInEachState)
{
    {
        SigningScreen screen(kOrbitLabs, true, kKeychain);
        // The check is awaited and its success asserted before drawing. Otherwise a failed check
        // would be saved under the name of the verified state.
        awaitTask(screen.signing.verifyNotaryCredentials(screen.orbit));
        ASSERT_TRUE(screen.signing.notaryTestStatus().isSuccess());
        shoot(QStringLiteral("step-signing-verified"), kSigningStep, screen.properties());
    }
    {
        SigningScreen screen(kOrbitLabs, true, kKeychain);
        // The set-up is the same as for the verified picture, only without the credentials check.
        // That step is the whole difference between the two.
        shoot(QStringLiteral("step-signing-pending"), kSigningStep, screen.properties());
    }
    {
        SigningScreen screen(kDevelopment, false, kKeychain);
        shoot(QStringLiteral("step-signing-development"), kSigningStep, screen.properties());
    }
    {
        // A lone dash is what codesign takes for ad-hoc signing. It names no certificate, which is
        // why it is missing from the keychain list.
        SigningScreen screen(QStringLiteral("-"), false, kKeychain);
        shoot(QStringLiteral("step-signing-local-test"), kSigningStep, screen.properties());
    }
    {
        // An empty identity together with an empty keychain leads to the set-up assistant.
        // Notarization stays on, so only the certificate is lacking.
        SigningScreen screen(QString(), true, {});
        // The assistant's three rows make the screen taller: the window shows it down to the navigation row.
        QVariantMap assistant = screen.properties();
        // This replaces the default height of 720 in this copy of the map only. The scanning
        // picture below asks for a fresh map and is back at 720.
        assistant.insert(QStringLiteral("windowHeight"), 820);
        shoot(QStringLiteral("step-signing-assistant"), kSigningStep, assistant);
        // The flag is raised by hand with no load following that could end it, which holds the
        // screen in its scanning state. It comes last in the block because it stays raised.
        screen.signing.setScanningCerts(true);
        // The empty braces stand where the disk-image pictures pass the steps to carry out in the
        // window before it is drawn.
        shoot(QStringLiteral("step-signing-scanning"), kSigningStep, screen.properties(), {},
            {QStringLiteral("keychain listing")});
    }
}

// The certificate card's header keeps its buttons at the card's trailing edge, also when the chosen identity hides
// the subtitle and nothing else in the title column takes the width.
TEST(SigningStepLayout, TheHeaderButtonsStayAtTheCardsTrailingEdge)
{
    // The identity and the keychain decide what stands in the header beside the button. The third
    // case differs from the others in both.
    struct Case
    {
        QString identity;
        QList<QPair<QString, QString>> keychain;
    };
    const Case cases[] = {
        {kOrbitLabs, kKeychain}, // no subtitle
        {kDevelopment, kKeychain},
        {QString(), {}}, // the set-up assistant, with "Set Up Developer ID..." beside the scan
    };
    for (const Case &c : cases) {
        SigningScreen screen(c.identity, true, c.keychain);
        // Declared after the screen, the engine and its window are destroyed first, so the window
        // never outlives the models it points to.
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        // Initial properties count only for objects created afterwards, so they are set before
        // loadData. Without them the required properties stay unset, no root object appears and
        // the size check below fails.
        engine.setInitialProperties(screen.properties());
        engine.loadData(kSigningStep);
        ASSERT_EQ(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        ASSERT_NE(window, nullptr);
        // Called for its waiting alone, and the picture is dropped. Layouts place their items when
        // the window is prepared for drawing, so positions read earlier could be stale.
        WindowScreenshot::grabWhenRendered(window);
        const QQuickItem *card = itemNamed(window, QStringLiteral("certificateSection"));
        const QQuickItem *scan = itemNamed(window, QStringLiteral("scanKeychain"));
        ASSERT_NE(card, nullptr);
        ASSERT_NE(scan, nullptr);
        // Both right edges are mapped to the scene, because the card and the button have different
        // parents and their own x values cannot be compared.
        const qreal cardRight = card->mapToScene(QPointF(card->width(), 0)).x();
        const qreal scanRight = scan->mapToScene(QPointF(scan->width(), 0)).x();
        // The button has to end 20 inside the card, give or take half a unit. For a card ending at
        // 800 that allows 779.5 to 780.5.
        EXPECT_NEAR(scanRight, cardRight - 20, 0.5) << c.identity.toStdString(); // the card's spacious padding
    }
}

// The dragging property stands in for a real drag, which a test cannot easily hold over the
// window: set to true, it shows the highlight. New background paths reach the studio through the
// arrow function, as the chooser itself only announces them.
const QByteArray kDiskImageStep = R"(
import QtQuick
import Vellport.Canvas
import Vellport.Steps
Window {
    id: root
    required property var store
    required property var studio
    required property var router
    required property string profileID
    property bool dragging: false
    width: 820; height: 700; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    DMGStepView {
        width: parent.width
        availableWidth: width
        profileStore: root.store; studioViewModel: root.studio; router: root.router; profileID: root.profileID
        isDraggingBackground: root.dragging
        updateDmgBackgroundCache: path => root.studio.updateDmgBackground(path)
    }
})";

// A landscape picture with a soft gradient, as a designer would draw an installer background.
QString writeBackground(const QString &folder)
{
    // The picture is twice the design's 660 by 400 points in each direction, so it fills the
    // window's proportions exactly.
    QImage image(1320, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1320, 800);
    gradient.setColorAt(0, QColor(255, 196, 140));
    gradient.setColorAt(1, QColor(236, 110, 150));
    painter.fillRect(image.rect(), gradient);
    // Painting is ended before the image is saved, so nothing is left pending in the painter when
    // the file is written.
    painter.end();
    const QString path = QDir(folder).filePath(QStringLiteral("installer.png"));
    image.save(path);
    return path;
}

// The pictures up to the refused drop leave the stored design alone, since the choice of a custom
// image lives in each window's chooser. The later ones write to the store, so they have to follow.
TEST_P(StepScreenshots, DiskImageInEachState)
{
    Studio fixture;
    fixture.select(fixture.orbit);
    fixture.answerScans();
    StudioRouter router([](const QString &) {});
    const QVariantMap properties {{QStringLiteral("store"), QVariant::fromValue(fixture.store.get())},
        {QStringLiteral("studio"), QVariant::fromValue(fixture.studio.get())},
        {QStringLiteral("router"), QVariant::fromValue(&router)},
        {QStringLiteral("profileID"), fixture.orbit.id.toString(QUuid::WithoutBraces)}};
    shoot(QStringLiteral("step-dmg-default"), kDiskImageStep, properties);

    // "Custom image" chosen with no picture yet: the prompt over the preview, then a refused drop in it.
    shoot(QStringLiteral("step-dmg-awaiting-image"), kDiskImageStep, properties,
        [&] { click(shownWindow, itemNamed(shownWindow, QStringLiteral("backgroundChoice-1"))); });
    // A file held over it then: the highlight's badge and line stand in the middle of the room between the
    // prompt's last line and the tops of the icons, crossing neither.
    QVariantMap draggingOverPrompt = properties;
    draggingOverPrompt.insert(QStringLiteral("dragging"), true);
    // The steps run in the window built for this picture. An assertion that fails in here ends
    // only these steps and not the whole test.
    shoot(QStringLiteral("step-dmg-awaiting-dragging"), kDiskImageStep, draggingOverPrompt, [&] {
        // The choice has to be made again, as the click for the previous picture went to another
        // window.
        click(shownWindow, itemNamed(shownWindow, QStringLiteral("backgroundChoice-1")));
        QQuickItem *prompt = itemNamed(shownWindow, QStringLiteral("dropHighlightPrompt"));
        QQuickItem *artwork = itemNamed(shownWindow, QStringLiteral("artworkPrompt"));
        QQuickItem *app = itemNamed(shownWindow, QStringLiteral("appItem"));
        QQuickItem *applications = itemNamed(shownWindow, QStringLiteral("applicationsLink"));
        // All four pointers are checked together before the first is used, because itemNamed gives
        // null for a name it does not find.
        ASSERT_TRUE(prompt && artwork && app && applications);
        EXPECT_TRUE(prompt->isVisible());
        ASSERT_TRUE(artwork->isVisible());
        // The click has changed what is shown, so the window is drawn once more before anything is
        // measured.
        WindowScreenshot::grabWhenRendered(shownWindow);
        const auto sceneRect
            = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        const QRectF highlight = sceneRect(prompt);
        // contentBottom is measured within the prompt item, so it is mapped to the scene before it
        // is compared with the other edges.
        const qreal linesEnd = artwork->mapToScene(QPointF(0, artwork->property("contentBottom").toReal())).y();
        // The smaller y is the higher edge, so the icon that reaches further up sets the limit.
        const qreal iconsTop = std::min(sceneRect(app).top(), sceneRect(applications).top());
        EXPECT_GE(highlight.top(), linesEnd) << "prompt's lines end at " << linesEnd;
        EXPECT_LE(highlight.bottom(), iconsTop) << "icons begin at " << iconsTop;
        // The gaps above and below may differ by one unit at most. With the lines ending at 300
        // and the icons beginning at 400, a highlight 60 high has to stand from 320 to 380.
        EXPECT_NEAR(highlight.top() - linesEnd, iconsTop - highlight.bottom(), 1.0);
    });
    // Each picture loads its own window: the refused drop follows the choice made in that window.
    shoot(QStringLiteral("step-dmg-error"), kDiskImageStep, properties, [&] {
        click(shownWindow, itemNamed(shownWindow, QStringLiteral("backgroundChoice-1")));
        // The chooser is an ordinary QObject descendant of the window, so findChild reaches it,
        // while the drawn items need itemNamed.
        auto *chooser = shownWindow->findChild<DMGCanvasStudioModel *>();
        ASSERT_NE(chooser, nullptr);
        ASSERT_TRUE(chooser->isAwaitingCustomImage());
        // A web address is not a local file, so the chooser turns it down without touching the
        // stored design, and the message appears in the prompt.
        chooser->handleBackgroundDrop({QUrl(QStringLiteral("https://example.com/background.png"))});
        EXPECT_FALSE(chooser->errorMessage().isEmpty());
    });

    // This is a copy of the stored app. Changes to it show only after setSelectedProfile writes it
    // back.
    ProjectProfile orbit = fixture.stored(fixture.orbit.id);
    const QString picture = writeBackground(fixture.sandbox.home.path());
    orbit.dmgDesign.backgroundType = DMGBackgroundType::custom;
    orbit.dmgDesign.backgroundPath = picture;
    fixture.store->setSelectedProfile(orbit);
    // A profile written straight to the store bypasses the chooser, which would have announced the
    // new picture. The studio is therefore told by hand.
    fixture.studio->updateDmgBackground(picture);
    shoot(QStringLiteral("step-dmg-custom"), kDiskImageStep, properties);

    orbit.dmgDesign.backgroundType = DMGBackgroundType::plain;
    // The path is cleared along with the type, just as choosing the plain layout in the chooser
    // does.
    orbit.dmgDesign.backgroundPath.reset();
    fixture.store->setSelectedProfile(orbit);
    shoot(QStringLiteral("step-dmg-plain"), kDiskImageStep, properties);

    QVariantMap dragging = properties;
    dragging.insert(QStringLiteral("dragging"), true);
    // The store still holds the plain design, so this highlight is drawn over a plain window.
    shoot(QStringLiteral("step-dmg-dragging"), kDiskImageStep, dragging);
}

// MARK: The artwork prompt's error line

// The horizontal extent of what is drawn in orange (the error line's colour) within `area` of a window's picture.
std::pair<qreal, qreal> orangeExtent(const QImage &frame, const QRectF &area)
{
    // The area is in the window's logical units and the frame in device pixels. At a ratio of 2 an
    // area at (100, 50) of 200 by 80 becomes pixels at (200, 100), 400 by 160. Rounding outwards
    // and clipping to the frame keep border pixels in and each lookup within range.
    const qreal ratio = frame.devicePixelRatio();
    const QRect pixels = QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect() & frame.rect();
    // The extent starts inside out. If no pixel matches, the left edge stays at the frame's width
    // and the right edge becomes 0, which the caller recognises because left is not less than
    // right.
    int left = frame.width();
    int right = -1;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor colour = frame.pixelColor(x, y);
            // Red has to be strong, blue weak and green clearly below red. An orange of (255, 149,
            // 0) passes with a difference of 106, a yellow of (255, 230, 0) fails with 25, and
            // white and grey fail on blue or red.
            if (colour.red() > 200 && colour.blue() < 90 && colour.red() - colour.green() > 40) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // One is added to the last matching pixel to get its far edge. Pixels 100 to 299 at a ratio of
    // 2 give 50 to 150.
    return {left / ratio, (right + 1) / ratio};
}

// The prompt's error line stands centred under its centred lines, the refused drop's short text as well as a long
// one, which wraps within the prompt instead of running past it.
TEST(DiskImageStepLayout, ThePromptsErrorLineIsCentredUnderThePrompt)
{
    Studio fixture;
    fixture.select(fixture.orbit);
    StudioRouter router([](const QString &) {});
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("store"), QVariant::fromValue(fixture.store.get())},
        {QStringLiteral("studio"), QVariant::fromValue(fixture.studio.get())},
        {QStringLiteral("router"), QVariant::fromValue(&router)},
        {QStringLiteral("profileID"), fixture.orbit.id.toString(QUuid::WithoutBraces)}});
    engine.loadData(kDiskImageStep);
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    WindowScreenshot::grabWhenRendered(window);
    click(window, itemNamed(window, QStringLiteral("backgroundChoice-1")));
    auto *chooser = window->findChild<DMGCanvasStudioModel *>();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(chooser->isAwaitingCustomImage());
    // The refusal is produced by a real drop, so the short message measured below is the text a
    // user gets and not a copy of it.
    chooser->handleBackgroundDrop({QUrl(QStringLiteral("https://example.com/background.png"))});
    const QString refusal = chooser->errorMessage();
    ASSERT_FALSE(refusal.isEmpty());

    QQuickItem *prompt = itemNamed(window, QStringLiteral("artworkPrompt"));
    QQuickItem *text = itemNamed(window, QStringLiteral("promptErrorText"));
    ASSERT_TRUE(prompt && text);
    const QString longText = QStringLiteral("The picture could not be read: it is neither a PNG, a JPEG nor a TIFF "
                                            "file, or it was moved while it was being copied into the app's folder.");
    // The real refusal comes first, while the prompt still shows what the chooser gave it. The
    // long text is then put straight into the prompt.
    for (const QString &message : {refusal, longText}) {
        if (message != refusal)
            prompt->setProperty("errorMessage", message);
        const QImage frame = WindowScreenshot::grabWhenRendered(window);
        ASSERT_FALSE(frame.isNull());
        const QRectF area = prompt->mapRectToScene(QRectF(0, 0, prompt->width(), prompt->height()));
        const auto [left, right] = orangeExtent(frame, area);
        // This fails when no orange pixel was found, so the comparisons below never work with the
        // inside-out extent.
        ASSERT_LT(left, right) << message.toStdString();
        // The middle of the drawn text is compared, not that of the text item, since an item can
        // be centred while the words in it are aligned to one side.
        EXPECT_NEAR((left + right) / 2, area.center().x(), 1.5) << message.toStdString();
        // The text has to keep more than 16 clear on the left. Together with the centring above,
        // this bounds the right side too.
        EXPECT_GT(left, area.left() + 16) << message.toStdString();
        // One comparison checks both directions: the refusal must stay on one line, and the long
        // text must wrap.
        EXPECT_EQ(text->property("lineCount").toInt() > 1, message == longText) << message.toStdString();
    }
}

} // namespace
