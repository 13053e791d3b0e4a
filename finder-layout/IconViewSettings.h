#pragma once

// The icon-view options of a folder (its "icvp" record), background included.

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

    friend bool operator==(const IconViewSettings &, const IconViewSettings &) = default;
};
