#pragma once

// The pictures of the disk-image preview (DMGFinderWindowView.qml): the default installer artwork rendered for
// the design and the app's name by the disk-image builder's own renderer, so the preview shows what the built
// image will, rendered again only when the design or the name changes, never per frame, and with as many pixels
// per point as the screens have (the built image has two; a preview on a plain screen needs a quarter of that
// memory, and looks the same); the Applications
// folder's icon, drawn once per process; and how large an app icon is drawn (finderIconScale).
//
// This desktop has no alias badge to lay over the Applications icon, so it is drawn without one.

#include "profiles/DMGDesignConfig.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <optional>

class DMGFinderPreviewViewModel : public QObject
{
    Q_OBJECT

public:
    // The icon-row height the renderer falls back to without a layout; the disk-image build passes the same.
    static constexpr double fallbackIconRow = 235;

    // Renders the artwork at once, so the first frame has it.
    DMGFinderPreviewViewModel(const DMGDesignConfig &config, const QString &appName, QObject *parent = nullptr);

    // The artwork for the built-in design; null for any other background, and when it could not be rendered.
    const QImage &defaultArtwork() const { return m_defaultArtwork; }
    const std::optional<QImage> &aliasBadge() const { return m_aliasBadge; }
    int renderCount() const { return m_renderCount; }

    // The artwork's pixels per point: the highest device pixel ratio of the screens.
    static double pixelRatio();
    // Renders the artwork when the design uses the built-in background; forgets it otherwise.
    void refreshDefaultArtwork(const DMGDesignConfig &config, const QString &appName);

    // The Applications folder as this desktop's icon theme draws it, 512 by 512, made on first use and kept.
    static QImage applicationsFolderIcon();
    // 0.82 for an icon whose artwork reaches the middle of any of its edges (more than half opaque there), else 1.
    static double finderIconScale(const QImage &icon);

Q_SIGNALS:
    void defaultArtworkChanged();

private:
    QImage m_defaultArtwork;
    std::optional<QImage> m_aliasBadge;
    int m_renderCount = 0;
};
