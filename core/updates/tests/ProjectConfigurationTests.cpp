/*
 * Runs the Sparkle set-up of an app and of its website on files in a temporary folder, then
 * compares what is left on disk with what is expected. The fixture lays down a sample project,
 * runs the configurator to its end and collects its log lines; the helpers then read the project
 * and the property lists back from disk. Spec and manifest edits and the website scaffold are
 * called directly, without the fixture. Several tests run the same step twice, because a repeated
 * run must leave finished files as they are.
 */
#include "AwaitTask.h"
#include "MacToolsEnvironment.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "foundation/VellportError.h"
#include "pbxproj/XcodeProject.h"
#include "plist/PlistReader.h"
#include "plist/PlistWriter.h"
#include "updates/SparklePackageReference.h"
#include "updates/UpdateTemplates.h"
#include "updates/XcodeProjectConfigurator.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Expected back unchanged in two places: under SUFeedURL in a property list and as the channel
// link of a newly created feed.
const QString kConfigurationFeed = QStringLiteral("https://notes.example.org/downloads/appcast.xml");
// The tests only compare this text with what ends up under SUPublicEDKey; nothing here signs or
// verifies with it.
const QString kConfigurationKey = QStringLiteral("Zm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFyMTI=");

// Returns the bytes of a sample project kept in the source tree. Tests write them into their own
// temporary folder, so the configurator edits a copy and the sample stays the same for the next
// test.
QByteArray testProject(const QString &name)
{
    return readFile(TestPaths::source(QStringLiteral("platform/pbxproj/tests/data")) + QLatin1Char('/') + name);
}

// Holds a single key that has nothing to do with updates, so a test can check that it survives
// next to the added keys.
QByteArray infoPlist(const QString &name)
{
    PlistDictionary dictionary;
    dictionary.insert(QStringLiteral("CFBundleName"), PlistValue(name));
    return PlistWriter::toXml(PlistValue(dictionary)).bytes;
}

// A missing file, a parse error and a root that is no dictionary all give an empty dictionary.
// Looking up a key then gives a default PlistValue, so a check for an absent key also passes when
// the file itself is absent.
PlistDictionary readPlist(const QString &path)
{
    const PlistReadResult read = PlistReader::readFile(path);
    return read.ok() && read.value.isDictionary() ? read.value.dictionary() : PlistDictionary();
}

// Turns a failed open into an exception carrying the reader's message, which googletest reports as
// a failure of the running test. Callers can therefore use the result without checking it. The
// project reflects the file at this moment, so open it again after each configuring run.
XcodeProject openProject(const QString &bundle)
{
    QString error;
    std::optional<XcodeProject> project = XcodeProject::open(bundle, &error);
    if (!project)
        throw std::runtime_error(error.toStdString());
    return std::move(*project);
}

// Throws for an unknown name, so a missing target ends the test with that name in the message
// instead of giving an empty target to the checks.
XcodeNativeTarget target(const XcodeProject &project, const QString &name)
{
    for (const XcodeNativeTarget &candidate : project.nativeTargets()) {
        if (candidate.name == name)
            return candidate;
    }
    throw std::runtime_error("no target " + name.toStdString());
}

// Resolves each dependency id to its productName, in the order the target lists them. A target
// without the list and one with an empty list both give an empty result; a test that has to tell
// them apart compares the optional itself.
QStringList productsOf(const XcodeProject &project, const XcodeNativeTarget &target)
{
    QStringList products;
    for (const QString &dependency : target.packageProductDependencies.value_or(QStringList()))
        products.append(project.string(dependency, QStringLiteral("productName")));
    return products;
}

// Gives one entry per build configuration, with "-" where the configuration does not set
// INFOPLIST_FILE. A target with two configurations and no setting thus gives "-", "-". The target
// must have a configuration list, since the optional is dereferenced unchecked.
QStringList infoPlistSettings(const XcodeProject &project, const XcodeNativeTarget &target)
{
    QStringList values;
    for (const QString &configuration : project.buildConfigurations(*target.buildConfigurationList))
        values.append(
            project.buildSetting(configuration, QStringLiteral("INFOPLIST_FILE")).value_or(QStringLiteral("-")));
    return values;
}

