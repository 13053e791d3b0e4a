/*
 * Works out the coach mark's placement as plain arithmetic on rectangles, with no state between
 * calls. Raw targets pass through a usability filter, the survivors feed a scoring of candidate
 * card places, and the winner is clamped to the window. The resulting Layout carries the bounds
 * and half sizes that a later drag is clamped with, so a drag needs a Layout computed first. Its
 * spotlight also feeds the SVG path of the dim.
 */
#include "OnboardingCoachmarkGeometry.h"

#include <algorithm>
#include <cmath>

namespace coachmark_geometry {

double overlapArea(const QRectF &a, const QRectF &b)
{
    // Negative when the rectangles lie apart on this axis. Both signs are tested below, because
    // two negative sides would multiply to a positive area.
    const double width = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double height = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return width > 0 && height > 0 ? width * height : 0;
}

QString number(double value)
{
    // QString::number writes a dot as the decimal separator in any locale, which SVG path data
    // needs.
    return QString::number(value, 'f', 2);
}

} // namespace coachmark_geometry

std::optional<QRectF> OnboardingCoachmarkGeometry::usableRect(
    const QRectF &target, const QSizeF &overlay, double growth)
{
    if (target.isNull() || target.isEmpty() || !target.isValid() || target.width() <= 2 || target.height() <= 2)
        return std::nullopt;
    // An overlay 16 points or less on either side has nothing left between the two margins, so no
    // target in it is usable.
    const QRectF window = QRectF(QPointF(0, 0), overlay).adjusted(windowMargin, windowMargin, -windowMargin, -windowMargin);
    if (!window.isValid())
        return std::nullopt;
    // Growing comes before cutting, so a target at the edge keeps its growth only on the inner
    // sides. In an 800 by 600 overlay, x from 0 to 50 grows by 7 to -7 to 57 and is cut to 8 to
    // 57.
    const QRectF kept = target.adjusted(-growth, -growth, growth, growth).intersected(window);
    if (kept.isNull() || kept.isEmpty())
        return std::nullopt;
    return kept;
}

double OnboardingCoachmarkGeometry::cardWidth(const QSizeF &overlay)
{
    // A 1000-wide overlay gives 320, a 300-wide one 260 and a 30-wide one 0.
    return std::max(0.0, std::min(maximumCardWidth, overlay.width() - 40));
}

QPointF OnboardingCoachmarkGeometry::clampCenter(
    const QPointF &center, const QRectF &area, double halfWidth, double halfHeight)
{
    // The half sizes keep the card's edges, not just its centre, inside the area: from 20 to 780
    // with a half width of 160, x stays between 180 and 620. Separate max and min steps still give
    // a defined result when the card is larger than the area, where std::clamp would not.
    double x = std::max(center.x(), area.left() + halfWidth);
    x = std::min(x, area.right() - halfWidth);
    double y = std::max(center.y(), area.top() + halfHeight);
    y = std::min(y, area.bottom() - halfHeight);
    return {x, y};
}

