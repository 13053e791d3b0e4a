/*
 * Holds one value out of a fixed set of kinds in a std::variant whose active index is the only
 * record of the kind. Values are made by the named factories and read by the matching to...()
 * accessor, which gives nothing when the kind differs. Byte and number types that would otherwise
 * be ambiguous are wrapped in private structs, so each kind has a type of its own.
 */
#pragma once

// The typed value of one record of the folder-settings file.

#include "FourCC.h"
#include "TesseraPlistValue.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

class TesseraValue
{
public:
    // The order must match the alternatives of Storage one for one, because kind() casts the
    // index: QString is alternative 6 and `string` is enumerator 6. A new kind goes into the same
    // place in both.
    enum class Kind { boolean, uint32, uint16, uint64, timestamp, fourCC, string, data, bookmark, propertyList, null };

    static TesseraValue boolean(bool value) { return TesseraValue(Storage(value)); }
    static TesseraValue uint32(std::uint32_t value) { return TesseraValue(Storage(value)); }
    static TesseraValue uint16(std::uint16_t value) { return TesseraValue(Storage(value)); }
    static TesseraValue uint64(std::uint64_t value) { return TesseraValue(Storage(value)); }
    // A point in time as seconds since 1970-01-01 00:00:00 UTC.
    static TesseraValue timestamp(double secondsSince1970) { return TesseraValue(Storage(Timestamp {secondsSince1970})); }
    static TesseraValue fourCC(FourCC code) { return TesseraValue(Storage(code)); }
    static TesseraValue string(QString text) { return TesseraValue(Storage(std::move(text))); }
    static TesseraValue data(QByteArray bytes) { return TesseraValue(Storage(std::move(bytes))); }
    // Wrapped, because bare bytes would be stored as the `data` alternative.
    static TesseraValue bookmark(QByteArray bytes) { return TesseraValue(Storage(Bookmark {std::move(bytes)})); }
    static TesseraValue propertyList(TesseraPlistValue value) { return TesseraValue(Storage(std::move(value))); }
    static TesseraValue null() { return TesseraValue(Storage(Null {})); }

    Kind kind() const { return Kind(m_storage.index()); }

    // No accessor converts between kinds: toUInt64() on a uint32 value gives nullopt, not the
    // widened number.
    std::optional<bool> toBoolean() const { return get<bool>(); }
    std::optional<std::uint32_t> toUInt32() const { return get<std::uint32_t>(); }
    std::optional<std::uint16_t> toUInt16() const { return get<std::uint16_t>(); }
    std::optional<std::uint64_t> toUInt64() const { return get<std::uint64_t>(); }
    std::optional<double> toTimestamp() const;
    std::optional<FourCC> toFourCC() const { return get<FourCC>(); }
    std::optional<QString> toString() const { return get<QString>(); }
    std::optional<QByteArray> toData() const { return get<QByteArray>(); }
    std::optional<QByteArray> toBookmark() const;
    // Points into this value instead of copying, so it holds only while the value lives and is not
    // assigned to; null for other kinds.
    const TesseraPlistValue *toPropertyList() const { return std::get_if<TesseraPlistValue>(&m_storage); }

    QString description() const;

    friend bool operator==(const TesseraValue &a, const TesseraValue &b);

private:
    // Keeps the number of seconds recognisable as a time. Equality is that of the doubles, without
    // tolerance.
    struct Timestamp
    {
        double secondsSince1970;
        friend bool operator==(const Timestamp &, const Timestamp &) = default;
    };
    struct Bookmark
    {
        QByteArray bytes;
        friend bool operator==(const Bookmark &, const Bookmark &) = default;
    };
    // Carries nothing, so two nulls are always equal.
    struct Null
    {
        friend bool operator==(const Null &, const Null &) = default;
    };
    using Storage = std::variant<bool, std::uint32_t, std::uint16_t, std::uint64_t, Timestamp, FourCC, QString,
                                 QByteArray, Bookmark, TesseraPlistValue, Null>;

    // Private, so that callers must name the kind through a factory.
    explicit TesseraValue(Storage storage)
        : m_storage(std::move(storage))
    {
    }
    // T must occur exactly once in Storage, or std::get_if does not compile.
    template<typename T>
    std::optional<T> get() const
    {
        if (const T *value = std::get_if<T>(&m_storage))
            return *value;
        return std::nullopt;
    }
    // Without the default seed, which C++ allows in a friend declaration only if it is also the
    // definition; the declaration after the class supplies it.
    friend size_t qHash(const TesseraValue &value, size_t seed) noexcept;

    Storage m_storage;
};

size_t qHash(const TesseraValue &value, size_t seed = 0) noexcept;
