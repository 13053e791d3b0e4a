#pragma once

// Where one item's icon stands in its folder's icon view.

#include "FieldHash.h"

#include <QString>

struct IconPlacement
{
    QString filename;
    qint64 x = 0;
    qint64 y = 0;

    friend bool operator==(const IconPlacement &, const IconPlacement &) = default;
};

inline size_t qHash(const IconPlacement &placement, size_t seed = 0) noexcept
{
    return FieldHash(seed).add(placement.filename).add(placement.x).add(placement.y).result();
}
