#pragma once

// One property-list value: a boolean, integer, real, date, data, string, array or dictionary. A default value
// is invalid (it stands for "no value" and cannot be written).

#include "PlistDictionary.h"

#include <QByteArray>
#include <QString>
#include <variant>
#include <vector>

// Seconds from 1970-01-01 to 2001-01-01 00:00:00 UTC, the property lists' epoch.
inline constexpr qint64 kPlistEpochSince1970 = 978307200;

// Seconds since 2001-01-01 00:00:00 UTC, as property lists store dates.
struct PlistDate
{
    double secondsSince2001 = 0;
    bool operator==(const PlistDate &other) const;
};

using PlistArray = std::vector<PlistValue>;

class PlistValue
{
public:
    enum class Type { Invalid, Boolean, Integer, Real, Date, Data, String, Array, Dictionary };

    PlistValue() = default;
    PlistValue(bool value) : m_data(value) { }
    PlistValue(int value) : m_data(qint64(value)) { }
    PlistValue(qint64 value) : m_data(value) { }
    PlistValue(double value) : m_data(value) { }
    PlistValue(PlistDate value) : m_data(value) { }
    PlistValue(QByteArray value) : m_data(std::move(value)) { }
    PlistValue(QString value) : m_data(std::move(value)) { }
    PlistValue(const char *value) : m_data(QString::fromUtf8(value)) { }
    PlistValue(PlistArray value) : m_data(std::move(value)) { }
    PlistValue(PlistDictionary value) : m_data(std::move(value)) { }

    Type type() const { return Type(m_data.index()); }
    bool isValid() const { return type() != Type::Invalid; }
    bool isBoolean() const { return type() == Type::Boolean; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isDate() const { return type() == Type::Date; }
    bool isData() const { return type() == Type::Data; }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Each returns the fallback (or an empty value) when the value is of another type.
    bool toBoolean(bool fallback = false) const;
    qint64 toInteger(qint64 fallback = 0) const;
    double toReal(double fallback = 0) const;
    PlistDate toDate() const;
    QByteArray toData() const;
    QString toString() const;
    PlistArray toArray() const;
    PlistDictionary toDictionary() const;

    // Direct access; the value must be of that type.
    const PlistArray &array() const { return std::get<PlistArray>(m_data); }
    PlistArray &array() { return std::get<PlistArray>(m_data); }
    const PlistDictionary &dictionary() const { return std::get<PlistDictionary>(m_data); }
    PlistDictionary &dictionary() { return std::get<PlistDictionary>(m_data); }

    // Equal types and contents; reals compare NaN equal to NaN; dictionary key order does not matter.
    bool operator==(const PlistValue &other) const;

    static QString typeName(Type type);

private:
    std::variant<std::monostate, bool, qint64, double, PlistDate, QByteArray, QString, PlistArray, PlistDictionary>
        m_data;
};
