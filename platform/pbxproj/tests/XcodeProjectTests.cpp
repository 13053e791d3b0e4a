/*
 * Runs XcodeProject on sample projects and short texts, and judges edits mainly by comparing the
 * text before and after. A test reads ids from the project and passes them back into the edit
 * calls, all of which change the one text the project holds. Adding a package has a fixed order:
 * the reference comes first, then the product dependency that names it, then the build file that
 * names the dependency. Creating an object does not list it anywhere, so each id is also appended
 * to the list that refers to it.
 */
#include "QtPrinters.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "pbxproj/XcodeProject.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Throws when the text does not parse, which GoogleTest reports as a failure of the calling test
// together with the parser's message. This lets the tests use the project directly instead of
// unwrapping an optional.
XcodeProject load(const QString &name)
{
    const QString text = QString::fromUtf8(readFile(TestPaths::source(QStringLiteral("platform/pbxproj/tests/data")) + QLatin1Char('/') + name));
    QString error;
    std::optional<XcodeProject> project = XcodeProject::fromText(text, &error);
    if (!project)
        throw std::runtime_error(error.toStdString());
    // The move takes the project out of the optional; returning the plain dereferenced value would
    // copy it.
    return std::move(*project);
}

// The lines of `after` that are not in `before`, when `after` is `before` with lines only added (in order);
// nothing when a line of `before` went missing or changed.
std::optional<QStringList> addedLines(const QString &before, const QString &after)
{
    const QStringList old = before.split(QLatin1Char('\n'));
    const QStringList now = after.split(QLatin1Char('\n'));
    QStringList added;
    // Counts the lines of `before` matched so far. With "a, b" before and "a, x, b" after, it goes
    // to 1 at a, x is collected, and b takes it to 2, the full size. Had b become c, it would stay
    // at 1 and the result would be nothing. When an added line equals the next old one, the first
    // of the two counts as old and the later one is reported.
    qsizetype i = 0;
    for (const QString &line : now) {
        if (i < old.size() && line == old[i])
            ++i;
        else
            added.append(line);
    }
    if (i != old.size())
        return std::nullopt;
    return added;
}

const QString kSparkle = QStringLiteral("https://github.com/sparkle-project/Sparkle.git");

} // namespace

TEST(XcodeProject, ReadsTargetsPhasesConfigurationsAndFiles)
{
    const XcodeProject project = load(QStringLiteral("app-with-tests.pbxproj"));
    const QList<XcodeNativeTarget> targets = project.nativeTargets();
    ASSERT_EQ(targets.size(), 2);
    EXPECT_EQ(targets[0].name, QStringLiteral("Notes"));
    EXPECT_EQ(targets[0].productType, QStringLiteral("com.apple.product-type.application"));
    EXPECT_EQ(targets[0].packageProductDependencies, std::nullopt);
    EXPECT_EQ(targets[1].name, QStringLiteral("NotesTests"));

    // The phase is looked up within one target, so the same kind of phase can be present for the
    // application and absent for the test target below.
    const auto resources = project.buildPhase(targets[0].id, QStringLiteral("PBXResourcesBuildPhase"));
    ASSERT_TRUE(resources.has_value());
    const QStringList files = project.list(*resources, QStringLiteral("files")).value();
    ASSERT_EQ(files.size(), 2);
    // The files of a phase are build files, not the files themselves, so the path takes one more
    // step through the file element.
    EXPECT_EQ(project.string(*project.fileElement(files[1]), QStringLiteral("path")), QStringLiteral("Info.plist"));
    EXPECT_EQ(project.buildPhase(targets[1].id, QStringLiteral("PBXResourcesBuildPhase")), std::nullopt);

    const QStringList configurations = project.buildConfigurations(*targets[0].buildConfigurationList);
    ASSERT_EQ(configurations.size(), 2);
    EXPECT_EQ(project.buildSetting(configurations[0], QStringLiteral("INFOPLIST_FILE")),
        QStringLiteral("Resources/Old.plist"));
    // This configuration does hold GENERATE_INFOPLIST_FILE, so the lookup has to match the whole
    // key and not a part of it.
    EXPECT_EQ(project.buildSetting(configurations[1], QStringLiteral("INFOPLIST_FILE")), std::nullopt);
    // A list is not a string setting.
    EXPECT_EQ(project.buildSetting(configurations[0], QStringLiteral("LD_RUNPATH_SEARCH_PATHS")), std::nullopt);
    EXPECT_EQ(project.referenceComment(targets[0].id), QStringLiteral("Notes"));
}

