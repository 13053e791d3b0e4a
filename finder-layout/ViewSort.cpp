/*
 * Converts a sort key between its enum case, four-character code, raw text and display text
 * through one constant table. Lookups turn a row index into a case and the accessors use the case
 * as a row index, so both directions rest on row order.
 */
#include "ViewSort.h"

#include "NamedCodeTable.h"

#include <array>

namespace {

// Rows must keep the order of the Case enum: size is case 5, so its row is row 5.
constexpr std::array<NamedCode, 7> kSorts {{
    {"none", "none", "None"},
    {"name", "name", "Name"},
    {"kind", "kind", "Kind"},
    {"modd", "dateModified", "Date Modified"},
    {"crea", "dateCreated", "Date Created"},
    {"size", "size", "Size"},
    {"labl", "label", "Label"},
}};

} // namespace

std::optional<ViewSort> ViewSort::fromFourCC(FourCC code)
{
    const int index = indexOfCode(kSorts, code);
    return index < 0 ? std::nullopt : std::optional<ViewSort>(Case(index));
}

std::optional<ViewSort> ViewSort::fromRawValue(const QString &rawValue)
{
    const int index = indexOfRawValue(kSorts, rawValue);
    return index < 0 ? std::nullopt : std::optional<ViewSort>(Case(index));
}

QList<ViewSort> ViewSort::allCases()
{
    return {none, name, kind, dateModified, dateCreated, size, label};
}

FourCC ViewSort::fourCC() const
{
    return kSorts[m_case].code;
}

QString ViewSort::rawValue() const
{
    return QString::fromLatin1(kSorts[m_case].rawValue);
}

QString ViewSort::displayName() const
{
    return QString::fromLatin1(kSorts[m_case].displayName);
}
