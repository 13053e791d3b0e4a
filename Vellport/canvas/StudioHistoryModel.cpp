/*
 * Keeps the history sheet's selection and release rows in step with the profile store. The
 * selection is held as a version with an optional release identifier and turned into a row number
 * only when needed, so it survives rows being added or moved. Changes of the store run through
 * refreshReleases(), changes of the selection through setSelection(), and both tell the row list
 * which row is marked. The rows must be loaded before a version is chosen, since the identifier is
 * looked up among them.
 */
#include "StudioHistoryModel.h"

#include "StudioBinding.h"
#include "StudioProfileValues.h"

StudioHistoryModel::StudioHistoryModel(QObject *parent)
    : QObject(parent)
    , m_rows(new StudioHistoryReleaseList(this))
{
    // The rows ask through this call each time their values are read, so they hold no check state
    // of their own; without a store nothing counts as being checked.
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
    Q_EMIT profileChanged();
    // Has to come before the choice below, which searches the rows for the version.
    refreshReleases();
    chooseVersion(StudioHistoryRules::initialSelectedVersion(version, profile.releases()));
}

void StudioHistoryModel::setLocale(const QLocale &locale, const QTimeZone &zone)
{
    m_rows->setLocale(locale, zone);
    // The map of the selected release holds formatted dates, so it must be read again.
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
    Q_EMIT profileChanged();
    refreshReleases();
    // Before the start no version is chosen here: QML may set the id before initialVersion, and
    // componentComplete() chooses once all properties are set.
    if (m_started)
        chooseVersion(StudioHistoryRules::initialSelectedVersion(
            std::nullopt, m_profile ? m_profile->releases() : QList<ReleaseManifest> {}));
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
    Q_EMIT profileChanged();
    refreshReleases();
    chooseVersion(StudioHistoryRules::initialSelectedVersion(
        given, m_profile ? m_profile->releases() : QList<ReleaseManifest> {}));
}

// Runs on each change of the store's profiles, so it signals only what differs. The stored profile
// supplies the website note when the store has the app; otherwise the sheet's own copy does.
void StudioHistoryModel::refreshReleases()
{
    const QList<ReleaseManifest> list = m_profile
        ? StudioHistoryRules::releases(
              m_profileStore ? m_profileStore->profiles() : QList<ProjectProfile> {}, *m_profile)
        : QList<ReleaseManifest> {};
    std::optional<ProjectProfile> shown = m_profile;
    if (m_profile && m_profileStore) {
        if (const std::optional<ProjectProfile> stored
            = StudioProfileValues::find(m_profileStore->profiles(), m_profile->id))
            shown = stored;
    }
    const QString note = shown ? StudioHistoryRules::notOnWebsiteNote(*shown) : QString();
    // Handled before the early return below, because the note can change while the list of
    // releases stays the same.
    if (note != m_notOnWebsiteNote) {
        m_notOnWebsiteNote = note;
        Q_EMIT notOnWebsiteNoteChanged();
    }
    if (!m_rows->setReleases(list))
        return;
    // Without a chosen version the newest release is the key, and it may be another one now; a chosen release
    // may have moved.
    m_rows->setSelectedRow(selectedRow());
    Q_EMIT releasesChanged();
    Q_EMIT selectedReleaseChanged();
}

std::optional<QString> StudioHistoryModel::selectionKey() const
{
    return StudioHistoryRules::selectionKey(m_selectedVersion, releases());
}

// Example: rows 0 and 1 both have version 2.0 and the release of row 1 is selected. Its identifier
// gives row 1; were that release to leave the list, the version alone would give row 0.
std::optional<qsizetype> StudioHistoryModel::selectedRow() const
{
    const std::optional<QString> key = selectionKey();
    if (!key)
        return std::nullopt;
    if (m_selectedID) {
        if (const std::optional<qsizetype> row = m_rows->rowOf(*key, *m_selectedID))
            return row;
    }
    // The chosen release is gone from the list, or none was chosen yet: the first of its version.
    return m_rows->firstRowOf(*key);
}

std::optional<QString> StudioHistoryModel::selectedReleaseID() const
{
    const std::optional<qsizetype> row = selectedRow();
    return row ? std::optional(releases().at(*row).id()) : std::nullopt;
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
    // An empty optional becomes an invalid QVariant, which QML reads as undefined.
    return m_selectedVersion ? QVariant(*m_selectedVersion) : QVariant();
}

// The one place that writes the selection. Both parts are compared, so a move between two releases
// of the same version still counts as a change. The row list is updated before the signals, so
// whoever reacts to them already finds the new row marked.
void StudioHistoryModel::setSelection(const std::optional<QString> &version, const std::optional<QString> &releaseID)
{
    if (m_selectedVersion == version && m_selectedID == releaseID)
        return;
    m_selectedVersion = version;
    m_selectedID = releaseID;
    const std::optional<qsizetype> row = selectedRow();
    m_rows->setSelectedRow(row);
    Q_EMIT selectionChanged();
    Q_EMIT selectedReleaseChanged();
    if (m_appeared && row)
        Q_EMIT scrollToRow(int(*row));
}

// A version that no row has is still stored, but without an identifier.
void StudioHistoryModel::chooseVersion(const std::optional<QString> &version)
{
    const std::optional<qsizetype> row = version ? m_rows->firstRowOf(*version) : std::nullopt;
    setSelection(version, row ? std::optional(releases().at(*row).id()) : std::nullopt);
}

// The row must exist, as QList::at() does not accept an index out of range; the callers check this
// first.
void StudioHistoryModel::selectRow(qsizetype row)
{
    const ReleaseManifest &release = releases().at(row);
    setSelection(release.version, release.id());
}

void StudioHistoryModel::appear()
{
    if (!m_selectedVersion && !releases().isEmpty())
        selectRow(0);
    // Set after the first selection, so opening the sheet does not emit scrollToRow.
    m_appeared = true;
}

void StudioHistoryModel::select(const QString &version)
{
    chooseVersion(version);
}

void StudioHistoryModel::selectRelease(const QString &releaseID)
{
    if (const std::optional<qsizetype> row = m_rows->rowOfID(releaseID))
        selectRow(*row);
}

void StudioHistoryModel::moveUp()
{
    const std::optional<qsizetype> row = selectedRow();
    if (row && *row > 0)
        selectRow(*row - 1);
}

void StudioHistoryModel::moveDown()
{
    const std::optional<qsizetype> row = selectedRow();
    // With three releases, row 2 is the last: 2 + 1 is not below 3, so the selection stays.
    if (row && *row + 1 < releases().size())
        selectRow(*row + 1);
}

void StudioHistoryModel::checkNow()
{
    if (!m_profileStore || !m_profile)
        return;
    // The release is looked up at the moment of the call, so the check goes to the row marked now.
    if (const std::optional<QString> releaseID = selectedReleaseID())
        m_profileStore->recheckPublication(m_profile->id, *releaseID);
}
