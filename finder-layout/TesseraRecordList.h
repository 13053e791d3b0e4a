#pragma once

// The store's record list: the records in list order, read and changed by callers like any list, and beside them
// the key of each record (its file name in canonical form and its type code) so that the store finds, replaces
// and removes a record without normalising every name on every search.
//
// Replacing a record removes it from the middle and appends its successor. Moving every later record down would
// make that cost the size of the store, so a removed record only leaves a gap: the list closes its gaps once they
// outnumber the records, or as soon as a caller reaches into the list to change it. Reading by position counts the
// gaps before it in a Fenwick tree; reading in order steps over them.
//
// Callers may change records through the non-const accessors; the keys are then taken as stale and rebuilt by the
// store's next operation through them. Const reads never change the list, so a store can be read from several
// threads at once.

#include "FourCC.h"
#include "TesseraRecord.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTypeInfo>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>

class TesseraRecordList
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
    static Key keyOf(const QString &filename, FourCC code);
    static Key keyOf(const TesseraRecord &record) { return keyOf(record.filename, record.type.fourCC()); }

    using value_type = TesseraRecord;
    using size_type = qsizetype;
    using difference_type = qsizetype;
    using reference = TesseraRecord &;
    using const_reference = const TesseraRecord &;
    using iterator = QList<TesseraRecord>::iterator;

    // Steps over the gaps.
    class const_iterator
    {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = TesseraRecord;
        using difference_type = qsizetype;
        using pointer = const TesseraRecord *;
        using reference = const TesseraRecord &;

        const_iterator() = default;
        reference operator*() const { return m_list->m_slots.at(m_slot); }
        pointer operator->() const { return &m_list->m_slots.at(m_slot); }
        const_iterator &operator++();
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        const_iterator &operator--();
        const_iterator operator--(int)
        {
            const_iterator before = *this;
            --*this;
            return before;
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_slot == b.m_slot; }

    private:
        friend class TesseraRecordList;
        const_iterator(const TesseraRecordList *list, qsizetype slot)
            : m_list(list)
            , m_slot(slot)
        {
        }
        const TesseraRecordList *m_list = nullptr;
        qsizetype m_slot = 0;
    };

    TesseraRecordList() = default;
    TesseraRecordList(QList<TesseraRecord> records);
    TesseraRecordList(std::initializer_list<TesseraRecord> records);
    TesseraRecordList(const TesseraRecordList &) = default;
    TesseraRecordList &operator=(const TesseraRecordList &) = default;
    // A list moved from is empty and works as one.
    TesseraRecordList(TesseraRecordList &&other) noexcept;
    TesseraRecordList &operator=(TesseraRecordList &&other) noexcept;
    TesseraRecordList &operator=(QList<TesseraRecord> records);
    TesseraRecordList &operator=(std::initializer_list<TesseraRecord> records);

    // Reading.
    qsizetype size() const { return m_slots.size() - m_gapCount; }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return isEmpty(); }
    const TesseraRecord &at(qsizetype position) const { return m_slots.at(slotAt(position)); }
    const TesseraRecord &operator[](qsizetype position) const { return at(position); }
    const TesseraRecord &first() const { return *begin(); }
    const TesseraRecord &last() const { return *std::prev(end()); }
    const_iterator begin() const { return {this, nextSlotFrom(0)}; }
    const_iterator end() const { return {this, m_slots.size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }
    QList<TesseraRecord> toList() const;
    operator QList<TesseraRecord>() const { return toList(); }

    // Changing, as a caller does. The accessors that hand out writable records make the keys stale.
    TesseraRecord &operator[](qsizetype position);
    TesseraRecord &first() { return (*this)[0]; }
    TesseraRecord &last() { return (*this)[size() - 1]; }
    iterator begin();
    iterator end();
    void append(TesseraRecord record);
    void push_back(TesseraRecord record) { append(std::move(record)); }
    void removeAt(qsizetype position);
    void clear();
    void reserve(qsizetype count) { m_slots.reserve(count); }

    friend bool operator==(const TesseraRecordList &a, const TesseraRecordList &b);
    friend bool operator==(const TesseraRecordList &a, const QList<TesseraRecord> &b);

    // The store's operations.
    // Builds the keys afresh; false when two records share a key.
    bool rebuildKeys();
    // Whether two records share a key (a store that holds them cannot be written).
    bool hasDuplicateKeys() const;
    // The first record with that name and code, in list order.
    const TesseraRecord *find(const QString &filename, FourCC code) const;
    // Calls `visit(record, canonicalFilename)` for every record in list order.
    template<typename Visit> void forEachWithCanonicalName(Visit visit) const;
    // Removes every record with the key of `record`, keeping the order of the rest, then appends it.
    void replace(TesseraRecord record);
    // Removes every record of that canonical name and, when given, that type code, keeping the order of the rest.
    void remove(const QString &filename, std::optional<FourCC> code);

private:
    struct KeyCount
    {
        qsizetype slot = 0; // the record's slot while it is the only one with its key
        qsizetype count = 0; // records with the key (more than one only when callers put them there)
    };

    qsizetype slotAt(qsizetype position) const;
    qsizetype nextSlotFrom(qsizetype slot) const;
    bool isGap(qsizetype slot) const { return m_gapCount > 0 && m_isGap.at(slot); }
    qsizetype gapsBefore(qsizetype slotCount) const;
    void ensureKeys();
    // Before a caller changes records: no gaps, and keys that no longer vouch for anything.
    void handOver();
    void appendSlot(TesseraRecord record, Key key);
    // Leaves a gap where the record at `slot` was; the key counts are the caller's.
    void makeGap(qsizetype slot);
    // Removes from the key counts and leaves a gap.
    void dropSlot(qsizetype slot);
    void closeGapsWhenSparse();
    void closeGaps();

    QList<TesseraRecord> m_slots; // records and gaps in list order
    QList<Key> m_keys; // one per slot while the keys are current
    QHash<Key, KeyCount> m_counts; // while the keys are current
    qsizetype m_surplus = 0; // records beyond the first of their key
    bool m_keysCurrent = true;
    // While there are gaps: which slots are gaps, and a Fenwick tree (1-based) of gap counts over the slots.
    QList<bool> m_isGap;
    QList<qsizetype> m_gapTree;
    qsizetype m_gapCount = 0;
};

Q_DECLARE_TYPEINFO(TesseraRecordList::Key, Q_RELOCATABLE_TYPE);

size_t qHash(const TesseraRecordList::Key &key, size_t seed = 0) noexcept;

template<typename Visit> void TesseraRecordList::forEachWithCanonicalName(Visit visit) const
{
    for (qsizetype slot = nextSlotFrom(0); slot < m_slots.size(); slot = nextSlotFrom(slot + 1)) {
        const TesseraRecord &record = m_slots.at(slot);
        visit(record, m_keysCurrent ? m_keys.at(slot).filename : tesseraCanonicalFilename(record.filename));
    }
}
