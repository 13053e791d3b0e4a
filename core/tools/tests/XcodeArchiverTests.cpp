#include "AwaitTask.h"
#include "ToolTestSupport.h"
#include "plist/PlistReader.h"
#include "tools/XcodeArchiver.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// signedPaths() requires this exact string in the recorded signing calls, and the team code in
// parentheses is what the first test later expects codesign to report as TeamIdentifier.
const QString kIdentity = QStringLiteral("Developer ID Application: Vellport Test Team (VPTEST1234)");

// A project the xcodebuild stand-in builds, and a private temporary folder for the build folders.
struct ArchiveFixture
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    QString temporary;
    XcodeProjectInfo project;
    LogSink log;

    ArchiveFixture()
    {
        // The temporary folder is a subfolder, so the project and any helper files a test writes
        // lie beside it. That lets a test prove that no build folder was made simply by checking
        // that this folder is empty.
        temporary = folder.filePath(QStringLiteral("tmp"));
        QDir().mkpath(temporary);
        // This has to be set before archive() runs, since the expected layout places the
        // vellport_build_ folder directly below this path.
        tools.setVariable("TMPDIR", temporary.toUtf8());
        project.projectURL = folder.filePath(QStringLiteral("App.xcodeproj"));
        project.name = QStringLiteral("App");
        QDir().mkpath(project.projectURL);
    }

    // Blocks until the archive task ends and returns the path of the exported bundle; a failure
    // comes out as the exception the task threw. The scheme is fixed to App, and an omitted
    // version or build means that no override is requested.
    QString archive(std::optional<QString> identity, std::optional<QString> version = {}, std::optional<qint64> build = {})
    {
        return awaitTask(XcodeArchiver().archive(project, QStringLiteral("App"), identity, version, build, log.callback()));
    }

    // Lists what codesign was asked to sign, in call order, with the bundle path shortened to @.
    // It also checks the six leading arguments of each recorded call, so a recorded codesign call
    // made for another purpose, such as a verification, would fail here; use it before making such
    // calls.
    QStringList signedPaths(const QString &bundle) const
    {
        QStringList paths;
        for (const auto &call : tools.calls(QStringLiteral("codesign"))) {
            EXPECT_EQ(call.arguments.mid(0, 6),
                (QStringList {QStringLiteral("--force"), QStringLiteral("--sign"), kIdentity, QStringLiteral("--options"),
                    QStringLiteral("runtime"), QStringLiteral("--timestamp")}));
            // The path is the last argument. It is copied first because replace() edits in place:
            // a call for the bundle's Contents/MacOS/App becomes @/Contents/MacOS/App, and the
            // bundle itself becomes a plain @.
            paths << QString(call.arguments.last()).replace(bundle, QStringLiteral("@"));
        }
        return paths;
    }
};

// The settings listing still comes from the stand-in; the archive run is the given script.
void replaceArchiveStep(ArchiveFixture &fixture, const QByteArray &script)
{
    overrideTool(fixture.tools, fixture.folder, QStringLiteral("xcodebuild"),
        "case \"$*\" in *-showBuildSettings*) exec " + MacToolsEnvironment::toolsDirectory().toUtf8()
            + "/xcodebuild \"$@\";; esac\n" + script);
}

