// The pieces every step screen shares: the continue button's style under the onboarding guide and the picture
// view's placement.

#include "StepContinueButtonStyle.h"
#include "PictureView.h"
#include "StepScreenshots.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>

namespace {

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
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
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
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    QObject *guided = root->property("guided").value<QObject *>();
    QObject *plain = root->property("plain").value<QObject *>();
    EXPECT_EQ(guided->objectName(), QStringLiteral("guide-next-action"));
    EXPECT_EQ(guided->property("buttonStyle").toString(), QStringLiteral("prominent"));
    EXPECT_EQ(plain->property("buttonStyle").toString(), QStringLiteral("bordered"));

    guided->setProperty("guideAction", 1);
    EXPECT_EQ(guided->property("buttonStyle").toString(), QStringLiteral("bordered"));
    guided->setProperty("isGuideContinuationActive", true);
    EXPECT_EQ(guided->property("buttonStyle").toString(), QStringLiteral("prominent"));
    plain->setProperty("isGuideContinuationActive", true);
    EXPECT_EQ(plain->property("buttonStyle").toString(), QStringLiteral("bordered"));
}

TEST(PictureView, AFittedPictureKeepsItsProportionsAndIsCentred)
{
    struct Case
    {
        QSizeF image;
        QSizeF item;
        bool fit;
        QRectF drawn;
    };
    const Case cases[] = {
        {{200, 100}, {50, 50}, true, {0, 12.5, 50, 25}},
        {{100, 200}, {50, 50}, true, {12.5, 0, 25, 50}},
        {{200, 100}, {50, 50}, false, {0, 0, 50, 50}},
        // Nothing to keep the proportions of.
        {{0, 0}, {50, 50}, true, {0, 0, 50, 50}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PictureView::drawnRect(c.image, c.item, c.fit), c.drawn)
            << c.image.width() << "x" << c.image.height();
}

} // namespace

TEST_P(StepScreenshots, TheSharedControls)
{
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
