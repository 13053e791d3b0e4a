/*
 * Tests reading and writing of the B-tree that holds the records in a store file. The reading
 * tests assemble small trees by hand, with chosen header words and node bytes, and match the exact
 * error or diagnostic each one causes. The writing tests size their records around the 4096-byte
 * page to force particular splits, then check the header, the node placement and the records read
 * back.
 */
#include "TesseraTestSupport.h"

namespace {

using Record = Tessera::Record;
using Value = Tessera::Value;

// Encodes a record with an empty value. A one-letter name takes 14 bytes: 4 for the length, 2 for
// the letter, 4 for the type and 4 for the value type.
QByteArray nullRecord(const char *name, FourCC type = FourCC("Iloc"))
{
    return Tessera::encodeRecord(Record(QString::fromLatin1(name), RecordType::fromFourCC(type), Value::null()));
}

// A file whose tree has the header words given and whose blocks 2 and up are the given nodes, each in a
// 32-byte block from allocator offset 64 on (or in the block of the size power given).
FileSpec treeFile(std::initializer_list<std::uint32_t> header, const QList<QByteArray> &nodes, int power = 5)
{
    FileSpec spec;
    spec.blockCount = std::uint32_t(nodes.size()) + 2;
    spec.blocks = {{32, words(header)}};
    std::uint32_t offset = 64;
    spec.addresses = {{1, 32 | 5}};
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        // Rounds the offset up to a multiple of the block size. This keeps the low five bits of
        // the address clear, and they carry the size power: offset 64 with power 5 gives 64 | 5.
        offset = (offset + (1u << power) - 1) / (1u << power) * (1u << power);
        spec.addresses.insert(std::uint32_t(i) + 2, offset | std::uint32_t(power));
        spec.blocks.insert(offset, nodes[i]);
        offset += 1u << power;
    }
    // Moves the root block to the next 4096 boundary once the nodes pass offset 4096, so that the
    // two do not overlap.
    if (offset > 4096)
        spec.rootOffset = (offset + 4095) / 4096 * 4096;
    return spec;
}

// Names are padded to three digits, so creation order is also sorted order and results can be
// compared directly. Each record encodes to its payload plus 24 bytes: 4 for the length, 8 for the
// four-letter name, 4 each for type, value type and data size.
QList<Record> bigRecords(int count, int payload)
{
    QList<Record> records;
    for (int i = 0; i < count; ++i)
        records.append(Record(QStringLiteral("r%1").arg(i, 3, 10, QChar('0')), RecordType::iconLocation,
                              Value::data(QByteArray(payload, char('a' + i % 26)))));
    return records;
}

} // namespace

