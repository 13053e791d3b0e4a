/*
 * Checks how the block container is laid out, read and rejected. Some tests compare a written
 * store with exact bytes and free lists, others edit a FileSpec and compare the resulting error
 * text, and the last ones call the address decoding and free-list computation directly. A block
 * address packs the offset and, in its low five bits, the power of two of the size: 0x100C is
 * offset 4096 with 2^12 bytes. Offsets do not count the first four bytes of the file, so that
 * block starts at position 4100.
 */
#include "TesseraTestSupport.h"

namespace {

using Record = Tessera::Record;
using Value = Tessera::Value;

// One unreadable file: a label for failure output, the description it is built from, and the error
// text, which must match in full.
struct DamagedFile
{
    const char *name;
    FileSpec spec;
    const char *expected;
};

// Each call starts from a fresh default FileSpec, so no edit carries over into another case.
template<typename Edit>
FileSpec edited(Edit edit)
{
    FileSpec spec;
    edit(spec);
    return spec;
}

} // namespace

TEST(BuddyAllocatorTest, EmptyStoreWritesTheKnownFile)
{
    const QByteArray bytes = Tessera().data();
    // Four leading bytes, the root block's offset of 4096 and its size of 4096 add up to 8196.
    ASSERT_EQ(bytes.size(), 8196);
    // The root block's offset appears twice around its size, and the reader requires both copies
    // to agree.
    EXPECT_EQ(bytes.left(20), words({1, 0x42756431, 4096, 4096, 4096}));
    // Block 1 has address 0x25, offset 32 with 32 bytes, so it fills positions 36 to 67. Block 2,
    // address 0x45, follows at 68.
    EXPECT_EQ(bytes.mid(36, 32), words({2, 0, 0, 1, 4096}) + QByteArray(12, '\0'));
    EXPECT_EQ(bytes.mid(68, 32), QByteArray(32, '\0'));

    const Tessera store = Tessera::fromData(bytes);
    EXPECT_TRUE(store.records.isEmpty());
    EXPECT_EQ(store.allocator.blockCount, 3u);
    EXPECT_EQ(store.allocator.blockAddresses.size(), 256);
    EXPECT_EQ(store.allocator.blockAddresses.mid(0, 4), (QList<std::uint32_t> {0x100C, 0x25, 0x45, 0}));
    EXPECT_EQ(store.allocator.tableOfContents, (QMap<QString, std::uint32_t> {{"DSDB", 1}}));
    std::array<QList<std::uint32_t>, 32> expected {};
    // List n holds the offsets of free blocks of 2^n bytes. Used blocks end at 96, and the gap up
    // to the root block at 4096 splits into aligned pieces: 32 bytes at 96, 128 at 128, 256 at 256
    // and so on. List 6 stays empty because 96 is not a multiple of 64. The first 32 bytes belong
    // to no list.
    expected[5] = {96};
    expected[7] = {128};
    expected[8] = {256};
    expected[9] = {512};
    expected[10] = {1024};
    expected[11] = {2048};
    EXPECT_EQ(store.allocator.freeLists, expected);

    // The hand-made twin of that file is the same bytes.
    FileSpec spec;
    spec.freeLists = expected;
    EXPECT_EQ(spec.bytes(), bytes);
}

TEST(BuddyAllocatorTest, LeafOfThreeHundredBytesGetsABlockOf512)
{
    // 18 bytes of record head plus 274 bytes of data plus the 8-byte node header.
    const Tessera store({Record("a", RecordType::iconLocation, Value::data(QByteArray(274, 'x')))});
    const QByteArray bytes = store.data();
    const Tessera back = Tessera::fromData(bytes);
    // The 300 bytes round up to 512, and a block must start at a multiple of its size, so offset
    // 512 is used. That leaves 64, 128 and 256 free below it and 1024 and 2048 above, with nothing
    // in list 9.
    EXPECT_EQ(back.allocator.blockAddresses[2], 512u | 9);
    EXPECT_EQ(back.allocator.blockAddresses[0], 4096u | 12);
    std::array<QList<std::uint32_t>, 32> expected {};
    expected[6] = {64};
    expected[7] = {128};
    expected[8] = {256};
    expected[10] = {1024};
    expected[11] = {2048};
    EXPECT_EQ(back.allocator.freeLists, expected);
    EXPECT_EQ(back.records, store.records);
    // Offset 512 lies at position 516, where the 8-byte node header begins.
    EXPECT_EQ(bytes.mid(516, 8), words({0, 1}));
}

