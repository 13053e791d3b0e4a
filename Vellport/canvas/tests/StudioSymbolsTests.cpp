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
