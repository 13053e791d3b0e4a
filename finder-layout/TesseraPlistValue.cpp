/*
 * Implements a property-list value held in a variant, with exact-kind getters, dictionary access,
 * text forms, equality and hashing. kind() casts the variant's index to Kind, so the enumerators
 * and the variant's alternatives must keep the same order. Equality and hashing share one
 * canonical text form and have to change together, or equal values could hash differently.
 */
#include "TesseraPlistValue.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr double kSecondsFrom1970To2001 = 978307200.0;

} // namespace

// Feeds the entries through insert, which makes keys unique: a=1, b=2, a=3 becomes a=3, b=2, with
// the last value in the first place.
TesseraPlistValue TesseraPlistValue::dictionary(Dictionary entries)
{
    // The storage must already be a dictionary, because insert ignores other kinds.
    TesseraPlistValue result {Storage(Dictionary {})};
    for (auto &[key, value] : entries)
        result.insert(key, std::move(value));
    return result;
}

// Like the getters below, it answers only for its own kind and converts nothing.
std::optional<QString> TesseraPlistValue::toString() const
{
    if (const auto *text = std::get_if<QString>(&m_storage))
        return *text;
    return std::nullopt;
}

std::optional<qint64> TesseraPlistValue::toInt() const
{
    if (const auto *number = std::get_if<qint64>(&m_storage))
        return *number;
    return std::nullopt;
}

// An integer is not widened: int_(1) gives nothing here, and a caller that accepts both kinds must
// ask toInt as well.
std::optional<double> TesseraPlistValue::toDouble() const
{
    if (const auto *number = std::get_if<double>(&m_storage))
        return *number;
    return std::nullopt;
}

std::optional<bool> TesseraPlistValue::toBool() const
{
    if (const auto *flag = std::get_if<bool>(&m_storage))
        return *flag;
    return std::nullopt;
}

std::optional<QByteArray> TesseraPlistValue::toData() const
{
    if (const auto *bytes = std::get_if<QByteArray>(&m_storage))
        return *bytes;
    return std::nullopt;
}

// The seconds count from 2001, whereas tesseraDateText expects them from 1970.
std::optional<double> TesseraPlistValue::toDate() const
{
    if (const auto *date = std::get_if<Date>(&m_storage))
        return date->secondsSince2001;
    return std::nullopt;
}

// Decomposes fully, so U+00E9 becomes "e" followed by U+0301 and matches text that was typed that
// way.
QString tesseraCanonicalText(const QString &text)
{
    return text.normalized(QString::NormalizationForm_D);
}

// The plain comparison comes first and spares identical texts the two normalisations.
bool tesseraSameText(const QString &a, const QString &b)
{
    return a == b || tesseraCanonicalText(a) == tesseraCanonicalText(b);
}

// Keys match by exact spelling here, whereas operator== and qHash also accept canonically
// equivalent ones. The pointer leads into the entry vector, so an insert that adds a key can
// invalidate it.
const TesseraPlistValue *TesseraPlistValue::value(const QString &key) const
{
    if (const Dictionary *entries = toDictionary()) {
        for (const auto &entry : *entries) {
            if (entry.first == key)
                return &entry.second;
        }
    }
    return nullptr;
}

