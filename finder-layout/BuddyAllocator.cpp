/*
 * Reads and writes a container of numbered blocks, with the root block as number 0. An address
 * packs a block's offset with its size power in the low five bits, and the block's file position
 * is that offset plus 4. When reading, the file header is checked first, then the root block fills
 * the address table, table of contents and free lists that later block lookups depend on. When
 * writing, nodes are placed first, then the root block is sized to fit its own free lists, and
 * last the whole file is filled in one buffer.
 */
#include "BuddyAllocator.h"

#include "BinaryReader.h"
#include "BinaryWriter.h"
#include "TesseraDiagnostics.h"
#include "TesseraError.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint32_t kMagic = 0x42756431; // "Bud1"
constexpr std::uint64_t kMaxOffset = 0xFFFFFFFFu;

using TesseraFailure::corrupted;
using TesseraFailure::writeFailed;

// Address entries in the root block: at least 256, else the block count rounded up to a multiple of 256.
std::uint64_t addressSlots(std::uint64_t blockCount)
{
    return blockCount <= 256 ? 256 : (blockCount + 255) / 256 * 256;
}

std::uint64_t roundUp(std::uint64_t value, std::uint64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

QByteArray encodeRootBlock(
    const QList<BuddyAllocator::AllocatedBlock> &allocated, const std::array<QList<std::uint32_t>, 32> &freeLists)
{
    // The count is the highest block number plus one, so unused numbers below it keep a zero
    // address.
    std::uint64_t blockCount = 0;
    for (const auto &block : allocated)
        blockCount = std::max<std::uint64_t>(blockCount, std::uint64_t(block.blockID) + 1);
    const std::uint64_t slotCount = addressSlots(blockCount);
    QList<std::uint32_t> addresses(qsizetype(slotCount), 0);
    for (const auto &block : allocated) {
        if (block.blockID >= slotCount)
            writeFailed("Block count exceeds allocator limit");
        // Placed offsets are multiples of 32, which leaves the low five bits free for the power:
        // offset 0x2000 with power 12 becomes 0x200C.
        addresses[block.blockID] = block.offset | block.sizePower;
    }
    BinaryWriter writer;
    writer.writeUInt32(std::uint32_t(blockCount));
    writer.writeUInt32(0);
    for (const std::uint32_t address : addresses)
        writer.writeUInt32(address);
    // A single table of contents entry: name length 4, the name, then block number 1, which must
    // match the number layOutFile gives the tree header block.
    writer.writeUInt32(1);
    writer.writeUInt8(4);
    writer.writeASCII(QStringLiteral("DSDB"));
    writer.writeUInt32(1);
    for (const auto &list : freeLists) {
        writer.writeUInt32(std::uint32_t(list.size()));
        for (const std::uint32_t offset : list)
            writer.writeUInt32(offset);
    }
    return writer.data();
}

} // namespace

// Needs a fresh allocator: the table of contents is not cleared first, so entries left from an
// earlier read would count as duplicates.
std::uint32_t BuddyAllocator::read(BinaryReader &reader)
{
    if (reader.readUInt32() != 1)
        throw TesseraError(TesseraError::Case::invalidHeader);
    if (reader.readUInt32() != kMagic)
        throw TesseraError(TesseraError::Case::invalidMagic);
    const std::uint32_t rootOffset = reader.readUInt32();
    if (rootOffset % 4 != 0)
        corrupted("Allocator offset is misaligned");
    const std::uint32_t rootSize = reader.readUInt32();
    if (rootSize < 32)
        corrupted("Allocator block size is too small");
    if (!std::has_single_bit(rootSize))
        corrupted("Allocator block size must be a power of two");
    const qint64 length = reader.data().size();
    // With the size known to fit the file, the subtraction in the next check cannot go negative.
    if (qint64(rootSize) > length)
        corrupted("Allocator block size exceeds file length");
    if (length - qint64(rootSize) < qint64(rootOffset))
        corrupted("Allocator block exceeds file length");
    if (length - 4 < qint64(rootOffset))
        corrupted("Allocator offset exceeds file length");
    if (reader.readUInt32() != rootOffset)
        throw TesseraError(TesseraError::Case::offsetMismatch);
    reader.skip(16);

    // Allocator offsets do not count the file's first four bytes, hence the 4 added here.
    reader.seek(qint64(rootOffset) + 4);
    readRootBlock(reader);

    if (blockAddresses.isEmpty())
        corrupted("Allocator block address is missing");
    // Block 0 describes the root block itself, so its address must agree with the header: offset
    // 0x2000 and size 4096 require 0x200C, since 4096 is 2 to the power 12.
    const std::uint32_t rootAddress = blockAddresses.first();
    if ((rootAddress & 31) < 5)
        throw TesseraError(TesseraError::Case::invalidBlockAddress);
    if ((rootAddress & ~std::uint32_t(31)) != rootOffset)
        corrupted("Allocator block offset mismatch");
    if ((std::uint64_t(1) << (rootAddress & 31)) != rootSize)
        corrupted("Allocator block size mismatch");

    const auto dsdb = tableOfContents.constFind(QStringLiteral("DSDB"));
    if (dsdb == tableOfContents.cend())
        throw TesseraError(TesseraError::Case::invalidBTreeHeader);
    return *dsdb;
}

