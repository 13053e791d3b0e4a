#include "PictureView.h"
#include "WindowScreenshot.h"

#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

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

// A square picture painted to its corners, as an app icon without transparent margins is.
QImage squarePicture()
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(255, 0, 0));
    return image;
}

class SquarePictures : public QQuickImageProvider
{
public:
    SquarePictures()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {
    }
    QImage requestImage(const QString &id, QSize *size, const QSize &) override
    {
        ids.append(id);
        const QImage image = id.startsWith(QLatin1String("icon")) ? squarePicture() : QImage();
        if (size)
            *size = image.size();
        return image;
    }
    QStringList ids;
};

// A picture named by its address, from the engine's image provider or a file, fills its frame up to the
// rounded corners and no further: the corner stays the window's, the middle of each edge is the picture's.
TEST(PictureView, AnAddressedPictureIsClippedToItsRoundedFrame)
{
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("icon.png"));
    ASSERT_TRUE(squarePicture().save(file));
    struct Case
    {
        QString source;
        bool shows;
    };
    const QList<Case> cases {
        {QStringLiteral("image://squares/icon-orbit?7"), true},
        {QUrl::fromLocalFile(file).toString(), true},
        {QStringLiteral("image://squares/missing"), false},
        {QStringLiteral("image://nobody/icon"), false},
        {QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        QQmlApplicationEngine engine;
        auto *provider = new SquarePictures;
        engine.addImageProvider(QStringLiteral("squares"), provider);
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.setInitialProperties({{QStringLiteral("source"), c.source}});
        engine.loadData(R"(
import QtQuick
import Vellport.Canvas
Window {
    id: root
    required property string source
    width: 60; height: 60; visible: true
    color: "white"
    PictureView { objectName: "icon"; x: 16; y: 16; width: 28; height: 28; fit: true; cornerRadius: 6.5; source: root.source }
})");
        ASSERT_EQ(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        ASSERT_NE(window, nullptr);
        auto *icon = window->findChild<QQuickItem *>(QStringLiteral("icon"));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->property("hasImage").toBool(), c.shows);
        if (c.source.startsWith(QLatin1String("image://squares/"))) {
            EXPECT_EQ(provider->ids, QStringList {c.source.mid(QStringLiteral("image://squares/").size())});
        }

        const QImage frame = WindowScreenshot::grabWhenRendered(window);
        ASSERT_FALSE(frame.isNull());
        const qreal ratio = frame.devicePixelRatio();
        const auto pixel = [&](qreal x, qreal y) { return frame.pixelColor(QPoint(int(x * ratio), int(y * ratio))); };
        const QColor red(255, 0, 0);
        const QColor white(255, 255, 255);
        EXPECT_EQ(pixel(30, 30), c.shows ? red : white);
        for (const QPointF edge : {QPointF(30, 16.5), QPointF(16.5, 30), QPointF(43.5, 30), QPointF(30, 43.5)})
            EXPECT_EQ(pixel(edge.x(), edge.y()), c.shows ? red : white) << edge.x() << "," << edge.y();
        // Outside the 6.5-point arc of every corner.
        for (const QPointF corner :
            {QPointF(16.5, 16.5), QPointF(43.5, 16.5), QPointF(16.5, 43.5), QPointF(43.5, 43.5)})
            EXPECT_EQ(pixel(corner.x(), corner.y()), white) << corner.x() << "," << corner.y();
    }
}

