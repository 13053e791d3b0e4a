/*
 * Checks on real files how VersionManager finds a project file, reads the version and build from
 * it and from an appcast, and writes new ones back. projectText turns settings lines into project
 * text and the fixture saves it in a temporary folder. After the manager has run, a test compares
 * the raw text or takes it apart again with blockSettings. Google Test builds a new fixture per
 * test, so files never carry over between tests, while the cases inside one test overwrite the
 * same project file.
 */
#include "AwaitTask.h"
#include "QtPrinters.h"
#include "foundation/VellportError.h"
#include "tools/VersionManager.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Readable failure output.
static void PrintTo(const VersionInfo &info, std::ostream *out)
{
    *out << info.currentVersion.toStdString() << " (" << info.currentBuild << "), published "
         << info.lastPublishedVersion.value_or("-").toStdString() << " (" << info.lastPublishedBuild.value_or(-1)
         << "), next " << info.nextSuggestedBuild;
}

namespace {

// A project file with one build-settings block per given settings text (project Debug, target Release, ...).
QString projectText(const QStringList &blocks)
{
    QString text = QStringLiteral("// !$*UTF8*$!\n{\n\tarchiveVersion = 1;\n\tobjects = {\n\n"
                                  "/* Begin XCBuildConfiguration section */\n");
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        // The index fills %1 first and the settings text goes in last, so percent signs inside the
        // settings are not taken for placeholders. The quoted braces and the multi-line list are
        // there on purpose: code that edits a block has to get past them without cutting the block
        // short.
        text += QStringLiteral("\t\tC0FFEE%1 /* Release */ = {\n\t\t\tisa = XCBuildConfiguration;\n"
                               "\t\t\tbuildSettings = {\n%2\t\t\t\tOTHER_LDFLAGS = (\n\t\t\t\t\t\"-ObjC\",\n"
                               "\t\t\t\t\t\"{braces} in quotes\",\n\t\t\t\t);\n\t\t\t\tPRODUCT_NAME = \"$(TARGET_NAME)\";\n"
                               "\t\t\t};\n\t\t\tname = Release;\n\t\t};\n")
                    .arg(i)
                    .arg(blocks[i]);
    }
    text += QStringLiteral("/* End XCBuildConfiguration section */\n\t};\n\trootObject = C0FFEE;\n}\n");
    return text;
}

// Four tabs and the closing newline make the line fit straight after the opening brace in
// projectText and match the line pattern in blockSettings. The caller supplies the semicolon.
QString setting(const QString &line)
{
    return QStringLiteral("\t\t\t\t") + line + QLatin1Char('\n');
}

// The settings of each build-settings block, in order, as "KEY = value" texts.
QList<QStringList> blockSettings(const QString &text)
{
    QList<QStringList> blocks;
    // The lazy match ends at the first closing brace indented by exactly three tabs, so the braces
    // inside the quoted flag do not end a block early.
    const QRegularExpression block(QStringLiteral("buildSettings = \\{(.*?)\\n\\t\\t\\t\\};"),
        QRegularExpression::DotMatchesEverythingOption);
    // Accepts only lines with four tabs, one space on each side of the equals sign and a semicolon
    // at the end. The OTHER_LDFLAGS list therefore drops out, as its first line ends in a
    // parenthesis and its entries sit deeper, while PRODUCT_NAME shows up in every block made by
    // projectText.
    const QRegularExpression line(QStringLiteral("^\\t\\t\\t\\t([A-Za-z_\"]+ = [^\\n]*);$"),
        QRegularExpression::MultilineOption);
    for (auto blocksFound = block.globalMatch(text); blocksFound.hasNext();) {
        QStringList settings;
        for (auto lines = line.globalMatch(blocksFound.next().captured(1)); lines.hasNext();)
            settings.append(lines.next().captured(1));
        blocks.append(settings);
    }
    return blocks;
}