TEST(XcodeProject, SettingsAreReplacedInPlaceOrAddedInKeyOrder)
{
    XcodeProject project = load(QStringLiteral("app-with-tests.pbxproj"));
    const QString before = project.text();
    const QStringList configurations = project.buildConfigurations(*project.nativeTargets()[0].buildConfigurationList);
    ASSERT_TRUE(project.setBuildSetting(
        configurations[0], QStringLiteral("INFOPLIST_FILE"), QStringLiteral("Notes/Info.plist")));
    ASSERT_TRUE(project.setBuildSetting(
        configurations[1], QStringLiteral("INFOPLIST_FILE"), QStringLiteral("Notes/Info.plist")));
    // The expected text is built from the original by plain string replacement and compared whole,
    // so a change to any other byte fails the test.
    QString expected = before;
    expected.replace(
        QStringLiteral("INFOPLIST_FILE = Resources/Old.plist;"), QStringLiteral("INFOPLIST_FILE = Notes/Info.plist;"));
    // Runs from the neighbouring setting down to "name = Release;" because QString::replace
    // changes every match; a short anchor could also hit other configurations.
    const QString releaseAnchor
        = QStringLiteral("\t\t\t\tGENERATE_INFOPLIST_FILE = YES;\n\t\t\t\tLD_RUNPATH_SEARCH_PATHS = "
                         "(\n\t\t\t\t\t\"$(inherited)\",\n\t\t\t\t\t\"@executable_path/../"
                         "Frameworks\",\n\t\t\t\t);\n\t\t\t\tMARKETING_VERSION = "
                         "1.4.2;\n\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = org.example.Notes;\n\t\t\t\tPRODUCT_NAME = "
                         "\"$(TARGET_NAME)\";\n\t\t\t\tSWIFT_VERSION = 5.0;\n\t\t\t};\n\t\t\tname = Release;");
    // Replacing text that is not found does nothing, so a changed sample file is caught here and
    // not as a puzzling difference later.
    ASSERT_TRUE(expected.contains(releaseAnchor));
    // The inner replacement works on a copy, as QString::replace edits in place and the anchor is
    // const. Key order puts the new line after GENERATE_INFOPLIST_FILE and before
    // LD_RUNPATH_SEARCH_PATHS.
    expected.replace(releaseAnchor,
        QString(releaseAnchor)
            .replace(QStringLiteral("YES;\n"), QStringLiteral("YES;\n\t\t\t\tINFOPLIST_FILE = Notes/Info.plist;\n")));
    EXPECT_EQ(project.text(), expected);

    // Values that need quotes get them.
    ASSERT_TRUE(project.setBuildSetting(configurations[1], QStringLiteral("OTHER"), QStringLiteral("a b \"c\"")));
    // Quotes inside the value are escaped, and the key lands just before
    // PRODUCT_BUNDLE_IDENTIFIER, as O sorts before P.
    EXPECT_TRUE(project.text().contains(
        QStringLiteral("\t\t\t\tOTHER = \"a b \\\"c\\\"\";\n\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER")));
}

