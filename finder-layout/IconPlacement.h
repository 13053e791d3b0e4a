#pragma once

// Where one item's icon stands in its folder's icon view.

#include <QString>

struct IconPlacement
{
    QString filename;
    qint64 x = 0;
    qint64 y = 0;

    friend bool operator==(const IconPlacement &, const IconPlacement &) = default;
};
