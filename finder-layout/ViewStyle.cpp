/*
 * Maps a view style to and from its four-character code, raw text and display text with a single
 * constant table. A row's index doubles as the enum value, both when a lookup finds a row and when
 * an accessor reads one.
 */
#include "ViewStyle.h"

#include "NamedCodeTable.h"

#include <array>

namespace {

// Row order must match the Case enum: "clmv" is row 2 and column is case 2.
constexpr std::array<NamedCode, 4> kStyles {{
    {"icnv", "icon", "Icon view"},
    {"Nlsv", "list", "List view"},
    {"clmv", "column", "Column view"},
    {"Flwv", "gallery", "Gallery view"},
}};

} // namespace

std::optional<ViewStyle> ViewStyle::fromFourCC(FourCC code)
{
    const int index = indexOfCode(kStyles, code);
    return index < 0 ? std::nullopt : std::optional<ViewStyle>(Case(index));
}

std::optional<ViewStyle> ViewStyle::fromRawValue(const QString &rawValue)
{
    const int index = indexOfRawValue(kStyles, rawValue);
    return index < 0 ? std::nullopt : std::optional<ViewStyle>(Case(index));
}

QList<ViewStyle> ViewStyle::allCases()
{
    return {icon, list, column, gallery};
}

FourCC ViewStyle::fourCC() const
{
    return kStyles[m_case].code;
}

QString ViewStyle::rawValue() const
{
    return QString::fromLatin1(kStyles[m_case].rawValue);
}

QString ViewStyle::displayName() const
{
    return QString::fromLatin1(kStyles[m_case].displayName);
}
