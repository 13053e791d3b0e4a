/*
 * Serves the releases as list rows and finds rows by version or identifier. New releases are
 * compared with the held ones first, so the view gets a reset only when the rows themselves differ
 * and otherwise a change signal for single rows. Lookups by version go through an index from each
 * version to its rows, built together with the list. The selected row is set from outside and has
 * to be given again after the releases change.
 */
#include "StudioHistoryReleaseList.h"

#include "profiles/VellportLocalization.h"

StudioHistoryReleaseList::StudioHistoryReleaseList(QObject *parent)
    : QAbstractListModel(parent)
{
}

// Returns whether anything changed. Going from versions 2.0, 1.0 to 2.1, 2.0, 1.0 resets the list;
// the same two versions with a new publication state for 1.0 signal row 1 only.
bool StudioHistoryReleaseList::setReleases(const QList<ReleaseManifest> &releases)
{
    // The store hands out its own list: unchanged, it is the very same one and compares at once.
    if (releases == m_releases)
        return false;
    bool sameRows = releases.size() == m_releases.size();
    // Comparing versions is enough to keep the index, since it maps versions to row numbers and
    // holds nothing else of a release.
    for (qsizetype row = 0; sameRows && row < releases.size(); ++row)
        sameRows = releases.at(row).version == m_releases.at(row).version;
    if (!sameRows) {
        beginResetModel();
        m_releases = releases;
        m_rowsByVersion = indexOf(m_releases);
        endResetModel();
        return true;
    }
    // A publication state or another field of some releases: only those rows.
    const QList<ReleaseManifest> before = std::exchange(m_releases, releases);
    for (qsizetype row = 0; row < m_releases.size(); ++row) {
        // The signal names no roles, which tells the view that any of the row's values may have
        // changed.
        if (!(m_releases.at(row) == before.at(row))) {
            const QModelIndex changed = QAbstractListModel::index(int(row));
            Q_EMIT dataChanged(changed, changed);
        }
    }
    return true;
}

std::shared_ptr<const StudioHistoryReleaseList::VersionIndex> StudioHistoryReleaseList::indexOf(
    const QList<ReleaseManifest> &releases)
{
    // The last list indexed, held so that its storage cannot be reused by another list: a list sharing that
    // storage is that very list, unchanged (a changed copy gets storage of its own).
    struct Indexed
    {
        QList<ReleaseManifest> releases;
        std::shared_ptr<const VersionIndex> index;
    };
    // One cache for all lists of the program, so a sheet opened again on an unchanged history
    // takes the finished index. It has no lock and relies on use from a single thread.
    static Indexed last;
    // Compares size and storage address only, so a hit costs the same for any length.
    if (last.index && releases.size() == last.releases.size() && releases.constData() == last.releases.constData())
        return last.index;
    auto index = std::make_shared<VersionIndex>();
    index->reserve(releases.size());
    // Versions 2.0, 1.1, 2.0 give 2.0 the rows 0 and 2, and 1.1 the row 1. Rows are appended in
    // ascending order, which firstRowOf() relies on.
    for (qsizetype row = 0; row < releases.size(); ++row)
        (*index)[releases.at(row).version].append(row);
    last = {releases, index};
    return index;
}

void StudioHistoryReleaseList::setSelectedRow(const std::optional<qsizetype> &row)
{
    if (row == m_selectedRow)
        return;
    const std::optional<qsizetype> before = std::exchange(m_selectedRow, row);
    // At most two rows are signalled: the one that loses the mark and the one that gains it.
    for (const std::optional<qsizetype> &changed : {before, row}) {
        // The old row may lie past the end when the list became shorter since it was marked.
        if (changed && *changed < m_releases.size()) {
            const QModelIndex index = QAbstractListModel::index(int(*changed));
            Q_EMIT dataChanged(index, index, {IsSelectedRole});
        }
    }
}

void StudioHistoryReleaseList::setLocale(const QLocale &locale, const QTimeZone &zone)
{
    m_locale = locale;
    m_zone = zone;
    // The formats depend on the locale, so they are made again here and reused for every date
    // until the next change.
    m_formats = StudioHistoryRules::dateFormats(locale);
    // Only the row's date is a role. The detail date is read through values(), so its reader needs
    // a signal of its own, which this list does not send.
    if (!m_releases.isEmpty())
        Q_EMIT dataChanged(QAbstractListModel::index(0), QAbstractListModel::index(int(m_releases.size() - 1)),
            {RowDateRole});
}

std::optional<qsizetype> StudioHistoryReleaseList::firstRowOf(const QString &version) const
{
    const auto rows = m_rowsByVersion->constFind(version);
    if (rows == m_rowsByVersion->cend())
        return std::nullopt;
    // An entry comes into being only by appending a row to it, so its list is never empty.
    return rows->first();
}

