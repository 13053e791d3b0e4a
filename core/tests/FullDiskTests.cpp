// Every whole-file writer on a full disk. A test cannot fill a real file system, so each writer runs in a child
// process whose files cannot grow past a few hundred bytes (RLIMIT_FSIZE, with SIGXFSZ ignored): a write past
// the limit then fails as it does on a full disk, wherever it happens (Qt's buffer, the flush, the sync). The child
// is this test program again, running only the one writer of its row.

#include "AwaitTask.h"
#include "MacToolsEnvironment.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "WarningTrap.h"
#include "analytics/MonitoringEventQueue.h"
#include "diskimage/TesseraWriter.h"
#include "foundation/SettingsUserDefaults.h"
#include "foundation/VellportError.h"
#include "pbxproj/XcodeProject.h"
#include "pipeline/PipelineManager.h"
#include "profiles/ProfileFile.h"
#include "profiles/ProfilePersistence.h"
#include "publishing/GitHubCLIInstaller.h"
#include "publishing/InstallerWorkspace.h"
#include "publishing/WebDeployer.h"
#include "publishing/WebsiteTemplateGenerator.h"
#include "tools/VersionManager.h"
#include "tools/XcodeArchiver.h"
#include "updates/SparkleEngine.h"
#include "updates/SparkleKeyManager.h"
#include "updates/SparklePlistConfigurator.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Set for the child: the row it runs and the row's folder.
const QString kFullDiskRowVariable = QStringLiteral("VELLPORT_FULL_DISK_ROW");
// The parent has already prepared this folder, so the child works in it and must not prepare one
// of its own.
const QString kFullDiskFolderVariable = QStringLiteral("VELLPORT_FULL_DISK_FOLDER");
// Starts the child's one line of answer on its standard output.
const QByteArray kFullDiskReactionMarker = "full-disk reaction: ";

const QString kFeedAddress = QStringLiteral("https://notes.example.org/downloads/appcast.xml");

// Stands in for the desktop: nothing is opened, and each request is noted with a word for the way
// it was made. The login script row reads from that word which way was taken.
class RecordingInstallerWorkspace : public InstallerWorkspace
{
public:
    bool canInstallPackages() const override { return false; }
    bool openPackage(const QString &path) override { return record(QStringLiteral("package ") + path); }
    bool openInTerminal(const QString &script) override { return record(QStringLiteral("terminal ") + script); }
    bool openWithDefaultApplication(const QString &path) override { return record(QStringLiteral("default ") + path); }
    void runInNewTerminalWindow(const QString &command) override { record(QStringLiteral("command ") + command); }

    // Requests in the order they came, such as "terminal /path" or "command gh".
    QStringList opened;

private:
    // Answers true so that a caller sees the request as carried out and does not turn to another
    // way because of a refusal.
    bool record(const QString &what)
    {
        opened.append(what);
        return true;
    }
};

// Adds one release whose download link is built from `version`: "1.1" gives `Notes-1.1.dmg`. The
// parent uses it for the old feed and the child for the write that has to fail.
void insertFeedItem(const QString &feed, const QString &version, const QString &build)
{
    SparkleEngine().insertAppcastItem(feed, QStringLiteral("Notes"), version, build,
        QStringLiteral("https://notes.example.org/downloads/Notes-%1.dmg").arg(version),
        QStringLiteral("https://notes.example.org/downloads/Notes.md"), QStringLiteral("c2lnbmF0dXJl"),
        QStringLiteral("123456"), QStringLiteral("14.0"));
}

// Profiles with distinct names and identifiers. The count sets the size of the encoded file: one
// for the old file, six for a new one that must go past the row's 1000 bytes.
QList<ProjectProfile> someProfiles(int count)
{
    QList<ProjectProfile> profiles;
    for (int n = 0; n < count; ++n) {
        profiles.append(ProjectProfile::forNewApp(
            QStringLiteral("App %1").arg(n), QStringLiteral("org.example.app%1").arg(n), QStringLiteral("/tmp/out")));
    }
    return profiles;
}