TEST(XcodeProject, ListsGrowAndShrinkByWholeLines)
{
    XcodeProject project = load(QStringLiteral("app-with-tests.pbxproj"));
    const QString before = project.text();
    const QString resources
        = *project.buildPhase(project.nativeTargets()[0].id, QStringLiteral("PBXResourcesBuildPhase"));
    // The index counts from 0, so this drops the second file. The line goes with its indentation
    // and line break, while the build file object it named stays in the project.
    ASSERT_TRUE(project.removeFromList(resources, QStringLiteral("files"), 1));
    EXPECT_EQ(project.text(),
        QString(before).remove(QStringLiteral("\t\t\t\tA10000000000000000000004 /* Info.plist in Resources */,\n")));

    const QString notes = project.nativeTargets()[0].id;
    // The id is that of the target itself, which is no build rule; any object with a known name
    // will do, since the check is on the line's layout and its comment.
    ASSERT_TRUE(project.appendToList(notes, QStringLiteral("buildRules"), QStringLiteral("A50000000000000000000002")));
    EXPECT_TRUE(project.text().contains(QStringLiteral(
        "\t\t\tbuildRules = (\n\t\t\t\tA50000000000000000000002 /* Notes */,\n\t\t\t);\n\t\t\tdependencies")));
    // A list the object does not have yet is created in key order.
    ASSERT_TRUE(project.appendToList(
        notes, QStringLiteral("packageProductDependencies"), QStringLiteral("A50000000000000000000003")));
    // The new key sorts after "name" and before "productName", because "pa" comes before "pr".
    EXPECT_TRUE(project.text().contains(
        QStringLiteral("\t\t\tname = Notes;\n\t\t\tpackageProductDependencies = (\n"
                       "\t\t\t\tA50000000000000000000003 /* NotesTests */,\n\t\t\t);\n\t\t\tproductName = Notes;")));
    EXPECT_EQ(project.list(notes, QStringLiteral("packageProductDependencies")),
        QStringList {QStringLiteral("A50000000000000000000003")});
}

TEST(XcodeProject, SparkleWiringAddsOnlyItsOwnLinesInXcodesLayout)
{
    XcodeProject project = load(QStringLiteral("workspace-app.pbxproj"));
    const QString before = project.text();
    // Only the address and the version are passed in, so the name "Sparkle" in the reference's
    // comment has to come from the last part of the address without ".git".
    const QString reference = project.addRemoteSwiftPackageReference(kSparkle, QStringLiteral("2.0.0"));
    ASSERT_TRUE(project.appendToList(*project.rootObject(), QStringLiteral("packageReferences"), reference));
    // This is a copy taken at this point; its dependency list does not follow the edits below, but
    // its id stays valid.
    const XcodeNativeTarget app = project.nativeTargets()[0];
    const QString dependency = project.addSwiftPackageProductDependency(QStringLiteral("Sparkle"), reference);
    ASSERT_TRUE(project.appendToList(app.id, QStringLiteral("packageProductDependencies"), dependency));
    const QString frameworks = *project.buildPhase(app.id, QStringLiteral("PBXFrameworksBuildPhase"));
    // The phase is passed so that the comment can say "in Frameworks"; the build file joins the
    // phase only through the append that follows.
    const QString buildFile = project.addProductBuildFile(dependency, frameworks);
    ASSERT_TRUE(project.appendToList(frameworks, QStringLiteral("files"), buildFile));

    // A new id must not occur anywhere in the old text, not even in a comment, or references to it
    // would be ambiguous.
    for (const QString &id : {reference, dependency, buildFile}) {
        EXPECT_EQ(id.size(), 24);
        EXPECT_EQ(before.count(id), 0);
    }
    const std::optional<QStringList> added = addedLines(before, project.text());
    ASSERT_TRUE(added.has_value()) << project.text().toStdString();
    const QString r = reference;
    const QString d = dependency;
    const QString b = buildFile;
    // The lines stand in file order, not call order: the target's dependency list precedes the
    // project's reference list although it was appended later. The blank line follows the first
    // new section but precedes the last two, because the first is put in front of the existing
    // sections and the others behind them.
    EXPECT_EQ(*added,
        QStringList({
            QStringLiteral("/* Begin PBXBuildFile section */"),
            QStringLiteral(
                "\t\t%1 /* Sparkle in Frameworks */ = {isa = PBXBuildFile; productRef = %2 /* Sparkle */; };")
                .arg(b, d),
            QStringLiteral("/* End PBXBuildFile section */"),
            QString(),
            QStringLiteral("\t\t\t\t%1 /* Sparkle in Frameworks */,").arg(b),
            QStringLiteral("\t\t\tpackageProductDependencies = ("),
            QStringLiteral("\t\t\t\t%1 /* Sparkle */,").arg(d),
            QStringLiteral("\t\t\t);"),
            QStringLiteral("\t\t\tpackageReferences = ("),
            QStringLiteral("\t\t\t\t%1 /* XCRemoteSwiftPackageReference \"Sparkle\" */,").arg(r),
            QStringLiteral("\t\t\t);"),
            QString(),
            QStringLiteral("/* Begin XCRemoteSwiftPackageReference section */"),
            QStringLiteral("\t\t%1 /* XCRemoteSwiftPackageReference \"Sparkle\" */ = {").arg(r),
            QStringLiteral("\t\t\tisa = XCRemoteSwiftPackageReference;"),
            QStringLiteral("\t\t\trepositoryURL = \"https://github.com/sparkle-project/Sparkle.git\";"),
            QStringLiteral("\t\t\trequirement = {"),
            QStringLiteral("\t\t\t\tkind = upToNextMajorVersion;"),
            QStringLiteral("\t\t\t\tminimumVersion = 2.0.0;"),
            QStringLiteral("\t\t\t};"),
            QStringLiteral("\t\t};"),
            QStringLiteral("/* End XCRemoteSwiftPackageReference section */"),
            QString(),
            QStringLiteral("/* Begin XCSwiftPackageProductDependency section */"),
            QStringLiteral("\t\t%1 /* Sparkle */ = {").arg(d),
            QStringLiteral("\t\t\tisa = XCSwiftPackageProductDependency;"),
            QStringLiteral("\t\t\tpackage = %1 /* XCRemoteSwiftPackageReference \"Sparkle\" */;").arg(r),
            QStringLiteral("\t\t\tproductName = Sparkle;"),
            QStringLiteral("\t\t};"),
            QStringLiteral("/* End XCSwiftPackageProductDependency section */"),
        }));
    // The sections stand where Xcode puts them: build files first, package objects last.
    EXPECT_TRUE(project.text().contains(QStringLiteral("\tobjects = {\n\n/* Begin PBXBuildFile section */\n")));
    EXPECT_TRUE(project.text().contains(
        QStringLiteral("/* End XCSwiftPackageProductDependency section */\n\t};\n\trootObject")));
    // Reads the list back through the project, which shows that the edit reached the parsed
    // objects as well as the text.
    EXPECT_EQ(project.packageReferences(), QStringList {reference});
}

