/*
 * Encodes integers and text as big-endian bytes at the end of one growing buffer, and decodes 16-
 * and 32-bit integers from a given offset. The integer writers share one encoder; the decoders
 * share one bounds check that turns missing bytes into nullopt.
 */
#include "BinaryWriter.h"

namespace {

void appendBigEndian(QByteArray &data, std::uint64_t value, int width)
{
    // Width may be at most 8, the size of this array; 0x1234 at width 2 gives 0x12, then 0x34.
    char bytes[8];
    for (int i = 0; i < width; ++i)
        bytes[i] = char((value >> ((width - 1 - i) * 8)) & 0xFF);
    data.append(bytes, width);
}

std::optional<std::uint64_t> bigEndianAt(const QByteArray &data, qint64 offset, int width)
{
    if (offset < 0 || data.size() - offset < width)
        return std::nullopt;
    std::uint64_t value = 0;
    // Without the cast, a byte such as 0xFF could sign-extend and overwrite the bytes already
    // gathered.
    for (int i = 0; i < width; ++i)
        value = (value << 8) | static_cast<unsigned char>(data[offset + i]);
    return value;
}

} // namespace

void BinaryWriter::writeUInt8(std::uint8_t value)
{
    appendBigEndian(m_data, value, 1);
}

void BinaryWriter::writeUInt16(std::uint16_t value)
{
    appendBigEndian(m_data, value, 2);
}

void BinaryWriter::writeUInt32(std::uint32_t value)
{
    appendBigEndian(m_data, value, 4);
}

void BinaryWriter::writeUInt64(std::uint64_t value)
{
    appendBigEndian(m_data, value, 8);
}

void BinaryWriter::writeBytes(QByteArrayView bytes)
{
    m_data.append(bytes);
}

void BinaryWriter::writeZeros(qint64 count)
{
    if (count > 0)
        m_data.append(count, '\0');
}

// Length is the wanted total: with 10 bytes held, 16 adds six zeros and 8 adds none.
void BinaryWriter::pad(qint64 length)
{
    writeZeros(length - m_data.size());
}

void BinaryWriter::writeUTF16(const QString &text)
{
    const qsizetype start = m_data.size();
    m_data.resize(start + 2 * text.size());
    char *out = m_data.data() + start;
    for (const QChar unit : text) {
        *out++ = char(unit.unicode() >> 8);
        *out++ = char(unit.unicode() & 0xFF);
    }
}

void BinaryWriter::writeASCII(const QString &text)
{
    // The whole text is checked before the append, so a failure leaves the buffer unchanged.
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            throw Error(Error::Case::invalidASCIIString);
    }
    m_data.append(text.toLatin1());
}

std::optional<std::uint32_t> uint32BE(const QByteArray &data, qint64 offset)
{
    if (const auto value = bigEndianAt(data, offset, 4))
        return std::uint32_t(*value);
    return std::nullopt;
}

std::optional<std::uint16_t> uint16BE(const QByteArray &data, qint64 offset)
{
    if (const auto value = bigEndianAt(data, offset, 2))
        return std::uint16_t(*value);
    return std::nullopt;
}
