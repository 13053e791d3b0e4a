/*
 * Pins down the byte format of records and values, their equality, hashing and sort order, and
 * their descriptions. Expected bytes are written out in hex, so a mistake shared by writer and
 * reader still shows. Codec cases mostly go through two helpers, one writing a bare value and one
 * reading a single record. The rest build records, types or property lists directly and check
 * typed readings, Unicode equivalence and ordering. The tests share no state.
 */
#include "RecordOrder.h"
#include "TesseraTestSupport.h"

#include <QRandomGenerator>
#include <QSet>
#include <cmath>

namespace {

using Record = Tessera::Record;
using Value = Tessera::Value;

// Gives the data type code and the payload, without the filename and record type that encodeRecord
// puts in front.
QByteArray encodedValue(const Value &value)
{
    BinaryWriter writer;
    Tessera::writeValue(value, writer);
    return writer.data();
}

// Drops the reader after one record, so leftover bytes go unnoticed. Tests that care where reading
// stops create their own reader.
Record readOne(const QByteArray &bytes)
{
    BinaryReader reader(bytes);
    return Tessera::readRecord(reader);
}

} // namespace

// A record is a count of UTF-16 units, the name in big-endian UTF-16, the record type code, the
// data type code and the payload. For the name "." that is 00000001, 002E, then dscl, bool and the
// single byte 01.
TEST(RecordCodecTest, WorkedExamplesEncodeToTheirBytes)
{
    EXPECT_EQ(Tessera::encodeRecord(Record(".", RecordType::subdirectoryDisclosed, Value::boolean(true))),
              hexBytes("00000001 002E 6473636C 626F6F6C 01"));
    const QByteArray sixteen = hexBytes("000102030405060708090A0B0C0D0E0F");
    EXPECT_EQ(Tessera::encodeRecord(Record("a", RecordType::iconLocation, Value::data(sixteen))),
              hexBytes("00000001 0061 496C6F63 626C6F62 00000010") + sixteen);
    // Timestamps count steps of 1/65536 second from 1904, so the Unix epoch is 2082844800 * 65536,
    // which is 7C25B080 followed by four zero digits.
    EXPECT_EQ(encodedValue(Value::timestamp(0)), hexBytes("64757463 00007C25B0800000"));
    // String lengths count UTF-16 units, not bytes: two characters give 00000002 but take four
    // bytes.
    EXPECT_EQ(encodedValue(Value::string("ab")), hexBytes("75737472 00000002 00610062"));
    EXPECT_EQ(encodedValue(Value::null()), hexBytes("00000000"));
    // A 16-bit value still fills four bytes. The upper half must be zero, and the reader rejects
    // anything else.
    EXPECT_EQ(encodedValue(Value::uint16(0xFFFF)), hexBytes("73686F72 0000FFFF"));
    EXPECT_EQ(encodedValue(Value::uint32(7)), hexBytes("6C6F6E67 00000007"));
    EXPECT_EQ(encodedValue(Value::uint64(7)), hexBytes("636F6D70 0000000000000007"));
    EXPECT_EQ(encodedValue(Value::fourCC(FourCC("icnv"))), hexBytes("74797065 69636E76"));
    EXPECT_EQ(encodedValue(Value::bookmark("xy")), hexBytes("626F6F6B 00000002 7879"));
    EXPECT_EQ(Tessera::encodeRecord(Record("", RecordType::info, Value::null())).size(), 12);
    // This character needs a surrogate pair, so the name takes two units or four bytes: 12 + 4 =
    // 16.
    EXPECT_EQ(Tessera::encodeRecord(Record("\U0001F600", RecordType::info, Value::null())).size(), 16);
}