TEST(XcodeProject, ObjectsJoinTheirSectionInIdOrder)
{
    XcodeProject project = load(QStringLiteral("with-package.pbxproj"));
    const QString reference = project.addRemoteSwiftPackageReference(kSparkle, QStringLiteral("2.0.0"));
    const QString text = project.text();
    const qsizetype begin = text.indexOf(QStringLiteral("/* Begin XCRemoteSwiftPackageReference section */"));
    const qsizetype end = text.indexOf(QStringLiteral("/* End XCRemoteSwiftPackageReference section */"));
    // The reference was not appended to the root project's list, so this finds the object itself
    // and not a mention of it.
    const qsizetype ours = text.indexOf(reference + QStringLiteral(" /*"));
    const qsizetype theirs = text.indexOf(QStringLiteral("C1A0000000000000000000C1 /*"));
    EXPECT_TRUE(begin < ours && ours < end);
    EXPECT_EQ(ours < theirs, reference < QStringLiteral("C1A0000000000000000000C1"));
    // A single marker shows that the object joined the section already in the file instead of
    // opening a second one.
    EXPECT_EQ(text.count(QStringLiteral("/* Begin XCRemoteSwiftPackageReference section */")), 1);
}

TEST(XcodeProject, EditsOfXcodesOwnFilesKeepEveryOtherByte)
{
    for (const char *name :
        {"emulator-v77.pbxproj", "scanner-v77.pbxproj", "social-v46.pbxproj", "tasks-widgets-v77.pbxproj"}) {
        const QString before
            = QString::fromUtf8(readFile(TestPaths::sharedData(QStringLiteral("xcode-projects")) + QLatin1Char('/') + QLatin1String(name)));
        std::optional<XcodeProject> project = XcodeProject::fromText(before);
        ASSERT_TRUE(project.has_value()) << name;
        // Taken before the edits; the later calls need only the ids in it, which the edits leave
        // as they are.
        const XcodeNativeTarget target = project->nativeTargets()[0];
        const QString reference = project->addRemoteSwiftPackageReference(kSparkle, QStringLiteral("2.0.0"));
        ASSERT_TRUE(project->appendToList(*project->rootObject(), QStringLiteral("packageReferences"), reference))
            << name;
        const QString dependency = project->addSwiftPackageProductDependency(QStringLiteral("Sparkle"), reference);
        ASSERT_TRUE(project->appendToList(target.id, QStringLiteral("packageProductDependencies"), dependency)) << name;
        // Each configuration of the target gains one line, so the number of added lines depends on
        // the file.
        for (const QString &configuration : project->buildConfigurations(*target.buildConfigurationList))
            ASSERT_TRUE(
                project->setBuildSetting(configuration, QStringLiteral("SPARKLE_TEST_SETTING"), QStringLiteral("YES")))
                << name;

        const std::optional<QStringList> added = addedLines(before, project->text());
        ASSERT_TRUE(added.has_value()) << name;
        // A lower bound, since files differ in which sections and lists they already have. The
        // package reference takes 8 lines and the product dependency 5, so 13 are added before
        // counting list entries, section markers and settings.
        EXPECT_GE(added->size(), 12) << name;
        // Appending puts the new id at the end, after any products the target already had.
        EXPECT_EQ(project->list(target.id, QStringLiteral("packageProductDependencies"))->last(), dependency) << name;
    }
}

