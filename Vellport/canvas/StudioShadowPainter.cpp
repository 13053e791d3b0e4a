#include "StudioShadowPainter.h"

#include <QCache>
#include <QMutex>
#include <QPainter>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// The pictures made so far; the sheets, menus and rows of a window use a handful of shapes.
struct ShadowPictureCache
{
    QMutex lock;
    QCache<StudioShadowPainter::Shape, StudioShadowPainter::Slices> slices {8 * 1024}; // KiB
    int made = 0;
};

ShadowPictureCache &shadowPictureCache()
{
    static ShadowPictureCache cache;
    return cache;
}

// The widths of three box blurs that together come close to a Gaussian blur of `sigma`.
std::array<int, 3> shadowBoxRadii(double sigma)
{
    std::array<int, 3> radii {0, 0, 0};
    if (sigma <= 0)
        return radii;
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const int lowerCount
        = int(std::round((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4)));
    for (int pass = 0; pass < 3; ++pass)
        radii[size_t(pass)] = ((pass < lowerCount ? lower : upper) - 1) / 2;
    return radii;
}

// One box blur along `count` lines of `length` values, `step` apart within a line and `lineStep` between lines;
// the values beyond either end count as zero.
void boxBlurShadowLines(std::vector<int> &values, int count, int length, int step, int lineStep, int radius)
{
    if (radius <= 0)
        return;
    const int window = 2 * radius + 1;
    auto line = std::vector<int>(static_cast<size_t>(length));
    for (int l = 0; l < count; ++l) {
        int *start = values.data() + size_t(l) * size_t(lineStep);
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = start[size_t(i) * size_t(step)];
        int sum = 0;
        for (int i = 0; i < std::min(radius, length); ++i)
            sum += line[size_t(i)];
        for (int i = 0; i < length; ++i) {
            if (i + radius < length)
                sum += line[size_t(i + radius)];
            if (i - radius - 1 >= 0)
                sum -= line[size_t(i - radius - 1)];
            start[size_t(i) * size_t(step)] = (sum + window / 2) / window;
        }
    }
}

int shadowBlurReach(const StudioShadowPainter::Shape &shape)
{
    int reach = 0;
    for (const int radius : shadowBoxRadii(shape.blur / 2 * shape.scale))
        reach += radius;
    return reach;
}

// Along one axis of a picture `length` pixels long whose shape's straight edge starts `nearEdge` pixels from one
// end and ends `farEdge` pixels from the other: the first pixel that the blur leaves the same as the straight
// edge's, and how many after it are the same too. Every pass of the blur reaches `reach` pixels further in; one
// pixel more on each side keeps the antialiased ends of the corners out.
std::pair<int, int> shadowStretch(int length, double nearEdge, double farEdge, int reach)
{
    const int first = int(std::ceil(nearEdge)) + reach + 1;
    const int last = length - int(std::ceil(farEdge)) - reach - 2;
    return last > first ? std::pair(first, last - first) : std::pair(0, 0);
}

QImage makeShadowPicture(const StudioShadowPainter::Shape &shape)
{
    const int width = shape.pixels.width();
    const int height = shape.pixels.height();
    // The shape's mask.
    QImage mask(shape.pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(shape.scale, shape.scale);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const QSizeF size = QSizeF(shape.pixels) / shape.scale;
        const QRectF rect(shape.margin + shape.offsetX, shape.margin + shape.offsetY, size.width() - 2 * shape.margin,
            size.height() - 2 * shape.margin);
        painter.drawRoundedRect(rect, shape.radius, shape.radius);
    }
    // Blurred: a canvas's shadow blur b is a Gaussian of standard deviation b / 2.
    std::vector<int> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uchar *row = mask.constScanLine(y);
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * size_t(width) + size_t(x)] = row[x];
    }
    for (const int radius : shadowBoxRadii(shape.blur / 2 * shape.scale)) {
        boxBlurShadowLines(alpha, height, width, 1, width, radius);
        boxBlurShadowLines(alpha, width, height, width, 1, radius);
    }
    // Coloured.
    QImage picture(shape.pixels, QImage::Format_ARGB32_Premultiplied);
    const QRgb color = qPremultiply(shape.color);
    const auto times = [](int channel, int coverage) { return (channel * coverage + 127) / 255; };
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int coverage = std::clamp(alpha[size_t(y) * size_t(width) + size_t(x)], 0, 255);
            row[x] = qRgba(times(qRed(color), coverage), times(qGreen(color), coverage),
                times(qBlue(color), coverage), times(qAlpha(color), coverage));
        }
    }
    picture.setDevicePixelRatio(shape.scale);
    return picture;
}

} // namespace