OnboardingCoachmarkGeometry::Layout OnboardingCoachmarkGeometry::layout(const QSizeF &overlay,
    const QList<QRectF> &targets, const QList<QRectF> &nextActionTargets, const QSizeF &measuredCardSize,
    const std::optional<QPointF> &cardCenter)
{
    using coachmark_geometry::overlapArea;
    Layout layout;
    // The caller's order is a priority: a later target is considered only when the ones before it
    // are unusable.
    for (const QRectF &target : targets) {
        if (const std::optional<QRectF> usable = usableRect(target, overlay, spotlightGrowth)) {
            layout.spotlight = usable;
            break;
        }
    }
    // Unlike the spotlight, every usable button is kept, since the card has to stay clear of them
    // all.
    for (const QRectF &button : nextActionTargets) {
        if (const std::optional<QRectF> usable = usableRect(button, overlay, avoidGrowth))
            layout.avoid.append(*usable);
    }
    const double width = overlay.width();
    const double height = overlay.height();
    layout.cardWidth = cardWidth(overlay);
    layout.halfWidth = layout.cardWidth / 2;
    // An unmeasured card counts as 0 high.
    layout.halfHeight = std::max(0.0, measuredCardSize.height()) / 2;
    const double hw = layout.halfWidth;
    const double hh = layout.halfHeight;

    if (!layout.spotlight) {
        layout.automaticCenter = QPointF(width / 2, height / 2);
    } else {
        const QRectF s = *layout.spotlight;
        const QRectF u = s; // the union of one spotlight
        const QRectF placement(placementMargin, placementMargin, width - 2 * placementMargin,
            height - 2 * placementMargin);
        // In order of preference: right of the spotlight, above, below, left, and last the
        // window's top-right corner, 40 points from the right edge and 60 from the top.
        const QPointF candidates[] = {
            {s.right() + cardGap + hw, s.center().y()},
            {u.right() + cardGap + hw, s.center().y()},
            {u.center().x(), u.top() - cardGap - hh},
            {u.center().x(), u.bottom() + cardGap + hh},
            {u.left() - cardGap - hw, u.center().y()},
            {width - hw - 40, hh + 60},
        };
        QList<QRectF> covered {s};
        covered.append(layout.avoid);
        double best = 0;
        for (int index = 0; index < 6; ++index) {
            const QPointF &candidate = candidates[index];
            // Clamped before scoring, so the overlap is measured where the card would really
            // stand.
            const QPointF placed = clampCenter(candidate, placement, hw, hh);
            const QRectF card(placed.x() - hw, placed.y() - hh, 2 * hw, 2 * hh);
            double overlap = 0;
            for (const QRectF &area : covered)
                overlap += overlapArea(card, area);
            const QPointF moved = placed - candidate;
            // Overlap costs 500 per square point, being pushed by the clamp 2 per point, and each
            // later place 8 more. Without overlap, the first place pushed 20 points costs 40 and
            // loses to the place below (index 3) if that fits untouched at 24.
            const double score
                = 500 * overlap + 2 * std::hypot(moved.x(), moved.y()) + 8 * index;
            // The first candidate sets the starting score, and the strict comparison lets the
            // earlier place win a tie.
            if (index == 0 || score < best) {
                best = score;
                layout.automaticCenter = placed;
            }
        }
    }
    layout.centerBounds = QRectF(dragMargin, dragMargin, width - 2 * dragMargin, height - 2 * dragMargin);
    // A dragged centre replaces the automatic one but is clamped again, so a card dragged to the
    // edge comes back inside when the window shrinks.
    layout.center = clampCenter(cardCenter.value_or(layout.automaticCenter), layout.centerBounds, hw, hh);
    return layout;
}

QPointF OnboardingCoachmarkGeometry::draggedCenter(
    const Layout &layout, const QPointF &start, const QPointF &translation)
{
    return clampCenter(start + translation, layout.centerBounds, layout.halfWidth, layout.halfHeight);
}

QString OnboardingCoachmarkGeometry::dimPath(const QSizeF &overlay, const std::optional<QRectF> &spotlight)
{
    using coachmark_geometry::number;
    QString path = QStringLiteral("M 0 0 L %1 0 L %1 %2 L 0 %2 Z").arg(number(overlay.width()), number(overlay.height()));
    if (spotlight) {
        const QRectF r = *spotlight;
        // Capped at half the shorter side so that opposite corners can't cross: a cut-out 16
        // points high gets a radius of 8 instead of 11.
        const double radius = std::min({cornerRadius, r.width() / 2, r.height() / 2});
        const QString rr = number(radius);
        // Goes clockwise from the top edge, each side followed by a quarter arc. The outer
        // rectangle runs clockwise too, so the hole appears only with the even-odd rule; a
        // non-zero fill would paint it over.
        path += QStringLiteral(" M %1 %2").arg(number(r.left() + radius), number(r.top()));
        path += QStringLiteral(" L %1 %2").arg(number(r.right() - radius), number(r.top()));
        path += QStringLiteral(" A %1 %1 0 0 1 %2 %3").arg(rr, number(r.right()), number(r.top() + radius));
        path += QStringLiteral(" L %1 %2").arg(number(r.right()), number(r.bottom() - radius));
        path += QStringLiteral(" A %1 %1 0 0 1 %2 %3").arg(rr, number(r.right() - radius), number(r.bottom()));
        path += QStringLiteral(" L %1 %2").arg(number(r.left() + radius), number(r.bottom()));
        path += QStringLiteral(" A %1 %1 0 0 1 %2 %3").arg(rr, number(r.left()), number(r.bottom() - radius));
        path += QStringLiteral(" L %1 %2").arg(number(r.left()), number(r.top() + radius));
        path += QStringLiteral(" A %1 %1 0 0 1 %2 %3 Z").arg(rr, number(r.left() + radius), number(r.top()));
    }
    return path;
}