TEST(XcodeProject, NewIdsNeverRepeatAnyHexRunOfTheFile)
{
    // An empty set of objects is enough for fromText, even though "rootObject" names none of them.
    const QString text = QStringLiteral("{ objects = { }; rootObject = X; }");
    std::optional<XcodeProject> project = XcodeProject::fromText(text);
    ASSERT_TRUE(project.has_value());
    const QString first = project->document().newObjectID(QStringLiteral("salt"));
    // The same id written anywhere (here in a comment, in lower case) makes it taken.
    std::optional<XcodeProject> crowded
        = XcodeProject::fromText(QStringLiteral("{ objects = { }; /* %1 */ rootObject = X; }").arg(first.toLower()));
    // The salt is the same as before, and the only mention of the first id is in the other case,
    // so the search for taken ids has to ignore case and look beyond the object keys.
    const QString second = crowded->document().newObjectID(QStringLiteral("salt"));
    EXPECT_NE(first, second);
    EXPECT_EQ(second.size(), 24);
}

TEST(XcodeProject, OpeningAndWritingTheBundle)
{
    QTemporaryDir temp;
    const QString bundle = temp.filePath(QStringLiteral("Notes.xcodeproj"));
    QString error;
    // Nothing has been written at this path yet, so this is the failure for a missing file.
    EXPECT_FALSE(XcodeProject::open(bundle, &error).has_value());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Could not read"))) << error.toStdString();

    // The byte 0xFF cannot occur in UTF-8. Opening must refuse the file instead of putting a
    // replacement character in its place, which a later write would save over the original byte.
    writeFile(bundle + QStringLiteral("/project.pbxproj"), "{ objects = { };\xff }");
    EXPECT_FALSE(XcodeProject::open(bundle, &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("not UTF-8"))) << error.toStdString();

    writeFile(bundle + QStringLiteral("/project.pbxproj"),
        readFile(TestPaths::source(QStringLiteral("platform/pbxproj/tests/data/app-with-tests.pbxproj"))));
    std::optional<XcodeProject> project = XcodeProject::open(bundle, &error);
    ASSERT_TRUE(project.has_value()) << error.toStdString();
    // The edit changes only the project in memory; the file on disk stays as it was until write is
    // called.
    project->setBuildSetting(project->buildConfigurations(*project->nativeTargets()[0].buildConfigurationList)[0],
        QStringLiteral("INFOPLIST_FILE"), QStringLiteral("Notes/Info.plist"));
    ASSERT_TRUE(project->write(bundle, &error)) << error.toStdString();
    // The file must hold exactly the text in memory, with nothing left over from the longer or
    // shorter content it replaced.
    EXPECT_EQ(QString::fromUtf8(readFile(bundle + QStringLiteral("/project.pbxproj"))), project->text());
}
