/*
 * Renders the default installer artwork and judges it by its pixels: bounding boxes of dark ink
 * show where the title and the arrow landed, how large they are and which way the arrow points.
 * Expected places are mostly read from a computed layout rather than typed in. Layout values are
 * window points while the picture holds two pixels per point, so one side is halved or doubled
 * before the two are compared. The last tests go through the file-writing entry point and check
 * the stored resolution and the errors thrown.
 */
#include "diskimage/DMGBackgroundRenderer.h"
#include "foundation/VellportError.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Dark pixels (text, arrow) stand out from the light gradient.
bool dark(const QImage &image, int x, int y)
{
    // qGray runs from 0 to 255. The gradient is about 0.93 or lighter per channel where sampled
    // below, roughly 237, so 160 leaves room on both sides and faint edge pixels of a glyph do not
    // count.
    return qGray(image.pixel(x, y)) < 160;
}

// Bounding box, in pixels, of the dark pixels inside `area` (pixels).
QRect darkBounds(const QImage &image, QRect area)
{
    // Clipping keeps pixel() inside the picture; an area wholly outside it becomes empty and the
    // loops do not run.
    area = area.intersected(image.rect());
    // Starts null, and uniting a null rectangle with a pixel gives just that pixel. Without dark
    // pixels it stays null, so callers test isEmpty() before they measure.
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (dark(image, x, y))
                bounds = bounds.united(QRect(x, y, 1, 1));
    return bounds;
}

DMGInstallerLayout customLayout(QPointF app, QPointF link, double width = 660, double height = 400)
{
    DMGDesignConfig design;
    design.windowWidth = width;
    design.windowHeight = height;
    design.appIconPosition = app;
    design.dropLinkPosition = link;
    design.backgroundType = DMGBackgroundType::custom;
    return DMGInstallerLayout(design);
}

// The title band, in pixels: from titleTop down by 48 points.
QRect titleArea(const QImage &image, const DMGInstallerLayout &layout)
{
    // Takes the whole width of the picture, so a title that is off centre or too wide is measured
    // in full instead of being cut to fit.
    return QRect(0, int(layout.titleTop * 2), image.width(), 96);
}

TEST(DMGBackgroundRenderer, ImageHasTwicePixelsAndGradientRunsUpward)
{
    const QImage image = DMGBackgroundRenderer::renderImage(QString(), std::nullopt, 660, 400, 235);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1320, 800));
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(660, 400));
    // The resolution is stored as whole dots per metre: 144 / 0.0254 = 5669.3 becomes 5669, which
    // converts back to 143.99. The tolerance absorbs that.
    EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, 144.0, 0.05);
    EXPECT_NEAR(image.dotsPerMeterY() * 0.0254, 144.0, 0.05);

    // Column 5 is far from the arrow, and the title is empty, so both samples are pure gradient.
    const QColor bottom = image.pixelColor(5, 799);
    const QColor top = image.pixelColor(5, 0);
    EXPECT_NEAR(bottom.redF(), 0.93, 0.01);
    EXPECT_NEAR(bottom.blueF(), 0.95, 0.01);
    EXPECT_NEAR(top.redF(), 0.985, 0.01);
    EXPECT_NEAR(top.blueF(), 0.99, 0.01);
    EXPECT_EQ(top.alpha(), 255);
}

TEST(DMGBackgroundRenderer, TruncatesOddPixelSizes)
{
    // Points are doubled before the fraction is dropped: 100.7 gives 201.4 and so 201 pixels,
    // where truncating first would give 200.
    const QImage image = DMGBackgroundRenderer::renderImage(QStringLiteral("X"), std::nullopt, 100.7, 80.2, 40);
    EXPECT_EQ(image.size(), QSize(201, 160));
}