// Follows one successful run from the settings check to the signed bundle. The steps are checked
// through their traces: the tool arguments, the files in the export, the signing order and the
// log.
TEST(XcodeArchiver, ArchivesExportsAndSignsInsideOut)
{
    ArchiveFixture fixture;
    // The list mixes code at several depths with two plain resources. The text file and the image
    // must be absent from the signing list further down, while the service inside the framework
    // must be signed before the framework that holds it.
    fixture.tools.setVariable("VELLPORT_XCODEBUILD_NESTED",
        "Frameworks/Kit.framework,Frameworks/Kit.framework/Versions/B/XPCServices/Agent.xpc,"
        "Library/LoginItems/Helper.app,Frameworks/libz.dylib,Resources/readme.txt,Resources/icon.png");
    const QString exported = fixture.archive(kIdentity, QStringLiteral("2.1"), 42);

    // The pattern pins a fresh folder name made of an uppercase UUID in groups of 8, 4, 4, 4 and
    // 12 hex digits. The temporary path is escaped so that a dot or plus sign in it matches
    // literally.
    static const QRegularExpression layout(QStringLiteral(
        "^%1/vellport_build_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}/ExportedApp/App\\.app$")
            .arg(QRegularExpression::escape(fixture.temporary)));
    EXPECT_TRUE(layout.match(exported).hasMatch()) << exported.toStdString();
    // Each path() call drops one component: from ExportedApp/App.app to ExportedApp, and from
    // there to the build folder. The expected archive path below is built from it.
    const QString buildFolder = QFileInfo(QFileInfo(exported).path()).path();

    const auto builds = fixture.tools.calls(QStringLiteral("xcodebuild"));
    // Has to be an assertion that stops the test, because the lines after it index both entries.
    ASSERT_EQ(builds.size(), 2);
    EXPECT_TRUE(builds[0].arguments.contains(QStringLiteral("-showBuildSettings")));
    // Compares the complete argument list, so an extra or reordered argument fails. Each override
    // is passed twice, as a build setting and in its INFOPLIST_KEY_ form: build 42 gives
    // CURRENT_PROJECT_VERSION=42 and INFOPLIST_KEY_CFBundleVersion=42, both after the archive
    // action.
    EXPECT_EQ(builds[1].arguments,
        (QStringList {QStringLiteral("-project"), fixture.project.projectURL, QStringLiteral("-scheme"), QStringLiteral("App"),
            QStringLiteral("-configuration"), QStringLiteral("Release"), QStringLiteral("-archivePath"),
            buildFolder + QStringLiteral("/App.xcarchive"), QStringLiteral("archive"), QStringLiteral("MARKETING_VERSION=2.1"),
            QStringLiteral("INFOPLIST_KEY_CFBundleShortVersionString=2.1"), QStringLiteral("CURRENT_PROJECT_VERSION=42"),
            QStringLiteral("INFOPLIST_KEY_CFBundleVersion=42")}));

    // Reads the exported copy rather than the archive, so the version values must have survived
    // both the build and the extraction.
    const PlistReadResult info = PlistReader::readFile(exported + QStringLiteral("/Contents/Info.plist"));
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.value.dictionary().value(QStringLiteral("CFBundleShortVersionString")).toString(), QStringLiteral("2.1"));
    EXPECT_EQ(info.value.dictionary().value(QStringLiteral("CFBundleVersion")).toString(), QStringLiteral("42"));
    // Versions/Current must still be a link after the export. A copy that followed links would
    // leave a real folder here and break the framework's layout.
    EXPECT_TRUE(QFileInfo(exported + QStringLiteral("/Contents/Frameworks/Kit.framework/Versions/Current")).isSymLink());

    // Deeper paths come first, because an outer signature seals the code inside it and signing an
    // inner item afterwards would invalidate that seal. Counted below Contents, the Agent
    // executable has nine components, Helper and Agent.xpc six, Kit five, Versions/B four and
    // Helper.app three. The next three have two each and go from the greater path to the smaller:
    // MacOS/App, Frameworks/libz.dylib, Frameworks/Kit.framework. The bundle itself closes the
    // list.
    EXPECT_EQ(fixture.signedPaths(exported),
        (QStringList {
            QStringLiteral("@/Contents/Frameworks/Kit.framework/Versions/B/XPCServices/Agent.xpc/Contents/MacOS/Agent"),
            QStringLiteral("@/Contents/Library/LoginItems/Helper.app/Contents/MacOS/Helper"),
            QStringLiteral("@/Contents/Frameworks/Kit.framework/Versions/B/XPCServices/Agent.xpc"),
            QStringLiteral("@/Contents/Frameworks/Kit.framework/Versions/B/Kit"),
            QStringLiteral("@/Contents/Frameworks/Kit.framework/Versions/B"),
            QStringLiteral("@/Contents/Library/LoginItems/Helper.app"),
            QStringLiteral("@/Contents/MacOS/App"),
            QStringLiteral("@/Contents/Frameworks/libz.dylib"),
            QStringLiteral("@/Contents/Frameworks/Kit.framework"),
            QStringLiteral("@"),
        }));

    // The whole log is compared, so an unexpected warning or a repeated milestone fails the test.
    // The lines from dependency resolution to target signing are derived from the build tool's
    // output; the others mark the archiver's own steps.
    EXPECT_EQ(fixture.log.lines(),
        (QStringList {QStringLiteral("   Checking Release Info.plist paths..."),
            QStringLiteral("   Success: Release Info.plist paths verified"),
            QStringLiteral("   Compiling & Archiving App with Xcode..."),
            QStringLiteral("   Resolving Swift Package dependencies..."), QStringLiteral("   Building target 'App'..."),
            QStringLiteral("   Compiling Swift sources for 'App'..."), QStringLiteral("   Linking target 'App'..."),
            QStringLiteral("   Signing target 'App'..."), QStringLiteral("   Success: Xcode archive created successfully"),
            QStringLiteral("   Extracting application bundle..."),
            QStringLiteral("   Signing application bundle with ") + kIdentity + QStringLiteral("..."),
            QStringLiteral("   Success: Code signature applied successfully")}));

    // The real verifier agrees: every nested item carries the new signature and the seal holds.
    const ProcessResult verify = awaitTask(ProcessRunner().run(QStringLiteral("codesign"),
        {QStringLiteral("--verify"), QStringLiteral("--deep"), QStringLiteral("--strict"), exported}));
    EXPECT_EQ(verify.exitCode, 0) << verify.errorOutput.toStdString();
    // The display mode of codesign writes its details to standard error, which is why errorOutput
    // is searched below. The newlines around the team entry make the match cover a whole line, not
    // a part of a longer value.
    const ProcessResult describe
        = awaitTask(ProcessRunner().run(QStringLiteral("codesign"), {QStringLiteral("-dvvv"), exported}));
    EXPECT_TRUE(describe.errorOutput.contains(QStringLiteral("\nTeamIdentifier=VPTEST1234\n")));
}