TEST(RecordCodecTest, EveryValueReadsBackEqual)
{
    // The integers sit at their maximum, so a signed or narrowed read would show. The fraction .5
    // is 32768 steps of 1/65536 and survives exactly. Property lists are left to
    // PropertyListBlobs.
    const QList<Value> values {
        Value::boolean(false), Value::boolean(true), Value::uint32(0xFFFFFFFF), Value::uint16(65535),
        Value::uint64(0xFFFFFFFFFFFFFFFFull), Value::timestamp(1700000000.5), Value::fourCC(FourCC(0xFFFFFFFFu)),
        Value::string(QStringLiteral("caf\u00e9 \U0001F600")), Value::data(QByteArray("\x00\x01", 2)),
        Value::bookmark("book"), Value::null()};
    for (const Value &value : values) {
        SCOPED_TRACE(qPrintable(value.description()));
        const Record record("item", RecordType::custom(FourCC("zzzz")), value);
        const QByteArray bytes = Tessera::encodeRecord(record);
        // The extra bytes let a read that takes too much succeed, so that the position check below
        // catches it.
        BinaryReader reader(bytes + "trailing");
        const Record back = Tessera::readRecord(reader);
        EXPECT_EQ(back, record);
        EXPECT_EQ(reader.position(), bytes.size());
    }
}

// Errors thrown by the reader itself get the prefix "(reader) " in their catch block, so the table
// also fixes which layer has to notice the damage.
TEST(RecordCodecTest, DamagedRecordsFailWithTheirMessage)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *expected;
    };
    const QByteArray head = hexBytes("00000001 0061 496C6F63");
    // The length cases fall just short: a name of 2 units needs 4 bytes and has 3, a blob of 3
    // bytes has 2, a bookmark of 1 has none. One byte outside ASCII turns the whole type code into
    // question marks. D800 is half of a surrogate pair and cannot stand alone.
    const std::vector<Case> cases {
        {"name longer than data", hexBytes("00000002 0061 00"), "Corrupted file: Filename exceeds remaining data"},
        {"zero type", hexBytes("00000000 00000000 00000000"), "Corrupted file: Invalid record type"},
        {"bool 2", head + hexBytes("626F6F6C 02"), "Corrupted file: Invalid bool value"},
        {"shor upper half", head + hexBytes("73686F72 00010000"), "Corrupted file: Invalid shor value"},
        {"ustr too long", head + hexBytes("75737472 00000002 006100"), "Corrupted file: String exceeds remaining data"},
        {"blob too long", head + hexBytes("626C6F62 00000003 0000"), "Corrupted file: Blob exceeds remaining data"},
        {"book too long", head + hexBytes("626F6F6B 00000001"), "Corrupted file: Bookmark exceeds remaining data"},
        {"unknown data type", head + hexBytes("78797A77"), "Unknown data type: xyzw"},
        {"unknown non-ascii data type", head + hexBytes("FF797A77"), "Unknown data type: ????"},
        {"truncated long", head + hexBytes("6C6F6E67 0000"), "(reader) Unexpected end of data"},
        {"bad utf16 name", hexBytes("00000001 D800 496C6F63 00000000"), "(reader) Invalid UTF-16 string"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)readOne(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const TesseraError &error) {
            EXPECT_EQ(error.errorDescription(), QString::fromLatin1(c.expected));
        } catch (const BinaryReader::Error &error) {
            EXPECT_EQ(QStringLiteral("(reader) ") + error.description(), QString::fromLatin1(c.expected));
        }
    }
}

// The counterpart of the too-long cases above: a string or blob that ends exactly where the data
// ends must pass, so the bounds checks may refuse only lengths greater than what is left.
TEST(RecordCodecTest, LengthChecksAcceptExactlyTheRemainingData)
{
    // Six bytes follow the length: three code units fit.
    EXPECT_EQ(readOne(hexBytes("00000003 0061 0062 0063 496C6F63 00000000")).filename, QStringLiteral("abc"));
    EXPECT_EQ(readOne(hexBytes("00000001 0061 496C6F63 75737472 00000002 00610062")).value,
              Value::string(QStringLiteral("ab")));
    EXPECT_EQ(readOne(hexBytes("00000000 496C6F63 626C6F62 00000000")).value, Value::data(QByteArray()));
}

