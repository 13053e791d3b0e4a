#include "UpdatePublishingReadinessModel.h"

UpdatePublishingReadiness UpdatePublishingReadinessModel::readiness() const
{
    const auto shown = profile();
    return shown ? UpdatePublishingReadiness::of(*shown) : UpdatePublishingReadiness::of(ProjectProfile());
}
