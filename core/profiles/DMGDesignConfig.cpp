/*
 * Holds the design of a disk image as a plain value and moves it to and from JSON. Enum values are
 * stored or shown through rawValue, and the reverse lookups search the same texts, so the two
 * directions can't drift apart. encodeRecord and decodeRecord carry the fields for both JSON
 * forms, while toJson and fromJson wrap them for a QJsonObject. A preset is copied into the
 * design's sizes and positions by apply and is not remembered there.
 */
#include "DMGDesignConfig.h"

#include "JsonRecordCoding.h"

#include <QJsonArray>

// These texts go into stored records, so changing one makes records written with the old text fail
// to decode.
QString rawValue(DMGBackgroundType type)
{
    switch (type) {
    case DMGBackgroundType::defaultTemplate:
        return QStringLiteral("default");
    case DMGBackgroundType::custom:
        return QStringLiteral("custom");
    case DMGBackgroundType::plain:
        return QStringLiteral("plain");
    }
    // Reached just for a value outside the enumerators; the empty text matches no type when looked
    // up.
    return {};
}

// Matches the exact text, case included: "plain" is found, "Plain" gives nothing. A new enumerator
// must also be added to allDMGBackgroundTypes, or its text can't be read back.
std::optional<DMGBackgroundType> dmgBackgroundTypeFromRawValue(const QString &text)
{
    for (DMGBackgroundType type : allDMGBackgroundTypes()) {
        if (rawValue(type) == text)
            return type;
    }
    return std::nullopt;
}

QList<DMGBackgroundType> allDMGBackgroundTypes()
{
    return {DMGBackgroundType::defaultTemplate, DMGBackgroundType::custom, DMGBackgroundType::plain};
}

// The sizes in the labels repeat the numbers in dimensions(), so change both together.
QString rawValue(DMGLayoutPreset preset)
{
    switch (preset) {
    case DMGLayoutPreset::modernWide:
        return QStringLiteral("Modern Wide (720×440)");
    case DMGLayoutPreset::classic:
        return QStringLiteral("Classic (660×400)");
    case DMGLayoutPreset::compact:
        return QStringLiteral("Compact (540×360)");
    }
    return {};
}

// The whole label has to match, including the × sign; "Classic" alone gives nothing.
std::optional<DMGLayoutPreset> dmgLayoutPresetFromRawValue(const QString &text)
{
    for (DMGLayoutPreset preset : allDMGLayoutPresets()) {
        if (rawValue(preset) == text)
            return preset;
    }
    return std::nullopt;
}

QList<DMGLayoutPreset> allDMGLayoutPresets()
{
    return {DMGLayoutPreset::modernWide, DMGLayoutPreset::classic, DMGLayoutPreset::compact};
}

// Both icons share one height and sit symmetrically about the middle of the window: for the
// classic preset 165 + 495 = 660, the window's width.
DMGLayoutDimensions dimensions(DMGLayoutPreset preset)
{
    switch (preset) {
    case DMGLayoutPreset::modernWide:
        return {720, 440, 128, {180, 255}, {540, 255}};
    case DMGLayoutPreset::classic:
        return {660, 400, 120, {165, 235}, {495, 235}};
    case DMGLayoutPreset::compact:
        return {540, 360, 100, {135, 210}, {405, 210}};
    }
    return {};
}

// An exact test tells apart coordinates that differ by the smallest step. A NaN coordinate is
// unequal even to itself.
bool samePoint(const QPointF &a, const QPointF &b)
{
    return a.x() == b.x() && a.y() == b.y();
}

bool operator==(const DMGLayoutDimensions &a, const DMGLayoutDimensions &b)
{
    return a.width == b.width && a.height == b.height && a.iconSize == b.iconSize && samePoint(a.appPos, b.appPos)
        && samePoint(a.linkPos, b.linkPos);
}

// A field added to the struct must be added here too, or two designs that differ in it alone
// compare equal.
bool operator==(const DMGDesignConfig &a, const DMGDesignConfig &b)
{
    return a.windowWidth == b.windowWidth && a.windowHeight == b.windowHeight && a.iconSize == b.iconSize
        && samePoint(a.appIconPosition, b.appIconPosition) && samePoint(a.dropLinkPosition, b.dropLinkPosition)
        && a.backgroundPath == b.backgroundPath && a.retinaBackgroundPath == b.retinaBackgroundPath
        && a.volumeName == b.volumeName && a.compressionFormat == b.compressionFormat
        && a.hideExtension == b.hideExtension && a.backgroundColorHex == b.backgroundColorHex
        && a.backgroundType == b.backgroundType;
}

DMGDesignConfig DMGDesignConfig::forNewApp(const QString &volumeName)
{
    DMGDesignConfig design;
    design.volumeName = volumeName;
    return design;
}

