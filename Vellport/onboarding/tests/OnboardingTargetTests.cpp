// The guide's QML side in real windows: marked controls collected in item-tree order (hidden, transparent and
// clipped-out ones left out), scroll identities, the values a root hands down, an inline tip, the overlay with
// its click-through dim and draggable card, and the preview's zoom.

#include "FeatureTipCenter.h"
#include "HangGuard.h"
#include "OnboardingCoachmarkOverlayModel.h"
#include "OnboardingTargetRegistry.h"
#include "QtPrinters.h"
#include "VellportQmlModules.h"
#include "foundation/ManualClock.h"

#include <QFont>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Stage = OnboardingStage;

// A window made from QML text, shown and exposed.
struct QmlWindow
{
    // The engine is declared before the window because members are destroyed in reverse order: the
    // window and its items must go while their engine still exists.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QStringList warnings;

    // The order matters: context properties must be set before the component is created, as its
    // bindings read them at once, and the warning handler must be connected by then to catch what
    // loading reports.
    explicit QmlWindow(const QByteArray &qml, const QVariantMap &context = {})
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        for (auto entry = context.cbegin(); entry != context.cend(); ++entry)
            engine.rootContext()->setContextProperty(entry.key(), entry.value());
        QObject::connect(&engine, &QQmlEngine::warnings, &engine, [this](const QList<QQmlError> &errors) {
            for (const QQmlError &error : errors)
                warnings.append(error.toString());
        });
        // Text given to a component has no location of its own, so a URL is passed for resolving
        // relative names and for use in messages. If the text does not compile, or its root is not
        // a window, the cast yields null and the component's error is reported.
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/tests/TestWindow.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        EXPECT_TRUE(window) << component.errorString().toStdString();
        if (window) {
            // The checks here are EXPECT because a constructor cannot use ASSERT, which returns
            // from the function. A window that failed to load therefore leaves a null pointer, and
            // each test has to assert it before using the helpers below.
            window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), kHangGuardMs));
        }
    }
    // This makes every test also a check for QML warnings: one undefined name in a binding is
    // enough to fail it. The body runs before the members are destroyed, so the window is still
    // alive at this point.
    ~QmlWindow() { EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString(); }

    // Items are looked up by objectName, and an unknown name gives null. The window must exist.
    QQuickItem *item(const char *name) const { return window->findChild<QQuickItem *>(QString::fromLatin1(name)); }
    // The registry belongs to the window, and collecting starts at its content item, so the
    // rectangles can be compared with those in scene coordinates.
    OnboardingTargetPreferences collect() const
    {
        return OnboardingTargetRegistry::of(window.get())->collect(window->contentItem());
    }
    // Lets bindings, layouts and a frame happen.
    void settle() const
    {
        // One round may not be enough: rendering a frame runs the pending layout work, which can
        // change bindings or queue events that only the next round handles.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            window->grabWindow();
        }
    }
};

