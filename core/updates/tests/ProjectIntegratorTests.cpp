/*
 * Checks the wiring of a Sparkle updater into an app's Swift sources and Xcode project, first on
 * plain strings through the patcher, then on a throwaway project tree through the integrator. The
 * integration tests write input files, run the integrator to its end, then read the files back and
 * compare them, and the log lines, with exact text. A fresh tree is built for each test, but the
 * runs inside one test share it, so a later step starts from what the earlier ones left, and
 * several steps delete or rewrite a file first for that reason.
 */
#include "AwaitTask.h"
#include "MacToolsEnvironment.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "foundation/VellportError.h"
#include "pbxproj/XcodeProject.h"
#include "plist/PlistWriter.h"
#include "updates/AppEntryPatcher.h"
#include "updates/ProjectIntegrator.h"
#include "updates/UpdateTemplates.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Passed as the explicit feed. It differs from the addresses used in the plist and website cases,
// so finding it in a helper shows that the argument was taken.
const QString kIntegrationFeed = QStringLiteral("https://notes.example.org/downloads/appcast.xml");

// An entry file with nothing wired yet: no Sparkle import, no updater property and no commands, so
// each edit of the patcher has something to do. Tests also compare files with this text to show
// that they were left alone.
const QString kNewApp = QStringLiteral("import SwiftUI\n\n@main\nstruct Notes: App {\n    var body: some Scene {\n     "
                                       "   WindowGroup {\n            ContentView()\n"
                                       "        }\n    }\n}\n");

// An empty feed still writes the key, with an empty string as its value. That is a different case
// from a plist without the key, and the fallback test relies on it.
QByteArray plistWithFeed(const QString &feed)
{
    PlistDictionary dictionary;
    dictionary.insert(QStringLiteral("SUFeedURL"), PlistValue(feed));
    return PlistWriter::toXml(PlistValue(dictionary)).bytes;
}

// GoogleTest constructs a new fixture for each test, so files, log and integrator do not carry
// over from one test to the next.
class Integration : public ::testing::Test
{
protected:
    // Must stay the first of the path members: the integrator, root and bundle are initialized
    // from it in declaration order. It is also destroyed after them, which removes the folder with
    // all that the test wrote.
    QTemporaryDir home;
    // Stands in for command-line tools: a test can make one fail by name and read back the calls
    // it received, as the xcodegen test does.
    MacToolsEnvironment tools;
    // Given the temporary folder as its home, so the key pair of the one-click set-up is looked
    // for under .sparkle in there and not in the real home of whoever runs the tests.
    ProjectIntegrator integrator {ProcessRunner(), home.path()};
    // One level below Dev, so that a website folder can be placed beside the project, where the
    // feed lookup finds it.
    QString root = home.filePath(QStringLiteral("Dev/Notes"));
    QString bundle = root + QStringLiteral("/Notes.xcodeproj");
    QStringList log;

    // Lays out the smallest project that can be wired: a project file copied from the pbxproj test
    // data and one entry file. There is no helper, plist or spec yet; a test that needs one adds
    // it.
    void SetUp() override
    {
        writeFile(bundle + QStringLiteral("/project.pbxproj"),
            readFile(TestPaths::source(QStringLiteral("platform/pbxproj/tests/data/app-with-tests.pbxproj"))));
        writeFile(root + QStringLiteral("/Notes/NotesApp.swift"), kNewApp.toUtf8());
    }
    // Runs one injection to its end for the app name Notes. Without a feed the integrator has to
    // find one itself, and an empty project path stands for the default bundle, so a blank path
    // has to be passed as a space to reach the integrator.
    bool inject(std::optional<QString> feed = {}, const QString &project = {})
    {
        // Cleared per run, so expectations on the log speak of the latest injection alone, also in
        // tests that inject several times.
        log.clear();
        return awaitTask(integrator.injectCheckForUpdates(project.isEmpty() ? bundle : project, QStringLiteral("Notes"),
            feed, [this](const QString &line) { log.append(line); }));
    }
    // Takes a path relative to the project root; files elsewhere under the temporary home are read
    // with their full path instead.
    QString text(const QString &relative) const
    {
        return QString::fromUtf8(readFile(root + QLatin1Char('/') + relative));
    }
};

