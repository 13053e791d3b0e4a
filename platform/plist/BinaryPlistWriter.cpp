// Binary "bplist00" output. Objects are laid out depth-first (a container before its keys, then its values) and
// equal scalars are stored once, so the same value always gives the same bytes.

#include "PlistWriter.h"

#include <QHash>
#include <cstring>

namespace {

// There is no 3-byte width: 255 takes 1 byte, 256 takes 2 and 65536 takes 4.
int widthFor(quint64 count)
{
    if (count < 0x100)
        return 1;
    if (count < 0x10000)
        return 2;
    if (count < 0x100000000ULL)
        return 4;
    return 8;
}

void appendBigEndian(QByteArray &out, quint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

void appendInteger(QByteArray &out, qint64 value)
{
    // Negative values take the full 8 bytes because shorter integers are read back as unsigned: -1
    // in one byte would return as 255. A positive 300 becomes 11 01 2C.
    const int width = value < 0 ? 8 : widthFor(quint64(value)) ;
    const int code = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
    out.append(char(0x10 | code));
    appendBigEndian(out, quint64(value), width);
}

void appendMarker(QByteArray &out, int kind, quint64 count)
{
    // A low nibble of 0xF announces that an integer follows, so a count of 15 already needs the
    // long form. Data of 14 bytes starts with 4E, data of 15 bytes with 4F 10 0F.
    if (count < 0x0F) {
        out.append(char((kind << 4) | int(count)));
        return;
    }
    out.append(char((kind << 4) | 0x0F));
    appendInteger(out, qint64(count));
}

void appendDouble(QByteArray &out, int marker, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, 8);
    out.append(char(marker));
    appendBigEndian(out, bits, 8);
}

// Works in two passes: flatten() numbers the objects and fills m_objects, then write() emits them
// in that order and notes where each one starts. The passes cannot be merged, since the width of a
// reference depends on the final object count. An instance serves a single write(), as m_objects
// and m_scalars are not cleared.
class BinaryWriter
{
public:
    PlistWriteResult write(const PlistValue &value)
    {
        PlistWriteResult result;
        if (!flatten(value)) {
            result.error = QStringLiteral("The property list holds an empty value, which cannot be written.");
            return result;
        }
        const quint64 count = m_objects.size();
        const int refWidth = widthFor(count);
        QByteArray out("bplist00");
        std::vector<quint64> offsets;
        offsets.reserve(m_objects.size());
        for (const Object &object : m_objects) {
            offsets.push_back(quint64(out.size()));
            if (object.kind == 0) {
                out += object.scalar;
                continue;
            }
            // A dictionary holds two references per entry, but its marker counts entries, so six
            // references give a count of 3.
            const quint64 entries = object.kind == 0xD ? object.refs.size() / 2 : object.refs.size();
            appendMarker(out, object.kind, entries);
            for (quint64 ref : object.refs)
                appendBigEndian(out, ref, refWidth);
        }
        const quint64 tableOffset = quint64(out.size());
        // Each object starts before the table, so a width that can hold tableOffset can hold the
        // object offsets too.
        const int offsetWidth = widthFor(tableOffset);
        for (quint64 offset : offsets)
            appendBigEndian(out, offset, offsetWidth);
        // Starts the 32-byte trailer: 6 zero bytes, 2 widths and three 8-byte numbers. The reader
        // finds these fields by their distance from the end, so nothing may follow them.
        out.append(6, '\0');
        out.append(char(offsetWidth));
        out.append(char(refWidth));
        appendBigEndian(out, count, 8);
        // The top object is number 0, because flatten() adds the root before anything inside it.
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, tableOffset, 8);
        result.bytes = std::move(out);
        return result;
    }

private:
    struct Object
    {
        int kind = 0; // 0: scalar bytes, 0xA: array, 0xD: dictionary (key references, then value references)
        QByteArray scalar;
        std::vector<quint64> refs;
    };

    // The lookup uses the encoded bytes with their marker, so the integer 1 and the real 1 stay
    // separate, while a dictionary key and a string value with the same text share one object.
    quint64 addScalar(QByteArray encoded)
    {
        const auto found = m_scalars.constFind(encoded);
        if (found != m_scalars.constEnd())
            return *found;
        const quint64 index = m_objects.size();
        // Has to come before the push_back, which moves `encoded` away.
        m_scalars.insert(encoded, index);
        m_objects.push_back(Object {0, std::move(encoded), {}});
        return index;
    }

    static QByteArray encodeString(const QString &text)
    {
        QByteArray out;
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            appendMarker(out, 0x5, quint64(text.size()));
            out += text.toLatin1();
        } else {
            // The count is in UTF-16 units, not bytes: a lone U+00E9 is written as 61 00 E9.
            appendMarker(out, 0x6, quint64(text.size()));
            for (QChar c : text)
                appendBigEndian(out, c.unicode(), 2);
        }
        return out;
    }

    // Adds `value` and everything in it; sets `index` to its object number.
    bool flatten(const PlistValue &value, quint64 *index = nullptr)
    {
        QByteArray encoded;
        switch (value.type()) {
        case PlistValue::Type::Invalid:
            // One such value anywhere makes the whole write fail, because each caller up to
            // write() passes the false on.
            return false;
        case PlistValue::Type::Boolean:
            encoded.append(value.toBoolean() ? '\x09' : '\x08');
            break;
        case PlistValue::Type::Integer:
            appendInteger(encoded, value.toInteger());
            break;
        case PlistValue::Type::Real:
            appendDouble(encoded, 0x23, value.toReal());
            break;
        case PlistValue::Type::Date:
            appendDouble(encoded, 0x33, value.toDate().secondsSince2001);
            break;
        case PlistValue::Type::Data: {
            const QByteArray data = value.toData();
            appendMarker(encoded, 0x4, quint64(data.size()));
            encoded += data;
            break;
        }
        case PlistValue::Type::String:
            encoded = encodeString(value.toString());
            break;
        case PlistValue::Type::Array:
        case PlistValue::Type::Dictionary: {
            // The container takes its number before its children take theirs. It is remembered as
            // an index because the nested calls grow m_objects, which can move its elements and
            // would leave a reference dangling.
            const quint64 self = m_objects.size();
            const bool isArray = value.isArray();
            m_objects.push_back(Object {isArray ? 0xA : 0xD, {}, {}});
            std::vector<quint64> refs;
            if (isArray) {
                for (const PlistValue &item : value.array()) {
                    quint64 child = 0;
                    if (!flatten(item, &child))
                        return false;
                    refs.push_back(child);
                }
            } else {
                const PlistDictionary &dictionary = value.dictionary();
                // The first loop adds references for keys only, so that they form one block ahead
                // of the value references, the layout the reader expects.
                for (qsizetype i = 0; i < dictionary.size(); ++i)
                    refs.push_back(addScalar(encodeString(dictionary.keyAt(i))));
                for (qsizetype i = 0; i < dictionary.size(); ++i) {
                    quint64 child = 0;
                    if (!flatten(dictionary.valueAt(i), &child))
                        return false;
                    refs.push_back(child);
                }
            }
            m_objects[self].refs = std::move(refs);
            if (index)
                *index = self;
            return true;
        }
        }
        const quint64 added = addScalar(std::move(encoded));
        if (index)
            *index = added;
        return true;
    }

    std::vector<Object> m_objects;
    QHash<QByteArray, quint64> m_scalars;
};

} // namespace

PlistWriteResult PlistWriter::toBinary(const PlistValue &value)
{
    return BinaryWriter().write(value);
}
