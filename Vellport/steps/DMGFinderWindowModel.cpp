/*
 * Works out what the simulated Finder window shows from the current profile, the prompt and
 * appearance flags, and the pictures held by the studio view model. The static functions hold the
 * rules and take plain values; the getters fetch the profile afresh and pass it to them, so no
 * geometry or background choice is stored. Only the rendered artwork is kept, in a preview model
 * that followDesign() creates and refreshes on each change notice. Without a profile the getters
 * fall back to empty or zero values.
 */
#include "DMGFinderWindowModel.h"

#include "DMGCanvasStudioModel.h"
#include "diskimage/DMGInstallerLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLargestIcon = 4000;

// The finite test comes first because std::clamp would hand NaN straight back. Infinity also gives
// 0, while a finite 5000 is cut to 4000 and a negative size to 0.
double drawnIconSize(double size)
{
    return std::isfinite(size) ? std::clamp(size, 0.0, kLargestIcon) : 0.0;
}

QPointF midpoint(const QPointF &a, const QPointF &b)
{
    return {(a.x() + b.x()) * 0.5, (a.y() + b.y()) * 0.5};
}

QColor grey(double level, double alpha = 1)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

} // namespace

DMGFinderWindowModel::DMGFinderWindowModel(QObject *parent)
    : StepProfileModel(parent)
{
    // Connected in the constructor, so it runs before slots connected later, and those already
    // find the artwork up to date when they read it.
    connect(this, &StepProfileModel::changed, this, &DMGFinderWindowModel::followDesign);
}

DMGFinderWindowModel::Geometry DMGFinderWindowModel::geometry(const DMGDesignConfig &design, bool showsArtworkPrompt)
{
    Geometry geometry;
    if (showsArtworkPrompt) {
        const QSizeF window = DMGCanvasStudioModel::drawnWindowSize(design);
        // The window height includes the title bar, but the positions are measured in the content
        // below it. A window of 600 by 432 leaves 400: the icon is at most 108, the app stands at
        // (168, 288), the Applications link at (432, 288) and the arrow at (300, 288). The lower
        // bound keeps a window shorter than the title bar from giving negative values.
        const double content = std::max(window.height() - titleBarHeight, 0.0);
        geometry.iconSize = drawnIconSize(std::min(0.27 * content, design.iconSize));
        geometry.appPosition = {0.28 * window.width(), 0.72 * content};
        geometry.applicationsPosition = {0.72 * window.width(), 0.72 * content};
    } else {
        const DMGInstallerLayout layout(design);
        geometry.iconSize = drawnIconSize(layout.iconSize);
        geometry.appPosition = layout.appPosition;
        geometry.applicationsPosition = layout.applicationsPosition;
    }
    geometry.arrowPosition = midpoint(geometry.appPosition, geometry.applicationsPosition);
    return geometry;
}

DMGFinderWindowModel::Background DMGFinderWindowModel::background(
    const DMGDesignConfig &design, bool showsArtworkPrompt, bool hasCustomPicture, bool hasDefaultArtwork)
{
    // The prompt comes before the design's own type, so a picture or artwork that is already there
    // stays hidden while the prompt shows.
    if (showsArtworkPrompt)
        return Background::window;
    switch (design.resolvedBackgroundType()) {
    case DMGBackgroundType::custom:
        // A custom design without its picture falls back to the plain colour, whereas a default
        // design without artwork shows nothing at all.
        return hasCustomPicture ? Background::picture : Background::plain;
    case DMGBackgroundType::defaultTemplate:
        return hasDefaultArtwork ? Background::artwork : Background::none;
    case DMGBackgroundType::plain:
        break;
    }
    return Background::plain;
}

bool DMGFinderWindowModel::onPicture(const DMGDesignConfig &design, bool showsArtworkPrompt)
{
    return !showsArtworkPrompt && design.backgroundType != DMGBackgroundType::plain;
}

QString DMGFinderWindowModel::appLabel(const QString &appName, bool hideExtension)
{
    return hideExtension ? appName : appName + QStringLiteral(".app");
}

void DMGFinderWindowModel::watchSources()
{
    // These three signals cover what appIcon() and currentBackground() read from the studio: the
    // icons by profile, the cached app icon and the cached background picture.
    StudioViewModel *studio = m_studioViewModel.data();
    watch(studio, &StudioViewModel::profileIconsChanged);
    watch(studio, &StudioViewModel::cachedAppIconChanged);
    watch(studio, &StudioViewModel::cachedDmgBackgroundChanged);
}

void DMGFinderWindowModel::followDesign()
{
    // Losing the profile keeps the preview model and the recorded design, so coming back to the
    // same design and name does not render again.
    const std::optional<ProjectProfile> shown = profile();
    if (!shown)
        return;
    if (!m_previewModel) {
        // The constructor renders at once, before the connection below exists, so this first
        // rendering does not call back here. The preview model is a child of this object and is
        // deleted with it.
        m_previewModel = new DMGFinderPreviewViewModel(shown->dmgDesign, shown->appName, this);
        connect(m_previewModel, &DMGFinderPreviewViewModel::defaultArtworkChanged, this, &StepProfileModel::changed);
    } else if (m_renderedDesign != shown->dmgDesign || m_renderedAppName != shown->appName) {
        // Recorded first: the artwork's change notice comes back here.
        m_renderedDesign = shown->dmgDesign;
        // Both values must be stored before the refresh. Its signal raises changed(), which runs
        // this method again; that inner call finds them equal and stops there, where stale values
        // would start another rendering.
        m_renderedAppName = shown->appName;
        m_previewModel->refreshDefaultArtwork(shown->dmgDesign, shown->appName);
        return;
    }
    m_renderedDesign = shown->dmgDesign;
    m_renderedAppName = shown->appName;
}