class Configuration : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    // Records tool calls with their arguments and working directory, which the spec test reads
    // back for xcodegen. That test deletes the bundle beforehand and opens it afterwards, so a
    // project file has to come out of the recorded run.
    MacToolsEnvironment tools;
    XcodeProjectConfigurator configurator;
    // These initializers run in declaration order: root is built from temp, and bundle from root.
    // Moving either above the member it reads would use that member before it is constructed.
    QString root = temp.filePath(QStringLiteral("Notes"));
    QString bundle = root + QStringLiteral("/Notes.xcodeproj");
    QStringList log;

    // Gives each test a project but no Info.plist, because where the property list lies, or that
    // there is none, is what the tests vary. Tests that need another project replace or remove
    // this one first.
    void SetUp() override
    {
        writeFile(bundle + QStringLiteral("/project.pbxproj"), testProject(QStringLiteral("app-with-tests.pbxproj")));
    }
    // Runs the coroutine to its end and returns its result; exceptions from it reach the caller,
    // which the failure tests rely on. The log is cleared first, so it holds the lines of the
    // latest run alone. The result does not tell whether anything changed: a second run that
    // leaves every file as it was still gives true.
    bool configure(const QString &project)
    {
        log.clear();
        return awaitTask(
            configurator.configureProject(project, kConfigurationFeed, kConfigurationKey, [this](const QString &line) { log.append(line); }));
    }
};

TEST_F(Configuration, InfoPlistKeysTheProjectFileAndASecondRunThatChangesNothing)
{
    writeFile(root + QStringLiteral("/Notes/Info.plist"), infoPlist(QStringLiteral("Notes")));
    // A property list inside the project bundle has to be gone after the run. It must not be taken
    // for the app's own either: the expected log names Notes/Info.plist alone.
    writeFile(bundle + QStringLiteral("/Info.plist"), "stray");
    EXPECT_TRUE(configure(bundle));
    EXPECT_FALSE(QFileInfo::exists(bundle + QStringLiteral("/Info.plist")));

    const PlistDictionary keys = readPlist(root + QStringLiteral("/Notes/Info.plist"));
    EXPECT_EQ(keys.value(QStringLiteral("CFBundleName")), PlistValue(QStringLiteral("Notes")));
    EXPECT_EQ(keys.value(QStringLiteral("SUFeedURL")), PlistValue(kConfigurationFeed));
    EXPECT_EQ(keys.value(QStringLiteral("SUPublicEDKey")), PlistValue(kConfigurationKey));
    EXPECT_EQ(keys.value(QStringLiteral("SUEnableAutomaticChecks")), PlistValue(true));
    // Compares the whole list, so an extra line or another order fails as well. The property lists
    // come before the project file.
    EXPECT_EQ(log,
        QStringList({QStringLiteral("Injecting Sparkle keys into existing Info.plist files..."),
            QStringLiteral("Success: Updated Notes/Info.plist"),
            QStringLiteral(
                "Success: Configured INFOPLIST_FILE = Notes/Info.plist and Sparkle dependency in Notes.xcodeproj")}));

    const XcodeProject project = openProject(bundle);
    const XcodeNativeTarget notes = target(project, QStringLiteral("Notes"));
    // Both build configurations must name the file, with a path relative to the folder that holds
    // the project.
    EXPECT_EQ(infoPlistSettings(project, notes),
        QStringList({QStringLiteral("Notes/Info.plist"), QStringLiteral("Notes/Info.plist")}));
    EXPECT_EQ(productsOf(project, notes), QStringList {QStringLiteral("Sparkle")});
    const QString resources = *project.buildPhase(notes.id, QStringLiteral("PBXResourcesBuildPhase"));
    EXPECT_EQ(project.list(resources, QStringLiteral("files"))->size(), 1);
    // Linking a package product takes a chain of objects: the frameworks phase lists a build file,
    // and the productRef of that build file must be the very id in the target's
    // packageProductDependencies. Comparing ids catches a product that is listed on the target but
    // not linked, or the other way round.
    const QString frameworks = *project.buildPhase(notes.id, QStringLiteral("PBXFrameworksBuildPhase"));
    const QStringList linked = *project.list(frameworks, QStringLiteral("files"));
    ASSERT_EQ(linked.size(), 1);
    EXPECT_EQ(project.string(linked[0], QStringLiteral("productRef")), notes.packageProductDependencies->first());
    ASSERT_EQ(project.packageReferences().size(), 1);
    EXPECT_EQ(project.string(project.packageReferences()[0], QStringLiteral("repositoryURL")),
        SparklePackageReference::repositoryGitURL);
    // The test target is no app target and stays as it was.
    const XcodeNativeTarget tests = target(project, QStringLiteral("NotesTests"));
    EXPECT_EQ(infoPlistSettings(project, tests), QStringList({QStringLiteral("-"), QStringLiteral("-")}));
    // Compared with nullopt rather than through productsOf, which would also accept an empty list
    // newly added to the test target.
    EXPECT_EQ(tests.packageProductDependencies, std::nullopt);

    // The project file must keep its exact bytes in the second run. The log then has two lines
    // instead of three: the property list is reported as updated again, while the line about the
    // project file is left out.
    const QByteArray written = readFile(bundle + QStringLiteral("/project.pbxproj"));
    EXPECT_TRUE(configure(bundle));
    EXPECT_EQ(readFile(bundle + QStringLiteral("/project.pbxproj")), written);
    EXPECT_EQ(log,
        QStringList({QStringLiteral("Injecting Sparkle keys into existing Info.plist files..."),
            QStringLiteral("Success: Updated Notes/Info.plist")}));
}

