#pragma once

// A small table of named four-character codes: the view styles and the sort keys.

#include "FourCC.h"

#include <QString>
#include <cstddef>

struct NamedCode
{
    FourCC code;
    const char *rawValue;
    const char *displayName;
};

template<typename Table>
int indexOfCode(const Table &table, FourCC code)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].code == code)
            return int(i);
    }
    return -1;
}

template<typename Table>
int indexOfRawValue(const Table &table, const QString &rawValue)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (rawValue == QLatin1String(table[i].rawValue))
            return int(i);
    }
    return -1;
}
