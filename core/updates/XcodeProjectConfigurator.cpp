/*
 * Edits an app project in place so that it can use Sparkle, and fills in what a website folder
 * lacks. Project setup first updates or creates the Info.plist files and settles on one main
 * plist, whose path relative to the project folder is then handed to the spec and project file
 * edits. The spec comes before the project file because regenerating the project rewrites that
 * file. Nothing is rolled back when a later step throws. The search for the updater source is
 * separate and changes nothing: it tries fixed places, then walks the folder tree.
 */
#include "XcodeProjectConfigurator.h"

#include "foundation/VellportError.h"
#include "plist/PlistWriter.h"
#include "profiles/ProjectPaths.h"
#include "tools/ProjectFinder.h"
#include "updates/SparklePackageReference.h"
#include "updates/SparklePlistConfigurator.h"
#include "updates/UpdateTemplates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

const QString kUpdaterFileName = QStringLiteral("SparkleUpdater.swift");

// Folders that the Finder shows as single files; their contents are not searched.
bool isPackage(const QFileInfo &info)
{
    static const QStringList extensions = {
        QStringLiteral("app"),
        QStringLiteral("appex"),
        QStringLiteral("bundle"),
        QStringLiteral("framework"),
        QStringLiteral("plugin"),
        QStringLiteral("kext"),
        QStringLiteral("xcodeproj"),
        QStringLiteral("xcworkspace"),
        QStringLiteral("xcarchive"),
        QStringLiteral("playground"),
        QStringLiteral("rtfd"),
        QStringLiteral("pkg"),
        QStringLiteral("mpkg"),
        QStringLiteral("docc"),
        QStringLiteral("xcappdata"),
    };
    // The suffix is the part after the last dot, compared in lower case, so a folder "Notes.APP"
    // counts as a package while a plain file "Setup.pkg" does not.
    return info.isDir() && extensions.contains(info.suffix().toLower());
}

// Decides whether the walk enters an entry. Symbolic links are not followed, so a link that points
// back up the tree can't make the walk endless.
bool mayDescend(const QFileInfo &info)
{
    static const QStringList skippedNames = {QStringLiteral(".build"), QStringLiteral("DerivedData"),
        QStringLiteral("Pods"), QStringLiteral("node_modules"), QStringLiteral("SourcePackages")};
    static const QStringList skippedParts
        = {QStringLiteral("/.build/"), QStringLiteral("/DerivedData/"), QStringLiteral("/.git/")};
    if (!info.isDir() || info.isSymLink() || isPackage(info) || skippedNames.contains(info.fileName()))
        return false;
    const QString path = info.absoluteFilePath();
    // Tested against the whole absolute path, folders above the project included. The path has no
    // slash at its end, so a folder that is itself called "DerivedData" is caught by its name
    // above instead.
    for (const QString &part : skippedParts) {
        if (path.contains(part))
            return false;
    }
    return true;
}

