/*
 * Adds the Sparkle dependency to an xcodegen spec, a Package.swift or an Xcode project, by editing
 * the text of the first two and through XcodeProject for the third. The spec edits return the
 * spec's folder only when they rewrote the file, and regenerate takes such a folder to run the
 * tool in. Both project-file edits share wireSparkle and change a project in memory, which is
 * written once at the end if something changed. No state is kept between calls; what to add is
 * decided from the files' present content.
 */
#include "SparklePackageReference.h"

#include "foundation/Utf8Text.h"
#include "foundation/VellportError.h"
#include "pbxproj/XcodeProject.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kApplicationProductType = QStringLiteral("com.apple.product-type.application");

// Starts with the "packages:" key and ends with a line feed, so it can take the place of the key
// line or be appended as a new section.
QString packageBlock()
{
    return QStringLiteral("packages:\n  Sparkle:\n    url: ") + SparklePackageReference::repositoryURL
        + QStringLiteral("\n    from: 2.0.0\n");
}

std::optional<QString> firstExisting(const QString &projectFolder, const QString &name)
{
    // The project folder wins over its parent: for "/w/app" the order is "/w/app", then "/w".
    for (const QString &folder : {projectFolder, QFileInfo(projectFolder).path()}) {
        const QString path = QDir(folder).filePath(name);
        if (itemExists(path))
            return path;
    }
    return std::nullopt;
}

QList<XcodeNativeTarget> selectTargets(const XcodeProject &project, const QString &name)
{
    QList<XcodeNativeTarget> selected;
    for (const XcodeNativeTarget &target : project.nativeTargets()) {
        // For the name "Foo" this takes "Foo", "FooApp" and every application target, whatever it
        // is called; the first two need not be applications.
        if (target.name == name || target.name == name + QStringLiteral("App")
            || target.productType == kApplicationProductType)
            selected.append(target);
    }
    return selected;
}

bool hasSparkleProduct(const XcodeProject &project, const XcodeNativeTarget &target)
{
    for (const QString &dependency : target.packageProductDependencies.value_or(QStringList())) {
        if (project.string(dependency, QStringLiteral("productName")) == SparklePackageReference::productName)
            return true;
    }
    return false;
}

// Adds the package reference and, for each target without it, the product and its build file. Returns whether
// anything changed: creating the reference counts only when `referenceIsChange`.
bool wireSparkle(
    XcodeProject &project, const QList<XcodeNativeTarget> &targets, bool reuseOnlyGitURL, bool referenceIsChange)
{
    bool changed = false;
    std::optional<QString> reference;
    // With reuseOnlyGitURL only the exact ".git" address matches; otherwise an address that
    // contains "sparkle-project/Sparkle" does, with or without ".git". The first match is used for
    // all targets.
    for (const QString &candidate : project.packageReferences()) {
        const QString url = project.string(candidate, QStringLiteral("repositoryURL"));
        if (reuseOnlyGitURL ? url == SparklePackageReference::repositoryGitURL
                            : url.contains(SparklePackageReference::repositoryPath)) {
            reference = candidate;
            break;
        }
    }
    if (!reference) {
        reference = project.addRemoteSwiftPackageReference(
            SparklePackageReference::repositoryGitURL, SparklePackageReference::minimumVersion);
        if (const auto root = project.rootObject())
            project.appendToList(*root, QStringLiteral("packageReferences"), *reference);
        // With referenceIsChange false and the product already in each target, the result is
        // false: integrateProjectFile then returns without writing, and the reference just added
        // is dropped with the project in memory.
        changed = referenceIsChange;
    }
    for (const XcodeNativeTarget &target : targets) {
        if (hasSparkleProduct(project, target))
            continue;
        const QString dependency
            = project.addSwiftPackageProductDependency(SparklePackageReference::productName, *reference);
        project.appendToList(target.id, QStringLiteral("packageProductDependencies"), dependency);
        changed = true;
        // A target without a frameworks phase still gets the dependency, only no build file to
        // link it.
        if (const auto frameworks = project.buildPhase(target.id, QStringLiteral("PBXFrameworksBuildPhase"))) {
            const QString buildFile = project.addProductBuildFile(dependency, *frameworks);
            project.appendToList(*frameworks, QStringLiteral("files"), buildFile);
        }
    }
    return changed;
}