// Durations keep their places as their numbers change: every digit takes the width of the widest one, where the
// text font's own digits differ in width ("1" is narrower than "0").
TEST(StudioMonospacedDigitsText, EveryDigitTakesTheSameWidth)
{
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(R"(
import QtQuick
import Vellport.Canvas
Window {
    width: 200; height: 100; visible: true
    Column {
        StudioMonospacedDigitsText { objectName: "ones"; text: "11.1s"; textStyle: "caption" }
        StudioMonospacedDigitsText { objectName: "zeros"; text: "00.0s"; textStyle: "caption" }
        StudioText { objectName: "plainOnes"; text: "11.1s"; textStyle: "caption" }
        StudioText { objectName: "plainZeros"; text: "00.0s"; textStyle: "caption" }
        StudioMonospacedDigitsText { objectName: "build"; text: "Build 12"; textStyle: "caption2" }
        StudioText { objectName: "plainBuild"; text: "Build"; textStyle: "caption2" }
    }
})");
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    const auto named
        = [window](const char *name) { return window->findChild<QQuickItem *>(QString::fromLatin1(name)); };
    ASSERT_TRUE(named("ones") && named("zeros") && named("plainOnes") && named("plainZeros"));
    // The font's own digits are not all as wide: the plain texts differ.
    EXPECT_LT(named("plainOnes")->implicitWidth() + 1, named("plainZeros")->implicitWidth());

    EXPECT_EQ(named("ones")->property("text").toString(), QStringLiteral("11.1s"));
    EXPECT_DOUBLE_EQ(named("ones")->implicitWidth(), named("zeros")->implicitWidth());
    const double digitWidth = named("ones")->property("digitWidth").toDouble();
    EXPECT_GT(digitWidth, 5);
    // Piece by piece: "1", "1", ".", "1", "s", side by side.
    const QVariantList pieces = named("ones")->property("pieces").toList();
    ASSERT_EQ(pieces.size(), 5);
    const auto piece = [&](int index, const char *key) { return pieces.at(index).toMap().value(QLatin1String(key)); };
    for (const int digit : {0, 1, 3})
        EXPECT_DOUBLE_EQ(piece(digit, "width").toDouble(), digitWidth) << digit;
    EXPECT_EQ(piece(2, "text").toString(), QStringLiteral("."));
    EXPECT_LT(piece(2, "width").toDouble(), digitWidth);
    EXPECT_DOUBLE_EQ(piece(1, "x").toDouble(), piece(0, "x").toDouble() + digitWidth);
    EXPECT_DOUBLE_EQ(piece(4, "x").toDouble() + piece(4, "width").toDouble(), named("ones")->implicitWidth());
    // As tall as a text of its style, so it takes a text's place in a row.
    EXPECT_DOUBLE_EQ(named("ones")->implicitHeight(), named("plainOnes")->implicitHeight());

    // The text between digits stays in one piece, its blanks included: "Build " then the digits.
    QQuickItem *build = named("build");
    ASSERT_NE(build, nullptr);
    const QVariantList buildPieces = build->property("pieces").toList();
    ASSERT_EQ(buildPieces.size(), 3);
    EXPECT_EQ(buildPieces.at(0).toMap().value(QStringLiteral("text")).toString(), QStringLiteral("Build "));
    EXPECT_GT(buildPieces.at(1).toMap().value(QStringLiteral("x")).toDouble(), named("plainBuild")->implicitWidth());
}

// A symbol that a layout puts between two pixels (a row centres it by half a pixel) is laid on whole pixels, so it
// shows exactly as drawn instead of smeared over two rows and columns: at a corner half a pixel off, and under a
// holder half a pixel off, the window shows the very pixels of a symbol on whole pixels, one pixel further on.
TEST(StudioSymbol, IsLaidOnWholePixels)
{
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(R"(
import QtQuick
import Vellport.Canvas
Window {
    width: 120; height: 60; visible: true
    color: "white"
    StudioSymbol { x: 10; y: 20; name: "info.circle.fill"; size: 10; color: "black" }
    StudioSymbol { x: 40.5; y: 20.5; name: "info.circle.fill"; size: 10; color: "black" }
    Item {
        x: 70.5; y: 19.5
        StudioSymbol { name: "info.circle.fill"; size: 10; color: "black" }
    }
})");
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    const QImage frame = WindowScreenshot::grabWhenRendered(window).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(frame.isNull());
    const QImage onWholePixels = frame.copy(10, 20, 10, 10);
    EXPECT_EQ(frame.copy(41, 21, 10, 10), onWholePixels);
    EXPECT_EQ(frame.copy(71, 20, 10, 10), onWholePixels);
}

} // namespace
