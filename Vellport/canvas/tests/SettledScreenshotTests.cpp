// The rule every picture is taken by (SettledScreenshot) and the checks every picture makes of the sheets over its
// window (SheetDrawingChecks), each on a small window that shows what it is there for.

#include "SettledScreenshot.h"
#include "SheetDrawingChecks.h"
#include "WaitUntil.h"

#include <QColor>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A model whose read ends a few turns of the event loop after it starts and then turns its colour green; reads of
// the kind `held` never end.
class ReadingModel : public QObject, public ReadsInFlight
{
    Q_OBJECT
    Q_PROPERTY(QColor colour READ colour NOTIFY colourChanged)

public:
    QColor colour() const { return m_colour; }
    void startRead(int turns)
    {
        m_turnsLeft = turns;
        step();
    }
    void hold(const QString &kind) { m_held = kind; }
    QStringList readsInFlight() const override
    {
        QStringList reads;
        if (m_turnsLeft > 0)
            reads.append(QStringLiteral("colour read"));
        if (!m_held.isEmpty())
            reads.append(m_held);
        return reads;
    }

Q_SIGNALS:
    void colourChanged();

private:
    void step()
    {
        if (m_turnsLeft == 0)
            return;
        if (--m_turnsLeft == 0) {
            m_colour = QColor(0, 200, 0);
            Q_EMIT colourChanged();
            return;
        }
        QTimer::singleShot(0, this, [this] { step(); });
    }

    QColor m_colour {200, 0, 0};
    int m_turnsLeft = 0;
    QString m_held;
};

const QByteArray kReadingWindow = R"(
import QtQuick
import Vellport.Canvas
Window {
    id: root
    required property QtObject model
    readonly property bool motionReduced: StudioDesignTokens.reduceMotion
    width: 200; height: 120; visible: true
    Rectangle { anchors.fill: parent; color: root.model.colour }
}
)";

std::unique_ptr<QQmlApplicationEngine> loadWindow(const QByteArray &qml, const QVariantMap &properties = {})
{
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->setInitialProperties(properties);
    engine->loadData(qml, QUrl(QStringLiteral("qrc:/tests/settled.qml")));
    return engine;
}

// The picture shows the window once its read has ended, with motion reduced and the window active; a read the
// test holds on purpose is not waited for.
TEST(SettledScreenshot, WaitsForTheReadsInFlightOfTheWindowsModels)
{
    ReadingModel model;
    const auto engine = loadWindow(kReadingWindow, {{QStringLiteral("model"), QVariant::fromValue(&model)}});
    ASSERT_EQ(engine->rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(WindowScreenshot::grabWhenRendered(window).isNull());

    model.startRead(5);
    const QImage settled = SettledScreenshot::frame(window, {&model});
    ASSERT_FALSE(settled.isNull());
    EXPECT_EQ(settled.pixelColor(100, 60), QColor(0, 200, 0));
    EXPECT_TRUE(window->isActive());
    EXPECT_TRUE(window->property("motionReduced").toBool());

    model.hold(QStringLiteral("tool check"));
    const QImage held = SettledScreenshot::frame(window, {&model}, {QStringLiteral("tool check")});
    EXPECT_FALSE(held.isNull());
    EXPECT_EQ(SettledScreenshot::readsInFlight({window, &model}), QStringList {QStringLiteral("tool check")});
}

// A window whose colour changes at the end of an animation that began before the picture was asked for, with
// motion not yet reduced: it holds still on the way, where two frames in a row are alike. Its panel fades in by a
// behaviour, as slowly.
const QByteArray kAnimatedWindow = R"(
import QtQuick
import Vellport.Canvas
Window {
    width: 200; height: 120; visible: true
    Rectangle {
        id: fill
        anchors.fill: parent
        color: "#c80000"
        Rectangle {
            objectName: "panel"
            width: 40; height: 40
            color: "#0000c8"
            opacity: 0
            Behavior on opacity {
                NumberAnimation { duration: StudioDesignTokens.duration(600); easing.type: Easing.OutCubic }
            }
        }
        // Turns for good (in place): no picture waits for it.
        RotationAnimation on rotation {
            loops: Animation.Infinite
            from: 0
            to: 0
        }
    }
    SequentialAnimation {
        objectName: "change"
        PauseAnimation { duration: StudioDesignTokens.duration(400) }
        PropertyAction { target: fill; property: "color"; value: "#00c800" }
    }
}
)";

