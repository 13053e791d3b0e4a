/*
 * Gives a typed value its unwrapping, its text form, its equality and its hash, all steered by
 * which alternative the storage holds. Equality and hash belong together: strings are compared by
 * tesseraSameText() but hashed in the form tesseraCanonicalText() returns, so a change to one side
 * needs the matching change to the other.
 */
#include "TesseraValue.h"

#include <QHash>

std::optional<double> TesseraValue::toTimestamp() const
{
    if (const auto *time = std::get_if<Timestamp>(&m_storage))
        return time->secondsSince1970;
    return std::nullopt;
}

// A plain data value gives nullopt here although it holds the same byte type, because the Bookmark
// wrapper is a separate alternative.
std::optional<QByteArray> TesseraValue::toBookmark() const
{
    if (const auto *bookmark = std::get_if<Bookmark>(&m_storage))
        return bookmark->bytes;
    return std::nullopt;
}

QString TesseraValue::description() const
{
    // The optionals and pointers below are dereferenced unchecked: the case label has already
    // established the alternative. Data and bookmarks show only their size.
    switch (kind()) {
    case Kind::boolean:
        return *toBoolean() ? QStringLiteral("boolean(true)") : QStringLiteral("boolean(false)");
    case Kind::uint32:
        return QStringLiteral("uint32(%1)").arg(*toUInt32());
    case Kind::uint16:
        return QStringLiteral("uint16(%1)").arg(*toUInt16());
    case Kind::uint64:
        return QStringLiteral("uint64(%1)").arg(*toUInt64());
    case Kind::timestamp:
        return QStringLiteral("timestamp(") + tesseraDateText(*toTimestamp()) + QLatin1Char(')');
    case Kind::fourCC:
        return QStringLiteral("fourCC(") + toFourCC()->text() + QLatin1Char(')');
    case Kind::string:
        return QStringLiteral("string(\"") + *toString() + QStringLiteral("\")");
    case Kind::data:
        return QStringLiteral("data(%1 bytes)").arg(toData()->size());
    case Kind::bookmark:
        return QStringLiteral("bookmark(%1 bytes)").arg(toBookmark()->size());
    case Kind::propertyList:
        return QStringLiteral("propertyList(") + toPropertyList()->description() + QLatin1Char(')');
    case Kind::null:
        return QStringLiteral("null");
    }
    return {};
}

bool operator==(const TesseraValue &a, const TesseraValue &b)
{
    // Two strings may differ in their code units and still count as equal, which the variant's own
    // comparison would miss.
    if (a.kind() == TesseraValue::Kind::string && b.kind() == TesseraValue::Kind::string)
        return tesseraSameText(*a.toString(), *b.toString());
    return a.m_storage == b.m_storage;
}

size_t qHash(const TesseraValue &value, size_t seed) noexcept
{
    // The kind goes into the seed, so that a uint16 of 5 and a uint32 of 5, which are unequal,
    // start from different seeds.
    const size_t kindSeed = qHash(int(value.kind()), seed);
    return std::visit(
        [kindSeed](const auto &payload) -> size_t {
            using T = std::decay_t<decltype(payload)>;
            // The private wrappers have no qHash of their own and are hashed by their content;
            // Null has none, so its kind alone is its hash.
            if constexpr (std::is_same_v<T, TesseraValue::Timestamp>)
                return qHash(payload.secondsSince1970, kindSeed);
            else if constexpr (std::is_same_v<T, TesseraValue::Bookmark>)
                return qHash(payload.bytes, kindSeed);
            else if constexpr (std::is_same_v<T, TesseraValue::Null>)
                return kindSeed;
            else if constexpr (std::is_same_v<T, QString>)
                return qHash(tesseraCanonicalText(payload), kindSeed);
            else
                return qHash(payload, kindSeed);
        },
        value.m_storage);
}
