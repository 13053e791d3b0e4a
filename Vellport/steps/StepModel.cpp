/*
 * Turns each input change into one stateChanged, which the constructor chains to inputsChanged. A
 * new store first has its watched connections rebuilt; a new id only signals, since no connection
 * depends on it.
 */
#include "StepModel.h"

#include "StudioProfileLookup.h"

StepModel::StepModel(QObject *parent)
    : QObject(parent)
{
    connect(this, &StepModel::inputsChanged, this, &StepModel::stateChanged);
}

void StepModel::setProfileStore(ProfileStore *store)
{
    setInput(m_profileStore, store);
}

void StepModel::setProfileID(const QString &id)
{
    if (m_profileID == id)
        return;
    m_profileID = id;
    Q_EMIT inputsChanged();
}

std::optional<ProjectProfile> StepModel::profile() const
{
    return StudioProfileLookup::find(m_profileStore, QUuid::fromString(m_profileID));
}

bool StepModel::editProfile(const std::function<void(ProjectProfile &)> &edit)
{
    std::optional<ProjectProfile> stored = profile();
    if (!stored)
        return false;
    edit(*stored);
    // The edit ran on a copy, so the store learns of it only through this call.
    m_profileStore->setSelectedProfile(*stored);
    return true;
}

void StepModel::rewatch()
{
    // Old connections go first; otherwise watching the same sender again would emit stateChanged
    // twice for one signal.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    watch(m_profileStore.data(), &ProfileStore::profilesChanged);
    watchSources();
}
