#include "StepProfileModel.h"

#include "StudioBinding.h"
#include "StudioProfileValues.h"

StepProfileModel::StepProfileModel(QObject *parent)
    : QObject(parent)
{
    connect(this, &StepProfileModel::inputsChanged, this, &StepProfileModel::changed);
}

void StepProfileModel::setProfileStore(ProfileStore *store)
{
    if (StudioBinding::follow(m_profileStore, store, this, [this](ProfileStore *followed) {
            connect(followed, &ProfileStore::profilesChanged, this, &StepProfileModel::changed);
        }))
        Q_EMIT inputsChanged();
}

void StepProfileModel::setProfileID(const QString &id)
{
    if (m_profileID == id)
        return;
    m_profileID = id;
    Q_EMIT inputsChanged();
}

std::optional<ProjectProfile> StepProfileModel::profile() const
{
    return StudioProfileValues::find(m_profileStore, m_profileID);
}

void StepProfileModel::edit(const std::function<void(ProjectProfile &)> &change)
{
    std::optional<ProjectProfile> copy = profile();
    if (!copy)
        return;
    change(*copy);
    m_profileStore->setSelectedProfile(copy);
}
