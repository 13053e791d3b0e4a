/*
 * Holds the inputs shared by the cards and turns each reason to read again into `changed`. A
 * setter that replaces an input emits inputsChanged, which the constructor passes on, while store
 * signals reach `changed` directly.
 */
#include "InspectorCardModel.h"

#include "StudioBinding.h"
#include "StudioProfileValues.h"

InspectorCardModel::InspectorCardModel(QObject *parent)
    : QObject(parent)
{
    connect(this, &InspectorCardModel::inputsChanged, this, &InspectorCardModel::changed);
}

void InspectorCardModel::setProfileStore(ProfileStore *store)
{
    if (StudioBinding::follow(m_profileStore, store, this, [this](ProfileStore *followed) { followStore(followed); }))
        Q_EMIT inputsChanged();
}

void InspectorCardModel::setViewModel(StudioViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    // The signing and Sparkle models are senders of their own, so their connections are cut
    // separately, and before m_viewModel is replaced, while the old ones can still be reached.
    if (m_viewModel) {
        disconnect(m_viewModel->signingVM(), nullptr, this, nullptr);
        disconnect(m_viewModel->sparkleVM(), nullptr, this, nullptr);
    }
    StudioBinding::follow(m_viewModel, viewModel, this, [this](StudioViewModel *followed) { followViewModel(followed); });
    Q_EMIT inputsChanged();
}

void InspectorCardModel::setProfileID(const QString &id)
{
    if (m_profileID == id)
        return;
    m_profileID = id;
    Q_EMIT inputsChanged();
}

std::optional<ProjectProfile> InspectorCardModel::profile() const
{
    return StudioProfileValues::find(m_profileStore, m_profileID);
}

void InspectorCardModel::edit(const std::function<void(ProjectProfile &)> &change)
{
    std::optional<ProjectProfile> copy = profile();
    // Also covers a null store, for which profile() finds nothing, so the store is dereferenced
    // below only when it exists.
    if (!copy)
        return;
    change(*copy);
    m_profileStore->setSelectedProfile(copy);
}

void InspectorCardModel::followViewModel(StudioViewModel *)
{
}

void InspectorCardModel::followStore(ProfileStore *store)
{
    connect(store, &ProfileStore::profilesChanged, this, &InspectorCardModel::changed);
}