DMGBackgroundType DMGDesignConfig::resolvedBackgroundType() const
{
    // The stored type wins even over a background path, so a design set to plain can keep its
    // picture path for later.
    if (backgroundType)
        return *backgroundType;
    // An empty path counts as no picture, the same as an absent one.
    if (backgroundPath && !backgroundPath->isEmpty())
        return DMGBackgroundType::custom;
    return DMGBackgroundType::defaultTemplate;
}

// On a new design the classic preset leaves the 660 by 400 window and the icon size of 120 as they
// are, but moves the icons from (150, 260) and (510, 260) to (165, 235) and (495, 235).
void DMGDesignConfig::apply(DMGLayoutPreset preset)
{
    const DMGLayoutDimensions size = dimensions(preset);
    windowWidth = size.width;
    windowHeight = size.height;
    iconSize = size.iconSize;
    appIconPosition = size.appPos;
    dropLinkPosition = size.linkPos;
}

namespace {

// A template so that it serves both the QJsonObject reader and the tape reader, whose list types
// differ.
template<typename Reader> QPointF readDesignPoint(const Reader &reader, const QString &key)
{
    const auto point = reader.list(key);
    // Checked before the elements are read, so number(1) has an element to read. Further elements
    // are ignored: [10, 20, 30] reads as (10, 20).
    if (point.size() < 2)
        reader.corrupted(key, QStringLiteral("a point needs two numbers"));
    return {point.number(0), point.number(1)};
}

} // namespace

QJsonObject DMGDesignConfig::toJson() const
{
    return JsonObjectWriter::of(*this);
}

// Optional fields without a value are left out rather than written as null. Keys go out in sorted
// order, so a new field belongs at its alphabetical place.
template<typename Writer> void encodeRecord(Writer &json, const DMGDesignConfig &record)
{
    json.point(QStringLiteral("appIconPosition"), record.appIconPosition);
    if (record.backgroundColorHex)
        json.string(QStringLiteral("backgroundColorHex"), *record.backgroundColorHex);
    if (record.backgroundPath)
        json.string(QStringLiteral("backgroundPath"), *record.backgroundPath);
    if (record.backgroundType)
        json.string(QStringLiteral("backgroundType"), rawValue(*record.backgroundType));
    json.string(QStringLiteral("compressionFormat"), record.compressionFormat);
    json.point(QStringLiteral("dropLinkPosition"), record.dropLinkPosition);
    json.boolean(QStringLiteral("hideExtension"), record.hideExtension);
    json.number(QStringLiteral("iconSize"), record.iconSize);
    if (record.retinaBackgroundPath)
        json.string(QStringLiteral("retinaBackgroundPath"), *record.retinaBackgroundPath);
    json.string(QStringLiteral("volumeName"), record.volumeName);
    json.number(QStringLiteral("windowHeight"), record.windowHeight);
    json.number(QStringLiteral("windowWidth"), record.windowWidth);
}

DMGDesignConfig DMGDesignConfig::fromJson(const QJsonValue &value, const QString &path)
{
    return decodedRecord<DMGDesignConfig>(JsonRecordReader(value, path));
}

// Keys read without "optional" must be present and not null, so the struct's defaults don't stand
// in for them. A failure throws midway and leaves the design partly filled; decodedRecord never
// returns such a record.
template<typename Reader> void decodeRecord(const Reader &reader, DMGDesignConfig &design)
{
    design.windowWidth = reader.number(QStringLiteral("windowWidth"));
    design.windowHeight = reader.number(QStringLiteral("windowHeight"));
    design.iconSize = reader.number(QStringLiteral("iconSize"));
    design.appIconPosition = readDesignPoint(reader, QStringLiteral("appIconPosition"));
    design.dropLinkPosition = readDesignPoint(reader, QStringLiteral("dropLinkPosition"));
    design.backgroundPath = reader.optionalString(QStringLiteral("backgroundPath"));
    design.retinaBackgroundPath = reader.optionalString(QStringLiteral("retinaBackgroundPath"));
    design.volumeName = reader.string(QStringLiteral("volumeName"));
    design.compressionFormat = reader.string(QStringLiteral("compressionFormat"));
    design.hideExtension = reader.boolean(QStringLiteral("hideExtension"));
    design.backgroundColorHex = reader.optionalString(QStringLiteral("backgroundColorHex"));
    // With the key absent or null the type stays unset and resolvedBackgroundType decides. An
    // unknown text is an error rather than being dropped, so it can't silently turn into another
    // background.
    if (const auto text = reader.optionalString(QStringLiteral("backgroundType"))) {
        design.backgroundType = dmgBackgroundTypeFromRawValue(*text);
        if (!design.backgroundType)
            reader.corrupted(
                QStringLiteral("backgroundType"), QStringLiteral("\"%1\" is not a background type").arg(*text));
    }
}

// Has to follow the two template definitions above, since it instantiates them for both writers
// and both readers.
VELLPORT_JSON_RECORD(DMGDesignConfig)
