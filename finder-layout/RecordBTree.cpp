/*
 * Reads a B-tree of records out of an allocator's blocks and builds new trees for writing. Reading
 * checks the header block, lets TreeWalk append the records of all nodes to one list, then
 * compares the totals gathered on the way with the header. Building feeds record sizes to
 * TreeBuilder one by one, lists the finished nodes parent first and fills in the header; writeNode
 * lays out a node in the form the walk expects. Structural errors end in exceptions, while
 * misordered records are only reported.
 */
#include "RecordBTree.h"

#include "BinaryReader.h"
#include "BinaryWriter.h"
#include "RecordOrder.h"
#include "Tessera.h"
#include "TesseraDiagnostics.h"

#include <QSet>
#include <algorithm>
#include <limits>

namespace {

using TesseraFailure::corrupted;
using TesseraFailure::writeFailed;

// One walk over the whole tree: the visited set, counters and previous record are shared by every node.
class TreeWalk
{
public:
    TreeWalk(
        BinaryReader &reader, const BuddyAllocator &allocator, QList<TesseraRecord> &records, std::uint32_t depthLimit)
        : m_reader(reader)
        , m_allocator(allocator)
        , m_records(records)
        , m_depthLimit(depthLimit)
    {
    }

    // Visits a node's subtree in order: each child before the record that follows its pointer, the
    // rightmost child last. A node starts with the rightmost child's block number and the record
    // count, 8 bytes together.
    void walk(std::uint32_t blockNumber, std::uint32_t depth)
    {
        if (depth > m_depthLimit)
            corrupted("B-tree depth exceeds supported limit");
        // A block met twice means a cycle or a child with two parents, and would deliver its
        // records again.
        if (visited.contains(blockNumber))
            corrupted("B-tree contains duplicate node reference");
        visited.insert(blockNumber);

        const auto [position, size] = m_allocator.blockRange(blockNumber);
        const qint64 length = m_reader.data().size();
        // Subtracts instead of adding, so position + size is not formed before it is known to lie
        // within the file.
        if (length - size < position)
            corrupted("Node exceeds file length");
        if (size > qint64(RecordBTree::pageSize))
            throw TesseraError(TesseraError::Case::invalidBTreeHeader);
        if (position > std::numeric_limits<qint64>::max() - size)
            corrupted("Node size exceeds supported range");
        const qint64 end = position + size;

        m_reader.seek(position);
        const std::uint32_t rightmost = m_reader.readUInt32();
        const std::uint32_t count = m_reader.readUInt32();
        if (m_reader.position() > end)
            corrupted("Node header exceeds block size");

        // A zero rightmost pointer marks a leaf. Its count is checked before the loop at 12 bytes
        // or more per record: a full page leaves 4096 - 8 = 4088 bytes, hence at most 340 records.
        if (rightmost == 0) {
            if (count != 0 && count > (end - m_reader.position()) / 12)
                corrupted("Leaf node record count exceeds block size");
            for (std::uint32_t i = 0; i < count; ++i) {
                TesseraRecord record = Tessera::readRecord(m_reader);
                if (m_reader.position() > end)
                    corrupted("Leaf node record exceeds block size");
                take(std::move(record), "Leaf node record order is invalid for ");
            }
            return;
        }

        sawInternalNode = true;
        deepestInternalDepth = std::max(deepestInternalDepth, depth);
        if (count == 0)
            corrupted("Internal node has no records");
        // Each entry needs 4 more bytes for its child pointer, 16 in all, so a full page allows at
        // most 255.
        if (count > (end - m_reader.position()) / 16)
            corrupted("Internal node record count exceeds block size");
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t child = m_reader.readUInt32();
            if (child == 0)
                corrupted("Internal node contains zero child pointer");
            // The recursion moves the shared reader to other blocks, so the place after the
            // pointer is kept and restored before the record is read.
            const qint64 resume = m_reader.position();
            walk(child, depth + 1);
            m_reader.seek(resume);
            TesseraRecord record = Tessera::readRecord(m_reader);
            if (m_reader.position() > end)
                corrupted("Internal node record exceeds block size");
            take(std::move(record), "Internal node record order is invalid for ");
        }
        walk(rightmost, depth + 1);
    }