TEST(BuddyAllocatorTest, BigRootBlockMovesToTheNextPowerOfTwo)
{
    // Hundreds of nodes need more than 768 block addresses, which no longer fit 4096 bytes.
    QList<Record> records;
    // Zero padding makes the names sort in the order of their numbers. Addresses are stored in
    // groups of 256, so more than 768 take 1024 slots, whose 4096 bytes leave no room for the rest
    // of a 4096-byte root block.
    for (int i = 0; i < 1800; ++i)
        records.append(Record(QStringLiteral("item%1").arg(i, 5, 10, QChar('0')), RecordType::iconLocation,
                              Value::data(QByteArray(2000, char(i)))));
    const QByteArray bytes = Tessera(records).data();
    const std::uint32_t rootOffset = word32(bytes, 8);
    const std::uint32_t rootSize = word32(bytes, 12);
    EXPECT_GT(rootSize, 4096u);
    EXPECT_EQ(rootOffset % rootSize, 0u);
    // The root block comes last, so its end plus the four leading bytes is the file length.
    EXPECT_EQ(bytes.size(), qsizetype(rootOffset) + rootSize + 4);
    const Tessera back = Tessera::fromData(bytes);
    EXPECT_EQ(back.records.size(), records.size());
    EXPECT_EQ(back.data(), bytes);
}

