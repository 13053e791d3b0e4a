/*
 * Keeps the records in m_slots, where a removal only marks a gap, so slot numbers hold until the
 * gaps are closed. While m_keysCurrent is set, m_keys and m_counts follow the appends and removals
 * made here and lookups go through the hash; otherwise const lookups scan the records. Writable
 * access passes through handOver(), which closes the gaps and drops the keys, and replace() and
 * remove() call ensureKeys() first to get them back. Closing gaps renumbers slots, so operations
 * that hold slot numbers leave it to their last step.
 */
#include "TesseraRecordList.h"

#include <QSet>
#include <algorithm>
#include <bit>
#include <utility>

// Mixes the container's seed into the hash stored by keyOf(), so the file name is not hashed again
// on a lookup or a rehash.
size_t qHash(const TesseraRecordList::Key &key, size_t seed) noexcept
{
    return key.hash ^ seed;
}

TesseraRecordList::Key TesseraRecordList::keyOf(const QString &filename, FourCC code)
{
    Key key {tesseraCanonicalFilename(filename), code.rawValue, 0};
    // The seed is fixed at 0 because Key's operator== compares the hashes too: equal names and
    // codes must yield the same hash in any container.
    key.hash = qHashMulti(0, key.filename, key.code);
    return key;
}

TesseraRecordList::const_iterator &TesseraRecordList::const_iterator::operator++()
{
    m_slot = m_list->nextSlotFrom(m_slot + 1);
    return *this;
}

TesseraRecordList::const_iterator &TesseraRecordList::const_iterator::operator--()
{
    // Steps back at least once, since the start may be end(), which is no slot. With A, gap, gap,
    // B it goes from slot 3 through 2 and 1 to 0.
    do
        --m_slot;
    while (m_slot > 0 && m_list->isGap(m_slot));
    return *this;
}

// Takes the records without computing keys, so a list that is not empty starts with stale ones.
// m_slots is declared before m_keysCurrent and is therefore already filled when isEmpty() is
// asked.
TesseraRecordList::TesseraRecordList(QList<TesseraRecord> records)
    : m_slots(std::move(records))
    , m_keysCurrent(m_slots.isEmpty())
{
}

TesseraRecordList::TesseraRecordList(std::initializer_list<TesseraRecord> records)
    : TesseraRecordList(QList<TesseraRecord>(records))
{
}

// The counters must be reset in the source along with its containers: a gap count left beside
// empty slots would make size() negative.
TesseraRecordList::TesseraRecordList(TesseraRecordList &&other) noexcept
    : m_slots(std::move(other.m_slots))
    , m_keys(std::move(other.m_keys))
    , m_counts(std::move(other.m_counts))
    , m_surplus(std::exchange(other.m_surplus, 0))
    , m_keysCurrent(std::exchange(other.m_keysCurrent, true))
    , m_isGap(std::move(other.m_isGap))
    , m_gapTree(std::move(other.m_gapTree))
    , m_gapCount(std::exchange(other.m_gapCount, 0))
{
}

TesseraRecordList &TesseraRecordList::operator=(TesseraRecordList &&other) noexcept
{
    if (this != &other) {
        m_slots = std::exchange(other.m_slots, {});
        m_keys = std::exchange(other.m_keys, {});
        m_counts = std::exchange(other.m_counts, {});
        m_surplus = std::exchange(other.m_surplus, 0);
        m_keysCurrent = std::exchange(other.m_keysCurrent, true);
        m_isGap = std::exchange(other.m_isGap, {});
        m_gapTree = std::exchange(other.m_gapTree, {});
        m_gapCount = std::exchange(other.m_gapCount, 0);
    }
    return *this;
}

TesseraRecordList &TesseraRecordList::operator=(QList<TesseraRecord> records)
{
    *this = TesseraRecordList(std::move(records));
    return *this;
}

TesseraRecordList &TesseraRecordList::operator=(std::initializer_list<TesseraRecord> records)
{
    *this = TesseraRecordList(records);
    return *this;
}

