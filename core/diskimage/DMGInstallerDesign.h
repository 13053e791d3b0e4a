#pragma once

// The disk-image design fields the installer layout reads. Stands for the profile's design record until
// that record is available here; callers fill it from the profile.

#include <QPointF>
#include <QString>
#include <optional>

enum class DMGBackgroundType { defaultTemplate, custom, plain };

struct DMGInstallerDesign
{
    double windowWidth = 660;
    double windowHeight = 400;
    double iconSize = 120;
    QPointF appIconPosition {150, 260};
    QPointF dropLinkPosition {510, 260};
    std::optional<QString> backgroundPath;
    std::optional<DMGBackgroundType> backgroundType;
};
