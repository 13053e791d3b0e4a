/*
 * Exercises the big-endian reader and writer, the bounds-checked integer lookups and the
 * four-character codes. Reader failures run from a table that fixes both the message and the
 * position left behind. The successful reads share one buffer and the writes one writer, so each
 * step builds on the position or length the previous one left.
 */
#include "BinaryReader.h"
#include "BinaryWriter.h"
#include "FourCC.h"
#include "TesseraTestSupport.h"

#include <QJsonDocument>
#include <functional>

namespace {

using ReaderCase = BinaryReader::Error::Case;

// One failing read: the buffer, the position to start from, the call to make, and the message and
// position expected afterwards.
struct ReaderFailure
{
    const char *name;
    QByteArray bytes;
    qint64 startAt;
    std::function<void(BinaryReader &)> operation;
    const char *description;
    qint64 positionAfter; // -1: unchanged
};

} // namespace

TEST(BinaryReaderTest, FailuresReportTheirTextAndKeepThePosition)
{
    // Bad lengths and short data leave the position alone, but text is consumed before it is
    // decoded, so invalid characters leave the position behind them: three ASCII bytes end at 3.
    // UTF-16 lengths count units of two bytes, so asking for 2 units of a 2-byte buffer runs out
    // of data, while the largest qint64 cannot be doubled and is refused as invalid.
    const std::vector<ReaderFailure> cases {
        {"seek past end", QByteArray(4, 'x'), 0, [](BinaryReader &r) { r.seek(5); }, "Invalid seek offset", -1},
        {"seek negative", QByteArray(4, 'x'), 2, [](BinaryReader &r) { r.seek(-1); }, "Invalid seek offset", -1},
        {"byte at end", QByteArray(4, 'x'), 4, [](BinaryReader &r) { r.readUInt8(); }, "Unexpected end of data", -1},
        {"word with three left", QByteArray(5, 'x'), 2, [](BinaryReader &r) { r.readUInt32(); },
         "Unexpected end of data", -1},
        {"long with seven left", QByteArray(7, 'x'), 0, [](BinaryReader &r) { r.readUInt64(); },
         "Unexpected end of data", -1},
        {"skip negative", QByteArray(4, 'x'), 1, [](BinaryReader &r) { r.skip(-1); }, "Invalid skip length", -1},
        {"skip too far", QByteArray(4, 'x'), 1, [](BinaryReader &r) { r.skip(4); }, "Unexpected end of data", -1},
        {"bytes negative", QByteArray(4, 'x'), 0, [](BinaryReader &r) { r.readBytes(-1); }, "Invalid skip length", -1},
        {"bytes too many", QByteArray(4, 'x'), 0, [](BinaryReader &r) { r.readBytes(5); }, "Unexpected end of data",
         -1},
        {"ascii above 0x7F", hexBytes("41 C3 A9"), 0, [](BinaryReader &r) { r.readASCIIString(3); },
         "Invalid ASCII string", 3},
        {"utf16 lone high surrogate", hexBytes("D8 00"), 0, [](BinaryReader &r) { r.readUTF16String(1); },
         "Invalid UTF-16 string", 2},
        {"utf16 lone low surrogate", hexBytes("00 61 DC 00"), 0, [](BinaryReader &r) { r.readUTF16String(2); },
         "Invalid UTF-16 string", 4},
        {"utf16 negative", hexBytes("00 61"), 0, [](BinaryReader &r) { r.readUTF16String(-1); },
         "Invalid UTF-16 string", -1},
        {"utf16 count overflows", hexBytes("00 61"), 0,
         [](BinaryReader &r) { r.readUTF16String(std::numeric_limits<qint64>::max()); }, "Invalid UTF-16 string", -1},
        {"utf16 too long", hexBytes("00 61"), 0, [](BinaryReader &r) { r.readUTF16String(2); },
         "Unexpected end of data", -1},
    };
    for (const ReaderFailure &c : cases) {
        SCOPED_TRACE(c.name);
        BinaryReader reader(c.bytes);
        // Stands outside the try block, so a bad start position is not mistaken for the expected
        // error. Seeking to the very end is allowed, as the case that starts at 4 of 4 bytes
        // needs.
        reader.seek(c.startAt);
        try {
            c.operation(reader);
            // Records the failure without leaving the loop, so the position is still compared.
            ADD_FAILURE() << "no error";
        } catch (const BinaryReader::Error &error) {
            EXPECT_EQ(error.description(), QString::fromLatin1(c.description));
        }
        EXPECT_EQ(reader.position(), c.positionAfter < 0 ? c.startAt : c.positionAfter);
    }
}