// The picture shows where an animation under way ends, not a still moment of it; one that never ends is not
// waited for.
TEST(SettledScreenshot, WaitsForTheAnimationsUnderWay)
{
    const auto engine = loadWindow(kAnimatedWindow);
    ASSERT_EQ(engine->rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
    ASSERT_NE(window, nullptr);
    SettledScreenshot::setReduceMotion(*engine, false);
    ASSERT_FALSE(WindowScreenshot::grabWhenRendered(window).isNull());
    QObject *change = window->findChild<QObject *>(QStringLiteral("change"));
    ASSERT_NE(change, nullptr);
    QObject *panel = window->findChild<QObject *>(QStringLiteral("panel"));
    ASSERT_NE(panel, nullptr);
    QMetaObject::invokeMethod(change, "start");
    panel->setProperty("opacity", 1);
    EXPECT_EQ(SettledScreenshot::animationsRunning({window}),
        (QStringList {QStringLiteral("QQuickNumberAnimation"), QStringLiteral("QQuickSequentialAnimation change")}));

    const QImage settled = SettledScreenshot::frame(window);
    ASSERT_FALSE(settled.isNull());
    EXPECT_EQ(settled.pixelColor(100, 60), QColor(0, 200, 0));
    // Blue, give or take the rounding of a translucent batch drawn whole.
    const QColor shown = settled.pixelColor(20, 20);
    EXPECT_LE(std::max({shown.red(), shown.green(), std::abs(shown.blue() - 200)}), 2) << shown.name().toStdString();
    EXPECT_TRUE(SettledScreenshot::animationsRunning({window}).isEmpty());
}

// A control with a tool tip that opens as soon as the pointer rests on it, and one without.
const QByteArray kHoveredWindow = R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 240; height: 160; visible: true
    color: "#808080"
    Button {
        objectName: "helped"
        x: 20; y: 20; width: 100; height: 40
        text: "Help"
        hoverEnabled: true
        ToolTip.visible: hovered
        ToolTip.delay: 0
        ToolTip.text: "A tip"
    }
    Button {
        objectName: "plain"
        x: 20; y: 90; width: 100; height: 40
        text: "Plain"
    }
}
)";

