/*
 * Reads typed values out of QJsonValue trees and reports failures with the path at which they
 * happened. A record reader looks a key up through required or optional, then hands the value and
 * its path to a static check such as stringValue, which throws on the wrong type. Nested readers
 * get the extended path, so an error deep inside still names its full position. List readers use
 * the same static checks with an index in the path. Nothing is converted between types: a number
 * in quotes is not accepted as a number.
 */
#include "JsonDecoding.h"

#include "JsonTape.h"

#include <cmath>

// m_utf8 is built from m_message, not from the moved-from parameter, and relies on m_message being
// declared before it. Keeping the bytes as a member lets what() return a pointer that lasts as
// long as the exception.
JsonDecodingError::JsonDecodingError(Kind kind, QString codingPath, QString message)
    : m_kind(kind)
    , m_codingPath(std::move(codingPath))
    , m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

JsonEncodingError::JsonEncodingError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

// At the top level the key stands alone, so no path starts with a dot.
QString jsonKeyPath(const QString &path, const QString &key)
{
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

// No dot goes before the bracket: key "releases" with index 2 gives "releases[2]", and an empty
// path gives "[2]".
QString jsonIndexPath(const QString &path, qsizetype index)
{
    return path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

namespace {

const char *typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return "null";
    case QJsonValue::Bool:
        return "a boolean";
    case QJsonValue::Double:
        return "a number";
    case QJsonValue::String:
        return "a string";
    case QJsonValue::Array:
        return "an array";
    case QJsonValue::Object:
        return "an object";
    // Undefined is what a lookup outside an array or object yields, so a message then says "found
    // nothing".
    case QJsonValue::Undefined:
        break;
    }
    return "nothing";
}

QString displayPath(const QString &path)
{
    return path.isEmpty() ? QStringLiteral("the top level") : path;
}

} // namespace

// The error keeps the raw path, which may be empty, while the message puts "the top level" in its
// place.
void throwTypeMismatch(const QString &path, const char *expected, const QJsonValue &found)
{
    throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, path,
        QStringLiteral("Expected %1 but found %2 at %3.")
            .arg(QLatin1String(expected), QLatin1String(typeName(found)), displayPath(path)));
}

void throwDataCorrupted(const QString &path, const QString &detail)
{
    throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, path,
        QStringLiteral("Invalid value at %1: %2.").arg(displayPath(path), detail));
}

// JSON has no form for infinity or NaN, so these are stopped here, with the field named, before
// they reach a document.
QJsonValue finiteJsonNumber(double value, const QString &field)
{
    if (!std::isfinite(value))
        throw JsonEncodingError(QStringLiteral("The value of %1 is not a finite number.").arg(field));
    return QJsonValue(value);
}

JsonRecordReader::JsonRecordReader(const QJsonValue &value, QString path)
    : m_path(std::move(path))
{
    // The path has already been moved into m_path, so the error must take it from there.
    if (!value.isObject())
        throwTypeMismatch(m_path, "an object", value);
    m_object = value.toObject();
}

// A missing key and a null are reported as different kinds. The missing key's message names the
// record that lacks it, while its coding path names the key itself.
QJsonValue JsonRecordReader::required(const QString &key) const
{
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd())
        throw JsonDecodingError(JsonDecodingError::Kind::keyNotFound, pathOf(key),
            QStringLiteral("The required key \"%1\" is missing at %2.").arg(key, displayPath(m_path)));
    if (it->isNull())
        throw JsonDecodingError(JsonDecodingError::Kind::valueNotFound, pathOf(key),
            QStringLiteral("The required value at %1 is null.").arg(pathOf(key)));
    return *it;
}

// Returns the value unchecked; the typed callers test it, so a wrong type still fails there.
std::optional<QJsonValue> JsonRecordReader::optional(const QString &key) const
{
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd() || it->isNull())
        return std::nullopt;
    return *it;
}

QString JsonRecordReader::string(const QString &key) const
{
    return stringValue(required(key), pathOf(key));
}

std::optional<QString> JsonRecordReader::optionalString(const QString &key) const
{
    if (const auto value = optional(key))
        return stringValue(*value, pathOf(key));
    return std::nullopt;
}

bool JsonRecordReader::boolean(const QString &key) const
{
    return booleanValue(required(key), pathOf(key));
}

std::optional<bool> JsonRecordReader::optionalBoolean(const QString &key) const
{
    if (const auto value = optional(key))
        return booleanValue(*value, pathOf(key));
    return std::nullopt;
}

double JsonRecordReader::number(const QString &key) const
{
    return numberValue(required(key), pathOf(key));
}

