/*
 * Checks how XcodeProjectInfo finds a project or workspace and fills in its name, schemes,
 * configurations, bundle identifier and team. Apart from the first, each test creates a
 * MacToolsEnvironment, lays out a temporary folder, decides where needed what xcodebuild answers,
 * and then awaits load. The expectations describe two chains of sources. Schemes come from the
 * xcodebuild listing, then from shared scheme files, then from the project's own name. The
 * identifiers come from project.pbxproj and, where that gives no usable value, from the build
 * settings.
 */
#include "AwaitTask.h"
#include "ToolTestSupport.h"
#include "tools/XcodeProjectInfo.h"

#include <gtest/gtest.h>

namespace {

// Wraps the settings in a build configuration named Release, laid out as in a project.pbxproj. The
// settings are pasted in unchanged, so each line must bring its own tabs, semicolon and newline.
QByteArray releaseConfiguration(const QByteArray &settings)
{
    return "\t\tC0 /* Release */ = {\n\t\t\tisa = XCBuildConfiguration;\n\t\t\tbuildSettings = {\n" + settings
        + "\t\t\t};\n\t\t\tname = Release;\n\t\t};\n";
}

TEST(XcodeProjectInfo, LocatesTheWorkspaceBeforeTheProject)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("Both/App.xcodeproj"));
    QDir(folder.path()).mkpath(QStringLiteral("Both/App.xcworkspace"));
    QDir(folder.path()).mkpath(QStringLiteral("OnlyProject/App.xcodeproj"));
    // A directory without either extension, so the search has an entry to pass over instead of an
    // empty folder.
    QDir(folder.path()).mkpath(QStringLiteral("Neither/App"));
    EXPECT_EQ(XcodeProjectInfo::locateProject(folder.filePath(QStringLiteral("Both"))),
        folder.filePath(QStringLiteral("Both/App.xcworkspace")));
    EXPECT_EQ(XcodeProjectInfo::locateProject(folder.filePath(QStringLiteral("OnlyProject"))),
        folder.filePath(QStringLiteral("OnlyProject/App.xcodeproj")));
    EXPECT_EQ(XcodeProjectInfo::locateProject(folder.filePath(QStringLiteral("Neither"))), std::nullopt);
    // Taken as it is, without looking.
    EXPECT_EQ(XcodeProjectInfo::locateProject(QStringLiteral("/nowhere/Some.xcodeproj")), QStringLiteral("/nowhere/Some.xcodeproj"));
    // The extension is compared case-sensitively: this path is not accepted as a project by its
    // name, and a search below it finds nothing.
    EXPECT_EQ(XcodeProjectInfo::locateProject(QStringLiteral("/nowhere/Some.XCODEPROJ")), std::nullopt);

    // Loading needs a project, so here the missing one becomes an error. The message names the
    // last path component only, not the temporary folder's full path.
    const VellportError error = expectVellportError(
        [&] { awaitTask(XcodeProjectInfo::load(folder.filePath(QStringLiteral("Neither")))); });
    EXPECT_EQ(error.code(), 404);
    EXPECT_EQ(error.message(), QStringLiteral("No Xcode project or workspace found at Neither"));
}

TEST(XcodeProjectInfo, ReadsSchemesAndConfigurationsFromTheListing)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    const QString project = folder.filePath(QStringLiteral("app.xcodeproj"));
    writeFile(project + QStringLiteral("/project.pbxproj"),
        releaseConfiguration("\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = \"com.acme.app\";\n\t\t\t\tDEVELOPMENT_TEAM = ABCDE12345;\n"));
    // The listing puts "AppTests" first and the project is called "app". Expecting "App" as the
    // default scheme therefore shows that a scheme matching the project's name, whatever its case,
    // wins over the first one, while the listed order itself is kept.
    tools.setVariable("VELLPORT_XCODEBUILD_LIST",
        R"({"project": {"name": "app", "schemes": ["AppTests", "App"], "configurations": ["Debug", "Release", "Beta"]}})");

    const XcodeProjectInfo info = awaitTask(XcodeProjectInfo::load(folder.path()));
    EXPECT_EQ(info.projectURL, project);
    EXPECT_FALSE(info.isWorkspace);
    EXPECT_EQ(info.name, QStringLiteral("app"));
    EXPECT_EQ(info.schemes, (QStringList {QStringLiteral("AppTests"), QStringLiteral("App")}));
    EXPECT_EQ(info.configurations, (QStringList {QStringLiteral("Debug"), QStringLiteral("Release"), QStringLiteral("Beta")}));
    EXPECT_EQ(info.defaultScheme, QStringLiteral("App"));
    EXPECT_EQ(info.bundleIdentifier, QStringLiteral("com.acme.app"));
    EXPECT_EQ(info.developmentTeam, QStringLiteral("ABCDE12345"));
    // The project file answered both questions: one run only.
    const auto calls = tools.calls();
    // Asserted rather than expected, because the next line reads the first element.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments, (QStringList {QStringLiteral("-project"), project, QStringLiteral("-list"), QStringLiteral("-json")}));
}

