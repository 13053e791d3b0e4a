/*
 * Checks PBXParser on three kinds of input: whole project files, one small text packed with syntax
 * cases, and damaged texts. The whole files go through XcodeProject::fromText, while the other two
 * tests call PBXParser::parse directly to see the tree, its positions and the error offset.
 * Positions are indexes into the same QString that was parsed, so the tests look them up in that
 * text.
 */
#include "QtPrinters.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "pbxproj/PBXParser.h"
#include "pbxproj/XcodeProject.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// QDir gives an empty list for a folder that does not exist, so a wrong path is not reported here;
// the caller has to check the count.
QStringList projectFiles()
{
    QStringList files;
    for (const QString &folder : {TestPaths::sharedData(QStringLiteral("xcode-projects")), TestPaths::source(QStringLiteral("platform/pbxproj/tests/data"))}) {
        for (const QString &name : QDir(folder).entryList({QStringLiteral("*.pbxproj")}, QDir::Files, QDir::Name))
            files.append(folder + QLatin1Char('/') + name);
    }
    return files;
}

} // namespace

TEST(PBXParser, ReadsEveryProjectWrittenByXcodeAndOurOwn)
{
    const QStringList files = projectFiles();
    // Without a minimum, an empty folder would let the loop below pass having checked nothing.
    ASSERT_GE(files.size(), 7);
    for (const QString &path : files) {
        const QString text = QString::fromUtf8(readFile(path));
        const std::optional<XcodeProject> project = XcodeProject::fromText(text);
        ASSERT_TRUE(project.has_value()) << path.toStdString();
        ASSERT_TRUE(project->rootObject().has_value()) << path.toStdString();
        EXPECT_EQ(project->isa(*project->rootObject()), QStringLiteral("PBXProject")) << path.toStdString();
        EXPECT_FALSE(project->nativeTargets().isEmpty()) << path.toStdString();
        // Every object id is the 24 hexadecimal digits Xcode writes.
        for (const PBXEntry &entry : project->document().node({QStringLiteral("objects")})->entries)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{24}$")).match(entry.key).hasMatch())
                << path.toStdString() << ": " << entry.key.toStdString();
    }
}

TEST(PBXParser, KeepsPositionsCommentsAndDecodedStrings)
{
    const QString text = QStringLiteral(
        "// !$*UTF8*$!\n{\n\tobjects = {\n\t\tAB /* Name */ = {isa = X; path = \"a \\\"b\\\"\\n\\\\\"; "
        "data = <0fA1 ff>; list = (x, \"y z\" /* c */, ); };\n\t};\n}\n");
    const PBXParseResult parsed = PBXParser::parse(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error.toStdString();
    const PBXEntry *object = parsed.root.value(QStringLiteral("objects"))->entry(QStringLiteral("AB"));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->keyComment, QStringLiteral("Name"));
    // The value starts at its own brace, after the key, the comment and the equals sign.
    EXPECT_EQ(text.mid(object->value.start, 1), QStringLiteral("{"));
    EXPECT_EQ(text[object->terminator], QLatin1Char(';'));
    EXPECT_EQ(object->value.string(QStringLiteral("path")), QStringLiteral("a \"b\"\n\\"));
    // The space between the digit groups is dropped, while the mixed case of the digits is kept as
    // written.
    EXPECT_EQ(object->value.value(QStringLiteral("data"))->text, QStringLiteral("0fA1ff"));
    const PBXNode *list = object->value.value(QStringLiteral("list"));
    // The comma after the last element ends that element and does not start an empty third one.
    ASSERT_EQ(list->elements.size(), 2u);
    EXPECT_EQ(list->elements[1].value.text, QStringLiteral("y z"));
    // The separator is found even though a comment stands between the element and its comma.
    EXPECT_EQ(text[list->elements[1].separator], QLatin1Char(','));
}

TEST(PBXParser, DamagedTextFailsWithTheSpotWhereReadingStopped)
{
    // Offsets count from 0. A missing sign is reported at the character found in its place: in "{
    // a = b }" the semicolon is missed at the brace, 8. Something left open is reported where it
    // opened, so the unclosed string gives 6, the unclosed comment 9 and the unclosed inner
    // dictionary 6, not the end of the text.
    const struct
    {
        const char *text;
        qsizetype offset;
    } cases[] = {
        {"", 0},
        {"{ a = b }", 8},
        {"{ a b; }", 4},
        {"{ a = (x y); }", 9},
        {"{ a = \"open; }", 6},
        {"{ a = b; /* open", 9},
        {"{ a = <zz>; }", 7},
        {"{ (a) = b; }", 2},
        {"{ a = b; } extra", 11},
        {"{ a = {", 6},
    };
    for (const auto &c : cases) {
        const PBXParseResult parsed = PBXParser::parse(QString::fromLatin1(c.text));
        EXPECT_FALSE(parsed.ok()) << c.text;
        EXPECT_EQ(parsed.offset, c.offset) << c.text << ": " << parsed.error.toStdString();
        EXPECT_TRUE(parsed.error.startsWith(QStringLiteral("The project file cannot be read at character "))) << c.text;
    }
    QString deep = QString(PBXParser::maximumDepth + 2, QLatin1Char('('));
    EXPECT_FALSE(PBXParser::parse(deep).ok());
}