QList<TesseraRecord> TesseraRecordList::toList() const
{
    // Without gaps the slots are the list itself, and returning them shares the data instead of
    // copying each record.
    if (m_gapCount == 0)
        return m_slots;
    QList<TesseraRecord> records;
    records.reserve(size());
    for (const TesseraRecord &record : *this)
        records.append(record);
    return records;
}

TesseraRecord &TesseraRecordList::operator[](qsizetype position)
{
    // The caller can write through the reference at any time after this returns, so the keys are
    // dropped even if it only reads. A write made after a later operation has rebuilt the keys
    // would go unnoticed.
    handOver();
    return m_slots[position];
}

TesseraRecordList::iterator TesseraRecordList::begin()
{
    handOver();
    return m_slots.begin();
}

TesseraRecordList::iterator TesseraRecordList::end()
{
    // Does not invalidate an iterator just taken from begin(): that call has already closed the
    // gaps, so nothing moves here.
    handOver();
    return m_slots.end();
}

void TesseraRecordList::append(TesseraRecord record)
{
    if (!m_keysCurrent) {
        appendSlot(std::move(record), {});
        return;
    }
    Key key = keyOf(record);
    // A key not seen before is inserted with count 0 and becomes 1. A second record with the key
    // makes it 2 and adds one to the surplus.
    KeyCount &counted = m_counts[key];
    if (++counted.count > 1)
        ++m_surplus;
    // The slot the record is about to get, so this must be read before appendSlot() lengthens the
    // list.
    counted.slot = m_slots.size();
    appendSlot(std::move(record), std::move(key));
}

void TesseraRecordList::removeAt(qsizetype position)
{
    // Positions count records only, while the functions below work on slots.
    const qsizetype slot = slotAt(position);
    if (m_keysCurrent)
        dropSlot(slot);
    else
        makeGap(slot);
    closeGapsWhenSparse();
}

void TesseraRecordList::clear()
{
    *this = TesseraRecordList();
}

