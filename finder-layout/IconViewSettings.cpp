/*
 * Converts icon view settings to and from a property-list dictionary. The two directions are not
 * symmetrical: writing replaces absent fields with defaults, while reading adds no defaults of its
 * own. The key strings and value types in both methods must stay in step, or a setting that was
 * written will not be found again.
 */
#include "IconViewSettings.h"

#include "PlistFields.h"

TesseraPlistValue IconViewSettings::propertyList() const
{
    using PlistFields::write;
    TesseraPlistValue dictionary = TesseraPlistValue::dictionary();
    // Each value_or result is wrapped in an optional again, so the helper is handed a present
    // value for every key down to the background colours. An unset text size, for example, is
    // written as 12.
    write(dictionary, "showIconPreview", std::optional<bool>(showIconPreview.value_or(true)));
    write(dictionary, "showItemInfo", std::optional<bool>(showItemInfo.value_or(false)));
    write(dictionary, "labelOnBottom", std::optional<bool>(labelOnBottom.value_or(true)));
    write(dictionary, "scrollPositionX", std::optional<double>(scrollPositionX.value_or(0.0)));
    write(dictionary, "scrollPositionY", std::optional<double>(scrollPositionY.value_or(0.0)));
    write(dictionary, "gridOffsetX", std::optional<double>(gridOffsetX.value_or(0.0)));
    write(dictionary, "gridOffsetY", std::optional<double>(gridOffsetY.value_or(0.0)));
    write(dictionary, "textSize", std::optional<qint64>(textSize.value_or(12)));
    write(dictionary, "iconSize", std::optional<qint64>(iconSize.value_or(64)));
    write(dictionary, "gridSpacing", std::optional<double>(gridSpacing.value_or(54.0)));
    write(dictionary, "viewOptionsVersion", std::optional<qint64>(viewOptionsVersion.value_or(1)));
    write(dictionary, "arrangeBy", std::optional<QString>(arrangeBy.value_or(QStringLiteral("none"))));
    write(dictionary, "backgroundType", std::optional<qint64>(backgroundType.value_or(0)));
    // The three colour defaults of 1.0 together make white.
    write(dictionary, "backgroundColorRed", std::optional<double>(backgroundColorRed.value_or(1.0)));
    write(dictionary, "backgroundColorGreen", std::optional<double>(backgroundColorGreen.value_or(1.0)));
    write(dictionary, "backgroundColorBlue", std::optional<double>(backgroundColorBlue.value_or(1.0)));
    // The image alias has no default, so its key is left out when the field is absent.
    if (backgroundImageAlias)
        dictionary.insert(QStringLiteral("backgroundImageAlias"), TesseraPlistValue::data(*backgroundImageAlias));
    return dictionary;
}

std::optional<IconViewSettings> IconViewSettings::fromPropertyList(const TesseraPlistValue &value)
{
    using namespace PlistFields;
    // Only a value that is not a dictionary is refused here; past this point a settings object is
    // returned, whatever its fields hold.
    if (!value.toDictionary())
        return std::nullopt;
    IconViewSettings settings;
    settings.showIconPreview = readBool(value, "showIconPreview");
    settings.showItemInfo = readBool(value, "showItemInfo");
    settings.labelOnBottom = readBool(value, "labelOnBottom");
    settings.scrollPositionX = readDouble(value, "scrollPositionX");
    settings.scrollPositionY = readDouble(value, "scrollPositionY");
    settings.gridOffsetX = readDouble(value, "gridOffsetX");
    settings.gridOffsetY = readDouble(value, "gridOffsetY");
    settings.textSize = readInt(value, "textSize");
    settings.iconSize = readInt(value, "iconSize");
    settings.gridSpacing = readDouble(value, "gridSpacing");
    settings.viewOptionsVersion = readInt(value, "viewOptionsVersion");
    settings.arrangeBy = readString(value, "arrangeBy");
    settings.backgroundType = readInt(value, "backgroundType");
    settings.backgroundColorRed = readDouble(value, "backgroundColorRed");
    settings.backgroundColorGreen = readDouble(value, "backgroundColorGreen");
    settings.backgroundColorBlue = readDouble(value, "backgroundColorBlue");
    settings.backgroundImageAlias = readData(value, "backgroundImageAlias");
    return settings;
}