// Each row pairs one xcodebuild answer with the values load must settle on. Missing or empty
// configurations become Release and Debug, and a "workspace" key is read like "project" even
// though the path is a project. The list ["A", 3] is dropped as a whole for its one non-string
// entry, so "A" does not survive and the shared scheme Nightly is used. Without a usable listing
// or shared schemes, the project's base name "Tool" is the only scheme.
TEST(XcodeProjectInfo, ListingVariantsAndFallbacks)
{
    const struct
    {
        const char *listing; // null: the stand-in prints no JSON
        bool sharedSchemes;
        QStringList schemes;
        QStringList configurations;
        QString defaultScheme;
    } cases[] = {
        {R"({"project": {"schemes": ["Beta", "Gamma"]}})", false, {QStringLiteral("Beta"), QStringLiteral("Gamma")},
            {QStringLiteral("Release"), QStringLiteral("Debug")}, QStringLiteral("Beta")},
        {R"({"project": {"schemes": ["X"], "configurations": []}})", false, {QStringLiteral("X")},
            {QStringLiteral("Release"), QStringLiteral("Debug")}, QStringLiteral("X")},
        {R"({"workspace": {"schemes": ["W"], "configurations": ["Only"]}})", false, {QStringLiteral("W")},
            {QStringLiteral("Only")}, QStringLiteral("W")},
        {R"({"project": {"schemes": ["A", 3]}})", true, {QStringLiteral("Nightly")},
            {QStringLiteral("Release"), QStringLiteral("Debug")}, QStringLiteral("Nightly")},
        {R"(["not", "an", "object"])", false, {QStringLiteral("Tool")}, {QStringLiteral("Release"), QStringLiteral("Debug")},
            QStringLiteral("Tool")},
        {nullptr, true, {QStringLiteral("Nightly")}, {QStringLiteral("Release"), QStringLiteral("Debug")}, QStringLiteral("Nightly")},
        {nullptr, false, {QStringLiteral("Tool")}, {QStringLiteral("Release"), QStringLiteral("Debug")}, QStringLiteral("Tool")},
    };
    for (const auto &c : cases) {
        MacToolsEnvironment tools;
        QTemporaryDir folder;
        const QString project = folder.filePath(QStringLiteral("Tool.xcodeproj"));
        QDir().mkpath(project);
        // The text file lies beside the scheme to show that only .xcscheme files count; otherwise
        // "notes" would turn up in the expected list.
        if (c.sharedSchemes) {
            writeFile(project + QStringLiteral("/xcshareddata/xcschemes/Nightly.xcscheme"), "<Scheme/>");
            writeFile(project + QStringLiteral("/xcshareddata/xcschemes/notes.txt"), "x");
        }
        if (c.listing)
            tools.setVariable("VELLPORT_XCODEBUILD_LIST", c.listing);
        else
            tools.setFailure(QStringLiteral("xcodebuild"), QStringLiteral("list-garbage"));
        const XcodeProjectInfo info = awaitTask(XcodeProjectInfo::load(project));
        // Names the failing row. The null check is required, since a std::string must not be built
        // from a null pointer.
        const std::string label = c.listing ? c.listing : "no JSON";
        EXPECT_EQ(info.schemes, c.schemes) << label;
        EXPECT_EQ(info.configurations, c.configurations) << label;
        EXPECT_EQ(info.defaultScheme, c.defaultScheme) << label;
    }
}

// A listing that prints valid JSON and then exits with 65 still counts. The build settings run
// fails too and prints nothing, and the project directory holds no project.pbxproj, so both
// identifiers stay empty without load throwing.
TEST(XcodeProjectInfo, ListingExitStatusIsIgnored)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    // "$*" joins the arguments with spaces, so the *-list* pattern picks out the listing run and
    // everything else falls through to the last line.
    overrideTool(tools, folder, QStringLiteral("xcodebuild"),
        "case \"$*\" in *-list*) echo '{\"project\": {\"schemes\": [\"Kept\"]}}'; exit 65;; esac\nexit 65\n");
    const QString project = folder.filePath(QStringLiteral("App.xcodeproj"));
    QDir().mkpath(project);
    const XcodeProjectInfo info = awaitTask(XcodeProjectInfo::load(project));
    EXPECT_EQ(info.schemes, QStringList {QStringLiteral("Kept")});
    EXPECT_EQ(info.bundleIdentifier, std::nullopt);
    EXPECT_EQ(info.developmentTeam, std::nullopt);
}

// A value containing a $(…) reference cannot be used as it stands in the file, so xcodebuild has
// to resolve it. The empty DEVELOPMENT_TEAM in front of the real one must not be taken as the
// answer.
TEST(XcodeProjectInfo, IdentifiersBuiltFromOtherSettingsComeFromTheBuildSettings)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    const QString project = folder.filePath(QStringLiteral("App.xcodeproj"));
    writeFile(project + QStringLiteral("/project.pbxproj"),
        releaseConfiguration("\t\t\t\tBASE_ID = com.acme;\n"
                             "\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = \"$(BASE_ID).app\";\n"
                             "\t\t\t\tDEVELOPMENT_TEAM = \"\";\n"
                             "\t\t\t\tDEVELOPMENT_TEAM = TEAM000001;\n"));
    const XcodeProjectInfo info = awaitTask(XcodeProjectInfo::load(project));
    EXPECT_EQ(info.bundleIdentifier, QStringLiteral("com.acme.app"));
    EXPECT_EQ(info.developmentTeam, QStringLiteral("TEAM000001"));
    const auto calls = tools.calls();
    // Two runs: the listing first, then the build settings, which need the scheme chosen from the
    // first step.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].arguments,
        (QStringList {QStringLiteral("-project"), project, QStringLiteral("-showBuildSettings"), QStringLiteral("-scheme"),
            QStringLiteral("App")}));
}

