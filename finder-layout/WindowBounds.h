#pragma once

// The edges of a folder's Finder window and the view it opens in (the folder's "fwi0" record).

#include "FieldHash.h"
#include "FourCC.h"

#include <QtGlobal>
#include <optional>

struct WindowBounds
{
    qint64 top = 0;
    qint64 left = 0;
    qint64 bottom = 0;
    qint64 right = 0;
    std::optional<FourCC> viewStyle;

    qint64 width() const { return right - left; }
    qint64 height() const { return bottom - top; }

    friend bool operator==(const WindowBounds &, const WindowBounds &) = default;
};

inline size_t qHash(const WindowBounds &bounds, size_t seed = 0) noexcept
{
    return FieldHash(seed)
        .add(bounds.top)
        .add(bounds.left)
        .add(bounds.bottom)
        .add(bounds.right)
        .add(bounds.viewStyle)
        .result();
}
