#pragma once

// The rules of the studio's badges: the text a text badge shows for its style, and the metrics of the icon
// badge (its size presets, corner radius and tint strengths). QML reads them through this singleton.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class StudioBadgeRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct IconBadgeSize
    {
        double dimension = 0;
        double iconSize = 0;
        double radius = 0;
    };

    explicit StudioBadgeRules(QObject *parent = nullptr);

    // "v" in front of a version, unless it already begins with a lower-case "v".
    static QString versionText(const QString &version);
    // "Build " in front of a build number, unless it already begins with "Build".
    static QString buildText(const QString &build);
    // The text of a badge of the style "version", "build", "status" or "tag"; the last two show it unchanged.
    Q_INVOKABLE static QString text(const QString &style, const QString &value);

    // "small", "regular", "large", "hero", or "custom" with the given dimension, icon size and radius (7.5 when
    // none is given). An unknown name reads as "regular".
    static IconBadgeSize iconBadgeSize(const QString &size, double customDimension = 0, double customIconSize = 0,
        std::optional<double> customRadius = std::nullopt);
    // The corner radius of a rounded-square badge: the shape's own radius, else the size's.
    static double squircleRadius(const IconBadgeSize &size, std::optional<double> shapeRadius);
    // The fill and border opacities of a tint ("accent", "success", "warning", "danger", "neutral", "custom").
    static double tintFillOpacity(const QString &tint);
    static double tintBorderOpacity(const QString &tint);

    // QML: a missing radius is NaN.
    Q_INVOKABLE static double iconBadgeDimension(const QString &size, double customDimension);
    Q_INVOKABLE static double iconBadgeIconSize(const QString &size, double customIconSize);
    Q_INVOKABLE static double iconBadgeRadius(const QString &size, double customRadius, double shapeRadius);
    Q_INVOKABLE static double iconBadgeFillOpacity(const QString &tint) { return tintFillOpacity(tint); }
    Q_INVOKABLE static double iconBadgeBorderOpacity(const QString &tint) { return tintBorderOpacity(tint); }
};
