#pragma once

// Number helpers shared by the version reading and the version rules.

#include <QRegularExpression>
#include <QString>
#include <limits>
#include <optional>

// A decimal signed 64-bit integer: an optional sign and digits only, no white space; nothing on overflow.
inline std::optional<qint64> parseDecimalInt64(const QString &text)
{
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The largest value stays where it is rather than wrapping to a negative number.
inline qint64 saturatingPlusOne(qint64 value)
{
    return value == std::numeric_limits<qint64>::max() ? value : value + 1;
}