TEST_F(Configuration, WithoutAnInfoPlistOneIsCreated)
{
    // Info.plists where the walk never looks do not count.
    for (const char *skipped :
        {"build/Info.plist", "Pods/X/Info.plist", ".hidden/Info.plist", "Helper.app/Contents/Info.plist"})
        writeFile(root + QLatin1Char('/') + QLatin1String(skipped), infoPlist(QStringLiteral("Other")));
    EXPECT_TRUE(configure(bundle));
    // Creating has its own wording, "Writing" and "Created", where the run with an existing
    // property list says "Injecting" and "Updated". With no folder named Notes yet, the file lands
    // next to the project.
    EXPECT_EQ(log.mid(0, 2),
        QStringList({QStringLiteral("Writing Sparkle configuration to Info.plist..."),
            QStringLiteral("Success: Created Info.plist")}));
    const PlistReadResult created = PlistReader::readFile(root + QStringLiteral("/Info.plist"));
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(created.format, PlistFormat::Xml);
    // The new file holds the three update keys and nothing else, in this order.
    EXPECT_EQ(created.value.dictionary().keys(),
        QStringList(
            {QStringLiteral("SUFeedURL"), QStringLiteral("SUPublicEDKey"), QStringLiteral("SUEnableAutomaticChecks")}));
    EXPECT_EQ(created.value.dictionary().value(QStringLiteral("SUEnableAutomaticChecks")), PlistValue(true));
    EXPECT_EQ(infoPlistSettings(openProject(bundle), target(openProject(bundle), QStringLiteral("Notes"))),
        QStringList({QStringLiteral("Info.plist"), QStringLiteral("Info.plist")}));
    // A property list in a skipped folder must not receive the keys either, besides not counting
    // as the app's own.
    EXPECT_EQ(readPlist(root + QStringLiteral("/build/Info.plist")).value(QStringLiteral("SUFeedURL")), PlistValue());

    // With a folder named after the project, the new file goes there.
    QFile::remove(root + QStringLiteral("/Info.plist"));
    // The file made by the first run is deleted just above, since a property list that the walk
    // finds would be updated in place and no new one created.
    QDir().mkpath(root + QStringLiteral("/Notes"));
    EXPECT_TRUE(configure(bundle));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Notes/Info.plist")));
    EXPECT_EQ(log.first(), QStringLiteral("Writing Sparkle configuration to Notes/Info.plist..."));
}

