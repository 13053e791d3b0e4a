#pragma once

// The buddy-allocated container ("Bud1") around the record tree: what the reader found, the lookup of a
// block by number, and the layout of a newly written file.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

class BinaryReader;

class BuddyAllocator
{
public:
    class Error : public std::exception
    {
    public:
        enum class Case { invalidBlockAddress };
        Case errorCase() const { return Case::invalidBlockAddress; }
        QString description() const { return QStringLiteral("Invalid block address"); }
        const char *what() const noexcept override { return "Invalid block address"; }
    };

    // A block the writer placed: its number, allocator offset and size power.
    struct AllocatedBlock
    {
        std::uint32_t blockID = 0;
        std::uint32_t offset = 0;
        std::uint32_t sizePower = 0;
    };

    // A span of allocator space.
    struct Range
    {
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };

    // The fields of the record tree's header block.
    struct TreeHeader
    {
        std::uint32_t rootNode = 0;
        std::uint32_t levels = 0;
        std::uint32_t recordCount = 0;
        std::uint32_t nodeCount = 0;
    };

    // A node of the record tree to be placed: its block number and size in bytes.
    struct NodeBlock
    {
        std::uint32_t blockID = 0;
        qsizetype size = 0;
    };
    // Writes node `index` of the list, exactly its size in bytes, at `destination`.
    using NodeWriter = std::function<void(qsizetype index, char *destination)>;

    QList<std::uint32_t> blockAddresses;
    std::optional<std::uint32_t> blockCount;
    QMap<QString, std::uint32_t> tableOfContents;
    std::array<QList<std::uint32_t>, 32> freeLists;

    // Checks the file header and reads the root block into this allocator; returns the block number of "DSDB".
    std::uint32_t read(BinaryReader &reader);

    // File position and size of a block; throws Error.
    std::pair<qint64, qint64> blockRange(std::uint32_t blockNumber) const;

    // The bytes of a whole new file holding the tree's header and nodes (in pre-order); throws TesseraError.
    // Each node is written straight into its place in the file, and only the space between blocks is zeroed.
    static QByteArray layOutFile(const TreeHeader &header, const QList<NodeBlock> &nodes, const NodeWriter &write);

    // Free lists of allocator space ending at `end` around the allocated blocks; throws TesseraError.
    static std::array<QList<std::uint32_t>, 32> computeFreeLists(const QList<AllocatedBlock> &allocated,
                                                                  std::uint64_t end);

private:
    void readRootBlock(BinaryReader &reader);
};
