#include "UpdatePublishingReadinessModel.h"

UpdatePublishingReadiness UpdatePublishingReadinessModel::readiness() const
{
    const auto shown = profile();
    if (!shown || !m_viewModel)
        return UpdatePublishingReadiness::of(shown.value_or(ProjectProfile()), ReleaseFeed());
    return UpdatePublishingReadiness::of(*shown, m_viewModel->releaseFeed(*shown));
}

void UpdatePublishingReadinessModel::watchSources()
{
    // A website folder found, moved or gone changes the folder statuses, which the marks follow.
    watch(m_viewModel.data(), &StudioViewModel::stepStatusesChanged);
}
