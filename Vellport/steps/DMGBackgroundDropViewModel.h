#pragma once

// The installer-artwork chooser's model: turns the three background choices (the built-in design, a custom
// image, a plain window) and a dropped picture into changes of the selected app's disk-image design, saved
// through the profile store, tells the caller which picture the preview shows (through the cache-update
// callback), keeps the chooser's one error line, and remembers in the user defaults ("dmgConfirmedDefaultArtwork")
// which apps confirmed the built-in artwork.
//
// Every change is made on the store's copy of the app the chooser shows, and only while that app is the store's
// selected one: an operation for another app (the selection moved while a drop was delivered) does nothing.

#include "foundation/UserDefaults.h"
#include "profiles/DMGDesignConfig.h"
#include "profiles/ProfileStore.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class DMGBackgroundDropViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)

public:
    // Tells the owner which custom picture the preview shows now; none for no picture.
    using CacheUpdate = std::function<void(const std::optional<QString> &path)>;

    static inline const QString confirmedDefaultsKey = QStringLiteral("dmgConfirmedDefaultArtwork");
    static inline const QString unusableFileMessage
        = QStringLiteral("This file could not be used. Choose a PNG, JPEG, or TIFF image.");
    static inline const QString dropFromFinderMessage = QStringLiteral("Drop a PNG, JPEG, or TIFF image from Finder.");

    // Reads the confirmed apps from the defaults; a missing or malformed value is an empty set, and texts that
    // are no UUID are skipped.
    explicit DMGBackgroundDropViewModel(std::shared_ptr<UserDefaults> defaults, QObject *parent = nullptr);

    const QSet<QUuid> &confirmedDefaults() const { return m_confirmedDefaults; }
    const QSet<QUuid> &pendingCustomProfiles() const { return m_pendingCustomProfiles; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const std::optional<QString> &message);

    // Records the built-in artwork as confirmed for the app (the whole set is written back) and clears the error.
    void confirmDefault(const QUuid &profileID);
    // Back to the built-in design: no picture paths, confirmed, and no picture for the preview.
    void applyDefaultArtwork(
        const QUuid &profileID, ProfileStore &store, const CacheUpdate &onUpdateDmgBackgroundCache);
    // The three-way choice: "Custom image" only marks the app as waiting for a picture; "Default" applies the
    // built-in design; "Plain" applies it, then stores the plain type.
    void selectBackgroundType(DMGBackgroundType type, const QUuid &profileID, ProfileStore &store,
        const CacheUpdate &onUpdateDmgBackgroundCache);
    // The address a dropped item delivered, from any thread: the work hops to the main thread and is skipped when
    // the model is gone by then.
    static void acceptDroppedImage(QPointer<DMGBackgroundDropViewModel> model, std::optional<QUrl> url,
        QPointer<ProfileStore> store, QUuid profileID, CacheUpdate onUpdateDmgBackgroundCache);
    // The same on the main thread: a PNG, JPEG or TIFF file (by its extension, in any case, and by its header)
    // becomes the app's custom picture with its "@2x." twin; anything else sets the error line.
    void applyDroppedImage(const std::optional<QUrl> &url, ProfileStore &store, const QUuid &profileID,
        const CacheUpdate &onUpdateDmgBackgroundCache);

    // A local file whose lower-cased extension is png, jpg, jpeg, tif or tiff and whose header reads as an image.
    static bool isUsablePicture(const QUrl &url);

Q_SIGNALS:
    void errorMessageChanged();
    void confirmedDefaultsChanged();
    void pendingCustomProfilesChanged();

private:
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    // The store's copy of the app while it is the selected one.
    static std::optional<ProjectProfile> guardedProfile(const ProfileStore &store, const QUuid &profileID);
    void setPending(const QUuid &profileID, bool pending);

    std::shared_ptr<UserDefaults> m_defaults;
    QSet<QUuid> m_confirmedDefaults;
    QSet<QUuid> m_pendingCustomProfiles;
    std::optional<QString> m_errorMessage;
};
