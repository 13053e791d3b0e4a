/*
 * Derives what the artwork chooser displays from the selected profile's design, the pending marks
 * of its drop model and the inputs set by the view. The static functions hold the rules on plain
 * values; the member functions of the same name fetch the current design and apply them, with a
 * neutral result when there is no profile. Actions go to the drop model, whose signals come back
 * as changed so that the getters are read again. A studio must be set before the choice or drop
 * actions have an effect, because the drop model is created at that point.
 */
#include "DMGCanvasStudioModel.h"

#include "profiles/VellportLocalization.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLargestDrawnSide = 4000;

// Gives a finite side between 1 and 4000: 0 becomes 1, 9000 becomes 4000, and NaN or infinity
// becomes 1. The lower bound also keeps previewScale from dividing by zero.
double drawnSide(double side)
{
    return std::isfinite(side) ? std::clamp(side, 1.0, kLargestDrawnSide) : 1.0;
}

QString wholeNumberText(double value)
{
    // No whole number of the integer type stands for it.
    if (!std::isfinite(value) || std::fabs(value) >= std::ldexp(1.0, 63))
        return QStringLiteral("—");
    const double whole = std::trunc(value);
    // Truncating -0.4 yields negative zero, which is replaced here so that no minus sign is
    // printed.
    return QString::number(whole == 0 ? 0.0 : whole, 'f', 0);
}

} // namespace

DMGCanvasStudioModel::DMGCanvasStudioModel(QObject *parent)
    : StepProfileModel(parent)
{
}

bool DMGCanvasStudioModel::isStoredCustom(const DMGDesignConfig &design)
{
    // A stored type decides alone, whatever the path says; the path counts just for a design
    // without a type.
    if (design.backgroundType)
        return *design.backgroundType == DMGBackgroundType::custom;
    return design.backgroundPath && !design.backgroundPath->isEmpty();
}

DMGBackgroundType DMGCanvasStudioModel::selectedBackgroundType(const DMGDesignConfig &design, bool isPendingCustom)
{
    // The pending mark wins over the stored type, so the header can show the custom choice before
    // the design has changed.
    return isPendingCustom ? DMGBackgroundType::custom : design.resolvedBackgroundType();
}

std::optional<QString> DMGCanvasStudioModel::stateMessage(DMGBackgroundType selected, bool isAwaitingCustomImage)
{
    switch (selected) {
    case DMGBackgroundType::defaultTemplate:
        return VellportLocalization::string(QStringLiteral("Default background selected. You can continue."));
    case DMGBackgroundType::plain:
        return VellportLocalization::string(QStringLiteral("Plain layout selected. You can continue."));
    case DMGBackgroundType::custom:
        break;
    }
    if (isAwaitingCustomImage)
        return std::nullopt;
    return VellportLocalization::string(
        QStringLiteral("Custom background selected. Drop another image onto the preview to replace it."));
}

QString DMGCanvasStudioModel::displayVolumeName(const QString &volumeName, const QString &appName)
{
    // The leading space matters: "Orbit Installer" is replaced by the app's name, but a volume
    // called just "Installer" keeps its own.
    if (volumeName.isEmpty() || volumeName.endsWith(QLatin1String(" Installer")))
        return appName;
    return volumeName;
}

double DMGCanvasStudioModel::previewScale(double availableWidth, double windowWidth)
{
    // For an 800 point window, a width of 688 offers 640 and gives 0.8; a width of 100 falls back
    // to 280 and gives 0.35. A width that is not finite is treated like the minimum.
    const double offered = std::isfinite(availableWidth) ? std::max(availableWidth - 48, 280.0) : 280.0;
    return std::min(1.0, offered / drawnSide(windowWidth));
}

QString DMGCanvasStudioModel::sizeText(double width, double height, double factor)
{
    // The factor is applied before the fraction is dropped, so a width of 600.5 reads 600 at
    // factor 1 and 1201 at factor 2.
    return wholeNumberText(width * factor) + QStringLiteral(" × ") + wholeNumberText(height * factor)
        + QStringLiteral(" px");
}

