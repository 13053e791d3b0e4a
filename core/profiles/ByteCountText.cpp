/*
 * Turns a byte count into display text, with the words localized and the digits in the locale's
 * form. Zero and counts below 1000 leave early; larger ones are divided by 1000 until the unit
 * fits, then rounded and trimmed.
 */
#include "ByteCountText.h"

#include "VellportLocalization.h"

#include <array>
#include <cmath>

namespace {

QString text(const char *key)
{
    return VellportLocalization::string(QString::fromUtf8(key));
}

} // namespace

QString ByteCountText::file(qint64 bytes, const QLocale &locale)
{
    if (bytes == 0)
        return text("Zero KB");
    if (bytes < 1000)
        return (bytes == 1 ? text("%1 byte") : text("%1 bytes")).arg(locale.toString(bytes));

    struct Unit
    {
        const char *name;
        int decimals;
    };
    static constexpr std::array<Unit, 6> units {{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};
    double value = static_cast<double>(bytes) / 1000;
    std::size_t unit = 0;
    // A value that would round up to 1000 in its unit is stated in the next one ("1 MB", not "1000 KB").
    while (unit + 1 < units.size() && value >= 1000 - 0.5 * std::pow(10.0, -units[unit].decimals)) {
        value /= 1000;
        ++unit;
    }
    QString number = locale.toString(value, 'f', units[unit].decimals);
    if (units[unit].decimals > 0) {
        const QString point = locale.decimalPoint();
        // The point test confines trimming to the fraction: "1.50" becomes "1.5", "2.00" becomes
        // "2.".
        while (number.endsWith(locale.zeroDigit()) && number.contains(point))
            number.chop(locale.zeroDigit().size());
        if (number.endsWith(point))
            number.chop(point.size());
    }
    return number + QLatin1Char(' ') + QString::fromLatin1(units[unit].name);
}
