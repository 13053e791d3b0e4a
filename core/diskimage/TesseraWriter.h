#pragma once

// Stores the installer window's look in a mounted volume's ".DS_Store": where the window opens and how
// large it is, its bars, the icon view and background picture, and where the app and the Applications
// link stand. Builds a new store each time; an existing file contributes nothing and is replaced.

#include "MainScreen.h"
#include "profiles/DMGDesignConfig.h"

#include <QString>
#include <memory>
#include <optional>

class TesseraWriter
{
public:
    // The window is centred on `screen`'s visible frame as it is when a write happens; without a screen (or
    // without a frame), on 1440 x 900.
    explicit TesseraWriter(std::shared_ptr<const MainScreen> screen = MainScreen::system());

    // Writes "<volume>/.DS_Store", from any thread. `background` is the picture inside the volume, if any.
    // Throws TesseraError for an alias that cannot be made or a design outside the file's number range, and
    // VellportError naming the file for a file that cannot be written (a full volume).
    void write(const QString &volume, const QString &appName, const DMGDesignConfig &config,
        const std::optional<QString> &background) const;

    static constexpr double fallbackScreenWidth = 1440;
    static constexpr double fallbackScreenHeight = 900;

private:
    std::shared_ptr<const MainScreen> m_screen;
};
