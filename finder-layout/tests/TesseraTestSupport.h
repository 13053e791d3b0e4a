/*
 * Builds small store files in memory, intact or damaged, and captures how Tessera reacts to them.
 * A test adjusts a FileSpec, turns it into a QByteArray with bytes(), and passes that to
 * readErrorText() or to Tessera itself. The positions in EmptyFile describe a FileSpec left at its
 * defaults, so a changed field can move what follows it.
 */
#pragma once

// Helpers shared by the Tessera tests: hex bytes, patching big-endian words and checking errors.

#include "QtPrinters.h"
#include "Tessera.h"

#include <QByteArray>
#include <QString>
#include <QMap>
#include <bit>
#include <gtest/gtest.h>

// Spaces and commas only aid reading: "12 34,AB" gives three bytes. fromHex() skips characters
// that are not hex digits, so a typo changes the bytes without an error.
inline QByteArray hexBytes(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', "").replace(',', ""));
}

inline void patch32(QByteArray &bytes, qsizetype position, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[position + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

inline std::uint32_t word32(const QByteArray &bytes, qsizetype position)
{
    return *uint32BE(bytes, position);
}

// The description of the TesseraError that `action` throws, or a note that it threw none.
template<typename Action>
QString tesseraErrorText(Action &&action)
{
    try {
        action();
    } catch (const TesseraError &error) {
        return error.errorDescription();
    }
    return QStringLiteral("(no error)");
}

inline QString readErrorText(const QByteArray &bytes)
{
    return tesseraErrorText([&] { (void)Tessera::fromData(bytes); });
}

// Collects the diagnostics of the calling thread's parses while alive.
class DiagnosticRecorder
{
public:
    DiagnosticRecorder()
    {
        // The handler holds this object's address, so the recorder must stay in place while it is
        // installed. The destructor installs an empty handler, not the previous one, so recorders
        // should not be nested.
        Tessera::setDiagnosticHandler([this](const QString &message) { messages.append(message); });
    }
    ~DiagnosticRecorder() { Tessera::setDiagnosticHandler({}); }
    QStringList messages;
};

// Positions inside the 8196-byte file of an empty store.
namespace EmptyFile {
// Allocator offsets count from byte 4 of the file, so the block at offset 32 starts at 36 and the
// root block at 4096 starts at 4100.
constexpr qsizetype treeHeader = 36;
constexpr qsizetype leaf = 68;
constexpr qsizetype rootBlock = 4100;
constexpr qsizetype addresses = rootBlock + 8;
constexpr qsizetype tocCount = addresses + 256 * 4;
// Past the count word, the name's length byte, the four letters of "DSDB" and its block number:
// 5132 + 13 = 5145.
constexpr qsizetype freeLists = tocCount + 4 + 1 + 4 + 4;
} // namespace EmptyFile

inline QByteArray words(std::initializer_list<std::uint32_t> values)
{
    BinaryWriter writer;
    for (const std::uint32_t value : values)
        writer.writeUInt32(value);
    return writer.data();
}

// A hand-made folder-settings file; every field defaults to the file of an empty store.
struct FileSpec
{
    std::uint32_t prefix = 1;
    std::uint32_t magic = 0x42756431;
    std::uint32_t rootOffset = 4096;
    std::uint32_t rootSize = 4096;
    std::optional<std::uint32_t> repeatedOffset;
    std::uint32_t blockCount = 3;
    std::uint32_t reserved = 0;
    // Block number → address; block 0 defaults to the root block.
    QMap<std::uint32_t, std::uint32_t> addresses {{1, 32 | 5}, {2, 64 | 5}};
    std::optional<std::uint32_t> addressSlots;
    QList<std::pair<QByteArray, std::uint32_t>> tableOfContents {{"DSDB", 1}};
    std::optional<std::uint32_t> tocCount;
    std::array<QList<std::uint32_t>, 32> freeLists {};
    // Allocator offset → bytes placed there.
    QMap<std::uint32_t, QByteArray> blocks {{32, words({2, 0, 0, 1, 4096})}, {64, words({0, 0})}};
    std::optional<qsizetype> truncateTo;
    // File position → word written over the finished file.
    QList<std::pair<qsizetype, std::uint32_t>> patches;

    QByteArray rootBlock() const
    {
        // Slots come in whole groups of 256, with at least one group: 3 blocks get 256 slots, 300
        // get 512.
        const std::uint32_t slotCount = addressSlots.value_or(blockCount <= 256 ? 256 : (blockCount + 255) / 256 * 256);
        QMap<std::uint32_t, std::uint32_t> all = addresses;
        // An address carries the exponent of the block's size in its low bits: 4096 | 12 for a
        // root block of 4096 bytes. A test that supplies block 0 keeps its own value.
        if (!all.contains(0))
            all.insert(0, rootOffset | std::uint32_t(std::countr_zero(rootSize)));
        BinaryWriter writer;
        writer.writeUInt32(blockCount);
        writer.writeUInt32(reserved);
        for (std::uint32_t i = 0; i < slotCount; ++i)
            writer.writeUInt32(all.value(i, 0));
        writer.writeUInt32(tocCount.value_or(std::uint32_t(tableOfContents.size())));
        for (const auto &[name, block] : tableOfContents) {
            writer.writeUInt8(std::uint8_t(name.size()));
            writer.writeBytes(name);
            writer.writeUInt32(block);
        }
        for (const auto &list : freeLists) {
            writer.writeUInt32(std::uint32_t(list.size()));
            for (const std::uint32_t offset : list)
                writer.writeUInt32(offset);
        }
        return writer.data();
    }

    QByteArray bytes() const
    {
        QByteArray file = words({prefix, magic, rootOffset, rootSize, repeatedOffset.value_or(rootOffset)});
        file.append(16, '\0');
        const auto place = [&file](qsizetype position, const QByteArray &content) {
            if (file.size() < position + content.size())
                file.resize(position + content.size(), '\0');
            file.replace(position, content.size(), content);
        };
        // The blocks go in first, so the root block wins where they overlap.
        for (auto it = blocks.cbegin(); it != blocks.cend(); ++it)
            place(qsizetype(it.key()) + 4, it.value());
        place(qsizetype(rootOffset) + 4, rootBlock());
        // This only pads: a root block longer than rootSize stays whole. The defaults end at 4096
        // + 4 + 4096 = 8196 bytes.
        if (file.size() < qsizetype(rootOffset) + 4 + rootSize)
            file.resize(qsizetype(rootOffset) + 4 + rootSize, '\0');
        // Patches follow all placing, so nothing overwrites them. They must lie inside the file as
        // it is before truncation.
        for (const auto &[position, value] : patches)
            patch32(file, position, value);
        if (truncateTo)
            file.truncate(*truncateTo);
        return file;
    }
};
