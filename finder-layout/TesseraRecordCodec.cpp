// The bytes of one record and of its value.
#include "RecordOrder.h"
#include "Tessera.h"

#include <QStringList>
#include <cmath>

namespace {

constexpr double kSecondsFrom1904To1970 = 2082844800.0;
// The first value too large for 64 unsigned bits; as a power of two it is exact in a double, which
// 2^64 - 1 is not.
constexpr double kTwoTo64 = 18446744073709551616.0;

using TesseraFailure::corrupted;
using TesseraFailure::writeFailed;

// Reads a 32-bit byte count and then that many bytes. The count is checked against what remains
// before any bytes are read, and the label names the kind of value in the error.
QByteArray readLabelledBytes(BinaryReader &reader, const char *label)
{
    const std::uint32_t count = reader.readUInt32();
    if (count > reader.remainingCount())
        corrupted(QString::fromLatin1(label) + QStringLiteral(" exceeds remaining data"));
    return reader.readBytes(count);
}

// The size is checked before the type code goes out, so a value that is too large adds nothing to
// the writer.
void writeLabelledBytes(BinaryWriter &writer, FourCC code, const QByteArray &bytes, const char *tooLarge)
{
    if (std::uint64_t(bytes.size()) > 0xFFFFFFFFu)
        writeFailed(tooLarge);
    writer.writeUInt32(code.rawValue);
    writer.writeUInt32(std::uint32_t(bytes.size()));
    writer.writeBytes(bytes);
}

} // namespace

// Reads the fields in the order appendRecord writes them: name length, name, record type, data
// type, value. The reader ends up just behind the value, where the data type and its count say it
// ends.
TesseraRecord Tessera::readRecord(BinaryReader &reader)
{
    const std::uint32_t length = reader.readUInt32();
    // The length counts UTF-16 units of two bytes, so with 10 bytes left at most 5 are accepted.
    // Halving the remainder avoids doubling a 32-bit length, where 0x80000000 would wrap to 0.
    if (length > reader.remainingCount() / 2)
        corrupted(QStringLiteral("Filename exceeds remaining data"));
    QString filename = reader.readUTF16String(length);
    const std::uint32_t typeCode = reader.readUInt32();
    if (typeCode == 0)
        corrupted(QStringLiteral("Invalid record type"));
    const FourCC dataType(reader.readUInt32());
    Value value = readValue(reader, dataType);
    return Record(std::move(filename), RecordType::fromFourCC(FourCC(typeCode)), std::move(value));
}

// The data type decides how many bytes are consumed, so each branch must read exactly what
// writeValue writes for that type; otherwise the next record would start at the wrong place.
TesseraValue Tessera::readValue(BinaryReader &reader, FourCC dataType)
{
    if (dataType == FourCC::null)
        return Value::null();
    if (dataType == FourCC::bool_) {
        const std::uint8_t byte = reader.readUInt8();
        // Only 0 and 1 are accepted; another byte is treated as corruption and not as true.
        if (byte > 1)
            corrupted(QStringLiteral("Invalid bool value"));
        return Value::boolean(byte == 1);
    }
    if (dataType == FourCC::long_)
        return Value::uint32(reader.readUInt32());
    if (dataType == FourCC::shor) {
        // The 16-bit number occupies four bytes in the file, so the upper half must be zero.
        const std::uint32_t raw = reader.readUInt32();
        if (raw > 0xFFFF)
            corrupted(QStringLiteral("Invalid shor value"));
        return Value::uint16(std::uint16_t(raw));
    }
    if (dataType == FourCC::comp)
        return Value::uint64(reader.readUInt64());
    if (dataType == FourCC::dutc) {
        const std::uint64_t raw = reader.readUInt64();
        // The raw number counts 1/65536 seconds from 1904. For example, 136501316812800 / 65536 is
        // 2082844800, which gives 0, the start of 1970.
        return Value::timestamp(double(raw) / 65536.0 - kSecondsFrom1904To1970);
    }
    if (dataType == FourCC::type)
        return Value::fourCC(FourCC(reader.readUInt32()));
    if (dataType == FourCC::ustr) {
        const std::uint32_t count = reader.readUInt32();
        if (count > reader.remainingCount() / 2)
            corrupted(QStringLiteral("String exceeds remaining data"));
        return Value::string(reader.readUTF16String(count));
    }
    if (dataType == FourCC::blob) {
        QByteArray bytes = readLabelledBytes(reader, "Blob");
        // A blob that starts like a property list is parsed as one. If parsing fails it is no
        // error: the same bytes are kept as plain data.
        if (bytes.startsWith("bplist") || bytes.startsWith("<?xml")) {
            if (std::optional<PlistValue> plist = PlistValue::fromPropertyListData(bytes))
                return Value::propertyList(std::move(*plist));
        }
        return Value::data(std::move(bytes));
    }
    if (dataType == FourCC::book)
        return Value::bookmark(readLabelledBytes(reader, "Bookmark"));
    // The size of an unknown type cannot be told, so the reader could not skip to the next record
    // and the read stops here.
    throw TesseraError::unknownDataType(dataType.text());
}

