/*
 * Checks how a layout is worked out from a design. Building one picks icon places and icon size by
 * artwork choice and takes the title band from the window size, while the arrow's centre and angle
 * are computed from the layout's two positions when asked for. The tests are pure arithmetic, so
 * they need no screen, disk image or picture file.
 */
#include "diskimage/DMGInstallerLayout.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

DMGDesignConfig design(double width, double height, double iconSize, QPointF app, QPointF link,
    std::optional<DMGBackgroundType> type = std::nullopt, std::optional<QString> path = std::nullopt)
{
    DMGDesignConfig config;
    config.windowWidth = width;
    config.windowHeight = height;
    config.iconSize = iconSize;
    config.appIconPosition = app;
    config.dropLinkPosition = link;
    config.backgroundType = type;
    config.backgroundPath = path;
    return config;
}

// Compares each coordinate on its own because QPointF's own == is fuzzy and would let tiny shifts
// through.
void expectPoint(const QPointF &actual, double x, double y, const char *what)
{
    EXPECT_EQ(actual.x(), x) << what;
    EXPECT_EQ(actual.y(), y) << what;
}

struct PlacementCase
{
    const char *name;
    DMGDesignConfig config;
    QPointF app;
    QPointF link;
    double iconSize;
};

TEST(DMGInstallerLayout, PlacesIconsByArtworkChoice)
{
    using T = DMGBackgroundType;
    // No file is created here: whether a path is given is what matters to the cases, as a path
    // without a type selects custom artwork.
    const QString picture = QStringLiteral("/Users/me/art.png");
    // The default artwork moves icons only when window, icon size and places all match a stock
    // design. They then sit at a quarter and three quarters of the width: 660 gives 165 and 495.
    const PlacementCase cases[] = {
        {"plain ignores the design's places", design(900, 700, 256, {10, 20}, {30, 40}, T::plain, picture), {64, 60},
            {168, 60}, 48},
        {"default stock 720x440", design(720, 440, 128, {180, 280}, {540, 280}, T::defaultTemplate), {180, 255},
            {540, 255}, 128},
        {"default stock 660x400", design(660, 400, 120, {150, 260}, {510, 260}, T::defaultTemplate), {165, 235},
            {495, 235}, 120},
        {"default stock 540x360", design(540, 360, 100, {140, 220}, {400, 220}, T::defaultTemplate), {135, 210},
            {405, 210}, 100},
        {"default off-stock icon size keeps places", design(720, 440, 120, {180, 280}, {540, 280}, T::defaultTemplate),
            {180, 280}, {540, 280}, 120},
        {"default with a nearly stock place keeps it",
            design(660, 400, 120, {150.0000001, 260}, {510, 260}, T::defaultTemplate), {150.0000001, 260}, {510, 260},
            120},
        {"no type and no path is the default artwork", design(660, 400, 120, {150, 260}, {510, 260}), {165, 235},
            {495, 235}, 120},
        {"no type and an empty path is the default artwork",
            design(660, 400, 120, {150, 260}, {510, 260}, std::nullopt, QString()), {165, 235}, {495, 235}, 120},
        {"no type with a path is custom", design(660, 400, 120, {150, 260}, {510, 260}, std::nullopt, picture),
            {150, 260}, {510, 260}, 120},
        {"custom never adjusts", design(660, 400, 120, {150, 260}, {510, 260}, T::custom), {150, 260}, {510, 260}, 120},
        {"default with a path is still default",
            design(540, 360, 100, {140, 220}, {400, 220}, T::defaultTemplate, picture), {135, 210}, {405, 210}, 100},
    };
    // The title band is checked for plain designs too: the 900 x 700 window gives a top of 101.5
    // and a width of 804.
    for (const PlacementCase &c : cases) {
        const DMGInstallerLayout layout(c.config);
        expectPoint(layout.appPosition, c.app.x(), c.app.y(), c.name);
        expectPoint(layout.applicationsPosition, c.link.x(), c.link.y(), c.name);
        EXPECT_EQ(layout.iconSize, c.iconSize) << c.name;
        EXPECT_EQ(layout.titleTop, c.config.windowHeight * 0.145) << c.name;
        EXPECT_EQ(layout.titleWidth, std::max(c.config.windowWidth - 96, 1.0)) << c.name;
    }
}

TEST(DMGInstallerLayout, TitleBandFollowsTheWindow)
{
    const DMGInstallerLayout narrow(design(90, 440, 48, {10, 10}, {20, 10}, DMGBackgroundType::plain));
    // 90 - 96 would be -6, so the width stops at 1.
    EXPECT_EQ(narrow.titleWidth, 1.0);
    EXPECT_EQ(narrow.titleTop, 440 * 0.145);
    EXPECT_DOUBLE_EQ(narrow.titleTop, 63.8);
    const DMGInstallerLayout wide(design(660, 400, 120, {1, 1}, {2, 2}, DMGBackgroundType::custom));
    EXPECT_EQ(wide.titleWidth, 564.0);
}

TEST(DMGInstallerLayout, ArrowRunsFromTheAppToTheLink)
{
    DMGInstallerLayout layout(design(660, 400, 120, {100, 50}, {300, 250}, DMGBackgroundType::custom));
    expectPoint(layout.arrowCenter(), 200, 150, "centre");
    EXPECT_DOUBLE_EQ(layout.arrowAngle(), M_PI / 4);
    // The angle follows positions changed after construction. Here dx is 0 and dy is 250, and
    // since y grows downwards, a quarter turn points down.
    layout.applicationsPosition = {100, 300};
    EXPECT_DOUBLE_EQ(layout.arrowAngle(), M_PI / 2);
    // With dx -100 and dy 0, the slope alone would give 0; the sign of dx must count to get a half
    // turn.
    layout.applicationsPosition = {0, 50};
    EXPECT_DOUBLE_EQ(layout.arrowAngle(), M_PI);
}

TEST(DMGInstallerLayout, EqualityIsExact)
{
    const DMGInstallerLayout a(design(660, 400, 120, {150, 260}, {510, 260}, DMGBackgroundType::custom));
    DMGInstallerLayout b = a;
    EXPECT_TRUE(a == b);
    // The relative change is about 4e-13, below the 1e-12 tolerance of Qt's fuzzy comparison, so
    // the coordinates have to be compared exactly.
    b.applicationsPosition.setY(260.0000000001);
    EXPECT_FALSE(a == b);
    b = a;
    b.titleWidth += 1e-9;
    EXPECT_FALSE(a == b);
}

} // namespace