// With several property lists, each of the two here gets the update keys, but INFOPLIST_FILE must
// name the one in the app's folder. The Tests list is there to be the wrong choice.
TEST_F(Configuration, TheMainInfoPlistIsTheAppsOwn)
{
    writeFile(root + QStringLiteral("/Tests/Info.plist"), infoPlist(QStringLiteral("Tests")));
    writeFile(root + QStringLiteral("/Notes/Info.plist"), infoPlist(QStringLiteral("Notes")));
    EXPECT_TRUE(configure(bundle));
    EXPECT_EQ(
        readPlist(root + QStringLiteral("/Tests/Info.plist")).value(QStringLiteral("SUFeedURL")), PlistValue(kConfigurationFeed));
    EXPECT_EQ(log.last(),
        QStringLiteral(
            "Success: Configured INFOPLIST_FILE = Notes/Info.plist and Sparkle dependency in Notes.xcodeproj"));
}

TEST_F(Configuration, AFailingInfoPlistStopsEverythingAfterIt)
{
    // Content that cannot be parsed must end the run with an exception before the project file is
    // touched, so the project never points to a property list without the keys.
    writeFile(root + QStringLiteral("/Notes/Info.plist"), "not a plist");
    const QByteArray project = readFile(bundle + QStringLiteral("/project.pbxproj"));
    EXPECT_THROW(configure(bundle), VellportError);
    EXPECT_EQ(readFile(bundle + QStringLiteral("/project.pbxproj")), project);

    // The token is cancelled before the run starts. The property list must still lack the feed
    // afterwards, so cancellation has to be noticed before the first write, not just between later
    // steps.
    CancellationSource cancel;
    cancel.cancel();
    writeFile(root + QStringLiteral("/Notes/Info.plist"), infoPlist(QStringLiteral("Notes")));
    EXPECT_THROW(awaitTask(configurator.configureProject(bundle, kConfigurationFeed, kConfigurationKey, {}, cancel.token())), CancellationError);
    EXPECT_EQ(readPlist(root + QStringLiteral("/Notes/Info.plist")).value(QStringLiteral("SUFeedURL")), PlistValue());

    // Written as try and catch because the message is compared too, which EXPECT_THROW cannot do.
    // ADD_FAILURE covers the case where the empty path is accepted and no exception comes.
    try {
        configure(QString());
        ADD_FAILURE() << "configured the current folder";
    } catch (const VellportError &error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("No Xcode project is chosen for this app. Choose its project or workspace, then retry."));
    }
}

TEST_F(Configuration, AWorkspaceFindsTheProjectOfItsNameAndAnAppSuffixTargetCounts)
{
    // Removes the fixture's project file, so that Paint is the one project here that can be read.
    QFile::remove(bundle + QStringLiteral("/project.pbxproj"));
    const QString paint = root + QStringLiteral("/Paint.xcodeproj");
    writeFile(paint + QStringLiteral("/project.pbxproj"), testProject(QStringLiteral("workspace-app.pbxproj")));
    writeFile(root + QStringLiteral("/Paint/Info.plist"), infoPlist(QStringLiteral("Paint")));
    // The workspace is an empty folder, so its project cannot come from its contents. It has to be
    // found by name: Paint.xcworkspace leads to Paint.xcodeproj beside it.
    QDir().mkpath(root + QStringLiteral("/Paint.xcworkspace"));
    EXPECT_TRUE(configure(root + QStringLiteral("/Paint.xcworkspace")));
    const XcodeProject project = openProject(paint);
    EXPECT_EQ(
        productsOf(project, target(project, QStringLiteral("PaintApp"))), QStringList {QStringLiteral("Sparkle")});
    // The target is named PaintApp while the project is Paint, and it still counts as the app. A
    // single entry is expected because this target has one build configuration.
    EXPECT_EQ(infoPlistSettings(project, target(project, QStringLiteral("PaintApp"))),
        QStringList {QStringLiteral("Paint/Info.plist")});
    EXPECT_EQ(productsOf(project, target(project, QStringLiteral("PaintKit"))), QStringList());

    // A workspace with no project of its name, and a folder, leave the project file alone.
    const QByteArray written = readFile(paint + QStringLiteral("/project.pbxproj"));
    QDir().mkpath(root + QStringLiteral("/Other.xcworkspace"));
    // The results of these two runs are ignored on purpose; what counts is that the bytes of the
    // project file stay the same.
    configure(root + QStringLiteral("/Other.xcworkspace"));
    configure(root);
    EXPECT_EQ(readFile(paint + QStringLiteral("/project.pbxproj")), written);
}