DMGFinderWindowModel::Geometry DMGFinderWindowModel::currentGeometry() const
{
    const std::optional<ProjectProfile> shown = profile();
    return shown ? geometry(shown->dmgDesign, m_showsArtworkPrompt) : Geometry {};
}

DMGFinderWindowModel::Background DMGFinderWindowModel::currentBackground() const
{
    const std::optional<ProjectProfile> shown = profile();
    if (!shown)
        return Background::none;
    // Both tests feed background(), so the answer "picture" implies that the studio exists and its
    // cached picture has a value.
    const bool hasCustomPicture = m_studioViewModel && m_studioViewModel->cachedDmgBackground().has_value();
    const bool hasArtwork = m_previewModel && !m_previewModel->defaultArtwork().isNull();
    return background(shown->dmgDesign, m_showsArtworkPrompt, hasCustomPicture, hasArtwork);
}

double DMGFinderWindowModel::windowWidth() const
{
    const std::optional<ProjectProfile> shown = profile();
    return shown ? DMGCanvasStudioModel::drawnWindowSize(shown->dmgDesign).width() : 0;
}

double DMGFinderWindowModel::windowHeight() const
{
    const std::optional<ProjectProfile> shown = profile();
    return shown ? DMGCanvasStudioModel::drawnWindowSize(shown->dmgDesign).height() : 0;
}

QString DMGFinderWindowModel::backgroundKind() const
{
    switch (currentBackground()) {
    case Background::window:
        return QStringLiteral("window");
    case Background::picture:
        return QStringLiteral("picture");
    case Background::artwork:
        return QStringLiteral("artwork");
    case Background::plain:
        return QStringLiteral("plain");
    case Background::none:
        break;
    }
    return QStringLiteral("none");
}

QImage DMGFinderWindowModel::backgroundImage() const
{
    switch (currentBackground()) {
    case Background::picture:
        // Dereferenced without a check, because currentBackground() gives this case only after
        // testing the studio and the picture.
        return *m_studioViewModel->cachedDmgBackground();
    case Background::artwork:
        return m_previewModel->defaultArtwork();
    default:
        return {};
    }
}

QImage DMGFinderWindowModel::appIcon() const
{
    if (!m_studioViewModel)
        return {};
    // The icon stored for this profile goes first. value() gives a null image for an unknown id,
    // and then the studio's cached app icon is used, or a null image if that is missing too.
    const QImage known = m_studioViewModel->profileIcons().value(QUuid::fromString(profileID()));
    if (!known.isNull())
        return known;
    return m_studioViewModel->cachedAppIcon().value_or(QImage());
}

double DMGFinderWindowModel::appIconSize() const
{
    const QImage icon = appIcon();
    const double size = iconSize();
    // An icon that fills its square would look larger than one with a margin, so it is shrunk: 128
    // becomes 104.96.
    return icon.isNull() ? size : size * DMGFinderPreviewViewModel::finderIconScale(icon);
}

QString DMGFinderWindowModel::appLabel() const
{
    const std::optional<ProjectProfile> shown = profile();
    return shown ? appLabel(shown->appName, shown->dmgDesign.hideExtension) : QString();
}

bool DMGFinderWindowModel::onPicture() const
{
    const std::optional<ProjectProfile> shown = profile();
    return shown && onPicture(shown->dmgDesign, m_showsArtworkPrompt);
}

QColor DMGFinderWindowModel::outlineColor() const
{
    return grey(0, m_isDark ? 0.35 : 0.15);
}

QColor DMGFinderWindowModel::titleBarColor() const
{
    return grey(m_isDark ? 0.14 : 0.93);
}

QColor DMGFinderWindowModel::titleBarLineColor() const
{
    return grey(m_isDark ? 1 : 0, 0.08);
}

QColor DMGFinderWindowModel::titleSymbolColor() const
{
    return grey(m_isDark ? 1 : 0, 0.65);
}

QColor DMGFinderWindowModel::titleTextColor() const
{
    return grey(m_isDark ? 1 : 0, 0.88);
}

QColor DMGFinderWindowModel::plainColor() const
{
    return m_isDark ? QColor::fromRgbF(0.12f, 0.12f, 0.13f) : QColor(Qt::white);
}

QColor DMGFinderWindowModel::labelColor() const
{
    // Labels on a picture are black in the dark appearance too; only without one do they follow
    // the appearance. This makes the colour depend on the design as well as on isDark.
    if (onPicture())
        return Qt::black;
    return m_isDark ? QColor(Qt::white) : QColor(Qt::black);
}