TEST(AppEntryPatcher, ANewAppGetsImportStateObjectEnvironmentAndCommands)
{
    // The whole result is compared, so indentation, the blank line after the property and the
    // order of the modifiers (environment object before commands) are all pinned.
    EXPECT_EQ(AppEntryPatcher::patched(kNewApp, QStringLiteral("Notes")),
        QStringLiteral(
            "import SwiftUI\nimport Sparkle\n\n@main\nstruct Notes: App {\n"
            "    @StateObject private var updaterVM = SparkleUpdaterViewModel()\n\n"
            "    var body: some Scene {\n        WindowGroup {\n            ContentView()\n        }\n"
            "        .environmentObject(updaterVM)\n        .commands {\n            CommandGroup(after: .appInfo) {\n"
            "                CheckForUpdatesButton()\n            }\n        }\n    }\n}\n"));
}

TEST(AppEntryPatcher, OtherShapesOfEntryFiles)
{
    // Existing commands get only the group; the environment goes after the window's own closing brace.
    const QString custom = QStringLiteral("import SwiftUI\nimport Sparkle\n@main\nstruct Editor: App {\n    var body: "
                                          "some Scene {\n        WindowGroup {\n"
                                          "            if true { MainView() }\n        }\n        .commands {\n        "
                                          "    SidebarCommands()\n        }\n    }\n}\n");
    // The line with MainView() holds a brace pair of its own. Taking the first closing brace after
    // WindowGroup for its end would put the environment object inside the window, so the braces
    // have to be matched. The Sparkle import is already there and must not appear twice.
    EXPECT_EQ(AppEntryPatcher::patched(custom, QStringLiteral("Editor")),
        QStringLiteral(
            "import SwiftUI\nimport Sparkle\n@main\nstruct Editor: App {\n"
            "    @StateObject private var updaterVM = SparkleUpdaterViewModel()\n\n"
            "    var body: some Scene {\n        WindowGroup {\n            if true { MainView() }\n        }\n"
            "        .environmentObject(updaterVM)\n        .commands {\n            CommandGroup(after: .appInfo) {\n"
            "                CheckForUpdatesButton()\n            }\n            SidebarCommands()\n        }\n    "
            "}\n}\n"));

    // Another type name: the property goes after the first ": App {"; no "import SwiftUI" still counts as a change.
    const QString other = QStringLiteral(
        "@main\nstruct MyApp: App {\n    var body: some Scene {\n        Settings { Text(\"x\") }\n    }\n}\n");
    // The struct is MyApp while the app is called Notes, so a search for the app's own name finds
    // nothing here.
    const std::optional<QString> patched = AppEntryPatcher::patched(other, QStringLiteral("Notes"));
    // An assertion that ends the test, because the checks below dereference the optional.
    ASSERT_TRUE(patched.has_value());
    EXPECT_TRUE(patched->startsWith(QStringLiteral(
        "@main\nstruct MyApp: App {\n    @StateObject private var updaterVM = SparkleUpdaterViewModel()\n")));
    // The import is placed by the "import SwiftUI" line, which this text lacks, so none is added.
    EXPECT_FALSE(patched->contains(QStringLiteral("import Sparkle")));
    // A Settings scene offers neither a window nor a document group to attach commands to.
    EXPECT_FALSE(patched->contains(QStringLiteral(".commands")));

    // A document app: the commands go after its scene's block.
    const QString documents = QStringLiteral("import SwiftUI\nimport Sparkle\n@main\nstruct Notes: App {\n    "
                                             "@StateObject private var updaterVM = SparkleUpdaterViewModel()\n"
                                             "    var body: some Scene {\n        DocumentGroup(newDocument: Doc()) { "
                                             "file in\n            Editor(file: file)\n        }\n    }\n}\n");
    // The import and the property are already present, so the commands are the one difference.
    // Building the expected text by a replacement in the input shows that the rest stays the same
    // to the byte.
    EXPECT_EQ(AppEntryPatcher::patched(documents, QStringLiteral("Notes")),
        QString(documents).replace(QStringLiteral("Editor(file: file)\n        }\n"),
            QStringLiteral(
                "Editor(file: file)\n        }\n        .commands {\n            CommandGroup(after: .appInfo) {\n"
                "                CheckForUpdatesButton()\n            }\n        }\n")));
    // Nothing to do at all: no text to write.
    EXPECT_EQ(AppEntryPatcher::patched(QStringLiteral("import Sparkle\nlet updaterVM = 1\n"), QStringLiteral("Notes")),
        std::nullopt);
}

