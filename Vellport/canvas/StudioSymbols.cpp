#include "StudioSymbols.h"

#include <QCache>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// A drawing of our own, or the Breeze icon of that name.
struct SymbolSource
{
    bool own = false;
    QString themeIcon;
};

const QHash<QString, SymbolSource> &symbolTable()
{
    static const QHash<QString, SymbolSource> table = [] {
        QHash<QString, SymbolSource> symbols;
        for (const char *name :
            {"arrow.up.right.square", "checkmark", "checkmark.circle.fill", "checkmark.seal.fill", "chevron.right",
                "clock.badge.xmark", "exclamationmark.triangle", "exclamationmark.triangle.fill",
                "folder.badge.questionmark", "hammer.fill", "lock.shield", "lock.shield.fill", "paperplane.fill",
                "plus", "plus.circle.fill", "shippingbox", "shippingbox.fill", "sparkles", "stop.fill", "terminal.fill",
                // The window's toolbar, settings and delete confirmation.
                "chevron.up.chevron.down", "gearshape", "questionmark.circle", "sidebar.left", "sidebar.right",
                "trash.fill", "wrench.and.screwdriver", "xmark.circle.fill",
                // The floating guides and their drawings of Xcode and the account website.
                "1.circle", "apple.logo", "at", "checkmark.shield", "checkmark.shield.fill", "chevron.down",
                "chevron.left", "doc.text.fill", "ellipsis", "ellipsis.rectangle", "info.circle.fill",
                "lifepreserver", "pin.fill", "slider.horizontal.3",
                // The step screens: build, signing, disk image, version and notes, updates, hosting and summary.
                "arrow.clockwise", "arrow.left", "arrow.right", "arrow.triangle.2.circlepath", "arrow.triangle.branch",
                "arrow.up.right", "bolt.fill", "checklist", "checkmark.circle", "chevron.up", "circle", "clock",
                "curlybraces", "diamond.fill", "doc.badge.key.fill", "doc.text", "document.on.document",
                "externaldrive", "folder", "folder.fill", "info.circle", "network", "note.text",
                "opticaldiscdrive.fill", "photo.badge.plus", "play.circle.fill", "rectangle.fill", "safari.fill",
                "shield.slash", "sparkle",
                // The release inspector.
                "link",
                // The onboarding guide's warning and the feature tips.
                "exclamationmark.circle", "list.number", "point.3.connected.trianglepath.dotted",
                // The review's statuses, the pre-flight sheets and the pipeline run view.
                "exclamationmark.circle.fill", "forward.circle.fill", "hammer", "minus", "xmark",
                "xmark.octagon.fill",
                // The set-up sheets: the credentials sheet's key, the repository sheet and its GitHub CLI panel.
                "arrow.down.circle.fill", "building.2", "globe.badge.chevron.backward", "key.fill",
                "person.crop.circle.badge.exclamationmark"})
            symbols.insert(QString::fromLatin1(name), {true, {}});
        const std::pair<const char *, const char *> themed[] = {
            {"globe", "globe"},
            {"arrow.clockwise", "view-refresh"},
            {"photo.artframe", "insert-image"},
            {"square.and.pencil", "document-edit"},
            {"rectangle.split.1x2", "view-split-top-bottom"},
            {"magnifyingglass", "search"},
            {"clock.arrow.circlepath", "view-history"},
            {"doc.on.doc", "edit-copy"},
            {"calendar", "view-calendar"},
            {"doc.text.magnifyingglass", "document-preview"},
            // The floating guides' drawings.
            {"bell", "notifications"},
            {"doc.on.clipboard", "edit-paste"},
            {"iphone", "smartphone"},
            {"paintbrush", "draw-brush"},
            {"person.2", "system-users"},
            {"safari", "compass"},
            // The set-up sheets.
            {"lock.fill", "lock"},
            {"arrow.uturn.backward", "edit-undo"},
        };
        for (const auto &[name, icon] : themed)
            symbols.insert(QString::fromLatin1(name), {false, QString::fromLatin1(icon)});
        return symbols;
    }();
    return table;
}

// The monochrome sizes first: they are the ones drawn as symbols.
QString findThemeIcon(const QString &icon)
{
    static const char *const folders[] = {"actions/16", "actions/22", "status/16", "status/22", "places/16",
        "places/22", "mimetypes/16", "emblems/16", "devices/16", "actions/symbolic", "status/symbolic"};
    const QStringList roots = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("icons/breeze"), QStandardPaths::LocateDirectory);
    for (const QString &root : roots) {
        for (const char *folder : folders) {
            const QString path = QDir(root).filePath(QString::fromLatin1(folder) + QLatin1Char('/') + icon + ".svg");
            if (QFile::exists(path))
                return path;
        }
    }
    return {};
}

struct SymbolPictureKey
{
    QString name;
    QSize size;
    QRgb color = 0;
    friend bool operator==(const SymbolPictureKey &, const SymbolPictureKey &) = default;
};

// Below this many pixels a symbol is fitted to the pixel grid.
constexpr int hintedBelowPixels = 24;