// Depth-first, each folder's entries in name order, hidden entries skipped.
std::optional<QString> walk(const QString &folder)
{
    const QDir dir(folder);
    // QDir::System also lists symbolic links whose target is gone, so an updater file that is such
    // a link is still found by name.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        // Entries are taken strictly in name order, not files first: with a folder "App" beside
        // "SparkleUpdater.swift", the folder is searched before the file is looked at, and a match
        // inside it wins.
        if (entry.fileName() == kUpdaterFileName)
            return entry.absoluteFilePath();
        if (mayDescend(entry)) {
            if (auto found = walk(entry.absoluteFilePath()))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> XcodeProjectConfigurator::findSparkleUpdaterFile(
    const QString &projectPath, const QString &appName)
{
    if (projectPath.trimmed().isEmpty())
        return std::nullopt; // not the current folder
    const QString root = projectRootDirectory(projectPath);
    // The order decides when several exist. For the app "Notes" it is "Sources/Notes",
    // "Sources/NotesApp", "Notes", "Sources", then the project's folder itself.
    const QStringList candidates = {
        QStringLiteral("Sources/") + appName + QLatin1Char('/') + kUpdaterFileName,
        QStringLiteral("Sources/") + appName + QStringLiteral("App/") + kUpdaterFileName,
        appName + QLatin1Char('/') + kUpdaterFileName,
        QStringLiteral("Sources/") + kUpdaterFileName,
        kUpdaterFileName,
    };
    for (const QString &candidate : candidates) {
        const QString path = QDir(root).filePath(candidate);
        // exists() follows links and is false for one whose target is gone, hence the second test.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            return path;
    }
    if (!QFileInfo(root).isDir())
        return std::nullopt;
    return walk(root);
}

XcodeProjectConfigurator::XcodeProjectConfigurator(ProcessRunner runner)
    : runner(std::move(runner))
{
}

VellportError XcodeProjectConfigurator::missingProjectError()
{
    return makeVellportError(
        QStringLiteral("No Xcode project is chosen for this app. Choose its project or workspace, then retry."));
}

VellportError XcodeProjectConfigurator::missingWebsiteError()
{
    return makeVellportError(
        QStringLiteral("No website folder is chosen for this app. Choose it in Distribution, then retry."));
}

QCoro::Task<bool> XcodeProjectConfigurator::configureProject(
    XcodeProjectInfo project, QString feedURL, QString publicKey, UpdateLog log, CancellationToken cancel) const
{
    // Only the project's path is used; the work is done by the overload that takes a path.
    auto configuring = configureProject(project.projectURL, feedURL, publicKey, log, cancel);
    co_return co_await configuring;
}

QCoro::Task<bool> XcodeProjectConfigurator::configureProject(
    QString projectPath, QString feedURL, QString publicKey, UpdateLog log, CancellationToken cancel) const
{
    if (projectPath.trimmed().isEmpty())
        throw missingProjectError();
    // Removes a slash at the end, which would otherwise leave QFileInfo with an empty file name
    // and no suffix for "Notes.xcodeproj/".
    const QString cleanPath = QDir::cleanPath(projectPath);
    const QFileInfo projectInfo(cleanPath);
    if (projectInfo.suffix() == QLatin1String("xcodeproj")) {
        const QString stray = QDir(cleanPath).filePath(QStringLiteral("Info.plist"));
        // The result is not checked: a file that can't be removed does not stop the setup.
        if (itemExists(stray))
            QFile::remove(stray);
    }

    // "My.App.xcodeproj" gives "My.App", as only the last suffix is dropped; a path without a
    // suffix gives its last component.
    const QString projectName
        = projectInfo.suffix().isEmpty() ? projectInfo.fileName() : projectInfo.completeBaseName();
    const QString projectFolder = projectRootDirectory(cleanPath);
    const QString appFolder = QDir(projectFolder).filePath(projectName);
    QStringList plistPaths;
    // The paths are kept relative to the project's folder, the form that the log, the choice of
    // the main plist and the later edits use. One that can't be made relative is left out.
    for (const QString &plist : ProjectFinder::findInfoPlists(projectFolder)) {
        if (const auto relative = relativePath(plist, projectFolder))
            plistPaths.append(*relative);
    }

    QString mainPlistPath;
    if (!plistPaths.isEmpty()) {
        sendLog(log, QStringLiteral("Injecting Sparkle keys into existing Info.plist files..."));
        const SparklePlistConfigurator plists;
        for (const QString &path : plistPaths) {
            // Checked before each file, so a cancelled run leaves the plists before this one
            // already updated.
            cancel.throwIfCancelled();
            plists.apply(QDir(projectFolder).filePath(path), feedURL, publicKey);
            sendLog(log, QStringLiteral("Success: Updated ") + path);
        }
        // The first plist is the fallback. The first one below the folder named after the project,
        // or directly in the project's folder, takes its place: for "Notes", the list
        // "Widget/Info.plist", "Notes/Info.plist" gives the second.
        mainPlistPath = plistPaths.first();
        for (const QString &path : plistPaths) {
            if (path.startsWith(projectName + QLatin1Char('/')) || path == QLatin1String("Info.plist")) {
                mainPlistPath = path;
                break;
            }
        }
    } else {
        const bool hasAppFolder = itemExists(appFolder);
        // `target` is where the file is written and `mainPlistPath` the same place relative to the
        // project's folder; the two must change together.
        const QString target = QDir(hasAppFolder ? appFolder : projectFolder).filePath(QStringLiteral("Info.plist"));
        mainPlistPath = hasAppFolder ? projectName + QStringLiteral("/Info.plist") : QStringLiteral("Info.plist");
        sendLog(log, QStringLiteral("Writing Sparkle configuration to ") + mainPlistPath + QStringLiteral("..."));
        PlistDictionary keys;
        keys.insert(QStringLiteral("SUFeedURL"), PlistValue(feedURL));
        keys.insert(QStringLiteral("SUPublicEDKey"), PlistValue(publicKey));
        keys.insert(QStringLiteral("SUEnableAutomaticChecks"), PlistValue(true));
        const PlistWriteResult written = PlistWriter::toXml(PlistValue(keys));
        // Thrown before the write, so a value that can't be serialized leaves no new plist.
        if (!written.ok())
            throw makeVellportError(written.error);
        writeFileAtomically(target, written.bytes);
        sendLog(log, QStringLiteral("Success: Created ") + mainPlistPath);
    }

    // A returned folder means that xcodegen has to run there. It is awaited before the project
    // file is edited below, since xcodegen writes that file anew and would discard the edits.
    if (const auto specFolder = SparklePackageReference::configureSpec(projectFolder, mainPlistPath, log)) {
        auto regeneration = SparklePackageReference::regenerate(
            runner, *specFolder, QStringLiteral("Success: Regenerated Xcode project via xcodegen"), log);
        co_await regeneration;
    }
    SparklePackageReference::editManifest(projectFolder, log);
    SparklePackageReference::configureProjectFile(cleanPath, projectFolder, projectName, mainPlistPath, log);
    co_return true;
}

// Creates the downloads folder and the feed only where they are missing, so the items of an
// existing feed are kept. `updated` carries their outcome through the early returns of the page
// step.
bool XcodeProjectConfigurator::configureWebsite(
    const QString &websiteRepoPath, const QString &appName, const QString &feedURL, const UpdateLog &log)
{
    if (websiteRepoPath.trimmed().isEmpty())
        throw missingWebsiteError();
    const QDir website(websiteRepoPath);
    bool updated = false;
    const QString downloads = website.filePath(QStringLiteral("downloads"));
    if (!itemExists(downloads)) {
        createFolder(downloads);
        sendLog(log, QStringLiteral("Success: Created downloads directory at: ") + downloads);
        updated = true;
    }
    const QString feed = QDir(downloads).filePath(QStringLiteral("appcast.xml"));
    // The folder exists by now, as the step above made it if it was missing.
    if (!itemExists(feed)) {
        writeTextFileAtomically(feed,
            UpdateTemplates::newFeed(appName + QStringLiteral(" Changelog"), feedURL,
                QStringLiteral("Most recent updates for ") + appName + QLatin1Char('.')));
        sendLog(log, QStringLiteral("Success: Created initial Sparkle appcast.xml at: ") + feed);
        updated = true;
    }

    const QString page = website.filePath(QStringLiteral("index.html"));
    if (!itemExists(page))
        return updated;
    QString text;
    try {
        text = readTextFile(page);
    } catch (const VellportError &) {
        return updated;
    }
    // The page may name the disk image plainly or escaped: for "R&D" both "R&D.dmg" and
    // "R&amp;D.dmg" count as a link already there.
    if (text.contains(appName + QStringLiteral(".dmg"))
        || text.contains(UpdateTemplates::xmlEscaped(appName) + QStringLiteral(".dmg")))
        return updated;
    sendLog(log, QStringLiteral("Injecting download button for ") + appName + QStringLiteral(" into index.html..."));
    const QString button = UpdateTemplates::downloadButton(appName);
    // The last closing tag is used, so an earlier mention of it, in a script for example, is
    // passed over. The match is case-sensitive; without one the button goes at the end of the
    // text.
    const qsizetype body = text.lastIndexOf(QLatin1String("</body>"));
    if (body >= 0)
        text.insert(body, QLatin1Char('\n') + button + QLatin1Char('\n'));
    else
        text += QLatin1Char('\n') + button;
    writeTextFileAtomically(page, text);
    sendLog(log, QStringLiteral("Success: Injected download link into index.html"));
    return true;
}
