#pragma once

// The B-tree ("DSDB") that holds the records: the checked depth-first reader and the builder of new trees.

#include "BuddyAllocator.h"
#include "TesseraRecord.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class BinaryReader;

class RecordBTree
{
public:
    static constexpr std::uint32_t pageSize = 4096;

    // A record of a tree being written: its number in record order and the size of its encoding.
    struct RecordSlot
    {
        std::uint32_t number = 0;
        std::uint32_t size = 0;
    };
    // Writes the encoding of record `number`, exactly its size in bytes, at `destination`.
    using RecordWriter = std::function<void(std::uint32_t number, char *destination)>;

    // A node of a tree being written.
    struct BTreeNode
    {
        std::uint32_t blockID = 0;
        bool isLeaf = true;
        QList<RecordSlot> records;
        std::vector<std::unique_ptr<BTreeNode>> children;
        qint64 encodedSize = 8; // kept with the records: the node's bytes in the file
    };

    struct Built
    {
        BuddyAllocator::TreeHeader header;
        std::unique_ptr<BTreeNode> root;
        QList<const BTreeNode *> nodes; // pre-order, each checked by checkNode
    };

    // Reads the tree whose header block is `headerBlock`, appending its records in tree order; throws. The
    // check for two records of one key, the last of a tree's checks, is the store's (it indexes the records).
    static void read(BinaryReader &reader, const BuddyAllocator &allocator, std::uint32_t headerBlock,
        QList<TesseraRecord> &records);

    // Builds a tree over records in record order, from their sizes alone; throws TesseraError.
    static Built build(const QList<RecordSlot> &records);

    // Throws TesseraError when the node cannot be written or read back.
    static void checkNode(const BTreeNode &node);
    // Writes the node's encodedSize bytes at `destination`, each record through `writeRecord`; the node has
    // passed checkNode.
    static void writeNode(const BTreeNode &node, char *destination, const RecordWriter &writeRecord);
};
