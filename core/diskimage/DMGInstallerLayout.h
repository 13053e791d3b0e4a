#pragma once

// Where the installer window's two icons stand, how large they are and where the default artwork's
// title band lies. The one computation shared by the Finder layout, the default artwork and the preview,
// so all three agree point for point. Coordinates: window content, origin top-left, y growing downward.

#include "profiles/DMGDesignConfig.h"

#include <QPointF>

struct DMGInstallerLayout
{
    QPointF appPosition;
    QPointF applicationsPosition;
    double iconSize = 0;
    // From the window's top edge to the top of the title text.
    double titleTop = 0;
    // The widest the title may be drawn.
    double titleWidth = 0;

    DMGInstallerLayout() = default;
    explicit DMGInstallerLayout(const DMGDesignConfig &config);

    // Midpoint of the two icons.
    QPointF arrowCenter() const;
    // Direction from the app to the Applications link, radians, in the layout's top-left coordinates.
    double arrowAngle() const;

    // Exact, component by component (QPointF's own == is fuzzy).
    friend bool operator==(const DMGInstallerLayout &a, const DMGInstallerLayout &b);
};
