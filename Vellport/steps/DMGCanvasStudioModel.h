#pragma once

// The rules of the installer-artwork chooser (DMGCanvasStudioView.qml) for the selected app: the choice the header
// shows (a chosen but still empty "Custom image" included), its message, whether the artwork prompt lies over the
// preview and the size texts it recommends, the preview's scale and title, the error line, and the chooser's
// actions through its DMGBackgroundDropViewModel (the choice, a dropped picture, the picker, and the built-in
// artwork confirmed as the onboarding guide moves past it). In the onboarding preview no action changes the app.
//
// The model tells its view which custom picture the preview must show through `backgroundCacheUpdate` (empty for
// none) and asks for the picture panel through `customImageRequested`.

#include "DMGBackgroundDropViewModel.h"
#include "StepProfileModel.h"
#include "StudioViewModel.h"

#include <QList>
#include <QSizeF>
#include <QUrl>

class DMGCanvasStudioModel : public StepProfileModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(StudioViewModel *studioViewModel READ studioViewModel WRITE setStudioViewModel NOTIFY inputsChanged)
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY inputsChanged)
    Q_PROPERTY(bool isPreview MEMBER m_isPreview NOTIFY inputsChanged)
    // The onboarding guide's current action, -1 for none.
    Q_PROPERTY(int guideAction READ guideAction WRITE setGuideAction NOTIFY inputsChanged)

    // 0 "Default", 1 "Custom image", 2 "Plain".
    Q_PROPERTY(int selectedChoice READ selectedChoice NOTIFY changed)
    Q_PROPERTY(bool isStoredCustom READ isStoredCustom NOTIFY changed)
    Q_PROPERTY(bool isAwaitingCustomImage READ isAwaitingCustomImage NOTIFY changed)
    Q_PROPERTY(QString stateMessage READ stateMessage NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool showsErrorLine READ showsErrorLine NOTIFY changed)
    Q_PROPERTY(QString displayVolumeName READ displayVolumeName NOTIFY changed)
    Q_PROPERTY(QString recommendedDimensions READ recommendedDimensions NOTIFY changed)
    Q_PROPERTY(QString retinaDimensions READ retinaDimensions NOTIFY changed)
    // The prompt's height in the unscaled window.
    Q_PROPERTY(double promptHeight READ promptHeight NOTIFY changed)
    Q_PROPERTY(double previewScale READ previewScale NOTIFY changed)

public:
    static constexpr double titleBarHeight = 32;

    explicit DMGCanvasStudioModel(QObject *parent = nullptr);

    // The rules, on the core's values.
    static bool isStoredCustom(const DMGDesignConfig &design);
    static DMGBackgroundType selectedBackgroundType(const DMGDesignConfig &design, bool isPendingCustom);
    // None while a custom picture is awaited (the prompt asks for it).
    static std::optional<QString> stateMessage(DMGBackgroundType selected, bool isAwaitingCustomImage);
    // The app's name for an empty volume name or one ending in " Installer".
    static QString displayVolumeName(const QString &volumeName, const QString &appName);
    // The offered width less 48, at least 280, over the window's width, at most 1.
    static double previewScale(double availableWidth, double windowWidth);
    // "W × H px" of the window's whole points (the fraction dropped), at `factor` times the size; "—" for a size
    // with no whole-number value.
    static QString sizeText(double width, double height, double factor);
    static double promptHeight(double windowHeight);
    // The window as the preview draws it: a side that is not finite, below 1 point or absurdly large is drawn at
    // the nearest size that is, so an odd stored design never stops the program.
    static QSizeF drawnWindowSize(const DMGDesignConfig &design);

    StudioViewModel *studioViewModel() const { return m_studioViewModel; }
    void setStudioViewModel(StudioViewModel *studio);
    double availableWidth() const { return m_availableWidth; }
    void setAvailableWidth(double width);
    int guideAction() const { return m_guideAction; }
    void setGuideAction(int action);
    DMGBackgroundDropViewModel *backgroundDrop() const { return m_backgroundDrop; }

    int selectedChoice() const;
    bool isStoredCustom() const;
    bool isAwaitingCustomImage() const;
    QString stateMessage() const;
    QString errorMessage() const;
    bool showsErrorLine() const;
    QString displayVolumeName() const;
    QString recommendedDimensions() const;
    QString retinaDimensions() const;
    double promptHeight() const;
    double previewScale() const;

    // The chooser is shown: later changes of the guide's action count as the guide moving on.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void setBackgroundChoice(int choice);
    Q_INVOKABLE void chooseCustomImage();
    // The drop on the preview: refused in the onboarding preview; else the error line is cleared and the first
    // item is taken when it is a local file (its check and save follow in a later turn), or refused with
    // "Drop a PNG, JPEG, or TIFF image from Finder.".
    Q_INVOKABLE bool handleBackgroundDrop(const QList<QUrl> &urls);
    // The guide moved on to `action`: past the artwork choice, the built-in artwork in use counts as confirmed.
    void confirmDefaultOnGuideAdvance(std::optional<int> action);

Q_SIGNALS:
    void backgroundCacheUpdate(const QString &path);
    void customImageRequested(const QString &profileID);

private:
    std::optional<DMGDesignConfig> design() const;
    DMGBackgroundDropViewModel::CacheUpdate cacheUpdate();

    QPointer<StudioViewModel> m_studioViewModel;
    DMGBackgroundDropViewModel *m_backgroundDrop = nullptr;
    double m_availableWidth = 0;
    bool m_isPreview = false;
    int m_guideAction = -1;
    bool m_appeared = false;
};