TEST(DMGBackgroundRenderer, WithoutLayoutPlacesArrowBetweenFallbackIcons)
{
    // Icons at (165, 235) and (495, 235): the arrow is centred at (330, 235).
    const QImage image = DMGBackgroundRenderer::renderImage(QString(), std::nullopt, 660, 400, 235);
    // With an empty title the arrow is the only dark thing, so the whole picture can be searched.
    const QRect arrow = darkBounds(image, QRect(0, 0, 1320, 800));
    ASSERT_FALSE(arrow.isEmpty());
    EXPECT_NEAR(arrow.center().x() / 2.0, 330, 2);
    EXPECT_NEAR(arrow.center().y() / 2.0, 235, 2);
    EXPECT_LE(arrow.width() / 2.0, 37);
}

TEST(DMGBackgroundRenderer, ShortTitleKeepsItsSizeAndIsCentred)
{
    // Icons at y = 300 keep the arrow below the title band, so the dark pixels found there belong
    // to the title alone.
    const DMGInstallerLayout layout = customLayout({165, 300}, {495, 300});
    const QImage image = DMGBackgroundRenderer::renderImage(QStringLiteral("Notes"), layout, 660, 400, 235);
    const QRect title = darkBounds(image, titleArea(image, layout));
    ASSERT_FALSE(title.isEmpty());
    EXPECT_NEAR((title.left() + title.right()) / 2.0, 660, 6);
    // Cap height of a 32-point face: clearly more than 16 points, less than the 32 of the full line.
    EXPECT_GT(title.height() / 2.0, 16);
    EXPECT_LT(title.width() / 2.0, layout.titleWidth);
    EXPECT_GE(title.top() / 2.0, layout.titleTop - 1);
}

TEST(DMGBackgroundRenderer, LongTitleShrinksToTheTitleWidth)
{
    const DMGInstallerLayout layout = customLayout({165, 300}, {495, 300});
    const QString name = QStringLiteral("An Application With A Remarkably Long And Descriptive Name");
    const QImage image = DMGBackgroundRenderer::renderImage(name, layout, 660, 400, 235);
    const QRect title = darkBounds(image, titleArea(image, layout));
    ASSERT_FALSE(title.isEmpty());
    // The ink is a little narrower than the advance it was fitted by.
    EXPECT_LE(title.width() / 2.0, layout.titleWidth);
    // The lower bound catches a title shrunk further than it needs.
    EXPECT_GE(title.width() / 2.0, layout.titleWidth * 0.95);
    EXPECT_NEAR((title.left() + title.right()) / 2.0, 660, 6);
    const QImage shortTitle = DMGBackgroundRenderer::renderImage(QStringLiteral("Notes"), layout, 660, 400, 235);
    // The type itself gets smaller: even with its descenders the long name stands lower than
    // "Notes".
    EXPECT_LT(title.height(), darkBounds(shortTitle, titleArea(shortTitle, layout)).height());
}

TEST(DMGBackgroundRenderer, EmptyTitleDrawsOnlyTheArrow)
{
    const DMGInstallerLayout layout = customLayout({165, 300}, {495, 300});
    const QImage image = DMGBackgroundRenderer::renderImage(QString(), layout, 660, 400, 235);
    EXPECT_TRUE(darkBounds(image, titleArea(image, layout)).isEmpty());
    // Points 280 to 380 by 270 to 330, around the arrow's centre at (330, 300). Shows that the
    // band above is empty because of the title, not because nothing was drawn.
    EXPECT_FALSE(darkBounds(image, QRect(560, 540, 200, 120)).isEmpty());
}

