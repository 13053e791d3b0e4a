/*
 * Maps style, size and tint names to badge texts and metrics, without keeping state. Names are
 * compared exactly, and one that is not listed falls through to a default. The QML-facing
 * functions at the end each pick one value out of iconBadgeSize or squircleRadius.
 */
#include "StudioBadgeRules.h"

#include <cmath>

namespace {

// QML passes a plain double, so NaN stands for a radius that was not given; 0 is a real radius.
std::optional<double> present(double value)
{
    return std::isnan(value) ? std::nullopt : std::optional<double>(value);
}

} // namespace

StudioBadgeRules::StudioBadgeRules(QObject *parent)
    : QObject(parent)
{
}

QString StudioBadgeRules::versionText(const QString &version)
{
    return version.startsWith(QLatin1Char('v')) ? version : QStringLiteral("v") + version;
}

QString StudioBadgeRules::buildText(const QString &build)
{
    return build.startsWith(QLatin1String("Build")) ? build : QStringLiteral("Build ") + build;
}

QString StudioBadgeRules::text(const QString &style, const QString &value)
{
    if (style == QLatin1String("version"))
        return versionText(value);
    if (style == QLatin1String("build"))
        return buildText(value);
    return value;
}

StudioBadgeRules::IconBadgeSize StudioBadgeRules::iconBadgeSize(
    const QString &size, double customDimension, double customIconSize, std::optional<double> customRadius)
{
    if (size == QLatin1String("small"))
        return {26, 12, 6};
    if (size == QLatin1String("large"))
        return {40, 19, 9.5};
    if (size == QLatin1String("hero"))
        return {64, 28, 16};
    // The custom arguments count for this name alone; the presets ignore them.
    if (size == QLatin1String("custom"))
        return {customDimension, customIconSize, customRadius.value_or(7.5)};
    return {32, 15, 7.5};
}

double StudioBadgeRules::squircleRadius(const IconBadgeSize &size, std::optional<double> shapeRadius)
{
    return shapeRadius.value_or(size.radius);
}

double StudioBadgeRules::tintFillOpacity(const QString &tint)
{
    return tint == QLatin1String("neutral") ? 0.08 : 0.12;
}

double StudioBadgeRules::tintBorderOpacity(const QString &tint)
{
    return tint == QLatin1String("neutral") ? 0.14 : 0.22;
}

double StudioBadgeRules::iconBadgeDimension(const QString &size, double customDimension)
{
    return iconBadgeSize(size, customDimension).dimension;
}

double StudioBadgeRules::iconBadgeIconSize(const QString &size, double customIconSize)
{
    // The dimension is passed as 0 because just the icon size is read from the result.
    return iconBadgeSize(size, 0, customIconSize).iconSize;
}

double StudioBadgeRules::iconBadgeRadius(const QString &size, double customRadius, double shapeRadius)
{
    // The shape's radius wins over the size's: "large" gives 9.5 when shapeRadius is NaN and 10
    // when it is 10. "custom" with both radii NaN gives 7.5.
    return squircleRadius(iconBadgeSize(size, 0, 0, present(customRadius)), present(shapeRadius));
}