TEST(BinaryReaderTest, ReadsBigEndianValuesAndText)
{
    BinaryReader reader(hexBytes("01 00000002 0000000000000003 4142 0061D83DDE00"));
    EXPECT_EQ(reader.readUInt8(), 1);
    EXPECT_EQ(reader.readUInt32(), 2u);
    EXPECT_EQ(reader.readUInt64(), 3u);
    EXPECT_EQ(reader.readASCIIString(2), QStringLiteral("AB"));
    // Zero units consume nothing: the position stays at 1 + 4 + 8 + 2 = 15.
    EXPECT_EQ(reader.readUTF16String(0), QString());
    EXPECT_EQ(reader.position(), 15);
    // Three units for two characters, because U+1F600 is the surrogate pair D83D DE00.
    EXPECT_EQ(reader.readUTF16String(3), QStringLiteral("a\U0001F600"));
    EXPECT_EQ(reader.remainingCount(), 0);
    EXPECT_EQ(reader.readBytes(0), QByteArray());
    reader.seek(reader.data().size());
    EXPECT_THROW(reader.readUInt8(), BinaryReader::Error);
}

TEST(BinaryWriterTest, AppendsBigEndianAndPads)
{
    BinaryWriter writer;
    writer.writeUInt8(0xAB);
    writer.writeUInt32(0x01020304);
    writer.writeUInt64(0x0102030405060708ull);
    writer.writeUTF16(QStringLiteral("a\U0001F600"));
    writer.writeASCII(QStringLiteral("Bud1"));
    EXPECT_EQ(writer.data(), hexBytes("AB 01020304 0102030405060708 0061D83DDE00 42756431"));

    const qsizetype length = writer.data().size();
    // The argument is the total length to reach, not a number of bytes to add, so a length already
    // reached or passed changes nothing.
    writer.pad(length);
    writer.pad(length - 3);
    writer.writeZeros(0);
    writer.writeZeros(-4);
    EXPECT_EQ(writer.data().size(), length);
    writer.pad(length + 3);
    EXPECT_EQ(writer.data().right(3), QByteArray(3, '\0'));

    const QByteArray before = writer.data();
    // The first three letters are plain ASCII, yet none of them may be appended when the fourth is
    // refused.
    EXPECT_THROW(writer.writeASCII(QStringLiteral("caf\u00e9")), BinaryWriter::Error);
    EXPECT_EQ(writer.data(), before);
}

TEST(BigEndianLookupTest, PresentOnlyWhenAllBytesAreThere)
{
    const QByteArray bytes = hexBytes("00 01 02 03 04 05");
    // Four bytes from offset 2 end exactly at the last byte; from offset 3 one would be missing,
    // so the result is empty.
    EXPECT_EQ(uint32BE(bytes, 2), 0x02030405u);
    EXPECT_FALSE(uint32BE(bytes, 3));
    EXPECT_FALSE(uint32BE(bytes, -1));
    EXPECT_EQ(uint16BE(bytes, 4), 0x0405u);
    EXPECT_FALSE(uint16BE(bytes, 5));
    EXPECT_FALSE(uint16BE(bytes, -1));
}

TEST(FourCCTest, CodesTextAndJson)
{
    // The first character is the highest byte: 0x496C6F63 is 1231843171.
    EXPECT_EQ(FourCC("Iloc").rawValue, 1231843171u);
    EXPECT_EQ(FourCC::fromText(QStringLiteral("Iloc")), FourCC("Iloc"));
    EXPECT_EQ(FourCC::fromText(QStringLiteral("\n\rab")), FourCC(0x0A0D6162u));
    // Besides wrong lengths and a non-ASCII letter, CR followed by LF is refused even though the
    // text has four characters; LF followed by CR is accepted above.
    for (const QString &text : {QStringLiteral("abc"), QStringLiteral("abcde"), QStringLiteral("ab\u00e9c"),
                               QStringLiteral("a\r\nb")})
        EXPECT_FALSE(FourCC::fromText(text)) << qPrintable(text);
    // One byte above 0x7F turns the whole text into question marks, including the 0x41 that would
    // be "A". Zero bytes are ASCII and stay as they are.
    EXPECT_EQ(FourCC(0xFF000041u).text(), QStringLiteral("????"));
    EXPECT_EQ(FourCC(0u).text(), QString(4, QChar(0)));
    EXPECT_EQ(FourCC::iconView.text(), QStringLiteral("icnv"));
    EXPECT_EQ(FourCC::listView.text(), QStringLiteral("Nlsv"));

    EXPECT_EQ(QJsonDocument(FourCC("Iloc").toJson()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"rawValue":1231843171})"));
    EXPECT_EQ(FourCC::fromJson(QJsonObject {{"rawValue", 1231843171.0}}), FourCC("Iloc"));
    // The number must be whole and fit 32 bits: 4294967296 is 2^32, one more than the largest
    // code.
    for (const QJsonObject &bad : {QJsonObject {}, QJsonObject {{"rawValue", "Iloc"}}, QJsonObject {{"rawValue", -1}},
                                   QJsonObject {{"rawValue", 4294967296.0}}, QJsonObject {{"rawValue", 1.5}}})
        EXPECT_FALSE(FourCC::fromJson(bad));
}
