#pragma once

// The update-publishing readiness of the app shown, read again whenever the store changes.

#include "StepProfileModel.h"
#include "UpdatePublishingReadiness.h"

#include <QtQml/qqmlregistration.h>

class UpdatePublishingReadinessModel : public StepProfileModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(UpdatePublishingReadiness readiness READ readiness NOTIFY changed)

public:
    using StepProfileModel::StepProfileModel;

    UpdatePublishingReadiness readiness() const;
};