// Looks only at the rows of that version, usually very few, and so avoids the full scan of
// rowOfID().
std::optional<qsizetype> StudioHistoryReleaseList::rowOf(const QString &version, const QString &releaseID) const
{
    const auto rows = m_rowsByVersion->constFind(version);
    if (rows == m_rowsByVersion->cend())
        return std::nullopt;
    for (const qsizetype row : *rows) {
        if (m_releases.at(row).id() == releaseID)
            return row;
    }
    return std::nullopt;
}

// Goes through the whole list, because the identifier alone gives no key into the version index.
std::optional<qsizetype> StudioHistoryReleaseList::rowOfID(const QString &releaseID) const
{
    for (qsizetype row = 0; row < m_releases.size(); ++row) {
        if (m_releases.at(row).id() == releaseID)
            return row;
    }
    return std::nullopt;
}

// The row must exist. Texts that are also roles are taken from data(), so the details and the list
// cannot show them differently.
QVariantMap StudioHistoryReleaseList::values(qsizetype row) const
{
    const ReleaseManifest &release = m_releases.at(row);
    const QString id = release.id();
    QVariantMap value {
        {QStringLiteral("id"), id},
        {QStringLiteral("version"), release.version},
        {QStringLiteral("buildNumber"), release.buildNumber},
        {QStringLiteral("title"), data(QAbstractListModel::index(int(row)), TitleRole)},
        {QStringLiteral("buildText"), data(QAbstractListModel::index(int(row)), BuildTextRole)},
        {QStringLiteral("rowDate"), data(QAbstractListModel::index(int(row)), RowDateRole)},
        {QStringLiteral("detailDate"),
            StudioHistoryRules::formatDate(release.releaseDate, m_formats, false, m_locale, m_zone)},
        {QStringLiteral("releaseNotes"), release.releaseNotes},
        {QStringLiteral("isSelected"), isSelected(row)},
        {QStringLiteral("hasPublication"), release.websitePublication.has_value()},
    };
    // Without a publication these keys are left out altogether, so a reader should ask
    // hasPublication first.
    if (release.websitePublication) {
        const PublicationStatus status = StudioHistoryRules::publicationStatus(release);
        value.insert(QStringLiteral("publicationText"), status.text);
        value.insert(QStringLiteral("publicationNote"), StudioHistoryRules::publicationNote(release));
        value.insert(QStringLiteral("publicationColor"), status.colorRole);
        value.insert(QStringLiteral("publicationSymbol"), status.symbol);
        value.insert(QStringLiteral("offersCheck"), status.offersCheck);
        // Gives false when no checking test was set.
        value.insert(QStringLiteral("isChecking"), m_isChecking && m_isChecking(id));
    }
    return value;
}

int StudioHistoryReleaseList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_releases.size());
}

QVariant StudioHistoryReleaseList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_releases.size())
        return {};
    const ReleaseManifest &release = m_releases.at(index.row());
    // A function rather than a value, so the status is worked out only for the two roles that use
    // it. A release without a publication gives an empty status.
    const auto status = [&release] {
        return release.websitePublication ? StudioHistoryRules::publicationStatus(release) : PublicationStatus {};
    };
    switch (Role(role)) {
    case VersionRole:
        return release.version;
    case ReleaseIDRole:
        return release.id();
    case TitleRole:
        return VellportLocalization::string(QStringLiteral("v%1")).arg(release.version);
    case BuildTextRole:
        return VellportLocalization::string(QStringLiteral("Build %1")).arg(release.buildNumber);
    case RowDateRole:
        // The flag true asks for the row's form of the date; values() passes false for the detail
        // date.
        return StudioHistoryRules::formatDate(release.releaseDate, m_formats, true, m_locale, m_zone);
    case IsSelectedRole:
        return isSelected(index.row());
    case HasPublicationRole:
        return release.websitePublication.has_value();
    case PublicationTextRole:
        return status().text;
    case PublicationColorRole:
        return status().colorRole;
    }
    return {};
}

QHash<int, QByteArray> StudioHistoryReleaseList::roleNames() const
{
    // QML delegates bind to these names, so a changed name here must be changed there as well.
    return {
        {VersionRole, "version"},
        {ReleaseIDRole, "releaseID"},
        {TitleRole, "title"},
        {BuildTextRole, "buildText"},
        {RowDateRole, "rowDate"},
        {IsSelectedRole, "isSelected"},
        {HasPublicationRole, "hasPublication"},
        {PublicationTextRole, "publicationText"},
        {PublicationColorRole, "publicationColor"},
    };
}