TEST(RecordBTreeReadTest, DamagedTreesFailWithTheirMessage)
{
    // A leaf starts with the word 0 followed by its record count. In an internal node the first
    // word is the rightmost child instead, and each record has its left child in front.
    const QByteArray emptyLeaf = words({0, 0});
    struct Case
    {
        const char *name;
        FileSpec spec;
        const char *expected;
    };
    FileSpec hugeNode = treeFile({2, 0, 0, 1, 4096}, {emptyLeaf});
    // Puts the node in a block of 2^13 = 8192 bytes, twice the page size. It covers 8192 to 16383,
    // so the root block has to move to 16384.
    hugeNode.addresses.insert(2, 8192 | 13);
    hugeNode.blocks = {{32, words({2, 0, 0, 1, 4096})}, {8192, emptyLeaf}};
    hugeNode.rootOffset = 16384;
    FileSpec farNode = treeFile({2, 0, 0, 1, 4096}, {emptyLeaf});
    // Points block 2 far past the end of the file and leaves the rest of the tree sound, so only
    // the node's range can fail.
    farNode.addresses.insert(2, 65536 | 5);
    FileSpec farHeader = treeFile({2, 0, 0, 1, 4096}, {emptyLeaf});
    farHeader.addresses.insert(1, 65536 | 5);
    // The record claims 0x1E = 30 bytes of data. With 8 bytes of node words and 18 of record
    // fields it would end at 56, beyond its 32-byte block. The filler at 96 makes sure those bytes
    // exist in the file, so the block limit is what stops the read.
    FileSpec longRecord = treeFile({2, 0, 1, 1, 4096}, {words({0, 1}) + hexBytes("00000001 0061 496C6F63 626C6F62 0000001E")});
    longRecord.blocks.insert(96, QByteArray(64, 'x'));

    // Each tree is meant to break one rule, with the other header words kept plausible so that an
    // earlier check does not fire first. For example, "levels above nodes" claims 3 levels with 2
    // nodes, and "two nodes claimed" counts 2 where the walk meets 1. The duplicate cases use
    // 64-byte blocks, because two 14-byte records and the node words need 36 bytes.
    const std::vector<Case> cases {
        {"page size 2048", treeFile({2, 0, 0, 1, 2048}, {emptyLeaf}), "Invalid B-tree header"},
        {"root 0", treeFile({0, 0, 0, 1, 4096}, {emptyLeaf}), "Invalid B-tree header"},
        {"root not a block", treeFile({7, 0, 0, 1, 4096}, {emptyLeaf}), "Invalid block address"},
        {"node count 0", treeFile({2, 0, 0, 0, 4096}, {emptyLeaf}), "Corrupted file: Invalid B-tree node count"},
        {"levels above nodes", treeFile({2, 3, 0, 2, 4096}, {emptyLeaf}),
         "Corrupted file: B-tree height exceeds node count"},
        {"two nodes claimed", treeFile({2, 0, 0, 2, 4096}, {emptyLeaf}), "Corrupted file: B-tree node count mismatch"},
        {"levels over a leaf", treeFile({2, 1, 0, 1, 4096}, {emptyLeaf}), "Corrupted file: B-tree height mismatch"},
        {"record count", treeFile({2, 0, 1, 1, 4096}, {emptyLeaf}), "Corrupted file: B-tree record count mismatch"},
        {"node of 8192 bytes", hugeNode, "Invalid B-tree header"},
        {"node beyond file", farNode, "Corrupted file: Node exceeds file length"},
        {"header beyond file", farHeader, "Corrupted file: B-tree block exceeds file length"},
        {"leaf count beyond block", treeFile({2, 0, 5, 1, 4096}, {words({0, 5})}),
         "Corrupted file: Leaf node record count exceeds block size"},
        {"leaf record beyond block", longRecord, "Corrupted file: Leaf node record exceeds block size"},
        {"internal without records", treeFile({3, 1, 0, 2, 4096}, {emptyLeaf, words({2, 0})}),
         "Corrupted file: Internal node has no records"},
        {"internal count beyond block", treeFile({3, 1, 2, 2, 4096}, {emptyLeaf, words({2, 2})}),
         "Corrupted file: Internal node record count exceeds block size"},
        {"zero child", treeFile({3, 1, 1, 2, 4096}, {emptyLeaf, words({2, 1, 0}) + nullRecord("a")}),
         "Corrupted file: Internal node contains zero child pointer"},
        {"child named twice", treeFile({3, 1, 1, 2, 4096}, {emptyLeaf, words({2, 1, 2}) + nullRecord("a")}),
         "Corrupted file: B-tree contains duplicate node reference"},
        {"internal record beyond block",
         treeFile({4, 1, 1, 3, 4096}, {emptyLeaf, emptyLeaf, words({3, 1, 2}) + nullRecord("abcdefghij")}),
         "Corrupted file: Internal node record exceeds block size"},
        {"deeper than the node count allows",
         treeFile({3, 0, 2, 1, 4096}, {emptyLeaf, words({4, 1, 4}) + nullRecord("a"), words({2, 1, 2}) + nullRecord("b")}),
         "Corrupted file: B-tree depth exceeds supported limit"},
        {"duplicate key", treeFile({2, 0, 2, 1, 4096}, {words({0, 2}) + nullRecord("a") + nullRecord("a")}, 6),
         "Corrupted file: Duplicate record key"},
        {"duplicate key composed and decomposed",
         treeFile({2, 0, 2, 1, 4096},
                  {words({0, 2}) + hexBytes("00000001 00E9 496C6F63 00000000 00000002 0065 0301 496C6F63 00000000")}, 6),
         "Corrupted file: Duplicate record key"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readErrorText(c.spec.bytes()), QString::fromLatin1(c.expected));
    }
}

TEST(RecordBTreeReadTest, OrderProblemsAreDiagnosticsOnly)
{
    // The recorder has to exist before the read so that it receives the messages.
    DiagnosticRecorder diagnostics;
    const Tessera outOfOrder = Tessera::fromData(
        treeFile({2, 0, 2, 1, 4096}, {words({0, 2}) + nullRecord("b") + nullRecord("A")}, 6).bytes());
    // "b" before "A" is out of order when case is ignored. The message names the earlier record,
    // and both records are still returned in file order.
    EXPECT_EQ(diagnostics.messages, QStringList {"Leaf node record order is invalid for b"});
    ASSERT_EQ(outOfOrder.records.size(), 2);
    EXPECT_EQ(outOfOrder.records[0].filename, QStringLiteral("b"));

    diagnostics.messages.clear();
    // Names that differ only in case tie in the ordering, so there is no message, yet they are
    // different keys and both are kept.
    const Tessera sameName = Tessera::fromData(
        treeFile({2, 0, 2, 1, 4096}, {words({0, 2}) + nullRecord("a") + nullRecord("A")}, 6).bytes());
    EXPECT_TRUE(diagnostics.messages.isEmpty());
    EXPECT_EQ(sameName.records.size(), 2);

    diagnostics.messages.clear();
    // Block 3 is the root: its separator "c" has leaf "m" on the left and leaf "z" on the right.
    // The walk gives m, c, z, and "m" before "c" is the reported problem.
    const Tessera internal = Tessera::fromData(
        treeFile({3, 1, 3, 3, 4096},
                 {words({0, 1}) + nullRecord("m"), words({4, 1, 2}) + nullRecord("c"), words({0, 1}) + nullRecord("z")},
                 6)
            .bytes());
    EXPECT_EQ(diagnostics.messages, QStringList {"Internal node record order is invalid for m"});
    ASSERT_EQ(internal.records.size(), 3);
    EXPECT_EQ(internal.records[1].filename, QStringLiteral("c"));
}

