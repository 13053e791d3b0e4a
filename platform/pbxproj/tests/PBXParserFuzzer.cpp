// Any text must give a tree or an error, never a crash or a hang; an edit of what was read must read back.
#include "pbxproj/XcodeProject.h"

#include <cstddef>
#include <cstdint>

// Returns 0 for rejected text too, because an error is a valid outcome; only a crash, a hang or
// the trap at the end marks an input as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<XcodeProject> project = XcodeProject::fromText(text);
    if (!project)
        return 0;
    // The targets come back as a list by value, so the edits in the body change the project's text
    // without disturbing the loop.
    for (const XcodeNativeTarget &target : project->nativeTargets()) {
        if (target.buildConfigurationList) {
            for (const QString &configuration : project->buildConfigurations(*target.buildConfigurationList))
                project->setBuildSetting(
                    configuration, QStringLiteral("INFOPLIST_FILE"), QStringLiteral("App/Info.plist"));
        }
        project->appendToList(
            target.id, QStringLiteral("packageProductDependencies"), QStringLiteral("0123456789ABCDEF01234567"));
    }
    const QString reference = project->addRemoteSwiftPackageReference(
        QStringLiteral("https://github.com/sparkle-project/Sparkle.git"), QStringLiteral("2.0.0"));
    if (const auto root = project->rootObject())
        project->appendToList(*root, QStringLiteral("packageReferences"), reference);
    // The results of the edits are ignored because odd input may refuse some of them; whatever
    // text remains must still parse.
    if (!XcodeProject::fromText(project->text()))
        __builtin_trap();
    return 0;
}