TEST_F(Integration, TheHelperIsCreatedTheEntryPatchedAndThePackageAdded)
{
    EXPECT_TRUE(inject(kIntegrationFeed));
    // Compared with the template itself, so a change of the template's wording does not break this
    // line; the next check pins the line that matters on its own.
    EXPECT_EQ(text(QStringLiteral("Notes/SparkleUpdater.swift")), UpdateTemplates::updaterHelper(kIntegrationFeed));
    EXPECT_TRUE(text(QStringLiteral("Notes/SparkleUpdater.swift"))
                    .contains(QStringLiteral("        return \"") + kIntegrationFeed + QStringLiteral("\"\n")));
    // The helper ends at its last brace, without a final newline.
    EXPECT_TRUE(text(QStringLiteral("Notes/SparkleUpdater.swift")).endsWith(QLatin1Char('}')));
    // The file on disk must be what the patcher returns for the same text, so the integrator adds
    // no edits of its own.
    EXPECT_EQ(
        text(QStringLiteral("Notes/NotesApp.swift")), *AppEntryPatcher::patched(kNewApp, QStringLiteral("Notes")));
    // Pins the order of the steps as well as their wording: helper, entry file, package, closing
    // hint.
    EXPECT_EQ(log,
        QStringList({QStringLiteral("Success: Created SparkleUpdater.swift in Notes/"),
            QStringLiteral("Success: Patched NotesApp.swift — added SparkleUpdaterViewModel"),
            QStringLiteral("Success: Added Sparkle SPM package to Notes.xcodeproj"),
            QStringLiteral("Check for Updates wired up! Add CheckForUpdatesButton(updaterVM: updaterVM) anywhere in "
                           "your views.")}));
    const QString project = text(QStringLiteral("Notes.xcodeproj/project.pbxproj"));
    EXPECT_TRUE(
        project.contains(QStringLiteral("repositoryURL = \"https://github.com/sparkle-project/Sparkle.git\";")));
    // Unlike the project configuration, the wiring leaves INFOPLIST_FILE and the resources alone.
    EXPECT_TRUE(project.contains(QStringLiteral("INFOPLIST_FILE = Resources/Old.plist;")));
    EXPECT_TRUE(project.contains(QStringLiteral("/* Info.plist in Resources */,")));

    // A second run changes nothing.
    const QByteArray projectFile = readFile(bundle + QStringLiteral("/project.pbxproj"));
    // The helper now holds the feed and the entry file the updater property, so both steps find
    // nothing to do.
    EXPECT_TRUE(inject(kIntegrationFeed));
    EXPECT_EQ(readFile(bundle + QStringLiteral("/project.pbxproj")), projectFile);
    // Three lines where the first run had four: a package that is already in the project is passed
    // over without a message.
    EXPECT_EQ(log,
        QStringList({QStringLiteral("Info: SparkleUpdater.swift already up to date."),
            QStringLiteral("Info: NotesApp.swift already has Check for Updates UI integration."),
            QStringLiteral("Check for Updates wired up! Add CheckForUpdatesButton(updaterVM: updaterVM) anywhere in "
                           "your views.")}));
}

