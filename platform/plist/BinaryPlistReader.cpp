// Binary "bplist00" reading: header, objects, offset table, 32-byte trailer. Every offset, reference and length
// is checked against the file before it is used, references may not form cycles, and shared containers may not
// expand the result beyond a size proportional to the input.

#include "PlistReader.h"

#include <QStringDecoder>
#include <cstring>
#include <limits>

namespace {

constexpr qint64 kHeaderSize = 8;
constexpr qint64 kTrailerSize = 32;

// One instance reads one file. read() runs readTrailer() first, because it sets the widths, the
// counts and m_end that the later bounds checks rely on; readObject() and readObjectAt() then call
// each other down the object graph. A failing step records its offset and reason through fail()
// and returns false, which the callers pass up unchanged.
class BinaryReader
{
public:
    // The bytes are not copied. m_data points into the caller's array, so that array must outlive
    // the reader.
    explicit BinaryReader(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData()))
        , m_size(bytes.size())
    {
    }

    PlistReadResult read()
    {
        PlistValue top;
        // The second argument is where the trailer stores the top object, so a bad top reference
        // is reported at that field. The order of the && matters: m_topObject and m_onPath are not
        // usable until readTrailer() has succeeded.
        if (readTrailer() && readObject(m_topObject, m_size - kTrailerSize + 16, 0, top))
            return PlistReadResult::success(PlistFormat::Binary, std::move(top));
        return PlistReadResult::failure(PlistFormat::Binary, m_offset, m_error);
    }

private:
    bool fail(qint64 offset, const QString &reason)
    {
        m_offset = offset;
        m_error = reason;
        return false;
    }

    // Big-endian unsigned integer of `width` bytes; the caller has checked the bounds.
    quint64 uintAt(qint64 at, int width) const
    {
        quint64 value = 0;
        // Earlier bytes end up in the higher places: 01 2C with width 2 gives 1, then 1 * 256 + 44
        // = 300.
        for (int i = 0; i < width; ++i)
            value = (value << 8) | m_data[at + i];
        return value;
    }

    // Compares the length with the room left instead of adding it to `at`, as that sum could
    // overflow for a huge length. With m_end at 100 and `at` at 96, a length of 4 fits and 5 does
    // not.
    bool fits(qint64 at, quint64 length) const { return at >= 0 && at <= m_end && length <= quint64(m_end - at); }

    static bool validWidth(int width) { return width == 1 || width == 2 || width == 4 || width == 8; }

    bool readTrailer()
    {
        // Must come first, since the checks below read the header and trailer at fixed positions.
        // The smallest size let through is 8 + 32 = 40 bytes.
        if (m_size < kHeaderSize + kTrailerSize)
            return fail(m_size, QStringLiteral("the file is too short to hold a header and a trailer"));
        if (std::memcmp(m_data, "bplist", 6) != 0)
            return fail(0, QStringLiteral("the file does not start with \"bplist\""));
        if (std::memcmp(m_data + 6, "00", 2) != 0)
            return fail(6, QStringLiteral("only version \"00\" is supported"));
        const qint64 trailer = m_size - kTrailerSize;
        m_end = trailer;
        m_offsetWidth = m_data[trailer + 6];
        m_refWidth = m_data[trailer + 7];
        m_objectCount = uintAt(trailer + 8, 8);
        m_topObject = uintAt(trailer + 16, 8);
        const quint64 tableOffset = uintAt(trailer + 24, 8);
        if (!validWidth(m_offsetWidth))
            return fail(trailer + 6, QStringLiteral("the offset size %1 is not 1, 2, 4 or 8").arg(m_offsetWidth));
        if (!validWidth(m_refWidth))
            return fail(trailer + 7, QStringLiteral("the reference size %1 is not 1, 2, 4 or 8").arg(m_refWidth));
        // Each object needs at least one byte in the offset table, so a count above the file size
        // cannot be true. The limit also keeps the multiplication by the offset width below from
        // overflowing, and bounds the size of m_onPath.
        if (m_objectCount == 0 || m_objectCount > quint64(m_size))
            return fail(trailer + 8, QStringLiteral("the object count %1 is impossible").arg(m_objectCount));
        if (m_topObject >= m_objectCount)
            return fail(trailer + 16, QStringLiteral("the top object %1 is out of range").arg(m_topObject));
        // A table offset beyond the signed range turns negative in the cast, and fits() then
        // refuses it.
        if (tableOffset < quint64(kHeaderSize) || !fits(qint64(tableOffset), m_objectCount * quint64(m_offsetWidth)))
            return fail(trailer + 24, QStringLiteral("the offset table lies outside the file"));
        m_tableOffset = qint64(tableOffset);
        m_onPath.assign(size_t(m_objectCount), false);
        // A tree has at most one object per reference byte; only shared containers could expand further.
        m_budget = 4 * m_size + 16;
        return true;
    }

