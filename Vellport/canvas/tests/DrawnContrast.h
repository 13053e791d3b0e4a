#pragma once

// How far apart two colours stand for the eye, as the contrast guidelines count it (1 to 21), and how what a window
// draws in one of its rectangles stands out from what it is drawn on, measured on the window's picture.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace DrawnContrast {

// The relative luminance of an sRGB colour.
inline double relativeLuminance(QColor colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

inline double ratio(QColor a, QColor b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The picture's pixels under a rectangle of the window (in points).
inline QRect pixelsOf(const QImage &picture, const QRectF &rect, qreal scale)
{
    return QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect().intersected(picture.rect());
}

// The colour most met on the edge of `pixels`: what a text or a symbol inside them is drawn on.
inline QColor ground(const QImage &picture, const QRect &pixels)
{
    QHash<QRgb, int> edge;
    for (int x = pixels.left(); x <= pixels.right(); ++x) {
        ++edge[picture.pixel(x, pixels.top())];
        ++edge[picture.pixel(x, pixels.bottom())];
    }
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        ++edge[picture.pixel(pixels.left(), y)];
        ++edge[picture.pixel(pixels.right(), y)];
    }
    QRgb most = 0;
    int count = 0;
    for (auto it = edge.cbegin(); it != edge.cend(); ++it) {
        if (it.value() > count) {
            count = it.value();
            most = it.key();
        }
    }
    return QColor::fromRgb(most);
}

// How a text or a symbol drawn in `rect` (in points) stands out from what it is drawn on: the ground is the colour
// most met on the rectangle's edge, the drawing the pixel farthest from it. Smoothed edges only come nearer the
// ground, so a thin drawing measures at most its colour's contrast.
inline double ofDrawing(const QImage &picture, const QRectF &rect, qreal scale)
{
    const QRect pixels = pixelsOf(picture, rect, scale);
    if (pixels.isEmpty())
        return 1;
    const QColor under = ground(picture, pixels);
    double farthest = 1;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            farthest = std::max(farthest, ratio(under, picture.pixelColor(x, y)));
    }
    return farthest;
}

// How an item of the window (a text) stands out from what it is drawn on, in the window as it is drawn now.
inline double ofItem(QQuickWindow *window, QQuickItem *item)
{
    const QImage picture = window->grabWindow();
    const QRectF drawn = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return ofDrawing(picture, drawn, picture.devicePixelRatio());
}

} // namespace DrawnContrast
