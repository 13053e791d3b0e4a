/*
 * Looks up one key at a time in a dictionary value and hands back an optional, or stores an
 * optional under a key. The readers treat a missing key and an unsuitable value alike, so callers
 * can fill a settings struct field by field without handling errors. Numbers are read leniently
 * across integer and real, and the write overloads are chosen by the type of the field.
 */
#pragma once

// Typed reading and writing of the keys of the Finder's settings dictionaries: a mistyped key reads as absent,
// an absent field writes no key.

#include "TesseraPlistValue.h"

#include <cmath>
#include <optional>

namespace PlistFields {

inline std::optional<bool> readBool(const TesseraPlistValue &dictionary, const char *key)
{
    const TesseraPlistValue *value = dictionary.value(QString::fromLatin1(key));
    return value ? value->toBool() : std::nullopt;
}

// Accepts an integer as well, so a stored 12 reads as 12.0. Integers beyond 2^53 may be rounded by
// that conversion.
inline std::optional<double> readDouble(const TesseraPlistValue &dictionary, const char *key)
{
    const TesseraPlistValue *value = dictionary.value(QString::fromLatin1(key));
    if (!value)
        return std::nullopt;
    if (const auto number = value->toDouble())
        return number;
    if (const auto number = value->toInt())
        return double(*number);
    return std::nullopt;
}

inline std::optional<qint64> readInt(const TesseraPlistValue &dictionary, const char *key)
{
    const TesseraPlistValue *value = dictionary.value(QString::fromLatin1(key));
    if (!value)
        return std::nullopt;
    // Tried before the real, so a stored integer is returned exactly, without a detour through
    // double.
    if (const auto number = value->toInt())
        return number;
    // Only integral doubles inside the signed 64-bit range; 2^63 itself is outside.
    if (const auto number = value->toDouble();
        number && std::isfinite(*number) && std::trunc(*number) == *number && *number >= -9223372036854775808.0
        && *number < 9223372036854775808.0)
        return qint64(*number);
    // Reached by other kinds and by reals that have no exact integer: 12.0 was returned above as
    // 12, while 12.5 ends here.
    return std::nullopt;
}

inline std::optional<QString> readString(const TesseraPlistValue &dictionary, const char *key)
{
    const TesseraPlistValue *value = dictionary.value(QString::fromLatin1(key));
    return value ? value->toString() : std::nullopt;
}

inline std::optional<QByteArray> readData(const TesseraPlistValue &dictionary, const char *key)
{
    const TesseraPlistValue *value = dictionary.value(QString::fromLatin1(key));
    return value ? value->toData() : std::nullopt;
}

// An empty optional leaves the dictionary untouched, so a value already stored under the key stays
// there; the other overloads behave the same way.
inline void write(TesseraPlistValue &dictionary, const char *key, const std::optional<bool> &value)
{
    if (value)
        dictionary.insert(QString::fromLatin1(key), TesseraPlistValue::bool_(*value));
}

inline void write(TesseraPlistValue &dictionary, const char *key, const std::optional<double> &value)
{
    if (value)
        dictionary.insert(QString::fromLatin1(key), TesseraPlistValue::double_(*value));
}

inline void write(TesseraPlistValue &dictionary, const char *key, const std::optional<qint64> &value)
{
    if (value)
        dictionary.insert(QString::fromLatin1(key), TesseraPlistValue::int_(*value));
}

inline void write(TesseraPlistValue &dictionary, const char *key, const std::optional<QString> &value)
{
    if (value)
        dictionary.insert(QString::fromLatin1(key), TesseraPlistValue::string(*value));
}

} // namespace PlistFields
