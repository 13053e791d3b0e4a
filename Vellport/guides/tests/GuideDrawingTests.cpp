// The guides' drawings: the account website's dot rings and colour wheel, the replicas' scaling and the keys they
// name, and the Developer ID guide's content as its model drives it.

#include "AccountLogoDots.h"
#include "GuidesTestSupport.h"
#include "WindowScreenshot.h"
#include "XcodeGuideViewModel.h"

#include <QImage>
#include <QQuickWindow>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// Sums the absolute differences of the red, green and blue channels, each from 0 to 1, so the
// result runs from 0 for equal colours to 3 for black against white. Alpha is ignored.
double colourDistance(const QColor &a, const QColor &b)
{
    return std::abs(a.redF() - b.redF()) + std::abs(a.greenF() - b.greenF()) + std::abs(a.blueF() - b.blueF());
}

} // namespace

TEST(AccountLogoDots, SeventyFiveDotsInThreeInterleavedRings)
{
    const QList<AccountLogoDots::Dot> dots = AccountLogoDots::signInDots();
    // The fixed indices below reach 74, so a wrong size has to end the test here and not read past
    // the list.
    ASSERT_EQ(dots.size(), 75);
    for (int ring = 0; ring < 3; ++ring) {
        for (int i = 0; i < 25; ++i) {
            // The rings lie one after another in the list: 0 to 24 is the inner ring, 25 to 49 the
            // middle one, 50 to 74 the outer one. With ring 1 and i 3 this reads dot 28.
            const AccountLogoDots::Dot &dot = dots[ring * 25 + i];
            // Diameters come to 8, 10 and 12 and radii to 78, 100 and 122 from the inner ring
            // outwards.
            EXPECT_DOUBLE_EQ(dot.diameter, 8 + 2 * ring);
            EXPECT_NEAR(std::hypot(dot.offset.x(), dot.offset.y()), 78 + 22 * ring, 1e-9);
        }
    }
    // The middle ring starts straight above the centre; its neighbours half a step to either side.
    EXPECT_NEAR(dots[25].offset.x(), 0, 1e-9);
    // Scene coordinates grow downwards, so straight above the centre is a negative y, here the
    // middle ring's radius of 100.
    EXPECT_NEAR(dots[25].offset.y(), -100, 1e-9);
    // Index 0 is the inner ring's first dot and index 50 the outer ring's. The sign of x is enough
    // to show that they start on opposite sides of the vertical.
    EXPECT_LT(dots[0].offset.x(), 0);
    EXPECT_GT(dots[50].offset.x(), 0);
    // Clockwise: the second dot of the middle ring is to the right of the first.
    EXPECT_GT(dots[26].offset.x(), 0);
}

TEST(AccountLogoDots, TheColourWheelClosesWithoutASeam)
{
    constexpr double pi = std::numbers::pi;
    // Angles are in radians with y growing downwards, so minus a quarter turn points to the top,
    // where the wheel's first stop lies.
    const QColor top = AccountLogoDots::wheelColor(-pi / 2);
    EXPECT_NEAR(top.redF(), 0.61, 1e-4);
    EXPECT_NEAR(top.greenF(), 0.74, 1e-4);
    EXPECT_NEAR(top.blueF(), 0.69, 1e-4);
    // Just before the top, coming round clockwise, the colour has almost returned to the first stop.
    EXPECT_LT(colourDistance(AccountLogoDots::wheelColor(-pi / 2 - 1e-6), top), 1e-4);
    // Three quarters of a turn forwards is the same direction as a quarter turn back, so an angle
    // a full turn on must give the same colour.
    EXPECT_LT(colourDistance(AccountLogoDots::wheelColor(3 * pi / 2), top), 1e-4);
    // Every stop is reached a seventh of the way on.
    const QColor third = AccountLogoDots::wheelColor(-pi / 2 + 3 * 2 * pi / 7);
    // Stops are counted from zero at the top, so three sevenths of a turn on is the one at index
    // 3.
    EXPECT_NEAR(third.redF(), 0.68, 1e-4);
    EXPECT_NEAR(third.blueF(), 0.95, 1e-4);
    // Neighbouring dots of a ring change colour gently all the way round, the last back to the first included.
    const QList<AccountLogoDots::Dot> dots = AccountLogoDots::signInDots();
    // The remainder wraps the neighbour index: for i = 24 dot 49 is compared with dot 25, which
    // closes the ring. The limit of 0.6 is measured on colourDistance's scale of 0 to 3.
    for (int i = 0; i < 25; ++i)
        EXPECT_LT(colourDistance(dots[25 + i].color, dots[25 + (i + 1) % 25].color), 0.6) << i;
}

