/*
 * Turns the store's profiles into list rows. A change of store, of its profiles or of the search
 * text leads to refilter, which rebuilds m_rows as a whole; data and rowCount read only that copy.
 * The selection is not kept here: it is read from the store and written back to it, and the
 * store's own signal is passed on to the views.
 */
#include "StudioSidebarModel.h"

#include "StudioBinding.h"
#include "StudioProfileValues.h"
#include "StudioSidebarFilter.h"
#include "StudioWorkspace.h"
#include "profiles/ProjectPaths.h"

#include <QDir>

StudioSidebarModel::StudioSidebarModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_homeDirectory(QDir::homePath())
{
}

void StudioSidebarModel::setProfileStore(ProfileStore *store)
{
    if (!StudioBinding::follow(m_profileStore, store, this, [this](ProfileStore *followed) {
            connect(followed, &ProfileStore::profilesChanged, this, &StudioSidebarModel::refilter);
            connect(
                followed, &ProfileStore::selectedProfileIDChanged, this, &StudioSidebarModel::selectedProfileIDChanged);
        }))
        return;
    // The rows are rebuilt before the signals go out, so a handler that reads them already sees
    // the new store's profiles.
    refilter();
    Q_EMIT profileStoreChanged();
    Q_EMIT selectedProfileIDChanged();
}

void StudioSidebarModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    refilter();
    Q_EMIT searchTextChanged();
}

QString StudioSidebarModel::selectedProfileID() const
{
    // The store is held by a QPointer, which turns null when the store is destroyed, so it is
    // tested before its optional selection.
    if (!m_profileStore || !m_profileStore->selectedProfileID())
        return {};
    return StudioProfileValues::idText(*m_profileStore->selectedProfileID());
}

void StudioSidebarModel::refilter()
{
    // A full reset makes views drop their indexes and read all rows anew. rowsChanged follows
    // endResetModel, so bindings on count and hasProfiles read the finished list.
    beginResetModel();
    m_rows = m_profileStore ? StudioSidebarFilter::filteredProfiles(m_profileStore->profiles(), m_searchText)
                            : QList<ProjectProfile> {};
    endResetModel();
    Q_EMIT rowsChanged();
}

int StudioSidebarModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : count();
}

QVariant StudioSidebarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const ProjectProfile &profile = m_rows.at(index.row());
    switch (role) {
    case ProfileIDRole:
        return StudioProfileValues::idText(profile.id);
    // Views that ask for the standard display text get the app name as well.
    case Qt::DisplayRole:
    case AppNameRole:
        return profile.appName;
    case BundleIdentifierRole:
        return profile.bundleIdentifier;
    case HasSourceProjectPathRole:
        return profile.sourceProjectPath.has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> StudioSidebarModel::roleNames() const
{
    return {{ProfileIDRole, "profileID"}, {AppNameRole, "appName"}, {BundleIdentifierRole, "bundleIdentifier"},
        {HasSourceProjectPathRole, "hasSourceProjectPath"}};
}

void StudioSidebarModel::select(const QString &profileID)
{
    if (!m_profileStore)
        return;
    const QUuid id(profileID);
    // Text that does not parse as a UUID gives a null id, so it clears the store's selection, as
    // empty text does.
    m_profileStore->setSelectedProfileID(id.isNull() ? std::nullopt : std::optional(id));
}

void StudioSidebarModel::revealProject(const QString &profileID)
{
    // Searched among the store's profiles rather than m_rows, so an app that the filter hides can
    // still be revealed.
    const auto profile = StudioProfileValues::find(m_profileStore, profileID);
    if (!profile || !profile->sourceProjectPath)
        return;
    StudioWorkspace::shared()->selectFile(expandTildeInPath(*profile->sourceProjectPath, m_homeDirectory), QString());
}
