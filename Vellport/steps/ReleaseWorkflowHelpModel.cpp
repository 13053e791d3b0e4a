/*
 * Builds the help as a fresh list of three localized paragraphs, of which only the first depends
 * on the flag.
 */
#include "ReleaseWorkflowHelpModel.h"

#include "profiles/VellportLocalization.h"

QStringList ReleaseWorkflowHelpModel::paragraphs(bool buildsFromProject)
{
    // The English text is itself the lookup key, so rewording a literal changes the key. Adjacent
    // literals join into one key, which is why the pieces end in a space.
    const auto text = [](const char *key) { return VellportLocalization::string(QString::fromUtf8(key)); };
    return {
        buildsFromProject
            ? text("Ship Release builds and archives your app's Xcode project with this version and build, signs the "
                   "app, packs it into the installer DMG and has Apple notarize it.")
            : text("Ship Release packages the imported app as it is: it signs the app, packs it into the installer "
                   "DMG and has Apple notarize it."),
        text("Sparkle compares build numbers, not versions: users who already have the app only see an update whose "
             "build is higher than every build you published. The version is what they read."),
        text("The notes are published beside the update and shown in the app's update window. Write them for your "
             "users; Markdown headings and bullet lists are kept."),
    };
}
