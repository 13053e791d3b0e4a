#pragma once

// The rules of the simulated Finder window of the disk-image preview (DMGFinderWindowView.qml): its size, the
// background it shows (the window colour under the artwork prompt, the custom picture, the rendered default
// artwork, or the plain colour), where the app icon, the Applications link and the prompt's arrow stand and how
// large they are (the disk-image builder's own layout, so the preview matches the built image), the app's icon
// and label, and the colours of the window, its title bar and the labels in the light or dark appearance.

#include "DMGFinderPreviewViewModel.h"
#include "StepProfileModel.h"
#include "StudioViewModel.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>

class DMGFinderWindowModel : public StepProfileModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(StudioViewModel *studioViewModel READ studioViewModel WRITE setStudioViewModel NOTIFY inputsChanged)
    Q_PROPERTY(bool showsArtworkPrompt MEMBER m_showsArtworkPrompt NOTIFY inputsChanged)
    Q_PROPERTY(bool isDark MEMBER m_isDark NOTIFY inputsChanged)

    Q_PROPERTY(double windowWidth READ windowWidth NOTIFY changed)
    Q_PROPERTY(double windowHeight READ windowHeight NOTIFY changed)
    Q_PROPERTY(double iconSize READ iconSize NOTIFY changed)
    Q_PROPERTY(QPointF appPosition READ appPosition NOTIFY changed)
    Q_PROPERTY(QPointF applicationsPosition READ applicationsPosition NOTIFY changed)
    Q_PROPERTY(QPointF arrowPosition READ arrowPosition NOTIFY changed)
    // "window", "picture", "artwork", "plain" or "none".
    Q_PROPERTY(QString backgroundKind READ backgroundKind NOTIFY changed)
    Q_PROPERTY(QImage backgroundImage READ backgroundImage NOTIFY changed)
    Q_PROPERTY(QImage appIcon READ appIcon NOTIFY changed)
    Q_PROPERTY(double appIconSize READ appIconSize NOTIFY changed)
    Q_PROPERTY(QString appLabel READ appLabel NOTIFY changed)
    Q_PROPERTY(QImage applicationsIcon READ applicationsIcon CONSTANT)
    // The labels and shadows of a picture background (black labels, the strong shadow).
    Q_PROPERTY(bool onPicture READ onPicture NOTIFY changed)

    Q_PROPERTY(QColor outlineColor READ outlineColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor titleBarColor READ titleBarColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor titleBarLineColor READ titleBarLineColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor titleSymbolColor READ titleSymbolColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor titleTextColor READ titleTextColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor plainColor READ plainColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor labelColor READ labelColor NOTIFY changed)

public:
    struct Geometry
    {
        double iconSize = 0;
        QPointF appPosition;
        QPointF applicationsPosition;
        QPointF arrowPosition;
    };
    enum class Background { window, picture, artwork, plain, none };

    static constexpr double titleBarHeight = 32;

    explicit DMGFinderWindowModel(QObject *parent = nullptr);

    // The built image's layout; under the prompt, smaller icons low in the window with the arrow between them.
    static Geometry geometry(const DMGDesignConfig &design, bool showsArtworkPrompt);
    static Background background(
        const DMGDesignConfig &design, bool showsArtworkPrompt, bool hasCustomPicture, bool hasDefaultArtwork);
    static bool onPicture(const DMGDesignConfig &design, bool showsArtworkPrompt);
    static QString appLabel(const QString &appName, bool hideExtension);

    StudioViewModel *studioViewModel() const { return m_studioViewModel; }
    void setStudioViewModel(StudioViewModel *studio) { setInput(m_studioViewModel, studio); }
    // The preview's pictures; made with the first design the window shows.
    DMGFinderPreviewViewModel *previewModel() const { return m_previewModel; }

    double windowWidth() const;
    double windowHeight() const;
    double iconSize() const { return currentGeometry().iconSize; }
    QPointF appPosition() const { return currentGeometry().appPosition; }
    QPointF applicationsPosition() const { return currentGeometry().applicationsPosition; }
    QPointF arrowPosition() const { return currentGeometry().arrowPosition; }
    QString backgroundKind() const;
    QImage backgroundImage() const;
    QImage appIcon() const;
    double appIconSize() const;
    QString appLabel() const;
    QImage applicationsIcon() const { return DMGFinderPreviewViewModel::applicationsFolderIcon(); }
    bool onPicture() const;

    QColor outlineColor() const;
    QColor titleBarColor() const;
    QColor titleBarLineColor() const;
    QColor titleSymbolColor() const;
    QColor titleTextColor() const;
    QColor plainColor() const;
    QColor labelColor() const;

protected:
    void watchSources() override;

private:
    Geometry currentGeometry() const;
    Background currentBackground() const;
    // Makes the preview model with the first design, then renders again when the design or the app's name changes.
    void followDesign();

    QPointer<StudioViewModel> m_studioViewModel;
    DMGFinderPreviewViewModel *m_previewModel = nullptr;
    std::optional<DMGDesignConfig> m_renderedDesign;
    QString m_renderedAppName;
    bool m_showsArtworkPrompt = false;
    bool m_isDark = false;
};
