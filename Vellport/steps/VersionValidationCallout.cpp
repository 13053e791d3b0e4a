/*
 * Maps the result of a version check to the values a callout in QML binds to. The severity decides
 * first whether anything is shown, then the colour, texts and build offer are filled in.
 */
#include "VersionValidationCallout.h"

#include "StudioColors.h"
#include "profiles/VellportLocalization.h"

VersionValidationCallout VersionValidationCallout::of(const VersionValidation &validation)
{
    VersionValidationCallout callout;
    // The defaults stand here: isShown is false and the texts are empty.
    if (validation.severity == VersionValidation::Severity::none)
        return callout;
    callout.isShown = true;
    callout.color = validation.isBlocking() ? StudioColor::red : StudioColor::orange;
    callout.title = validation.title.value_or(VellportLocalization::string(QStringLiteral("Check release version")));
    callout.message = validation.message.value_or(QString());
    // The button is independent of the colour. A recommended build of 42 gives "Use Build 42" in
    // English.
    if (validation.recommendedBuild) {
        callout.offersBuild = true;
        callout.recommendedBuild = *validation.recommendedBuild;
        callout.useBuildTitle
            = VellportLocalization::string(QStringLiteral("Use Build %1")).arg(*validation.recommendedBuild);
    }
    return callout;
}