size_t qHash(const StudioShadowPainter::Shape &shape, size_t seed) noexcept
{
    return qHashMulti(seed, shape.pixels.width(), shape.pixels.height(), shape.scale, shape.margin, shape.radius,
        shape.blur, shape.offsetX, shape.offsetY, shape.color);
}

StudioShadowPainter::StudioShadowPainter(QQuickItem *parent)
    : StudioPictureItem(parent)
{
}

void StudioShadowPainter::setRadius(double radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    pictureChanged();
    Q_EMIT radiusChanged();
}

void StudioShadowPainter::setBlur(double blur)
{
    if (qFuzzyCompare(m_blur, blur))
        return;
    m_blur = blur;
    pictureChanged();
    Q_EMIT blurChanged();
}

void StudioShadowPainter::setOffsetX(double offset)
{
    if (qFuzzyCompare(m_offsetX, offset))
        return;
    m_offsetX = offset;
    pictureChanged();
    Q_EMIT offsetXChanged();
}

void StudioShadowPainter::setOffsetY(double offset)
{
    if (qFuzzyCompare(m_offsetY, offset))
        return;
    m_offsetY = offset;
    pictureChanged();
    Q_EMIT offsetYChanged();
}

void StudioShadowPainter::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    pictureChanged();
    Q_EMIT colorChanged();
}

void StudioShadowPainter::setMargin(double margin)
{
    if (qFuzzyCompare(m_margin, margin))
        return;
    m_margin = margin;
    pictureChanged();
    Q_EMIT marginChanged();
}

QImage StudioShadowPainter::picture(const Shape &shape)
{
    return joined(slices(shape));
}

QImage StudioShadowPainter::blurredWhole(const Shape &shape)
{
    return makeShadowPicture(shape);
}

StudioShadowPainter::Slices StudioShadowPainter::slices(const Shape &shape)
{
    ShadowPictureCache &cache = shadowPictureCache();
    {
        QMutexLocker locker(&cache.lock);
        if (const Slices *kept = cache.slices.object(shape))
            return *kept;
    }
    const int reach = shadowBlurReach(shape);
    const double side = shape.margin + shape.radius;
    const auto [column, extraColumns] = shadowStretch(shape.pixels.width(), (side + shape.offsetX) * shape.scale,
        (side - shape.offsetX) * shape.scale, reach);
    const auto [row, extraRows] = shadowStretch(shape.pixels.height(), (side + shape.offsetY) * shape.scale,
        (side - shape.offsetY) * shape.scale, reach);
    // The same shape less the repeated pixels: its far edges move in by whole pixels, so they blur the same.
    Shape small = shape;
    small.pixels -= QSize(extraColumns, extraRows);
    Slices made {makeShadowPicture(small), column, extraColumns, row, extraRows};
    QMutexLocker locker(&cache.lock);
    ++cache.made;
    cache.slices.insert(shape, new Slices(made), std::max<qsizetype>(1, made.picture.sizeInBytes() / 1024));
    return made;
}

QImage StudioShadowPainter::joined(const Slices &slices)
{
    const QImage &part = slices.picture;
    QImage whole(part.width() + slices.extraColumns, part.height() + slices.extraRows, part.format());
    const int kept = slices.column;
    const int extra = slices.extraColumns;
    const bool stretches = extra > 0;
    for (int y = 0; y < whole.height(); ++y) {
        const int from = y <= slices.row ? y : std::max(slices.row, y - slices.extraRows);
        const auto *source = reinterpret_cast<const QRgb *>(part.constScanLine(from));
        auto *row = reinterpret_cast<QRgb *>(whole.scanLine(y));
        if (!stretches) {
            std::copy_n(source, part.width(), row);
            continue;
        }
        // Before the kept column, the kept column and its copies, after them.
        std::copy_n(source, kept, row);
        std::fill_n(row + kept, extra + 1, source[kept]);
        std::copy_n(source + kept + 1, part.width() - kept - 1, row + kept + 1 + extra);
    }
    whole.setDevicePixelRatio(part.devicePixelRatio());
    return whole;
}

int StudioShadowPainter::picturesMade()
{
    ShadowPictureCache &cache = shadowPictureCache();
    QMutexLocker locker(&cache.lock);
    return cache.made;
}

bool StudioShadowPainter::showsPicture() const
{
    return width() >= 1 && height() >= 1 && m_color.alpha() != 0;
}

QImage StudioShadowPainter::drawPicture(const QSize &pixels, qreal ratio) const
{
    // Drawn as one picture, pixel for pixel: the window draws that fastest.
    return picture(
        Shape {pixels, ratio, m_margin, m_radius, std::max(0.0, m_blur), m_offsetX, m_offsetY, m_color.rgba()});
}
