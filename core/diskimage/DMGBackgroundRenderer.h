#pragma once

// Draws the default installer artwork: a soft vertical gradient, "<name> for Mac" as a title and an arrow
// from the app's place to the Applications link. Used by the disk-image build (off the main thread) and by
// the studio's preview (on it), so both show the same picture.

#include "DMGInstallerLayout.h"

#include <QImage>
#include <QString>
#include <optional>

class DMGBackgroundRenderer
{
public:
    // An image of width x height points backed by twice as many pixels each way (144 pixels per inch,
    // device pixel ratio 2); a null image when the bitmap cannot be made. Without a layout, the icons sit
    // at a quarter and three quarters of the width on `fallbackIconRow`. A preview that is shown on a screen
    // asks for that screen's `pixelRatio` instead, so it holds no more pixels than it shows.
    static QImage renderImage(const QString &titleName, const std::optional<DMGInstallerLayout> &layout, double width,
        double height, double fallbackIconRow, double pixelRatio = 2);

    // Renders as renderImage does and writes the PNG to `destination`. Throws VellportError: domain
    // "Vellport.DMGBackgroundRenderer", code 1, "Failed to render default background" when nothing could be
    // rendered or encoded; the file's own error when writing fails.
    static void renderToFile(const QString &destination, const QString &titleName,
        const std::optional<DMGInstallerLayout> &layout, double width, double height, double fallbackIconRow);

    // Colours of the gradient, bottom edge to top edge.
    static const QColor gradientStart;
    static const QColor gradientEnd;
};
