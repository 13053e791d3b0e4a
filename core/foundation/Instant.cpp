/*
 * Converts instants to and from QDateTime by way of Unix time, and writes doubles as plain decimal
 * text.
 */
#include "Instant.h"

#include <charconv>
#include <cmath>

QDateTime instantToDateTime(Instant instant)
{
    // Rounds to the nearest millisecond, so finer fractions of an instant are lost here.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(instantToUnixSeconds(instant) * 1000.0)), Qt::UTC);
}

Instant instantFromDateTime(const QDateTime &dateTime)
{
    return instantFromUnixSeconds(double(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

QString shortestPositionalText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Fixed notation can be long: the smallest doubles need over 300 zeros.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}
