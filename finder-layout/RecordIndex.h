#pragma once

// Finds a store's records by file name and type code without normalising every name on every search: the key
// of each record (its file name in canonical form and its type code) kept beside the store's public list.
// Callers may change that list directly, so the index trusts itself only while the list is still the very one
// it was built over: it keeps a shared reference to the list's data, and any change through another holder
// detaches the list from it. A stale index is rebuilt on the next change made through it.

#include "FourCC.h"
#include "TesseraRecord.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTypeInfo>
#include <cstdint>
#include <optional>

class RecordIndex
{
public:
    struct Key
    {
        QString filename; // canonical form
        std::uint32_t code = 0;
        size_t hash = 0;

        friend bool operator==(const Key &a, const Key &b)
        {
            return a.hash == b.hash && a.code == b.code && a.filename == b.filename;
        }
    };

    RecordIndex() = default;
    RecordIndex(const RecordIndex &) = default;
    RecordIndex &operator=(const RecordIndex &) = default;
    // A store moved from is left with an empty list: its index must not vouch for it.
    RecordIndex(RecordIndex &&other) noexcept;
    RecordIndex &operator=(RecordIndex &&other) noexcept;

    static Key keyOf(const QString &filename, FourCC code);
    static Key keyOf(const TesseraRecord &record) { return keyOf(record.filename, record.type.fourCC()); }

    // True when the index describes `records` as they are now.
    bool isCurrentFor(const QList<TesseraRecord> &records) const;
    // Builds the index over `records` afresh; false when two records share a key.
    bool rebuild(const QList<TesseraRecord> &records);

    // Changes to the list, made together with the index (rebuilt first when stale).
    // Removes every record with the key of `record`, keeping the order of the rest, then appends it.
    void replace(QList<TesseraRecord> &records, TesseraRecord record);
    // Removes every record of that canonical name and, when given, that type code.
    void remove(QList<TesseraRecord> &records, const QString &filename, std::optional<FourCC> code);

    // Reads; meaningful only while the index is current for the list.
    // The position of the first record with that key.
    std::optional<qsizetype> firstPosition(const Key &key) const;
    // Every record's key, in list order.
    const QList<Key> &keys() const { return m_keys; }
    // Whether two records share a key (a store that holds them cannot be written).
    bool hasDuplicates() const { return m_surplus > 0; }

private:
    void makeCurrent(QList<TesseraRecord> &records);
    // Drops the shared reference so that the list can change in place, and marks the index stale meanwhile.
    void beginChange();
    void endChange(const QList<TesseraRecord> &records);
    // Keeps the records and keys at positions from `first` on for which `keep` holds, in order.
    template<typename Keep> void compactFrom(QList<TesseraRecord> &records, qsizetype first, Keep keep);

    QList<TesseraRecord> m_indexed; // shares the data of the list the index describes
    QList<Key> m_keys; // one per record, in list order
    QHash<Key, qsizetype> m_counts; // records per key (more than one only when callers put them there)
    qsizetype m_surplus = 0; // records beyond the first of their key
    bool m_current = false;
};

Q_DECLARE_TYPEINFO(RecordIndex::Key, Q_RELOCATABLE_TYPE);

size_t qHash(const RecordIndex::Key &key, size_t seed = 0) noexcept;
