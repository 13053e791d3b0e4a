#include "StudioHistoryModel.h"

#include "StudioBinding.h"
#include "StudioProfileValues.h"
#include "profiles/VellportLocalization.h"

StudioHistoryModel::StudioHistoryModel(QObject *parent)
    : QObject(parent)
{
}

void StudioHistoryModel::start(
    ProfileStore *store, const ProjectProfile &profile, const std::optional<QString> &version)
{
    setProfileStore(store);
    m_profile = profile;
    m_started = true;
    setSelectedVersion(StudioHistoryRules::initialSelectedVersion(version, profile.releases()));
    Q_EMIT profileChanged();
    Q_EMIT releasesChanged();
}

void StudioHistoryModel::setLocale(const QLocale &locale, const QTimeZone &zone)
{
    m_locale = locale;
    m_zone = zone;
    Q_EMIT releasesChanged();
}

void StudioHistoryModel::setProfileStore(ProfileStore *store)
{
    if (!StudioBinding::follow(m_profileStore, store, this, [this](ProfileStore *followed) {
            connect(followed, &ProfileStore::profilesChanged, this, &StudioHistoryModel::releasesChanged);
            connect(
                followed, &ProfileStore::activeCheckingReleaseIDsChanged, this, &StudioHistoryModel::releasesChanged);
        }))
        return;
    Q_EMIT profileStoreChanged();
    Q_EMIT releasesChanged();
}

QString StudioHistoryModel::profileID() const
{
    return m_profile ? m_profile->id.toString(QUuid::WithoutBraces) : QString();
}

void StudioHistoryModel::setProfileID(const QString &id)
{
    if (id == profileID())
        return;
    takeProfile(id);
    if (m_started)
        setSelectedVersion(StudioHistoryRules::initialSelectedVersion(
            std::nullopt, m_profile ? m_profile->releases() : QList<ReleaseManifest> {}));
    Q_EMIT profileChanged();
    Q_EMIT releasesChanged();
}

void StudioHistoryModel::takeProfile(const QString &id)
{
    m_profile = StudioProfileValues::find(m_profileStore, id);
}

void StudioHistoryModel::setInitialVersion(const QVariant &version)
{
    m_initialVersion = version;
    Q_EMIT initialVersionChanged();
}

void StudioHistoryModel::componentComplete()
{
    // The copy is taken once the store and the id are both known.
    if (m_profileStore && !m_profile)
        takeProfile(profileID());
    const std::optional<QString> given = m_initialVersion.isValid() && !m_initialVersion.isNull()
        ? std::optional(m_initialVersion.toString())
        : std::nullopt;
    m_started = true;
    setSelectedVersion(StudioHistoryRules::initialSelectedVersion(
        given, m_profile ? m_profile->releases() : QList<ReleaseManifest> {}));
    Q_EMIT profileChanged();
    Q_EMIT releasesChanged();
}

QList<ReleaseManifest> StudioHistoryModel::releases() const
{
    if (!m_profile)
        return {};
    return StudioHistoryRules::releases(
        m_profileStore ? m_profileStore->profiles() : QList<ProjectProfile> {}, *m_profile);
}

std::optional<QString> StudioHistoryModel::selectionKey() const
{
    return StudioHistoryRules::selectionKey(m_selectedVersion, releases());
}

QVariantList StudioHistoryModel::releaseValues() const
{
    const QList<ReleaseManifest> list = releases();
    const auto key = StudioHistoryRules::selectionKey(m_selectedVersion, list);
    QVariantList values;
    values.reserve(list.size());
    for (const ReleaseManifest &release : list)
        values.append(releaseValue(release, key));
    return values;
}

QVariantMap StudioHistoryModel::selectedRelease() const
{
    const QList<ReleaseManifest> list = releases();
    const auto key = StudioHistoryRules::selectionKey(m_selectedVersion, list);
    const auto index = StudioHistoryRules::selectedIndex(key, list);
    if (!index)
        return {};
    return releaseValue(list.at(*index), key);
}

QVariantMap StudioHistoryModel::releaseValue(const ReleaseManifest &release, const std::optional<QString> &key) const
{
    const QString id = release.id();
    QVariantMap value {
        {QStringLiteral("id"), id},
        {QStringLiteral("version"), release.version},
        {QStringLiteral("buildNumber"), release.buildNumber},
        {QStringLiteral("title"), VellportLocalization::string(QStringLiteral("v%1")).arg(release.version)},
        {QStringLiteral("buildText"),
            VellportLocalization::string(QStringLiteral("Build %1")).arg(release.buildNumber)},
        {QStringLiteral("rowDate"), StudioHistoryRules::abbreviatedDate(release.releaseDate, m_locale, m_zone)},
        {QStringLiteral("detailDate"), StudioHistoryRules::longDate(release.releaseDate, m_locale, m_zone)},
        {QStringLiteral("releaseNotes"), release.releaseNotes},
        {QStringLiteral("isSelected"), key && release.version == *key},
        {QStringLiteral("hasPublication"), release.websitePublication.has_value()},
    };
    if (release.websitePublication) {
        const PublicationStatus status = StudioHistoryRules::publicationStatus(release.websitePublication->state);
        value.insert(QStringLiteral("publicationText"), status.text);
        value.insert(QStringLiteral("publicationColor"), status.colorRole);
        value.insert(QStringLiteral("publicationSymbol"), status.symbol);
        value.insert(QStringLiteral("offersCheck"), status.offersCheck);
        value.insert(QStringLiteral("isChecking"), m_profileStore && m_profileStore->isCheckingPublication(id));
    }
    return value;
}

QVariant StudioHistoryModel::selectedVersionValue() const
{
    return m_selectedVersion ? QVariant(*m_selectedVersion) : QVariant();
}

void StudioHistoryModel::setSelectedVersion(const std::optional<QString> &version)
{
    if (m_selectedVersion == version)
        return;
    m_selectedVersion = version;
    Q_EMIT selectionChanged();
    Q_EMIT releasesChanged();
    if (m_appeared && version)
        Q_EMIT scrollToVersion(*version);
}

void StudioHistoryModel::appear()
{
    if (!m_selectedVersion) {
        const QList<ReleaseManifest> list = releases();
        if (!list.isEmpty())
            setSelectedVersion(list.first().version);
    }
    m_appeared = true;
}

void StudioHistoryModel::select(const QString &version)
{
    setSelectedVersion(version);
}

void StudioHistoryModel::moveUp()
{
    if (const auto version = StudioHistoryRules::versionAbove(selectionKey(), releases()))
        setSelectedVersion(version);
}

void StudioHistoryModel::moveDown()
{
    if (const auto version = StudioHistoryRules::versionBelow(selectionKey(), releases()))
        setSelectedVersion(version);
}

void StudioHistoryModel::checkNow()
{
    if (!m_profileStore || !m_profile)
        return;
    const QList<ReleaseManifest> list = releases();
    const auto index = StudioHistoryRules::selectedIndex(selectionKey(), list);
    if (!index)
        return;
    m_profileStore->recheckPublication(m_profile->id, list.at(*index).id());
}
