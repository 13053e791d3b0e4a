#pragma once

// Where the coach mark's spotlight, ring and card go over a window of a given size: the first usable target
// becomes the spotlight, continue buttons are areas the card keeps off, and the card takes the best scored of
// six places around the spotlight (or the middle without one), unless the user dragged it. All in the overlay's
// own coordinates, origin top-left, y downwards.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

class OnboardingCoachmarkGeometry
{
public:
    static constexpr double spotlightGrowth = 7;
    static constexpr double avoidGrowth = 5;
    static constexpr double windowMargin = 8;
    static constexpr double placementMargin = 24;
    static constexpr double dragMargin = 20;
    static constexpr double cardGap = 20;
    static constexpr double maximumCardWidth = 320;
    static constexpr double cornerRadius = 11;

    struct Layout
    {
        // At most one: the first usable target.
        std::optional<QRectF> spotlight;
        QList<QRectF> avoid;
        double cardWidth = 0;
        // Half the card's width and measured height.
        double halfWidth = 0;
        double halfHeight = 0;
        QPointF automaticCenter;
        // Where the card is drawn: the dragged centre or the automatic one, kept 20 points inside the window.
        QPointF center;
        // The area the centre is kept in (the window less 20 points on every side).
        QRectF centerBounds;
    };

    // A target rectangle grown by `growth` and cut to the window less its 8-point margin; nothing when the
    // target is 2 points wide or high or less, or nothing of it is left.
    static std::optional<QRectF> usableRect(const QRectF &target, const QSizeF &overlay, double growth);
    // The card's width for the window: at most 320, 40 less than the window, never below 0.
    static double cardWidth(const QSizeF &overlay);
    // The centre raised to the area's lower bounds and then lowered to its upper ones (the upper win when they
    // cross), for a card of the half sizes.
    static QPointF clampCenter(const QPointF &center, const QRectF &area, double halfWidth, double halfHeight);

    static Layout layout(const QSizeF &overlay, const QList<QRectF> &targets, const QList<QRectF> &nextActionTargets,
        const QSizeF &measuredCardSize, const std::optional<QPointF> &cardCenter);

    // The centre a drag moves the card to: from its start by the translation, kept inside the layout's bounds.
    static QPointF draggedCenter(const Layout &layout, const QPointF &start, const QPointF &translation);

    // The dim's one path for an even-odd fill, as SVG path data: the whole overlay, and the spotlight's rounded
    // rectangle cut out of it.
    static QString dimPath(const QSizeF &overlay, const std::optional<QRectF> &spotlight);
};