std::optional<double> JsonRecordReader::optionalNumber(const QString &key) const
{
    if (const auto value = optional(key))
        return numberValue(*value, pathOf(key));
    return std::nullopt;
}

qint64 JsonRecordReader::integer(const QString &key) const
{
    return integerValue(required(key), pathOf(key));
}

// A wrong type fails in string() as a mismatch, while a string that isn't a UUID fails as
// corrupted data.
QUuid JsonRecordReader::uuid(const QString &key) const
{
    const QString text = string(key);
    const std::optional<QUuid> uuid = StoredText::uuid(text);
    if (!uuid)
        throwDataCorrupted(pathOf(key), QStringLiteral("\"%1\" is not a UUID").arg(text));
    return *uuid;
}

QUrl JsonRecordReader::url(const QString &key) const
{
    return urlValue(required(key), pathOf(key));
}

std::optional<QUrl> JsonRecordReader::optionalURL(const QString &key) const
{
    if (const auto value = optional(key))
        return urlValue(*value, pathOf(key));
    return std::nullopt;
}

// The nested reader starts with the key's full path, which is how paths grow with depth.
JsonRecordReader JsonRecordReader::record(const QString &key) const
{
    return JsonRecordReader(required(key), pathOf(key));
}

std::optional<JsonRecordReader> JsonRecordReader::optionalRecord(const QString &key) const
{
    if (const auto value = optional(key))
        return JsonRecordReader(*value, pathOf(key));
    return std::nullopt;
}

JsonListReader JsonRecordReader::list(const QString &key) const
{
    return JsonListReader(required(key), pathOf(key));
}

std::optional<JsonListReader> JsonRecordReader::optionalList(const QString &key) const
{
    if (const auto value = optional(key))
        return JsonListReader(*value, pathOf(key));
    return std::nullopt;
}

void JsonRecordReader::corrupted(const QString &key, const QString &detail) const
{
    throwDataCorrupted(pathOf(key), detail);
}

QString JsonRecordReader::stringValue(const QJsonValue &value, const QString &path)
{
    if (!value.isString())
        throwTypeMismatch(path, "a string", value);
    return value.toString();
}

bool JsonRecordReader::booleanValue(const QJsonValue &value, const QString &path)
{
    if (!value.isBool())
        throwTypeMismatch(path, "a boolean", value);
    return value.toBool();
}

double JsonRecordReader::numberValue(const QJsonValue &value, const QString &path)
{
    if (!value.isDouble())
        throwTypeMismatch(path, "a number", value);
    return value.toDouble();
}

qint64 JsonRecordReader::integerValue(const QJsonValue &value, const QString &path)
{
    // JSON numbers all share the type Double here, so being whole is a separate test below.
    if (!value.isDouble())
        throwTypeMismatch(path, "an integer", value);
    // toInteger answers its fallback for anything that is not a whole 64-bit number; two fallbacks tell.
    const qint64 first = value.toInteger(0);
    // For 3.5 the two calls give 0 and 1, which differ, so it is refused. For 7 both give 7, and a
    // stored 0 gives 0 twice. One call alone couldn't tell a stored 0 from the fallback.
    if (first != value.toInteger(1))
        throwDataCorrupted(path,
            QStringLiteral("%1 is not a whole number that fits in 64 bits")
                .arg(QString::number(value.toDouble(), 'g', 17)));
    return first;
}

QJsonArray JsonRecordReader::arrayValue(const QJsonValue &value, const QString &path)
{
    if (!value.isArray())
        throwTypeMismatch(path, "an array", value);
    return value.toArray();
}

// Shares StoredText::url with the tape reader, so both forms accept the same addresses.
QUrl JsonRecordReader::urlValue(const QJsonValue &value, const QString &path)
{
    const QString text = stringValue(value, path);
    const std::optional<QUrl> url = StoredText::url(text);
    if (!url)
        throwDataCorrupted(path, QStringLiteral("\"%1\" is not a valid address").arg(text));
    return *url;
}

JsonListReader::JsonListReader(const QJsonValue &value, QString path)
    : m_array(JsonRecordReader::arrayValue(value, path))
    , m_path(std::move(path))
{
}

// An index outside the array yields an undefined value, which then fails as a type mismatch that
// found nothing.
JsonRecordReader JsonListReader::record(qsizetype index) const
{
    return JsonRecordReader(m_array[index], jsonIndexPath(m_path, index));
}

double JsonListReader::number(qsizetype index) const
{
    return JsonRecordReader::numberValue(m_array[index], jsonIndexPath(m_path, index));
}

QString JsonListReader::string(qsizetype index) const
{
    return JsonRecordReader::stringValue(m_array[index], jsonIndexPath(m_path, index));
}
