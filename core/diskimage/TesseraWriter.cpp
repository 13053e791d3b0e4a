#include "TesseraWriter.h"

#include "DMGInstallerLayout.h"
#include "Tessera.h"
#include "foundation/VellportError.h"

#include <QDir>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

TesseraError outOfRange()
{
    return TesseraError::writeFailed(QStringLiteral("The installer window layout is outside the supported range"));
}

// A design's number as a whole number, truncated; refused when it has none.
qint64 wholeNumber(double value)
{
    const double whole = std::trunc(value);
    if (!std::isfinite(whole) || whole < -9.2e18 || whole > 9.2e18)
        throw outOfRange();
    return static_cast<qint64>(whole);
}

qint64 sum(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        throw outOfRange();
    return result;
}

} // namespace

TesseraWriter::TesseraWriter(std::shared_ptr<const MainScreen> screen)
    : m_screen(std::move(screen))
{
}

void TesseraWriter::write(const QString &volume, const QString &appName, const DMGDesignConfig &config,
    const std::optional<QString> &background) const
{
    Tessera store;
    // Read now: the display may have changed since the writer was made.
    const std::optional<QRectF> frame = m_screen ? m_screen->visibleFrame() : std::nullopt;
    const QSizeF screen = frame ? frame->size() : QSizeF(fallbackScreenWidth, fallbackScreenHeight);
    const qint64 width = wholeNumber(config.windowWidth);
    const qint64 height = wholeNumber(config.windowHeight);
    // Centred, but never closer than 50 points to the screen's top-left corner.
    const qint64 left = std::max(wholeNumber((screen.width() - width) * 0.5), qint64(50));
    const qint64 top = std::max(wholeNumber((screen.height() - height) * 0.5), qint64(50));
    const qint64 right = sum(left, width);
    const qint64 bottom = sum(top, height);

    try {
        store.setWindowBounds(top, left, bottom, right, FourCC("icnv"));
    } catch (const TesseraError &) {
        // Out of the record's range: the Finder then picks the window's place itself.
    }

    WindowSettings window = store.windowSettings().value_or(WindowSettings {});
    window.windowBounds = QStringLiteral("{{%1, %2}, {%3, %4}}").arg(left).arg(top).arg(width).arg(height);
    window.containerShowSidebar = false;
    window.showSidebar = false;
    window.showToolbar = false;
    window.showStatusBar = false;
    store.setWindowSettings(window);

    const DMGInstallerLayout layout(config);
    IconViewSettings icons = store.iconViewSettings().value_or(IconViewSettings {});
    icons.showIconPreview = true;
    icons.showItemInfo = false;
    icons.labelOnBottom = true;
    icons.textSize = 12;
    icons.iconSize = wholeNumber(layout.iconSize);
    icons.arrangeBy = QStringLiteral("none");
    store.setIconViewSettings(icons);

    if (background)
        store.setBackgroundPicture(QUrl::fromLocalFile(*background), QUrl::fromLocalFile(volume));

    const std::pair<QString, QPointF> placements[] = {
        {appName, layout.appPosition},
        {QStringLiteral("Applications"), layout.applicationsPosition},
    };
    for (const auto &[name, position] : placements) {
        const qint64 x = wholeNumber(position.x());
        const qint64 y = wholeNumber(position.y());
        try {
            store.setIconPosition(name, x, y);
        } catch (const TesseraError &) {
            // Out of the record's range: the Finder places that icon itself.
        }
    }

    const QString file = QDir(volume).filePath(QStringLiteral(".DS_Store"));
    try {
        store.write(QUrl::fromLocalFile(file));
    } catch (const TesseraError &error) {
        // Tessera's sentence gives only the system's reason; the release must say what could not be written.
        throw VellportError(QStringLiteral("Vellport.DMG"), 500,
            QStringLiteral("Could not write the Finder layout of the disk image to %1: %2.")
                .arg(file, error.payload()));
    }
}