// `detail` sets the size of the event, so a long one pushes the queue file past the limit.
QueuedMonitoringEvent queuedEvent(const QString &detail)
{
    QueuedMonitoringEvent event;
    event.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    event.event = QStringLiteral("feature_used");
    event.properties.insert(QStringLiteral("feature"), detail);
    event.timestamp = QStringLiteral("2026-12-12T17:55:14Z");
    return event;
}

// Describes the `site` folder below the row's folder. Git must stay off, since the rows lay out
// plain files and no repository.
WebDeployConfig websiteInPlace(const QDir &folder)
{
    WebDeployConfig config;
    config.websiteRepoPath = folder.filePath(QStringLiteral("site"));
    config.downloadsRelativePath = QStringLiteral("downloads");
    config.indexHtmlRelativePath = QStringLiteral("index.html");
    config.gitCommitAndPush = false;
    return config;
}

// Deploys version 1.1 from `build/App.dmg`. A failed write leaves through the exception that
// answerAsChild turns into the reaction, so "deployed" is returned only when nothing was thrown.
QString deploy(const QDir &folder, const QString &notes)
{
    const WebDeployer deployer;
    // The deployer is declared first and so outlives the task, which is awaited before the
    // function returns.
    auto deploying = deployer.deploy(websiteInPlace(folder), folder.filePath(QStringLiteral("build/App.dmg")),
        QStringLiteral("App"), QStringLiteral("1.1"), QStringLiteral("2"), notes, std::nullopt);
    awaitTask(std::move(deploying));
    return QStringLiteral("deployed");
}

// One writer, and the reaction its caller must have to a failed write.
struct FullDiskRow
{
    // Also the key by which the child finds its row, so it must be unique: answerAsChild runs the
    // first match.
    const char *name;
    // The file the writer replaces (or must not leave behind), relative to the row's folder; empty when the
    // reaction alone shows what was left.
    QString target;
    // Lays out what the writer finds, before the child starts.
    std::function<void(const QDir &)> prepare;
    // In the child: the write through its caller; what the caller made of it.
    std::function<QString(const QDir &)> write;
    // The caller's reaction, "@" standing for the row's folder.
    QString reaction;
    // The largest size in bytes of any file the child writes. It has to lie below the new size of
    // the file under test and above that of other files written on the way.
    qint64 limit = 1000;
    // `target` is a folder whose whole tree (or absence) must be as before.
    bool wholeFolder = false;
};

// A website created in `site` over what `prepare` lays out, whose write of `failing` (both relative to the row's
// folder) meets the limit. The whole tree of the folder `site` starts with must be as it was.
FullDiskRow createdWebsite(const char *name, const QString &site, std::function<void(const QDir &)> prepare,
    const QString &appName, qsizetype iconSize, const QString &failing)
{
    // The first folder of `site` becomes the target: "new/site" gives "new", so the check also
    // covers parent folders the scaffold made. The limit of 20000 lies between the two icon sizes
    // in use, 3000 and 30000.
    return {name, site.section(QLatin1Char('/'), 0, 0), std::move(prepare),
        [site, appName, iconSize](const QDir &folder) {
            // An icon of 30000 bytes fails itself; one of 3000 fits, so the failure comes at a
            // later file and the icon must be put back as well.
            WebsiteTemplateGenerator::scaffoldWebsite(folder.filePath(site), appName, QByteArray(iconSize, 'i'));
            return QStringLiteral("written");
        },
        QStringLiteral("Could not write @/") + failing + QStringLiteral(": File too large"), 20000, true};
}

// An icon from an earlier run, which has to be there unchanged after the failure.
void writeOldIcon(const QDir &folder)
{
    writeFile(folder.filePath(QStringLiteral("site/downloads/icon.png")), "old icon");
}