// The whole item is mapped to the scene, with no clipping, so this suits only controls that are
// fully in view. The test for a partly clipped mark writes its rectangle out instead.
QRectF rectOf(const QmlWindow &window, const char *name)
{
    QQuickItem *item = window.item(name);
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

// The marks are laid out so that each has one reason to be collected or left out. They share the
// distribute stage but mostly differ in their index, so a missing or unexpected index tells which
// rule failed.
TEST(OnboardingTargets, CollectsShownMarksInItemTreeOrder)
{
    QmlWindow qml(R"(
import QtQuick
import Vellport.Onboarding

Window {
    width: 600; height: 400
    Rectangle {
        objectName: "later"; x: 300; y: 10; width: 60; height: 20
        OnboardingTarget.stage: OnboardingStage.Distribute
        OnboardingTarget.targetIndexes: [0]
    }
    Column {
        objectName: "column"
        x: 10; y: 10; spacing: 10
        Rectangle {
            objectName: "first"; width: 80; height: 20
            OnboardingTarget.stage: OnboardingStage.Distribute
            OnboardingTarget.stageTarget: true
            OnboardingTarget.targetIndexes: [0, 4]
        }
        Rectangle { objectName: "hidden"; visible: false; width: 80; height: 20
            OnboardingTarget.stage: OnboardingStage.Distribute; OnboardingTarget.stageTarget: true }
        Item { opacity: 0; width: 80; height: 20
            Rectangle { objectName: "transparent"; width: 80; height: 20
                OnboardingTarget.stage: OnboardingStage.Distribute; OnboardingTarget.stageTarget: true } }
        Rectangle { objectName: "disabled"; width: 80; height: 20
            OnboardingTarget.stage: OnboardingStage.Distribute; OnboardingTarget.targetIndexes: [3]
            OnboardingTarget.enabled: false }
        Rectangle { objectName: "continue"; width: 80; height: 20; OnboardingTarget.nextAction: true }
    }
    Item {
        objectName: "viewport"; x: 10; y: 200; width: 200; height: 50; clip: true
        Rectangle { objectName: "clipped"; y: 60; width: 80; height: 20
            OnboardingTarget.stage: OnboardingStage.Distribute; OnboardingTarget.targetIndexes: [2] }
        Rectangle { objectName: "partly"; x: 150; y: 40; width: 80; height: 20
            OnboardingTarget.stage: OnboardingStage.Distribute; OnboardingTarget.targetIndexes: [1] }
    }
    Rectangle { id: external; objectName: "external"; x: 400; y: 300; width: 60; height: 30 }
    OnboardingTarget { item: external; stage: OnboardingStage.AddApp; stageTarget: true }
}
)");
    ASSERT_TRUE(qml.window);
    const OnboardingTargetPreferences collected = qml.collect();
    // Three rectangles are marked as targets of this stage, but one is not visible and another
    // sits in a fully transparent parent, which leaves only "first".
    EXPECT_EQ(collected.stages.value(Stage::distribute), QList<QRectF> {rectOf(qml, "first")});
    // Item-tree order: "later" is the window's first child, before the column.
    EXPECT_EQ(collected.actions.value(Stage::distribute).value(0),
        (QList<QRectF> {rectOf(qml, "later"), rectOf(qml, "first")}));
    // A mark with several indexes is listed under each of them: "first" appears under 0 and again
    // under 4.
    EXPECT_EQ(collected.actions.value(Stage::distribute).value(4), QList<QRectF> {rectOf(qml, "first")});
    EXPECT_FALSE(collected.actions.value(Stage::distribute).contains(3));
    // Index 2 starts at y 60 in a viewport 50 high, so nothing of it shows. Index 1, checked next,
    // starts at (150, 40) in a viewport 200 wide and 50 high at (10, 200): it begins at (160,
    // 240), and of its 80 by 20 only 50 by 10 is left.
    EXPECT_FALSE(collected.actions.value(Stage::distribute).contains(2));
    // Partly clipped: only the part inside the clipping viewport counts.
    EXPECT_EQ(collected.actions.value(Stage::distribute).value(1), QList<QRectF> {QRectF(160, 240, 50, 10)});
    // The continue button carries no stage and is collected in a list of its own.
    EXPECT_EQ(collected.nextActions, QList<QRectF> {rectOf(qml, "continue")});
    // This mark is a separate object that names the control it stands for, so the rectangle is
    // that of the control.
    EXPECT_EQ(collected.stages.value(Stage::addApp), QList<QRectF> {QRectF(400, 300, 60, 30)});
    // Moved behind the column in the tree, it comes after, whatever the order of the marks' creation.
    qml.item("later")->stackAfter(qml.item("column"));
    EXPECT_EQ(qml.collect().actions.value(Stage::distribute).value(0),
        (QList<QRectF> {rectOf(qml, "first"), rectOf(qml, "later")}));

    // Showing a hidden mark, or destroying a control, changes what is collected.
    OnboardingTargetRegistry *registry = OnboardingTargetRegistry::of(qml.window.get());
    // The spy is shared by the two changes that follow, and the number of notices is not fixed, so
    // at least one is asked for.
    QSignalSpy changed(registry, &OnboardingTargetRegistry::marksChanged);
    // Once visible, this rectangle joins "first" as a stage target, which makes two. It also moves
    // the items below it in the column, so the window is given time to lay itself out.
    qml.item("hidden")->setVisible(true);
    qml.settle();
    EXPECT_EQ(qml.collect().stages.value(Stage::distribute).size(), 2);
    // Deleting the control must also take its mark out of the registry; index 0 then has only
    // "first" left.
    delete qml.item("later");
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(qml.collect().actions.value(Stage::distribute).value(0).size(), 1);
}

// Finding a control answers a different question from collecting: it takes an item to search in
// and an identity, and returns the control itself, or null.
TEST(OnboardingTargets, FindsControlsByTheirScrollIdentities)
{
    QmlWindow qml(R"(
import QtQuick
import Vellport.Onboarding

Window {
    width: 600; height: 400
    Item {
        objectName: "screen"; width: 600; height: 300
        Rectangle {
            objectName: "scheme"; width: 80; height: 20
            OnboardingTarget.stage: OnboardingStage.Build
            OnboardingTarget.stageTarget: true
            OnboardingTarget.targetIndexes: [0]
            OnboardingTarget.identity: "guide-build-scheme"
        }
        Rectangle {
            objectName: "source"; y: 40; width: 80; height: 20
            OnboardingTarget.stage: OnboardingStage.Build
            OnboardingTarget.targetIndexes: [1, 2]
            OnboardingTarget.enabled: sourceEnabled
            property bool sourceEnabled: false
        }
        Rectangle { objectName: "continue"; y: 500; width: 80; height: 20; OnboardingTarget.nextAction: true }
    }
    Rectangle {
        objectName: "outside"; y: 350; width: 80; height: 20
        OnboardingTarget.stage: OnboardingStage.Build; OnboardingTarget.targetIndexes: [1]
    }
}
)");
    ASSERT_TRUE(qml.window);
    QQuickItem *screen = qml.item("screen");
    // A numbered identity holds the stage and then the action index. The build stage is 1 here, so
    // the mark with indexes 1 and 2 answers to both "guide-action-1-1" and "guide-action-1-2".
    OnboardingTargets targets;
    // One control bears two identities.
    EXPECT_EQ(targets.find(screen, QStringLiteral("guide-action-1-0")), qml.item("scheme"));
    // The name set on the mark works beside its numbered identity and does not replace it.
    EXPECT_EQ(targets.find(screen, QStringLiteral("guide-build-scheme")), qml.item("scheme"));
    // A continue button out of sight is still found, so that it can be scrolled to.
    EXPECT_EQ(targets.find(screen, QStringLiteral("guide-next-action")), qml.item("continue"));
    // A disabled mark gives no numbered identity; a control outside the item is not found.
    EXPECT_EQ(targets.find(screen, QStringLiteral("guide-action-1-1")), nullptr);
    // The mark's enabled state is bound to this property, so the lookup that has just failed now
    // succeeds, with no need to settle the window first.
    qml.item("source")->setProperty("sourceEnabled", true);
    EXPECT_EQ(targets.find(screen, QStringLiteral("guide-action-1-1")), qml.item("source"));
    EXPECT_EQ(targets.find(screen, QStringLiteral("guide-action-1-2")), qml.item("source"));
    // Searched from the content item, two controls bear this identity, "source" and "outside". The
    // first in tree order is returned.
    EXPECT_EQ(targets.find(qml.window->contentItem(), QStringLiteral("guide-action-1-1")), qml.item("source"));
    // A null item is allowed and finds nothing.
    EXPECT_EQ(targets.find(nullptr, QStringLiteral("guide-action-1-1")), nullptr);
}

// The values are read at three places: deep below a provider, below a second provider nested in
// the first, and outside both. Plain items without settings lie between the reader and its
// provider, so the lookup has to pass over them.
TEST(OnboardingEnvironment, ReadersSeeTheNearestProviderElseTheDefaults)
{
    QmlWindow qml(R"(
import QtQuick
import Vellport.Onboarding

Window {
    width: 400; height: 300
    property int action: 2
    property bool continuation: false
    Item {
        objectName: "root"
        OnboardingEnvironment.actionIndex: action
        OnboardingEnvironment.continuationActive: continuation
        OnboardingEnvironment.discoveryTipsSuppressed: true
        Item {
            Item {
                objectName: "reader"
                property int action: OnboardingEnvironment.actionIndex
                property bool suppressed: OnboardingEnvironment.discoveryTipsSuppressed
                property bool preview: OnboardingEnvironment.isOnboardingPreview
                property string style: OnboardingEnvironment.continueButtonStyle
            }
        }
        Item {
            objectName: "preview"
            OnboardingEnvironment.isOnboardingPreview: true
            Item {
                objectName: "previewReader"
                property bool preview: OnboardingEnvironment.isOnboardingPreview
                property int action: OnboardingEnvironment.actionIndex
            }
        }
    }
    Item {
        objectName: "outside"
        property int action: OnboardingEnvironment.actionIndex
        property string style: OnboardingEnvironment.continueButtonStyle
    }
}
)");
    ASSERT_TRUE(qml.window);
    QQuickItem *reader = qml.item("reader");
    // The root sets the action index and the suppression, and the reader gets both. It does not
    // set the preview flag, which therefore keeps its default of false.
    EXPECT_EQ(reader->property("action").toInt(), 2);
    EXPECT_TRUE(reader->property("suppressed").toBool());
    EXPECT_FALSE(reader->property("preview").toBool());
    // The style is derived, not set: with an action running and no continuation active it is
    // "bordered". Outside any provider the action index is -1, and the style is "prominent".
    EXPECT_EQ(reader->property("style").toString(), QStringLiteral("bordered"));
    // A nested provider overrides only what it sets.
    EXPECT_TRUE(qml.item("previewReader")->property("preview").toBool());
    // The nested provider sets only the preview flag, so the action index still comes from the
    // root above it.
    EXPECT_EQ(qml.item("previewReader")->property("action").toInt(), 2);
    EXPECT_EQ(qml.item("outside")->property("action").toInt(), -1);
    EXPECT_EQ(qml.item("outside")->property("style").toString(), QStringLiteral("prominent"));

    // The readers follow the provider's changes, and a reader moved out of its subtree falls back.
    qml.window->setProperty("continuation", true);
    // The action index is still 2 here; the active continuation alone turns the style to
    // "prominent".
    EXPECT_EQ(reader->property("style").toString(), QStringLiteral("prominent"));
    qml.window->setProperty("action", 5);
    EXPECT_EQ(reader->property("action").toInt(), 5);
    // This changes the visual parent only, while the QObject parent stays as it was. The lookup
    // must therefore follow the item tree and notice the move. The new parent sets nothing, so the
    // default of -1 returns.
    reader->setParentItem(qml.item("outside"));
    EXPECT_EQ(reader->property("action").toInt(), -1);
}

// Whether the tip shows depends on two inputs, its own eligibility and the suppression handed down
// by the layout around it. The test changes them one at a time.
TEST(DiscoveryTipView, ShowsInlineBelowItsControlWhileWantedAndNotSuppressed)
{
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    // The center is declared before the window because QML gets only a pointer to it: locals are
    // destroyed in reverse order, so it outlives the items that use it. The defaults are held in
    // memory and the clock is set by hand, so neither stored settings nor the real time affect the
    // result.
    FeatureTipCenter center(defaults, std::make_shared<ManualClock>(700000000));
    center.configure(QString());
    QmlWindow qml(R"(
import QtQuick
import QtQuick.Layouts
import Vellport.Onboarding

Window {
    width: 500; height: 400
    property bool suppressed: false
    property bool tipEligible: false
    ColumnLayout {
        objectName: "column"
        width: 400
        spacing: 8
        OnboardingEnvironment.tips: tipCenter
        OnboardingEnvironment.discoveryTipsSuppressed: suppressed
        Rectangle { objectName: "toggle"; Layout.preferredWidth: 200; Layout.preferredHeight: 24 }
        DiscoveryTipView { objectName: "tip"; tip: "IncludeLocalChangesTip"; eligible: tipEligible }
    }
}
)",
        {{QStringLiteral("tipCenter"), QVariant::fromValue<QObject *>(&center)}});
    ASSERT_TRUE(qml.window);
    QQuickItem *tip = qml.item("tip");
    EXPECT_FALSE(tip->property("shown").toBool());
    // A tip that is not shown takes no height in the layout.
    EXPECT_EQ(tip->height(), 0);
    qml.window->setProperty("tipEligible", true);
    qml.settle();
    EXPECT_TRUE(tip->property("shown").toBool());
    EXPECT_GT(tip->height(), 30);
    // The tip sits right below the control: a toggle 24 high plus the spacing of 8 puts it at y
    // 32.
    EXPECT_EQ(tip->y(), 24 + 8);
    qml.window->setProperty("suppressed", true);
    qml.settle();
    EXPECT_FALSE(tip->property("shown").toBool());
    // Suppression hides the tip but must leave the control it belongs to alone.
    EXPECT_TRUE(qml.item("toggle")->isVisible());
    qml.window->setProperty("suppressed", false);
    EXPECT_TRUE(tip->property("shown").toBool());
    // Every time the tip appears it counts as a display, even if it was only hidden for a while:
    // once when it became eligible, and again when the suppression ended.
    EXPECT_EQ(center.displayCount(FeatureTip::includeLocalChanges), 2);
}

