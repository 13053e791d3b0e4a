#include "RecordOrder.h"

#include <algorithm>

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

RecordOrderKeys::RecordOrderKeys(qsizetype count)
{
    m_entries.reserve(size_t(count));
    m_units.reserve(size_t(count) * 16);
}

void RecordOrderKeys::append(const QString &filename, std::uint32_t code)
{
    const QString key = recordOrderKey(filename);
    Entry entry {0, std::uint32_t(m_units.size()), std::uint32_t(key.size()), code, std::uint32_t(m_entries.size())};
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t unit = foldAscii(key[i].unicode());
        m_units.push_back(unit);
        if (i < 4)
            entry.prefix |= std::uint64_t(unit) << (16 * (3 - i));
    }
    m_entries.push_back(entry);
}

bool RecordOrderKeys::less(const Entry &a, const Entry &b) const
{
    // Zero padding orders a shorter key first, as the full comparison does; names never hold a zero unit.
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix;
    const std::uint32_t common = std::min(a.length, b.length);
    if (common > 4) {
        const char16_t *unitsA = m_units.data() + a.offset;
        const char16_t *unitsB = m_units.data() + b.offset;
        for (std::uint32_t i = 4; i < common; ++i) {
            if (unitsA[i] != unitsB[i])
                return unitsA[i] < unitsB[i];
        }
    }
    if (a.length != b.length)
        return a.length < b.length;
    if (a.code != b.code)
        return a.code < b.code;
    return a.position < b.position;
}

std::vector<std::uint32_t> RecordOrderKeys::sortedPositions() const
{
    std::vector<Entry> sorted = m_entries;
    std::sort(sorted.begin(), sorted.end(), [this](const Entry &a, const Entry &b) { return less(a, b); });
    std::vector<std::uint32_t> positions;
    positions.reserve(sorted.size());
    for (const Entry &entry : sorted)
        positions.push_back(entry.position);
    return positions;
}
