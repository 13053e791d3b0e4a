#include "WaitUntil.h"
#include "WindowScreenshot.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <cmath>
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

// A sheet hangs from its place just below the window's toolbar, centred across, and grows downward: a content that
// changes height leaves its top edge where it was, as a Mac sheet does (a centred one would move its top by half
// the change). Only a sheet too tall for the room below its place moves up, as far as it must.
TEST(StudioSheet, KeepsItsTopEdgeWhileItsContentChangesHeight)
{
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
import Vellport.Canvas
ApplicationWindow {
    width: 600; height: 500; visible: true
    property alias content: content
    header: Rectangle { implicitHeight: 52; color: "grey" }
    StudioSheet {
        objectName: "sheet"
        visible: true
        closePolicy: Popup.NoAutoClose
        Rectangle { id: content; implicitWidth: 301; implicitHeight: 200; color: "white" }
    }
})");
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    auto *content = window->property("content").value<QQuickItem *>();
    auto *sheet = window->findChild<QObject *>(QStringLiteral("sheet"));
    ASSERT_TRUE(content && sheet);
    auto *surface = sheet->property("background").value<QQuickItem *>();
    ASSERT_NE(surface, nullptr);
    const auto frame = [&] {
        WindowScreenshot::grabWhenRendered(window);
        return surface->mapRectToScene(QRectF(0, 0, surface->width(), surface->height()));
    };
    ASSERT_TRUE(waitUntil([&] { return sheet->property("opened").toBool(); }));

    const QRectF first = frame();
    EXPECT_EQ(first.height(), 200);
    EXPECT_GE(first.top(), 52);
    EXPECT_LE(first.top(), 52 + 10);
    // Centred across, on whole points.
    EXPECT_EQ(first.left(), std::round((600 - 301) / 2.0));
    EXPECT_EQ(first.top(), std::round(first.top()));
    for (const qreal height : {320.0, 120.0, 260.0}) {
        content->setImplicitHeight(height);
        const QRectF grown = frame();
        EXPECT_EQ(grown.height(), height);
        EXPECT_EQ(grown.top(), first.top()) << height;
        EXPECT_EQ(grown.left(), first.left()) << height;
    }

    // Taller than the room below its place: it moves up, and stays inside the window.
    content->setImplicitHeight(470);
    const QRectF tall = frame();
    EXPECT_LT(tall.top(), first.top());
    EXPECT_GE(tall.top(), 0);
    EXPECT_LE(tall.bottom(), 500);
}

} // namespace