// The key is the text before the first space. removeDuplicates returns how many entries it took
// out, so 0 means that no key occurs twice within one block; the same key in different blocks is
// fine.
void expectNoKeyTwicePerBlock(const QString &text)
{
    for (const QStringList &settings : blockSettings(text)) {
        QStringList keys;
        for (const QString &entry : settings)
            keys.append(entry.section(QLatin1Char(' '), 0, 0));
        EXPECT_EQ(keys.removeDuplicates(), 0) << settings.join(QLatin1String(" | ")).toStdString();
    }
}

// The bundle path exists only after writeProject or writeFile has created something below it,
// which lets a test start from a missing project. The temporary folder is deleted together with
// the fixture.
class VersionManagerFiles : public ::testing::Test
{
protected:
    QString bundle() const { return m_folder.filePath(QStringLiteral("App.xcodeproj")); }
    QString projectFile() const { return bundle() + QStringLiteral("/project.pbxproj"); }

    // Creates missing parent folders and replaces an existing file. A failed ASSERT leaves only
    // this helper, so the calling test records the failure but runs on. The file closes on return,
    // so the bytes are written out before the manager reads them.
    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void writeProject(const QStringList &blocks) { writeFile(projectFile(), projectText(blocks).toUtf8()); }
    // A file that cannot be opened gives an empty string, which then fails the comparison in the
    // calling test.
    QString readProject() const
    {
        QFile file(projectFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Each item is raw XML placed inside an item element. The file name is fixed, so a later call
    // replaces the earlier feed, and the home folder test relies on that name.
    QString writeFeed(const QStringList &items)
    {
        QString xml = QStringLiteral("<?xml version=\"1.0\"?><rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                                     "<channel>");
        for (const QString &item : items)
            xml += QStringLiteral("<item>") + item + QStringLiteral("</item>");
        xml += QStringLiteral("</channel></rss>");
        const QString path = m_folder.filePath(QStringLiteral("appcast.xml"));
        writeFile(path, xml.toUtf8());
        return path;
    }
    // Waits until the write has finished, so the file can be read straight afterwards. A refused
    // write has to surface here as a VellportError, which the tests of refused input catch.
    void write(const QString &version, qint64 build, const QString &path = {})
    {
        awaitTask(m_manager.writeVersion(path.isEmpty() ? bundle() : path, version, build));
    }

    QTemporaryDir m_folder;
    VersionManager m_manager;
};

TEST_F(VersionManagerFiles, LocatesTheProjectFile)
{
    writeProject({setting("MARKETING_VERSION = 1.0;")});
    const QString root = m_folder.path();
    EXPECT_EQ(VersionManager::locateProjectFile(bundle()), projectFile());
    EXPECT_EQ(VersionManager::locateProjectFile(bundle() + "/"), projectFile());
    EXPECT_EQ(VersionManager::locateProjectFile(root), projectFile());
    // No such workspace exists on disk, so only the folder around it can lead to the project.
    EXPECT_EQ(VersionManager::locateProjectFile(root + "/App.xcworkspace"), projectFile());
    EXPECT_FALSE(VersionManager::locateProjectFile(root + "/missing"));
    // The path of the project file itself is not accepted; the lookup starts from a bundle, a
    // workspace or a folder.
    EXPECT_FALSE(VersionManager::locateProjectFile(projectFile()));

    // A folder holding the project file directly.
    writeFile(root + "/plain/project.pbxproj", "{}");
    EXPECT_EQ(VersionManager::locateProjectFile(root + "/plain"), root + "/plain/project.pbxproj");

    // Only the first bundle of a listing counts, even when it lacks a project file.
    QDir().mkpath(root + "/lonely/Empty.xcodeproj");
    EXPECT_FALSE(VersionManager::locateProjectFile(root + "/lonely/App.xcworkspace"));
    EXPECT_FALSE(VersionManager::locateProjectFile(root + "/lonely"));
}

TEST_F(VersionManagerFiles, AWorkspaceBesideTwoProjectsUsesTheFirstListed)
{
    const QString root = m_folder.path();
    writeFile(root + "/two/A.xcodeproj/project.pbxproj", "{}");
    writeFile(root + "/two/B.xcodeproj/project.pbxproj", "{}");
    // An unsorted listing follows the file system, so the test asks for the actual order instead
    // of assuming that A comes before B.
    const QStringList listed = QDir(root + "/two").entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(VersionManager::locateProjectFile(root + "/two/App.xcworkspace"),
        root + "/two/" + listed.first() + "/project.pbxproj");
}

TEST_F(VersionManagerFiles, ReadsTheFirstAcceptedSetting)
{
    struct Case
    {
        const char *name;
        QStringList blocks;
        const char *version;
        qint64 build;
    };
    // The expected next build is always the build plus one. In the overflow case
    // 99999999999999999999 does not fit into qint64, so the info-plist key supplies 7 and the next
    // build is 8. With two targets the first block gives 12 even though the second says 3. Where
    // no version is accepted the result is 1.0.0, and with nothing set the build is 1.
    const Case cases[] = {
        {"quoted version with letters", {setting("MARKETING_VERSION = \"2.0b1\";")}, "2.0b1", 1},
        {"info-plist keys", {setting("INFOPLIST_KEY_CFBundleShortVersionString = 1.4;")
                                + setting("INFOPLIST_KEY_CFBundleVersion = \"8\";")}, "1.4", 8},
        {"first target wins", {setting("CURRENT_PROJECT_VERSION = 12;"), setting("CURRENT_PROJECT_VERSION = 3;")},
            "1.0.0", 12},
        {"overflowing build passed over",
            {setting("CURRENT_PROJECT_VERSION = 99999999999999999999;") + setting("INFOPLIST_KEY_CFBundleVersion = 7;")},
            "1.0.0", 7},
        {"variable values are not versions",
            {setting("MARKETING_VERSION = \"$(BASE)\";") + setting("CURRENT_PROJECT_VERSION = 1.2.3;")}, "1.0.0", 1},
        {"nothing set", {QString()}, "1.0.0", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeProject(c.blocks);
        const VersionInfo info = m_manager.readVersionInfo(bundle(), std::nullopt);
        EXPECT_EQ(info, (VersionInfo {QString::fromLatin1(c.version), c.build, std::nullopt, std::nullopt, c.build + 1}));
    }
}

TEST_F(VersionManagerFiles, ReadsDefaultsWithoutAProjectFile)
{
    const VersionInfo expected {QStringLiteral("1.0.0"), 1, std::nullopt, std::nullopt, 2};
    EXPECT_EQ(m_manager.readVersionInfo(m_folder.filePath("Missing.xcodeproj"), QString()), expected);
    // The bytes FF FE are not valid UTF-8. The whole file then counts as unreadable, so the
    // defaults are expected although a version stands in plain sight.
    writeFile(projectFile(), "MARKETING_VERSION = 3.0;\xff\xfe");
    EXPECT_EQ(m_manager.readVersionInfo(bundle(), std::nullopt), expected);
}

TEST_F(VersionManagerFiles, ReadsTheHighestPublishedBuild)
{
    writeProject({setting("MARKETING_VERSION = 1.3;") + setting("CURRENT_PROJECT_VERSION = 12;")});
    struct Case
    {
        const char *name;
        QStringList items;
        std::optional<QString> version;
        std::optional<qint64> build;
        qint64 next;
    };
    // The next build is one above the larger of the project build, 12, and the highest published
    // build: 30 leads to 31, while 5 still leads to 13. Of two items with build 12 the first keeps
    // its version, 1.2, and the item with build abc never wins despite its version 9. The title
    // stands in when there is no short version string. A highest build of 0 is reported as no
    // build, yet its version 0.1 is kept.
    const Case cases[] = {
        {"first of equal highest",
            {"<sparkle:version>7</sparkle:version><sparkle:shortVersionString>1.1</sparkle:shortVersionString>",
                "<sparkle:version>12</sparkle:version><sparkle:shortVersionString>1.2</sparkle:shortVersionString>",
                "<sparkle:version>12</sparkle:version><sparkle:shortVersionString>1.2b</sparkle:shortVersionString>",
                "<sparkle:version>abc</sparkle:version><sparkle:shortVersionString>9</sparkle:shortVersionString>"},
            QStringLiteral("1.2"), 12, 13},
        {"above the project", {"<sparkle:version>30</sparkle:version><title>3.0</title>"}, QStringLiteral("3.0"), 30,
            31},
        {"highest is 0", {"<sparkle:version>0</sparkle:version><title>0.1</title>"}, QStringLiteral("0.1"),
            std::nullopt, 13},
        {"empty short version", {"<sparkle:version>5</sparkle:version>"}, std::nullopt, 5, 13},
        {"no items", {}, std::nullopt, std::nullopt, 13},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString feed = writeFeed(c.items);
        const VersionInfo info = m_manager.readVersionInfo(bundle(), feed);
        EXPECT_EQ(info, (VersionInfo {QStringLiteral("1.3"), 12, c.version, c.build, c.next}));
        EXPECT_EQ(awaitTask(m_manager.readVersionInfoAsync(bundle(), feed)), info);
    }

    // No feed path, an absent feed and a feed cut off in the middle all have to look the same as
    // an app that was never published.
    const VersionInfo noHistory {QStringLiteral("1.3"), 12, std::nullopt, std::nullopt, 13};
    EXPECT_EQ(m_manager.readVersionInfo(bundle(), std::nullopt), noHistory);
    EXPECT_EQ(m_manager.readVersionInfo(bundle(), m_folder.filePath("absent.xml")), noHistory);
    writeFile(m_folder.filePath("broken.xml"), "<rss><channel><item>");
    EXPECT_EQ(m_manager.readVersionInfo(bundle(), m_folder.filePath("broken.xml")), noHistory);
}

TEST_F(VersionManagerFiles, ExpandsAHomeRelativeAppcastPath)
{
    writeProject({QString()});
    writeFeed({"<sparkle:version>4</sparkle:version><title>0.4</title>"});
    const QByteArray savedHome = qgetenv("HOME");
    // The environment belongs to the whole process, so HOME points at the test folder only during
    // the one call that expands the path, and the old value goes back before the check.
    qputenv("HOME", m_folder.path().toUtf8());
    const VersionInfo info = m_manager.readVersionInfo(bundle(), QStringLiteral("~/appcast.xml"));
    qputenv("HOME", savedHome);
    EXPECT_EQ(info.lastPublishedBuild, 4);
}

TEST_F(VersionManagerFiles, RewritesExistingSettingsWithoutInserting)
{
    struct Case
    {
        const char *name;
        QStringList before;
        QStringList after;
    };
    // Both targets end up with build 13, although they started from 12 and 3. An info-plist key
    // counts as the version setting, so no MARKETING_VERSION line may appear beside it. Quotes and
    // spacing around the value stay as they were.
    const Case cases[] = {
        {"two targets", {setting("MARKETING_VERSION = 1.0;") + setting("CURRENT_PROJECT_VERSION = 12;"),
                            setting("MARKETING_VERSION = 1.0;") + setting("CURRENT_PROJECT_VERSION = 3;")},
            {setting("MARKETING_VERSION = 2.1;") + setting("CURRENT_PROJECT_VERSION = 13;"),
                setting("MARKETING_VERSION = 2.1;") + setting("CURRENT_PROJECT_VERSION = 13;")}},
        {"info-plist keys", {setting("INFOPLIST_KEY_CFBundleShortVersionString = 1.4;") + setting("CURRENT_PROJECT_VERSION = 5;")},
            {setting("INFOPLIST_KEY_CFBundleShortVersionString = 2.1;") + setting("CURRENT_PROJECT_VERSION = 13;")}},
        // Values that reading accepts are rewritten too, keeping their quotes, so none is left beside a new line.
        {"quoted and lettered values", {setting("MARKETING_VERSION = \"2.0b1\";") + setting("CURRENT_PROJECT_VERSION = \"12\";")},
            {setting("MARKETING_VERSION = \"2.1\";") + setting("CURRENT_PROJECT_VERSION = \"13\";")}},
        {"unusual spacing", {setting("MARKETING_VERSION=1.0;") + setting("INFOPLIST_KEY_CFBundleVersion  =  4;")},
            {setting("MARKETING_VERSION=2.1;") + setting("INFOPLIST_KEY_CFBundleVersion  =  13;")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeProject(c.before);
        write(QStringLiteral("2.1"), 13);
        // Comparing the whole text also catches an inserted line or a change anywhere else in the
        // file.
        EXPECT_EQ(readProject().toStdString(), projectText(c.after).toStdString());
        const VersionInfo info = m_manager.readVersionInfo(bundle(), std::nullopt);
        EXPECT_EQ(info.currentVersion, QStringLiteral("2.1"));
        EXPECT_EQ(info.currentBuild, 13);
    }
}

TEST_F(VersionManagerFiles, WritingTheSameNumbersChangesNothing)
{
    // The second block has no build line and must not gain one, because the first block already
    // holds a build.
    writeProject({setting("MARKETING_VERSION = 1.2.3;") + setting("CURRENT_PROJECT_VERSION = 7;"),
        setting("INFOPLIST_KEY_CFBundleShortVersionString = 1.2.3;")});
    const QString before = readProject();
    write(QStringLiteral("1.2.3"), 7);
    EXPECT_EQ(readProject(), before);
}

TEST_F(VersionManagerFiles, InsertsOnlyTheSettingsABlockLacks)
{
    struct Case
    {
        const char *name;
        QStringList before;
        QList<QStringList> after;
    };
    // New lines go to the top of a block. If only the build is missing from the file, each block
    // gains just the build line, and a block without a version stays without one. If the version
    // is missing, a block that has neither setting gains both, while a block with a build gets the
    // version added and its 4 rewritten to 30.
    const Case cases[] = {
        {"nothing set", {QString(), QString()},
            {{"MARKETING_VERSION = 3.0", "CURRENT_PROJECT_VERSION = 30", "PRODUCT_NAME = \"$(TARGET_NAME)\""},
                {"MARKETING_VERSION = 3.0", "CURRENT_PROJECT_VERSION = 30", "PRODUCT_NAME = \"$(TARGET_NAME)\""}}},
        {"version set, build missing", {setting("MARKETING_VERSION = 1.0;"), QString()},
            {{"CURRENT_PROJECT_VERSION = 30", "MARKETING_VERSION = 3.0", "PRODUCT_NAME = \"$(TARGET_NAME)\""},
                {"CURRENT_PROJECT_VERSION = 30", "PRODUCT_NAME = \"$(TARGET_NAME)\""}}},
        // The build setting is present in one block: it is rewritten there, not added a second time.
        {"build set, version missing", {setting("CURRENT_PROJECT_VERSION = 4;"), QString()},
            {{"MARKETING_VERSION = 3.0", "CURRENT_PROJECT_VERSION = 30", "PRODUCT_NAME = \"$(TARGET_NAME)\""},
                {"MARKETING_VERSION = 3.0", "CURRENT_PROJECT_VERSION = 30", "PRODUCT_NAME = \"$(TARGET_NAME)\""}}},
        // A value reading does not accept stays; its block gets no second line for the same setting.
        {"variable version", {setting("MARKETING_VERSION = \"$(BASE)\";") + setting("CURRENT_PROJECT_VERSION = 1.2.3;"), QString()},
            {{"MARKETING_VERSION = \"$(BASE)\"", "CURRENT_PROJECT_VERSION = 30", "PRODUCT_NAME = \"$(TARGET_NAME)\""},
                {"MARKETING_VERSION = 3.0", "CURRENT_PROJECT_VERSION = 30", "PRODUCT_NAME = \"$(TARGET_NAME)\""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeProject(c.before);
        write(QStringLiteral("3.0"), 30);
        const QString text = readProject();
        EXPECT_EQ(blockSettings(text), c.after);
        expectNoKeyTwicePerBlock(text);
        // blockSettings skips the flag list, so its survival needs a check of its own.
        EXPECT_TRUE(text.contains(QLatin1String("\"{braces} in quotes\",\n")));
    }
}

TEST_F(VersionManagerFiles, InsertsWithTheExactLayout)
{
    writeProject({QString()});
    write(QStringLiteral("3.0"), 30);
    // Only the raw text shows that the new lines stand directly after the opening brace and ahead
    // of the flag list, since blockSettings does not report that list.
    EXPECT_TRUE(readProject().contains(QLatin1String(
        "buildSettings = {\n\t\t\t\tMARKETING_VERSION = 3.0;\n\t\t\t\tCURRENT_PROJECT_VERSION = 30;\n\t\t\t\tOTHER_LDFLAGS")));
}

TEST_F(VersionManagerFiles, RefusesVersionsThatAreNotPlainText)
{
    writeProject({setting("MARKETING_VERSION = 1.0;") + setting("CURRENT_PROJECT_VERSION = 1;")});
    const QString before = readProject();
    // The version becomes part of the project text, where a semicolon, quote, newline or comment
    // opener would change the meaning of what follows: the first entry would end the version line
    // and start a second setting. $1 and \0 resemble group references in replacement text. The
    // last entry shows that letters outside ASCII are refused too.
    const char *unsafe[] = {"1.0; OTHER_LDFLAGS = -lmalware", "$1", "\\0", "1.0\n", "", "2 .0", "1.0\";", "1.0/*",
        "\u00e9"};
    for (const char *version : unsafe) {
        try {
            write(QString::fromUtf8(version), 2);
            ADD_FAILURE() << "accepted " << version;
        } catch (const VellportError &error) {
            EXPECT_TRUE(error.message().contains(QLatin1String("use only letters, digits"))) << version;
        }
        // Checked after each refusal, so the version has to be rejected before anything is
        // written.
        EXPECT_EQ(readProject(), before);
    }
    EXPECT_TRUE(VersionManager::isWritableVersionText(QStringLiteral("1.0-beta_2")));
}

TEST_F(VersionManagerFiles, WithoutAProjectFileWritingChangesNothing)
{
    // The archive still passes the version and build to the build tool, so this is no failure.
    const QString missing = m_folder.filePath(QStringLiteral("Missing.xcodeproj"));
    write(QStringLiteral("1.0"), 2, missing);
    EXPECT_FALSE(QFileInfo::exists(missing));
    const QString workspace = m_folder.filePath(QStringLiteral("Lonely/App.xcworkspace"));
    writeFile(workspace + QStringLiteral("/contents.xcworkspacedata"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Workspace version = \"1.0\">\n"
        "   <FileRef location = \"group:Gone/Gone.xcodeproj\"></FileRef>\n</Workspace>\n");
    write(QStringLiteral("1.0"), 2, workspace);
    // Neither the project named in the workspace list nor a new bundle beside the workspace may
    // have been created.
    EXPECT_EQ(QDir(m_folder.filePath(QStringLiteral("Lonely"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList {QStringLiteral("App.xcworkspace")});
}

TEST_F(VersionManagerFiles, AWorkspaceFindsItsProjectThroughItsOwnList)
{
    const QString root = m_folder.path();
    const QByteArray project = projectText({setting("MARKETING_VERSION = 1.0;") + setting("CURRENT_PROJECT_VERSION = 4;")}).toUtf8();
    // No project lies directly beside the workspace, so only its list can lead to one. Group
    // locations add up: Sources and App/App.xcodeproj give Sources/App/App.xcodeproj, which is the
    // first usable entry and comes before Kit.
    writeFile(root + "/Sources/App/App.xcodeproj/project.pbxproj", project);
    writeFile(root + "/Vendor/Kit.xcodeproj/project.pbxproj", project);
    writeFile(root + "/Shared/Tool.xcodeproj/project.pbxproj", project);
    // Entries that name no project, or a project without a project file, are passed over.
    writeFile(root + "/App.xcworkspace/contents.xcworkspacedata",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Workspace\n   version = \"1.0\">\n"
        "   <FileRef location = \"group:README.md\"></FileRef>\n"
        "   <FileRef location = \"group:Missing/Missing.xcodeproj\"></FileRef>\n"
        "   <Group location = \"container:Sources\" name = \"Sources\">\n"
        "      <FileRef location = \"group:App/App.xcodeproj\"></FileRef>\n"
        "   </Group>\n"
        "   <FileRef location = \"group:Vendor/Kit.xcodeproj\"></FileRef>\n</Workspace>\n");
    const QString workspace = root + QStringLiteral("/App.xcworkspace");
    EXPECT_EQ(VersionManager::locateProjectFile(workspace), root + "/Sources/App/App.xcodeproj/project.pbxproj");
    EXPECT_EQ(m_manager.readVersionInfo(workspace, std::nullopt).currentBuild, 4);
    write(QStringLiteral("2.0"), 5, workspace);
    EXPECT_EQ(m_manager.readVersionInfo(root + "/Sources/App/App.xcodeproj", std::nullopt),
        (VersionInfo {QStringLiteral("2.0"), 5, std::nullopt, std::nullopt, 6}));
    // Writing through the workspace changes only the project it resolves to; the other listed
    // project keeps build 4.
    EXPECT_EQ(m_manager.readVersionInfo(root + "/Vendor/Kit.xcodeproj", std::nullopt).currentBuild, 4);

    // Absolute and container locations, and the project that holds an embedded workspace.
    writeFile(root + "/Other.xcworkspace/contents.xcworkspacedata",
        "<Workspace version = \"1.0\"><FileRef location = \"absolute:" + root.toUtf8()
            + "/Shared/Tool.xcodeproj\"/></Workspace>");
    EXPECT_EQ(VersionManager::locateProjectFile(root + "/Other.xcworkspace"), root + "/Shared/Tool.xcodeproj/project.pbxproj");
    writeFile(root + "/Third.xcworkspace/contents.xcworkspacedata",
        "<Workspace version = \"1.0\"><FileRef location = \"container:Vendor/Kit.xcodeproj\"/></Workspace>");
    EXPECT_EQ(VersionManager::locateProjectFile(root + "/Third.xcworkspace"), root + "/Vendor/Kit.xcodeproj/project.pbxproj");
    // This workspace lies inside the project bundle and refers to itself, so the answer is the
    // project file one level up.
    writeFile(root + "/Vendor/Kit.xcodeproj/project.xcworkspace/contents.xcworkspacedata",
        "<Workspace version = \"1.0\"><FileRef location = \"self:\"/></Workspace>");
    EXPECT_EQ(VersionManager::locateProjectFile(root + "/Vendor/Kit.xcodeproj/project.xcworkspace"),
        root + "/Vendor/Kit.xcodeproj/project.pbxproj");
}

TEST_F(VersionManagerFiles, AProjectFileThatIsNotUtf8IsLeftAlone)
{
    const QByteArray bytes("MARKETING_VERSION = 1.0;\xff\n");
    writeFile(projectFile(), bytes);
    // Reading such a file falls back to defaults, but writing has to fail, because the byte FF
    // would not survive decoding and encoding again. The check below compares raw bytes, as
    // readProject would decode them and could hide a change.
    EXPECT_THROW(write(QStringLiteral("2.0"), 2), VellportError);
    QFile file(projectFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

TEST_F(VersionManagerFiles, KeepsAByteOrderMark)
{
    // The escape for the last byte of the mark ends at M because that is not a hex digit; a key
    // starting with A to F would be swallowed by it. The text has no buildSettings block, so
    // rewriting must work on the setting lines alone.
    writeFile(projectFile(), "\xEF\xBB\xBFMARKETING_VERSION = 1.0;\nCURRENT_PROJECT_VERSION = 1;\n");
    write(QStringLiteral("2.0"), 2);
    QFile file(projectFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBFMARKETING_VERSION = 2.0;\nCURRENT_PROJECT_VERSION = 2;\n"));
}

} // namespace
