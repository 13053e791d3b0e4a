#include "RecordOrder.h"

#include <algorithm>

namespace {

bool isAscii(const QString &text)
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
    if (isAscii(filename))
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
