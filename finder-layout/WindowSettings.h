#pragma once

// The Finder browser-window settings of a folder (its "bwsp" record): frame, bars and target.

#include "FieldHash.h"
#include "TesseraPlistValue.h"

#include <QString>
#include <QStringList>
#include <optional>

struct WindowSettings
{
    // The window's frame as Finder writes it: {{originX, originY}, {width, height}}.
    struct WindowFrame
    {
        double originX = 0;
        double originY = 0;
        double width = 0;
        double height = 0;

        QString boundsString() const;
        // Absent unless the text holds exactly four numbers.
        static std::optional<WindowFrame> fromBoundsString(const QString &text);

        friend bool operator==(const WindowFrame &, const WindowFrame &) = default;
    };

    std::optional<QString> windowBounds;
    std::optional<double> sidebarWidth;
    std::optional<bool> containerShowSidebar;
    std::optional<bool> showSidebar;
    std::optional<bool> showTabView;
    std::optional<bool> showToolbar;
    std::optional<bool> showStatusBar;
    std::optional<bool> showPathBar;
    std::optional<QString> viewStyle;
    std::optional<QString> targetURL;
    QStringList targetPath;

    std::optional<WindowFrame> frame() const;
    void setFrame(const std::optional<WindowFrame> &frame);

    TesseraPlistValue propertyList() const;
    // Absent when the value is not a dictionary; mistyped keys leave their fields absent.
    static std::optional<WindowSettings> fromPropertyList(const TesseraPlistValue &value);

    friend bool operator==(const WindowSettings &, const WindowSettings &) = default;
};

inline size_t qHash(const WindowSettings::WindowFrame &frame, size_t seed = 0) noexcept
{
    return FieldHash(seed).add(frame.originX).add(frame.originY).add(frame.width).add(frame.height).result();
}

inline size_t qHash(const WindowSettings &settings, size_t seed = 0) noexcept
{
    return FieldHash(seed)
        .add(settings.windowBounds)
        .add(settings.sidebarWidth)
        .add(settings.containerShowSidebar)
        .add(settings.showSidebar)
        .add(settings.showTabView)
        .add(settings.showToolbar)
        .add(settings.showStatusBar)
        .add(settings.showPathBar)
        .add(settings.viewStyle)
        .add(settings.targetURL)
        .add(settings.targetPath)
        .result();
}