TEST(AccountLogoDots, TheDialogRingsStartToTheRightOfTheCentre)
{
    const QList<AccountLogoDots::Dot> dots = AccountLogoDots::dialogDots(Qt::blue);
    // Guards the indices used below, the highest of which is 24.
    ASSERT_EQ(dots.size(), 54);
    EXPECT_EQ(dots[0].offset, QPointF(22, 0));
    // Index 24 already lies at radius 28, directly right of the centre like dot 0 at radius 22.
    EXPECT_EQ(dots[24].offset, QPointF(28, 0));
    EXPECT_DOUBLE_EQ(dots[10].diameter, 3);
}

namespace {

// Both replicas sit in one window, one above the other without overlapping: the account scene
// takes y 0 to 500, the credentials scene 510 to 700. The aliases let the tests fetch each one as
// a property of the window.
const QByteArray kScene = R"(
import QtQuick
import Vellport.Guides
Window {
    width: 700; height: 700; visible: true
    property alias account: account
    property alias credentials: credentials
    AppleAccountReferenceScene {
        id: account
        width: 500; height: 500
        step: 1
    }
    VellportCredentialsReferenceScene {
        id: credentials
        y: 510
        width: 700; height: 190
    }
}
)";

} // namespace

TEST(GuideReplicas, ScaleUniformlyToTheLargestFitOfTheirDesign)
{
    // Declared before the engine and the window so that the manual clock is already shared when
    // the scene's animations start, and is taken away after the window has been destroyed, since
    // locals go in reverse order.
    ManualGuideClock time;
    QQmlEngine engine;
    std::unique_ptr<QObject> window(makeQml(engine, kScene));
    ASSERT_NE(window, nullptr);
    auto *account = window->property("account").value<QQuickItem *>();
    auto *fitted = account->findChild<QQuickItem *>(QStringLiteral("replicaFitted"));
    ASSERT_NE(fitted, nullptr);
    // Step 1 is designed at 1000 × 640: half size in 500 points of width.
    EXPECT_DOUBLE_EQ(account->property("scaleFactor").toDouble(), 0.5);
    // The height of 500 would allow 500 / 640, about 0.78, but the smaller factor of 0.5 from the
    // width wins, and 640 * 0.5 gives the 320 below.
    EXPECT_DOUBLE_EQ(fitted->width(), 500);
    EXPECT_DOUBLE_EQ(fitted->height(), 320);
    // Step 4 is square.
    account->setProperty("step", 4);
    // No events are processed after the step changes: the bindings must have refitted the replica
    // by the time setProperty returns.
    EXPECT_DOUBLE_EQ(fitted->width(), 500);
    EXPECT_DOUBLE_EQ(fitted->height(), 500);

    auto *credentials = window->property("credentials").value<QQuickItem *>();
    auto *credentialsFitted = credentials->findChild<QQuickItem *>(QStringLiteral("replicaFitted"));
    // Here the height is the limit: 190 points for a design 380 high. The fitted width of 280 is
    // centred in the 700 available, which leaves (700 - 280) / 2 = 210 on the left.
    EXPECT_DOUBLE_EQ(credentials->property("scaleFactor").toDouble(), 190.0 / 380);
    EXPECT_DOUBLE_EQ(credentialsFitted->width(), 280);
    EXPECT_DOUBLE_EQ(credentialsFitted->x(), 210);
}

TEST(GuideReplicas, TheCredentialsReplicaMarksThePasswordFieldOnlyAtTheLastStep)
{
    ManualGuideClock time;
    QQmlEngine engine;
    std::unique_ptr<QObject> window(makeQml(engine, kScene));
    ASSERT_NE(window, nullptr);
    // The account website's still example: only the credentials replica's pointer moves.
    window->property("account").value<QQuickItem *>()->setProperty("isStaticExample", true);
    auto *credentials = window->property("credentials").value<QQuickItem *>();
    auto *field = credentials->findChild<QQuickItem *>(QStringLiteral("replicaPasswordField"));
    auto *text = credentials->findChild<QQuickItem *>(QStringLiteral("replicaPasswordText"));
    auto *cursor = credentials->findChild<QQuickItem *>(QStringLiteral("schematicCursor"));
    ASSERT_TRUE(field && text && cursor);
    // The animations start from queued events, so these must run before the pointer and the
    // clock's sleepers can be checked.
    ManualGuideClock::settle();
    EXPECT_TRUE(cursor->isVisible());
    // A sleeper is an animation waiting on the manual clock. The single one belongs to the
    // pointer, as the account scene was made static above.
    EXPECT_EQ(time.clock->sleeperCount(), 1);
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("xxxx-xxxx-xxxx-xxxx"));
    credentials->setProperty("showsResult", true);
    // The result is 16 bullets, one for each x of the placeholder and none for its three hyphens.
    EXPECT_EQ(text->property("text").toString(), QString(16, QChar(0x2022)));

    credentials->setProperty("step", 3);
    ManualGuideClock::settle();
    // Away from its starting step the replica hides the pointer, and the sleeper count of zero
    // shows that the animation has ended too, instead of running on unseen.
    EXPECT_FALSE(cursor->isVisible());
    EXPECT_EQ(time.clock->sleeperCount(), 0);
}

