/*
 * Converts list-view options to and from a property-list dictionary, one key per field under the
 * field's own name. Both directions have to agree on the key and on a matching kind, or a value
 * written by propertyList would come back as absent.
 */
#include "ListViewSettings.h"

#include "PlistFields.h"

TesseraPlistValue ListViewSettings::propertyList() const
{
    using PlistFields::write;
    TesseraPlistValue dictionary = TesseraPlistValue::dictionary();
    // The field's declared type picks the write overload and with it the stored kind: textSize
    // becomes an integer, scrollPositionX a real.
    write(dictionary, "showIconPreview", showIconPreview);
    write(dictionary, "useRelativeDates", useRelativeDates);
    write(dictionary, "calculateAllSizes", calculateAllSizes);
    write(dictionary, "scrollPositionX", scrollPositionX);
    write(dictionary, "scrollPositionY", scrollPositionY);
    write(dictionary, "textSize", textSize);
    write(dictionary, "iconSize", iconSize);
    write(dictionary, "viewOptionsVersion", viewOptionsVersion);
    write(dictionary, "sortColumn", sortColumn);
    // Already a property-list value, so it is inserted directly; write has no overload for it.
    if (columns)
        dictionary.insert(QStringLiteral("columns"), *columns);
    return dictionary;
}

std::optional<ListViewSettings> ListViewSettings::fromPropertyList(const TesseraPlistValue &value)
{
    using namespace PlistFields;
    // Only a value that is no dictionary is refused; an empty dictionary gives settings with every
    // field empty.
    if (!value.toDictionary())
        return std::nullopt;
    ListViewSettings settings;
    settings.showIconPreview = readBool(value, "showIconPreview");
    settings.useRelativeDates = readBool(value, "useRelativeDates");
    settings.calculateAllSizes = readBool(value, "calculateAllSizes");
    settings.scrollPositionX = readDouble(value, "scrollPositionX");
    settings.scrollPositionY = readDouble(value, "scrollPositionY");
    settings.textSize = readInt(value, "textSize");
    settings.iconSize = readInt(value, "iconSize");
    settings.viewOptionsVersion = readInt(value, "viewOptionsVersion");
    settings.sortColumn = readString(value, "sortColumn");
    if (const TesseraPlistValue *stored = value.value(QStringLiteral("columns")))
        settings.columns = *stored;
    return settings;
}