// An absent identity and a present but empty one must behave alike: the bundle is extracted and
// codesign is not called. The same run covers workspaces and an empty version string.
TEST(XcodeArchiver, WithoutIdentityTheBundleIsExportedAsBuilt)
{
    ArchiveFixture fixture;
    // The folder on disk, the stored path and the workspace flag have to change together, as the
    // build is expected to receive -workspace followed by this very path.
    QDir().rename(fixture.project.projectURL, fixture.folder.filePath(QStringLiteral("App.xcworkspace")));
    fixture.project.projectURL = fixture.folder.filePath(QStringLiteral("App.xcworkspace"));
    fixture.project.isWorkspace = true;
    for (const std::optional<QString> &identity : {std::optional<QString>(), std::optional<QString>(QString())}) {
        // Both rounds share one fixture, so the calls are cleared to keep the first round out of
        // the second round's checks. The log keeps growing, which is why only its last line is
        // compared.
        fixture.tools.clearCalls();
        const QString exported = fixture.archive(identity, QString());
        EXPECT_TRUE(fixture.tools.calls(QStringLiteral("codesign")).isEmpty());
        EXPECT_EQ(fixture.log.lines().last(), QStringLiteral("   Success: Extracted App.app"));
        const QStringList arguments = fixture.tools.calls(QStringLiteral("xcodebuild")).last().arguments;
        EXPECT_EQ(arguments.mid(0, 2), (QStringList {QStringLiteral("-workspace"), fixture.project.projectURL}));
        // Overrides follow the archive action when there are some, so finding archive in last
        // place shows that neither the empty version nor the missing build number produced one.
        EXPECT_EQ(arguments.last(), QStringLiteral("archive"));
    }
}

