/*
 * Supplies the texts and progress states for a five-step guide. Everything is worked out from the
 * step numbers passed in, with no stored state. Instructions and accessibility texts pass through
 * localization, while node names and state words are returned as fixed strings.
 */
#include "XcodeGuideRules.h"

#include "StudioRules.h"
#include "profiles/VellportLocalization.h"

namespace {

// A step's instruction as written (and looked up for translation), with the Mac's key signs.
QString xcodeGuideMacInstruction(int step)
{
    // The English text is itself what is looked up, so rewording a string here also changes its
    // lookup. Any step outside 1 to 4 gets the text of step 5.
    switch (step) {
    case 1:
        return VellportLocalization::string(
            QStringLiteral("Open Xcode's global Settings (`\u2318,`). Do not use the project signing editor."));
    case 2:
        return VellportLocalization::string(QStringLiteral("In Xcode Settings, select **Apple Accounts** in the "
                                                           "sidebar, then click on your **Apple Account row** (`\u203A`)."));
    case 3:
        return VellportLocalization::string(QStringLiteral(
            "In your account overview, locate the **Teams** list and select your **Developer Team** (`\u203A`)."));
    case 4:
        return VellportLocalization::string(QStringLiteral(
            "In your team details, locate the card at the bottom and click **'Manage Certificates\u2026'**."));
    default:
        return VellportLocalization::string(QStringLiteral("In the signing certificates sheet, click the **+ \u2335** "
                                                           "button (bottom-left) and select **'Developer ID Application'**."));
    }
}

} // namespace

XcodeGuideRules::XcodeGuideRules(QObject *parent)
    : QObject(parent)
{
}

QString XcodeGuideRules::instruction(int step)
{
    // Looked up by their Mac wording; the shortcuts are then named with this desktop's keys ("Ctrl+,").
    return StudioRules::shortcutText(xcodeGuideMacInstruction(step));
}

QString XcodeGuideRules::nodeName(int step)
{
    // The same fallback as for the instructions: a number outside 1 to 4 gives the last name, so
    // the two switches have to stay in step.
    switch (step) {
    case 1:
        return QStringLiteral("Settings");
    case 2:
        return QStringLiteral("Accounts");
    case 3:
        return QStringLiteral("Team");
    case 4:
        return QStringLiteral("Manage");
    default:
        return QStringLiteral("Add Cert");
    }
}

QString XcodeGuideRules::nodeState(int step, int currentStep)
{
    // With step 3 current, step 2 is completed and step 4 upcoming.
    if (step == currentStep)
        return QStringLiteral("current");
    return step < currentStep ? QStringLiteral("completed") : QStringLiteral("upcoming");
}

QString XcodeGuideRules::nodeAccessibilityLabel(int step)
{
    // The numbers are filled in after the lookup, so a translation must keep both placeholders but
    // may reorder them. The node name goes in untranslated: step 3 fills in as "Step 3 of 5:
    // Team".
    return VellportLocalization::string(QStringLiteral("Step %1 of 5: %2")).arg(step).arg(nodeName(step));
}

QString XcodeGuideRules::nodeAccessibilityValue(int step, int currentStep)
{
    // The state words are compared as text, so renaming one in the state function means renaming
    // it here; an unmatched word would be announced as upcoming.
    const QString state = nodeState(step, currentStep);
    if (state == QLatin1String("current"))
        return VellportLocalization::string(QStringLiteral("Current step"));
    return VellportLocalization::string(
        state == QLatin1String("completed") ? QStringLiteral("Completed") : QStringLiteral("Upcoming"));
}
