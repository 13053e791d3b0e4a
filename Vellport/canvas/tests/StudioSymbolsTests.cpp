#include "StudioShadowPainter.h"
#include "StudioSymbols.h"

#include <gtest/gtest.h>

namespace {

int coveredPixels(const QImage &image)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return covered;
}

} // namespace

// A name whose drawing is missing (an own file not compiled in, a theme icon not installed) would draw nothing.
TEST(StudioSymbols, EverySymbolOfTheTableDrawsSomething)
{
    for (const QString &name : StudioSymbols::names()) {
        EXPECT_FALSE(StudioSymbols::filePath(name).isEmpty()) << name.toStdString();
        const QImage image = StudioSymbols::render(name, QSize(24, 24), Qt::black);
        EXPECT_GT(coveredPixels(image), 20) << name.toStdString();
    }
}

TEST(StudioSymbols, SymbolsAreDrawnInTheColourAskedFor)
{
    const QImage image = StudioSymbols::render(QStringLiteral("stop.fill"), QSize(20, 20), QColor(0xff, 0x3b, 0x30));
    EXPECT_EQ(image.size(), QSize(20, 20));
    const QColor centre = image.pixelColor(10, 10);
    EXPECT_EQ(centre.red(), 0xff);
    EXPECT_EQ(centre.green(), 0x3b);
    EXPECT_EQ(centre.blue(), 0x30);
}

TEST(StudioSymbols, AnUnknownNameDrawsATransparentPicture)
{
    EXPECT_TRUE(StudioSymbols::filePath(QStringLiteral("no.such.symbol")).isEmpty());
    const QImage image = StudioSymbols::render(QStringLiteral("no.such.symbol"), QSize(8, 8), Qt::black);
    EXPECT_EQ(image.size(), QSize(8, 8));
    EXPECT_EQ(coveredPixels(image), 0);
}

// A shadow is strongest under its shape, fades out over the blur and is moved by its offset; a second request for
// the same shape reuses the picture instead of blurring again.
TEST(StudioShadowPainter, BlursTheShapeOnceAndKeepsThePicture)
{
    StudioShadowPainter::Shape shape;
    shape.pixels = QSize(140, 120);
    shape.margin = 20;
    shape.radius = 8;
    shape.blur = 10;
    shape.offsetY = 5;
    shape.color = qRgba(0, 0, 0, 128);
    const int before = StudioShadowPainter::picturesMade();
    const QImage picture = StudioShadowPainter::picture(shape);
    EXPECT_EQ(StudioShadowPainter::picturesMade(), before + 1);
    ASSERT_EQ(picture.size(), QSize(140, 120));
    const auto alphaAt = [&](int x, int y) { return qAlpha(picture.pixel(x, y)); };
    // Under the middle of the shape (moved down by 5): the colour's own opacity.
    EXPECT_NEAR(alphaAt(70, 65), 128, 2);
    // Fading across the edge, nothing in the far corner.
    EXPECT_GT(alphaAt(70, 25), 0);
    EXPECT_LT(alphaAt(70, 25), 128);
    EXPECT_EQ(alphaAt(0, 0), 0);
    // The offset: more shadow below the shape than above it.
    EXPECT_GT(alphaAt(70, 104), alphaAt(70, 16));

    EXPECT_EQ(StudioShadowPainter::picture(shape), picture);
    EXPECT_EQ(StudioShadowPainter::picturesMade(), before + 1);
    shape.offsetY = 0;
    (void)StudioShadowPainter::picture(shape);
    EXPECT_EQ(StudioShadowPainter::picturesMade(), before + 2);
}