// A failed build must give code 500, a short summary and the path of a log file that can still be
// read after the call has thrown.
TEST(XcodeArchiver, FailedBuildsAreSummarisedWithTheBuildLog)
{
    // The first row has compiler errors to quote, which are listed one per line below the heading.
    // The second has none, so the message falls back to a sentence that points to the build log.
    const struct
    {
        const char *mode;
        QString message;
    } cases[] = {
        {"compile-error", QStringLiteral("Xcode archive failed:\n@/App/ContentView.swift:12:9: error: cannot find 'updater' in scope\n"
                                         "@/App/ContentView.swift:30:5: error: missing return in closure expected to return 'some View'")},
        {"no-archive", QStringLiteral("Xcode archive failed. Open the build log for diagnostic details.")},
    };
    for (const auto &c : cases) {
        ArchiveFixture fixture;
        fixture.tools.setFailure(QStringLiteral("xcodebuild"), QString::fromLatin1(c.mode));
        const VellportError error = expectVellportError([&] { fixture.archive(kIdentity); });
        EXPECT_EQ(error.code(), 500);
        // The folder differs in each round, so its path is replaced with @ before comparing. The
        // replacement works on a copy, because the unchanged message is needed below to open the
        // log file.
        const QString message = QString(error.message()).replace(fixture.folder.path(), QStringLiteral("@"));
        const qsizetype logAt = message.indexOf(QStringLiteral("\nFull build log: "));
        // indexOf() gives -1 when the log line is missing and 0 when no summary stands before it.
        // Both must stop the test here, since left(logAt) would otherwise compare the wrong text.
        ASSERT_GT(logAt, 0) << message.toStdString();
        EXPECT_EQ(message.left(logAt), c.message);
        // The label "Full build log: " is 16 characters long, so skipping 16 from its start leaves
        // the bare path, which runs to the end of the message.
        const QString logPath = error.message().mid(error.message().indexOf(QStringLiteral("Full build log: ")) + 16);
        EXPECT_TRUE(logPath.endsWith(QStringLiteral("/xcodebuild-error.log")));
        // The marker comes from the build tool's own output, so the file must hold that output and
        // not just the summary shown to the user.
        EXPECT_TRUE(readFile(logPath).contains("** ARCHIVE"));
        EXPECT_TRUE(fixture.tools.calls(QStringLiteral("codesign")).isEmpty());
    }

    // Compiler errors also reach the log as they happen, each time they occur.
    ArchiveFixture fixture;
    fixture.tools.setFailure(QStringLiteral("xcodebuild"), QStringLiteral("compile-error"));
    EXPECT_THROW(fixture.archive(kIdentity), VellportError);
    // The summary for this same failure mode lists two errors, but the live log must hold three
    // error lines. Repeats are folded in the message and kept in the log.
    EXPECT_EQ(fixture.log.lines().filter(QStringLiteral("   Error: ")).size(), 3);
}

TEST(XcodeArchiver, CommandLineToolsDuringTheArchiveGetTheirOwnSentence)
{
    ArchiveFixture fixture;
    replaceArchiveStep(fixture,
        "echo \"xcode-select: error: tool 'xcodebuild' requires Xcode, but active developer directory "
              "'/Library/Developer/CommandLineTools' is a command line tools instance\" >&2; exit 1\n");
    const VellportError error = expectVellportError([&] { fixture.archive(kIdentity); });
    EXPECT_EQ(error.code(), 500);
    // Compares the beginning only, because the path after the log label changes with each run.
    EXPECT_TRUE(error.message().startsWith(
        QStringLiteral("Active developer directory is set to Command Line Tools instead of Xcode.app. Run in Terminal: "
                       "sudo xcode-select -s /Applications/Xcode.app/Contents/Developer (or select Xcode in Xcode "
                       "Settings \u2794 Locations).\nFull build log: ")));
}

