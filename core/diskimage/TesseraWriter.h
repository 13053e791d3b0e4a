#pragma once

// Stores the installer window's look in a mounted volume's ".DS_Store": where the window opens and how
// large it is, its bars, the icon view and background picture, and where the app and the Applications
// link stand. Builds a new store each time; an existing file contributes nothing and is replaced.

#include "profiles/DMGDesignConfig.h"

#include <QSizeF>
#include <QString>
#include <optional>

class TesseraWriter
{
public:
    // The size of the screen area the window is centred on (without menu bar and Dock); without one,
    // 1440 x 900.
    explicit TesseraWriter(std::optional<QSizeF> visibleScreenSize = std::nullopt);

    // The primary screen's available size, or nothing without a screen. Reads the GUI: call it on the
    // main thread only (elsewhere it gives nothing).
    static std::optional<QSizeF> mainScreenVisibleSize();
    // A writer over mainScreenVisibleSize().
    static TesseraWriter forMainScreen();

    // Writes "<volume>/.DS_Store". `background` is the
    // picture inside the volume, if any. Throws TesseraError: an alias that cannot be made, a design outside the file's
    // number range, a failed write.
    void write(const QString &volume, const QString &appName, const DMGDesignConfig &config,
        const std::optional<QString> &background) const;

    std::optional<QSizeF> visibleScreenSize() const { return m_screen; }

    static constexpr double fallbackScreenWidth = 1440;
    static constexpr double fallbackScreenHeight = 900;

private:
    std::optional<QSizeF> m_screen;
};