double DMGCanvasStudioModel::promptHeight(double windowHeight)
{
    // A 400 point window gives 368 × 0.42 = 154.56, and a 500 point one is capped at 160. Windows
    // lower than the title bar come out negative and are raised to 0 below.
    const double height = std::min((windowHeight - titleBarHeight) * 0.42, 160.0);
    return std::isfinite(height) ? std::max(height, 0.0) : 0.0;
}

QSizeF DMGCanvasStudioModel::drawnWindowSize(const DMGDesignConfig &design)
{
    return {drawnSide(design.windowWidth), drawnSide(design.windowHeight)};
}

void DMGCanvasStudioModel::setStudioViewModel(StudioViewModel *studio)
{
    if (studio && !m_backgroundDrop) {
        // One model for as long as the chooser is shown, over the application's defaults.
        m_backgroundDrop = new DMGBackgroundDropViewModel(studio->defaults(), this);
        connect(m_backgroundDrop, &DMGBackgroundDropViewModel::errorMessageChanged, this, &StepProfileModel::changed);
        connect(m_backgroundDrop, &DMGBackgroundDropViewModel::pendingCustomProfilesChanged, this,
            &StepProfileModel::changed);
    }
    // The old studio has to be disconnected before setInput replaces the pointer. This also
    // prevents a doubled connection when the same studio is set again.
    if (m_studioViewModel)
        disconnect(m_studioViewModel, &StudioViewModel::backgroundPictureRefused, this, nullptr);
    setInput(m_studioViewModel, studio);
    if (studio) {
        connect(studio, &StudioViewModel::backgroundPictureRefused, this, [this](const QUuid &refusedFor) {
            // The app is compared when the signal arrives, so a refusal for an app no longer shown
            // leaves the error line alone.
            if (m_backgroundDrop && refusedFor == QUuid::fromString(profileID()))
                m_backgroundDrop->setErrorMessage(DMGBackgroundDropViewModel::unusableFileMessage);
        });
    }
}

void DMGCanvasStudioModel::setAvailableWidth(double width)
{
    if (m_availableWidth == width)
        return;
    m_availableWidth = width;
    Q_EMIT inputsChanged();
}

void DMGCanvasStudioModel::setGuideAction(int action)
{
    if (m_guideAction == action)
        return;
    m_guideAction = action;
    Q_EMIT inputsChanged();
    // Before appear() a new action is merely stored, so the value the view starts with does not
    // confirm any artwork.
    if (m_appeared)
        confirmDefaultOnGuideAdvance(action < 0 ? std::nullopt : std::optional<int>(action));
}

std::optional<DMGDesignConfig> DMGCanvasStudioModel::design() const
{
    const std::optional<ProjectProfile> shown = profile();
    return shown ? std::optional<DMGDesignConfig>(shown->dmgDesign) : std::nullopt;
}

int DMGCanvasStudioModel::selectedChoice() const
{
    const std::optional<DMGDesignConfig> shown = design();
    if (!shown)
        return 0;
    const bool pending
        = m_backgroundDrop && m_backgroundDrop->pendingCustomProfiles().contains(QUuid::fromString(profileID()));
    // The index refers to allDMGBackgroundTypes(), the same list setBackgroundChoice uses to turn
    // a choice back into a type.
    return int(allDMGBackgroundTypes().indexOf(selectedBackgroundType(*shown, pending)));
}

bool DMGCanvasStudioModel::isStoredCustom() const
{
    const std::optional<DMGDesignConfig> shown = design();
    return shown && isStoredCustom(*shown);
}

bool DMGCanvasStudioModel::isAwaitingCustomImage() const
{
    // True while custom is chosen but not yet stored, for example when a design of the default
    // type has a pending mark.
    return selectedChoice() == int(allDMGBackgroundTypes().indexOf(DMGBackgroundType::custom)) && !isStoredCustom();
}

QString DMGCanvasStudioModel::stateMessage() const
{
    if (!design())
        return {};
    return stateMessage(allDMGBackgroundTypes().at(selectedChoice()), isAwaitingCustomImage()).value_or(QString());
}

QString DMGCanvasStudioModel::errorMessage() const
{
    return m_backgroundDrop ? m_backgroundDrop->errorMessage().value_or(QString()) : QString();
}

