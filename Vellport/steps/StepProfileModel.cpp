/*
 * Keeps the store and the app id and looks the profile up anew on each read, so no stale copy is
 * held here. Input changes reach screens through inputsChanged, which the constructor chains to
 * changed.
 */
#include "StepProfileModel.h"

#include "StudioProfileValues.h"

StepProfileModel::StepProfileModel(QObject *parent)
    : QObject(parent)
{
    connect(this, &StepProfileModel::inputsChanged, this, &StepProfileModel::changed);
}

void StepProfileModel::setProfileStore(ProfileStore *store)
{
    setInput(m_profileStore, store);
}

void StepProfileModel::setProfileID(const QString &id)
{
    // Writing the same id again stays silent, so bindings are not read anew for nothing.
    if (m_profileID == id)
        return;
    m_profileID = id;
    Q_EMIT inputsChanged();
}

std::optional<ProjectProfile> StepProfileModel::profile() const
{
    return StudioProfileValues::find(m_profileStore, m_profileID);
}

bool StepProfileModel::edit(const std::function<void(ProjectProfile &)> &change)
{
    std::optional<ProjectProfile> copy = profile();
    if (!copy)
        return false;
    change(*copy);
    m_profileStore->setSelectedProfile(copy);
    return true;
}

void StepProfileModel::rewatch()
{
    // Connections are dropped before watching again, or a source that stayed the same would signal
    // changed twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    watch(m_profileStore.data(), &ProfileStore::profilesChanged);
    watchSources();
}