void BuddyAllocator::readRootBlock(BinaryReader &reader)
{
    const std::uint32_t count = reader.readUInt32();
    if (count == 0)
        corrupted("Invalid block count");
    blockCount = count;
    if (reader.readUInt32() != 0)
        reportTesseraDiagnostic(QStringLiteral("Allocator header contains non-zero reserved value"));

    // The slot count, not the block count, sets how many addresses are stored: 3 blocks still take
    // 256 slots, or 1024 bytes. Checking that before reserving keeps a bad count from causing a
    // huge allocation.
    const std::uint64_t slotCount = addressSlots(count);
    if (std::uint64_t(reader.remainingCount()) < 4 * slotCount)
        corrupted("Block addresses exceed remaining data");
    blockAddresses.clear();
    blockAddresses.reserve(qsizetype(slotCount));
    for (std::uint64_t i = 0; i < slotCount; ++i)
        blockAddresses.append(reader.readUInt32());
    // Slots past the block count are only filler and must be zero; with 3 blocks, these are slots
    // 3 to 255.
    for (std::uint64_t i = count; i < slotCount; ++i) {
        if (blockAddresses[qsizetype(i)] != 0)
            corrupted("Block address exceeds block count");
    }

    const std::uint32_t tocCount = reader.readUInt32();
    if (tocCount == 0)
        corrupted("Missing table of contents");
    if (tocCount > count)
        corrupted("Table of contents count exceeds block count");
    // Five bytes is a lower bound for an entry, its length byte and block number without the name.
    // Dividing the remaining bytes avoids multiplying an unchecked count.
    if (tocCount > reader.remainingCount() / 5)
        corrupted("Table of contents exceeds remaining data");
    for (std::uint32_t i = 0; i < tocCount; ++i) {
        const std::uint8_t nameLength = reader.readUInt8();
        if (nameLength == 0)
            corrupted("Table of contents entry has empty name");
        if (nameLength > reader.remainingCount())
            corrupted("Table of contents name exceeds remaining data");
        const QString name = reader.readASCIIString(nameLength);
        if (tableOfContents.contains(name))
            corrupted("Duplicate table of contents entry");
        const std::uint32_t blockNumber = reader.readUInt32();
        if (blockNumber >= count)
            corrupted("Table of contents block number exceeds block count");
        // Number 0 is the root block, which holds this table, so no entry may point to it.
        if (blockNumber == 0)
            corrupted("Table of contents block number is invalid");
        tableOfContents.insert(name, blockNumber);
        if (name != QLatin1String("DSDB"))
            reportTesseraDiagnostic(QStringLiteral("Unknown table of contents entry: ") + name);
    }

    // One list per size power. Each offset must be a multiple of its block size: for power 5 the
    // mask is 31, so 64 passes and 48 is refused.
    for (int power = 0; power < 32; ++power) {
        const std::uint32_t listCount = reader.readUInt32();
        if (std::uint64_t(reader.remainingCount()) < 4 * std::uint64_t(listCount))
            corrupted("Free list exceeds remaining data");
        QList<std::uint32_t> list;
        list.reserve(listCount);
        const std::uint32_t lowBits = std::uint32_t((std::uint64_t(1) << power) - 1);
        for (std::uint32_t i = 0; i < listCount; ++i) {
            const std::uint32_t offset = reader.readUInt32();
            if ((offset & lowBits) != 0)
                corrupted("Free list offset is misaligned");
            list.append(offset);
        }
        freeLists[power] = std::move(list);
    }
}