    // `refAt` is where the reference was found, for the error.
    bool readObject(quint64 ref, qint64 refAt, int depth, PlistValue &out)
    {
        // This has to precede the lines below, which index m_onPath and the offset table with the
        // reference.
        if (ref >= m_objectCount)
            return fail(refAt, QStringLiteral("object reference %1 is out of range").arg(ref));
        if (depth > PlistReader::maximumDepth)
            return fail(refAt, QStringLiteral("objects are nested more than %1 deep").arg(PlistReader::maximumDepth));
        // m_onPath marks the objects whose reading has begun but not ended. Meeting a marked one
        // means the path has come back to it: if object 3 is an array that refers to 3, the second
        // visit stops here.
        if (m_onPath[size_t(ref)])
            return fail(refAt, QStringLiteral("object %1 contains itself").arg(ref));
        // The budget counts visits, not distinct objects, so an object referred to ten times costs
        // at least ten. A 100-byte file may make 4 * 100 + 16 = 416 visits, and the next one
        // fails.
        if (--m_budget < 0)
            return fail(refAt, QStringLiteral("shared objects expand to more values than the file can describe"));
        // No bounds check is needed here, because readTrailer() has shown that the whole table
        // fits and `ref` is below the object count.
        const qint64 entry = m_tableOffset + qint64(ref) * m_offsetWidth;
        const quint64 offset = uintAt(entry, m_offsetWidth);
        // Keeps objects out of the header and the trailer, and lets readObjectAt() read the marker
        // byte without a check of its own.
        if (offset < quint64(kHeaderSize) || offset >= quint64(m_end))
            return fail(entry, QStringLiteral("the offset of object %1 lies outside the object area").arg(ref));
        m_onPath[size_t(ref)] = true;
        const bool ok = readObjectAt(qint64(offset), depth, out);
        // Cleared on failure as well as success. A later reference to the same object from a
        // sibling is then permitted sharing and not taken for a cycle.
        m_onPath[size_t(ref)] = false;
        return ok;
    }

    bool readInteger(qint64 at, int sizeCode, qint64 &out)
    {
        if (sizeCode > 4)
            return fail(at, QStringLiteral("integer size code %1 is not supported").arg(sizeCode));
        // The size code is an exponent: 0 gives 1 byte, 3 gives 8 and 4 gives 16.
        const int width = 1 << sizeCode;
        if (!fits(at + 1, quint64(width)))
            return fail(at, QStringLiteral("the integer runs past the object area"));
        if (width == 16) {
            // Accepted only where the 128-bit value still fits in 64 bits.
            const quint64 high = uintAt(at + 1, 8);
            const quint64 low = uintAt(at + 9, 8);
            // The value fits when the high half only repeats the sign bit of the low half. Sixteen
            // FF bytes pass as -1; 2^63 has a zero high half but the top bit of its low half set,
            // so it is refused.
            const bool negative = low >> 63;
            if (high != (negative ? ~quint64(0) : 0))
                return fail(at, QStringLiteral("the integer does not fit in 64 bits"));
            out = qint64(low);
            return true;
        }
        const quint64 value = uintAt(at + 1, width);
        // 8-byte integers are signed; shorter ones are unsigned.
        out = qint64(value);
        return true;
    }

    // The count in a marker's low nibble, or in the integer object that follows when the nibble is 0xF.
    bool readCount(qint64 at, qint64 &contentStart, quint64 &count)
    {
        const int low = m_data[at] & 0x0F;
        if (low != 0x0F) {
            contentStart = at + 1;
            count = quint64(low);
            return true;
        }
        if (!fits(at + 1, 1))
            return fail(at, QStringLiteral("the length marker runs past the object area"));
        const uchar marker = m_data[at + 1];
        // Stricter than readInteger(), which would also take a 16-byte integer.
        if ((marker >> 4) != 0x1 || (marker & 0x0F) > 3)
            return fail(at + 1, QStringLiteral("the length is not a 1, 2, 4 or 8-byte integer"));
        qint64 value = 0;
        if (!readInteger(at + 1, marker & 0x0F, value))
            return false;
        if (value < 0)
            return fail(at + 1, QStringLiteral("the length is negative"));
        // Steps over the object's marker, the integer's marker and the integer's bytes. For 5F 10
        // 14 at offset 40 the count is 20 and the content starts at 40 + 2 + 1 = 43.
        contentStart = at + 2 + (qint64(1) << (marker & 0x0F));
        count = quint64(value);
        return true;
    }

