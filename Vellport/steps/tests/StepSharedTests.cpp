// The pieces every step screen shares: the continue button's style under the onboarding guide.

#include "StepContinueButtonStyle.h"
#include "StepScreenshots.h"
#include "WindowScreenshot.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

namespace {

// The button is prominent when guideAction is -1 or the continuation is active. So 2 with an
// inactive continuation gives false, and 2 with an active one gives true.
TEST(StepContinueButtonStyle, TheButtonStepsBackOnlyWhileTheGuideIsOnAnEarlierAction)
{
    struct Case
    {
        int guideAction;
        bool isContinuationActive;
        bool prominent;
    };
    const Case cases[] = {
        {-1, false, true},
        {-1, true, true},
        {0, false, false},
        {2, false, false},
        {2, true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StepContinueButtonStyle::isProminent(c.guideAction, c.isContinuationActive), c.prominent)
            << c.guideAction << " " << c.isContinuationActive;
    }
}

TEST(StepContinueButton, FollowsTheGuideUnlessToldNotTo)
{
    QQmlEngine engine;
    // The program's QML modules are looked up under the resource root; without this path the
    // import of Vellport.Steps in the text below fails.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The aliases on the root item are how the test reaches the two buttons, since ids are not
    // visible from C++.
    component.setData(R"(
import QtQuick
import Vellport.Steps
Item {
    property alias guided: guided
    property alias plain: plain
    StepContinueButton { id: guided; text: "Continue" }
    StepContinueButton { id: plain; text: "Continue Setup"; followsGuide: false }
}
)",
        QUrl(QStringLiteral("qrc:/tests/continue.qml")));
    // create() returns null when the text does not compile or a type is missing, so the assertion
    // prints the component's own error.
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    QObject *guided = root->property("guided").value<QObject *>();
    QObject *plain = root->property("plain").value<QObject *>();
    EXPECT_EQ(guided->objectName(), QStringLiteral("guide-next-action"));
    EXPECT_EQ(guided->property("buttonStyle").toString(), QStringLiteral("prominent"));
    EXPECT_EQ(plain->property("buttonStyle").toString(), QStringLiteral("bordered"));

    // Walks one button through the table's cases: action 1 with no continuation makes it bordered,
    // and an active continuation makes it prominent again without the action being reset.
    guided->setProperty("guideAction", 1);
    EXPECT_EQ(guided->property("buttonStyle").toString(), QStringLiteral("bordered"));
    guided->setProperty("isGuideContinuationActive", true);
    EXPECT_EQ(guided->property("buttonStyle").toString(), QStringLiteral("prominent"));
    // The same flag that made the other button prominent changes nothing here, because
    // followsGuide is false.
    plain->setProperty("isGuideContinuationActive", true);
    EXPECT_EQ(plain->property("buttonStyle").toString(), QStringLiteral("bordered"));
}

// The item of that name under `item` in the visual tree (a repeater's items have no object parent to be found by).
QQuickItem *visualChild(QQuickItem *item, const QString &name)
{
    // Goes depth first: a child is tested before its own subtree, and that subtree before the next
    // sibling. The starting item itself is not tested, and null means no match below it.
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = visualChild(child, name))
            return found;
    }
    return nullptr;
}

// The segments share the track equally, at their own width and in a wider track, and none cuts its label.
TEST(StepSegmentedPicker, SegmentsAreEqualAndShowTheirWholeLabels)
{
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(R"(
import QtQuick
import QtQuick.Layouts
import Vellport.Steps
Window {
    width: 800; height: 60; visible: true
    property alias natural: natural
    property alias stretched: stretched
    RowLayout {
        anchors.fill: parent
        StepSegmentedPicker { id: natural; objectName: "natural"; segments: ["Default", "Custom image", "Plain"]; selectedIndex: 0 }
        StepSegmentedPicker {
            id: stretched; objectName: "stretched"
            Layout.preferredWidth: 360; Layout.maximumWidth: 360; Layout.fillWidth: true
            segments: ["Default", "Custom image", "Plain"]; selectedIndex: 1
        }
        Item { Layout.fillWidth: true }
    }
})",
        QUrl(QStringLiteral("qrc:/tests/segments.qml")));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    // The picture is dropped; the call is made to wait for a rendered frame, so that the layout
    // has given the items their final sizes before they are measured.
    WindowScreenshot::grabWhenRendered(window);
    QObject *root = window;
    for (const char *name : {"natural", "stretched"}) {
        SCOPED_TRACE(name);
        auto *picker = root->property(name).value<QQuickItem *>();
        ASSERT_NE(picker, nullptr);
        QList<QQuickItem *> segments;
        for (int index = 0; index < 3; ++index) {
            // Segments are named after their picker's objectName and their index, such as
            // "natural-0" or "stretched-2", so a picker without an objectName could not be
            // searched this way.
            QQuickItem *segment = visualChild(picker, QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(index));
            ASSERT_NE(segment, nullptr) << index;
            segments.append(segment);
        }
        for (QQuickItem *segment : segments) {
            EXPECT_DOUBLE_EQ(segment->width(), segments.first()->width());
            // A Text item sets truncated when it has elided its content, so this catches a
            // shortened label even where the widths are equal.
            EXPECT_FALSE(segment->property("contentItem").value<QQuickItem *>()->property("truncated").toBool());
            // Inside the track, one after the other.
            EXPECT_GE(segment->x(), 0);
            EXPECT_LE(segment->x() + segment->width(), picker->width());
        }
        EXPECT_LT(segments.at(0)->x(), segments.at(1)->x());
        EXPECT_LT(segments.at(1)->x(), segments.at(2)->x());
    }
    // Confirms that the layout really gave the second picker its 360 points, so the checks above
    // did run on a track of that width.
    EXPECT_DOUBLE_EQ(root->property("stretched").value<QQuickItem *>()->width(), 360);
}

} // namespace

// The light and dark runs come from the instantiation beside the fixture, so this test needs none
// of its own. The fixture also fails it on any QML warning given while the picture is drawn.
TEST_P(StepScreenshots, TheSharedControls)
{
    // The controls are set to differ: guideAction 0 without a continuation and followsGuide false
    // both give bordered buttons, the picker with no rows falls back on its placeholder, and one
    // toggle is checked while the other is disabled.
    shoot(QStringLiteral("step-shared-controls"), R"qml(
import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Steps
Window {
    width: 760; height: 170; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14
        RowLayout {
            spacing: 12
            StepBackButton { text: "Back to Build" }
            StepContinueButton { text: "Continue to DMG" }
            StepContinueButton { text: "Continue" ; guideAction: 0 }
            StepContinueButton { text: "Continue Setup"; followsGuide: false }
        }
        RowLayout {
            spacing: 12
            StepMenuPicker {
                rows: [{ title: "Orbit", tag: "Orbit" }, { title: "Orbit Beta", tag: "Orbit Beta" }]
                selectedRow: 1
            }
            StepMenuPicker { rows: []; placeholder: "Choose a signing certificate…" }
            StepSegmentedPicker { segments: ["Default", "Custom image", "Plain"]; selectedIndex: 1 }
        }
        RowLayout {
            spacing: 20
            StepToggle { text: "Include local app changes (3)"; checked: true }
            StepToggle { text: "Include local app changes (0)"; enabled: false }
        }
        Item { Layout.fillHeight: true }
    }
})qml");
}
