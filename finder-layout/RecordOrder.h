#pragma once

// The order of records in a folder-settings file: file names with case and diacritics folded away, then by
// UTF-16 code unit (this matches the Finder's own files for ASCII names, punctuation included), then type codes.
// Callers that order many records take each name's order key once and compare keys.

#include <QString>
#include <compare>
#include <cstdint>
#include <vector>

// The name with diacritics and case folded away, except that ASCII upper case is left for the comparison to
// fold: an ASCII name is its own key, so most keys cost nothing.
QString recordOrderKey(const QString &filename);

std::weak_ordering compareRecordOrder(
    const QString &keyA, std::uint32_t codeA, const QString &keyB, std::uint32_t codeB);

// The record order of a whole store at once: every name's key folded (ASCII case included) into one contiguous
// buffer, each entry with its first units packed into numbers, so that sorting many records compares numbers
// and neighbouring memory instead of following a separately allocated key per record.
class RecordOrderKeys
{
public:
    explicit RecordOrderKeys(qsizetype count);

    // Adds the next record (positions count from 0 in the order of the calls).
    void append(const QString &filename, std::uint32_t code);
    // The positions in record order; records that compare equal keep their order. Sorts the keys in place.
    std::vector<std::uint32_t> sortedPositions();

private:
    // The key's first twelve units, four to a word, each word big-endian: most names differ within them, and
    // only the units after them are kept in the buffer.
    static constexpr int prefixWords = 3;
    static constexpr std::uint32_t prefixUnits = 4 * prefixWords;
    struct Entry
    {
        std::uint64_t prefix[prefixWords]; // zero-padded
        std::uint32_t tailOffset; // in the buffer: the units after the prefix
        std::uint32_t length;
        std::uint32_t code;
        std::uint32_t position;
    };

    bool less(const Entry &a, const Entry &b) const;

    std::vector<char16_t> m_units;
    std::vector<Entry> m_entries;
};