TEST_F(Configuration, AnExistingSparkleReferenceIsReusedWithItsRule)
{
    writeFile(bundle + QStringLiteral("/project.pbxproj"), testProject(QStringLiteral("with-package.pbxproj")));
    // The fixture named the bundle Notes, but this sample belongs to Clipper. The bundle member
    // must follow the rename, since openProject is given that path from here on.
    QFile::rename(bundle, root + QStringLiteral("/Clipper.xcodeproj"));
    bundle = root + QStringLiteral("/Clipper.xcodeproj");
    XcodeProject project = openProject(bundle);
    // The address is in the SSH form and has no .git ending, unlike the one the configurator
    // writes. It must still be recognised as the same package, or a second Sparkle reference would
    // be added.
    const QString existing = project.addRemoteSwiftPackageReference(
        QStringLiteral("git@github.com:sparkle-project/Sparkle"), QStringLiteral("2.5.0"));
    project.appendToList(*project.rootObject(), QStringLiteral("packageReferences"), existing);
    // The configurator reads the project from disk, so the prepared reference has to be written
    // before the run. The project is opened again afterwards, because this object knows nothing of
    // the changes.
    project.write(bundle);
    writeFile(root + QStringLiteral("/Clipper/Info.plist"), infoPlist(QStringLiteral("Clipper")));

    EXPECT_TRUE(configure(bundle));
    project = openProject(bundle);
    // One reference came with the sample and one was added above; a count of three would mean that
    // Sparkle was added again. The rule must also stay at 2.5.0 rather than become the 2.0.0 that
    // new references get in a spec.
    EXPECT_EQ(project.packageReferences().size(), 2);
    EXPECT_EQ(project.packageReferences().last(), existing);
    EXPECT_TRUE(project.text().contains(QStringLiteral("minimumVersion = 2.5.0;")));
    // Both app targets link the product, next to what they had.
    EXPECT_EQ(productsOf(project, target(project, QStringLiteral("Clipper"))),
        QStringList({QStringLiteral("KeyboardShortcuts"), QStringLiteral("Sparkle")}));
    EXPECT_EQ(
        productsOf(project, target(project, QStringLiteral("ClipperHelper"))), QStringList {QStringLiteral("Sparkle")});
    const XcodeNativeTarget helper = target(project, QStringLiteral("ClipperHelper"));
    // The new product of the helper target must point to the reference that was already there.
    EXPECT_EQ(project.string(helper.packageProductDependencies->first(), QStringLiteral("package")), existing);
}