XcodeProject openProject(const QString &bundle)
{
    QString error;
    std::optional<XcodeProject> project = XcodeProject::open(bundle, &error);
    if (!project)
        throw makeVellportError(error);
    return std::move(*project);
}

void writeProject(const XcodeProject &project, const QString &bundle)
{
    QString error;
    if (!project.write(bundle, &error))
        throw makeVellportError(error);
}

} // namespace

std::optional<QString> SparklePackageReference::findSpec(const QString &projectFolder)
{
    return firstExisting(projectFolder, QStringLiteral("project.yml"));
}

std::optional<QString> SparklePackageReference::configureSpec(
    const QString &projectFolder, const QString &infoPlistPath, const UpdateLog &log)
{
    const std::optional<QString> spec = findSpec(projectFolder);
    if (!spec)
        return std::nullopt;
    const std::optional<QString> original = readUtf8File(*spec, nullptr, true);
    if (!original)
        return std::nullopt;
    QString text = *original;
    // An INFOPLIST_FILE anywhere in the spec is left as it is, even with another path.
    if (!text.contains(QLatin1String("INFOPLIST_FILE"))) {
        const QString before = text;
        text.replace(QStringLiteral("settings:\n"),
            QStringLiteral("settings:\n  INFOPLIST_FILE: \"") + infoPlistPath + QStringLiteral("\"\n"));
        // Only a spec that had somewhere to put it was changed.
        if (text != before)
            sendLog(log, QStringLiteral("Success: Injected INFOPLIST_FILE into project.yml"));
    }
    if (!text.contains(repositoryURL) && !text.contains(QLatin1String("package: Sparkle"))) {
        // The block replaces the key line, so entries already listed end up below Sparkle in the
        // same section; without the key the section goes at the end of the text.
        if (text.contains(QLatin1String("packages:")))
            text.replace(QStringLiteral("packages:\n"), packageBlock());
        else
            text += QLatin1Char('\n') + packageBlock();
        // The entry's six spaces fit a "dependencies:" key at four, as in a target listed under
        // "targets:".
        if (text.contains(QLatin1String("dependencies:")) && !text.contains(QLatin1String("- package: Sparkle")))
            text.replace(
                QStringLiteral("dependencies:\n"), QStringLiteral("dependencies:\n      - package: Sparkle\n"));
        sendLog(log, QStringLiteral("Success: Added Sparkle package to project.yml"));
    }
    if (text == *original)
        return std::nullopt;
    writeTextFileAtomically(*spec, text);
    return QFileInfo(*spec).path();
}

std::optional<QString> SparklePackageReference::integrateSpec(const QString &spec, const UpdateLog &log)
{
    const std::optional<QString> original = readUtf8File(spec, nullptr, true);
    if (!original)
        return std::nullopt;
    QString text = *original;
    if (!text.contains(repositoryPath)) {
        // Here the key is matched without its line feed, which stays in the text after the
        // replacement. chopped(1) drops the block's own, so the two do not leave an empty line.
        if (text.contains(QLatin1String("packages:")))
            text.replace(QStringLiteral("packages:"), packageBlock().chopped(1));
        else
            text += QLatin1Char('\n') + packageBlock();
    }
    if (!text.contains(QLatin1String("- package: Sparkle")))
        text.replace(QStringLiteral("dependencies:"),
            QStringLiteral("dependencies:\n      - package: Sparkle\n        product: Sparkle"));
    if (text == *original)
        return std::nullopt;
    writeTextFileAtomically(spec, text);
    sendLog(log, QStringLiteral("Success: Added Sparkle SPM package to project.yml"));
    return QFileInfo(spec).path();
}