// The replicas name keys as this desktop does (Ctrl for the Mac's command key, Alt for its option key), as the
// guides' texts do.
TEST(GuideReplicas, ShortcutsAreNamedWithThisDesktopsKeys)
{
    ManualGuideClock time;
    QQmlEngine engine;
    // A scene of its own, because the menu bar schematic is needed next to the account scene. Step
    // 6 is the one with the copy hint, and the static example leaves the hint under the test's
    // control.
    std::unique_ptr<QObject> window(makeQml(engine, R"(
import QtQuick
import Vellport.Guides
Window {
    width: 700; height: 900; visible: true
    property alias account: account
    property alias menu: menu
    AppleAccountReferenceScene {
        id: account
        width: 500; height: 500
        step: 6
        isStaticExample: true
    }
    XcodeMenuBarSchematic {
        id: menu
        y: 510
        width: 460
    }
}
)"));
    ASSERT_NE(window, nullptr);
    auto *account = window->property("account").value<QQuickItem *>();
    QQuickItem *hint = child(account, QStringLiteral("siteCopyHintText"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->property("text").toString(), QStringLiteral("1. Highlight the entire password"));
    // The same text item carries both hints; this property switches it from the first to the
    // second.
    account->setProperty("showsCopyShortcut", true);
    EXPECT_EQ(hint->property("text").toString(), QStringLiteral("2. Press Ctrl+C to copy"));

    QStringList shortcuts;
    // Held in a std::function so that the lambda can call itself. It visits an item before its
    // children and the children in their order, so the list follows the visual tree. An item
    // without a shortcut property yields an invalid variant, which reads as an empty string and is
    // skipped.
    const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        const QString shortcut = item->property("shortcut").toString();
        if (!shortcut.isEmpty())
            shortcuts.append(shortcut);
        for (QQuickItem *inner : item->childItems())
            collect(inner);
    };
    collect(window->property("menu").value<QQuickItem *>());
    // The whole list is compared, so a missing, repeated or reordered shortcut fails as well as a
    // wrongly named one.
    EXPECT_EQ(shortcuts,
        (QStringList {QStringLiteral("Ctrl+,"), QStringLiteral("Ctrl+H"), QStringLiteral("Ctrl+Alt+H"),
            QStringLiteral("Ctrl+Q")}));
}

namespace {

// The model is a required property, so the window can't be created without it; LoadedContent
// passes it as an initial property.
const QByteArray kContent = R"(
import QtQuick
import Vellport.Guides
Window {
    width: 500; height: 560; visible: true
    required property XcodeGuideViewModel model
    XcodeGuideContent {
        viewModel: model
    }
}
)";

// The guide's content in a real window, with its model, and counters in place of the actions the
// model would trigger. The order of the members matters: the clock is shared before any QML is
// loaded, and the model and the engine outlive the window that uses them.
struct LoadedContent
{
    ManualGuideClock time;
    QQmlEngine engine;
    // Both finishing callbacks raise this one counter, so a test learns that one of them ran but
    // not which.
    int done = 0;
    int floated = 0;
    std::unique_ptr<XcodeGuideViewModel> model;
    std::unique_ptr<QObject> window;

    LoadedContent(bool detected, std::optional<QString> name, bool sheet)
    {
        // The callbacks capture this, so the object has to stay where it is while the model lives.
        // Without a sheet the last callback is an empty function, and the tests expect the float
        // button to be hidden in that case and visible with a sheet.
        model = std::make_unique<XcodeGuideViewModel>(detected, name, !sheet, [] {}, [this] { ++done; }, [this] { ++done; },
            sheet ? std::function<void()>([this] { ++floated; }) : std::function<void()>());
        // If the QML can't be made, window stays null and the activation below is skipped, which
        // is why each test asserts window first.
        window.reset(makeQml(engine, kContent, {{QStringLiteral("model"), QVariant::fromValue(model.get())}}));
        if (auto *quick = qobject_cast<QQuickWindow *>(window.get())) {
            // Key presses need an active window, and the wait lets it appear on screen before a
            // test sends input.
            quick->requestActivate();
            waitUntil([quick] { return quick->isExposed(); });
        }
    }
    // The window goes first because its bindings still point at the model and the engine.
    ~LoadedContent() { window.reset(); }
    QQuickItem *item(const char *name) const { return child(window.get(), QString::fromLatin1(name)); }
    // A missing item gives an empty string, so a comparison fails with a readable message and
    // nothing is dereferenced.
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    void click(const char *name)
    {
        // A failed assertion leaves click() but not the calling test, which carries on with its
        // next line.
        QQuickItem *button = item(name);
        ASSERT_NE(button, nullptr) << name;
        // The click goes to the window at the button's centre in scene coordinates, so it takes
        // the same path as a user's click and depends on what lies at that point.
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(qobject_cast<QQuickWindow *>(window.get()), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(XcodeGuideContent, ADetectedCertificateShowsItsBannerAndTheFinishButton)
{
    LoadedContent content(true, QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)"), false);
    ASSERT_NE(content.window, nullptr);
    EXPECT_EQ(content.text("guideStatusText"), QStringLiteral("Certificate Active"));
    EXPECT_TRUE(content.item("detectedBanner")->isVisible());
    EXPECT_EQ(content.text("detectedCertificateName"), QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)"));
    EXPECT_EQ(content.text("guidePrimaryButton"), QStringLiteral("Finish & Return to Vellport"));
    EXPECT_FALSE(content.item("previousStepButton")->isVisible());
    EXPECT_FALSE(content.item("floatOverXcodeButton")->isVisible());
    // The banner's own button finishes the guide as well, through a callback that counts into
    // done.
    content.click("continueToSignButton");
    EXPECT_EQ(content.done, 1);
}

TEST(XcodeGuideContent, TheFooterAndTheStepNodesFollowTheStep)
{
    LoadedContent content(false, std::nullopt, true);
    ASSERT_NE(content.window, nullptr);
    // The text ends in the single ellipsis character, not in three full stops.
    EXPECT_EQ(content.text("guideStatusText"), QStringLiteral("Monitoring Keychain\u2026"));
    EXPECT_FALSE(content.item("detectedBanner")->isVisible());
    EXPECT_FALSE(content.item("previousStepButton")->isVisible());
    EXPECT_EQ(content.text("guidePrimaryButton"), QStringLiteral("Next Step"));
    EXPECT_TRUE(content.item("floatOverXcodeButton")->isVisible());

    // The guide starts at step 1, so two presses lead to step 3.
    content.click("guidePrimaryButton");
    content.click("guidePrimaryButton");
    EXPECT_EQ(content.model->currentStep(), 3);
    // A node's state depends on its place relative to the current step: with step 3 current, 1 is
    // completed and 5 upcoming.
    EXPECT_EQ(content.item("stepNode3")->property("nodeState").toString(), QStringLiteral("current"));
    EXPECT_EQ(content.item("stepNode1")->property("nodeState").toString(), QStringLiteral("completed"));
    EXPECT_EQ(content.item("stepNode5")->property("nodeState").toString(), QStringLiteral("upcoming"));

    // A node jumps straight to its step, here from 3 to 5 without passing 4.
    content.click("stepNode5");
    EXPECT_EQ(content.model->currentStep(), 5);
    EXPECT_TRUE(content.item("previousStepButton")->isVisible());
    EXPECT_EQ(content.text("guidePrimaryButton"), QStringLiteral("Verify & Done"));

    // The troubleshooting stays open when the user leaves the step and comes back.
    EXPECT_FALSE(content.item("troubleshootingContent")->isVisible());
    content.click("troubleshootingDisclosure");
    // The open state is kept in the model, so it outlasts the visit to step 4 and back that
    // follows.
    EXPECT_TRUE(content.model->showTroubleshooting());
    EXPECT_TRUE(content.item("troubleshootingContent")->isVisible());
    content.click("previousStepButton");
    content.click("stepNode5");
    EXPECT_TRUE(content.item("troubleshootingContent")->isVisible());
    content.click("localDevelopmentButton");
    // The earlier presses of the primary button just moved the step, so this is the first
    // finishing callback to run.
    EXPECT_EQ(content.done, 1);

    content.click("floatOverXcodeButton");
    EXPECT_EQ(content.floated, 1);
}

TEST(XcodeGuideContent, ReturnTakesTheFootersPrimaryAction)
{
    LoadedContent content(false, std::nullopt, true);
    ASSERT_NE(content.window, nullptr);
    auto *window = qobject_cast<QQuickWindow *>(content.window.get());
    // The key is sent to the window without clicking an item first, so Return has to work with the
    // focus the content sets up by itself.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(content.model->currentStep(), 2);
    EXPECT_EQ(content.done, 0);
}

// MARK: The guide as a sheet

namespace {

// The guide in the program's sheet over a vivid window, so what shows through the sheet's rounded corners is plain.
const QByteArray kGuideSheet = R"(
import QtQuick
import Vellport.Guides
import Vellport.Shell
Window {
    width: 620; height: 680; visible: true
    color: "#00c000"
    required property XcodeGuideViewModel model
    ShellSheet {
        shown: true
        XcodeCertificateGuideSheet {
            viewModel: model
        }
    }
}
)";

} // namespace

// The header's and the footer's fills stop at the sheet's rounded border: its corners show the window behind.
TEST(XcodeGuideSheet, TheHeaderAndFooterFollowTheSheetsRoundedCorners)
{
    ManualGuideClock time;
    QQmlEngine engine;
    // The model lives on the stack and is declared before the root object, so the QML that refers
    // to it is destroyed first.
    XcodeGuideViewModel model(true, QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)"), false, [] {},
        [] {}, [] {}, [] {});
    std::unique_ptr<QObject> root(makeQml(engine, kGuideSheet, {{QStringLiteral("model"), QVariant::fromValue(&model)}}));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    ASSERT_NE(window, nullptr);
    const QImage frame = WindowScreenshot::grabWhenRendered(window);
    ASSERT_FALSE(frame.isNull());
    QQuickItem *border = child(window, QStringLiteral("sheetSurfaceBorder"));
    QQuickItem *header = child(window, QStringLiteral("guideHeader"));
    QQuickItem *footer = child(window, QStringLiteral("guideFooter"));
    ASSERT_TRUE(border && header && footer);
    const QRect sheet = border->mapRectToScene(QRectF(0, 0, border->width(), border->height())).toRect();
    // The header and the footer run to the sheet's edges.
    EXPECT_EQ(header->mapToScene(QPointF()).toPoint(), sheet.topLeft());
    // QRect's bottomRight() is the last pixel inside the rectangle, one short of the true edge:
    // with left 50 and width 520 it gives x 569, while the footer ends at 570. The added point
    // makes up for that.
    EXPECT_EQ(footer->mapToScene(QPointF(footer->width(), footer->height())).toPoint(), sheet.bottomRight() + QPoint(1, 1));

    // The frame is measured in device pixels, the items in logical ones: at a ratio of 2 the point
    // (10, 10) is read from pixel (20, 20).
    const qreal ratio = frame.devicePixelRatio();
    const auto showsWindow = [&](QPoint point) {
        const QColor colour = frame.pixelColor((QPointF(point) * ratio).toPoint());
        // The window behind has green 192 with no red or blue. The margin of 60 still accepts a
        // slightly blended pixel but rejects white and greys, whose channels are about equal.
        return colour.green() > colour.red() + 60 && colour.green() > colour.blue() + 60;
    };
    // Two points inside each corner, outside the border's rounding; and, as a check, the header's band itself.
    const struct
    {
        QPoint corner;
        // The diagonal direction from the corner pixel into the sheet, so one loop can serve all
        // four corners.
        QPoint inward;
    } corners[] = {{sheet.topLeft(), {1, 1}}, {sheet.topRight(), {-1, 1}}, {sheet.bottomLeft(), {1, -1}},
        {sheet.bottomRight(), {-1, -1}}};
    for (const auto &corner : corners) {
        for (const int step : {1, 2})
            EXPECT_TRUE(showsWindow(corner.corner + corner.inward * step)) << corner.corner.x() << "," << corner.corner.y();
    }
    // Guards against an empty pass: if the sheet weren't drawn at all, the corners would be green
    // too, but so would this point in the middle of the header, 4 below its top.
    EXPECT_FALSE(showsWindow(sheet.topLeft() + QPoint(sheet.width() / 2, 4)));
}
