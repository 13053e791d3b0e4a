// Python's plistlib checks us in both directions: what it writes we read, what we write it reads, and for the
// same value both writers give the same bytes.

#include "PlistTestSupport.h"
#include "TestPaths.h"
#include "plist/PlistReader.h"
#include "plist/PlistWriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The oracle's "write" run has to leave each named list in the folder three times: as XML, as
// binary, and as JSON holding the expected tagged form. Both encodings must read to that same
// form, and writing the binary one again must reproduce its bytes.
TEST(PlistOracle, WeReadWhatPlistlibWrites)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    runOracle({QStringLiteral("write"), folder.path()});
    for (const QString &name : {QStringLiteral("plain"), QStringLiteral("mixed"), QStringLiteral("wide")}) {
        SCOPED_TRACE(name.toStdString());
        const QJsonArray expected = parseTagged(readTestFile(folder.filePath(name + ".json")));
        // Two empty arrays would compare equal, so an empty expectation is stopped here before it
        // can make the test pass without checking anything.
        ASSERT_FALSE(expected.isEmpty());
        for (const QString &suffix : {QStringLiteral(".xml"), QStringLiteral(".bplist")}) {
            const QByteArray written = readTestFile(folder.filePath(name + suffix));
            const auto result = PlistReader::read(written);
            ASSERT_TRUE(result.ok()) << result.error.toStdString();
            EXPECT_EQ(result.format, suffix == ".xml" ? PlistFormat::Xml : PlistFormat::Binary);
            EXPECT_EQ(tagged(result.value), expected) << suffix.toStdString();
            if (suffix == ".bplist") {
                EXPECT_EQ(PlistWriter::toBinary(result.value).bytes, written);
            }
        }
    }
    // Without reals and data, whose text forms differ, our XML is plistlib's byte for byte.
    const QByteArray plainXml = readTestFile(folder.filePath("plain.xml"));
    EXPECT_EQ(PlistWriter::toXml(PlistReader::read(plainXml).value).bytes.toStdString(), plainXml.toStdString());
}

// Builds one value from edge cases, writes it in both formats, and compares the oracle's reading
// with the value itself in tagged form.
TEST(PlistOracle, PlistlibReadsWhatWeWrite)
{
    PlistDictionary root;
    root.insert("CFBundleShortVersionString", "2.0.1");
    // Mixes markup characters, quotes, a character outside the 16-bit range and a carriage return,
    // which survives XML only as a character reference.
    root.insert("text", QString::fromUtf8("a < b & c \"d\" \u00e9 \U0001F600 line\r\nbreak\ttab"));
    // The integers sit at the edges of the one, two, four and eight byte widths, along with the
    // 64-bit limits.
    root.insert("integers", PlistArray {0, 255, 256, 65536, qint64(1) << 40, -1, std::numeric_limits<qint64>::min(),
                                std::numeric_limits<qint64>::max()});
    root.insert("reals", PlistArray {0.1, -0.0, 1e300, 5e-324, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()});
    root.insert("dates", PlistArray {PlistDate {0}, PlistDate {-86400}, PlistDate {736000000}});
    // The explicit size keeps the zero byte, and 200 bytes spread over several base64 lines.
    root.insert("data", PlistArray {QByteArray(), QByteArray("\x00\xff", 2), QByteArray(200, '\x7f')});
    root.insert("flags", PlistDictionary {});
    PlistArray many;
    // 400 different strings push the binary form past 256 objects, so its object references need
    // more than one byte.
    for (int i = 0; i < 400; ++i)
        many.push_back(QStringLiteral("value %1").arg(i));
    root.insert("many", many);
    // 70000 is above 65535, so the length no longer fits in two bytes.
    root.insert("large", QByteArray(70000, 'z'));
    const PlistValue value(root);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto &[suffix, written] :
        {std::pair {QStringLiteral(".xml"), PlistWriter::toXml(value)}, std::pair {QStringLiteral(".bplist"), PlistWriter::toBinary(value)}}) {
        SCOPED_TRACE(suffix.toStdString());
        ASSERT_TRUE(written.ok()) << written.error.toStdString();
        const QString path = folder.filePath("ours" + suffix);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(written.bytes);
        // Closing flushes the buffered bytes before the oracle opens the path.
        file.close();
        EXPECT_EQ(parseTagged(runOracle({QStringLiteral("read"), path})), tagged(value));
    }
}

TEST(PlistOracle, GoodTestFilesReadAsPlistlibReadsThem)
{
    const QDir data(TestPaths::source(QStringLiteral("platform/plist/tests/data")));
    int checked = 0;
    // Samples are picked by name prefix, and each match must read without error.
    for (const QString &name : data.entryList({"xml-*", "binary-*"}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        const auto result = PlistReader::readFile(data.filePath(name));
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(tagged(result.value), parseTagged(runOracle({QStringLiteral("read"), data.filePath(name)})));
        ++checked;
    }
    // A moved or empty data folder would skip the loop and pass, so a minimum number of files is
    // required.
    EXPECT_GE(checked, 5);
}

} // namespace