// Where a click or a move left the pointer, a control would show hovered and its tool tip open after its delay, in
// one picture and not the other: the picture is the one the window shows without the pointer. A tool tip shown on
// purpose, not by hovering, is drawn.
TEST(SettledScreenshot, LeavesOutWhatThePointerLeftHovered)
{
    const auto engine = loadWindow(kHoveredWindow);
    ASSERT_EQ(engine->rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
    ASSERT_NE(window, nullptr);
    auto *helped = window->findChild<QQuickItem *>(QStringLiteral("helped"));
    auto *plain = window->findChild<QQuickItem *>(QStringLiteral("plain"));
    ASSERT_NE(helped, nullptr);
    ASSERT_NE(plain, nullptr);
    QQmlExpression tipShown(qmlContext(helped), helped, QStringLiteral("ToolTip.toolTip.visible"));
    const QImage untouched = SettledScreenshot::frame(window);
    ASSERT_FALSE(untouched.isNull());

    const auto centre = [](QQuickItem *item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    };
    QTest::mouseMove(window, centre(helped));
    ASSERT_TRUE(waitUntil([&] { return helped->property("hovered").toBool() && tipShown.evaluate().toBool(); }));
    const QImage afterHover = SettledScreenshot::frame(window);
    EXPECT_FALSE(helped->property("hovered").toBool());
    EXPECT_FALSE(tipShown.evaluate().toBool());
    EXPECT_EQ(afterHover, untouched);

    // Shown by the test for the plain control, the tip stays in the picture.
    QQmlExpression showTip(qmlContext(plain), plain, QStringLiteral("ToolTip.show(\"Shown\", -1)"));
    showTip.evaluate();
    ASSERT_FALSE(showTip.hasError()) << showTip.error().toString().toStdString();
    ASSERT_TRUE(waitUntil([&] { return tipShown.evaluate().toBool(); }));
    const QImage shown = SettledScreenshot::frame(window);
    EXPECT_TRUE(tipShown.evaluate().toBool());
    EXPECT_NE(shown, untouched);
}

// A sheet over a window: a header and a footer that run to its edges, and a body between them. `header` and
// `footer` are the types of the two bands; `bodyHeight` the body's height in a sheet 300 high; `ownBorder` adds a
// border of the content's own over the sheet's.
QByteArray sheetWindow(const char *header, const char *footer, int bodyHeight, bool ownBorder)
{
    return QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
Window {
    // A band as a plain rectangle: square in every corner.
    component SquareBand: Rectangle {
        property int edge: Qt.TopEdge
    }
    width: 500; height: 420; visible: true
    color: "#808080"
    StudioSheet {
        objectName: "sheet"
        visible: true
        closePolicy: Popup.NoAutoClose
        Item {
            implicitWidth: 360
            implicitHeight: 300
            ColumnLayout {
                anchors.fill: parent
                spacing: 0
                )")
        + header + QByteArrayLiteral(R"( { Layout.fillWidth: true; implicitHeight: 50; color: "white" }
                Item { Layout.fillWidth: true; implicitHeight: )")
        + QByteArray::number(bodyHeight) + QByteArrayLiteral(R"( }
                )")
        + footer
        + QByteArrayLiteral(R"( { Layout.fillWidth: true; implicitHeight: 50; color: "white"; edge: Qt.BottomEdge }
            }
            Rectangle {
                objectName: "sheetBorder"
                visible: )")
        + (ownBorder ? "true" : "false") + QByteArrayLiteral(R"(
                anchors.fill: parent
                color: "transparent"
                border.width: 1
            }
        }
    }
}
)");
}

// The checks find a square corner, content that runs past the sheet's surface and a second border, and find
// nothing on a sheet drawn whole.
TEST(SheetDrawingChecks, FindSquareCornersOverflowingContentAndASecondBorder)
{
    const struct
    {
        const char *name;
        QByteArray qml;
        const char *finding; // empty: none
    } cases[] = {
        {"whole", sheetWindow("StudioSheetBand", "StudioSheetBand", 200, false), ""},
        {"square header", sheetWindow("SquareBand", "StudioSheetBand", 200, false), "square corner"},
        {"square footer", sheetWindow("StudioSheetBand", "SquareBand", 200, false), "square corner"},
        {"taller content", sheetWindow("StudioSheetBand", "StudioSheetBand", 230, false), "on a sheet at"},
        {"second border", sheetWindow("StudioSheetBand", "StudioSheetBand", 200, true), "borders.size()"},
    };
    for (const auto &sheetCase : cases) {
        SCOPED_TRACE(sheetCase.name);
        const auto engine = loadWindow(sheetCase.qml);
        ASSERT_EQ(engine->rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        ASSERT_NE(window, nullptr);
        QObject *sheet = window->findChild<QObject *>(QStringLiteral("sheet"));
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(waitUntil([&] { return sheet->property("opened").toBool(); }));
        const QImage frame = SettledScreenshot::frame(window);
        ASSERT_FALSE(frame.isNull());

        ::testing::TestPartResultArray findings;
        {
            const ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &findings);
            SheetDrawingChecks::expectSheetsDrawnWhole(window, frame);
        }
        if (QByteArray(sheetCase.finding).isEmpty()) {
            EXPECT_EQ(findings.size(), 0) << (findings.size() ? findings.GetTestPartResult(0).message() : "");
            continue;
        }
        bool found = false;
        for (int index = 0; index < findings.size(); ++index)
            found = found || QByteArray(findings.GetTestPartResult(index).message()).contains(sheetCase.finding);
        EXPECT_TRUE(found) << findings.size() << " findings, none with \"" << sheetCase.finding << "\"";
    }
}

} // namespace

#include "SettledScreenshotTests.moc"