TEST(DMGBackgroundRenderer, ArrowPointsFromTheAppToTheLink)
{
    struct Case
    {
        const char *name;
        QPointF app;
        QPointF link;
        // Direction of the arrow's head from its centre, in the picture.
        int dx;
        int dy;
    };
    const Case cases[] = {
        {"rightward", {165, 235}, {495, 235}, 1, 0},
        {"leftward", {495, 235}, {165, 235}, -1, 0},
        {"downward", {330, 100}, {330, 360}, 0, 1},
        {"upward", {330, 360}, {330, 100}, 0, -1},
    };
    for (const Case &c : cases) {
        const DMGInstallerLayout layout = customLayout(c.app, c.link);
        const QImage image = DMGBackgroundRenderer::renderImage(QString(), layout, 660, 400, 235);
        // The search box reaches 60 pixels, 30 points, to each side of this centre, wide enough
        // for the whole arrow.
        const QPoint centre = (layout.arrowCenter() * 2).toPoint();
        const QRect all = darkBounds(image, QRect(centre - QPoint(60, 60), QSize(121, 121)));
        ASSERT_FALSE(all.isEmpty()) << c.name;
        // The head is the wide end: across the arrow it spans far more on the head's side.
        auto spanAcross = [&](int side) {
            // Both strips are 46 pixels long and leave out the middle. For a centre at x = 660
            // they cover 674 to 719 and 600 to 645.
            QRect half = c.dx != 0 ? QRect(side > 0 ? centre.x() + 14 : centre.x() - 60, all.top(), 46, all.height())
                                   : QRect(all.left(), side > 0 ? centre.y() + 14 : centre.y() - 60, all.width(), 46);
            const QRect bounds = darkBounds(image, half);
            return c.dx != 0 ? bounds.height() : bounds.width();
        };
        // Exactly one of dx and dy is nonzero, so their sum is the head's side along the arrow's
        // axis.
        const int head = c.dx + c.dy;
        EXPECT_GT(spanAcross(head), 3 * spanAcross(-head)) << c.name;
    }
}

TEST(DMGBackgroundRenderer, SizesWithoutABitmapGiveNothing)
{
    // 0.4 doubles to 0.8 and truncates to no pixels; 2e9 doubles past the range of int.
    for (double size : {0.0, 0.4, -10.0, std::nan(""), HUGE_VAL, 2e9}) {
        EXPECT_TRUE(DMGBackgroundRenderer::renderImage(QStringLiteral("A"), std::nullopt, size, 400, 235).isNull());
        EXPECT_TRUE(DMGBackgroundRenderer::renderImage(QStringLiteral("A"), std::nullopt, 660, size, 235).isNull());
    }
}

TEST(DMGBackgroundRenderer, WritesAPngAt144Dpi)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bg.png"));
    DMGBackgroundRenderer::renderToFile(path, QStringLiteral("Notes"), std::nullopt, 540, 360, 235);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(8).startsWith("\x89PNG"));
    const QImage read(path);
    EXPECT_EQ(read.size(), QSize(1080, 720));
    EXPECT_NEAR(read.dotsPerMeterX() * 0.0254, 144.0, 0.05);
}

TEST(DMGBackgroundRenderer, FileFailuresThrowTheirOwnSentences)
{
    QTemporaryDir folder;
    try {
        // A width of 0 yields no picture, so the call must throw before it creates the file.
        DMGBackgroundRenderer::renderToFile(
            folder.filePath(QStringLiteral("x.png")), QStringLiteral("A"), std::nullopt, 0, 400, 235);
        FAIL() << "nothing was rendered";
    } catch (const VellportError &error) {
        EXPECT_EQ(error.domain(), QStringLiteral("Vellport.DMGBackgroundRenderer"));
        EXPECT_EQ(error.code(), 1);
        EXPECT_EQ(error.message(), QStringLiteral("Failed to render default background"));
    }
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("x.png"))));

    const QString missingFolder = folder.filePath(QStringLiteral("missing/x.png"));
    try {
        // Here the picture can be drawn and only the write fails, so the error must come from
        // another domain and name the file.
        DMGBackgroundRenderer::renderToFile(missingFolder, QStringLiteral("A"), std::nullopt, 100, 100, 50);
        FAIL() << "the write should fail";
    } catch (const VellportError &error) {
        EXPECT_NE(error.domain(), QStringLiteral("Vellport.DMGBackgroundRenderer"));
        EXPECT_TRUE(error.message().contains(QStringLiteral("x.png"))) << error.message().toStdString();
    }
}

} // namespace
