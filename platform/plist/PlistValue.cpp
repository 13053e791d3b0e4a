/*
 * Unpacks and compares the variant behind a property-list value. The type is the variant's index
 * cast to the enum, so the enumerators and the variant's alternatives must stay in the same order.
 * The getters test that type before std::get, which is why a mismatch gives a fallback and not an
 * exception, and they return copies.
 */
#include "PlistValue.h"

#include <cmath>

bool PlistDate::operator==(const PlistDate &other) const
{
    return secondsSince2001 == other.secondsSince2001
        || (std::isnan(secondsSince2001) && std::isnan(other.secondsSince2001));
}

bool PlistValue::toBoolean(bool fallback) const
{
    return isBoolean() ? std::get<bool>(m_data) : fallback;
}

qint64 PlistValue::toInteger(qint64 fallback) const
{
    return isInteger() ? std::get<qint64>(m_data) : fallback;
}

double PlistValue::toReal(double fallback) const
{
    return isReal() ? std::get<double>(m_data) : fallback;
}

PlistDate PlistValue::toDate() const
{
    return isDate() ? std::get<PlistDate>(m_data) : PlistDate {};
}

QByteArray PlistValue::toData() const
{
    return isData() ? std::get<QByteArray>(m_data) : QByteArray();
}

QString PlistValue::toString() const
{
    return isString() ? std::get<QString>(m_data) : QString();
}

PlistArray PlistValue::toArray() const
{
    return isArray() ? std::get<PlistArray>(m_data) : PlistArray();
}

PlistDictionary PlistValue::toDictionary() const
{
    return isDictionary() ? std::get<PlistDictionary>(m_data) : PlistDictionary();
}

bool PlistValue::operator==(const PlistValue &other) const
{
    if (type() != other.type())
        return false;
    // The variant's own comparison would use plain double equality, under which NaN differs from
    // itself. Arrays compare their items through this operator, so a NaN nested in an array
    // matches as well.
    if (isReal()) {
        const double a = std::get<double>(m_data);
        const double b = std::get<double>(other.m_data);
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    return m_data == other.m_data;
}

QString PlistValue::typeName(Type type)
{
    switch (type) {
    case Type::Invalid:
        return QStringLiteral("invalid");
    case Type::Boolean:
        return QStringLiteral("boolean");
    case Type::Integer:
        return QStringLiteral("integer");
    case Type::Real:
        return QStringLiteral("real");
    case Type::Date:
        return QStringLiteral("date");
    case Type::Data:
        return QStringLiteral("data");
    case Type::String:
        return QStringLiteral("string");
    case Type::Array:
        return QStringLiteral("array");
    case Type::Dictionary:
        return QStringLiteral("dictionary");
    }
    // Reached only for a number outside the enum, since each enumerator returns above.
    return {};
}
