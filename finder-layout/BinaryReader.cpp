/*
 * Reads big-endian numbers, byte runs and strings in sequence from m_data, with m_position as the
 * cursor. Reads and skips go through require before the cursor moves, so running past the end
 * throws and leaves the position as it was. The string readers check the content only after taking
 * the bytes, so badly encoded text throws with the cursor already behind it.
 */
#include "BinaryReader.h"

#include <limits>

QString BinaryReader::Error::description() const
{
    return QString::fromLatin1(what());
}

const char *BinaryReader::Error::what() const noexcept
{
    switch (m_case) {
    case Case::unexpectedEnd:
        return "Unexpected end of data";
    case Case::invalidOffset:
        return "Invalid seek offset";
    case Case::invalidSkip:
        return "Invalid skip length";
    case Case::invalidASCIIString:
        return "Invalid ASCII string";
    case Case::invalidUTF16String:
        return "Invalid UTF-16 string";
    }
    return "";
}

void BinaryReader::require(qint64 count) const
{
    // Tested first because a negative count would pass the comparison below and move the cursor
    // backwards.
    if (count < 0)
        throw Error(Error::Case::invalidSkip);
    if (count > remainingCount())
        throw Error(Error::Case::unexpectedEnd);
}

std::uint64_t BinaryReader::readBigEndian(int width)
{
    require(width);
    const auto *bytes = reinterpret_cast<const unsigned char *>(m_data.constData()) + m_position;
    std::uint64_t value = 0;
    // Each step shifts the earlier bytes up by eight bits: 0x01 0x02 becomes 0x0102, which is 258.
    // The bytes are read as unsigned so that values from 0x80 up are not sign-extended.
    for (int i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    m_position += width;
    return value;
}

std::uint8_t BinaryReader::readUInt8()
{
    return std::uint8_t(readBigEndian(1));
}

std::uint32_t BinaryReader::readUInt32()
{
    return std::uint32_t(readBigEndian(4));
}

std::uint64_t BinaryReader::readUInt64()
{
    return readBigEndian(8);
}

QByteArray BinaryReader::readBytes(qint64 count)
{
    require(count);
    QByteArray bytes = m_data.mid(m_position, count);
    m_position += count;
    return bytes;
}

QString BinaryReader::readASCIIString(qint64 count)
{
    const QByteArray bytes = readBytes(count);
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
        // pass the test.
        if (static_cast<unsigned char>(c) > 0x7F)
            throw Error(Error::Case::invalidASCIIString);
    }
    return QString::fromLatin1(bytes);
}

QString BinaryReader::readUTF16String(qint64 codeUnits)
{
    // The upper limit keeps codeUnits * 2 below from overflowing. Smaller counts that still exceed
    // the data are caught by readBytes before the string is allocated.
    if (codeUnits < 0 || codeUnits > std::numeric_limits<qint64>::max() / 2)
        throw Error(Error::Case::invalidUTF16String);
    const QByteArray bytes = readBytes(codeUnits * 2);
    QString text(codeUnits, Qt::Uninitialized);
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    for (qint64 i = 0; i < codeUnits; ++i)
        units[i] = char16_t((static_cast<unsigned char>(bytes[2 * i]) << 8) | static_cast<unsigned char>(bytes[2 * i + 1]));
    // Surrogates must come in high-low pairs; anything else is not UTF-16.
    for (qint64 i = 0; i < codeUnits; ++i) {
        // D83D followed by DE00 is a pair, and the extra step passes over its second half. DE00
        // alone, or D83D as the last unit, reaches the other branch and throws.
        if (QChar::isHighSurrogate(units[i]) && i + 1 < codeUnits && QChar::isLowSurrogate(units[i + 1]))
            ++i;
        else if (QChar::isSurrogate(units[i]))
            throw Error(Error::Case::invalidUTF16String);
    }
    return text;
}

void BinaryReader::skip(qint64 count)
{
    require(count);
    m_position += count;
}

void BinaryReader::seek(qint64 offset)
{
    // An offset equal to the size is allowed: it is the end, where no bytes remain to be read.
    if (offset < 0 || offset > m_data.size())
        throw Error(Error::Case::invalidOffset);
    m_position = offset;
}