bool DMGCanvasStudioModel::showsErrorLine() const
{
    // The message is kept but not shown on this line while a custom picture is awaited.
    return !errorMessage().isEmpty() && !isAwaitingCustomImage();
}

QString DMGCanvasStudioModel::displayVolumeName() const
{
    const std::optional<ProjectProfile> shown = profile();
    return shown ? displayVolumeName(shown->dmgDesign.volumeName, shown->appName) : QString();
}

QString DMGCanvasStudioModel::recommendedDimensions() const
{
    const std::optional<DMGDesignConfig> shown = design();
    return shown ? sizeText(shown->windowWidth, shown->windowHeight, 1) : QString();
}

QString DMGCanvasStudioModel::retinaDimensions() const
{
    const std::optional<DMGDesignConfig> shown = design();
    return shown ? sizeText(shown->windowWidth, shown->windowHeight, 2) : QString();
}

double DMGCanvasStudioModel::promptHeight() const
{
    const std::optional<DMGDesignConfig> shown = design();
    // Uses the drawn height rather than the stored one, so the prompt fits the window as the
    // preview shows it.
    return shown ? promptHeight(drawnWindowSize(*shown).height()) : 0;
}

double DMGCanvasStudioModel::previewScale() const
{
    const std::optional<DMGDesignConfig> shown = design();
    return shown ? previewScale(m_availableWidth, shown->windowWidth) : 1;
}

DMGBackgroundDropViewModel::CacheUpdate DMGCanvasStudioModel::cacheUpdate()
{
    // The callback travels with a queued drop and may run after this model is gone, hence the
    // guarded pointer.
    return [self = QPointer<DMGCanvasStudioModel>(this)](const std::optional<QString> &path) {
        if (self)
            Q_EMIT self->backgroundCacheUpdate(path.value_or(QString()));
    };
}

void DMGCanvasStudioModel::appear()
{
    m_appeared = true;
}

void DMGCanvasStudioModel::setBackgroundChoice(int choice)
{
    const QList<DMGBackgroundType> types = allDMGBackgroundTypes();
    if (m_isPreview || !m_backgroundDrop || !profileStore() || choice < 0 || choice >= types.size())
        return;
    m_backgroundDrop->selectBackgroundType(
        types.at(choice), QUuid::fromString(profileID()), *profileStore(), cacheUpdate());
}

void DMGCanvasStudioModel::chooseCustomImage()
{
    if (m_isPreview)
        return;
    // As before a drop: the picked file's check says anew what is wrong with it.
    if (m_backgroundDrop)
        m_backgroundDrop->setErrorMessage(std::nullopt);
    Q_EMIT customImageRequested(profileID());
}

bool DMGCanvasStudioModel::handleBackgroundDrop(const QList<QUrl> &urls)
{
    if (m_isPreview || !m_backgroundDrop)
        return false;
    m_backgroundDrop->setErrorMessage(std::nullopt);
    if (urls.isEmpty() || !urls.first().isLocalFile()) {
        m_backgroundDrop->setErrorMessage(DMGBackgroundDropViewModel::dropFromFinderMessage);
        return false;
    }
    DMGBackgroundDropViewModel::acceptDroppedImage(
        m_backgroundDrop, urls.first(), profileStore(), QUuid::fromString(profileID()), cacheUpdate());
    // True means the drop was queued; an unusable picture is reported later through the error
    // line.
    return true;
}

void DMGCanvasStudioModel::confirmDefaultOnGuideAdvance(std::optional<int> action)
{
    const std::optional<DMGDesignConfig> shown = design();
    if (m_isPreview || !m_backgroundDrop || !action || *action < 1 || !shown)
        return;
    // A design without a type counts as built-in when it has no picture path or an empty one. A
    // plain design is not confirmed here.
    const bool builtIn = shown->backgroundType ? *shown->backgroundType == DMGBackgroundType::defaultTemplate
                                               : !shown->backgroundPath || shown->backgroundPath->isEmpty();
    if (builtIn)
        m_backgroundDrop->confirmDefault(QUuid::fromString(profileID()));
}
