#pragma once

// A cursor over a byte buffer that reads the big-endian fields of the folder-settings file. Every failed
// read leaves the cursor where it was (a text whose bytes do not decode has already been taken).

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <exception>

class BinaryReader
{
public:
    class Error : public std::exception
    {
    public:
        enum class Case { unexpectedEnd, invalidOffset, invalidSkip, invalidASCIIString, invalidUTF16String };
        explicit Error(Case errorCase)
            : m_case(errorCase)
        {
        }
        Case errorCase() const { return m_case; }
        QString description() const;
        const char *what() const noexcept override;
        friend bool operator==(const Error &a, const Error &b) { return a.m_case == b.m_case; }

    private:
        Case m_case;
    };

    explicit BinaryReader(QByteArray data)
        : m_data(std::move(data))
    {
    }

    const QByteArray &data() const { return m_data; }
    qint64 position() const { return m_position; }
    qint64 remainingCount() const { return m_data.size() - m_position; }

    std::uint8_t readUInt8();
    std::uint32_t readUInt32();
    std::uint64_t readUInt64();
    QByteArray readBytes(qint64 count);
    QString readASCIIString(qint64 count);
    QString readUTF16String(qint64 codeUnits);
    void skip(qint64 count);
    void seek(qint64 offset);

private:
    void require(qint64 count) const;
    std::uint64_t readBigEndian(int width);

    QByteArray m_data;
    qint64 m_position = 0;
};