    // Public like the counters below, because read compares them with the header after the walk.
    QSet<std::uint32_t> visited;
    std::uint64_t recordCount = 0;
    bool sawInternalNode = false;
    std::uint32_t deepestInternalDepth = 0;

private:
    // Appends a record after comparing it with the one taken before it, even if that came from
    // another node. A wrong order yields a diagnostic and the record is still kept; equal keys
    // pass, as only a result above zero is reported.
    void take(TesseraRecord record, const char *orderMessage)
    {
        // Each name is folded once, and kept for the comparison with the next record.
        QString key = recordOrderKey(record.filename);
        const std::uint32_t code = record.type.fourCC().rawValue;
        if (m_previous >= 0 && compareRecordOrder(m_previousKey, m_previousCode, key, code) > 0)
            reportTesseraDiagnostic(QString::fromLatin1(orderMessage) + m_records[m_previous].filename);
        m_records.append(std::move(record));
        m_previous = m_records.size() - 1;
        m_previousKey = std::move(key);
        m_previousCode = code;
        ++recordCount;
    }

    BinaryReader &m_reader;
    const BuddyAllocator &m_allocator;
    QList<TesseraRecord> &m_records;
    std::uint32_t m_depthLimit;
    // An index rather than a pointer, since appending may move the list's storage; -1 until the
    // first record is taken.
    qsizetype m_previous = -1;
    QString m_previousKey;
    std::uint32_t m_previousCode = 0;
};

// What a record adds to a node: its bytes, and a child pointer in an internal node.
qint64 recordCost(const RecordBTree::BTreeNode &node, RecordBTree::RecordSlot record)
{
    // A 30-byte record costs 30 bytes in a leaf and 34 in an internal node.
    return qint64(record.size) + (node.isLeaf ? 0 : 4);
}

void appendToNode(RecordBTree::BTreeNode &node, RecordBTree::RecordSlot record)
{
    node.records.append(record);
    node.encodedSize += recordCost(node, record);
}

void recountNode(RecordBTree::BTreeNode &node)
{
    // The 8 bytes are the rightmost pointer and the record count, so an internal node's last child
    // is paid for here and not by a record.
    node.encodedSize = 8;
    for (const RecordBTree::RecordSlot record : node.records)
        node.encodedSize += recordCost(node, record);
}

// The separator belongs to neither half: it moves up into the parent, with right as the child that
// follows it. The left half stays in the node that was split.
struct Split
{
    RecordBTree::RecordSlot separator;
    std::unique_ptr<RecordBTree::BTreeNode> right;
};

// A base class and not a member, so that nextBlock is set before TreeBuilder's constructor calls
// newNode for root: bases are initialized ahead of members.
struct BlockNumbering
{
    // Block 0 is the allocator's root block and 1 the tree's header block.
    std::uint32_t nextBlock = 2;
};

class TreeBuilder : private BlockNumbering
{
public:
    TreeBuilder()
        : root(newNode(true))
    {
    }

    std::unique_ptr<RecordBTree::BTreeNode> root;

    // Adds a record at the right edge of the tree. Records must arrive in record order, since
    // nothing here compares them.
    void add(RecordBTree::RecordSlot record)
    {
        // A record has to fit into a node of its own beside the 8-byte header, so 4088 bytes is
        // the largest size accepted.
        if (qint64(record.size) + 8 > qint64(RecordBTree::pageSize))
            writeFailed("Record exceeds B-tree page size");
        if (std::optional<Split> split = insert(*root, record)) {
            // The root itself was split, so the tree grows by one level at the top. At the first
            // split the old root keeps block 2, its sibling has taken 3 and the new root gets 4.
            auto newRoot = newNode(false);
            appendToNode(*newRoot, split->separator);
            newRoot->children.push_back(std::move(root));
            newRoot->children.push_back(std::move(split->right));
            root = std::move(newRoot);
        }
    }

private:
    std::unique_ptr<RecordBTree::BTreeNode> newNode(bool leaf)
    {
        auto node = std::make_unique<RecordBTree::BTreeNode>();
        node->blockID = nextBlock++;
        node->isLeaf = leaf;
        return node;
    }

    // Descends through the last child to the rightmost leaf and carries splits back up: each level
    // takes in the separator and sibling from below and may overflow in turn. A node exceeds the
    // page size only between the append and the split that follows.
    std::optional<Split> insert(RecordBTree::BTreeNode &node, RecordBTree::RecordSlot record)
    {
        if (node.isLeaf) {
            appendToNode(node, record);
        } else {
            if (node.children.empty())
                writeFailed("Missing child pointer");
            if (std::optional<Split> split = insert(*node.children.back(), record)) {
                appendToNode(node, split->separator);
                node.children.push_back(std::move(split->right));
            }
        }
        if (node.encodedSize > qint64(RecordBTree::pageSize))
            return split(node);
        return std::nullopt;
    }

