#include "RecordOrder.h"

#include <algorithm>
#include <array>

namespace {

bool isAsciiName(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

char16_t foldAscii(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
}

} // namespace

QString recordOrderKey(const QString &filename)
{
    // ASCII has nothing to decompose and no marks, and its case folds in the comparison.
    if (isAsciiName(filename))
        return filename;
    const QString decomposed = filename.normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            stripped.append(c);
    }
    return stripped.toCaseFolded();
}

std::weak_ordering compareRecordOrder(
    const QString &keyA, std::uint32_t codeA, const QString &keyB, std::uint32_t codeB)
{
    // Folding ASCII again is harmless for a key that is folded already.
    const QChar *a = keyA.constData();
    const QChar *b = keyB.constData();
    const qsizetype common = std::min(keyA.size(), keyB.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t unitA = foldAscii(a[i].unicode());
        const char16_t unitB = foldAscii(b[i].unicode());
        if (unitA != unitB)
            return unitA < unitB ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    if (keyA.size() != keyB.size())
        return keyA.size() < keyB.size() ? std::weak_ordering::less : std::weak_ordering::greater;
    return codeA <=> codeB;
}

namespace {

// The key of each Latin-1 letter as recordOrderKey folds it (a name's key is its letters' keys one after the
// other: they decompose into a letter and marks that are dropped, and fold on their own), worked out once.
const std::array<QString, 128> &latin1Keys()
{
    static const std::array<QString, 128> keys = [] {
        std::array<QString, 128> table;
        for (char16_t unit = 0x80; unit <= 0xFF; ++unit)
            table[unit - 0x80] = recordOrderKey(QString(QChar(unit)));
        return table;
    }();
    return keys;
}

} // namespace

RecordOrderKeys::RecordOrderKeys(qsizetype count)
{
    m_entries.reserve(size_t(count));
}

void RecordOrderKeys::append(const QString &filename, std::uint32_t code)
{
    Entry entry {{0, 0, 0}, std::uint32_t(m_units.size()), 0, code, std::uint32_t(m_entries.size())};
    const auto take = [&](char16_t unit) {
        unit = foldAscii(unit);
        if (entry.length < prefixUnits)
            entry.prefix[entry.length / 4] |= std::uint64_t(unit) << (16 * (3 - entry.length % 4));
        else
            m_units.push_back(unit);
        ++entry.length;
    };
    // ASCII and Latin-1 letters fold one by one; a name with any other letter folds as a whole.
    const bool latin1 = std::all_of(filename.cbegin(), filename.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    if (latin1) {
        for (const QChar c : filename) {
            if (c.unicode() < 0x80) {
                take(c.unicode());
            } else {
                for (const QChar folded : latin1Keys()[c.unicode() - 0x80])
                    take(folded.unicode());
            }
        }
    } else {
        for (const QChar c : recordOrderKey(filename))
            take(c.unicode());
    }
    m_entries.push_back(entry);
}

bool RecordOrderKeys::less(const Entry &a, const Entry &b) const
{
    // Zero padding orders a shorter key first, as the full comparison does; names never hold a zero unit.
    for (int word = 0; word < prefixWords; ++word) {
        if (a.prefix[word] != b.prefix[word])
            return a.prefix[word] < b.prefix[word];
    }
    const std::uint32_t common = std::min(a.length, b.length);
    if (common > prefixUnits) {
        const char16_t *tailA = m_units.data() + a.tailOffset;
        const char16_t *tailB = m_units.data() + b.tailOffset;
        for (std::uint32_t i = 0; i < common - prefixUnits; ++i) {
            if (tailA[i] != tailB[i])
                return tailA[i] < tailB[i];
        }
    }
    if (a.length != b.length)
        return a.length < b.length;
    if (a.code != b.code)
        return a.code < b.code;
    return a.position < b.position;
}

std::vector<std::uint32_t> RecordOrderKeys::sortedPositions()
{
    std::sort(m_entries.begin(), m_entries.end(), [this](const Entry &a, const Entry &b) { return less(a, b); });
    std::vector<std::uint32_t> positions;
    positions.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        positions.push_back(entry.position);
    return positions;
}