// The parameters are taken by value so that they live in the coroutine while it waits for the
// tool; references could dangle by then.
QCoro::Task<bool> SparklePackageReference::regenerate(
    ProcessRunner runner, QString specFolder, QString successLine, UpdateLog log)
{
    ProcessRunOptions options;
    options.currentDirectory = specFolder;
    try {
        auto run = runner.run(QStringLiteral("xcodegen"), {QStringLiteral("generate")}, options);
        const ProcessResult result = co_await run;
        if (result.exitCode == 0) {
            sendLog(log, successLine);
            co_return true;
        }
    } catch (const std::exception &) {
        // A tool that cannot be run counts as a failed regeneration; the caller decides what that means.
    }
    co_return false;
}

// Finds the list with a small scanner rather than a plain search, because targets have
// "dependencies: [" lists too. depth counts open brackets: 1 is directly inside "Package(", while
// a target's list stands at 3, after "targets: [" and ".target(". Strings and comments are stepped
// over so that brackets or the key inside them do not count.
std::optional<QString> SparklePackageReference::manifestWithPackage(const QString &manifest)
{
    const qsizetype call = manifest.indexOf(QLatin1String("Package("));
    if (call < 0)
        return std::nullopt;
    const QString key = QStringLiteral("dependencies: [");
    int depth = 0;
    // "Package" has 7 letters, so the scan starts on the opening bracket itself and raises depth
    // to 1 at once.
    for (qsizetype i = call + 7; i < manifest.size(); ++i) {
        const QChar c = manifest[i];
        if (c == QLatin1Char('"')) {
            // Ends on the closing quote; a backslash skips the next character, so an escaped quote
            // does not end the string.
            for (++i; i < manifest.size() && manifest[i] != QLatin1Char('"'); ++i) {
                if (manifest[i] == QLatin1Char('\\'))
                    ++i;
            }
        } else if (c == QLatin1Char('/') && i + 1 < manifest.size() && manifest[i + 1] == QLatin1Char('/')) {
            while (i < manifest.size() && manifest[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < manifest.size() && manifest[i + 1] == QLatin1Char('*')) {
            const qsizetype close = manifest.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? manifest.size() : close + 1;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (--depth == 0)
                return std::nullopt;
        } else if (depth == 1 && QStringView(manifest).mid(i).startsWith(key)) {
            QString text = manifest;
            // The package becomes the first entry. Its comma is valid Swift even when the list was
            // empty, as a trailing comma is allowed.
            text.insert(i + key.size(),
                QStringLiteral("\n        .package(url: \"") + repositoryGitURL
                    + QStringLiteral("\", from: \"2.0.0\"),"));
            return text;
        }
    }
    return std::nullopt;
}

void SparklePackageReference::editManifest(const QString &projectFolder, const UpdateLog &log)
{
    const std::optional<QString> manifestPath = firstExisting(projectFolder, QStringLiteral("Package.swift"));
    if (!manifestPath)
        return;
    // A manifest that cannot be read, names the repository already or has no package-level list is
    // left alone without a log line.
    const std::optional<QString> manifest = readUtf8File(*manifestPath, nullptr, true);
    if (!manifest || manifest->contains(repositoryPath))
        return;
    const std::optional<QString> changed = manifestWithPackage(*manifest);
    if (!changed)
        return;
    writeTextFileAtomically(*manifestPath, *changed);
    sendLog(log, QStringLiteral("Success: Added Sparkle SPM package to Package.swift"));
}

void SparklePackageReference::configureProjectFile(const QString &projectPath, const QString &projectFolder,
    const QString &projectName, const QString &infoPlistPath, const UpdateLog &log)
{
    const QString extension = QFileInfo(projectPath).suffix();
    QString bundle;
    // A workspace holds no targets itself, so the project named after projectName in the project
    // folder is edited; other kinds of path are left alone.
    if (extension == QLatin1String("xcodeproj"))
        bundle = projectPath;
    else if (extension == QLatin1String("xcworkspace"))
        bundle = QDir(projectFolder).filePath(projectName + QStringLiteral(".xcodeproj"));
    else
        return;
    if (!itemExists(bundle))
        return;
    XcodeProject project = openProject(bundle);
    const QList<XcodeNativeTarget> targets = selectTargets(project, projectName);
    bool changed = false;
    for (const XcodeNativeTarget &target : targets) {
        if (target.buildConfigurationList) {
            for (const QString &configuration : project.buildConfigurations(*target.buildConfigurationList)) {
                // Set only where it differs, so on a second run with the same path this step does
                // not count as a change.
                if (project.buildSetting(configuration, QStringLiteral("INFOPLIST_FILE")) != infoPlistPath) {
                    project.setBuildSetting(configuration, QStringLiteral("INFOPLIST_FILE"), infoPlistPath);
                    changed = true;
                }
            }
        }
        const std::optional<QString> resources
            = project.buildPhase(target.id, QStringLiteral("PBXResourcesBuildPhase"));
        if (!resources)
            continue;
        // From the end, so the positions of the files still to look at stay put.
        const QStringList files = project.list(*resources, QStringLiteral("files")).value_or(QStringList());
        for (qsizetype index = files.size() - 1; index >= 0; --index) {
            const std::optional<QString> element = project.fileElement(files[index]);
            if (!element)
                continue;
            // Xcode already puts the file named by INFOPLIST_FILE into the app, and copying it as
            // a resource too makes the build fail on two commands for one output. The path is
            // tested by its ending, so "App/Info.plist" matches.
            if (project.string(*element, QStringLiteral("name")) == QLatin1String("Info.plist")
                || project.string(*element, QStringLiteral("path")).endsWith(QLatin1String("Info.plist"))) {
                project.removeFromList(*resources, QStringLiteral("files"), index);
                changed = true;
            }
        }
    }
    // Targets read again: the edits above may have moved them in the text.
    if (wireSparkle(project, selectTargets(project, projectName), false, true))
        changed = true;
    if (!changed)
        return;
    writeProject(project, bundle);
    sendLog(log,
        QStringLiteral("Success: Configured INFOPLIST_FILE = ") + infoPlistPath
            + QStringLiteral(" and Sparkle dependency in ") + QFileInfo(bundle).fileName());
}

void SparklePackageReference::integrateProjectFile(
    const QString &projectPath, const QString &projectFolder, const QString &appName, const UpdateLog &log)
{
    const QString extension = QFileInfo(projectPath).suffix();
    QString bundle;
    if (extension == QLatin1String("xcodeproj")) {
        bundle = projectPath;
    } else if (extension == QLatin1String("xcworkspace")) {
        bundle = QDir(projectFolder).filePath(appName + QStringLiteral(".xcodeproj"));
    } else {
        // Neither project nor workspace: take the first project in the folder by name, so the
        // choice does not depend on the order the file system lists them. AllEntries includes
        // directories, which is what an .xcodeproj is.
        const QStringList projects
            = QDir(projectFolder)
                  .entryList({QStringLiteral("*.xcodeproj")}, QDir::AllEntries | QDir::System, QDir::Name);
        if (projects.isEmpty())
            return;
        bundle = QDir(projectFolder).filePath(projects.first());
    }
    if (!itemExists(bundle))
        return;
    // Only VellportError becomes the warning, so a failed open or write does not stop the caller;
    // other exceptions pass through.
    try {
        XcodeProject project = openProject(bundle);
        if (!wireSparkle(project, selectTargets(project, appName), true, false))
            return;
        writeProject(project, bundle);
        sendLog(log, QStringLiteral("Success: Added Sparkle SPM package to ") + QFileInfo(bundle).fileName());
    } catch (const VellportError &error) {
        sendLog(log, QStringLiteral("Warning: Failed to inject Sparkle dependency into .pbxproj: ") + error.message());
    }
}
