#include "StudioHistoryModel.h"

#include "StudioBinding.h"
#include "StudioProfileValues.h"

StudioHistoryModel::StudioHistoryModel(QObject *parent)
    : QObject(parent)
    , m_rows(new StudioHistoryReleaseList(this))
{
    m_rows->setCheckingTest([this](const QString &releaseID) {
        return m_profileStore && m_profileStore->isCheckingPublication(releaseID);
    });
}

void StudioHistoryModel::start(
    ProfileStore *store, const ProjectProfile &profile, const std::optional<QString> &version)
{
    setProfileStore(store);
    m_profile = profile;
    m_started = true;
    setSelectedVersion(StudioHistoryRules::initialSelectedVersion(version, profile.releases()));
    Q_EMIT profileChanged();
    refreshReleases();
}

void StudioHistoryModel::setLocale(const QLocale &locale, const QTimeZone &zone)
{
    m_rows->setLocale(locale, zone);
    Q_EMIT selectedReleaseChanged();
}

void StudioHistoryModel::setProfileStore(ProfileStore *store)
{
    if (!StudioBinding::follow(m_profileStore, store, this, [this](ProfileStore *followed) {
            connect(followed, &ProfileStore::profilesChanged, this, &StudioHistoryModel::refreshReleases);
            // Only the strip of the selected release shows a running check.
            connect(followed, &ProfileStore::activeCheckingReleaseIDsChanged, this,
                &StudioHistoryModel::selectedReleaseChanged);
        }))
        return;
    Q_EMIT profileStoreChanged();
    refreshReleases();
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
    refreshReleases();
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
    refreshReleases();
}

void StudioHistoryModel::refreshReleases()
{
    const QList<ReleaseManifest> list = m_profile
        ? StudioHistoryRules::releases(
              m_profileStore ? m_profileStore->profiles() : QList<ProjectProfile> {}, *m_profile)
        : QList<ReleaseManifest> {};
    if (!m_rows->setReleases(list))
        return;
    // Without a chosen version the newest release is the key, and it may be another one now.
    m_rows->setSelectionKey(selectionKey());
    Q_EMIT releasesChanged();
    Q_EMIT selectedReleaseChanged();
}

std::optional<QString> StudioHistoryModel::selectionKey() const
{
    return StudioHistoryRules::selectionKey(m_selectedVersion, releases());
}

std::optional<qsizetype> StudioHistoryModel::selectedRow() const
{
    const std::optional<QString> key = selectionKey();
    return key ? m_rows->firstRowOf(*key) : std::nullopt;
}

int StudioHistoryModel::rowOfVersion(const QString &version) const
{
    return int(m_rows->firstRowOf(version).value_or(-1));
}

QVariantList StudioHistoryModel::releaseValues() const
{
    QVariantList values;
    values.reserve(releases().size());
    for (qsizetype row = 0; row < releases().size(); ++row)
        values.append(m_rows->values(row));
    return values;
}

QVariantMap StudioHistoryModel::selectedRelease() const
{
    const std::optional<qsizetype> row = selectedRow();
    return row ? m_rows->values(*row) : QVariantMap {};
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
    m_rows->setSelectionKey(selectionKey());
    Q_EMIT selectionChanged();
    Q_EMIT selectedReleaseChanged();
    if (m_appeared && version)
        Q_EMIT scrollToVersion(*version);
}

void StudioHistoryModel::appear()
{
    if (!m_selectedVersion && !releases().isEmpty())
        setSelectedVersion(releases().first().version);
    m_appeared = true;
}

void StudioHistoryModel::select(const QString &version)
{
    setSelectedVersion(version);
}

void StudioHistoryModel::moveUp()
{
    const std::optional<qsizetype> row = selectedRow();
    if (row && *row > 0)
        setSelectedVersion(releases().at(*row - 1).version);
}

void StudioHistoryModel::moveDown()
{
    // From the first release of a version: two releases of one version keep the keyboard on the first.
    const std::optional<qsizetype> row = selectedRow();
    if (row && *row + 1 < releases().size())
        setSelectedVersion(releases().at(*row + 1).version);
}

void StudioHistoryModel::checkNow()
{
    if (!m_profileStore || !m_profile)
        return;
    if (const std::optional<qsizetype> row = selectedRow())
        m_profileStore->recheckPublication(m_profile->id, releases().at(*row).id());
}
