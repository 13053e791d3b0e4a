#include "UpdatePublishingReadiness.h"

#include "profiles/VellportLocalization.h"

UpdatePublishingReadiness UpdatePublishingReadiness::of(const ProjectProfile &profile)
{
    UpdatePublishingReadiness readiness;
    readiness.isReady = !profile.webDeploy.websiteRepoPath.isEmpty() && profile.webDeploy.gitCommitAndPush
        && !profile.sparkle.appcastPath.isEmpty();
    if (readiness.isReady) {
        readiness.label = VellportLocalization::string(QStringLiteral("Update feed checked at release review"));
        readiness.symbol = QStringLiteral("info.circle");
        readiness.text = QStringLiteral(
            "Integration is ready. Ship Release checks the publishing branch and public feed before building. A "
            "green integration status alone does not confirm publication.");
        readiness.color = StudioColor::secondary;
    } else {
        readiness.label = VellportLocalization::string(QStringLiteral("Public update destination needed"));
        readiness.symbol = QStringLiteral("exclamationmark.triangle");
        readiness.text = QStringLiteral(
            "In Distribution, create or link a website repository and enable publishing. Confirm the live site URL. "
            "Release review then validates the update feed before building.");
        readiness.color = StudioColor::orange;
    }
    return readiness;
}