// Turns a block number into a file position and size using the tables filled by read. Address
// 0x100B has offset 0x1000 and power 11, giving position 4100 and size 2048. The file length plays
// no part in these checks.
std::pair<qint64, qint64> BuddyAllocator::blockRange(std::uint32_t blockNumber) const
{
    // The address table is padded to full slots, so the block count is the tighter limit when it
    // is set.
    if (blockCount && blockNumber >= *blockCount)
        throw Error();
    if (blockNumber >= std::uint64_t(blockAddresses.size()))
        throw Error();
    const std::uint32_t address = blockAddresses[blockNumber];
    const std::uint32_t power = address & 31;
    if (address == 0 || power < 5)
        throw Error();
    const std::uint64_t offset = address & ~std::uint32_t(31);
    const std::uint64_t size = std::uint64_t(1) << power;
    if (offset % size != 0)
        throw Error();
    return {qint64(offset) + 4, qint64(size)};
}

std::array<QList<std::uint32_t>, 32> BuddyAllocator::computeFreeLists(
    const QList<AllocatedBlock> &allocated, std::uint64_t end)
{
    // The first 32 bytes of allocator space belong to the file header, which has no block number;
    // listing them here keeps them out of the free lists.
    QList<Range> ranges {{0, 32}};
    for (const auto &block : allocated)
        ranges.append({block.offset, block.sizePower >= 32 ? 0 : std::uint64_t(1) << block.sizePower});
    std::stable_sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) { return a.offset < b.offset; });
    // After sorting, comparing neighbours is enough to find an overlap between blocks. Blocks that
    // merely touch are accepted.
    for (qsizetype i = 1; i < ranges.size(); ++i) {
        if (ranges[i].offset < ranges[i - 1].offset + ranges[i - 1].size)
            writeFailed("Allocated blocks overlap");
    }

    QList<Range> gaps;
    std::uint64_t cursor = 0;
    for (const Range &range : ranges) {
        if (range.offset > cursor)
            gaps.append({cursor, range.offset - cursor});
        cursor = range.offset + range.size;
    }
    if (cursor < end)
        gaps.append({cursor, end - cursor});

    std::array<QList<std::uint32_t>, 32> freeLists;
    // Each gap is cut into aligned power-of-two blocks, taking at every step the largest that both
    // fits and suits the offset. A gap from 64 to 2048 yields blocks at 64, 128, 256, 512 and
    // 1024, each as large as its offset.
    for (Range gap : gaps) {
        while (gap.size > 0) {
            int power = std::min(31, int(std::bit_width(gap.size)) - 1);
            while (power >= 5 && gap.offset % (std::uint64_t(1) << power) != 0)
                --power;
            // Blocks smaller than 32 bytes cannot be listed, so gaps must start and end on
            // multiples of 32.
            if (power < 5)
                writeFailed("Unable to align free blocks");
            freeLists[power].append(std::uint32_t(gap.offset));
            gap.offset += std::uint64_t(1) << power;
            gap.size -= std::uint64_t(1) << power;
        }
    }
    return freeLists;
}

