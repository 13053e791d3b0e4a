#include "WindowScreenshot.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <gtest/gtest.h>

namespace {

// A popup on the sheet surface whose content paints up to every edge, as a sheet's white header and footer do:
// the surface's border stays in sight over it, unless the holder draws a border of its own.
TEST(StudioSheetSurface, TheBorderShowsOverContentThatRunsToTheEdge)
{
    for (const bool drawsBorder : {true, false}) {
        SCOPED_TRACE(drawsBorder);
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.setInitialProperties({{QStringLiteral("drawsBorder"), drawsBorder}});
        engine.loadData(R"(
import QtQuick
import QtQuick.Controls
import Vellport.Canvas
Window {
    id: root
    required property bool drawsBorder
    width: 400; height: 300; visible: true
    color: "white"
    Popup {
        x: 50; y: 50; width: 300; height: 200
        padding: 0
        visible: true
        closePolicy: Popup.NoAutoClose
        background: StudioSheetSurface { drawsBorder: root.drawsBorder }
        Rectangle { anchors.fill: parent; color: "#ff0000" }
    }
})");
        ASSERT_EQ(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        ASSERT_NE(window, nullptr);
        const QImage frame = WindowScreenshot::grabWhenRendered(window);
        ASSERT_FALSE(frame.isNull());
        const QRgb content = qRgb(255, 0, 0);
        // Inside, the content; on each straight edge, the border over it.
        EXPECT_EQ(frame.pixel(200, 150), content);
        for (const QPoint edge : {QPoint(50, 150), QPoint(349, 150), QPoint(200, 50), QPoint(200, 249)}) {
            if (drawsBorder)
                EXPECT_NE(frame.pixel(edge), content) << edge.x() << "," << edge.y();
            else
                EXPECT_EQ(frame.pixel(edge), content) << edge.x() << "," << edge.y();
        }
    }
}

} // namespace