void TesseraPlistValue::insert(const QString &key, TesseraPlistValue value)
{
    auto *entries = std::get_if<Dictionary>(&m_storage);
    if (!entries)
        return;
    for (auto &entry : *entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries->emplace_back(key, std::move(value));
}

QString TesseraPlistValue::description() const
{
    switch (kind()) {
    case Kind::string:
        return QLatin1Char('"') + std::get<QString>(m_storage) + QLatin1Char('"');
    case Kind::int_:
        return QString::number(std::get<qint64>(m_storage));
    case Kind::double_:
        return tesseraShortestDoubleText(std::get<double>(m_storage));
    case Kind::bool_:
        return std::get<bool>(m_storage) ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::data:
        return QStringLiteral("<%1 bytes>").arg(std::get<QByteArray>(m_storage).size());
    case Kind::date:
        // Shifts from the 2001 epoch to the 1970 one: a stored 0 becomes 978307200 and prints as
        // 2001-01-01 00:00:00 +0000.
        return tesseraDateText(std::get<Date>(m_storage).secondsSince2001 + kSecondsFrom1970To2001);
    case Kind::array:
        return QStringLiteral("[%1 items]").arg(std::get<Array>(m_storage).size());
    case Kind::dictionary:
        return QStringLiteral("{%1 keys}").arg(std::get<Dictionary>(m_storage).size());
    }
    return {};
}

// Values of different kinds are unequal even when their numbers agree, so int_(1) differs from
// double_(1.0).
bool operator==(const TesseraPlistValue &a, const TesseraPlistValue &b)
{
    if (a.kind() != b.kind())
        return false;
    using Kind = TesseraPlistValue::Kind;
    switch (a.kind()) {
    case Kind::string:
        return tesseraSameText(*a.toString(), *b.toString());
    case Kind::date:
        return a.toDate() == b.toDate();
    case Kind::dictionary: {
        const auto &left = *a.toDictionary();
        const auto &right = *b.toDictionary();
        if (left.size() != right.size())
            return false;
        // With equal sizes, it is enough to find each left entry on the right with an equal value,
        // whatever its position.
        for (const auto &entry : left) {
            const auto other = std::find_if(right.cbegin(), right.cend(), [&entry](const auto &candidate) {
                return tesseraSameText(candidate.first, entry.first);
            });
            if (other == right.cend() || !(other->second == entry.second))
                return false;
        }
        return true;
    }
    default:
        // Arrays land here as well; their elements are compared in order through this same
        // operator, so nested texts and dictionaries follow the rules above.
        return a.m_storage == b.m_storage;
    }
}

size_t qHash(const TesseraPlistValue &value, size_t seed) noexcept
{
    using Kind = TesseraPlistValue::Kind;
    // Mixing in the kind separates values whose contents hash alike, such as the integer 1 and
    // true.
    const size_t kindSeed = qHash(int(value.kind()), seed);
    switch (value.kind()) {
    case Kind::string:
        return qHash(tesseraCanonicalText(std::get<QString>(value.m_storage)), kindSeed);
    case Kind::int_:
        return qHash(std::get<qint64>(value.m_storage), kindSeed);
    case Kind::double_:
        return qHash(std::get<double>(value.m_storage), kindSeed);
    case Kind::bool_:
        return qHash(std::get<bool>(value.m_storage), kindSeed);
    case Kind::data:
        return qHash(std::get<QByteArray>(value.m_storage), kindSeed);
    case Kind::date:
        return qHash(std::get<TesseraPlistValue::Date>(value.m_storage).secondsSince2001, kindSeed);
    case Kind::array: {
        size_t hash = kindSeed;
        // Each element is hashed with the result so far as its seed, so the order of the elements
        // counts, as it does in equality.
        for (const TesseraPlistValue &element : std::get<TesseraPlistValue::Array>(value.m_storage))
            hash = qHash(element, hash);
        return hash;
    }
    case Kind::dictionary: {
        // Order-independent: the entries are combined by addition.
        size_t hash = kindSeed;
        // The key's hash seeds the value's hash, which ties each value to its key; otherwise
        // swapping the values of two keys would leave the sum unchanged.
        for (const auto &[key, element] : std::get<TesseraPlistValue::Dictionary>(value.m_storage))
            hash += qHash(element, qHash(tesseraCanonicalText(key), 0));
        return hash;
    }
    }
    return kindSeed;
}

QString tesseraDateText(double secondsSince1970)
{
    // Infinity and NaN cannot be converted to whole seconds, so they are printed as numbers.
    if (!std::isfinite(secondsSince1970))
        return QString::number(secondsSince1970);
    // Rounds down, not toward zero: -0.5 becomes -1 and prints as 1969-12-31 23:59:59 +0000.
    const double whole = std::floor(secondsSince1970);
    // Keeps the value well inside the range of qint64 before the cast; anything larger is printed
    // as a plain number of seconds.
    if (std::abs(whole) > 1e15)
        return QString::number(secondsSince1970);
    const QDateTime time = QDateTime::fromSecsSinceEpoch(qint64(whole), Qt::UTC);
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString tesseraShortestDoubleText(double value)
{
    char buffer[64];
    // Without a precision argument, to_chars writes the shortest text that reads back exactly,
    // such as 0.1 for 0.1. It adds no terminating zero, so the length comes from the returned
    // pointer. The longest such text, as in -1.7976931348623157e+308, has 24 characters and fits
    // the buffer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}
