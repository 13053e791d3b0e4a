/*
 * Holds one folder's icon-view options as a value with each field optional, so an option that was
 * not stored stays distinct from one stored as zero or false. The two property-list methods
 * convert it to and from a dictionary, while equality and qHash let it serve as a key in a QHash
 * or QSet.
 */
#pragma once

// The icon-view options of a folder (its "icvp" record), background included.

#include "FieldHash.h"
#include "TesseraPlistValue.h"

#include <QByteArray>
#include <QString>
#include <optional>

struct IconViewSettings
{
    std::optional<bool> showIconPreview;
    std::optional<bool> showItemInfo;
    std::optional<bool> labelOnBottom;
    std::optional<double> scrollPositionX;
    std::optional<double> scrollPositionY;
    std::optional<double> gridOffsetX;
    std::optional<double> gridOffsetY;
    std::optional<qint64> textSize;
    std::optional<qint64> iconSize;
    std::optional<double> gridSpacing;
    std::optional<qint64> viewOptionsVersion;
    std::optional<QString> arrangeBy;
    std::optional<qint64> backgroundType;
    std::optional<double> backgroundColorRed;
    std::optional<double> backgroundColorGreen;
    std::optional<double> backgroundColorBlue;
    std::optional<QByteArray> backgroundImageAlias;

    // Every key but the alias is written, Finder's default standing in for an absent field.
    TesseraPlistValue propertyList() const;
    static std::optional<IconViewSettings> fromPropertyList(const TesseraPlistValue &value);

    // An empty field equals only another empty one, so an unset textSize differs from one set to
    // 12.
    friend bool operator==(const IconViewSettings &, const IconViewSettings &) = default;
};

// Takes in the seventeen fields that operator== compares, as equal settings must hash alike. A new
// member joins the defaulted comparison by itself but must be added here by hand; left out, it
// costs extra collisions, not wrong lookups.
inline size_t qHash(const IconViewSettings &settings, size_t seed = 0) noexcept
{
    return FieldHash(seed)
        .add(settings.showIconPreview)
        .add(settings.showItemInfo)
        .add(settings.labelOnBottom)
        .add(settings.scrollPositionX)
        .add(settings.scrollPositionY)
        .add(settings.gridOffsetX)
        .add(settings.gridOffsetY)
        .add(settings.textSize)
        .add(settings.iconSize)
        .add(settings.gridSpacing)
        .add(settings.viewOptionsVersion)
        .add(settings.arrangeBy)
        .add(settings.backgroundType)
        .add(settings.backgroundColorRed)
        .add(settings.backgroundColorGreen)
        .add(settings.backgroundColorBlue)
        .add(settings.backgroundImageAlias)
        .result();
}
