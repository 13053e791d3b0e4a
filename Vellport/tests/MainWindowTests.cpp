/*
 * Loads the main window from its QML resource, grabs one rendered frame and checks that it is not
 * blank.
 */
#include "WindowScreenshot.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Vellport_ShellPlugin)

TEST(MainWindow, LoadsAndRendersAFrame)
{
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/Vellport/Shell/Main.qml")));
    // A failed load leaves no root object, and first() below needs one.
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), QStringLiteral("Vellport"));

    const QImage frame = WindowScreenshot::grabWhenRendered(window);
    ASSERT_FALSE(frame.isNull());
    EXPECT_GE(frame.width(), 980);
    // A frame of one flat colour means nothing was drawn.
    bool varied = false;
    const QRgb first = frame.pixel(0, 0);
    // Samples every seventh pixel each way, so a row 980 wide gives 140 samples, x 0 to 973.
    for (int y = 0; y < frame.height() && !varied; y += 7)
        for (int x = 0; x < frame.width() && !varied; x += 7)
            varied = frame.pixel(x, y) != first;
    EXPECT_TRUE(varied);
}