QByteArray BuddyAllocator::layOutFile(const TreeHeader &header, const QList<NodeBlock> &nodes, const NodeWriter &write)
{
    // Block 1 is the tree header at offset 32, directly after the file header, so nodes start at
    // 64. Node numbers must avoid 0 and 1, which would share an address slot with the root or tree
    // header block.
    QList<AllocatedBlock> allocated {{1, 32, 5}};
    allocated.reserve(nodes.size() + 1);
    std::uint64_t cursor = 64;
    for (const NodeBlock &node : nodes) {
        const std::uint64_t size = std::uint64_t(node.size);
        if (size < 1 || size > kMaxOffset)
            writeFailed("Allocation size exceeds supported range");
        // Subtracting one keeps exact powers from doubling: 4096 gives power 12, while 4097 gives
        // 13.
        const int power = size <= 32 ? 5 : int(std::bit_width(size - 1));
        if (power > 31)
            writeFailed("Allocation size exceeds supported range");
        // A block starts at a multiple of its own size, as blockRange demands. From cursor 64, a
        // 4096-byte block goes to 4096 and the space between becomes free.
        const std::uint64_t offset = roundUp(cursor, std::uint64_t(1) << power);
        if (offset + (std::uint64_t(1) << power) > kMaxOffset)
            writeFailed("Allocation size exceeds supported range");
        allocated.append({node.blockID, std::uint32_t(offset), std::uint32_t(power)});
        cursor = offset + (std::uint64_t(1) << power);
    }

    std::uint64_t rootOffset = 0;
    int rootPower = 0;
    QByteArray rootBlock;
    // The root block stores the free lists, and these depend on where the root block lies and how
    // big it is. So each size from 4096 up is laid out and encoded in full, and the first that
    // holds its own encoding wins.
    for (int power = 12; power <= 31; ++power) {
        const std::uint64_t size = std::uint64_t(1) << power;
        const std::uint64_t offset = roundUp(cursor, size);
        if (offset + size > kMaxOffset + 1)
            break;
        QList<AllocatedBlock> withRoot = allocated;
        withRoot.append({0, std::uint32_t(offset), std::uint32_t(power)});
        QByteArray encoded = encodeRootBlock(withRoot, computeFreeLists(withRoot, offset + size));
        if (std::uint64_t(encoded.size()) <= size) {
            rootOffset = offset;
            rootPower = power;
            rootBlock = std::move(encoded);
            break;
        }
    }
    // Power 0 is never tried above, so it marks that no size fitted.
    if (rootPower == 0)
        writeFailed("Allocator block exceeds supported range");
    const std::uint64_t rootSize = std::uint64_t(1) << rootPower;

    // The leading 1 stands before allocator space; the next 32 bytes are the file header, and the
    // tree header fields therefore land at file position 36, which is offset 32 plus 4.
    BinaryWriter head;
    head.writeUInt32(1);
    head.writeUInt32(kMagic);
    head.writeUInt32(std::uint32_t(rootOffset));
    head.writeUInt32(std::uint32_t(rootSize));
    head.writeUInt32(std::uint32_t(rootOffset));
    head.writeZeros(16);
    head.writeUInt32(header.rootNode);
    head.writeUInt32(header.levels);
    head.writeUInt32(header.recordCount);
    head.writeUInt32(header.nodeCount);
    head.writeUInt32(4096);

    // The whole file at once, each block written in its place in file order; only padding and free space
    // between the blocks are zeroed, so the bytes are touched once.
    const qsizetype length = qsizetype(rootOffset + rootSize + 4);
    QByteArray file(length, Qt::Uninitialized);
    char *bytes = file.data();
    qsizetype written = 0;
    // Buffer bytes start uninitialized, so written must advance over each part in file order; a
    // skipped gap would leave stray memory in the file.
    const auto zeroTo = [&](qsizetype position) {
        if (position > written) {
            std::memset(bytes + written, 0, size_t(position - written));
            written = position;
        }
    };
    std::memcpy(bytes, head.data().constData(), size_t(head.data().size()));
    written = head.data().size();
    for (qsizetype index = 0; index < nodes.size(); ++index) {
        // Blocks were placed at rising offsets in list order (after the tree header block at index 0).
        const qsizetype position = qsizetype(allocated[index + 1].offset) + 4;
        zeroTo(position);
        // The callback must fill exactly the node's size, because zeroing resumes right after it.
        write(index, bytes + position);
        written = position + nodes[index].size;
    }
    zeroTo(qsizetype(rootOffset) + 4);
    std::memcpy(bytes + rootOffset + 4, rootBlock.constData(), size_t(rootBlock.size()));
    written = qsizetype(rootOffset) + 4 + rootBlock.size();
    zeroTo(length);
    return file;
}
