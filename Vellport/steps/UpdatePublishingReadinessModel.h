#pragma once

// The update-publishing readiness of the app shown, as the studio tells it (what a release does with the app's feed,
// StudioViewModel::releaseFeed), read again whenever the store, the folders or the settings change.

#include "StepProfileModel.h"
#include "StudioViewModel.h"
#include "UpdatePublishingReadiness.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class UpdatePublishingReadinessModel : public StepProfileModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(StudioViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY inputsChanged)
    Q_PROPERTY(UpdatePublishingReadiness readiness READ readiness NOTIFY changed)

public:
    using StepProfileModel::StepProfileModel;

    StudioViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(StudioViewModel *viewModel) { setInput(m_viewModel, viewModel); }

    UpdatePublishingReadiness readiness() const;

protected:
    void watchSources() override;

private:
    QPointer<StudioViewModel> m_viewModel;
};