TEST_F(Integration, TheSourceFolderAndTheFeedFallback)
{
    // Without a feed: the app's Info.plist (an empty value passes to the next), else "return nil".
    writeFile(root + QStringLiteral("/Notes/Info.plist"), plistWithFeed(QString()));
    // The plist in the source folder is empty and this one is filled, so getting this address
    // shows that an empty value does not end the search.
    writeFile(
        root + QStringLiteral("/Info.plist"), plistWithFeed(QStringLiteral("https://plist.example.org/appcast.xml")));
    EXPECT_TRUE(inject());
    EXPECT_TRUE(text(QStringLiteral("Notes/SparkleUpdater.swift"))
                    .contains(QStringLiteral("return \"https://plist.example.org/appcast.xml\"")));

    // The helper is removed before each further case because an address already written into it
    // would be kept, and the case would then test the old file.
    QFile::remove(root + QStringLiteral("/Notes/SparkleUpdater.swift"));
    // Leaves just the plist with the empty value, which counts as no feed at all.
    QFile::remove(root + QStringLiteral("/Info.plist"));
    EXPECT_TRUE(inject());
    EXPECT_TRUE(text(QStringLiteral("Notes/SparkleUpdater.swift")).contains(QStringLiteral("        return nil\n")));

    // The website next to the project tells its GitHub Pages feed; a later run with a feed fills "return nil" in.
    QFile::remove(root + QStringLiteral("/Notes/SparkleUpdater.swift"));
    // The owner in the remote address becomes the github.io subdomain and the repository, without
    // ".git", the first path segment. The folder is called notes-website but the repository
    // notes-site, so the result shows that the name comes from the remote and not from the folder.
    writeFile(home.filePath(QStringLiteral("Dev/notes-website/.git/config")),
        "[remote \"origin\"]\n\turl = git@github.com:jane/notes-site.git\n");
    EXPECT_TRUE(inject());
    EXPECT_TRUE(text(QStringLiteral("Notes/SparkleUpdater.swift"))
                    .contains(QStringLiteral("return \"https://jane.github.io/notes-site/downloads/appcast.xml\"")));

    // A "Sources/<app>" layout takes the helper; with no named folder, the project folder does.
    QFile::remove(root + QStringLiteral("/Notes/SparkleUpdater.swift"));
    QDir().mkpath(root + QStringLiteral("/Sources/Notes"));
    // The Notes folder with the entry file still exists beside Sources/Notes, so this also shows
    // which of the two is preferred.
    EXPECT_TRUE(inject(kIntegrationFeed));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Sources/Notes/SparkleUpdater.swift")));
    // The log names just the last folder of the path, so Sources/Notes reads the same as Notes.
    EXPECT_EQ(log.first(), QStringLiteral("Success: Created SparkleUpdater.swift in Notes/"));

    const QString bare = home.filePath(QStringLiteral("Bare"));
    // A project file without any objects is enough here: the injection still succeeds, since what
    // is checked is where the helper lands.
    writeFile(bare + QStringLiteral("/Bare.xcodeproj/project.pbxproj"), "{ objects = { }; }");
    // The app name stays Notes, which no folder in Bare carries; the helper therefore goes beside
    // the project bundle.
    EXPECT_TRUE(inject(kIntegrationFeed, bare + QStringLiteral("/Bare.xcodeproj")));
    EXPECT_TRUE(QFileInfo::exists(bare + QStringLiteral("/SparkleUpdater.swift")));
    EXPECT_EQ(log.first(), QStringLiteral("Success: Created SparkleUpdater.swift in Bare/"));

    // Only a missing project folder leaves no source folder.
    EXPECT_FALSE(inject(kIntegrationFeed, home.filePath(QStringLiteral("Gone/Gone.xcodeproj"))));
    // The whole log is this one line: without a source folder the run stops before any other step
    // and returns false.
    EXPECT_EQ(log, QStringList {QStringLiteral("Error: Could not locate source directory for Notes")});
    // A space is not empty, so it gets past the default in inject. A blank path is an error that
    // throws, unlike a path that merely does not exist, which returns false.
    EXPECT_THROW(inject(kIntegrationFeed, QStringLiteral(" ")), VellportError);
}

