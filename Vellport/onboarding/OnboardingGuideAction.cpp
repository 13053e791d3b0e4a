/*
 * Holds the guide's script as a constant table with one list of actions per stage, and the lookups
 * into it. One lookup clamps the index and so finds an action for any index, another returns null
 * outside the list, and a third copies a stage's list into variant maps. Actions also yield
 * identity strings, built from the stage and target number or shared by all continuations. The
 * table is never changed after it is built, so references and pointers into it stay valid until
 * the program's statics are destroyed.
 */
#include "OnboardingGuideAction.h"

#include <QHash>
#include <QVariantMap>
#include <algorithm>

namespace onboarding_action_table {

// Fills the fields in declaration order. The targetIndex is written by hand and goes into the
// action's identity, so it is independent of the action's position in the list, though the two
// agree throughout the table.
OnboardingGuideAction target(const char *title, const char *instruction, int targetIndex)
{
    return {QString::fromUtf8(title), QString::fromUtf8(instruction), targetIndex, false};
}

OnboardingGuideAction continuation(const char *title, const char *instruction)
{
    // The 0 only fills the field: scrollIdentity tests the continuation flag first and then
    // doesn't read the target number.
    return {QString::fromUtf8(title), QString::fromUtf8(instruction), 0, true};
}

// Built once; indexed by the stage's raw value.
const QList<QList<OnboardingGuideAction>> &table()
{
    // The order of the lists must follow the stages' raw values; a list put in the wrong place
    // would give every stage after it another stage's texts. No list may be empty, since
    // clampedAction needs a last element. Each list except addApp's ends with its continuation,
    // which is what hides the Next button on a stage's final action.
    static const QList<QList<OnboardingGuideAction>> stages {
        // addApp
        {
            target("Add an app",
                "Click + or drag an Xcode project or workspace into Vellport. You can also use the selected app.", 0),
        },
        // build
        {
            target("Choose the build scheme",
                "Select the Xcode scheme for this release. Keep the selected scheme if it is already correct.", 0),
            target("Choose the source branch",
                "Select the Git branch to build. A committed branch builds its saved commit; your working checkout "
                "stays unchanged. If no Git branch is detected, Vellport uses the current project files.",
                1),
            target("Decide whether to include local changes",
                "Turn Include local app changes on to build uncommitted edits in the current checkout, or leave it "
                "off to build committed code. It is unavailable for other branches or when there are no local "
                "edits.",
                2),
            continuation("Continue to signing", "Click Continue to Signing & Notary."),
        },
        // signing
        {
            target("Choose a signing certificate",
                "For distribution, select Developer ID Application. For local testing, you can keep local signing "
                "and skip notarization.",
                0),
            target("Verify notarization credentials",
                "For distribution, verify your saved Apple credentials or open the credential editor to set them "
                "up. If they are already verified, keep the current settings.",
                1),
            continuation("Continue to installer layout", "Click Continue to DMG."),
        },
        // dmg
        {
            target("Choose the installer background",
                "Choose Default, Custom image, or Plain above the preview. For a custom background, drop an image "
                "into the preview or click Choose Image.",
                0),
            target("Review the installer layout",
                "Check the background and app-to-Applications layout in the preview. This is what users will see "
                "when opening the DMG; this preview does not install the app.",
                1),
            continuation("Continue to version and notes", "Click Continue to Version & Notes."),
        },
        // notes
        {
            target("Set the release version and build",
                "Enter the target version or use Quick Bump, then confirm the build number. Use a higher build "
                "number than previous updates.",
                0),
            target("Write the release notes", "Describe what changed for your users in the notes editor.", 1),
            continuation("Continue to updates", "Click Continue to Sparkle Updates."),
        },
        // updates
        {
            target("Configure optional in-app updates",
                "Click Set Up Sparkle Auto-Updates and wait for project integration. Public updates also need "
                "website publishing in Distribution. Ship Release checks the public feed separately before "
                "building. For local-only releases, you can skip setup.",
                0),
            continuation("Continue to distribution", "Click Continue to Distribution."),
        },
        // distribute
        {
            target("Choose the website destination",
                "For website publishing, choose or create its repository and review the publishing branch and "
                "site URL. You can leave this unconfigured for a local-only release.",
                0),
            target("Check the live website URL",
                "In Publishing details, enter the real hosting URL. If this is a local-only release, leave website "
                "setup unconfigured.",
                1),
            target("Choose the website publishing branch",
                "Select the website branch to publish. Vellport uses its latest pushed content; local website "
                "edits are not included automatically.",
                2),
            target("Decide whether to publish to GitHub",
                "GitHub Releases is optional. Turn it on if you want that destination, or leave it disabled.", 3),
            target("Choose the GitHub release repository",
                "If GitHub Releases is enabled, confirm its owner/repository. If it is disabled, this action can be "
                "skipped.",
                4),
            continuation("Review and start the release",
                "Click Ship Release to review preflight checks. Resolve blockers and confirm Ship Release, or Build "
                "Local DMG for a local-only run."),
        },
    };
    // Returned by reference, so lookups share the one table instead of copying it.
    return stages;
}

} // namespace onboarding_action_table