TEST(XcodeArchiver, MissingAppAndFailedSettingsCheck)
{
    {
        ArchiveFixture fixture;
        // The build succeeds in this mode but the archive holds no app, so the failure appears at
        // extraction with code 404 instead of 500.
        fixture.tools.setFailure(QStringLiteral("xcodebuild"), QStringLiteral("no-app"));
        const VellportError error = expectVellportError([&] { fixture.archive(kIdentity); });
        EXPECT_EQ(error.code(), 404);
        // A UUID is 32 hex digits and 4 hyphens, hence 36 characters. The closing anchor also
        // shows that no build log line is appended to this error.
        static const QRegularExpression message(QStringLiteral(
            "^Could not find built \\.app in archive at .*/vellport_build_[-0-9A-F]{36}/App\\.xcarchive/Products/Applications$"));
        EXPECT_TRUE(message.match(error.message()).hasMatch()) << error.message().toStdString();
    }
    {
        ArchiveFixture fixture;
        writeFile(fixture.folder.filePath(QStringLiteral("targets.json")),
            R"([{"target": "App", "buildSettings": {"WRAPPER_EXTENSION": "app", "GENERATE_INFOPLIST_FILE": "NO"}}])");
        fixture.tools.setVariable("VELLPORT_XCODEBUILD_TARGETS", fixture.folder.filePath(QStringLiteral("targets.json")).toUtf8());
        const VellportError error = expectVellportError([&] { fixture.archive(kIdentity); });
        EXPECT_EQ(error.code(), 400);
        EXPECT_EQ(error.message(),
            QStringLiteral("Release target 'App' has no Info.plist. Set INFOPLIST_FILE or enable GENERATE_INFOPLIST_FILE in Xcode, then retry."));
        // The single call is the settings listing, so the archive step was not started after the
        // refusal.
        EXPECT_EQ(fixture.tools.calls(QStringLiteral("xcodebuild")).size(), 1);
        EXPECT_EQ(fixture.log.lines(), QStringList {QStringLiteral("   Checking Release Info.plist paths...")});
        EXPECT_TRUE(QDir(fixture.temporary).isEmpty()) << "no build folder before the check passed";
    }
}

// Cancellation is tested at two points: before anything has happened, and between the extraction
// and the first codesign call.
TEST(XcodeArchiver, ACancelledCallerStopsBeforeTheBuildAndBeforeSigning)
{
    {
        ArchiveFixture fixture;
        CancellationSource source;
        source.cancel();
        // Calls the archiver directly because the fixture's archive() has no parameter for a
        // cancellation token.
        EXPECT_THROW(awaitTask(XcodeArchiver().archive(fixture.project, QStringLiteral("App"), kIdentity, {}, {},
                         fixture.log.callback(), source.token())),
            CancellationError);
        // A token that is already cancelled must stop the run before the settings listing, so no
        // tool has been called and no build folder exists.
        EXPECT_TRUE(fixture.tools.calls().isEmpty());
        EXPECT_TRUE(QDir(fixture.temporary).isEmpty());
    }
    {
        // Cancelled once the bundle is out of the archive: nothing is signed.
        ArchiveFixture fixture;
        CancellationSource source;
        const auto log = fixture.log.callback();
        // Passes each line on to the normal log first, so the log can still be checked, and
        // cancels from inside the callback when signing is announced. The archiver has to look at
        // the token again after logging that line and before it starts codesign.
        auto cancelOnSigning = [&](const QString &line) {
            log(line);
            if (line.startsWith(QLatin1String("   Signing application bundle")))
                source.cancel();
        };
        EXPECT_THROW(awaitTask(XcodeArchiver().archive(
                         fixture.project, QStringLiteral("App"), kIdentity, {}, {}, cancelOnSigning, source.token())),
            CancellationError);
        EXPECT_TRUE(fixture.tools.calls(QStringLiteral("codesign")).isEmpty());
        // A stopped run must not end with a line about the signature, whether it reports success
        // or warnings.
        EXPECT_FALSE(fixture.log.lines().last().contains(QLatin1String("Code signature")));
    }
}

