/*
 * Converts four-character codes to and from text and JSON, giving nullopt for input that does not
 * form a code.
 */
#include "FourCC.h"


std::optional<FourCC> FourCC::fromText(const QString &text)
{
    // A carriage return followed by a line feed is one character, so such a text has fewer than four.
    if (text.size() != 4 || text.contains(QLatin1String("\r\n")))
        return std::nullopt;
    std::uint32_t value = 0;
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
        // The first character ends in the highest byte: "icnv" becomes 0x69636E76.
        value = (value << 8) | c.unicode();
    }
    return FourCC(value);
}

QString FourCC::text() const
{
    QString result;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<char16_t>((rawValue >> shift) & 0xFF);
        // Zero bytes pass, so raw value 0 gives four U+0000 characters.
        if (byte > 0x7F)
            return QStringLiteral("????");
        result.append(QChar(byte));
    }
    return result;
}

QJsonObject FourCC::toJson() const
{
    return QJsonObject {{QStringLiteral("rawValue"), qint64(rawValue)}};
}

std::optional<FourCC> FourCC::fromJson(const QJsonObject &object)
{
    const QJsonValue value = object.value(QStringLiteral("rawValue"));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is tested before the cast, which is undefined for values that do not fit; the
    // round trip then refuses fractions such as 1.5.
    if (number < 0 || number > 4294967295.0 || number != double(std::uint64_t(number)))
        return std::nullopt;
    return FourCC(std::uint32_t(number));
}