    // `at` must lie inside the object area, which readObject() ensures. The high nibble of the
    // marker selects the kind, and the low nibble holds a size or a count. A break from the switch
    // leads to the unsupported-marker error at the end, while a plain `return false` passes on an
    // error already recorded.
    bool readObjectAt(qint64 at, int depth, PlistValue &out)
    {
        const uchar marker = m_data[at];
        const int kind = marker >> 4;
        const int low = marker & 0x0F;
        switch (kind) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09) {
                out = PlistValue(marker == 0x09);
                return true;
            }
            break;
        case 0x1: {
            qint64 value = 0;
            if (!readInteger(at, low, value))
                return false;
            out = PlistValue(value);
            return true;
        }
        case 0x2:
        case 0x3: {
            const bool date = kind == 0x3;
            if ((date && low != 3) || (!date && low != 2 && low != 3))
                break;
            const int width = low == 2 ? 4 : 8;
            if (!fits(at + 1, quint64(width)))
                return fail(at, QStringLiteral("the number runs past the object area"));
            const quint64 bits = uintAt(at + 1, width);
            double value = 0;
            if (width == 4) {
                float single = 0;
                const quint32 bits32 = quint32(bits);
                // Copies the bit pattern as it is; a numeric conversion from the integer would
                // give a different value.
                std::memcpy(&single, &bits32, 4);
                value = single;
            } else {
                std::memcpy(&value, &bits, 8);
            }
            out = date ? PlistValue(PlistDate {value}) : PlistValue(value);
            return true;
        }
        case 0x4:
        case 0x5:
        case 0x6: {
            qint64 start = 0;
            quint64 count = 0;
            if (!readCount(at, start, count))
                return false;
            const quint64 length = kind == 0x6 ? count * 2 : count;
            if (count > quint64(m_end) || !fits(start, length))
                return fail(at, QStringLiteral("the %1 runs past the object area").arg(kind == 0x4 ? "data" : "string"));
            const char *bytes = reinterpret_cast<const char *>(m_data + start);
            if (kind == 0x4) {
                out = PlistValue(QByteArray(bytes, qsizetype(length)));
            } else if (kind == 0x5) {
                for (quint64 i = 0; i < length; ++i) {
                    if (m_data[start + qint64(i)] >= 0x80)
                        return fail(start + qint64(i), QStringLiteral("an ASCII string holds a byte above 127"));
                }
                out = PlistValue(QString::fromLatin1(bytes, qsizetype(length)));
            } else {
                QString text(qsizetype(count), Qt::Uninitialized);
                for (quint64 i = 0; i < count; ++i)
                    text[qsizetype(i)] = QChar(char16_t(uintAt(start + qint64(2 * i), 2)));
                out = PlistValue(text);
            }
            return true;
        }
        case 0xA:
        case 0xD: {
            qint64 start = 0;
            quint64 count = 0;
            if (!readCount(at, start, count))
                return false;
            const quint64 refs = kind == 0xD ? count * 2 : count;
            // The count is compared on its own because the product can wrap. A dictionary count of
            // 2^62 with 2-byte references gives 2^62 * 2 * 2, which wraps to 0 and would pass
            // fits().
            if (count > quint64(m_end) || !fits(start, refs * quint64(m_refWidth)))
                return fail(at, QStringLiteral("the references of the %1 run past the object area")
                                    .arg(kind == 0xA ? "array" : "dictionary"));
            if (kind == 0xA) {
                PlistArray items;
                // Reserving is reasonable only after the check above, which ties the count to
                // bytes that are present.
                items.reserve(size_t(count));
                for (quint64 i = 0; i < count; ++i) {
                    const qint64 refAt = start + qint64(i) * m_refWidth;
                    PlistValue item;
                    if (!readObject(uintAt(refAt, m_refWidth), refAt, depth + 1, item))
                        return false;
                    items.push_back(std::move(item));
                }
                out = PlistValue(std::move(items));
                return true;
            }
            PlistDictionary dictionary;
            for (quint64 i = 0; i < count; ++i) {
                const qint64 keyAt = start + qint64(i) * m_refWidth;
                // The key references come first as a block, followed by the value references. With
                // a start of 50, three entries and 1-byte references, keys are at 50 to 52 and
                // their values at 53 to 55.
                const qint64 valueAt = keyAt + qint64(count) * m_refWidth;
                PlistValue key;
                if (!readObject(uintAt(keyAt, m_refWidth), keyAt, depth + 1, key))
                    return false;
                if (!key.isString())
                    return fail(keyAt, QStringLiteral("a dictionary key is a %1, not a string")
                                           .arg(PlistValue::typeName(key.type())));
                PlistValue value;
                if (!readObject(uintAt(valueAt, m_refWidth), valueAt, depth + 1, value))
                    return false;
                // A repeated key replaces the earlier value but keeps the earlier position, as
                // insert() does not add a second entry.
                dictionary.insert(key.toString(), std::move(value));
            }
            out = PlistValue(std::move(dictionary));
            return true;
        }
        default:
            break;
        }
        return fail(at, QStringLiteral("the object marker 0x%1 is not supported").arg(marker, 2, 16, QLatin1Char('0')));
    }

    const uchar *m_data;
    qint64 m_size;
    qint64 m_end = 0;
    qint64 m_tableOffset = 0;
    int m_offsetWidth = 0;
    int m_refWidth = 0;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    qint64 m_budget = 0;
    std::vector<bool> m_onPath;
    QString m_error;
    qint64 m_offset = -1;
};

} // namespace

PlistReadResult PlistReader::readBinary(const QByteArray &bytes)
{
    return BinaryReader(bytes).read();
}
