#pragma once

// Strict reading of the stored records: every failure names what went wrong and where, as a path such as
// "[0].notarization.signingIdentity", so one bad record in the profile file can be found by hand.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <exception>
#include <optional>

class JsonDecodingError : public std::exception
{
public:
    enum class Kind { keyNotFound, valueNotFound, typeMismatch, dataCorrupted };

    JsonDecodingError(Kind kind, QString codingPath, QString message);

    Kind kind() const { return m_kind; }
    const QString &codingPath() const { return m_codingPath; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    Kind m_kind;
    QString m_codingPath;
    QString m_message;
    QByteArray m_utf8;
};

// Raised when a record cannot be written, e.g. a number that JSON cannot hold.
class JsonEncodingError : public std::exception
{
public:
    explicit JsonEncodingError(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Path of a key below a record's path ("" is the top level).
QString jsonKeyPath(const QString &path, const QString &key);
QString jsonIndexPath(const QString &path, qsizetype index);

[[noreturn]] void throwTypeMismatch(const QString &path, const char *expected, const QJsonValue &found);
[[noreturn]] void throwDataCorrupted(const QString &path, const QString &detail);

// The JSON number of a double that must be finite; throws JsonEncodingError otherwise.
QJsonValue finiteJsonNumber(double value, const QString &field);

class JsonListReader;

// Typed access to one JSON object. Required reads fail on a missing key, a null or a wrong type;
// optional reads give nothing for a missing key or a null and still fail on a wrong type.
// JsonTapeRecordReader (JsonTape.h) offers the same operations over the profile file's fast reader.
class JsonRecordReader
{
public:
    // Fails with a type mismatch unless the value is an object.
    JsonRecordReader(const QJsonValue &value, QString path);

    const QString &path() const { return m_path; }
    QString pathOf(const QString &key) const { return jsonKeyPath(m_path, key); }

    // The value of a key that must be present and not null.
    QJsonValue required(const QString &key) const;
    // Nothing when the key is missing or null.
    std::optional<QJsonValue> optional(const QString &key) const;

    QString string(const QString &key) const;
    std::optional<QString> optionalString(const QString &key) const;
    bool boolean(const QString &key) const;
    std::optional<bool> optionalBoolean(const QString &key) const;
    double number(const QString &key) const;
    std::optional<double> optionalNumber(const QString &key) const;
    qint64 integer(const QString &key) const;
    QUuid uuid(const QString &key) const;
    QUrl url(const QString &key) const;
    std::optional<QUrl> optionalURL(const QString &key) const;
    // A record or a list below a key.
    JsonRecordReader record(const QString &key) const;
    std::optional<JsonRecordReader> optionalRecord(const QString &key) const;
    JsonListReader list(const QString &key) const;
    std::optional<JsonListReader> optionalList(const QString &key) const;
    // Fails with a data-corrupted error at the key.
    [[noreturn]] void corrupted(const QString &key, const QString &detail) const;

    static QString stringValue(const QJsonValue &value, const QString &path);
    static bool booleanValue(const QJsonValue &value, const QString &path);
    static double numberValue(const QJsonValue &value, const QString &path);
    static qint64 integerValue(const QJsonValue &value, const QString &path);
    static QJsonArray arrayValue(const QJsonValue &value, const QString &path);
    static QUrl urlValue(const QJsonValue &value, const QString &path);

private:
    QJsonObject m_object;
    QString m_path;
};

// Typed access to the elements of one JSON array.
class JsonListReader
{
public:
    // Fails with a type mismatch unless the value is an array.
    JsonListReader(const QJsonValue &value, QString path);

    qsizetype size() const { return m_array.size(); }
    // The element as a record; fails with a type mismatch unless it is an object.
    JsonRecordReader record(qsizetype index) const;
    double number(qsizetype index) const;
    QString string(qsizetype index) const;

private:
    QJsonArray m_array;
    QString m_path;
};

// Addresses are written as their full encoded text.
inline QString jsonURLText(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}
// The canonical upper-case text of a UUID without braces.
inline QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}