// Writes the data type code and then the payload in the layout readValue expects. The checks that
// can fail in this method come before the code is written.
void Tessera::writeValue(const Value &value, BinaryWriter &writer)
{
    switch (value.kind()) {
    case Value::Kind::boolean:
        writer.writeUInt32(FourCC::bool_.rawValue);
        writer.writeUInt8(*value.toBoolean() ? 1 : 0);
        return;
    case Value::Kind::uint32:
        writer.writeUInt32(FourCC::long_.rawValue);
        writer.writeUInt32(*value.toUInt32());
        return;
    case Value::Kind::uint16:
        writer.writeUInt32(FourCC::shor.rawValue);
        // Widened to four bytes, as readValue expects for this type.
        writer.writeUInt32(*value.toUInt16());
        return;
    case Value::Kind::uint64:
        writer.writeUInt32(FourCC::comp.rawValue);
        writer.writeUInt64(*value.toUInt64());
        return;
    case Value::Kind::timestamp: {
        const double seconds = *value.toTimestamp() + kSecondsFrom1904To1970;
        // Times before 1904 would be negative, and the file holds an unsigned number.
        if (!std::isfinite(seconds) || seconds < 0)
            writeFailed("Date is outside supported range");
        const double scaled = seconds * 65536.0;
        // Converting a double of 2^64 or more to a 64-bit integer is undefined, so it is refused
        // before the cast.
        if (!std::isfinite(scaled) || scaled >= kTwoTo64)
            writeFailed("Date is outside supported range");
        writer.writeUInt32(FourCC::dutc.rawValue);
        // The cast drops what is finer than 1/65536 second, so a time can come back slightly
        // earlier than it was set.
        writer.writeUInt64(std::uint64_t(scaled));
        return;
    }
    case Value::Kind::fourCC:
        writer.writeUInt32(FourCC::type.rawValue);
        writer.writeUInt32(value.toFourCC()->rawValue);
        return;
    case Value::Kind::string: {
        const QString text = *value.toString();
        if (std::uint64_t(text.size()) > 0xFFFFFFFFu)
            writeFailed("String is too long");
        writer.writeUInt32(FourCC::ustr.rawValue);
        writer.writeUInt32(std::uint32_t(text.size()));
        writer.writeUTF16(text);
        return;
    }
    case Value::Kind::data:
        writeLabelledBytes(writer, FourCC::blob, *value.toData(), "Blob is too large");
        return;
    case Value::Kind::bookmark:
        writeLabelledBytes(writer, FourCC::book, *value.toBookmark(), "Bookmark is too large");
        return;
    case Value::Kind::propertyList:
        // The list is serialised before anything is written, so a failure there leaves the writer
        // as it was. It goes out in binary form, so a list read from XML does not keep its
        // original bytes.
        writeLabelledBytes(
            writer, FourCC::blob, value.toPropertyList()->binaryPropertyListData(), "Plist is too large");
        return;
    case Value::Kind::null:
        writer.writeUInt32(FourCC::null.rawValue);
        return;
    }
}

// Uses a writer of its own, so a throw leaves no partial record behind.
QByteArray Tessera::encodeRecord(const Record &record)
{
    BinaryWriter writer;
    appendRecord(record, writer);
    return writer.data();
}

// Appends to what the writer already holds. The name is checked first, but when writeValue throws,
// the name and record type have already been written, so the caller should discard that output.
void Tessera::appendRecord(const Record &record, BinaryWriter &writer)
{
    if (record.filename.contains(QChar(u'\0')))
        writeFailed("Filename contains a null character");
    if (std::uint64_t(record.filename.size()) > 0xFFFFFFFFu)
        writeFailed("Filename is too long");
    // The count is in UTF-16 units, not bytes or characters: "a.app" counts 5 and takes 10 bytes,
    // and a character outside the basic plane counts 2.
    writer.writeUInt32(std::uint32_t(record.filename.size()));
    writer.writeUTF16(record.filename);
    writer.writeUInt32(record.type.fourCC().rawValue);
    writeValue(record.value, writer);
}

// Gives the order of two records by name and then by type code. Identical names are settled by the
// code alone, which spares building both order keys.
std::weak_ordering Tessera::compareRecords(const Record &a, const Record &b)
{
    if (a.filename == b.filename)
        return a.type.fourCC().rawValue <=> b.type.fourCC().rawValue;
    return compareRecordOrder(
        recordOrderKey(a.filename), a.type.fourCC().rawValue, recordOrderKey(b.filename), b.type.fourCC().rawValue);
}

// Lists the records in stored order, one per line, under a heading with their number; only a count
// of exactly 1 takes the singular.
QString Tessera::description() const
{
    QString text = QStringLiteral("Tessera with %1 %2:\n")
                       .arg(records.size())
                       .arg(records.size() == 1 ? QStringLiteral("record") : QStringLiteral("records"));
    for (const Record &record : records)
        text += QStringLiteral("  ") + record.description() + QLatin1Char('\n');
    return text;
}
