/*
 * Holds one sort key as a small value that compares and hashes by its case alone. Conversions from
 * a code or raw text return an optional, so unknown input gives an empty result instead of a
 * default case.
 */
#pragma once

// The key a folder's Finder window sorts by.

#include "FieldHash.h"
#include "FourCC.h"

#include <QList>
#include <QString>
#include <optional>

class ViewSort
{
public:
    // These values index the table behind the accessors, so a new case needs a row at the same
    // position and an entry in allCases().
    enum Case { none, name, kind, dateModified, dateCreated, size, label };

    constexpr ViewSort(Case value)
        : m_case(value)
    {
    }
    static std::optional<ViewSort> fromFourCC(FourCC code);
    static std::optional<ViewSort> fromRawValue(const QString &rawValue);
    static QList<ViewSort> allCases();

    Case value() const { return m_case; }
    FourCC fourCC() const;
    QString rawValue() const;
    QString displayName() const;

    friend bool operator==(ViewSort, ViewSort) = default;

private:
    Case m_case;
};

inline size_t qHash(ViewSort value, size_t seed = 0) noexcept
{
    return FieldHash(seed).add(int(value.value())).result();
}