TEST(RecordCodecTest, NullAndShorEdges)
{
    // Two stray bytes follow the null type code. They must still be unread afterwards, which shows
    // that null has no payload.
    BinaryReader reader(hexBytes("00000000 496C6F63 00000000 FFFF"));
    const Record record = Tessera::readRecord(reader);
    EXPECT_EQ(record.value, Value::null());
    EXPECT_EQ(reader.remainingCount(), 2);
    // FFFF is the largest value that passes the check on the upper half; 00010000, refused in
    // DamagedRecordsFailWithTheirMessage, is the next one up.
    const Record shor = readOne(hexBytes("00000000 496C6F63 73686F72 0000FFFF"));
    EXPECT_EQ(shor.value, Value::uint16(65535));
    EXPECT_EQ(Tessera::encodeRecord(shor), hexBytes("00000000 496C6F63 73686F72 0000FFFF"));
    // A code without a named type is kept as a custom type, so such records are written back
    // unchanged.
    const Record custom = readOne(hexBytes("00000000 41424344 00000000"));
    EXPECT_TRUE(custom.type.isCustom());
    EXPECT_EQ(Tessera::encodeRecord(custom), hexBytes("00000000 41424344 00000000"));
}

TEST(RecordCodecTest, Timestamps)
{
    // readValue gets the type code as an argument and starts at the payload, so these readers hold
    // only the eight timestamp bytes.
    BinaryReader zero(hexBytes("0000000000000000"));
    EXPECT_EQ(Tessera::readValue(zero, FourCC::dutc).toTimestamp(), -2082844800.0);
    BinaryReader epoch(hexBytes("00007C25B0800000"));
    EXPECT_EQ(Tessera::readValue(epoch, FourCC::dutc).toTimestamp(), 0.0);

    // Fractions below 1/65536 second are cut toward zero.
    EXPECT_EQ(encodedValue(Value::timestamp(1.0 / 65536 + 1e-9)), hexBytes("64757463 00007C25B0800001"));
    EXPECT_EQ(encodedValue(Value::timestamp(-2082844800.0)), hexBytes("64757463 0000000000000000"));
    // The first time that no longer fits: counted from 1904 and multiplied by 65536 it is exactly
    // 2^64, one more than an unsigned 64-bit number can hold.
    const double atTwoTo64 = 18446744073709551616.0 / 65536.0 - 2082844800.0;
    // Half a second before 1904 would give a negative raw value. NaN compares false with
    // everything, so the range check has to be written so that NaN counts as outside.
    for (const double bad : {-2082844800.5, atTwoTo64, std::nan(""), double(INFINITY)}) {
        EXPECT_EQ(tesseraErrorText([&] { encodedValue(Value::timestamp(bad)); }),
                  QStringLiteral("Write failed: Date is outside supported range"))
            << bad;
    }
}

TEST(RecordCodecTest, WriteFailures)
{
    EXPECT_EQ(tesseraErrorText([] {
                  Tessera::encodeRecord(Record(QStringLiteral("a") + QChar(0) + "b", RecordType::info, Value::null()));
              }),
              QStringLiteral("Write failed: Filename contains a null character"));
}

TEST(RecordCodecTest, BlobSniffKeepsUnparsableBytesAsData)
{
    // Carries the binary property list signature but does not parse. The signature only starts an
    // attempt; when that fails, the bytes stay plain data. The text is 23 bytes long, hence the
    // length 00000017.
    const QByteArray notPlist = "bplist00 but not really";
    const Record record = readOne(hexBytes("00000000 496C6F63 626C6F62") + hexBytes("00000017") + notPlist);
    EXPECT_EQ(record.value, Value::data(notPlist));
}

TEST(RecordTypeTest, NamedTypesCustomTypesAndSizeFlags)
{
    // Looking up a code finds the named type if there is one. Otherwise, as with xyzw below, the
    // code itself serves as the display name.
    EXPECT_FALSE(RecordType::fromFourCC(FourCC("Iloc")).isCustom());
    EXPECT_EQ(RecordType::fromFourCC(FourCC("Iloc")).displayName(), QStringLiteral("Icon Location"));
    EXPECT_EQ(RecordType::listViewPropertiesAlternate.displayName(), QStringLiteral("List View Properties (Alternate)"));
    EXPECT_EQ(RecordType::fromFourCC(FourCC("xyzw")).displayName(), QStringLiteral("xyzw"));
    EXPECT_EQ(RecordType::iconLocation.text(), QStringLiteral("Iloc"));
    EXPECT_FALSE(RecordType::listViewProperties == RecordType::listViewPropertiesAlternate);
    EXPECT_FALSE(RecordType::modificationDate == RecordType::modificationDateAlternate);

    // Equality and hash go by the code, so a custom type made from Iloc matches the named one in
    // sets and maps.
    const RecordType custom = RecordType::custom(FourCC("Iloc"));
    EXPECT_TRUE(custom == RecordType::iconLocation);
    EXPECT_EQ(qHash(custom), qHash(RecordType::iconLocation));

    EXPECT_TRUE(RecordType::logicalSize.isSizeType());
    EXPECT_TRUE(RecordType::physicalSizeLegacy.isLegacySizeType());
    EXPECT_TRUE(RecordType::logicalSizeLegacy.isLegacySizeType());
    EXPECT_FALSE(RecordType::physicalSize.isLegacySizeType());
    EXPECT_FALSE(RecordType::custom(FourCC("lg1S")).isSizeType());
    EXPECT_FALSE(RecordType::iconLocation.isSizeType());
}

