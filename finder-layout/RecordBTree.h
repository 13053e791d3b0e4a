#pragma once

// The B-tree ("DSDB") that holds the records: the checked depth-first reader and the builder of new trees.

#include "BuddyAllocator.h"
#include "TesseraRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstdint>
#include <memory>
#include <vector>

class BinaryReader;

class RecordBTree
{
public:
    static constexpr std::uint32_t pageSize = 4096;

    // A node of a tree being written.
    struct BTreeNode
    {
        std::uint32_t blockID = 0;
        bool isLeaf = true;
        QList<QByteArrayView> records; // encoded records, viewing the caller's buffer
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

    // Builds a tree from encoded records already in record order; throws TesseraError.
    static Built build(const QList<QByteArrayView> &encodedRecords);

    // Throws TesseraError when the node cannot be written or read back.
    static void checkNode(const BTreeNode &node);
    // Writes the node's encodedSize bytes at `destination`; the node has passed checkNode.
    static void writeNode(const BTreeNode &node, char *destination);
};