const QList<OnboardingGuideAction> &OnboardingGuideAction::actions(OnboardingStage stage)
{
    // Needs a raw value from 0 to 6, one for each list; at() does no clamping of its own and
    // asserts in debug builds.
    return onboarding_action_table::table().at(rawValue(stage));
}

const OnboardingGuideAction &OnboardingGuideAction::clampedAction(OnboardingStage stage, int index)
{
    const QList<OnboardingGuideAction> &list = actions(stage);
    // Build has four actions, so index 9 gives the one at 3 and index -1 the one at 0. The cast
    // gives std::clamp arguments of a single type, since size() can be wider than int.
    return list.at(std::clamp(index, 0, int(list.size()) - 1));
}

const OnboardingGuideAction *OnboardingGuideAction::actionAt(OnboardingStage stage, int index)
{
    const QList<OnboardingGuideAction> &list = actions(stage);
    // For callers that must tell a missing action from the last one. The pointer leads into the
    // shared table, so it must not be deleted.
    return index >= 0 && index < list.size() ? &list.at(index) : nullptr;
}

const QString &OnboardingGuideAction::nextActionIdentity()
{
    // Static because a reference is returned; a local string would be gone by the time the caller
    // read it.
    static const QString identity = QStringLiteral("guide-next-action");
    return identity;
}

QString OnboardingGuideAction::numberedIdentity(OnboardingStage stage, int targetIndex)
{
    // Signing has raw value 2, so its target 1 becomes "guide-action-2-1". Including the stage
    // keeps equal target numbers of different stages apart.
    return QStringLiteral("guide-action-%1-%2").arg(rawValue(stage)).arg(targetIndex);
}

QString OnboardingGuideAction::scrollIdentity(OnboardingStage stage) const
{
    // A continuation has the same identity in every stage, so the stage matters only for numbered
    // targets.
    return isScreenContinuation ? nextActionIdentity() : numberedIdentity(stage, targetIndex);
}

// Built anew on each call, in the table's order, so a position in the result is the same action
// index that the other lookups take.
QVariantList OnboardingGuideAction::variantList(OnboardingStage stage)
{
    QVariantList list;
    for (const OnboardingGuideAction &action : actions(stage)) {
        // QML reads these keys as property names, so renaming one means changing its readers too:
        // a key that isn't there reads as undefined.
        list.append(QVariantMap {{QStringLiteral("title"), action.title},
            {QStringLiteral("instruction"), action.instruction}, {QStringLiteral("targetIndex"), action.targetIndex},
            {QStringLiteral("isScreenContinuation"), action.isScreenContinuation}});
    }
    return list;
}