// The parent and the child both build this table. The parent uses a row's `prepare`, `target` and
// `reaction`; the child runs only `write`. A `write` that succeeds returns a word such as
// "written", which differs from the expected reaction and so fails the row.
const QList<FullDiskRow> &fullDiskRows()
{
    static const QList<FullDiskRow> rows {
        {"profile file", QStringLiteral(".vellport/profiles.json"),
            [](const QDir &folder) {
                // Runs in the parent, where no limit applies, as does the `prepare` of every row.
                writeFile(
                    folder.filePath(QStringLiteral(".vellport/profiles.json")), encodeProfileFile(someProfiles(1)));
            },
            [](const QDir &folder) {
                // The store's save is dropped without a word; the writer itself says false.
                const QString path = folder.filePath(QStringLiteral(".vellport/profiles.json"));
                const QList<ProjectProfile> profiles = someProfiles(6);
                {
                    // The block ends the store's life before the direct write below, so the two
                    // attempts do not overlap. Both must leave the old file alone.
                    ProfilePersistence persistence(path);
                    persistence.schedule(profiles);
                    persistence.flushSynchronously();
                }
                return ProfilePersistence::writeAtomically(path, encodeProfileFile(profiles))
                    ? QStringLiteral("written")
                    : QStringLiteral("not written");
            },
            QStringLiteral("not written")},
        {"update feed", QStringLiteral("site/downloads/appcast.xml"),
            [](const QDir &folder) {
                const QString feed = folder.filePath(QStringLiteral("site/downloads/appcast.xml"));
                // The old feed is a complete one with release 1.0 in it, so the failed insertion
                // of 1.1 has something to lose.
                SparkleEngine::createAppcast(
                    feed, QStringLiteral("Notes"), QStringLiteral("https://notes.example.org"));
                insertFeedItem(feed, QStringLiteral("1.0"), QStringLiteral("1"));
            },
            [](const QDir &folder) {
                insertFeedItem(folder.filePath(QStringLiteral("site/downloads/appcast.xml")), QStringLiteral("1.1"),
                    QStringLiteral("2"));
                return QStringLiteral("written");
            },
            QStringLiteral("Could not write \"@/site/downloads/appcast.xml\": File too large.")},
        {"Info.plist", QStringLiteral("App/Info.plist"),
            [](const QDir &folder) {
                // The 900 filler bytes and the two header lines, some 140 bytes, already exceed
                // the limit of 1000. The rewritten file is therefore too large whatever the
                // Sparkle settings add.
                writeFile(folder.filePath(QStringLiteral("App/Info.plist")),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                    "<plist version=\"1.0\">\n<dict>\n"
                    "\t<key>CFBundleName</key>\n\t<string>Notes</string>\n"
                    "\t<key>NSHumanReadableCopyright</key>\n\t<string>"
                        + QByteArray(900, 'c') + "</string>\n</dict>\n</plist>\n");
            },
            [](const QDir &folder) {
                // The expected reaction has two lines: the configurator's advice, then the message
                // of the writer below it.
                SparklePlistConfigurator().apply(folder.filePath(QStringLiteral("App/Info.plist")), kFeedAddress,
                    QStringLiteral("cHVibGljLWtleS1vZi10aGlydHktdHdvLWJ5dGVzLi4="));
                return QStringLiteral("written");
            },
            QStringLiteral("Could not update Sparkle settings in '@/App/Info.plist'. Check that the plist is valid and "
                           "writable, then retry.\nCould not write \"@/App/Info.plist\": File too large.")},
        {"project file, versions", QStringLiteral("App.xcodeproj/project.pbxproj"),
            [](const QDir &folder) {
                // Works on a copy of the shared project, which other tests may read.
                writeFile(folder.filePath(QStringLiteral("App.xcodeproj/project.pbxproj")),
                    readFile(TestPaths::sharedData(QStringLiteral("xcode-projects/emulator-v77.pbxproj"))));
            },
            [](const QDir &folder) {
                const VersionManager versions {ProcessRunner()};
                auto writing = versions.writeVersion(
                    folder.filePath(QStringLiteral("App.xcodeproj")), QStringLiteral("2.0"), 20);
                // Waiting here lets an error from the task surface inside `write`, where the child
                // can still report it.
                awaitTask(std::move(writing));
                return QStringLiteral("written");
            },
            QStringLiteral(
                "The project file \"@/App.xcodeproj/project.pbxproj\" could not be written: File too large.")},
        {"project file, package", QStringLiteral("App.xcodeproj/project.pbxproj"),
            [](const QDir &folder) {
                writeFile(folder.filePath(QStringLiteral("App.xcodeproj/project.pbxproj")),
                    readFile(TestPaths::sharedData(QStringLiteral("xcode-projects/emulator-v77.pbxproj"))));
            },
            [](const QDir &folder) {
                const QString bundle = folder.filePath(QStringLiteral("App.xcodeproj"));
                QString error;
                // This class reports through `error` and does not throw. If the project could not
                // be opened, that text becomes the reaction and shows up in the failed comparison.
                std::optional<XcodeProject> project = XcodeProject::open(bundle, &error);
                if (!project)
                    return error;
                // Changes the project in memory only; the file is first touched by `write`.
                project->addRemoteSwiftPackageReference(
                    QStringLiteral("https://github.com/sparkle-project/Sparkle"), QStringLiteral("2.6.0"));
                return project->write(bundle, &error) ? QStringLiteral("written") : error;
            },
            QStringLiteral("Could not write \"@/App.xcodeproj/project.pbxproj\": File too large.")},
        {"analytics queue", QStringLiteral("Monitoring/events.json"),
            [](const QDir &folder) {
                // Leaves a queue file holding one small event, which must survive the failed
                // append.
                MonitoringEventQueue(folder.filePath(QStringLiteral("Monitoring")))
                    .append(queuedEvent(QStringLiteral("build")));
            },
            [](const QDir &folder) {
                MonitoringEventQueue queue(folder.filePath(QStringLiteral("Monitoring")));
                // The 2000 characters of detail exceed the limit of 1000 on their own. The queue's
                // only sign of failure is the false it returns.
                return queue.append(queuedEvent(QString(2000, QLatin1Char('e')))) ? QStringLiteral("queued")
                                                                                  : QStringLiteral("not queued");
            },
            QStringLiteral("not queued")},
        {"release notes of the packaging stage", QStringLiteral("out/App.md"),
            [](const QDir &folder) { writeFile(folder.filePath(QStringLiteral("out/App.md")), "# App 1.0\n"); },
            [](const QDir &folder) {
                PipelineEnvironment environment;
                // Both folders are redirected below the row's folder, so the manager does not
                // depend on the real home or temporary folder.
                environment.temporaryDirectory = folder.filePath(QStringLiteral("tmp"));
                environment.homeDirectory = folder.path();
                PipelineManager manager(nullptr, environment);
                const auto [path, text] = manager.writeReleaseNotes(QString(3000, QLatin1Char('n')),
                    QStringLiteral("App"), QStringLiteral("1.1"), folder.filePath(QStringLiteral("out")));
                // Log lines may still be pending, and the warning has to be in `logs()` before it
                // is read below.
                manager.flushPendingLogs();
                // An empty path means the notes were not saved, and the last log line is then the
                // reaction. A path returned in spite of the limit becomes the reaction instead and
                // fails the row.
                return path.isEmpty() && !manager.logs().isEmpty() ? manager.logs().last().text : path;
            },
            QStringLiteral("   Warning: Release notes could not be saved to @/out/App.md: File too large")},
        {"deployer, release notes", QStringLiteral("site/downloads/App.md"),
            [](const QDir &folder) {
                // An old image lies beside the notes because the folder's entry names are compared
                // before and after. The new image, 14 bytes long, fits the limit, so only the
                // notes of 3000 characters can fail.
                writeFile(folder.filePath(QStringLiteral("site/downloads/App.md")), "# App 1.0\n");
                writeFile(folder.filePath(QStringLiteral("site/downloads/App.dmg")), "old disk image");
                writeFile(folder.filePath(QStringLiteral("build/App.dmg")), "new disk image");
            },
            [](const QDir &folder) { return deploy(folder, QString(3000, QLatin1Char('n'))); },
            QStringLiteral("Could not write @/site/downloads/App.md: File too large")},
        {"deployer, disk image", QStringLiteral("site/downloads/App.dmg"),
            [](const QDir &folder) {
                // No release notes are laid out here, so the comparison of entry names also shows
                // that the failed deployment left none behind. The new image's 5000 bytes exceed
                // the limit of 1000.
                writeFile(folder.filePath(QStringLiteral("site/downloads/App.dmg")), "old disk image");
                writeFile(folder.filePath(QStringLiteral("build/App.dmg")), QByteArray(5000, 'd'));
            },
            [](const QDir &folder) { return deploy(folder, QStringLiteral("# App 1.1\n")); },
            QStringLiteral("Could not copy @/build/App.dmg: File too large")},
        // The page carries two pictures inline, some 100 KB; the README grows with the app's name.
        createdWebsite("created website, icon", QStringLiteral("site"), writeOldIcon, QStringLiteral("App"), 30000,
            QStringLiteral("site/downloads/icon.png")),
        createdWebsite("created website, page", QStringLiteral("site"), writeOldIcon, QStringLiteral("App"), 3000,
            QStringLiteral("site/index.html")),
        createdWebsite(
            "created website, README", QStringLiteral("site"),
            [](const QDir &folder) {
                writeOldIcon(folder);
                // The user's own page is kept and not written again; otherwise the page would meet
                // the limit before the README does. The name of 30000 letters then makes the
                // README too large.
                writeFile(folder.filePath(QStringLiteral("site/index.html")), "<h1>Mine</h1>\n");
            },
            QString(30000, QLatin1Char('A')), 3000, QStringLiteral("site/README.md")),
        createdWebsite(
            "created website, new folders", QStringLiteral("new/site"), [](const QDir &) {}, QStringLiteral("App"),
            3000, QStringLiteral("new/site/index.html")),
        {"disk image's Finder layout", QString(),
            [](const QDir &folder) { QDir().mkpath(folder.filePath(QStringLiteral("volume"))); },
            [](const QDir &folder) {
                // The volume is thrown away with the build, so only what the build says counts.
                TesseraWriter(nullptr).write(
                    folder.filePath(QStringLiteral("volume")), QStringLiteral("App.app"), {}, std::nullopt);
                // The row has no target, so this word or the error message is all that is
                // compared.
                return QStringLiteral("written");
            },
            QStringLiteral(
                "Could not write the Finder layout of the disk image to @/volume/.DS_Store: File too large.")},
        {"installer login script", QStringLiteral("gh/") + GitHubCLIInstaller::loginScriptName,
            [](const QDir &folder) { QDir().mkpath(folder.filePath(QStringLiteral("gh"))); },
            [](const QDir &folder) {
                // A script cut short is never run: the login command goes to a new terminal window instead.
                const auto workspace = std::make_shared<RecordingInstallerWorkspace>();
                // The script would have been noted as "terminal" and the command as "command". The
                // target is the script itself: it did not exist before, so it must be absent
                // afterwards.
                GitHubCLIInstaller::runAuthInTerminal(workspace, folder.filePath(QStringLiteral("gh")));
                // Joins all requests, so an additional one would show up in the comparison too.
                return workspace->opened.join(QLatin1Char('\n'));
            },
            QStringLiteral("command export PATH=\"/opt/homebrew/bin:/usr/local/bin:$PATH\"; gh auth login --web -h "
                           "github.com -p https"),
            256},
        {"archive error log", QString(),
            [](const QDir &folder) {
                QDir().mkpath(folder.filePath(QStringLiteral("App.xcodeproj")));
                QDir().mkpath(folder.filePath(QStringLiteral("tmp")));
                const QString tool = folder.filePath(QStringLiteral("bin/xcodebuild"));
                // A substitute `xcodebuild`. Queries with `-showBuildSettings` are handed on to
                // the tool in the tools directory; anything else prints 60 compile lines, about
                // 3800 bytes, and exits with 65. The build log therefore exceeds the limit of
                // 1000.
                writeFile(tool,
                    "#!/bin/sh\ncase \"$*\" in *-showBuildSettings*) exec "
                        + MacToolsEnvironment::toolsDirectory().toUtf8()
                        + "/xcodebuild \"$@\";; esac\n"
                          "for n in $(seq 60); do echo \"CompileSwift normal arm64 /App/Source$n.swift (in target "
                          "'App')\"; "
                          "done\necho '** ARCHIVE FAILED **'\nexit 65\n");
                // A file written normally is not executable, and the tool could not be started
                // without this bit.
                QFile::setPermissions(tool, QFile::permissions(tool) | QFile::ExeOwner);
            },
            [](const QDir &folder) {
                // The row's `bin` comes first, so the failing `xcodebuild` is found before the one
                // in the tools directory. The variables are set in the child only and end with it.
                qputenv("VELLPORT_TOOL_SEARCH_PATH",
                    (folder.filePath(QStringLiteral("bin")) + QLatin1Char(':') + MacToolsEnvironment::toolsDirectory()
                        + QStringLiteral(":/usr/bin:/bin"))
                        .toUtf8());
                qputenv("VELLPORT_TOOLS_STATE", folder.filePath(QStringLiteral("state")).toUtf8());
                // Puts the archiver's temporary build folder below the row's folder, where it can
                // be listed afterwards.
                qputenv("TMPDIR", folder.filePath(QStringLiteral("tmp")).toUtf8());
                XcodeProjectInfo project;
                project.projectURL = folder.filePath(QStringLiteral("App.xcodeproj"));
                project.name = QStringLiteral("App");
                // Caught here and not left to answerAsChild, because the reaction also needs the
                // listing of what remained on disk.
                try {
                    const XcodeArchiver archiver;
                    auto archiving = archiver.archive(project, QStringLiteral("App"), std::nullopt, {}, {}, {});
                    awaitTask(std::move(archiving));
                    return QStringLiteral("archived");
                } catch (const VellportError &error) {
                    // The message names a log only when one was written, and nothing cut short is left.
                    QStringList left;
                    const QDir temporary(folder.filePath(QStringLiteral("tmp")));
                    // Each folder in `tmp` is searched, hidden entries included. The expected list
                    // is empty, which holds when the build folder is gone as well as when it is
                    // there with nothing in it.
                    for (const QString &build : temporary.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                        left += QDir(temporary.filePath(build))
                                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
                    }
                    return error.message() + QStringLiteral("\nleft in the build folder: ")
                        + left.join(QLatin1Char(' '));
                }
            },
            QStringLiteral(
                "Xcode archive failed. Open the build log for diagnostic details.\nleft in the build folder: ")},
        {"user defaults", QStringLiteral("config/Vellport.conf"),
            [](const QDir &folder) {
                // The old settings file. The child changes one of these keys to a different value,
                // so a replaced file would differ from this one.
                SettingsUserDefaults defaults(folder.filePath(QStringLiteral("config/Vellport.conf")));
                defaults.setValue(QStringLiteral("monitoring.shareUsage"), true);
                defaults.setValue(QStringLiteral("apple_notary_email"), QStringLiteral("lena@example.org"));
                defaults.setValue(QStringLiteral("vellport_onboarding_v1"),
                    QByteArray(R"({"stage":3,"isActive":true,"isComplete":false,"isReplay":false})"));
                defaults.setValue(QStringLiteral("deliveredReleaseNotifications"), QStringList(12, QString(36, 'e')));
            },
            [](const QDir &folder) {
                // Nothing said to the user; sync() answers and the store logs a warning for each attempt: the
                // change's own write on the store's queue, then the one sync() makes. The values stay in memory.
                const WarningTrap warnings;
                SettingsUserDefaults defaults(folder.filePath(QStringLiteral("config/Vellport.conf")));
                // Thirty strings of 36 characters make 1080, more than the limit of 1000 before
                // any other setting is counted.
                const QStringList delivered(30, QString(36, 'f'));
                defaults.setValue(QStringLiteral("deliveredReleaseNotifications"), delivered);
                // Asked before the warnings are collected, since the expected text holds one
                // warning from the store's own write and one from this call.
                const bool written = defaults.sync();
                // Three findings in one line: the answer of `sync()`, whether the new value can
                // still be read, and the warnings joined by "|".
                return QStringList {written ? QStringLiteral("written") : QStringLiteral("not written"),
                    defaults.stringListValue(QStringLiteral("deliveredReleaseNotifications")) == delivered
                        ? QStringLiteral("kept in memory")
                        : QStringLiteral("lost"),
                    warnings.messages().join(QLatin1Char('|'))}
                    .join(QStringLiteral("; "));
            },
            QStringLiteral("not written; kept in memory; Could not save the settings to \"@/config/Vellport.conf\": "
                           "File too large.|Could not save the settings to \"@/config/Vellport.conf\": File too "
                           "large.")},
        {"update-signing key", QStringLiteral("home/.sparkle/ed25519_priv"),
            [](const QDir &folder) { QDir().mkpath(folder.filePath(QStringLiteral("home"))); },
            [](const QDir &folder) {
                // Only `home` exists beforehand. The limit of 16 bytes is too small for the key,
                // and no shortened key file may remain under its name.
                SparkleKeyManager(folder.filePath(QStringLiteral("home"))).ensureSparkleKeys();
                return QStringLiteral("created");
            },
            QStringLiteral("Could not write the update-signing key \"@/home/.sparkle/ed25519_priv\": File too large."),
            16},
    };
    return rows;
}