TEST_F(Integration, AnExistingHelperIsUpdatedInPlaceOrKept)
{
    // Found by the walk, in a nested folder; a helper in build output is not.
    writeFile(root + QStringLiteral("/DerivedData/SparkleUpdater.swift"), "stale");
    // Outside the app's source folder, so looking in that folder alone would miss it and create a
    // second helper.
    const QString helper = root + QStringLiteral("/Modules/Updates/SparkleUpdater.swift");
    // Turns the current template back into an older helper in three respects: no feed, the former
    // plist lookup and the former observation. The replacements must match the template to the
    // letter; if its wording changes, replace() does nothing, without an error, and the upgrade is
    // no longer tested.
    QString old = UpdateTemplates::updaterHelper(std::nullopt);
    old.replace(QStringLiteral("Bundle.main.object(forInfoDictionaryKey: \"SUFeedURL\")"),
        QStringLiteral("Bundle.main.infoDictionary?[\"SUFeedURL\"]"));
    old.replace(QStringLiteral("updaterController.updater.publisher(for: \\.canCheckForUpdates)\n            "
                               ".assign(to: &$canCheckForUpdates)"),
        QStringLiteral("canCheckForUpdates = updaterController.updater.canCheckForUpdates"));
    writeFile(helper, old.toUtf8());
    EXPECT_TRUE(inject(kIntegrationFeed));
    // Equality with a freshly made helper shows that all three old parts were brought up to date
    // in one run.
    EXPECT_EQ(QString::fromUtf8(readFile(helper)), UpdateTemplates::updaterHelper(kIntegrationFeed));
    EXPECT_EQ(log.first(),
        QStringLiteral("Success: Updated SparkleUpdater.swift with feed URL fallback and Combine observation"));
    // The nested helper was updated where it lies; a second one in the source folder would declare
    // the same Swift types twice.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Notes/SparkleUpdater.swift")));

    // An address already in the fallback stays.
    EXPECT_TRUE(inject(QStringLiteral("https://other.example.org/appcast.xml")));
    // The feed passed this time is a different one, yet the file still holds the first.
    EXPECT_EQ(QString::fromUtf8(readFile(helper)), UpdateTemplates::updaterHelper(kIntegrationFeed));
    EXPECT_EQ(log.first(), QStringLiteral("Info: SparkleUpdater.swift already up to date."));

    // The user's own helper is kept byte for byte, and nothing else is touched.
    writeFile(helper, "// my own updater\n");
    // The earlier runs have patched the entry file. It is reset to its unwired form so that a
    // patch in the next run would show.
    writeFile(root + QStringLiteral("/Notes/NotesApp.swift"), kNewApp.toUtf8());
    const QByteArray project = readFile(bundle + QStringLiteral("/project.pbxproj"));
    // Keeping a custom helper counts as success, although nothing is wired.
    EXPECT_TRUE(inject(kIntegrationFeed));
    EXPECT_EQ(readFile(helper), QByteArray("// my own updater\n"));
    EXPECT_EQ(text(QStringLiteral("Notes/NotesApp.swift")), kNewApp);
    EXPECT_EQ(readFile(bundle + QStringLiteral("/project.pbxproj")), project);
    EXPECT_EQ(log,
        QStringList {
            QStringLiteral("Info: Found existing custom SparkleUpdater.swift. Keeping existing implementation.")});
}

TEST_F(Integration, OnlyTheFirstUnwiredEntryFileOfTheSourceFolderIsPatched)
{
    // Comes before NotesApp.swift by name and shows the update view already, though without the
    // updater property. It must be reported as wired and must not end the search.
    writeFile(root + QStringLiteral("/Notes/AAA.swift"),
        "@main struct Old: App { var body: some Scene { CheckForUpdatesView() } }");
    // Also unwired, but after NotesApp.swift by name; patching stops once one file has been done.
    writeFile(root + QStringLiteral("/Notes/Second.swift"), kNewApp.toUtf8());
    // In a subfolder, which the search for the entry file does not enter.
    writeFile(root + QStringLiteral("/Notes/Nested/Deep.swift"), kNewApp.toUtf8());
    EXPECT_TRUE(inject(kIntegrationFeed));
    EXPECT_TRUE(log.contains(QStringLiteral("Info: AAA.swift already has Check for Updates UI integration.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Success: Patched NotesApp.swift — added SparkleUpdaterViewModel")));
    EXPECT_EQ(text(QStringLiteral("Notes/Second.swift")), kNewApp);
    EXPECT_EQ(text(QStringLiteral("Notes/Nested/Deep.swift")), kNewApp);
}