// How sharp the picture is: the sum of the squared steps of coverage between neighbouring pixels. A line on whole
// pixels makes full steps; the same line smeared over two makes two half ones, which count for half as much.
qint64 sharpness(const QImage &picture)
{
    qint64 sum = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        const auto *below
            = y + 1 < picture.height() ? reinterpret_cast<const QRgb *>(picture.constScanLine(y + 1)) : nullptr;
        for (int x = 0; x < picture.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            const int right = x + 1 < picture.width() ? qAlpha(line[x + 1]) : 0;
            const int down = below ? qAlpha(below[x]) : 0;
            sum += qint64(right - alpha) * (right - alpha) + qint64(down - alpha) * (down - alpha);
        }
    }
    return sum;
}

size_t qHash(const SymbolPictureKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.name, key.size.width(), key.size.height(), key.color);
}

// The drawings read so far (a file is parsed once) and the pictures drawn from them (a window shows the same
// symbols in the same size and colour many times).
struct SymbolCache
{
    QMutex lock;
    std::unordered_map<QString, std::unique_ptr<QSvgRenderer>> drawings;
    QCache<SymbolPictureKey, QImage> pictures {2 * 1024}; // KiB
    int drawn = 0;

    // With the lock held.
    QSvgRenderer *drawing(const QString &path)
    {
        std::unique_ptr<QSvgRenderer> &kept = drawings[path];
        if (!kept)
            kept = std::make_unique<QSvgRenderer>(path);
        return kept.get();
    }
};

SymbolCache &symbolCache()
{
    static SymbolCache cache;
    return cache;
}

} // namespace

QStringList StudioSymbols::names()
{
    QStringList names = symbolTable().keys();
    names.sort();
    return names;
}

QString StudioSymbols::filePath(const QString &symbolName)
{
    const auto entry = symbolTable().constFind(symbolName);
    if (entry == symbolTable().constEnd())
        return {};
    if (entry->own)
        return QStringLiteral(":/canvas/symbols/") + symbolName + ".svg";

    // The theme lookup walks the disk; remember each answer.
    static std::mutex lock;
    static QHash<QString, QString> found;
    const std::lock_guard guard(lock);
    auto known = found.constFind(entry->themeIcon);
    if (known == found.constEnd())
        known = found.insert(entry->themeIcon, findThemeIcon(entry->themeIcon));
    return *known;
}

QImage StudioSymbols::render(const QString &symbolName, const QSize &size, const QColor &color)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QString path = filePath(symbolName);
    if (path.isEmpty())
        return image;
    SymbolCache &cache = symbolCache();
    const QMutexLocker locker(&cache.lock);
    QSvgRenderer *renderer = cache.drawing(path);
    if (!renderer->isValid())
        return image;

    QSizeF drawn = renderer->viewBoxF().size();
    if (drawn.isEmpty())
        drawn = QSizeF(renderer->defaultSize());
    drawn.scale(QSizeF(image.size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((image.width() - drawn.width()) / 2, (image.height() - drawn.height()) / 2), drawn);
    const auto draw = [&](QImage &into, QPointF shift) {
        into.fill(Qt::transparent);
        QPainter painter(&into);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer->render(&painter, target.translated(shift));
    };

    // A drawing is centred: at an even number of pixels its middle falls between two pixel columns (or rows), and so
    // does a line drawn along it, which then shows as two half-lit ones (the "i" of "info.circle.fill" at 10 pixels
    // reads as a plain dot). A few pixels across, the drawing is moved by half a pixel over such a middle where that
    // leaves it clearly sharper, as a font's hinting would.
    draw(image, {});
    if (std::max(image.width(), image.height()) < hintedBelowPixels) {
        const bool evenAcross = image.width() % 2 == 0;
        const bool evenDown = image.height() % 2 == 0;
        QList<QPointF> shifts;
        if (evenAcross)
            shifts.append({0.5, 0});
        if (evenDown)
            shifts.append({0, 0.5});
        if (evenAcross && evenDown)
            shifts.append({0.5, 0.5});
        qint64 best = sharpness(image);
        QImage shifted(image.size(), image.format());
        for (const QPointF shift : std::as_const(shifts)) {
            draw(shifted, shift);
            const qint64 shiftedSharpness = sharpness(shifted);
            if (shiftedSharpness * 20 > best * 21) {
                best = shiftedSharpness;
                std::swap(image, shifted);
            }
        }
    }

    // Keep the drawing's coverage, take the colour asked for.
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

QImage StudioSymbols::picture(const QString &symbolName, const QSize &size, const QColor &color)
{
    const SymbolPictureKey key {symbolName, size, color.rgba()};
    SymbolCache &cache = symbolCache();
    {
        const QMutexLocker locker(&cache.lock);
        if (const QImage *kept = cache.pictures.object(key))
            return *kept;
    }
    const QImage drawn = render(symbolName, size, color);
    const QMutexLocker locker(&cache.lock);
    ++cache.drawn;
    cache.pictures.insert(key, new QImage(drawn), std::max<qsizetype>(1, drawn.sizeInBytes() / 1024));
    return drawn;
}

int StudioSymbols::picturesDrawn()
{
    SymbolCache &cache = symbolCache();
    const QMutexLocker locker(&cache.lock);
    return cache.drawn;
}