// The bytes of the file, or nothing when there is none.
std::optional<QByteArray> fileBytes(const QString &path)
{
    // A missing file gives no value and an empty file gives an empty array, so the two never
    // compare as equal.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Sizes are enough for a failure message; the contents may be binary or long.
std::string describe(const std::optional<QByteArray> &bytes)
{
    return bytes ? std::to_string(bytes->size()) + " bytes" : std::string("no file");
}

// Every folder and every file under `folder` (with its size and its bytes' hash), by relative path; "no folder"
// when there is none.
QStringList folderTree(const QString &folder)
{
    // Sets a missing folder apart from an empty one, which gives an empty list.
    if (!QFileInfo(folder).isDir())
        return {QStringLiteral("no folder")};
    QStringList tree;
    // Hidden and system entries are included so that leftovers such as dot files or broken links
    // are seen.
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        // Folders get an entry of their own with a slash at the end, so an empty folder left
        // behind changes the list.
        if (it.fileInfo().isDir()) {
            tree.append(name + QStringLiteral("/"));
            continue;
        }
        const QByteArray bytes = readFile(path);
        // The hash reveals a file replaced by another of the same size.
        tree.append(QStringLiteral("%1: %2 bytes, %3")
                        .arg(name)
                        .arg(bytes.size())
                        .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())));
    }
    // The iterator's order is not fixed, and two listings of the same tree must be equal.
    tree.sort();
    return tree;
}

