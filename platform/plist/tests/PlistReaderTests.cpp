/*
 * Exercises the reader in three stages: format detection from the first bytes, reading of sample
 * files and inline text into expected values, and refusal of bad input with a message and, for
 * files, a byte offset. Sample files are found through testDataPath, while malformed snippets,
 * deep nesting and the shared-array bomb are built in memory. dictionaryOf is the common step from
 * a read result to a root dictionary. Reading never throws in these tests; a refusal shows as a
 * result that is not ok and carries an error text.
 */
#include "PlistTestSupport.h"
#include "plist/PlistReader.h"
#include "plist/PlistWriter.h"

#include <gtest/gtest.h>

namespace {

// Uses EXPECT rather than ASSERT because a gtest ASSERT can only return from a void function.
// After a failed read the caller therefore goes on with whatever toDictionary gives, and its own
// checks fail too.
PlistDictionary dictionaryOf(const PlistReadResult &result)
{
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_TRUE(result.value.isDictionary());
    return result.value.toDictionary();
}

TEST(PlistReader, DetectsTheFormatFromTheFirstBytes)
{
    struct Case
    {
        QByteArray bytes;
        PlistFormat format;
    };
    // Both a byte order mark and leading white space may stand before XML. The last two XML-like
    // openings matter most: "<plist" is XML, while "<0011>" also starts with an angle bracket but
    // is OpenStep data, so the first character alone cannot decide.
    const Case cases[] = {
        {"bplist00", PlistFormat::Binary},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?><plist/>", PlistFormat::Xml},
        {"  \n<!DOCTYPE plist>", PlistFormat::Xml},
        {"<plist version=\"1.0\"><true/></plist>", PlistFormat::Xml},
        {"<0011>", PlistFormat::OpenStep},
        {"{ a = b; }", PlistFormat::OpenStep},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlistReader::detectFormat(c.bytes), c.format) << c.bytes.toStdString();
}

TEST(PlistReader, ReadsTheOpenStepSample)
{
    const auto result = PlistReader::readFile(testDataPath(QStringLiteral("openstep-basic.plist")));
    EXPECT_EQ(result.format, PlistFormat::OpenStep);
    const PlistDictionary root = dictionaryOf(result);
    // The keys are compared as a list, so the reader must also keep the order in which the file
    // gives them.
    EXPECT_EQ(root.keys(),
        (QStringList {"name", "bare", "escapes", "unicode", "data", "list", "single"}));
    EXPECT_EQ(root.value("name"), PlistValue("Vellport App"));
    EXPECT_EQ(root.value("bare"), PlistValue("com.example.vellport-1.0_b$"));
    EXPECT_EQ(root.value("escapes"), PlistValue(QString::fromUtf8("tab\there \"quoted\" \u00e9 A back\\slash")));
    EXPECT_EQ(root.value("unicode"), PlistValue(QString::fromUtf8("\u00e9t\u00e9")));
    // The length is passed because the first byte is zero; without it the literal would be taken
    // as an empty C string.
    EXPECT_EQ(root.value("data"), PlistValue(QByteArray("\x00\x01\xfe\xff", 4)));
    const PlistArray list = root.value("list").toArray();
    // A shorter list must end the test here, since the lines below index it directly.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], PlistValue("one"));
    EXPECT_EQ(list[1], PlistValue("two"));
    EXPECT_EQ(list[2], PlistValue(PlistArray {}));
    EXPECT_EQ(list[3], PlistValue(PlistDictionary {}));
    EXPECT_EQ(root.value("single"), PlistValue("it is"));
}

TEST(PlistReader, ReadsFormsPlistlibNeverWrites)
{
    const PlistDictionary root = dictionaryOf(PlistReader::readFile(testDataPath("binary-float32-int128.bplist")));
    // 1.5 has an exact form in 32-bit and 64-bit floating point, so widening cannot change it and
    // an exact comparison holds.
    EXPECT_EQ(root.value("single"), PlistValue(1.5));
    EXPECT_EQ(root.value("wide"), PlistValue(qint64(-5)));
    EXPECT_EQ(root.value(QString::fromUtf8("\u00fc\u00df")), PlistValue(true));
}

TEST(PlistReader, RefusesDamagedFilesWithThePlaceOfTheDamage)
{
    struct Case
    {
        const char *file;
        const char *fragment;
        // A value of -1 means the exact place is not pinned down; the reader must still report
        // some offset of zero or more.
        qint64 offset;
    };
    // The binary header fills bytes 0 to 7, so 8 is the first byte an object can occupy. A header
    // of 8 bytes and a trailer of 32 need at least 40 bytes, which the truncated file does not
    // have.
    const Case cases[] = {
        {"bad-binary-cycle.bplist", "object 0 contains itself", 9},
        {"bad-binary-reference-out-of-range.bplist", "object reference 7 is out of range", 9},
        {"bad-binary-offset-out-of-range.bplist", "the offset of object 0 lies outside the object area", 11},
        {"bad-binary-string-too-long.bplist", "the string runs past the object area", 8},
        {"bad-binary-table-outside.bplist", "the offset table lies outside the file", 34},
        {"bad-binary-key-not-string.bplist", "a dictionary key is a integer, not a string", 9},
        {"bad-binary-truncated.bplist", "too short to hold a header and a trailer", 30},
        {"bad-xml-external-entity.plist", "declares entities", -1},
        {"bad-xml-entity-expansion.plist", "declares entities", -1},
        {"bad-xml-unclosed.plist", "", -1},
        {"bad-xml-key-without-value.plist", "the key \"lonely\" has no value", -1},
        {"bad-openstep-unterminated.plist", "a quoted string is never closed", 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const auto result = PlistReader::readFile(testDataPath(QString::fromLatin1(c.file)));
        // ASSERT leaves the whole test, so the first file that reads successfully hides the cases
        // after it; the trace above names that file.
        ASSERT_FALSE(result.ok());
        EXPECT_FALSE(result.value.isValid());
        EXPECT_TRUE(result.error.contains(QString::fromLatin1(c.fragment))) << result.error.toStdString();
        EXPECT_TRUE(result.error.endsWith(QLatin1Char('.'))) << result.error.toStdString();
        // The offset in the message must equal the offset in the result, so the two cannot drift
        // apart.
        EXPECT_TRUE(result.error.contains(QStringLiteral("at byte %1").arg(result.offset)));
        if (c.offset >= 0)
            EXPECT_EQ(result.offset, c.offset);
        else
            EXPECT_GE(result.offset, 0);
    }
}

TEST(PlistReader, RefusesBadScalarsAndStructure)
{
    // Each snippet breaks one rule. For example, 9223372036854775808 is 2^63, one more than qint64
    // can hold, and the last case has a second root element after a complete document.
    const char *xmlCases[] = {
        "<plist><integer>12x</integer></plist>",
        "<plist><integer>9223372036854775808</integer></plist>",
        "<plist><real>one</real></plist>",
        "<plist><date>2024-13-01T00:00:00Z</date></plist>",
        "<plist><date>yesterday</date></plist>",
        "<plist><data>!!!!</data></plist>",
        "<plist><dict><string>no key</string></dict></plist>",
        "<plist><true/><false/></plist>",
        "<plist></plist>",
        "<plist><string>a<b/></string></plist>",
        "<plist><widget/></plist>",
        "<plist><array>loose text</array></plist>",
        "<plist><true/></plist><plist/>",
    };
    for (const char *xml : xmlCases) {
        const auto result = PlistReader::readXml(QByteArray(xml));
        EXPECT_FALSE(result.ok()) << xml;
        EXPECT_TRUE(result.error.startsWith(QStringLiteral("The XML property list is not valid at byte"))) << xml;
    }
    // "<0a1>" has three hex digits and so no whole number of bytes, "a b" leaves text after a
    // complete value, and the lone byte FF is not valid UTF-8.
    const char *textCases[] = {"", "( a b )", "{ a = b }", "{ a b; }", "<0a1>", "<zz>", "/* open", "a b",
        "\"bad \\Uzz\"", "\"\xff\""};
    for (const char *text : textCases)
        EXPECT_FALSE(PlistReader::readOpenStep(QByteArray(text)).ok()) << text;
}

TEST(PlistReader, ReadsIntegerBoundsAndSpecialReals)
{
    // The lowest integer has a magnitude of 2^63, which does not fit a positive qint64, so a
    // parser that reads the digits first and negates afterwards would refuse it. The second
    // integer combines a plus sign with hexadecimal digits.
    const auto result = PlistReader::readXml("<plist><array><integer>-9223372036854775808</integer>"
                                             "<integer>+0x7fffffffffffffff</integer><real>-infinity</real>"
                                             "<real>nan</real><date>2001-01-01T00:00:00Z</date></array></plist>");
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    const PlistArray items = result.value.toArray();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].toInteger(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(items[1].toInteger(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(items[2].toReal(), -std::numeric_limits<double>::infinity());
    // NaN is unequal to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(items[3].toReal()));
    EXPECT_EQ(items[4].toDate().secondsSince2001, 0.0);
}

TEST(PlistReader, RefusesNestingDeeperThanTheLimit)
{
    // Derived from the reader's own constant, so the test follows a change of the limit. It goes
    // five levels past it and does not fix the exact boundary.
    const int depth = PlistReader::maximumDepth + 5;
    const QByteArray xml = "<plist>" + QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth)
        + "</plist>";
    EXPECT_TRUE(PlistReader::readXml(xml).error.contains(QStringLiteral("nested more than")));
    const QByteArray text = QByteArray("(").repeated(depth) + QByteArray(")").repeated(depth);
    EXPECT_TRUE(PlistReader::readOpenStep(text).error.contains(QStringLiteral("nested more than")));

    PlistValue nested(PlistArray {});
    // Each pass wraps the previous value in one more array, which ends with depth + 1 arrays. The
    // writer has to accept that depth, or there would be no bytes to test the reader with.
    for (int i = 0; i < depth; ++i)
        nested = PlistValue(PlistArray {nested});
    const auto binary = PlistWriter::toBinary(nested);
    ASSERT_TRUE(binary.ok());
    EXPECT_TRUE(PlistReader::readBinary(binary.bytes).error.contains(QStringLiteral("nested more than")));
}

TEST(PlistReader, RefusesSharedContainersThatExpandBeyondTheFile)
{
    // Each array holds the previous one twice: a few hundred bytes that would expand to 2^60 values.
    const int levels = 60;
    QByteArray body("bplist00");
    std::vector<int> offsets;
    offsets.push_back(body.size());
    // Object 0, at byte 8, is the single value false. Object i then stands for 2^i copies of it,
    // so object 3 expands to 8.
    body.append('\x08');
    for (int i = 1; i <= levels; ++i) {
        offsets.push_back(body.size());
        // A2 marks an array of two items, and the two bytes after it are one-byte references to
        // the previous object. Object numbers must therefore stay below 256.
        body.append('\xA2').append(char(i - 1)).append(char(i - 1));
    }
    const int table = body.size();
    // Offsets are written as two bytes, high byte first, to match the offset size set in the
    // trailer.
    for (int offset : offsets)
        body.append(char(offset >> 8)).append(char(offset & 0xFF));
    // The trailer gives the offset size (2), the reference size (1), the object count (61), the
    // root object (60) and the start of the offset table. The numbers are big-endian, so only
    // their last bytes are set. With 60 levels the table starts at 8 + 1 + 60 * 3 = 189 and the
    // whole file is 189 + 122 + 32 = 343 bytes.
    QByteArray trailer(32, '\0');
    trailer[6] = 2;
    trailer[7] = 1;
    trailer[15] = char(offsets.size());
    trailer[23] = char(levels);
    trailer[30] = char(table >> 8);
    trailer[31] = char(table & 0xFF);
    const auto result = PlistReader::readBinary(body + trailer);
    EXPECT_TRUE(result.error.contains(QStringLiteral("expand to more values"))) << result.error.toStdString();
}

TEST(PlistReader, ReportsAMissingFile)
{
    const auto result = PlistReader::readFile(QStringLiteral("/nonexistent/Info.plist"));
    EXPECT_FALSE(result.ok());
    // Only the start is compared, so the wording that follows it may vary.
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("The property list \"/nonexistent/Info.plist\" could not be "
                                                       "opened")));
}

} // namespace
