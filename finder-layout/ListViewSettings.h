/*
 * Carries a folder's list-view options as one comparable, hashable value, in which an empty field
 * means that the option was not stored.
 */
#pragma once

// The list-view options of a folder (its "lsvp" or "lsvP" record).

#include "FieldHash.h"
#include "TesseraPlistValue.h"

#include <QString>
#include <optional>

struct ListViewSettings
{
    std::optional<bool> showIconPreview;
    std::optional<bool> useRelativeDates;
    std::optional<bool> calculateAllSizes;
    std::optional<double> scrollPositionX;
    std::optional<double> scrollPositionY;
    std::optional<qint64> textSize;
    std::optional<qint64> iconSize;
    std::optional<qint64> viewOptionsVersion;
    std::optional<QString> sortColumn;
    // Kept as stored, whatever its kind.
    std::optional<TesseraPlistValue> columns;

    TesseraPlistValue propertyList() const;
    // Returns nullopt only for a value that is not a dictionary; a missing or mistyped key merely
    // leaves its own field empty.
    static std::optional<ListViewSettings> fromPropertyList(const TesseraPlistValue &value);

    friend bool operator==(const ListViewSettings &, const ListViewSettings &) = default;
};

// Equal settings must give equal hashes, so the chain draws on the same ten fields as operator==,
// columns included. A new field has to be added here by hand.
inline size_t qHash(const ListViewSettings &settings, size_t seed = 0) noexcept
{
    return FieldHash(seed)
        .add(settings.showIconPreview)
        .add(settings.useRelativeDates)
        .add(settings.calculateAllSizes)
        .add(settings.scrollPositionX)
        .add(settings.scrollPositionY)
        .add(settings.textSize)
        .add(settings.iconSize)
        .add(settings.viewOptionsVersion)
        .add(settings.sortColumn)
        .add(settings.columns)
        .result();
}