// Names directly inside `folder`, without contents or subfolders, sorted by name. A missing folder
// gives an empty list, just as an empty one does.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The child's side: runs the row's writer and prints what its caller made of it.
void answerAsChild(const QString &rowName, const QString &folder)
{
    // Only `write` is called here: running `prepare` again would replace the state that the parent
    // has recorded.
    for (const FullDiskRow &row : fullDiskRows()) {
        if (QString::fromUtf8(row.name) != rowName)
            continue;
        QString reaction;
        try {
            reaction = row.write(QDir(folder));
        } catch (const VellportError &error) {
            // The message is passed on bare because the rows spell it out in full. Other
            // exceptions get "threw " in front, which sets them apart from an expected refusal.
            reaction = error.message();
        } catch (const std::exception &error) {
            reaction = QStringLiteral("threw ") + QString::fromLocal8Bit(error.what());
        }
        // One line, whatever the reaction holds.
        const QByteArray line
            = kFullDiskReactionMarker + reaction.replace(folder, QStringLiteral("@")).toUtf8().toBase64() + '\n';
        // Standard output is a pipe to the parent, so the limit on file sizes does not apply to
        // it. The answer is Base64 because some reactions span several lines, and the row's folder
        // has become "@" because its path differs on every run.
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
        return;
    }
    // Without an answer line the parent reports that there was no reaction, together with this
    // output.
    ADD_FAILURE() << "no row " << rowName.toStdString();
}