TEST(RecordTest, TypedReadingsOfRecords)
{
    // Two big-endian 32-bit numbers, 0x10 = 16 and 0x20 = 32, then eight bytes that the position
    // does not use. Eight bytes are therefore enough and seven are not.
    const QByteArray loc = hexBytes("00000010 00000020 FFFFFFFFFFFF0000");
    using Position = std::pair<qint64, qint64>;
    EXPECT_EQ(Record("a", RecordType::iconLocation, Value::data(loc)).iconPosition(), Position(16, 32));
    EXPECT_EQ(Record("a", RecordType::iconLocation, Value::data(loc.left(8))).iconPosition(), Position(16, 32));
    EXPECT_FALSE(Record("a", RecordType::iconLocation, Value::data(loc.left(7))).iconPosition());
    // The record type and the kind of value must both fit, so the same bytes under another type or
    // as a bookmark give no position.
    EXPECT_FALSE(Record("a", RecordType::info, Value::data(loc)).iconPosition());
    EXPECT_FALSE(Record("a", RecordType::iconLocation, Value::bookmark(loc)).iconPosition());

    // Four 16-bit numbers come first, then an optional view code. With 8 bytes the numbers are
    // complete and the code is empty; with 7 there is no result.
    const QByteArray fwi = hexBytes("0001 0002 0003 0004 69636E76 00000000");
    const auto bounds = Record(".", RecordType::finderWindowInfo, Value::data(fwi)).windowBounds();
    ASSERT_TRUE(bounds);
    EXPECT_EQ(*bounds, (WindowBounds {1, 2, 3, 4, FourCC("icnv")}));
    EXPECT_EQ(Record(".", RecordType::finderWindowInfo, Value::data(fwi.left(8))).windowBounds(),
              (WindowBounds {1, 2, 3, 4, std::nullopt}));
    EXPECT_FALSE(Record(".", RecordType::finderWindowInfo, Value::data(fwi.left(7))).windowBounds());

    // A stored path without a leading slash gets one; a path that already has it is left alone.
    EXPECT_EQ(Record("t", RecordType::trashPutBackLocation, Value::data("Users/me")).trashPutBackPath(),
              QStringLiteral("/Users/me"));
    EXPECT_EQ(Record("t", RecordType::trashPutBackLocation, Value::string("/tmp")).trashPutBackPath(),
              QStringLiteral("/tmp"));
    // These bytes are not valid UTF-8, so there is no path at all instead of one with replacement
    // characters.
    EXPECT_FALSE(Record("t", RecordType::trashPutBackLocation, Value::data("\xff\xfe")).trashPutBackPath());
    EXPECT_FALSE(Record("t", RecordType::trashPutBackLocation, Value::uint32(1)).trashPutBackPath());
    EXPECT_FALSE(Record("t", RecordType::info, Value::string("/tmp")).trashPutBackPath());

    EXPECT_TRUE(Record(".", RecordType::info, Value::null()).describesFolder());
    EXPECT_FALSE(Record("..", RecordType::info, Value::null()).describesFolder());
    EXPECT_EQ(Record("a.app", RecordType::iconLocation, Value::null()).id(), QStringLiteral("a.app-Iloc"));
}