// A codesign failure does not throw: archive() still returns the exported path, and the refusals
// appear as warnings with a final count in place of the success line.
TEST(XcodeArchiver, EverySigningRefusalIsAWarningNeverASuccess)
{
    // The rows differ in what codesign says when it refuses: an error line, a plain note, or
    // nothing. In the silent case the warning is made up from the exit status and the path, so the
    // user still learns which item failed.
    const struct
    {
        const char *mode;
        QString firstNote; // of libA, signed after libB
    } cases[] = {
        {"sign-error", QStringLiteral("   Warning: Codesign note: @/Contents/Frameworks/libA.dylib: error: The specified item could not be found in the keychain.")},
        {"sign-note", QStringLiteral("   Warning: Codesign note: @/Contents/Frameworks/libA.dylib: resource fork, Finder information, or similar detritus not allowed")},
        {"sign-silent", QStringLiteral("   Warning: Codesign note: codesign exited with status 1 for @/Contents/Frameworks/libA.dylib")},
    };
    for (const auto &c : cases) {
        ArchiveFixture fixture;
        fixture.tools.setVariable("VELLPORT_XCODEBUILD_NESTED", "Frameworks/libA.dylib,Frameworks/libB.dylib");
        // The pattern fits both libraries but not the main executable or the bundle itself, which
        // gives exactly two refusals and lets the remaining items be signed.
        fixture.tools.setVariable("VELLPORT_CODESIGN_FAIL_MATCH", "/Frameworks/lib");
        fixture.tools.setFailure(QStringLiteral("codesign"), QString::fromLatin1(c.mode));
        const QString exported = fixture.archive(kIdentity);
        QStringList lines = fixture.log.lines();
        for (QString &line : lines)
            line.replace(exported, QStringLiteral("@"));
        EXPECT_EQ(lines.filter(QStringLiteral("Codesign note")).size(), 2) << c.mode;
        // Equal depth: the greater path first.
        EXPECT_EQ(lines.filter(QStringLiteral("Codesign note")).first(),
            QString(c.firstNote).replace(QStringLiteral("libA"), QStringLiteral("libB")));
        EXPECT_EQ(lines.filter(QStringLiteral("Codesign note")).last(), c.firstNote);
        EXPECT_EQ(lines.last(), QStringLiteral("   Warning: Code signature applied with 2 warning(s) \u2014 check logs above"));
        EXPECT_FALSE(lines.contains(QStringLiteral("   Success: Code signature applied successfully")));
        // The bundle comes last in the signing order, so finding it at the end shows that the two
        // refusals did not cut the loop short.
        EXPECT_EQ(fixture.signedPaths(exported).last(), QStringLiteral("@")) << "the rest is still signed";
    }
}

// A milestone is logged when it differs from the previous one. Kit, Kit, App, Kit gives Kit, App,
// Kit: the second line is dropped, but the fourth returns because App came between. The bare BUILD
// TARGET line has no name and gives nothing, while the two identical errors are both kept.
TEST(XcodeArchiver, MilestonesAreLoggedOnChangeAndErrorsEveryTime)
{
    ArchiveFixture fixture;
    // Inside the single-quoted shell text, each '\'' closes the quote, adds a literal quote and
    // opens it again, so the tool prints (in target 'App' from project 'App'). Exit status 65
    // makes the archive fail afterwards.
    replaceArchiveStep(fixture,
        "echo '=== BUILD TARGET Kit OF PROJECT App WITH CONFIGURATION Release ==='\n"
              "echo '=== BUILD TARGET Kit OF PROJECT App WITH CONFIGURATION Release ==='\n"
              "echo '=== BUILD TARGET App OF PROJECT App WITH CONFIGURATION Release ==='\n"
              "echo '=== BUILD TARGET Kit OF PROJECT App WITH CONFIGURATION Release ==='\n"
              "echo '=== BUILD TARGET'\n"
              "echo 'CodeSign /x/App.app (in target '\\''App'\\'' from project '\\''App'\\'')'\n"
              "echo '/s/a.swift:1:1: error: bad'; echo '/s/a.swift:1:1: error: bad'\n"
              "exit 65\n");
    EXPECT_THROW(fixture.archive(kIdentity), VellportError);
    // Skips the first three lines, which are the two from the settings check and the one
    // announcing the archive.
    EXPECT_EQ(fixture.log.lines().mid(3),
        (QStringList {QStringLiteral("   Building target 'Kit'..."), QStringLiteral("   Building target 'App'..."),
            QStringLiteral("   Building target 'Kit'..."), QStringLiteral("   Signing target 'App'..."),
            QStringLiteral("   Error: /s/a.swift:1:1: error: bad"), QStringLiteral("   Error: /s/a.swift:1:1: error: bad")}));
}