// The overlay comes last in the window and fills it, so it lies above all three buttons. The steps
// build on each other: the click counters are never reset, and the drag made halfway is what the
// later checks on the card's centre rely on.
TEST(OnboardingCoachmarkOverlay, ClicksPassTheDimAndTheCardMovesByDrag)
{
    QmlWindow qml(R"(
import QtQuick
import QtQuick.Controls
import Vellport.Onboarding

Window {
    width: 900; height: 600
    property int clicks: 0
    property int nexts: 0
    property int shownAction: 0
    Button {
        objectName: "target"; x: 80; y: 80; width: 120; height: 32; text: "Target"
        OnboardingTarget.stage: OnboardingStage.Signing
        OnboardingTarget.targetIndexes: [0]
    }
    Button {
        objectName: "beneath"; x: 500; y: 480; width: 120; height: 32; text: "Beneath"
        onClicked: clicks += 1
    }
    Button {
        objectName: "continue"; x: 700; y: 540; width: 120; height: 32; text: "Continue"
        OnboardingTarget.nextAction: true
    }
    OnboardingCoachmarkOverlay {
        objectName: "overlay"
        anchors.fill: parent
        shown: true
        stage: OnboardingStage.Signing
        actionIndex: shownAction
        showsPrevious: true
        onNextAction: nexts += 1
    }
}
)");
    ASSERT_TRUE(qml.window);
    qml.settle();
    auto *overlay = qml.item("overlay");
    // The overlay's state is read from its model and then compared with the items on screen, so a
    // model that is right but not followed by the view would also fail.
    auto *model = overlay->property("model").value<OnboardingCoachmarkOverlayModel *>();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->hasSpotlight());
    // The spotlight is the target grown by 7 on each side: a button of 120 by 32 at (80, 80) gives
    // 134 by 46 at (73, 73).
    EXPECT_EQ(model->spotlight(), rectOf(qml, "target").adjusted(-7, -7, 7, 7));
    QQuickItem *ring = qml.item("onboardingSpotlightRing");
    EXPECT_EQ(QRectF(ring->x(), ring->y(), ring->width(), ring->height()), model->spotlight());
    QQuickItem *card = qml.item("onboardingCoachmark");
    EXPECT_EQ(card->width(), 320);
    EXPECT_GT(card->height(), 100);
    EXPECT_EQ(model->title(), QStringLiteral("Choose a signing certificate"));
    // The action index counts from 0 and the text from 1, so index 0 reads "1 of 3".
    EXPECT_EQ(model->progressText(), QStringLiteral("Signing · 1 of 3"));
    // Right of the spotlight.
    EXPECT_GT(card->x(), model->spotlight().right());

    // A click on the dim reaches the button beneath it.
    QTest::mouseClick(qml.window.get(), Qt::LeftButton, {}, rectOf(qml, "beneath").center().toPoint());
    // The button beneath lies outside the spotlight, so the click had to go through the dimmed
    // part to be counted.
    EXPECT_EQ(qml.window->property("clicks").toInt(), 1);

    // The card's Next works; a drag moves the card and it stays across actions.
    QQuickItem *next = qml.item("onboarding-next-step");
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->isVisible());
    QTest::mouseClick(qml.window.get(), Qt::LeftButton, {},
        next->mapToScene(QPointF(next->width() / 2, next->height() / 2)).toPoint());
    EXPECT_EQ(qml.window->property("nexts").toInt(), 1);

    const QPointF before = model->cardCenter();
    // The card is grabbed in the middle, 12 below its top edge.
    const QPoint grab = card->mapToScene(QPointF(card->width() / 2, 12)).toPoint();
    QTest::mousePress(qml.window.get(), Qt::LeftButton, {}, grab);
    // The pointer moves in ten steps of (-10, 8), since a drag is recognised only after the
    // pointer has travelled some way. The last step ends at (-100, 80), where the button is
    // released.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(qml.window.get(), grab + QPoint(-step * 10, step * 8));
    QTest::mouseRelease(qml.window.get(), Qt::LeftButton, {}, grab + QPoint(-100, 80));
    qml.settle();
    EXPECT_TRUE(model->isCardDragged());
    // The card has moved by the full distance, so the part travelled before the drag was
    // recognised is not lost.
    EXPECT_EQ(model->cardCenter(), before + QPointF(-100, 80));
    // The model holds the card's centre, while the item is placed by its top left corner; half the
    // size is added to compare the two.
    EXPECT_EQ(QPointF(card->x() + card->width() / 2, card->y() + card->height() / 2), model->cardCenter());
    // The card keeps its centre across actions, whatever its new height.
    const QPointF dragged = model->cardCenter();
    qml.window->setProperty("shownAction", 1);
    qml.settle();
    EXPECT_EQ(model->cardCenter(), dragged);
    // Neither the drag nor the action set from outside may count as a press of Next.
    EXPECT_EQ(qml.window->property("nexts").toInt(), 1);

    // The continuation points at the continue button; hiding the overlay forgets the drag.
    qml.window->setProperty("shownAction", 2);
    // Index 2 is the last of the three actions. The spotlight leaves the stage's own control for
    // the marked continue button, and the card's Next is hidden, since the user goes on with that
    // button.
    qml.settle();
    EXPECT_EQ(model->spotlight(), rectOf(qml, "continue").adjusted(-7, -7, 7, 7));
    EXPECT_FALSE(next->isVisible());
    // The model drops the drag as soon as the property changes, without waiting for a frame.
    overlay->setProperty("shown", false);
    EXPECT_FALSE(model->isCardDragged());
}