TEST(XcodeProjectInfo, AProjectFileThatIsNotUtf8IsPassedOverForTheBuildSettings)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    // The script's identifiers differ from those in the project file, so the expectations reveal
    // which source was used.
    overrideTool(tools, folder, QStringLiteral("xcodebuild"),
        "case \"$*\" in *-list*) echo '{\"project\": {\"schemes\": [\"App\"]}}';;\n"
        "*) echo '    PRODUCT_BUNDLE_IDENTIFIER = com.acme.settings'; echo '    DEVELOPMENT_TEAM = SETTINGS01';;\nesac\n");
    const QString project = folder.filePath(QStringLiteral("App.xcodeproj"));
    // The bytes FF and FE never occur in UTF-8. They sit in an unrelated setting, yet the whole
    // file is passed over, including its two readable identifiers.
    writeFile(project + QStringLiteral("/project.pbxproj"),
        releaseConfiguration("\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = com.acme.file;\n\t\t\t\tDEVELOPMENT_TEAM = FILETEAM01;\n"
                             "\t\t\t\tCOMMENT = \"\xff\xfe\";\n"));
    // The trailing slash must not leave the name empty; it is still "App".
    const XcodeProjectInfo info = awaitTask(XcodeProjectInfo::load(project + QLatin1Char('/')));
    EXPECT_EQ(info.name, QStringLiteral("App"));
    EXPECT_EQ(info.bundleIdentifier, QStringLiteral("com.acme.settings"));
    EXPECT_EQ(info.developmentTeam, QStringLiteral("SETTINGS01"));
}

// Cancellation does not make load throw. It returns what the disk alone can tell: the shared
// scheme, the default configurations and the plain team value. The bundle identifier stays empty
// because resolving $(BASE) would need xcodebuild.
TEST(XcodeProjectInfo, ACancelledLoadFallsBackWithoutRunningTools)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    const QString project = folder.filePath(QStringLiteral("App.xcodeproj"));
    writeFile(project + QStringLiteral("/project.pbxproj"),
        releaseConfiguration("\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = \"$(BASE).app\";\n\t\t\t\tDEVELOPMENT_TEAM = FILETEAM01;\n"));
    writeFile(project + QStringLiteral("/xcshareddata/xcschemes/Nightly.xcscheme"), "<Scheme/>");
    CancellationSource source;
    // Cancelled before load starts, so not even the listing may run.
    source.cancel();
    const XcodeProjectInfo info = awaitTask(XcodeProjectInfo::load(project, ProcessRunner(), source.token()));
    EXPECT_EQ(info.schemes, QStringList {QStringLiteral("Nightly")});
    EXPECT_EQ(info.configurations, (QStringList {QStringLiteral("Release"), QStringLiteral("Debug")}));
    EXPECT_EQ(info.defaultScheme, QStringLiteral("Nightly"));
    EXPECT_EQ(info.bundleIdentifier, std::nullopt);
    EXPECT_EQ(info.developmentTeam, QStringLiteral("FILETEAM01"));
    EXPECT_TRUE(tools.calls().isEmpty());
}

TEST(XcodeProjectInfo, WorkspaceWithoutProjectAsksTheBuildSettingsForBoth)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    // The settings run prints an empty team, then "SHORT", then the ten-character "SUITE00001".
    // The first two must be skipped, so neither the first match nor the first non-empty one is
    // good enough.
    overrideTool(tools, folder, QStringLiteral("xcodebuild"),
        "case \"$*\" in *-list*) echo '{\"workspace\": {\"schemes\": [\"Suite\"]}}';;\n"
        "*) echo '    DEVELOPMENT_TEAM = '; echo '    DEVELOPMENT_TEAM = SHORT';\n"
        "   echo '    PRODUCT_BUNDLE_IDENTIFIER = com.acme.suite'; echo '    DEVELOPMENT_TEAM = SUITE00001';;\nesac\n");
    const QString workspace = folder.filePath(QStringLiteral("Suite.xcworkspace"));
    QDir().mkpath(workspace);
    const XcodeProjectInfo info = awaitTask(XcodeProjectInfo::load(workspace));
    EXPECT_TRUE(info.isWorkspace);
    EXPECT_EQ(info.name, QStringLiteral("Suite"));
    EXPECT_EQ(info.bundleIdentifier, QStringLiteral("com.acme.suite"));
    EXPECT_EQ(info.developmentTeam, QStringLiteral("SUITE00001"));
}

} // namespace