TEST(XcodeArchiver, OutputLinesAndSigningOrder)
{
    using Kind = XcodeArchiver::OutputLine::Kind;
    // The rows fix which rule wins. A Swift compile line that also contains an error counts as an
    // error and is quoted whole; a compile line without a target gives nothing, yet an empty
    // target name in quotes is still a milestone. A line that gives nothing must also have empty
    // text.
    const struct
    {
        QString line;
        Kind kind;
        QString text;
    } cases[] = {
        {QStringLiteral("Resolve Package Graph"), Kind::milestone, QStringLiteral("   Resolving Swift Package dependencies...")},
        {QStringLiteral("=== BUILD TARGET App OF PROJECT"), Kind::milestone, QStringLiteral("   Building target 'App'...")},
        {QStringLiteral("=== BUILD TARGET"), Kind::none, QString()},
        {QStringLiteral("SwiftCompile normal arm64 Compiling\\ A.swift (in target 'Kit' from project 'App') error: no"),
            Kind::error, QStringLiteral("   Error: SwiftCompile normal arm64 Compiling\\ A.swift (in target 'Kit' from project 'App') error: no")},
        {QStringLiteral("CompileSwift normal arm64 (in target 'Kit' from project 'App')"), Kind::milestone,
            QStringLiteral("   Compiling Swift sources for 'Kit'...")},
        {QStringLiteral("CompileSwiftSources normal arm64 without a target"), Kind::none, QString()},
        {QStringLiteral("Ld /b/App normal (in target 'App' from project 'App')"), Kind::milestone, QStringLiteral("   Linking target 'App'...")},
        {QStringLiteral("Linking (in target '')"), Kind::milestone, QStringLiteral("   Linking target ''...")},
        {QStringLiteral("fatal error: too many errors"), Kind::error, QStringLiteral("   Error: fatal error: too many errors")},
        {QStringLiteral("note: fine"), Kind::none, QString()},
    };
    for (const auto &c : cases) {
        const auto result = XcodeArchiver::classifyOutputLine(c.line);
        EXPECT_EQ(result.kind, c.kind) << c.line.toStdString();
        EXPECT_EQ(result.text, c.text);
    }

    QTemporaryDir folder;
    writeFile(folder.filePath(QStringLiteral("a/b/file")), "x");
    QDir().mkpath(folder.filePath(QStringLiteral("a/b/dir")));
    // The file lies one level deeper than its folder, so it is signed first. The next two checks
    // compare entries of equal depth both ways round, since an order used for sorting must not
    // answer yes in both directions.
    EXPECT_TRUE(XcodeArchiver::signingOrder(folder.filePath(QStringLiteral("a/b/file")), folder.filePath(QStringLiteral("a/b"))));
    EXPECT_TRUE(XcodeArchiver::signingOrder(folder.filePath(QStringLiteral("a/b/file")), folder.filePath(QStringLiteral("a/b/dir"))));
    EXPECT_FALSE(XcodeArchiver::signingOrder(folder.filePath(QStringLiteral("a/b/dir")), folder.filePath(QStringLiteral("a/b/file"))));
    // Neither path exists, so the greater path going first is settled here by the names alone.
    EXPECT_TRUE(XcodeArchiver::signingOrder(QStringLiteral("/n/z"), QStringLiteral("/n/a")));

    // Four leading bytes are needed and enough: the first row has a fifth byte and is accepted,
    // while the row with only three of the same bytes is refused. The second and third rows hold
    // the same four bytes in opposite order, and both must be recognised.
    const struct
    {
        QByteArray bytes;
        bool machO;
    } files[] = {{QByteArray::fromHex("cffaedfe07"), true}, {QByteArray::fromHex("cafebabe"), true},
        {QByteArray::fromHex("bebafeca"), true}, {QByteArray::fromHex("feedface"), true}, {QByteArray::fromHex("cffaed"), false},
        {"#!/bin/sh\n", false}};
    for (const auto &f : files) {
        writeFile(folder.filePath(QStringLiteral("m")), f.bytes);
        EXPECT_EQ(XcodeArchiver::isMachOFile(folder.filePath(QStringLiteral("m"))), f.machO) << f.bytes.toHex().toStdString();
    }
    // A file that cannot be opened counts as not being Mach-O and raises no error.
    EXPECT_FALSE(XcodeArchiver::isMachOFile(folder.filePath(QStringLiteral("absent"))));
}

} // namespace