// The card writes its instruction and its warning in the design's subheadline and caption, and has no outline: the
// window's fill runs to its edge.
TEST(OnboardingCoachmarkView, TheDesignsFontsAndNoOutline)
{
    // The card stands alone here, without overlay or model: its texts are set directly, including
    // a hint, so that the warning line exists. The window is larger than the card on all sides.
    QmlWindow qml(R"(
import QtQuick
import Vellport.Onboarding

Window {
    width: 420; height: 320
    color: "#808080"
    OnboardingCoachmarkView {
        objectName: "card"
        x: 40; y: 30; width: 320
        progressText: "Signing · 1 of 3"
        title: "Choose a signing certificate"
        instruction: "Pick the Developer ID Application certificate that signs this release."
        prerequisiteHint: "Install Xcode first."
        showsPrevious: true
        showsNext: true
    }
}
)");
    ASSERT_TRUE(qml.window);
    qml.settle();
    QQuickItem *instruction = qml.item("onboarding-instruction");
    QQuickItem *hint = qml.item("onboarding-prerequisite-text");
    // Both items are asserted before use, as the lookup gives null for a name that is not there.
    ASSERT_TRUE(instruction && hint);
    EXPECT_EQ(instruction->property("font").value<QFont>().pixelSize(), 11);
    EXPECT_EQ(instruction->property("lineHeight").toReal(), 1);
    EXPECT_EQ(hint->property("font").value<QFont>().pixelSize(), 10);

    // Down the card's left edge, halfway, the outermost point is the card's fill, as inside its padding.
    const QImage frame = qml.window->grabWindow();
    // The grabbed image is in device pixels and the item rectangles are in logical units. On a
    // display with a scale of 2, x 40 is found in pixel column 80.
    const qreal scale = frame.width() / qreal(qml.window->width());
    const QRectF card = rectOf(qml, "card");
    // The samples are taken at half the card's height, away from its corners.
    const auto pixel = [&](qreal x) { return frame.pixelColor(int(x * scale), int(card.center().y() * scale)).name(); };
    EXPECT_EQ(pixel(card.left()), pixel(card.left() + 9));
    // The right edge at 360 is already outside the card, so the sample steps back by one device
    // pixel, to 359.5 at a scale of 2. It is compared with a point 9 further in, as on the left.
    EXPECT_EQ(pixel(card.right() - 1 / scale), pixel(card.right() - 9));
}