TEST(RecordTest, CanonicallyEquivalentNamesAreEqual)
{
    // One name holds the accented letter as a single character, the other as e plus a combining
    // accent. Unicode treats them as the same text, so the records are equal and must hash alike,
    // or a set would keep both.
    const Record composed(QStringLiteral("caf\u00e9"), RecordType::iconLocation, Value::uint32(1));
    const Record decomposed(QStringLiteral("cafe\u0301"), RecordType::custom(FourCC("Iloc")), Value::uint32(1));
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(qHash(composed), qHash(decomposed));
    EXPECT_FALSE(composed == Record(QStringLiteral("CAF\u00c9"), RecordType::iconLocation, Value::uint32(1)));
}

TEST(RecordTest, TextValuesCompareAsUnicodeText)
{
    using P = Tessera::PlistValue;
    const QString composed = QStringLiteral("caf\u00e9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    // The dictionaries list their entries in opposite order and carry the accented text both as a
    // key and inside a nested array, so normalising only the top level would not be enough.
    const std::vector<std::pair<Value, Value>> equal {
        {Value::string(composed), Value::string(decomposed)},
        {Value::propertyList(P::string(composed)), Value::propertyList(P::string(decomposed))},
        {Value::propertyList(P::dictionary({{composed, P::int_(1)}, {"b", P::array({P::string(composed)})}})),
         Value::propertyList(P::dictionary({{"b", P::array({P::string(decomposed)})}, {decomposed, P::int_(1)}}))},
    };
    for (const auto &[a, b] : equal) {
        SCOPED_TRACE(qPrintable(a.description()));
        EXPECT_EQ(a, b);
        EXPECT_EQ(qHash(a), qHash(b));
    }
    EXPECT_EQ(Record(".", RecordType::spotlightComment, Value::string(composed)),
              Record(".", RecordType::spotlightComment, Value::string(decomposed)));

    // Case and missing accents still count, and a property list holding a string differs from a
    // plain string with the same text.
    const std::vector<std::pair<Value, Value>> different {
        {Value::string(composed), Value::string(QStringLiteral("CAF\u00c9"))},
        {Value::string(composed), Value::string(QStringLiteral("cafe"))},
        {Value::propertyList(P::string(composed)), Value::string(composed)},
        {Value::propertyList(P::dictionary({{composed, P::int_(1)}})),
         Value::propertyList(P::dictionary({{"cafe", P::int_(1)}}))},
    };
    for (const auto &[a, b] : different)
        EXPECT_FALSE(a == b) << qPrintable(a.description()) << " " << qPrintable(b.description());
}

TEST(RecordOrderTest, NamesIgnoreCaseAndDiacriticsThenCodesAscend)
{
    const auto order = [](const char16_t *a, FourCC ta, const char16_t *b, FourCC tb) {
        return Tessera::compareRecords(Record(QString::fromUtf16(a), RecordType::fromFourCC(ta), Value::null()),
                                       Record(QString::fromUtf16(b), RecordType::fromFourCC(tb), Value::null()));
    };
    EXPECT_EQ(order(u"APP", "Iloc", u"app", "icvp"), std::weak_ordering::less);
    EXPECT_EQ(order(u"app", "icvp", u"APP", "Iloc"), std::weak_ordering::greater);
    // Equivalent means only the same place in the order. Names that differ in case or accents
    // still belong to unequal records.
    EXPECT_EQ(order(u"a", "Iloc", u"A", "Iloc"), std::weak_ordering::equivalent);
    EXPECT_EQ(order(u"caf\u00e9", "Iloc", u"cafe", "Iloc"), std::weak_ordering::equivalent);
    EXPECT_EQ(order(u"b", "Iloc", u"A", "Iloc"), std::weak_ordering::greater);
    EXPECT_EQ(order(u".", "vstl", u".", "Iloc"), std::weak_ordering::greater);
    // Codes compare as unsigned numbers; read as signed, FFFFFFFF would be -1 and sort first.
    EXPECT_EQ(order(u"x", FourCC(0xFFFFFFFFu), u"x", "Iloc"), std::weak_ordering::greater);
}

// Ordering a whole store at once keeps the order of comparing its records two by two, equal ones in list order.
TEST(RecordOrderTest, AStoreSortedAtOnceIsInRecordOrder)
{
    // Few pieces and short names make ties likely. The mix of case pairs, composed and decomposed
    // accents, a surrogate pair and punctuation is where prepared sort keys could disagree with
    // direct comparison.
    static const char16_t *const pieces[] = {u"a", u"A", u"b", u"Z", u"z", u".", u"_", u"0", u" ", u"\u00e9",
        u"e\u0301", u"\u00c9", u"\u00df", u"\u4e2d", u"\U0001F600", u"item", u"Item", u"ITEM", u"-"};
    const FourCC codes[] = {FourCC("Iloc"), FourCC("icvp"), FourCC("vstl"), FourCC("cmmt"), FourCC("bwsp")};
    QRandomGenerator random(4242);
    for (int round = 0; round < 50; ++round) {
        QList<Record> records;
        // The upper bound is exclusive, so a round has 1 to 399 records. The countdown also
        // becomes the value, which gives each record of a round its own number.
        for (int i = random.bounded(1, 400); i > 0; --i) {
            QString name;
            for (int length = random.bounded(1, 7); length > 0; --length)
                name += QString::fromUtf16(pieces[random.bounded(int(std::size(pieces)))]);
            records.append(Record(name, RecordType::fromFourCC(codes[random.bounded(5)]), Value::uint32(i)));
        }
        // Keys are appended in list order, so the positions returned later are indexes into
        // records.
        RecordOrderKeys keys(records.size());
        for (const Record &record : records)
            keys.append(record.filename, record.type.fourCC().rawValue);
        QList<Record> expected = records;
        std::stable_sort(expected.begin(), expected.end(),
            [](const Record &a, const Record &b) { return Tessera::compareRecords(a, b) < 0; });
        QList<Record> sorted;
        for (const std::uint32_t position : keys.sortedPositions())
            sorted.append(records[position]);
        ASSERT_EQ(sorted.size(), expected.size());
        // The values are unique within a round, so even a swap of two records with the same name
        // and type shows.
        for (qsizetype i = 0; i < sorted.size(); ++i)
            ASSERT_EQ(sorted[i].value, expected[i].value) << "round " << round << " at " << i;
    }
}

TEST(DescriptionTest, RecordsValuesAndPropertyLists)
{
    using P = Tessera::PlistValue;
    EXPECT_EQ(Record("a", RecordType::iconLocation, Value::data(QByteArray(16, 0))).description(),
              QStringLiteral("Tessera.Record(filename: \"a\", type: Iloc, value: data(16 bytes))"));
    // Timestamps count from 1970 but property list dates from 2001, so 0 prints differently in the
    // two. Data, bookmarks and containers print only their size or count.
    const std::vector<std::pair<Value, const char *>> values {
        {Value::boolean(true), "boolean(true)"},
        {Value::uint32(42), "uint32(42)"},
        {Value::uint16(7), "uint16(7)"},
        {Value::uint64(18446744073709551615ull), "uint64(18446744073709551615)"},
        {Value::timestamp(0), "timestamp(1970-01-01 00:00:00 +0000)"},
        {Value::fourCC(FourCC("icnv")), "fourCC(icnv)"},
        {Value::string("hi"), "string(\"hi\")"},
        {Value::bookmark("abc"), "bookmark(3 bytes)"},
        {Value::null(), "null"},
        {Value::propertyList(P::double_(0.1)), "propertyList(0.1)"},
        {Value::propertyList(P::string("x")), "propertyList(\"x\")"},
        {Value::propertyList(P::int_(-3)), "propertyList(-3)"},
        {Value::propertyList(P::bool_(false)), "propertyList(false)"},
        {Value::propertyList(P::data("ab")), "propertyList(<2 bytes>)"},
        {Value::propertyList(P::date(0)), "propertyList(2001-01-01 00:00:00 +0000)"},
        {Value::propertyList(P::array({P::int_(1), P::int_(2)})), "propertyList([2 items])"},
        {Value::propertyList(P::dictionary({{"k", P::int_(1)}})), "propertyList({1 keys})"},
    };
    for (const auto &[value, text] : values)
        EXPECT_EQ(value.description(), QString::fromUtf8(text));

    EXPECT_EQ(Tessera().description(), QStringLiteral("Tessera with 0 records:\n"));
    EXPECT_EQ(Tessera({Record(".", RecordType::viewStyle, Value::fourCC(FourCC("icnv")))}).description(),
              QStringLiteral("Tessera with 1 record:\n  Tessera.Record(filename: \".\", type: vstl, value: "
                             "fourCC(icnv))\n"));
}

TEST(PlistValueTest, EqualityIgnoresDictionaryOrderAndSignOfZero)
{
    using P = Tessera::PlistValue;
    // 0.0 and -0.0 compare equal but have different bit patterns, so a hash made from the raw bits
    // would break the rule that equal values hash alike.
    const P a = P::dictionary({{"x", P::int_(1)}, {"y", P::double_(0.0)}});
    const P b = P::dictionary({{"y", P::double_(-0.0)}, {"x", P::int_(1)}});
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Being contained in the other dictionary is not enough. Number kinds do not mix either, so
    // the integer 1 differs from the real 1.0.
    EXPECT_FALSE(a == P::dictionary({{"x", P::int_(1)}}));
    EXPECT_FALSE(P::int_(1) == P::double_(1.0));
    EXPECT_FALSE(P::array({P::int_(1), P::int_(2)}) == P::array({P::int_(2), P::int_(1)}));
    EXPECT_EQ(qHash(P::double_(0.0)), qHash(P::double_(-0.0)));

    P dictionary = P::dictionary();
    dictionary.insert("b", P::int_(1));
    dictionary.insert("a", P::int_(2));
    // Inserting an existing key replaces its value in place: the size stays 2, and b stays first
    // but now holds 3.
    dictionary.insert("b", P::int_(3));
    ASSERT_EQ(dictionary.toDictionary()->size(), 2u);
    EXPECT_EQ(dictionary.toDictionary()->front().first, QStringLiteral("b"));
    EXPECT_EQ(dictionary.value("b")->toInt(), 3);
}

TEST(RecordCodecTest, PropertyListBlobs)
{
    using P = Tessera::PlistValue;
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>iconSize</key><integer>64</integer><key>gridSpacing</key><real>54</real></dict></plist>)";
    BinaryWriter blob;
    blob.writeUInt32(std::uint32_t(xml.size()));
    blob.writeBytes(xml);
    BinaryReader reader(blob.data());
    const Value value = Tessera::readValue(reader, FourCC::blob);
    // The content, not the type code, decides that a blob becomes a property list. The kind is
    // asserted because the next line dereferences the result.
    ASSERT_EQ(value.kind(), Value::Kind::propertyList);
    EXPECT_EQ(*value.toPropertyList(), P::dictionary({{"iconSize", P::int_(64)}, {"gridSpacing", P::double_(54)}}));
    // Written back as a binary property list, so the bytes change.
    const QByteArray written = encodedValue(value);
    EXPECT_EQ(written.mid(8, 8), QByteArray("bplist00"));
    // Skips only the four bytes of type code, as readValue expects to start at the length.
    BinaryReader again(written.mid(4));
    EXPECT_EQ(Tessera::readValue(again, FourCC::blob), value);

    // A 128-bit integer above the signed 64-bit range cannot be held: the blob stays data.
    const QByteArray bigInteger = hexBytes("62706C6973743030 14 0000000000000000 FFFFFFFFFFFFFFFF 08"
                                           "0000000000000101000000000000000100000000000000000000000000000019");
    BinaryWriter bigBlob;
    bigBlob.writeUInt32(std::uint32_t(bigInteger.size()));
    bigBlob.writeBytes(bigInteger);
    BinaryReader bigReader(bigBlob.data());
    EXPECT_EQ(Tessera::readValue(bigReader, FourCC::blob), Value::data(bigInteger));
}

TEST(PlistValueTest, BinaryDataIsDeterministicAndReadsBack)
{
    using P = Tessera::PlistValue;
    // The keys are not in alphabetical order. After reading back, b must still come first, so
    // neither direction may sort them.
    const P value = P::dictionary({{"b", P::array({P::int_(-1), P::bool_(true), P::date(12.5)})},
                                   {"a", P::data("xyz")},
                                   {"c", P::string(QStringLiteral("caf\u00e9"))}});
    const QByteArray bytes = value.binaryPropertyListData();
    EXPECT_TRUE(bytes.startsWith("bplist00"));
    EXPECT_EQ(value.binaryPropertyListData(), bytes);
    const auto back = P::fromPropertyListData(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, value);
    EXPECT_EQ(back->toDictionary()->front().first, QStringLiteral("b"));
    EXPECT_FALSE(P::fromPropertyListData("bplist00garbage"));
}