// Runs this program again for one row, its files limited to `limit` bytes; the caller's reaction, or what the
// child printed when it gave none.
QString runRowUnderLimit(const FullDiskRow &row, const QString &folder)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    // Takes the filter from the running test, so the child enters the same test and turns into its
    // child branch. A renamed test needs no change here.
    child.setArguments({QStringLiteral("--gtest_filter=")
        + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name())
        + QLatin1Char('.') + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name())});
    // The child inherits the parent's environment and gets the two variables on top; their
    // presence is what makes it a child.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kFullDiskRowVariable, QString::fromUtf8(row.name));
    environment.insert(kFullDiskFolderVariable, folder);
    // With this variable inherited, the child would write a test report of its own to the place
    // meant for the parent's.
    environment.remove(QStringLiteral("GTEST_OUTPUT"));
    child.setProcessEnvironment(environment);
    // Copied into a plain value that the modifier below can capture.
    const rlim_t limit = rlim_t(row.limit);
    // Runs in the new process before the program starts, so the parent is not limited. Both
    // settings survive the start of the program and pass on to tools it launches. By default
    // SIGXFSZ ends the process; when it is ignored, the write returns the error "File too large"
    // that the rows expect. Setting the hard limit too keeps the soft one from being raised again.
    child.setChildProcessModifier([limit] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit bound {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &bound);
    });
    child.start();
    // A child that hangs is ended and waited for once more, so that no running process is left
    // when `child` is destroyed.
    if (!child.waitForFinished(kHangGuardMs)) {
        child.kill();
        child.waitForFinished();
        return QStringLiteral("the child did not finish");
    }
    const QByteArray output = child.readAllStandardOutput();
    // The test framework prints lines of its own around the answer, so the marker is searched for
    // and not expected at the start.
    const qsizetype at = output.indexOf(kFullDiskReactionMarker);
    if (at < 0)
        return QStringLiteral("no reaction from the child:\n")
            + QString::fromUtf8(output + child.readAllStandardError());
    const qsizetype start = at + kFullDiskReactionMarker.size();
    // Base64 as written by the child contains no line break, so the next one ends the answer.
    return QString::fromUtf8(QByteArray::fromBase64(output.mid(start, output.indexOf('\n', start) - start)));
}

