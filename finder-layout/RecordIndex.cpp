/*
 * Keeps a key for each record of a list, in the same positions, along with a count per key, so
 * that records can be found, replaced and removed by filename and code. The index shares the
 * list's data while it is current and rebuilds itself in replace or remove when the list has
 * changed. Edits run between beginChange and endChange and must alter the records, keys, counts
 * and surplus together.
 */
#include "RecordIndex.h"

#include <utility>

// The hash was computed once in keyOf, so a lookup does not hash the filename again.
size_t qHash(const RecordIndex::Key &key, size_t seed) noexcept
{
    return key.hash ^ seed;
}

// Clears the source's surplus and current flag too, so the emptied index does not pass for an
// up-to-date one.
RecordIndex::RecordIndex(RecordIndex &&other) noexcept
    : m_indexed(std::move(other.m_indexed))
    , m_keys(std::move(other.m_keys))
    , m_counts(std::move(other.m_counts))
    , m_surplus(std::exchange(other.m_surplus, 0))
    , m_current(std::exchange(other.m_current, false))
{
}

RecordIndex &RecordIndex::operator=(RecordIndex &&other) noexcept
{
    m_indexed = std::move(other.m_indexed);
    m_keys = std::move(other.m_keys);
    m_counts = std::move(other.m_counts);
    m_surplus = std::exchange(other.m_surplus, 0);
    m_current = std::exchange(other.m_current, false);
    return *this;
}

RecordIndex::Key RecordIndex::keyOf(const QString &filename, FourCC code)
{
    Key key {tesseraCanonicalFilename(filename), code.rawValue, 0};
    key.hash = qHashMulti(0, key.filename, key.code);
    return key;
}

bool RecordIndex::isCurrentFor(const QList<TesseraRecord> &records) const
{
    // While the index holds a reference to the list's data, nobody can change that data in place: a change
    // through the store's list detaches it, and the data pointers no longer match.
    return m_current && records.constData() == m_indexed.constData() && records.size() == m_indexed.size()
        && records.size() == m_keys.size();
}

// Returns true when no two records share a key. The surplus counts records beyond the first of
// each key: for the keys A, B, A, A it is 2.
bool RecordIndex::rebuild(const QList<TesseraRecord> &records)
{
    m_current = false;
    m_indexed = {};
    m_keys.clear();
    m_keys.reserve(records.size());
    m_counts.clear();
    m_counts.reserve(records.size());
    m_surplus = 0;
    for (const TesseraRecord &record : records) {
        Key key = keyOf(record);
        if (++m_counts[key] > 1)
            ++m_surplus;
        m_keys.append(std::move(key));
    }
    endChange(records);
    return m_surplus == 0;
}

// Asks the counts first, so an absent key costs one hash lookup instead of a scan. The answer
// refers to the list last indexed; nothing here checks whether it is still current.
std::optional<qsizetype> RecordIndex::firstPosition(const Key &key) const
{
    if (!m_counts.contains(key))
        return std::nullopt;
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == key)
            return i;
    }
    return std::nullopt;
}

// Drops every record with the same key and appends the new one, so the list ends with exactly one
// of them: A, B, A becomes B, A.
void RecordIndex::replace(QList<TesseraRecord> &records, TesseraRecord record)
{
    makeCurrent(records);
    Key key = keyOf(record);
    beginChange();
    if (const auto found = m_counts.constFind(key); found != m_counts.cend()) {
        // The equal records are mostly recent ones: look for them from the end.
        qsizetype remaining = *found;
        qsizetype first = m_keys.size();
        for (qsizetype i = m_keys.size() - 1; i >= 0 && remaining > 0; --i) {
            if (m_keys[i] == key) {
                first = i;
                --remaining;
            }
        }
        // The new record will be the only one of its key, so 3 old ones lower the surplus by 2.
        m_surplus -= *found - 1;
        if (*found == 1) {
            records.remove(first);
            m_keys.remove(first);
        } else {
            compactFrom(records, first, [&](qsizetype i) { return !(m_keys[i] == key); });
        }
        m_counts.erase(found);
    }
    records.append(std::move(record));
    m_counts.insert(key, 1);
    m_keys.append(std::move(key));
    endChange(records);
}

// Removes the records of a filename that have the given code, or all records of that filename when
// no code is given.
void RecordIndex::remove(QList<TesseraRecord> &records, const QString &filename, std::optional<FourCC> code)
{
    makeCurrent(records);
    const Key key = keyOf(filename, code.value_or(FourCC(0)));
    if (code && !m_counts.contains(key))
        return;
    const auto matches = [&](qsizetype i) {
        const Key &candidate = m_keys[i];
        return code ? candidate == key : candidate.filename == key.filename;
    };
    qsizetype first = 0;
    // Searches before beginChange, so a call that matches nothing leaves the list untouched and
    // the index current.
    while (first < m_keys.size() && !matches(first))
        ++first;
    if (first == m_keys.size())
        return;
    beginChange();
    compactFrom(records, first, [&](qsizetype i) {
        if (!matches(i))
            return true;
        // Of several equal records, each removal but the last lowers the surplus: counts 3, 2, 1
        // reduce it twice, matching the 2 it held for them.
        const auto count = m_counts.find(m_keys[i]);
        if (*count > 1)
            --m_surplus;
        if (--*count == 0)
            m_counts.erase(count);
        return false;
    });
    endChange(records);
}

void RecordIndex::makeCurrent(QList<TesseraRecord> &records)
{
    if (!isCurrentFor(records))
        rebuild(records);
}

// Gives up the index's reference to the list's data, which would otherwise force the coming edit
// to copy the whole list.
void RecordIndex::beginChange()
{
    m_current = false;
    m_indexed = {};
}

// The assignment shares the list's data without copying records; isCurrentFor relies on that
// shared pointer.
void RecordIndex::endChange(const QList<TesseraRecord> &records)
{
    m_indexed = records;
    m_current = true;
}

// Closes the gaps from first onward in one pass, keeping the order and moving keys with their
// records. keep is called once per position, in ascending order and before that position is moved,
// so it may read m_keys[i] and update counts.
template<typename Keep> void RecordIndex::compactFrom(QList<TesseraRecord> &records, qsizetype first, Keep keep)
{
    qsizetype kept = first;
    for (qsizetype i = first; i < records.size(); ++i) {
        if (!keep(i))
            continue;
        if (kept != i) {
            records[kept] = std::move(records[i]);
            m_keys[kept] = std::move(m_keys[i]);
        }
        ++kept;
    }
    records.remove(kept, records.size() - kept);
    m_keys.remove(kept, m_keys.size() - kept);
}
