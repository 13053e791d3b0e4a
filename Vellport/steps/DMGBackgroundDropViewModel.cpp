/*
 * Edits the disk-image background of the selected profile in the store and keeps per-app marks for
 * confirmed artwork and for a custom picture still awaited. Edits follow one path: fetch a copy
 * through guardedProfile, change it, save it to the store, then report the preview picture through
 * the callback. Confirmed marks are written to the defaults, while pending marks live in memory.
 * Dropped pictures take a detour through the event loop before they are applied.
 */
#include "DMGBackgroundDropViewModel.h"

#include "DMGBackgroundPicture.h"
#include "StudioProfileLookup.h"

#include <QTimer>

// A null defaults pointer is replaced by a fresh InMemoryUserDefaults, so later code can use
// m_defaults without a null check.
DMGBackgroundDropViewModel::DMGBackgroundDropViewModel(std::shared_ptr<UserDefaults> defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults ? std::move(defaults) : std::make_shared<InMemoryUserDefaults>())
{
    const QVariant stored = m_defaults->value(confirmedDefaultsKey);
    // Only an array of texts counts; a single text or anything else is no array.
    if (stored.metaType() != QMetaType::fromType<QStringList>()
        && stored.metaType() != QMetaType::fromType<QVariantList>())
        return;
    // toList turns a string list into a variant list too, so one loop serves both accepted types.
    for (const QVariant &entry : stored.toList()) {
        if (entry.metaType() != QMetaType::fromType<QString>())
            continue;
        const QUuid id = QUuid::fromString(entry.toString());
        if (!id.isNull())
            m_confirmedDefaults.insert(id);
    }
}

void DMGBackgroundDropViewModel::setErrorMessage(const std::optional<QString> &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void DMGBackgroundDropViewModel::setPending(const QUuid &profileID, bool pending)
{
    if (m_pendingCustomProfiles.contains(profileID) == pending)
        return;
    if (pending)
        m_pendingCustomProfiles.insert(profileID);
    else
        m_pendingCustomProfiles.remove(profileID);
    Q_EMIT pendingCustomProfilesChanged();
}

std::optional<ProjectProfile> DMGBackgroundDropViewModel::guardedProfile(
    const ProfileStore &store, const QUuid &profileID)
{
    if (store.selectedProfileID() != profileID)
        return std::nullopt;
    return StudioProfileLookup::find(&store, profileID);
}

void DMGBackgroundDropViewModel::confirmDefault(const QUuid &profileID)
{
    if (!m_confirmedDefaults.contains(profileID)) {
        m_confirmedDefaults.insert(profileID);
        // The signal is sent just for a newly added app, but the write below and the clearing of
        // the error happen on repeat calls as well.
        Q_EMIT confirmedDefaultsChanged();
    }
    QStringList texts;
    for (const QUuid &id : std::as_const(m_confirmedDefaults))
        texts.append(id.toString(QUuid::WithoutBraces).toUpper());
    m_defaults->setValue(confirmedDefaultsKey, texts);
    setErrorMessage(std::nullopt);
}

void DMGBackgroundDropViewModel::applyDefaultArtwork(
    const QUuid &profileID, ProfileStore &store, const CacheUpdate &onUpdateDmgBackgroundCache)
{
    std::optional<ProjectProfile> edited = guardedProfile(store, profileID);
    if (!edited)
        return;
    edited->dmgDesign.backgroundType = DMGBackgroundType::defaultTemplate;
    edited->dmgDesign.backgroundPath.reset();
    edited->dmgDesign.retinaBackgroundPath.reset();
    store.setSelectedProfile(*edited);
    confirmDefault(profileID);
    if (onUpdateDmgBackgroundCache)
        onUpdateDmgBackgroundCache(std::nullopt);
}

void DMGBackgroundDropViewModel::selectBackgroundType(
    DMGBackgroundType type, const QUuid &profileID, ProfileStore &store, const CacheUpdate &onUpdateDmgBackgroundCache)
{
    // Checked here as well as in guardedProfile, because the pending mark and the error line
    // change without going through that method.
    if (store.selectedProfileID() != profileID)
        return;
    switch (type) {
    case DMGBackgroundType::custom:
        setPending(profileID, true);
        setErrorMessage(std::nullopt);
        return;
    case DMGBackgroundType::defaultTemplate:
        setPending(profileID, false);
        applyDefaultArtwork(profileID, store, onUpdateDmgBackgroundCache);
        return;
    case DMGBackgroundType::plain:
        setPending(profileID, false);
        applyDefaultArtwork(profileID, store, onUpdateDmgBackgroundCache);
        // Fetched again because applyDefaultArtwork has just saved a changed profile; editing a
        // copy taken earlier would bring back the old picture paths.
        if (std::optional<ProjectProfile> edited = guardedProfile(store, profileID)) {
            edited->dmgDesign.backgroundType = DMGBackgroundType::plain;
            store.setSelectedProfile(*edited);
        }
        return;
    }
}

bool DMGBackgroundDropViewModel::isUsablePicture(const QUrl &url)
{
    return url.isLocalFile() && DMGBackgroundPicture::isUsablePicture(url.toLocalFile());
}

void DMGBackgroundDropViewModel::acceptDroppedImage(QPointer<DMGBackgroundDropViewModel> model, std::optional<QUrl> url,
    QPointer<ProfileStore> store, QUuid profileID, CacheUpdate onUpdateDmgBackgroundCache)
{
    if (!model)
        return;
    // A zero timer queues the work on the thread the model lives in, and Qt drops it if the model
    // is destroyed first. The store can vanish separately, so it is checked again inside.
    QTimer::singleShot(0, model.data(), [model, url, store, profileID, onUpdateDmgBackgroundCache] {
        if (model && store)
            model->applyDroppedImage(url, *store, profileID, onUpdateDmgBackgroundCache);
    });
}

void DMGBackgroundDropViewModel::applyDroppedImage(const std::optional<QUrl> &url, ProfileStore &store,
    const QUuid &profileID, const CacheUpdate &onUpdateDmgBackgroundCache)
{
    if (!url || !isUsablePicture(*url)) {
        setErrorMessage(unusableFileMessage);
        return;
    }
    const std::optional<ProjectProfile> shown = guardedProfile(store, profileID);
    if (!shown)
        return;
    const QString path = url->toLocalFile();
    // The picture is saved before the callback runs, so a listener that reads the store finds the
    // new design.
    store.setSelectedProfile(DMGBackgroundPicture::withBackgroundPicture(*shown, path));
    if (onUpdateDmgBackgroundCache)
        onUpdateDmgBackgroundCache(path);
}
