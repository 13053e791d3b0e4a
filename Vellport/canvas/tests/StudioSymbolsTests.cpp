#include "StudioShadowPainter.h"
#include "StudioSymbols.h"

#include <algorithm>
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

// A symbol's picture is drawn once for a name, size and colour: the same picture as a fresh drawing, and a second
// request, from any item, is served from the kept one; another size or colour is a picture of its own.
TEST(StudioSymbols, APictureIsDrawnOncePerNameSizeAndColour)
{
    const QString name = QStringLiteral("stop.fill");
    const QColor red(0xff, 0x3b, 0x30);
    const int before = StudioSymbols::picturesDrawn();
    const QImage picture = StudioSymbols::picture(name, QSize(21, 21), red);
    EXPECT_EQ(StudioSymbols::picturesDrawn(), before + 1);
    EXPECT_EQ(picture, StudioSymbols::render(name, QSize(21, 21), red));

    EXPECT_EQ(StudioSymbols::picture(name, QSize(21, 21), red), picture);
    EXPECT_EQ(StudioSymbols::picturesDrawn(), before + 1);

    const QImage larger = StudioSymbols::picture(name, QSize(22, 22), red);
    EXPECT_EQ(larger.size(), QSize(22, 22));
    const QImage black = StudioSymbols::picture(name, QSize(21, 21), Qt::black);
    EXPECT_EQ(qRed(black.pixel(10, 10)), 0);
    EXPECT_EQ(StudioSymbols::picturesDrawn(), before + 3);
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

// A large shadow keeps only one column and one row of its straight middle; made from its slices it is the whole
// picture blurred in one piece, pixel for pixel, whatever its offset, scale or corners, and a shape too small to
// stretch is kept whole.
TEST(StudioShadowPainter, SlicesDrawTheWholePicture)
{
    struct Case
    {
        const char *what;
        QSize pixels;
        double scale, margin, radius, blur, offsetX, offsetY;
        bool stretches;
    };
    const Case cases[] = {
        {"a sheet", QSize(760, 520), 1, 40, 12, 20, 0, 10, true},
        {"a card moved left and up", QSize(400, 180), 1, 12, 8, 5, -2, -1, true},
        {"a menu at twice the pixels", QSize(480, 600), 2, 26, 6, 12, 0, 2, true},
        {"a fractional scale", QSize(301, 207), 1.25, 9.6, 6.5, 3, 0, 0.8, true},
        {"an icon too small to stretch", QSize(34, 34), 1, 6.8, 6.5, 3, 0, 0.8, false},
    };
    for (const Case &c : cases) {
        StudioShadowPainter::Shape shape {c.pixels, c.scale, c.margin, c.radius, c.blur, c.offsetX, c.offsetY,
            qRgba(10, 20, 30, 60)};
        const StudioShadowPainter::Slices slices = StudioShadowPainter::slices(shape);
        EXPECT_EQ(slices.extraColumns > 0 && slices.extraRows > 0, c.stretches) << c.what;
        if (c.stretches) {
            EXPECT_LT(slices.picture.width() * slices.picture.height(), c.pixels.width() * c.pixels.height() / 4)
                << c.what;
        }
        const QImage joined = StudioShadowPainter::joined(slices);
        const QImage whole = StudioShadowPainter::blurredWhole(shape);
        ASSERT_EQ(joined.size(), whole.size()) << c.what;
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                differing += joined.pixel(x, y) != whole.pixel(x, y);
        EXPECT_EQ(differing, 0) << c.what;
    }
}

// At 10 pixels the "i" of the filled info symbol is one pixel wide and would stand between two pixel columns, lit half
// each, so the symbol read as a plain dot: drawn on whole pixels, a column of its stem is clear through the fill.
TEST(StudioSymbols, ASmallSymbolsLinesFallOnWholePixels)
{
    const QImage image = StudioSymbols::render(QStringLiteral("info.circle.fill"), QSize(10, 10), Qt::black);
    // The clearest pixel of the stem's rows, inside the filled circle.
    int clearest = 255;
    for (int y = 4; y <= 6; ++y)
        for (int x = 3; x <= 6; ++x)
            clearest = std::min(clearest, qAlpha(image.pixel(x, y)));
    EXPECT_LT(clearest, 40);
    // The circle around it stays filled.
    EXPECT_GT(qAlpha(image.pixel(2, 5)), 200);
    EXPECT_GT(qAlpha(image.pixel(7, 5)), 200);
    // Large, it is drawn centred as it is.
    const QImage large = StudioSymbols::render(QStringLiteral("info.circle.fill"), QSize(48, 48), Qt::black);
    EXPECT_EQ(qAlpha(large.pixel(1, 24)), qAlpha(large.pixel(46, 24)));
}
