/*
 * Renders the default installer background into an image that is kept until the next refresh, and
 * offers static helpers for the icons drawn over it. The constructor and later callers both go
 * through refreshDefaultArtwork(), which replaces the kept image and signals, or stays silent when
 * there was none and is none. The folder icon comes from the first source that works: the theme's
 * SVG file, the themed icon, then plain shapes.
 */
#include "DMGFinderPreviewViewModel.h"

#include "diskimage/DMGBackgroundRenderer.h"
#include "diskimage/DMGInstallerLayout.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <cmath>

namespace {

constexpr int kFolderIconSide = 512;
// The largest window the artwork is rendered for: stored designs are a few hundred points wide; anything larger
// would only cost memory (the artwork has twice as many pixels each way).
constexpr double kLargestRenderedSide = 4000;

// The finite test turns away NaN and infinity. Sides of exactly 1 and 4000 pass, while 0.5 or 4001
// means no artwork.
bool isRenderable(double side)
{
    return std::isfinite(side) && side >= 1 && side <= kLargestRenderedSide;
}

QString themeFolderIconFile()
{
    const QStringList roots = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("icons/breeze"), QStandardPaths::LocateDirectory);
    for (const QString &root : roots) {
        // All three names are tried in one root before the next root is looked at, so an earlier
        // root wins even with a less preferred file.
        for (const char *file : {"places/96/folder-blue.svg", "places/64/folder-blue.svg", "places/64/folder.svg"}) {
            const QString path = QDir(root).filePath(QString::fromLatin1(file));
            if (QFile::exists(path))
                return path;
        }
    }
    return {};
}

// A plain blue folder for a desktop without the icon theme.
void drawFolder(QPainter &painter, double side)
{
    const double unit = side / 64;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3d, 0xae, 0xe9));
    QPainterPath back;
    back.addRoundedRect(QRectF(4 * unit, 10 * unit, 56 * unit, 46 * unit), 4 * unit, 4 * unit);
    back.addRoundedRect(QRectF(4 * unit, 6 * unit, 22 * unit, 10 * unit), 3 * unit, 3 * unit);
    // simplified() merges the two overlapping rectangles. Under the path's default odd-even fill,
    // their overlap, 10 to 16 units down, would stay an unpainted hole.
    painter.drawPath(back.simplified());
    painter.setBrush(QColor(0x6b, 0xc7, 0xf5));
    painter.drawRoundedRect(QRectF(4 * unit, 18 * unit, 56 * unit, 38 * unit), 4 * unit, 4 * unit);
}

} // namespace

DMGFinderPreviewViewModel::DMGFinderPreviewViewModel(
    const DMGDesignConfig &config, const QString &appName, QObject *parent)
    : QObject(parent)
{
    refreshDefaultArtwork(config, appName);
}

void DMGFinderPreviewViewModel::refreshDefaultArtwork(const DMGDesignConfig &config, const QString &appName)
{
    QImage artwork;
    if (config.resolvedBackgroundType() == DMGBackgroundType::defaultTemplate && isRenderable(config.windowWidth)
        && isRenderable(config.windowHeight)) {
        ++m_renderCount;
        artwork = DMGBackgroundRenderer::renderImage(appName, DMGInstallerLayout(config), config.windowWidth,
            config.windowHeight, fallbackIconRow, pixelRatio());
    }
    // Null before and after is no change, so nothing is signalled. A null result after a real
    // image goes on and drops the old artwork.
    if (artwork.isNull() && m_defaultArtwork.isNull())
        return;
    m_defaultArtwork = artwork;
    Q_EMIT defaultArtworkChanged();
}

double DMGFinderPreviewViewModel::pixelRatio()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 2.0;
}

QImage DMGFinderPreviewViewModel::applicationsFolderIcon()
{
    static const QImage icon = [] {
        QImage image(kFolderIconSide, kFolderIconSide, QImage::Format_ARGB32_Premultiplied);
        // A new QImage starts with undefined pixels, and the icon does not cover its corners.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF whole(0, 0, kFolderIconSide, kFolderIconSide);
        QSvgRenderer renderer(themeFolderIconFile());
        if (renderer.isValid())
            renderer.render(&painter, whole);
        else if (const QIcon themed = QIcon::fromTheme(QStringLiteral("folder")); !themed.isNull())
            painter.drawPixmap(whole.toRect(), themed.pixmap(kFolderIconSide, kFolderIconSide));
        else
            drawFolder(painter, kFolderIconSide);
        return image;
    }();
    return icon;
}

double DMGFinderPreviewViewModel::finderIconScale(const QImage &icon)
{
    if (icon.isNull() || icon.width() < 1 || icon.height() < 1)
        return 1.0;
    const QImage pixels = icon.convertToFormat(QImage::Format_ARGB32);
    const int w = pixels.width();
    const int h = pixels.height();
    const QPoint edges[] = {{0, h / 2}, {w - 1, h / 2}, {w / 2, 0}, {w / 2, h - 1}};
    for (const QPoint &point : edges) {
        // A 512 by 512 icon is sampled at (0, 256), (511, 256), (256, 0) and (256, 511). One point
        // with alpha 128 or more is enough for 0.82; an icon with a transparent margin keeps 1.
        if (qAlpha(pixels.pixel(point)) > 127)
            return 0.82;
    }
    return 1.0;
}
