/*
 * Works out the dots of both logos as offsets around (0, 0) and paints them as borderless circles
 * about the item's middle. The setters store a value, ask for a repaint and notify; paint() then
 * builds the list for the current style anew each time. Offsets are fixed lengths that do not
 * scale with the item: the sign-in logo reaches 122 + 6 = 128 from the centre, the dialog one 28 +
 * 1.5 = 29.5.
 */
#include "AccountLogoDots.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

AccountLogoDots::AccountLogoDots(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void AccountLogoDots::setStyle(const QString &style)
{
    if (m_style == style)
        return;
    m_style = style;
    update();
    Q_EMIT styleChanged();
}

void AccountLogoDots::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

QColor AccountLogoDots::wheelColor(double angle)
{
    // The last stop repeats the first, so the wheel has no seam where it closes.
    static const QColor stops[] = {QColor::fromRgbF(0.61f, 0.74f, 0.69f), QColor::fromRgbF(0.14f, 0.75f, 0.91f),
        QColor::fromRgbF(0.27f, 0.56f, 0.96f), QColor::fromRgbF(0.68f, 0.17f, 0.95f),
        QColor::fromRgbF(0.94f, 0.10f, 0.52f), QColor::fromRgbF(1.00f, 0.41f, 0.39f),
        QColor::fromRgbF(1.00f, 0.69f, 0.45f), QColor::fromRgbF(0.61f, 0.74f, 0.69f)};
    constexpr double pi = std::numbers::pi;
    // The quarter turn makes straight up 0, and the added 1 keeps the value positive for angles
    // just before it. The inner ring's first dot, pi/25 before straight up, gives t = 0.98 and x =
    // 6.86, so its colour lies 86% of the way from stop 6 to stop 7.
    const double t = std::fmod((angle + pi / 2) / (2 * pi) + 1, 1.0);
    const double x = 7 * t;
    // Keeps k + 1 inside the eight stops even if rounding brings x up to 7.
    const int k = std::clamp(int(x), 0, 6);
    const double f = x - k;
    const QColor &from = stops[k];
    const QColor &to = stops[k + 1];
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * f),
        float(from.greenF() + (to.greenF() - from.greenF()) * f),
        float(from.blueF() + (to.blueF() - from.blueF()) * f));
}

QList<AccountLogoDots::Dot> AccountLogoDots::signInDots()
{
    constexpr double pi = std::numbers::pi;
    QList<Dot> dots;
    for (int ring = 0; ring < 3; ++ring) {
        // Radii of 78, 100 and 122, with dots 8, 10 and 12 across.
        const double radius = 78 + 22 * ring;
        for (int i = 0; i < 25; ++i) {
            // Neighbouring rings are turned half a dot's step apart, so their dots interleave.
            const double angle = 2 * pi * i / 25 - pi / 2 + (ring - 1) * pi / 25;
            dots.append({QPointF(radius * std::cos(angle), radius * std::sin(angle)), 8.0 + 2 * ring,
                wheelColor(angle)});
        }
    }
    return dots;
}

QList<AccountLogoDots::Dot> AccountLogoDots::dialogDots(const QColor &color)
{
    constexpr double pi = std::numbers::pi;
    QList<Dot> dots;
    for (const auto &[count, radius] : {std::pair {24, 22.0}, std::pair {30, 28.0}}) {
        for (int i = 0; i < count; ++i) {
            const double angle = 2 * pi * i / count;
            dots.append({QPointF(radius * std::cos(angle), radius * std::sin(angle)), 3.0, color});
        }
    }
    return dots;
}

void AccountLogoDots::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const QPointF centre(width() / 2, height() / 2);
    // Any style other than "dialog" draws the sign-in logo, which ignores the colour property.
    const QList<Dot> dots = m_style == QLatin1String("dialog") ? dialogDots(m_color) : signInDots();
    for (const Dot &dot : dots) {
        painter->setBrush(dot.color);
        painter->drawEllipse(centre + dot.offset, dot.diameter / 2, dot.diameter / 2);
    }
}