TEST(BuddyAllocatorTest, DamagedContainersFailWithTheirMessage)
{
    // A case has to get past the checks made before the one it names. Offset 6 is patched into
    // both copies, at 8 and 16, so that they still agree. Size 16 is a power of two but too small,
    // while 48 is large enough but no power of two. A file of 4000 bytes is shorter than the
    // 4096-byte root block; one of 8000 is longer than the block but ends before offset 4096 plus
    // its size.
    const std::vector<DamagedFile> cases {
        {"prefix 0", edited([](FileSpec &s) { s.prefix = 0; }), "Invalid file header"},
        {"magic Bud2", edited([](FileSpec &s) { s.magic = 0x42756432; }), "Invalid file magic number"},
        {"offset 6", edited([](FileSpec &s) { s.patches = {{8, 6}, {16, 6}}; }), "Corrupted file: Allocator offset is misaligned"},
        {"size 16", edited([](FileSpec &s) { s.rootSize = 16; }), "Corrupted file: Allocator block size is too small"},
        {"size 48", edited([](FileSpec &s) { s.rootSize = 48; }),
         "Corrupted file: Allocator block size must be a power of two"},
        {"size beyond file", edited([](FileSpec &s) { s.truncateTo = 4000; }),
         "Corrupted file: Allocator block size exceeds file length"},
        {"block beyond file", edited([](FileSpec &s) { s.truncateTo = 8000; }),
         "Corrupted file: Allocator block exceeds file length"},
        {"offsets differ", edited([](FileSpec &s) { s.repeatedOffset = 2048; }), "Root block offset mismatch"},
        {"block count 0", edited([](FileSpec &s) { s.blockCount = 0; }), "Corrupted file: Invalid block count"},
        {"addresses beyond data", edited([](FileSpec &s) {
             // A count of 2000 rounds up to 2048 addresses, or 8192 bytes, more than the 4096-byte
             // root block holds. Only 256 slots are written, so the claim stays unmet.
             s.blockCount = 2000;
             s.addressSlots = 256;
         }),
         "Corrupted file: Block addresses exceed remaining data"},
        {"address after count", edited([](FileSpec &s) { s.addresses.insert(3, 128 | 5); }),
         "Corrupted file: Block address exceeds block count"},
        {"no toc", edited([](FileSpec &s) { s.tableOfContents.clear(); }),
         "Corrupted file: Missing table of contents"},
        {"toc above count", edited([](FileSpec &s) { s.tocCount = 4; }),
         "Corrupted file: Table of contents count exceeds block count"},
        {"toc beyond data", edited([](FileSpec &s) {
             // A count of 1000 takes 1024 slots, or 4096 bytes, hence the larger root block. The
             // 900 entries stay below the block count, so that check passes, but at five bytes or
             // more each they need at least 4500 bytes where about 4084 remain.
             s.blockCount = 1000;
             s.rootSize = 8192;
             s.rootOffset = 8192;
             s.tocCount = 900;
         }),
         "Corrupted file: Table of contents exceeds remaining data"},
        {"toc empty name", edited([](FileSpec &s) { s.tableOfContents = {{"", 1}}; }),
         "Corrupted file: Table of contents entry has empty name"},
        {"toc name beyond data", edited([](FileSpec &s) {
             // The small root block ends well before the cut, so the length check on the block
             // passes. The cut comes after 200 of the 255 name bytes: 100 for the block's
             // position, 8 for its head, 1024 for 256 addresses, 4 for the entry count and 1 for
             // the name length.
             s.rootOffset = 96;
             s.rootSize = 32;
             s.tableOfContents = {{QByteArray(255, 'D'), 1}};
             s.truncateTo = 100 + 8 + 1024 + 4 + 1 + 200;
         }),
         "Corrupted file: Table of contents name exceeds remaining data"},
        {"toc name not ascii", edited([](FileSpec &s) { s.tableOfContents = {{"DS\xC3\xA9", 1}}; }),
         "Corrupted file: Invalid ASCII string"},
        {"toc duplicate", edited([](FileSpec &s) { s.tableOfContents = {{"DSDB", 1}, {"DSDB", 2}}; }),
         "Corrupted file: Duplicate table of contents entry"},
        {"toc block at count", edited([](FileSpec &s) { s.tableOfContents = {{"DSDB", 3}}; }),
         "Corrupted file: Table of contents block number exceeds block count"},
        {"toc block 0", edited([](FileSpec &s) { s.tableOfContents = {{"DSDB", 0}}; }),
         "Corrupted file: Table of contents block number is invalid"},
        {"free list beyond data", edited([](FileSpec &s) {
             // The 13 bytes are the table of contents: count 4, name length 1, "DSDB" 4 and block
             // number 4. After them come 31 words, one fewer than the counts of 32 free lists
             // need.
             s.rootOffset = 96;
             s.rootSize = 32;
             s.truncateTo = 100 + 8 + 1024 + 13 + 4 * 31;
         }),
         "Corrupted file: Unexpected end of data"},
        {"free list count beyond data", edited([](FileSpec &s) { s.patches = {{EmptyFile::freeLists + 12, 0x10000}}; }),
         "Corrupted file: Free list exceeds remaining data"},
        {"free list misaligned", edited([](FileSpec &s) { s.freeLists[5] = {48}; }),
         "Corrupted file: Free list offset is misaligned"},
        {"root address power 4", edited([](FileSpec &s) { s.addresses.insert(0, 4096 | 4); }), "Invalid block address"},
        {"root address offset", edited([](FileSpec &s) { s.addresses.insert(0, 8192 | 12); }),
         "Corrupted file: Allocator block offset mismatch"},
        {"root address size", edited([](FileSpec &s) { s.addresses.insert(0, 4096 | 11); }),
         "Corrupted file: Allocator block size mismatch"},
        {"no DSDB", edited([](FileSpec &s) { s.tableOfContents = {{"xyzw", 1}}; }), "Invalid B-tree header"},
        {"empty", edited([](FileSpec &s) { s.truncateTo = 0; }), "Corrupted file: Unexpected end of data"},
        {"first word 2", edited([](FileSpec &s) { s.prefix = 2; }), "Invalid file header"},
    };
    for (const DamagedFile &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readErrorText(c.spec.bytes()), QString::fromLatin1(c.expected));
    }
}

