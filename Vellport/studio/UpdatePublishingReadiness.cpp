/*
 * Sums up a profile's update publishing as one block of label, symbol, text and colour, where the
 * first matching case wins: a refused feed address, a feed with no appcast path, a ready setup,
 * and last anything still to be set up.
 */
#include "UpdatePublishingReadiness.h"

#include "profiles/VellportLocalization.h"

UpdatePublishingReadiness UpdatePublishingReadiness::of(const ProjectProfile &profile, const ReleaseFeed &feed)
{
    UpdatePublishingReadiness readiness;
    // Settled before the wording is chosen; no branch below changes it.
    readiness.isReady = feed.isPublished() && !feed.refusal && profile.webDeploy.gitCommitAndPush
        && !profile.sparkle.appcastPath.isEmpty();
    if (const std::optional<QString> refusal = feed.refused()) {
        // What the review blocks on, in the review's words, which say where it is put right.
        readiness.label = VellportLocalization::string(QStringLiteral("Public update destination needed"));
        readiness.symbol = QStringLiteral("exclamationmark.triangle");
        readiness.text = *refusal;
        readiness.color = StudioColor::orange;
    } else if (feed.address && profile.sparkle.appcastPath.isEmpty() && profile.webDeploy.gitCommitAndPush) {
        // The empty appcast path that leads here has already made isReady false: the feed has an
        // address and is pushed to, but readiness also asks for the path.
        readiness.label = VellportLocalization::string(QStringLiteral("Update feed published unchecked"));
        readiness.symbol = QStringLiteral("exclamationmark.triangle");
        readiness.text = QStringLiteral("Releases add their item to the update feed at %1 without checking the build "
                                        "against it. Set the Appcast XML Output Path to check it at release review.")
                             .arg(feed.address->toDisplayString());
        readiness.color = StudioColor::orange;
    } else if (readiness.isReady) {
        // The colour stays neutral because complete settings don't prove that a feed was
        // published.
        readiness.label = VellportLocalization::string(QStringLiteral("Update feed checked at release review"));
        readiness.symbol = QStringLiteral("info.circle");
        readiness.text = QStringLiteral(
            "Integration is ready. Ship Release checks the publishing branch and public feed before building. A "
            "green integration status alone does not confirm publication.");
        readiness.color = StudioColor::secondary;
    } else {
        // With an address and an appcast path but pushing turned off, for example, neither branch
        // above matches and the advice lands here.
        readiness.label = VellportLocalization::string(QStringLiteral("Public update destination needed"));
        readiness.symbol = QStringLiteral("exclamationmark.triangle");
        readiness.text = QStringLiteral(
            "In Distribution, create or link a website repository and enable publishing. Confirm the live site URL. "
            "Release review then validates the update feed before building.");
        readiness.color = StudioColor::orange;
    }
    return readiness;
}
