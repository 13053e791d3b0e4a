/*
 * Carries one view style as a value whose equality and hash both depend only on the case. Codes
 * and raw text that match no style convert to an empty optional.
 */
#pragma once

// The view a folder's Finder window opens in.

#include "FieldHash.h"
#include "FourCC.h"

#include <QList>
#include <QString>
#include <optional>

class ViewStyle
{
public:
    enum Case { icon, list, column, gallery };

    // Not explicit, so a plain Case converts by itself; the brace list in allCases() relies on
    // that.
    constexpr ViewStyle(Case value)
        : m_case(value)
    {
    }
    static std::optional<ViewStyle> fromFourCC(FourCC code);
    static std::optional<ViewStyle> fromRawValue(const QString &rawValue);
    static QList<ViewStyle> allCases();

    Case value() const { return m_case; }
    FourCC fourCC() const;
    QString rawValue() const;
    QString displayName() const;

    friend bool operator==(ViewStyle, ViewStyle) = default;

private:
    Case m_case;
};

inline size_t qHash(ViewStyle value, size_t seed = 0) noexcept
{
    return FieldHash(seed).add(int(value.value())).result();
}