TEST(BuddyAllocatorTest, AcceptedOddities)
{
    FileSpec spec;
    // List 0 stands for blocks of one byte, so odd offsets are aligned there, whereas 48 in list 5
    // is refused because it is not a multiple of 32.
    spec.freeLists[0] = {3, 7};
    spec.tableOfContents.append({"xyzw", 2});
    // Must exist before the read, which is when the message about the unknown entry is issued.
    DiagnosticRecorder diagnostics;
    const Tessera store = Tessera::fromData(spec.bytes());
    EXPECT_EQ(store.allocator.freeLists[0], (QList<std::uint32_t> {3, 7}));
    EXPECT_EQ(diagnostics.messages, QStringList {"Unknown table of contents entry: xyzw"});
}

TEST(BuddyAllocatorTest, BlockCountAbove256ReadsAMultipleOf256Addresses)
{
    FileSpec spec;
    // 256 addresses fill one group exactly; 257 start a second group and give 512. The unused
    // slots hold zero, which the reader accepts.
    spec.blockCount = 256;
    EXPECT_EQ(Tessera::fromData(spec.bytes()).allocator.blockAddresses.size(), 256);

    spec.blockCount = 257;
    spec.rootSize = 8192;
    spec.rootOffset = 8192;
    EXPECT_EQ(Tessera::fromData(spec.bytes()).allocator.blockAddresses.size(), 512);
    // Slot 300 is among the 512 read but lies beyond the count of 257, so a nonzero address there
    // is an error.
    spec.addresses.insert(300, 128 | 5);
    EXPECT_EQ(readErrorText(spec.bytes()), QStringLiteral("Corrupted file: Block address exceeds block count"));
}

TEST(BuddyAllocatorTest, BlockRangeDecodesAddresses)
{
    struct Case
    {
        std::uint32_t address;
        qint64 position; // -1: rejected
        qint64 size;
    };
    // 0x0209 is offset 512 with 2^9 bytes, at position 516. 0x0309 fails because 768 is not a
    // multiple of 512, and 0x0024 because 2^4 bytes is too small for a block.
    const std::vector<Case> cases {
        {0x100C, 4100, 4096}, {0x1008, 4100, 256}, {0x0209, 516, 512},
        {0x0309, -1, 0},      {0x0024, -1, 0},     {0, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        BuddyAllocator allocator;
        allocator.blockAddresses = {0, c.address};
        if (c.position < 0) {
            EXPECT_THROW(allocator.blockRange(1), BuddyAllocator::Error);
        } else {
            EXPECT_EQ(allocator.blockRange(1), (std::pair<qint64, qint64>(c.position, c.size)));
        }
    }
    BuddyAllocator counted;
    // Block 2 has a well-formed address, so only the count of 2 can reject it; block 7 lies beyond
    // the list as well.
    counted.blockAddresses = {0, 0x100C, 0x100C};
    counted.blockCount = 2;
    EXPECT_NO_THROW(counted.blockRange(1));
    EXPECT_THROW(counted.blockRange(2), BuddyAllocator::Error);
    EXPECT_THROW(counted.blockRange(7), BuddyAllocator::Error);
}

TEST(BuddyAllocatorTest, FreeListsOfOverlappingOrUnalignableSpace)
{
    // Each entry is block number, offset and power of two. The first block covers 32 to 63 and the
    // second starts at 48, inside it.
    EXPECT_EQ(tesseraErrorText([] { BuddyAllocator::computeFreeLists({{1, 32, 5}, {2, 48, 5}}, 4096); }),
              QStringLiteral("Write failed: Allocated blocks overlap"));
    // The space from 64 to 80 is 16 bytes, too little for the smallest block of 32.
    EXPECT_EQ(tesseraErrorText([] { BuddyAllocator::computeFreeLists({{1, 32, 5}}, 80); }),
              QStringLiteral("Write failed: Unable to align free blocks"));
    // Free space runs from 64 to 256 and from 512 to 1024, which gives blocks of 64, 128 and 512
    // bytes.
    const auto lists = BuddyAllocator::computeFreeLists({{1, 32, 5}, {2, 256, 8}}, 1024);
    EXPECT_EQ(lists[6], (QList<std::uint32_t> {64}));
    EXPECT_EQ(lists[7], (QList<std::uint32_t> {128}));
    EXPECT_EQ(lists[9], (QList<std::uint32_t> {512}));
}
