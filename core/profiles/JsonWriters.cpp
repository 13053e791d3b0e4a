/*
 * Writes single fields of a record, either as members of a QJsonObject or as UTF-8 JSON text
 * appended to a byte array the caller owns. In the text form each field goes through name(), which
 * places the comma and key, and then appends its value to the same buffer. Nothing sorts or merges
 * keys there: a key written twice appears twice, whereas the object form keeps just the last
 * value. Fields must therefore be written once and in key order for the two forms to agree.
 */
#include "JsonWriters.h"

#include "JsonDecoding.h"

#include <cmath>
#include <cstring>

void JsonObjectWriter::number(const QString &key, double value)
{
    m_object.insert(key, finiteJsonNumber(value, key));
}

void JsonObjectWriter::point(const QString &key, const QPointF &point)
{
    m_object.insert(key, QJsonArray {finiteJsonNumber(point.x(), key), finiteJsonNumber(point.y(), key)});
}

// m_first belongs to one writer, and write() makes a new writer for each nested record, so an
// inner object starts without a comma while the outer one keeps its place.
void JsonTextWriter::name(const QString &key)
{
    if (!m_first)
        m_out.append(',');
    m_first = false;
    appendString(m_out, key);
    m_out.append(':');
}

void JsonTextWriter::string(const QString &key, const QString &value)
{
    name(key);
    appendString(m_out, value);
}

void JsonTextWriter::number(const QString &key, double value)
{
    // Called only for its throw, and before name(), so that a refused number does not leave a key
    // without a value in the buffer.
    finiteJsonNumber(value, key);
    name(key);
    appendNumber(m_out, value);
}

void JsonTextWriter::integer(const QString &key, qint64 value)
{
    name(key);
    // The digits come straight from the integer, so values beyond 2^53 stay exact, which a detour
    // through double would not ensure.
    m_out.append(QByteArray::number(value));
}

void JsonTextWriter::boolean(const QString &key, bool value)
{
    name(key);
    m_out.append(value ? "true" : "false");
}

void JsonTextWriter::point(const QString &key, const QPointF &point)
{
    // Both coordinates are checked before anything of this member is appended.
    finiteJsonNumber(point.x(), key);
    finiteJsonNumber(point.y(), key);
    name(key);
    m_out.append('[');
    appendNumber(m_out, point.x());
    m_out.append(',');
    appendNumber(m_out, point.y());
    m_out.append(']');
}

void JsonTextWriter::strings(const QString &key, const QStringList &values)
{
    name(key);
    m_out.append('[');
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            m_out.append(',');
        appendString(m_out, values[i]);
    }
    m_out.append(']');
}

// Expects a finite value, which number() and point() check first. 3.0 gives "3", -0.0 gives "0"
// and 0.1 gives "0.1"; the bound also keeps the cast within qint64.
void JsonTextWriter::appendNumber(QByteArray &out, double value)
{
    // A QJsonValue keeps a whole number up to 2^53 as an integer, and the document writes it as one.
    if (value == std::trunc(value) && std::fabs(value) <= 9007199254740992.0)
        out.append(QByteArray::number(qint64(value)));
    else
        out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

void JsonTextWriter::appendString(QByteArray &out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    // Room for every unit at its longest but for control characters, which make room for themselves.
    qsizetype used = out.size();
    out.resize(used + 2 + 3 * text.size());
    char *at = out.data() + used;
    char *limit = out.data() + out.size();
    *at++ = '"';
    const char16_t *unit = text.utf16();
    const char16_t *const end = unit + text.size();
    while (unit < end) {
        if (limit - at < 8) {
            used = at - out.data();
            out.resize(out.size() + 16 + 3 * (end - unit));
            // The resize may move the buffer, so both pointers are rebuilt from the saved offset.
            at = out.data() + used;
            limit = out.data() + out.size();
        }
        const char16_t u = *unit++;
        if (u < 0x80) {
            if (u >= 0x20 && u != u'"' && u != u'\\') {
                *at++ = char(u);
                continue;
            }
            *at++ = '\\';
            switch (u) {
            case u'"':
                *at++ = '"';
                break;
            case u'\\':
                *at++ = '\\';
                break;
            case u'\b':
                *at++ = 'b';
                break;
            case u'\f':
                *at++ = 'f';
                break;
            case u'\n':
                *at++ = 'n';
                break;
            case u'\r':
                *at++ = 'r';
                break;
            case u'\t':
                *at++ = 't';
                break;
            default:
                *at++ = 'u';
                *at++ = '0';
                *at++ = '0';
                *at++ = hex[u >> 4];
                *at++ = hex[u & 0xF];
                break;
            }
        } else if (u < 0x800) {
            *at++ = char(0xC0 | (u >> 6));
            *at++ = char(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || u > 0xDFFF) {
            *at++ = char(0xE0 | (u >> 12));
            *at++ = char(0x80 | ((u >> 6) & 0x3F));
            *at++ = char(0x80 | (u & 0x3F));
        } else if (u < 0xDC00 && unit < end && *unit >= 0xDC00 && *unit <= 0xDFFF) {
            // Takes the second unit as well: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
            // written as F0 9F 98 80.
            const char32_t code = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(*unit++) - 0xDC00);
            *at++ = char(0xF0 | (code >> 18));
            *at++ = char(0x80 | ((code >> 12) & 0x3F));
            *at++ = char(0x80 | ((code >> 6) & 0x3F));
            *at++ = char(0x80 | (code & 0x3F));
        } else {
            // A lone surrogate cannot be UTF-8: the document writes it as an escape.
            *at++ = '\\';
            *at++ = 'u';
            *at++ = hex[u >> 12];
            *at++ = hex[(u >> 8) & 0xF];
            *at++ = hex[(u >> 4) & 0xF];
            *at++ = hex[u & 0xF];
        }
    }
    *at++ = '"';
    // Cuts off the reserved bytes that were not used.
    out.truncate(at - out.data());
}
