/*
 * Builds property-list values in memory and checks what the writer makes of them: the exact XML
 * text, the values after reading either format back, identical bytes on repeated writes, and
 * errors for values a format cannot hold. settingsSample supplies the value that most of the
 * writer tests share, and the round-trip test adds harder entries to it. The dictionary's own
 * rules come first, since the written order of entries depends on them.
 */
#include "PlistTestSupport.h"
#include "plist/PlistReader.h"
#include "plist/PlistWriter.h"

#include <gtest/gtest.h>

namespace {

TEST(PlistDictionary, KeepsInsertionOrderAndReplacesInPlace)
{
    PlistDictionary dictionary;
    dictionary.insert("b", 1);
    dictionary.insert("a", 2);
    dictionary.insert("c", 3);
    // Inserting under an existing key replaces the value but keeps its position, so "a" stays
    // second.
    dictionary.insert("a", "replaced");
    EXPECT_EQ(dictionary.keys(), (QStringList {"b", "a", "c"}));
    EXPECT_EQ(dictionary.value("a"), PlistValue("replaced"));
    EXPECT_TRUE(dictionary.remove("b"));
    EXPECT_FALSE(dictionary.remove("b"));
    EXPECT_EQ(dictionary.keys(), (QStringList {"a", "c"}));
    // Removing "b" closes the gap, which moves "c" from index 2 to 1.
    EXPECT_EQ(dictionary.indexOf("c"), 1);
    EXPECT_FALSE(dictionary.value("missing").isValid());

    // Equality ignores the order of entries: a, c equals c, a. A test that cares about order has
    // to compare keys() or the tagged form instead.
    PlistDictionary reordered;
    reordered.insert("c", 3);
    reordered.insert("a", "replaced");
    EXPECT_EQ(dictionary, reordered);
}

// The values are chosen for their written form: the name needs XML escapes, 86400 seconds is one
// day after the start of 2001, and both an empty array and an empty dictionary occur.
PlistValue settingsSample()
{
    PlistDictionary window;
    window.insert("x", 10);
    window.insert("empty", PlistDictionary {});
    PlistDictionary root;
    root.insert("name", "Vellport & <Co>");
    root.insert("count", qint64(-3));
    root.insert("ratio", 0.5);
    root.insert("on", true);
    root.insert("when", PlistDate {86400});
    // 60 bytes become 80 base64 characters, which is more than one line: the expected XML has 76
    // characters (57 bytes) on the first line and 4 on the second.
    root.insert("blob", QByteArray(60, 'x'));
    root.insert("list", PlistArray {PlistValue("one"), PlistValue(PlistArray {})});
    root.insert("window", window);
    return root;
}

TEST(PlistWriter, WritesXmlInApplesLayout)
{
    const auto result = PlistWriter::toXml(settingsSample());
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    // Compared as one exact string, so indentation, line breaks and the order of entries all
    // count. Data lines are indented like their tag, not one level deeper.
    EXPECT_EQ(result.bytes.toStdString(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>name</key>\n"
        "\t<string>Vellport &amp; &lt;Co&gt;</string>\n"
        "\t<key>count</key>\n"
        "\t<integer>-3</integer>\n"
        "\t<key>ratio</key>\n"
        "\t<real>0.5</real>\n"
        "\t<key>on</key>\n"
        "\t<true/>\n"
        "\t<key>when</key>\n"
        "\t<date>2001-01-02T00:00:00Z</date>\n"
        "\t<key>blob</key>\n"
        "\t<data>\n"
        "\teHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4\n"
        "\teHh4\n"
        "\t</data>\n"
        "\t<key>list</key>\n"
        "\t<array>\n"
        "\t\t<string>one</string>\n"
        "\t\t<array/>\n"
        "\t</array>\n"
        "\t<key>window</key>\n"
        "\t<dict>\n"
        "\t\t<key>x</key>\n"
        "\t\t<integer>10</integer>\n"
        "\t\t<key>empty</key>\n"
        "\t\t<dict/>\n"
        "\t</dict>\n"
        "</dict>\n"
        "</plist>\n");
}

TEST(PlistWriter, RoundTripsThroughBothFormats)
{
    PlistDictionary root = settingsSample().toDictionary();
    // An XML parser turns a bare carriage return, or one before a line feed, into a line feed. The
    // text survives only if the writer escapes it.
    root.insert("carriage", "line\r\nnext\rlast");
    // The last character lies above U+FFFF, so QString holds it as a surrogate pair that must be
    // written as one character.
    root.insert("unicode", QString::fromUtf8("\u00e9t\u00e9 \U0001F600"));
    root.insert("extremes", PlistArray {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                                PlistValue(std::numeric_limits<double>::quiet_NaN()), PlistValue(-0.0)});
    const PlistValue value(root);
    for (const auto &written : {PlistWriter::toXml(value), PlistWriter::toBinary(value)}) {
        ASSERT_TRUE(written.ok()) << written.error.toStdString();
        const auto read = PlistReader::read(written.bytes);
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        // The tagged form is compared because it also checks the order of entries, the sign of
        // -0.0 and NaN, which plain equality of values would not settle.
        EXPECT_EQ(tagged(read.value), tagged(value));
    }
}

TEST(PlistWriter, SameValueGivesSameBytes)
{
    // Each call builds a fresh value, so output that depended on addresses or hash order could
    // show up as a difference.
    EXPECT_EQ(PlistWriter::toBinary(settingsSample()).bytes, PlistWriter::toBinary(settingsSample()).bytes);
    EXPECT_EQ(PlistWriter::toXml(settingsSample()).bytes, PlistWriter::toXml(settingsSample()).bytes);
}

TEST(PlistWriter, RefusesWhatItCannotWrite)
{
    struct Case
    {
        PlistValue value;
        bool xmlFails;
        bool binaryFails;
        const char *fragment;
    };
    // An empty value is refused by both formats, also inside an array. A control character, half a
    // surrogate pair and a date far beyond year 9999 have no XML form here, but the binary format
    // takes them.
    const Case cases[] = {
        {PlistValue(), true, true, "empty value"},
        {PlistValue(PlistArray {PlistValue(1), PlistValue()}), true, true, "empty value"},
        {PlistValue(QString(QChar(0x01))), true, false, "U+0001"},
        {PlistValue(QString(QChar(0xD800))), true, false, "U+d800"},
        {PlistValue(PlistDate {1e300}), true, false, "years 1 to 9999"},
    };
    for (const Case &c : cases) {
        const auto xml = PlistWriter::toXml(c.value);
        const auto binary = PlistWriter::toBinary(c.value);
        EXPECT_EQ(!xml.ok(), c.xmlFails) << c.fragment;
        EXPECT_EQ(!binary.ok(), c.binaryFails) << c.fragment;
        if (c.xmlFails) {
            EXPECT_TRUE(xml.error.contains(QString::fromLatin1(c.fragment))) << xml.error.toStdString();
            // A failed write must hand back no partial output.
            EXPECT_TRUE(xml.bytes.isEmpty());
        }
    }
}

} // namespace