TEST_F(Integration, ASpecIsRegeneratedInsteadOfEditingTheProjectFile)
{
    writeFile(root + QStringLiteral("/project.yml"),
        "name: Notes\ntargets:\n  Notes:\n    type: application\n    dependencies:\n      - sdk: Cocoa.framework\n");
    // Kept to compare later: with a spec present, the project file is xcodegen's to write, and a
    // direct edit would be lost at the next generation.
    const QByteArray project = readFile(bundle + QStringLiteral("/project.pbxproj"));
    // A spec xcodegen rejects: the project file is left alone and the set-up fails instead of claiming success.
    tools.setFailure(QStringLiteral("xcodegen"), QStringLiteral("invalid-spec"));
    // Caught by hand rather than with EXPECT_THROW because the message is checked too; ADD_FAILURE
    // is reached when nothing was thrown.
    try {
        inject(kIntegrationFeed);
        ADD_FAILURE() << "a failed regeneration was reported as success";
    } catch (const VellportError &error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("Sparkle was added to project.yml, but xcodegen could not regenerate the Xcode project; run "
                           "\"xcodegen generate\" in ")
                + root + QStringLiteral(" and set up again."));
    }
    // The edit of the spec stays although the regeneration failed, which is why the message can
    // ask for xcodegen to be run by hand. The entry is indented like the existing list item.
    EXPECT_TRUE(text(QStringLiteral("project.yml"))
                    .contains(QStringLiteral("      - package: Sparkle\n        product: Sparkle\n")));
    // Lines logged before the exception are still in the log, so the finished step can be told
    // from the failed one.
    EXPECT_TRUE(log.contains(QStringLiteral("Success: Added Sparkle SPM package to project.yml")));
    EXPECT_FALSE(log.contains(QStringLiteral("Success: Regenerated Xcode project with Sparkle dependency")));
    EXPECT_EQ(readFile(bundle + QStringLiteral("/project.pbxproj")), project);

    // An empty text takes the failure back, so the next run of xcodegen succeeds.
    tools.setFailure(QStringLiteral("xcodegen"), QString());
    // Written anew because the failed run left Sparkle in the spec. This one has no dependencies
    // list, so that has to be created as well.
    writeFile(root + QStringLiteral("/project.yml"), "name: Notes\ntargets:\n  Notes:\n    type: application\n");
    EXPECT_TRUE(inject(kIntegrationFeed));
    EXPECT_TRUE(log.contains(QStringLiteral("Success: Regenerated Xcode project with Sparkle dependency")));
    // xcodegen looks for project.yml in its working directory, so it has to be started in the
    // project folder.
    EXPECT_EQ(tools.calls(QStringLiteral("xcodegen")).last().workingDirectory, root);
}