    // Picks the record to move up so that both halves fit a page and differ least in size; on a
    // tie the lower index wins. Three leaf records of 1500 bytes give the sums 0, 1500, 3000 and
    // 4500, and index 1 leaves 1508 bytes on each side.
    static qsizetype separatorIndex(const RecordBTree::BTreeNode &node)
    {
        const qsizetype count = node.records.size();
        QList<qint64> sums {0};
        for (const RecordBTree::RecordSlot record : node.records)
            sums.append(sums.last() + recordCost(node, record));
        const qint64 total = sums.last();
        const auto search = [&](qsizetype from, qsizetype to) -> qsizetype {
            qsizetype best = -1;
            qint64 bestDifference = 0;
            for (qsizetype i = from; i <= to; ++i) {
                const qint64 left = sums[i] + 8;
                const qint64 right = total - sums[i + 1] + 8;
                if (left > qint64(RecordBTree::pageSize) || right > qint64(RecordBTree::pageSize))
                    continue;
                const qint64 difference = left > right ? left - right : right - left;
                if (best < 0 || difference < bestDifference) {
                    best = i;
                    bestDifference = difference;
                }
            }
            return best;
        };
        // The first search keeps at least one record on both sides, which takes three records or
        // more.
        qsizetype index = search(1, count - 2);
        // Falls back to the end positions, which leave one side without records. A leaf with
        // records of 3000 and 2000 bytes has a difference of 2000 at index 0 and 3000 at index 1,
        // so the first record moves up.
        if (index < 0)
            index = search(0, count - 1);
        if (index < 0)
            writeFailed("Unable to split B-tree node");
        return index;
    }

    // Keeps the records before the separator in node and moves those after it to a new right
    // sibling. With 5 records and 6 children split at index 2, each side ends up with 2 records
    // and 3 children.
    Split split(RecordBTree::BTreeNode &node)
    {
        const qsizetype index = separatorIndex(node);
        if (!node.isLeaf && qsizetype(node.children.size()) <= index)
            writeFailed("Invalid internal node structure");
        auto right = newNode(node.isLeaf);
        Split result {node.records[index], nullptr};
        right->records = node.records.mid(index + 1);
        node.records.resize(index);
        // The records were moved without appendToNode, so both sizes must be counted anew.
        recountNode(*right);
        recountNode(node);
        if (!node.isLeaf) {
            for (auto it = node.children.begin() + index + 1; it != node.children.end(); ++it)
                right->children.push_back(std::move(*it));
            node.children.resize(index + 1);
        }
        result.right = std::move(right);
        return result;
    }
};

// Checks a node and lists it before its children, noting the greatest depth of an internal node.
// deepestInternal stays empty for a lone leaf, which sets that apart from an internal root at
// depth 0.
void listPreOrder(const RecordBTree::BTreeNode &node, std::uint32_t depth, RecordBTree::Built &built,
    std::optional<std::uint32_t> &deepestInternal)
{
    RecordBTree::checkNode(node);
    built.nodes.append(&node);
    if (!node.isLeaf)
        deepestInternal = std::max(deepestInternal.value_or(0), depth);
    for (const auto &child : node.children)
        listPreOrder(*child, depth + 1, built, deepestInternal);
}

// Stores the most significant byte first, whatever the machine's byte order, and returns the place
// after it: 258 becomes the bytes 0, 0, 1, 2.
char *putUInt32(char *destination, std::uint32_t value)
{
    destination[0] = char(value >> 24);
    destination[1] = char(value >> 16);
    destination[2] = char(value >> 8);
    destination[3] = char(value);
    return destination + 4;
}

} // namespace

