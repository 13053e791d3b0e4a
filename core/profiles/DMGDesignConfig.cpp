#include "DMGDesignConfig.h"

#include "JsonDecoding.h"

#include <QJsonArray>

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
    return {};
}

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

bool samePoint(const QPointF &a, const QPointF &b)
{
    return a.x() == b.x() && a.y() == b.y();
}

bool operator==(const DMGLayoutDimensions &a, const DMGLayoutDimensions &b)
{
    return a.width == b.width && a.height == b.height && a.iconSize == b.iconSize && samePoint(a.appPos, b.appPos)
        && samePoint(a.linkPos, b.linkPos);
}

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
    if (backgroundType)
        return *backgroundType;
    if (backgroundPath && !backgroundPath->isEmpty())
        return DMGBackgroundType::custom;
    return DMGBackgroundType::defaultTemplate;
}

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

QJsonArray pointJson(const QPointF &point, const QString &field)
{
    return QJsonArray {finiteJsonNumber(point.x(), field), finiteJsonNumber(point.y(), field)};
}

QPointF readPoint(const JsonRecordReader &reader, const QString &key)
{
    const QString path = reader.pathOf(key);
    const QJsonArray array = JsonRecordReader::arrayValue(reader.required(key), path);
    if (array.size() < 2)
        throwDataCorrupted(path, QStringLiteral("a point needs two numbers"));
    return {JsonRecordReader::numberValue(array[0], jsonIndexPath(path, 0)),
        JsonRecordReader::numberValue(array[1], jsonIndexPath(path, 1))};
}

} // namespace

QJsonObject DMGDesignConfig::toJson() const
{
    QJsonObject json;
    json[QStringLiteral("windowWidth")] = finiteJsonNumber(windowWidth, QStringLiteral("windowWidth"));
    json[QStringLiteral("windowHeight")] = finiteJsonNumber(windowHeight, QStringLiteral("windowHeight"));
    json[QStringLiteral("iconSize")] = finiteJsonNumber(iconSize, QStringLiteral("iconSize"));
    json[QStringLiteral("appIconPosition")] = pointJson(appIconPosition, QStringLiteral("appIconPosition"));
    json[QStringLiteral("dropLinkPosition")] = pointJson(dropLinkPosition, QStringLiteral("dropLinkPosition"));
    if (backgroundPath)
        json[QStringLiteral("backgroundPath")] = *backgroundPath;
    if (retinaBackgroundPath)
        json[QStringLiteral("retinaBackgroundPath")] = *retinaBackgroundPath;
    json[QStringLiteral("volumeName")] = volumeName;
    json[QStringLiteral("compressionFormat")] = compressionFormat;
    json[QStringLiteral("hideExtension")] = hideExtension;
    if (backgroundColorHex)
        json[QStringLiteral("backgroundColorHex")] = *backgroundColorHex;
    if (backgroundType)
        json[QStringLiteral("backgroundType")] = rawValue(*backgroundType);
    return json;
}

DMGDesignConfig DMGDesignConfig::fromJson(const QJsonValue &value, const QString &path)
{
    const JsonRecordReader reader(value, path);
    DMGDesignConfig design;
    design.windowWidth = reader.number(QStringLiteral("windowWidth"));
    design.windowHeight = reader.number(QStringLiteral("windowHeight"));
    design.iconSize = reader.number(QStringLiteral("iconSize"));
    design.appIconPosition = readPoint(reader, QStringLiteral("appIconPosition"));
    design.dropLinkPosition = readPoint(reader, QStringLiteral("dropLinkPosition"));
    design.backgroundPath = reader.optionalString(QStringLiteral("backgroundPath"));
    design.retinaBackgroundPath = reader.optionalString(QStringLiteral("retinaBackgroundPath"));
    design.volumeName = reader.string(QStringLiteral("volumeName"));
    design.compressionFormat = reader.string(QStringLiteral("compressionFormat"));
    design.hideExtension = reader.boolean(QStringLiteral("hideExtension"));
    design.backgroundColorHex = reader.optionalString(QStringLiteral("backgroundColorHex"));
    if (const auto text = reader.optionalString(QStringLiteral("backgroundType"))) {
        design.backgroundType = dmgBackgroundTypeFromRawValue(*text);
        if (!design.backgroundType)
            throwDataCorrupted(reader.pathOf(QStringLiteral("backgroundType")),
                QStringLiteral("\"%1\" is not a background type").arg(*text));
    }
    return design;
}