TEST_F(Integration, TheProjectFileIsFoundForWorkspacesAndFolders)
{
    // A workspace named otherwise: the project of the app's name.
    QDir().mkpath(root + QStringLiteral("/Suite.xcworkspace"));
    // The workspace is an empty folder with no project of the name Suite beside it, so only the
    // app's name can lead to Notes.xcodeproj.
    EXPECT_TRUE(inject(kIntegrationFeed, root + QStringLiteral("/Suite.xcworkspace")));
    EXPECT_TRUE(log.contains(QStringLiteral("Success: Added Sparkle SPM package to Notes.xcodeproj")));

    // A folder: the first project bundle listed in it; an existing reference without ".git" is not reused.
    const QString clipper = home.filePath(QStringLiteral("Dev/Clipper"));
    writeFile(clipper + QStringLiteral("/Clipper.xcodeproj/project.pbxproj"),
        readFile(TestPaths::source(QStringLiteral("platform/pbxproj/tests/data/with-package.pbxproj"))));
    writeFile(clipper + QStringLiteral("/Clipper/ClipperApp.swift"),
        QString(kNewApp).replace(QStringLiteral("Notes"), QStringLiteral("Clipper")).toUtf8());
    {
        std::optional<XcodeProject> project = XcodeProject::open(clipper + QStringLiteral("/Clipper.xcodeproj"));
        // Creates the reference and returns its identifier; it counts as one of the project's
        // packages once it is listed on the root object, which the next statement does.
        const QString plain = project->addRemoteSwiftPackageReference(
            QStringLiteral("https://github.com/sparkle-project/Sparkle"), QStringLiteral("2.1.0"));
        project->appendToList(*project->rootObject(), QStringLiteral("packageReferences"), plain);
        // Written to disk because the integrator opens the project from there; the object here
        // ends with its block.
        project->write(clipper + QStringLiteral("/Clipper.xcodeproj"));
    }
    // Cleared by hand: this call goes past inject, which always uses the app name Notes.
    log.clear();
    EXPECT_TRUE(awaitTask(integrator.injectCheckForUpdates(
        clipper, QStringLiteral("Clipper"), kIntegrationFeed, [this](const QString &line) { log.append(line); })));
    EXPECT_TRUE(log.contains(QStringLiteral("Success: Added Sparkle SPM package to Clipper.xcodeproj")));
    const XcodeProject project = *XcodeProject::open(clipper + QStringLiteral("/Clipper.xcodeproj"));
    // The project's own package, the address without ".git" added above and the new one: 1 + 1 + 1
    // = 3. A reused reference would leave 2.
    EXPECT_EQ(project.packageReferences().size(), 3);
    EXPECT_EQ(project.string(project.packageReferences().last(), QStringLiteral("repositoryURL")),
        QStringLiteral("https://github.com/sparkle-project/Sparkle.git"));

    // A project file that cannot be read is a warning, not a failure.
    writeFile(bundle + QStringLiteral("/project.pbxproj"), "{ broken");
    // The helper and the entry file are handled apart from the project file, so their wiring still
    // holds and the run returns true.
    EXPECT_TRUE(inject(kIntegrationFeed));
    // Only the start of the line is compared, since the reason after it is the parser's own text.
    EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(), [](const QString &line) {
        return line.startsWith(QStringLiteral("Warning: Failed to inject Sparkle dependency into .pbxproj: "));
    }));
}