TEST(RecordBTreeWriteTest, FirstSplitMakesLeavesTwoAndThreeUnderRootFour)
{
    // Each record takes 1024 bytes, so a leaf has room for three: 8 + 3 * 1024 = 3080, while a
    // fourth would make 4104. Five records therefore need a split.
    const QList<Record> records = bigRecords(5, 1000);
    const QByteArray bytes = Tessera(records).data();
    // Root block 4, one level, five records, three nodes. The root gets its number after both
    // leaves because it is created by the split.
    EXPECT_EQ(bytes.mid(36, 20), words({4, 1, 5, 3, 4096}));
    const Tessera back = Tessera::fromData(bytes);
    EXPECT_EQ(back.records, records);
    // Pre-order placement: the root first, then the leaves.
    const auto offset = [&](std::uint32_t block) { return back.allocator.blockAddresses[block] & ~31u; };
    EXPECT_LT(offset(4), offset(2));
    EXPECT_LT(offset(2), offset(3));
}

TEST(RecordBTreeWriteTest, TwoRecordLeafSplitsAtTheEdge)
{
    // Two records of 2064 bytes come to 4128 and do not fit one page. One moves up as the
    // separator and the other fills a leaf, so the tree has three nodes for two records.
    const QList<Record> records = bigRecords(2, 2040);
    const QByteArray bytes = Tessera(records).data();
    EXPECT_EQ(bytes.mid(36, 20), words({4, 1, 2, 3, 4096}));
    const Tessera back = Tessera::fromData(bytes);
    EXPECT_EQ(back.records, records);
    // Separator 0: leaf 2 is empty.
    const auto [position, size] = back.allocator.blockRange(2);
    EXPECT_EQ(bytes.mid(position, 8), words({0, 0}));
}

TEST(RecordBTreeWriteTest, PageSizeLimits)
{
    const auto record = [](int payload) {
        return Record("a", RecordType::iconLocation, Value::data(QByteArray(payload, 'p')));
    };
    // The 4088 bytes and the 8 bytes of node words fill the 4096-byte page exactly, so one more
    // payload byte must be refused.
    ASSERT_EQ(Tessera::encodeRecord(record(4070)).size(), 4088);
    EXPECT_EQ(Tessera::fromData(Tessera({record(4070)}).data()).records, QList<Record> {record(4070)});
    EXPECT_EQ(tesseraErrorText([&] { Tessera({record(4071)}).data(); }),
              QStringLiteral("Write failed: Record exceeds B-tree page size"));

    // A separator above 4084 bytes keeps its root over the page size.
    const QList<Record> records {Record("a", RecordType::iconLocation, Value::null()),
                                 Record("b", RecordType::iconLocation, Value::data(QByteArray(4068, 'p'))),
                                 Record("c", RecordType::iconLocation, Value::null())};
    // Record "b" takes 4086 bytes. The three records need 8 + 14 + 4086 + 14 = 4122 bytes, so the
    // leaf splits and "b" moves up. In the root it also needs a child pointer: 8 + 4 + 4086 =
    // 4098, two bytes too many.
    EXPECT_EQ(tesseraErrorText([&] { Tessera(records).data(); }), QStringLiteral("Write failed: Node exceeds page size"));
}

// Each record takes 2124 bytes, so a leaf holds one, and so does an internal node, since 8 + 2 *
// 2128 = 4264 is over the page.
TEST(RecordBTreeWriteTest, InternalNodesOfTwoHugeRecordsAreRefused)
{
    // Every split of such an internal node leaves one half without records.
    EXPECT_EQ(tesseraErrorText([] { Tessera(bigRecords(6, 2100)).data(); }),
              QStringLiteral("Write failed: Unable to split B-tree node"));
}

TEST(RecordBTreeWriteTest, DeepTreesReadBackInOrder)
{
    // At 1524 bytes each, a node holds at most two records. A single internal level could carry 3
    // * 2 + 2 = 8, so 60 records need more levels.
    const QList<Record> records = bigRecords(60, 1500);
    const QByteArray bytes = Tessera(records).data();
    // The word at byte 40 is the second header word, the number of levels.
    EXPECT_GE(word32(bytes, 40), 2u);
    DiagnosticRecorder diagnostics;
    const Tessera back = Tessera::fromData(bytes);
    EXPECT_EQ(back.records, records);
    EXPECT_TRUE(diagnostics.messages.isEmpty());
    // Writing the tree that was read must give the same bytes, so the layout depends on the
    // records and not on how the store was filled.
    EXPECT_EQ(back.data(), bytes);
}
