#pragma once

// A property-list value held inside a record (the Finder's window, icon-view and list-view settings).
// Dictionaries keep their entries in insertion order so that the same settings always give the same bytes;
// equality and hashing ignore that order.

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class PlistValue;

class TesseraPlistValue
{
public:
    enum class Kind { string, int_, double_, bool_, data, date, array, dictionary };
    using Array = std::vector<TesseraPlistValue>;
    // Unique keys, in insertion order.
    using Dictionary = std::vector<std::pair<QString, TesseraPlistValue>>;

    static TesseraPlistValue string(QString text) { return TesseraPlistValue(Storage(std::move(text))); }
    static TesseraPlistValue int_(qint64 value) { return TesseraPlistValue(Storage(value)); }
    static TesseraPlistValue double_(double value) { return TesseraPlistValue(Storage(value)); }
    static TesseraPlistValue bool_(bool value) { return TesseraPlistValue(Storage(value)); }
    static TesseraPlistValue data(QByteArray bytes) { return TesseraPlistValue(Storage(std::move(bytes))); }
    // A point in time as seconds since 2001-01-01 00:00:00 UTC, the property-list epoch.
    static TesseraPlistValue date(double secondsSince2001) { return TesseraPlistValue(Storage(Date {secondsSince2001})); }
    static TesseraPlistValue array(Array elements) { return TesseraPlistValue(Storage(std::move(elements))); }
    static TesseraPlistValue dictionary(Dictionary entries = {});

    Kind kind() const { return Kind(m_storage.index()); }

    std::optional<QString> toString() const;
    std::optional<qint64> toInt() const;
    std::optional<double> toDouble() const;
    std::optional<bool> toBool() const;
    std::optional<QByteArray> toData() const;
    std::optional<double> toDate() const;
    const Array *toArray() const { return std::get_if<Array>(&m_storage); }
    const Dictionary *toDictionary() const { return std::get_if<Dictionary>(&m_storage); }

    // Dictionary entry by key; null when absent or when this is not a dictionary.
    const TesseraPlistValue *value(const QString &key) const;
    // Sets a dictionary entry, keeping an existing key in its place; ignored when this is not a dictionary.
    void insert(const QString &key, TesseraPlistValue value);

    QString description() const;

    // Conversions to and from the platform's property-list objects.
    static std::optional<TesseraPlistValue> fromPropertyListObject(const PlistValue &object);
    PlistValue propertyListObject() const;

    // The value as a binary property list ("bplist00"); throws TesseraError::plistSerializationFailed.
    QByteArray binaryPropertyListData() const;
    // Any property list (binary or XML); absent when it does not parse or holds what this type cannot.
    static std::optional<TesseraPlistValue> fromPropertyListData(const QByteArray &bytes);

    friend bool operator==(const TesseraPlistValue &a, const TesseraPlistValue &b);

private:
    struct Date
    {
        double secondsSince2001;
        friend bool operator==(const Date &, const Date &) = default;
    };
    using Storage = std::variant<QString, qint64, double, bool, QByteArray, Date, Array, Dictionary>;
    explicit TesseraPlistValue(Storage storage)
        : m_storage(std::move(storage))
    {
    }
    friend size_t qHash(const TesseraPlistValue &value, size_t seed) noexcept;

    Storage m_storage;
};

size_t qHash(const TesseraPlistValue &value, size_t seed = 0) noexcept;

// Texts compare as Unicode text: canonically equivalent spellings (a precomposed letter and the same letter with
// a combining mark) are equal and hash alike.
QString tesseraCanonicalText(const QString &text);
bool tesseraSameText(const QString &a, const QString &b);

// Shared by the descriptions of plist dates and record timestamps: "2001-01-01 00:00:00 +0000".
QString tesseraDateText(double secondsSince1970);
// The shortest decimal text that reads back as the same double.
QString tesseraShortestDoubleText(double value);