TEST_F(Configuration, ASpecIsEditedAndRegeneratedOnceAndTheManifestGetsThePackage)
{
    // Without the sample bundle, the project opened at the end can only be one that appeared
    // during the run.
    QDir(bundle).removeRecursively();
    writeFile(root + QStringLiteral("/Notes/Info.plist"), infoPlist(QStringLiteral("Notes")));
    writeFile(root + QStringLiteral("/project.yml"),
        "name: Notes\nsettings:\n  MARKETING_VERSION: 1.0\ntargets:\n  Notes:\n    type: application\n    "
        "dependencies:\n"
        "      - sdk: Cocoa.framework\n");
    writeFile(root + QStringLiteral("/Package.swift"),
        "// swift-tools-version:5.9\nimport PackageDescription\n\nlet package = Package(\n    name: \"NotesKit\",\n"
        "    dependencies: [\n        .package(url: \"https://github.com/apple/swift-log\", from: \"1.0.0\"),\n    ],\n"
        "    targets: [.target(name: \"NotesKit\", dependencies: [])]\n)\n");
    EXPECT_TRUE(configure(bundle));

    // INFOPLIST_FILE goes first under settings and the Sparkle entry first in the dependency list.
    // As the spec has no packages section, one is appended at the end.
    EXPECT_EQ(QString::fromUtf8(readFile(root + QStringLiteral("/project.yml"))),
        QStringLiteral(
            "name: Notes\nsettings:\n  INFOPLIST_FILE: \"Notes/Info.plist\"\n  MARKETING_VERSION: 1.0\ntargets:\n  "
            "Notes:\n"
            "    type: application\n    dependencies:\n      - package: Sparkle\n      - sdk: Cocoa.framework\n\n"
            "packages:\n  Sparkle:\n    url: https://github.com/sparkle-project/Sparkle\n    from: 2.0.0\n"));
    // The spec gets two edits but xcodegen runs once, in the folder of the spec.
    const QList<MacToolsEnvironment::Call> calls = tools.calls(QStringLiteral("xcodegen"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments, QStringList {QStringLiteral("generate")});
    EXPECT_EQ(calls[0].workingDirectory, root);
    // The manifest uses the address with .git, while the spec above uses it without. The new entry
    // goes before the existing ones.
    EXPECT_TRUE(
        QString::fromUtf8(readFile(root + QStringLiteral("/Package.swift")))
            .contains(QStringLiteral(
                "    dependencies: [\n        .package(url: \"https://github.com/sparkle-project/Sparkle.git\", from: "
                "\"2.0.0\"),\n        .package(url: \"https://github.com/apple/swift-log\"")));
    // The order matters: xcodegen writes the project file from the spec, so it has to run after
    // both spec edits and before the project file itself is configured, or it would overwrite that
    // work.
    EXPECT_EQ(log,
        QStringList({QStringLiteral("Injecting Sparkle keys into existing Info.plist files..."),
            QStringLiteral("Success: Updated Notes/Info.plist"),
            QStringLiteral("Success: Injected INFOPLIST_FILE into project.yml"),
            QStringLiteral("Success: Added Sparkle package to project.yml"),
            QStringLiteral("Success: Regenerated Xcode project via xcodegen"),
            QStringLiteral("Success: Added Sparkle SPM package to Package.swift"),
            QStringLiteral(
                "Success: Configured INFOPLIST_FILE = Notes/Info.plist and Sparkle dependency in Notes.xcodeproj")}));

    // The regenerated project links the package; a second run changes no file and regenerates nothing.
    const XcodeProject project = openProject(bundle);
    EXPECT_EQ(productsOf(project, target(project, QStringLiteral("Notes"))), QStringList {QStringLiteral("Sparkle")});
    const QByteArray spec = readFile(root + QStringLiteral("/project.yml"));
    const QByteArray manifest = readFile(root + QStringLiteral("/Package.swift"));
    const QByteArray projectFile = readFile(bundle + QStringLiteral("/project.pbxproj"));
    EXPECT_TRUE(configure(bundle));
    // The recorded calls add up over both runs, so a count that is still one shows that the second
    // run started no xcodegen.
    EXPECT_EQ(tools.calls(QStringLiteral("xcodegen")).size(), 1);
    EXPECT_EQ(readFile(root + QStringLiteral("/project.yml")), spec);
    EXPECT_EQ(readFile(root + QStringLiteral("/Package.swift")), manifest);
    EXPECT_EQ(readFile(bundle + QStringLiteral("/project.pbxproj")), projectFile);
    EXPECT_EQ(log.size(), 2);
}

TEST(SparklePackageReference, SpecEditsFollowTheSpecsShape)
{
    QTemporaryDir temp;
    const QString spec = temp.filePath(QStringLiteral("project.yml"));
    // An existing package list gets Sparkle first; each dependency list gets the entry; the spec that names
    // the package already is left alone.
    writeFile(spec,
        "name: A\npackages:\n  Log:\n    url: https://x.org/log\ntargets:\n  A:\n    dependencies:\n      - package: "
        "Log\n"
        "  B:\n    dependencies:\n      - target: A\n");
    // Gives the folder of the spec when the file was changed, and nullopt when nothing had to be
    // done. The log callback may be left empty.
    EXPECT_EQ(SparklePackageReference::integrateSpec(spec, {}), temp.path());
    // Here each entry has a product line as well, unlike the bare package line that configuring a
    // whole project produces.
    EXPECT_EQ(QString::fromUtf8(readFile(spec)),
        QStringLiteral(
            "name: A\npackages:\n  Sparkle:\n    url: https://github.com/sparkle-project/Sparkle\n    from: 2.0.0\n"
            "  Log:\n    url: https://x.org/log\ntargets:\n  A:\n    dependencies:\n      - package: Sparkle\n        "
            "product: Sparkle\n"
            "      - package: Log\n  B:\n    dependencies:\n      - package: Sparkle\n        product: Sparkle\n      "
            "- target: A\n"));
    // Run on its own output, the edit must find Sparkle already named; otherwise each run would
    // add one more entry.
    EXPECT_EQ(SparklePackageReference::integrateSpec(spec, {}), std::nullopt);

    // A spec that already has the package and an INFOPLIST_FILE line needs nothing.
    writeFile(spec,
        "name: A\nsettings:\n  INFOPLIST_FILE: App/Info.plist\npackages:\n  Sparkle:\n    url: "
        "https://github.com/sparkle-project/Sparkle\n");
    // The path passed in differs from the one in the spec. An INFOPLIST_FILE line that is already
    // there counts whatever path it holds. Note that configureSpec takes the folder, while
    // integrateSpec takes the file.
    EXPECT_EQ(SparklePackageReference::configureSpec(temp.path(), QStringLiteral("A/Info.plist"), {}), std::nullopt);
    // This spec has no packages section and names Sparkle in a dependency list alone, which is
    // enough for it to count as present.
    writeFile(spec,
        "name: A\nsettings:\n  INFOPLIST_FILE: App/Info.plist\ntargets:\n  A:\n    dependencies:\n      - package: "
        "Sparkle\n");
    EXPECT_EQ(SparklePackageReference::configureSpec(temp.path(), QStringLiteral("A/Info.plist"), {}), std::nullopt);
}

TEST(SparklePackageReference, TheManifestGetsThePackageOnlyAtPackageLevel)
{
    // The comment holds an opening parenthesis and bracket that are never closed, so counting
    // brackets without skipping comments would lose the package level. The target has an empty
    // dependency list of its own, which must stay empty.
    const QString withDependencies
        = QStringLiteral("let package = Package(\n    name: \"A\", // a comment with ( and [\n    products: "
                         "[.library(name: \"A\", targets: [\"A\"])],\n"
                         "    dependencies: [],\n    targets: [.target(name: \"A\", dependencies: [])]\n)\n");
    // The expected text is made on a copy, since replace edits in place and changes every match.
    // The four leading spaces limit it to the package's list; the target's has one space before
    // it. An empty list keeps its closing bracket on the line of the new entry.
    EXPECT_EQ(SparklePackageReference::manifestWithPackage(withDependencies),
        QString(withDependencies)
            .replace(QStringLiteral("    dependencies: []"),
                QStringLiteral("    dependencies: [\n        .package(url: "
                               "\"https://github.com/sparkle-project/Sparkle.git\", from: \"2.0.0\"),]")));
    // Without package-level dependencies the first list is a target's: no place for a package.
    EXPECT_EQ(SparklePackageReference::manifestWithPackage(QStringLiteral(
                  "let package = Package(name: \"A\", targets: [.target(name: \"A\", dependencies: [])])")),
        std::nullopt);
    EXPECT_EQ(SparklePackageReference::manifestWithPackage(QStringLiteral("no package here")), std::nullopt);
}

TEST(WebsiteScaffold, DownloadsFolderFirstFeedAndDownloadButton)
{
    QTemporaryDir temp;
    const QString site = temp.filePath(QStringLiteral("site"));
    QStringList log;
    // Returns what configureWebsite returns: true when it changed something and false when the
    // site was complete. This differs from configureProject, which also gives true for a run
    // without changes. The log is cleared, so each check sees one run.
    auto scaffold = [&](const QString &app = QStringLiteral("Notes")) {
        log.clear();
        return XcodeProjectConfigurator::configureWebsite(
            site, app, kConfigurationFeed, [&](const QString &line) { log.append(line); });
    };
    EXPECT_TRUE(scaffold());
    const QString feed = site + QStringLiteral("/downloads/appcast.xml");
    EXPECT_EQ(QString::fromUtf8(readFile(feed)),
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\" "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
            "    <channel>\n        <title>Notes Changelog</title>\n        <link>%1</link>\n"
            "        <description>Most recent updates for Notes.</description>\n        <language>en</language>\n"
            "    </channel>\n</rss>")
            .arg(kConfigurationFeed));
    EXPECT_EQ(log,
        QStringList({QStringLiteral("Success: Created downloads directory at: ") + site + QStringLiteral("/downloads"),
            QStringLiteral("Success: Created initial Sparkle appcast.xml at: ") + feed}));
    // A missing index.html is not created, so the first run makes just the folder and the feed.
    EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("/index.html")));
    EXPECT_FALSE(scaffold());
    EXPECT_TRUE(log.isEmpty());

    const QString button = UpdateTemplates::downloadButton(QStringLiteral("Notes"));
    EXPECT_EQ(button,
        QStringLiteral("        <div style=\"margin: 24px 0; text-align: center;\">\n"
                       "            <a id=\"download-link\" href=\"downloads/Notes.dmg?v=1\" style=\"display: "
                       "inline-block; background: #0071e3; "
                       "color: #ffffff; padding: 12px 24px; border-radius: 980px; font-weight: 600; text-decoration: "
                       "none; font-family: "
                       "-apple-system, sans-serif;\">\n"
                       "                Download Notes for macOS\n            </a>\n        </div>"));
    // The button goes before the last closing body tag in the text, even when that tag is inside a
    // comment, as here: the expected page has the button after the comment opener and nothing
    // before the first tag.
    writeFile(site + QStringLiteral("/index.html"), "<body>\n<p>a</p>\n</body>\n<!-- </body> -->\n");
    EXPECT_TRUE(scaffold());
    EXPECT_EQ(QString::fromUtf8(readFile(site + QStringLiteral("/index.html"))),
        QStringLiteral("<body>\n<p>a</p>\n</body>\n<!-- \n") + button + QStringLiteral("\n</body> -->\n"));
    EXPECT_EQ(log,
        QStringList({QStringLiteral("Injecting download button for Notes into index.html..."),
            QStringLiteral("Success: Injected download link into index.html")}));
    EXPECT_FALSE(scaffold());

    // Without a closing body tag the button is appended after a line break.
    writeFile(site + QStringLiteral("/index.html"), "<p>no body end</p>");
    EXPECT_TRUE(scaffold());
    EXPECT_EQ(QString::fromUtf8(readFile(site + QStringLiteral("/index.html"))),
        QStringLiteral("<p>no body end</p>\n") + button);
    // The file name Notes.dmg in a script is enough to count as the app's link, so nothing is
    // injected.
    writeFile(site + QStringLiteral("/index.html"), "<script>var old = 'Notes.dmg';</script>");
    EXPECT_FALSE(scaffold());

    // Names with markup characters are escaped, and the escaped link counts as the app's link.
    writeFile(site + QStringLiteral("/index.html"), "<body></body>");
    EXPECT_TRUE(scaffold(QStringLiteral("R&D")));
    EXPECT_TRUE(QString::fromUtf8(readFile(site + QStringLiteral("/index.html")))
                    .contains(QStringLiteral("href=\"downloads/R&amp;D.dmg?v=1\"")));
    EXPECT_FALSE(scaffold(QStringLiteral("R&D")));

    // An empty site path must throw; a plain false would look like a site that is already
    // complete.
    EXPECT_THROW(XcodeProjectConfigurator::configureWebsite(QString(), QStringLiteral("Notes"), kConfigurationFeed), VellportError);
}

} // namespace