bool operator==(const TesseraRecordList &a, const TesseraRecordList &b)
{
    // The sizes are compared first because std::equal takes no end for the second range. Gaps and
    // the state of the keys play no part in equality.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const TesseraRecordList &a, const QList<TesseraRecord> &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool TesseraRecordList::rebuildKeys()
{
    // Cleared first so that closeGaps() does not spend time moving keys and counts that are thrown
    // away just below.
    m_keysCurrent = false;
    closeGaps();
    m_keys.clear();
    m_keys.reserve(m_slots.size());
    m_counts.clear();
    m_counts.reserve(m_slots.size());
    m_surplus = 0;
    for (qsizetype slot = 0; slot < m_slots.size(); ++slot) {
        Key key = keyOf(m_slots.at(slot));
        KeyCount &counted = m_counts[key];
        // For the keys A, B, A the third record raises A's count to 2 and the surplus to 1, so the
        // result is false; the keys are current all the same.
        if (++counted.count > 1)
            ++m_surplus;
        counted.slot = slot;
        m_keys.append(std::move(key));
    }
    m_keysCurrent = true;
    return m_surplus == 0;
}

bool TesseraRecordList::hasDuplicateKeys() const
{
    if (m_keysCurrent)
        return m_surplus > 0;
    // A const read must not rebuild the keys, so stale ones are replaced by a set that lives only
    // for this call. A set that does not grow on insertion already held the key.
    QSet<Key> seen;
    seen.reserve(size());
    for (const TesseraRecord &record : *this) {
        const qsizetype before = seen.size();
        seen.insert(keyOf(record));
        if (seen.size() == before)
            return true;
    }
    return false;
}

const TesseraRecord *TesseraRecordList::find(const QString &filename, FourCC code) const
{
    const Key key = keyOf(filename, code);
    if (m_keysCurrent) {
        const auto counted = m_counts.constFind(key);
        if (counted == m_counts.cend())
            return nullptr;
        if (counted->count == 1)
            return &m_slots.at(counted->slot);
    }
    // Reached with stale keys, or with several records under the key, where the counted slot need
    // not be the first one in list order.
    for (qsizetype slot = nextSlotFrom(0); slot < m_slots.size(); slot = nextSlotFrom(slot + 1)) {
        const TesseraRecord &record = m_slots.at(slot);
        // The cheap tests come first: the code, then the name as given, and only then the
        // canonical form, which has to be computed for the record.
        if (m_keysCurrent ? m_keys.at(slot) == key
                          : record.type.fourCC().rawValue == code.rawValue
                    && (record.filename == filename || tesseraCanonicalFilename(record.filename) == key.filename))
            return &record;
    }
    return nullptr;
}

void TesseraRecordList::replace(TesseraRecord record)
{
    ensureKeys();
    Key key = keyOf(record);
    if (const auto counted = m_counts.find(key); counted != m_counts.end()) {
        if (counted->count == 1) {
            // makeGap() rather than dropSlot(), which would erase the count entry that is reused
            // for the successor below.
            makeGap(counted->slot);
        } else {
            // Equal keys only come from callers' own appends: look through the list for them.
            for (qsizetype slot = nextSlotFrom(0); slot < m_slots.size(); slot = nextSlotFrom(slot + 1)) {
                if (m_keys.at(slot) == key)
                    makeGap(slot);
            }
            // Three records with the key had added 2 to the surplus; the single successor adds
            // none.
            m_surplus -= counted->count - 1;
        }
        counted->count = 1;
        // makeGap() leaves the number of slots unchanged, so this is the slot appendSlot() fills.
        // Closing gaps before the append would make it wrong.
        counted->slot = m_slots.size();
    } else {
        m_counts.insert(key, {m_slots.size(), 1});
    }
    appendSlot(std::move(record), std::move(key));
    closeGapsWhenSparse();
}

void TesseraRecordList::remove(const QString &filename, std::optional<FourCC> code)
{
    ensureKeys();
    if (code) {
        const Key key = keyOf(filename, *code);
        const auto counted = m_counts.constFind(key);
        if (counted == m_counts.cend())
            return;
        if (counted->count == 1) {
            dropSlot(counted->slot);
            closeGapsWhenSparse();
            return;
        }
    }
    // Either no code was given, so all codes under the name go, or several records share the key.
    // Gaps are closed only after the loop, as closing them would renumber the slots being walked.
    const QString canonical = tesseraCanonicalFilename(filename);
    const std::uint32_t rawCode = code ? code->rawValue : 0;
    for (qsizetype slot = nextSlotFrom(0); slot < m_slots.size(); slot = nextSlotFrom(slot + 1)) {
        const Key &candidate = m_keys.at(slot);
        if (candidate.filename == canonical && (!code || candidate.code == rawCode))
            dropSlot(slot);
    }
    closeGapsWhenSparse();
}

qsizetype TesseraRecordList::slotAt(qsizetype position) const
{
    if (m_gapCount == 0)
        return position;
    // The slot at which the records before it (slots less gaps) first reach position + 1: descend the tree.
    qsizetype slot = 0;
    // Records before `slot` plus `remaining` always make position + 1. With A, gap, B, gap, C and
    // position 1, step 4 holds 2 records and is refused, step 2 holds 1 and is taken, step 1 is
    // refused: slot 2, which is B.
    qsizetype remaining = position + 1;
    for (qsizetype step = qsizetype(std::bit_floor(size_t(m_slots.size()))); step > 0; step /= 2) {
        const qsizetype next = slot + step;
        if (next <= m_slots.size()) {
            const qsizetype records = step - m_gapTree.at(next);
            if (records < remaining) {
                slot = next;
                remaining -= records;
            }
        }
    }
    return slot;
}

// Returns the number of slots when no record follows, which is the slot of end().
qsizetype TesseraRecordList::nextSlotFrom(qsizetype slot) const
{
    while (slot < m_slots.size() && isGap(slot))
        ++slot;
    return slot;
}

qsizetype TesseraRecordList::gapsBefore(qsizetype slotCount) const
{
    qsizetype gaps = 0;
    // Clearing the lowest set bit leads to the node for the slots before: for 6, node 6 covers
    // slots 4 and 5, and node 4 covers slots 0 to 3.
    for (qsizetype node = slotCount; node > 0; node -= node & -node)
        gaps += m_gapTree.at(node);
    return gaps;
}

void TesseraRecordList::ensureKeys()
{
    if (!m_keysCurrent)
        rebuildKeys();
}

void TesseraRecordList::handOver()
{
    closeGaps();
    m_keysCurrent = false;
    m_keys.clear();
    m_counts.clear();
    m_surplus = 0;
}

// Leaves m_counts to the caller and ignores `key` while the keys are stale.
void TesseraRecordList::appendSlot(TesseraRecord record, Key key)
{
    m_slots.append(std::move(record));
    if (m_keysCurrent)
        m_keys.append(std::move(key));
    if (m_gapCount > 0) {
        // The new node covers the slots (node - lowest bit, node]; only the new slot is no gap.
        const qsizetype node = m_slots.size();
        m_isGap.append(false);
        m_gapTree.append(gapsBefore(node - 1) - gapsBefore(node - (node & -node)));
    }
}

// The slot must hold a record, or it would be counted twice. Its key stays in m_keys until the
// gaps are closed, so both lists keep the same numbering.
void TesseraRecordList::makeGap(qsizetype slot)
{
    if (m_gapCount == 0) {
        m_isGap.fill(false, m_slots.size());
        m_gapTree.fill(0, m_slots.size() + 1);
    }
    m_isGap[slot] = true;
    // Raises the nodes that cover the slot: for slot 2 of 8 these are 3, 4 and 8.
    for (qsizetype node = slot + 1; node <= m_slots.size(); node += node & -node)
        ++m_gapTree[node];
    ++m_gapCount;
    // Let go of the record's text and value now.
    [[maybe_unused]] const TesseraRecord gone = std::move(m_slots[slot]);
}

// Needs current keys. The count is settled before the gap is made, so the search for the remaining
// record has to skip `slot` itself.
void TesseraRecordList::dropSlot(qsizetype slot)
{
    const auto counted = m_counts.find(m_keys.at(slot));
    if (counted->count > 1)
        --m_surplus;
    if (--counted->count == 0) {
        m_counts.erase(counted);
    } else if (counted->count == 1) {
        // The one left of its key: find its slot again.
        for (qsizetype other = nextSlotFrom(0); other < m_slots.size(); other = nextSlotFrom(other + 1)) {
            if (other != slot && m_keys.at(other) == m_keys.at(slot)) {
                counted->slot = other;
                break;
            }
        }
    }
    makeGap(slot);
}

// With 10 slots, 5 gaps against 5 records stay; a sixth removal makes it 6 against 4 and closes
// them. Removing the last record always closes them.
void TesseraRecordList::closeGapsWhenSparse()
{
    // Closing costs the whole list, so it waits until there are more gaps than records: over the changes that
    // made the gaps it is a constant each.
    if (m_gapCount > size())
        closeGaps();
}

// Moves the records down in place and in order, `kept` never passing `slot`.
void TesseraRecordList::closeGaps()
{
    if (m_gapCount == 0)
        return;
    qsizetype kept = 0;
    for (qsizetype slot = 0; slot < m_slots.size(); ++slot) {
        if (m_isGap.at(slot))
            continue;
        if (kept != slot) {
            m_slots[kept] = std::move(m_slots[slot]);
            if (m_keysCurrent) {
                m_keys[kept] = std::move(m_keys[slot]);
                // Looked up by the key at its new place, since the old one has been moved from.
                // Only a count of 1 relies on the slot number.
                KeyCount &counted = m_counts[m_keys.at(kept)];
                if (counted.count == 1)
                    counted.slot = kept;
            }
        }
        ++kept;
    }
    m_slots.remove(kept, m_slots.size() - kept);
    if (m_keysCurrent)
        m_keys.remove(kept, m_keys.size() - kept);
    m_isGap.clear();
    m_gapTree.clear();
    m_gapCount = 0;
}
