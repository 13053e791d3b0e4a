/*
 * Turns a design into the places the installer window is drawn from. The constructor picks icon
 * places and size by background type, then derives the title's place from the window size. The
 * arrow is not stored: its centre and angle are computed from the two icon places on request.
 */
#include "DMGInstallerLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// The default artwork's stock windows: a design still at one of the geometries older versions stored
// for it gets the icon places that artwork was drawn for.
struct StockGeometry
{
    double width;
    double height;
    double iconSize;
    // The first two points are matched against the design; the last two replace them on a match.
    QPointF appIcon;
    QPointF dropLink;
    QPointF appPosition;
    QPointF applicationsPosition;
};

const StockGeometry kStockGeometries[] = {
    {720, 440, 128, {180, 280}, {540, 280}, {180, 255}, {540, 255}},
    {660, 400, 120, {150, 260}, {510, 260}, {165, 235}, {495, 235}},
    {540, 360, 100, {140, 220}, {400, 220}, {135, 210}, {405, 210}},
};

} // namespace

DMGInstallerLayout::DMGInstallerLayout(const DMGDesignConfig &config)
{
    const bool hasPath = config.backgroundPath && !config.backgroundPath->isEmpty();
    if (config.backgroundType == DMGBackgroundType::plain) {
        // A plain window ignores the design's own icon places and size.
        appPosition = {64, 60};
        applicationsPosition = {168, 60};
        iconSize = 48;
    } else if (config.backgroundType == DMGBackgroundType::custom || (!config.backgroundType && hasPath)) {
        appPosition = config.appIconPosition;
        applicationsPosition = config.dropLinkPosition;
        iconSize = config.iconSize;
    } else {
        appPosition = config.appIconPosition;
        applicationsPosition = config.dropLinkPosition;
        iconSize = config.iconSize;
        // Exact comparison on purpose: only an untouched stock design is adjusted.
        for (const StockGeometry &stock : kStockGeometries) {
            // All five values must match. An untouched 660 x 400 design moves its app icon from
            // (150, 260) to (165, 235); with an icon size of 121 it would stay.
            if (config.windowWidth == stock.width && config.windowHeight == stock.height
                && config.iconSize == stock.iconSize && samePoint(config.appIconPosition, stock.appIcon)
                && samePoint(config.dropLinkPosition, stock.dropLink)) {
                appPosition = stock.appPosition;
                applicationsPosition = stock.applicationsPosition;
                break;
            }
        }
    }
    // For 660 x 400 the title starts at 58 and is 564 wide. The minimum of 1 keeps the width
    // positive in windows of 96 points or less.
    titleTop = config.windowHeight * 0.145;
    titleWidth = std::max(config.windowWidth - 96, 1.0);
}

QPointF DMGInstallerLayout::arrowCenter() const
{
    return {(appPosition.x() + applicationsPosition.x()) * 0.5, (appPosition.y() + applicationsPosition.y()) * 0.5};
}

double DMGInstallerLayout::arrowAngle() const
{
    // In radians: 0 when the link is level with the app and to its right.
    return std::atan2(applicationsPosition.y() - appPosition.y(), applicationsPosition.x() - appPosition.x());
}

bool operator==(const DMGInstallerLayout &a, const DMGInstallerLayout &b)
{
    return samePoint(a.appPosition, b.appPosition) && samePoint(a.applicationsPosition, b.applicationsPosition)
        && a.iconSize == b.iconSize && a.titleTop == b.titleTop && a.titleWidth == b.titleWidth;
}
