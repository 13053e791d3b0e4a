/*
 * Draws the default background of a disk image window: a light gradient, an optional title and an
 * arrow, placed by a layout. Drawing uses the window's points with the origin at the top left, and
 * a scale maps these to pixels, so the same code serves any pixel ratio. renderImage reports
 * failure with a null image; renderToFile turns that into an exception, encodes the picture as PNG
 * and writes it out.
 */
#include "DMGBackgroundRenderer.h"

#include "foundation/VellportError.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <limits>

// The start colour lies at the bottom edge and the slightly lighter end colour at the top, as the
// gradient runs upwards.
const QColor DMGBackgroundRenderer::gradientStart = QColor::fromRgbF(0.93f, 0.93f, 0.95f, 1.0f);
const QColor DMGBackgroundRenderer::gradientEnd = QColor::fromRgbF(0.985f, 0.985f, 0.99f, 1.0f);

namespace {

constexpr double kTitleFontSize = 32;
const QString kTitleSuffix = QStringLiteral(" for Mac");
// Size of the drop arrow, as the right-pointing arrow symbol at 36 points, regular weight.
constexpr double kArrowWidth = 36;
constexpr double kArrowHeight = 30;
constexpr double kArrowOpacity = 0.85;
// 72 pixels per inch. The title is measured and drawn while the bitmap counts that many, so one font point is one
// unit of the window's point grid; the picture then counts as many more as it has pixels per point.
constexpr int kPointDotsPerMeter = 2835;

std::optional<int> pixelCount(double points, double pixelRatio)
{
    // Fractions of a pixel are cut off: 300.4 points at ratio 2 give 600. The range is checked
    // before the cast, because converting a double that does not fit an int is undefined.
    const double pixels = std::trunc(pixelRatio * points);
    if (!std::isfinite(pixels) || pixels < 1 || pixels > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(pixels);
}

QFont titleFont(double size, bool bold)
{
    QFont font;
    font.setPointSizeF(size);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

// Draws the name in bold and the suffix in regular weight as one centred line, shrinking both
// together if they are wider than the layout allows. The title never grows beyond its standard
// size.
void drawTitle(QPainter &painter, const QString &name, const DMGInstallerLayout &layout, double width)
{
    double size = kTitleFontSize;
    auto measure = [&](double fontSize) {
        const QFontMetricsF bold(titleFont(fontSize, true), painter.device());
        const QFontMetricsF regular(titleFont(fontSize, false), painter.device());
        return bold.horizontalAdvance(name) + regular.horizontalAdvance(kTitleSuffix);
    };
    // With a natural width of 500 and 400 allowed, the size becomes 32 * 400 / 500 = 25.6. The
    // lower bound of 1 keeps the division away from zero.
    const double naturalWidth = measure(size);
    if (naturalWidth >= 1 && layout.titleWidth / naturalWidth < 1)
        size = kTitleFontSize * layout.titleWidth / naturalWidth;

    const QFont bold = titleFont(size, true);
    const QFont regular = titleFont(size, false);
    const QFontMetricsF boldMetrics(bold, painter.device());
    const QFontMetricsF regularMetrics(regular, painter.device());
    // Measured again at the final size, since text widths need not scale exactly with the font
    // size.
    const double textWidth = boldMetrics.horizontalAdvance(name) + regularMetrics.horizontalAdvance(kTitleSuffix);
    // Text is drawn from its baseline, so the larger ascent is added to the top edge to place both
    // fonts on one line.
    const double ascent = std::max(boldMetrics.ascent(), regularMetrics.ascent());

    // The text's top edge sits titleTop below the window's top.
    QPointF pen((width - textWidth) * 0.5, layout.titleTop + ascent);
    painter.setPen(Qt::black);
    painter.setFont(bold);
    painter.drawText(pen, name);
    pen.rx() += boldMetrics.horizontalAdvance(name);
    painter.setFont(regular);
    painter.drawText(pen, kTitleSuffix);
}

void drawArrow(QPainter &painter, const DMGInstallerLayout &layout)
{
    painter.save();
    // Moving to the centre before rotating makes the arrow turn about its own middle, because its
    // path is built around the origin.
    painter.translate(layout.arrowCenter());
    // Top-left coordinates turn clockwise for a positive angle, as the icons' direction does.
    painter.rotate(layout.arrowAngle() * 180.0 / M_PI);
    painter.setOpacity(kArrowOpacity);

    // The stroke is 3.24 wide, and the path is drawn in by half of that, to 16.38 by 13.38 from
    // the centre. With its round ends the arrow then fills exactly 36 by 30.
    const double stroke = kArrowWidth * 0.09;
    const double halfWidth = kArrowWidth * 0.5 - stroke * 0.5;
    const double halfHeight = kArrowHeight * 0.5 - stroke * 0.5;
    QPainterPath arrow;
    arrow.moveTo(-halfWidth, 0);
    arrow.lineTo(halfWidth, 0);
    arrow.moveTo(halfWidth - halfHeight, -halfHeight);
    arrow.lineTo(halfWidth, 0);
    arrow.lineTo(halfWidth - halfHeight, halfHeight);
    painter.setPen(QPen(Qt::black, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arrow);
    painter.restore();
}

VellportError renderFailure()
{
    return VellportError(
        QStringLiteral("Vellport.DMGBackgroundRenderer"), 1, QStringLiteral("Failed to render default background"));
}

} // namespace

QImage DMGBackgroundRenderer::renderImage(const QString &titleName, const std::optional<DMGInstallerLayout> &layout,
    double width, double height, double fallbackIconRow, double pixelRatio)
{
    DMGInstallerLayout effective;
    if (layout) {
        effective = *layout;
    } else {
        DMGDesignConfig design;
        design.windowWidth = width;
        design.windowHeight = height;
        design.iconSize = 120;
        design.appIconPosition = {width * 0.25, fallbackIconRow};
        design.dropLinkPosition = {width * 3 * 0.25, fallbackIconRow};
        effective = DMGInstallerLayout(design);
    }

    // Checked by itself, because a negative ratio times a negative size would pass pixelCount as a
    // positive number.
    if (!std::isfinite(pixelRatio) || pixelRatio <= 0)
        return {};
    const std::optional<int> pixelWidth = pixelCount(width, pixelRatio);
    const std::optional<int> pixelHeight = pixelCount(height, pixelRatio);
    if (!pixelWidth || !pixelHeight)
        return {};
    QImage image(*pixelWidth, *pixelHeight, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // A new QImage holds uninitialised memory, so it is cleared before anything is drawn.
    image.fill(Qt::transparent);
    // Must come before the painter starts, since Qt turns font points into pixels by this density.
    image.setDotsPerMeterX(kPointDotsPerMeter);
    image.setDotsPerMeterY(kPointDotsPerMeter);

    {
        QPainter painter;
        if (!painter.begin(&image))
            return {};
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // Uses the whole pixel counts and not the ratio, so the drawing reaches the edges even
        // after truncation: 600.3 points at ratio 2 give 1200 pixels and a scale just under 2.
        painter.scale(*pixelWidth / width, *pixelHeight / height);

        QLinearGradient gradient(0, height, 0, 0);
        gradient.setColorAt(0, gradientStart);
        gradient.setColorAt(1, gradientEnd);
        painter.fillRect(QRectF(0, 0, width, height), gradient);

        if (!titleName.isEmpty())
            drawTitle(painter, titleName, effective, width);
        drawArrow(painter, effective);
    }

    // 72 pixels per inch for each pixel per point: 144 for the built image's picture.
    const int dotsPerMeter = int(std::lround(72 * pixelRatio / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // Set only after painting. A painter begun on an image with this ratio would scale by it too,
    // on top of the scale above.
    image.setDevicePixelRatio(*pixelWidth / width);
    return image;
}

void DMGBackgroundRenderer::renderToFile(const QString &destination, const QString &titleName,
    const std::optional<DMGInstallerLayout> &layout, double width, double height, double fallbackIconRow)
{
    const QImage image = renderImage(titleName, layout, width, height, fallbackIconRow);
    if (image.isNull())
        throw renderFailure();
    // Encoding in memory first means that a failure here leaves an existing destination file
    // untouched.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw renderFailure();

    QFile file(destination);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(png) != png.size() || !file.flush()) {
        // Saved before the removal, which can replace the error text. If opening failed, the file
        // is not open and whatever stood there is kept.
        const QString reason = file.errorString();
        // A half-written picture must not pass for artwork.
        if (file.isOpen())
            file.remove();
        throw makeVellportError(
            QStringLiteral("The file “%1” couldn’t be saved: %2.").arg(QFileInfo(destination).fileName(), reason), 500);
    }
}