TEST_F(Integration, OneClickSetUpRunsEveryStepAndCanRunAgain)
{
    writeFile(root + QStringLiteral("/Notes/Info.plist"), plistWithFeed(QString()));
    const QString website = home.filePath(QStringLiteral("Dev/notes-website"));
    // Takes the logger by value and moves it on, so the same call can be made with a logger or
    // with an empty one.
    auto setUp = [&](UpdateLog onLog) {
        return awaitTask(integrator.autoSetupAll(bundle, website, QStringLiteral("Notes"), kIntegrationFeed, std::move(onLog)));
    };
    const AutoSetupResult first = setUp([this](const QString &line) { log.append(line); });
    // The key path is given in its short form with a tilde, not as the temporary folder it really
    // lies in.
    EXPECT_EQ(first.privateKeyPath, QStringLiteral("~/.sparkle/ed25519_priv"));
    // An Ed25519 public key has 32 bytes, and Base64 turns each started group of 3 into 4
    // characters: 11 groups, 44 characters.
    EXPECT_EQ(first.publicKey.size(), 44);
    EXPECT_TRUE(first.xcodeUpdated);
    EXPECT_TRUE(first.websiteUpdated);
    EXPECT_EQ(log.first(), QStringLiteral("Starting 1-Click Auto Setup for Notes..."));
    // Entries 1 to 3 must follow the opening line directly; the later steps are only looked up,
    // because lines of their own stand between them.
    EXPECT_EQ(log.mid(1, 3),
        QStringList({QStringLiteral("[1/3] Generating/Validating Sparkle Ed25519 cryptography keys..."),
            QStringLiteral("Success: Public Key:  ") + first.publicKey,
            QStringLiteral("Success: Private Key: ~/.sparkle/ed25519_priv")}));
    for (const QString &step : {QStringLiteral("[2/3] Configuring Xcode project settings & Info.plist..."),
             QStringLiteral("[3/3] Scaffolding website downloads & appcast.xml..."),
             QStringLiteral("[4/4] Wiring SparkleUpdater.swift helper into Notes...")})
        EXPECT_TRUE(log.contains(step)) << step.toStdString();
    EXPECT_EQ(log.last(), QStringLiteral("1-Click Auto-Setup Complete! Everything is wired up."));
    EXPECT_TRUE(QFileInfo::exists(website + QStringLiteral("/downloads/appcast.xml")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Notes/SparkleUpdater.swift")));

    // Again, silently: the same key, and nothing the first run added is added twice.
    const QByteArray project = readFile(bundle + QStringLiteral("/project.pbxproj"));
    const QByteArray entry = readFile(root + QStringLiteral("/Notes/NotesApp.swift"));
    // An empty logger is allowed, and the steps must run without calling it.
    const AutoSetupResult second = setUp({});
    // Installed copies check updates against the public key they were built with, so a new pair on
    // a second run would cut them off from later releases.
    EXPECT_EQ(second.publicKey, first.publicKey);
    // The feed and its folder exist from the first run, so the website step has nothing left to
    // write.
    EXPECT_FALSE(second.websiteUpdated);
    EXPECT_EQ(readFile(bundle + QStringLiteral("/project.pbxproj")), project);
    EXPECT_EQ(readFile(root + QStringLiteral("/Notes/NotesApp.swift")), entry);
}

TEST_F(Integration, ASetUpWhoseWiringFailsSaysWhichStepFailed)
{
    // The app's source folder is a file: the helper cannot be written there.
    QDir(root + QStringLiteral("/Notes")).removeRecursively();
    writeFile(root + QStringLiteral("/Sources/Notes"), "not a folder");
    // The wiring comes last and its failure is caught: a result is still returned, with what the
    // earlier steps achieved.
    const AutoSetupResult result = awaitTask(integrator.autoSetupAll(bundle, home.filePath(QStringLiteral("site")),
        QStringLiteral("Notes"), kIntegrationFeed, [this](const QString &line) { log.append(line); }));
    EXPECT_TRUE(result.xcodeUpdated);
    EXPECT_FALSE(log.contains(QStringLiteral("1-Click Auto-Setup Complete! Everything is wired up.")));
    // The reason follows the colon and depends on the system, so just the start is compared; the
    // full line is printed if the check fails.
    EXPECT_TRUE(log.last().startsWith(
        QStringLiteral("Warning: 1-Click Auto-Setup finished, but wiring SparkleUpdater.swift into Notes failed: ")))
        << log.last().toStdString();

    // A key file that cannot be read stops the set-up before the project is touched.
    writeFile(home.filePath(QStringLiteral(".sparkle/ed25519_priv")), "\xff\xfe");
    const QByteArray project = readFile(bundle + QStringLiteral("/project.pbxproj"));
    // The first set-up filled the log, and the lines are counted below.
    log.clear();
    EXPECT_THROW(awaitTask(integrator.autoSetupAll(bundle, home.filePath(QStringLiteral("site")),
                     QStringLiteral("Notes"), kIntegrationFeed, [this](const QString &line) { log.append(line); })),
        VellportError);
    EXPECT_EQ(readFile(bundle + QStringLiteral("/project.pbxproj")), project);
    // The opening line and the announcement of the key step. The exception comes before either of
    // the key's success lines.
    EXPECT_EQ(log.size(), 2);
    EXPECT_THROW(awaitTask(integrator.autoSetupAll(bundle, QString(), QStringLiteral("Notes"), kIntegrationFeed)), VellportError);
}

} // namespace
