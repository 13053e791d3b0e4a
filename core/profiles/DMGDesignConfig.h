#pragma once

// How an app's installer disk image looks: Finder window, icon layout, background, volume name and
// compression. Stored in each project profile under "dmgDesign".

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

enum class DMGBackgroundType { defaultTemplate, custom, plain };

QString rawValue(DMGBackgroundType type);
std::optional<DMGBackgroundType> dmgBackgroundTypeFromRawValue(const QString &text);
QList<DMGBackgroundType> allDMGBackgroundTypes();

struct DMGLayoutDimensions
{
    double width = 0;
    double height = 0;
    double iconSize = 0;
    QPointF appPos;
    QPointF linkPos;

    friend bool operator==(const DMGLayoutDimensions &, const DMGLayoutDimensions &);
};

enum class DMGLayoutPreset { modernWide, classic, compact };

// The label, which is also the preset's identity ("Classic (660×400)").
QString rawValue(DMGLayoutPreset preset);
std::optional<DMGLayoutPreset> dmgLayoutPresetFromRawValue(const QString &text);
QList<DMGLayoutPreset> allDMGLayoutPresets();
DMGLayoutDimensions dimensions(DMGLayoutPreset preset);

struct DMGDesignConfig
{
    double windowWidth = 660;
    double windowHeight = 400;
    double iconSize = 120;
    QPointF appIconPosition {150, 260};
    QPointF dropLinkPosition {510, 260};
    std::optional<QString> backgroundPath;
    std::optional<QString> retinaBackgroundPath;
    QString volumeName;
    QString compressionFormat = QStringLiteral("UDZO");
    bool hideExtension = true;
    std::optional<QString> backgroundColorHex;
    std::optional<DMGBackgroundType> backgroundType;

    // The design of a new app's profile.
    static DMGDesignConfig forNewApp(const QString &volumeName);

    // The stored type, else custom when a background picture is set, else the default picture.
    DMGBackgroundType resolvedBackgroundType() const;
    void setResolvedBackgroundType(DMGBackgroundType type) { backgroundType = type; }

    // Takes the preset's window size, icon size and icon positions; the rest stays.
    void apply(DMGLayoutPreset preset);

    // Throws JsonEncodingError when a size or coordinate is not finite.
    QJsonObject toJson() const;
    // Throws JsonDecodingError.
    static DMGDesignConfig fromJson(const QJsonValue &value, const QString &path = {});

    // Exact comparison: QPointF's own == is fuzzy.
    friend bool operator==(const DMGDesignConfig &, const DMGDesignConfig &);
};

// Both coordinates equal exactly.
bool samePoint(const QPointF &a, const QPointF &b);