void RecordBTree::read(
    BinaryReader &reader, const BuddyAllocator &allocator, std::uint32_t headerBlock, QList<TesseraRecord> &records)
{
    const auto [position, size] = allocator.blockRange(headerBlock);
    const qint64 length = reader.data().size();
    if (length - size < position)
        corrupted("B-tree block exceeds file length");
    // The five 32-bit fields read below take 20 bytes.
    if (size < 20)
        throw TesseraError(TesseraError::Case::invalidBTreeHeader);
    reader.seek(position);
    const std::uint32_t rootNode = reader.readUInt32();
    if (rootNode == 0)
        throw TesseraError(TesseraError::Case::invalidBTreeHeader);
    const std::uint32_t levels = reader.readUInt32();
    const std::uint32_t recordCount = reader.readUInt32();
    const std::uint32_t nodeCount = reader.readUInt32();
    const std::uint32_t headerPageSize = reader.readUInt32();
    if (nodeCount == 0)
        corrupted("Invalid B-tree node count");
    if (nodeCount < levels)
        corrupted("B-tree height exceeds node count");
    if (headerPageSize != pageSize)
        throw TesseraError(TesseraError::Case::invalidBTreeHeader);
    if (reader.position() > position + size)
        corrupted("B-tree header exceeds block size");

    // A path cannot hold more nodes than the whole tree, so the node count bounds the recursion,
    // capped at 1024 for large counts.
    TreeWalk walk(reader, allocator, records, std::min<std::uint32_t>(nodeCount, 1024));
    walk.walk(rootNode, 0);

    if (walk.recordCount > std::numeric_limits<std::uint32_t>::max())
        corrupted("B-tree record count exceeds UInt32");
    if (std::uint64_t(walk.visited.size()) != nodeCount)
        corrupted("B-tree node count mismatch");
    if (walk.recordCount != recordCount)
        corrupted("B-tree record count mismatch");
    // The header counts internal levels only: 0 for a lone leaf, and 1 for a root directly above
    // leaves, whose depth 0 gives 0 + 1.
    if (levels != (walk.sawInternalNode ? walk.deepestInternalDepth + 1 : 0))
        corrupted("B-tree height mismatch");
}

RecordBTree::Built RecordBTree::build(const QList<RecordSlot> &records)
{
    TreeBuilder builder;
    for (const RecordSlot record : records)
        builder.add(record);
    if (std::uint64_t(records.size()) > std::numeric_limits<std::uint32_t>::max())
        writeFailed("Record count exceeds UInt32");

    Built built;
    std::optional<std::uint32_t> deepestInternal;
    listPreOrder(*builder.root, 0, built, deepestInternal);
    built.header.rootNode = builder.root->blockID;
    built.header.levels = deepestInternal ? *deepestInternal + 1 : 0;
    built.header.recordCount = std::uint32_t(records.size());
    built.header.nodeCount = std::uint32_t(built.nodes.size());
    // Moving the owner leaves the nodes at their addresses, so the pointers in built.nodes stay
    // valid while built.root keeps the tree.
    built.root = std::move(builder.root);
    return built;
}

void RecordBTree::checkNode(const BTreeNode &node)
{
    if (std::uint64_t(node.records.size()) > std::numeric_limits<std::uint32_t>::max())
        writeFailed("Record count exceeds UInt32");
    if (!node.isLeaf) {
        if (node.children.empty())
            writeFailed("Missing rightmost child");
        // Each record has one child before it, and the rightmost child follows the last record.
        if (qsizetype(node.children.size()) != node.records.size() + 1)
            writeFailed("Invalid internal node structure");
    }
    if (node.encodedSize > qint64(pageSize))
        writeFailed("Node exceeds page size");
    // Splitting an internal node of two records over 2 KB each leaves one half empty, and no reader accepts
    // an internal node without records: refuse rather than write a file that cannot be opened again.
    if (!node.isLeaf && node.records.isEmpty())
        writeFailed("Unable to split B-tree node");
}

void RecordBTree::writeNode(const BTreeNode &node, char *destination, const RecordWriter &writeRecord)
{
    // The last child goes into the header and the others precede their records: 2 records and 3
    // children are laid out as child 2, the count, child 0, record 0, child 1, record 1.
    destination = putUInt32(destination, node.isLeaf ? 0 : node.children.back()->blockID);
    destination = putUInt32(destination, std::uint32_t(node.records.size()));
    for (qsizetype i = 0; i < node.records.size(); ++i) {
        if (!node.isLeaf)
            destination = putUInt32(destination, node.children[size_t(i)]->blockID);
        writeRecord(node.records[i].number, destination);
        // Advances by the size given at build time, so writeRecord must fill exactly that many
        // bytes.
        destination += node.records[i].size;
    }
}