// Size and drawing are checked apart: the content must believe it has its full size, while the
// scene shows it reduced to fit the view.
TEST(OnboardingPreviewZoomView, LaysTheContentOutAtItsSizeAndDrawsItScaled)
{
    QmlWindow qml(R"(
import QtQuick
import Vellport.Onboarding

Window {
    width: 600; height: 400
    OnboardingPreviewZoomView {
        objectName: "zoom"
        width: 520; height: 330
        contentSize: Qt.size(1040, 660)
        Rectangle { objectName: "content"; anchors.fill: parent; color: "red" }
    }
}
)");
    ASSERT_TRUE(qml.window);
    QQuickItem *content = qml.item("content");
    // The content fills its parent, so this is the size the view gives it: contentSize, not the
    // view's own 520 by 330.
    EXPECT_EQ(QSizeF(content->width(), content->height()), QSizeF(1040, 660));
    // Both directions give the same factor, 520 / 1040 and 330 / 660, which is 0.5, so the content
    // fills the view exactly.
    EXPECT_EQ(content->mapRectToScene(QRectF(0, 0, 1040, 660)), QRectF(0, 0, 520, 330));
    const QImage frame = qml.window->grabWindow();
    // One point lies inside the view's 520 by 330 and one just to its right. Drawn unscaled, the
    // content would be 1040 wide and would cover the second point too.
    EXPECT_EQ(frame.pixelColor(500, 300), QColor(Qt::red));
    EXPECT_NE(frame.pixelColor(540, 300), QColor(Qt::red));
}