// For each row the parent prepares a folder, notes its state, lets a child attempt the write under
// the limit, then compares the reaction and the state. A writer that reports its failure but
// damages the old file fails here, and so does one that keeps the file but stays silent.
TEST(FullDisk, EveryWholeFileWriterKeepsTheOldFileAndSaysSo)
{
    // Has to come first and return: a child that reached the loop would start children of its own.
    if (qEnvironmentVariableIsSet(qPrintable(kFullDiskRowVariable))) {
        answerAsChild(qEnvironmentVariable(qPrintable(kFullDiskRowVariable)),
            qEnvironmentVariable(qPrintable(kFullDiskFolderVariable)));
        return;
    }
    for (const FullDiskRow &row : fullDiskRows()) {
        SCOPED_TRACE(row.name);
        // A fresh folder for each row, removed at the end of its turn, so rows cannot affect one
        // another.
        QTemporaryDir temporary;
        const QDir folder(temporary.path());
        row.prepare(folder);
        const QString target = row.target.isEmpty() ? QString() : folder.filePath(row.target);
        // Holds no value when the file does not exist yet; keeping the old state then means that
        // the file is still absent.
        const std::optional<QByteArray> before = target.isEmpty() ? std::nullopt : fileBytes(target);
        // Names beside the target, where a temporary file left by the writer would show up.
        const QStringList entriesBefore = target.isEmpty() ? QStringList() : folderEntries(QFileInfo(target).path());
        const QStringList treeBefore = row.wholeFolder ? folderTree(target) : QStringList();

        // Runs the writer, so what was recorded above is the state before and what is read below
        // is the state after.
        EXPECT_EQ(runRowUnderLimit(row, folder.path()), row.reaction);
        // The target is a folder here, and its tree covers contents and names alike, so the checks
        // for a single file are skipped.
        if (row.wholeFolder) {
            EXPECT_EQ(folderTree(target), treeBefore);
            continue;
        }
        if (target.isEmpty())
            continue;
        // The old bytes exactly, and no temporary file beside them.
        const std::optional<QByteArray> after = fileBytes(target);
        // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the whole
        // contents.
        EXPECT_TRUE(after == before) << "now " << describe(after) << ", before " << describe(before);
        EXPECT_EQ(folderEntries(QFileInfo(target).path()), entriesBefore);
    }
}

} // namespace
