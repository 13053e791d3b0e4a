#pragma once

// An appending buffer for the big-endian fields of the folder-settings file.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <exception>
#include <optional>

class BinaryWriter
{
public:
    class Error : public std::exception
    {
    public:
        enum class Case { invalidASCIIString };
        explicit Error(Case errorCase)
            : m_case(errorCase)
        {
        }
        Case errorCase() const { return m_case; }
        QString description() const { return QStringLiteral("Invalid ASCII string"); }
        const char *what() const noexcept override { return "Invalid ASCII string"; }
        friend bool operator==(const Error &a, const Error &b) { return a.m_case == b.m_case; }

    private:
        Case m_case;
    };

    const QByteArray &data() const { return m_data; }
    // Room for this many bytes in all, so that a large write grows its buffer once.
    void reserve(qsizetype bytes) { m_data.reserve(bytes); }

    void writeUInt8(std::uint8_t value);
    void writeUInt16(std::uint16_t value);
    void writeUInt32(std::uint32_t value);
    void writeUInt64(std::uint64_t value);
    void writeBytes(QByteArrayView bytes);
    void writeZeros(qint64 count);
    void pad(qint64 length);
    // Code units only: no count, byte-order mark or terminator.
    void writeUTF16(const QString &text);
    void writeASCII(const QString &text);

private:
    QByteArray m_data;
};

// Big-endian integers at a byte offset; absent when the bytes are not all there.
std::optional<std::uint32_t> uint32BE(const QByteArray &data, qint64 offset);
std::optional<std::uint16_t> uint16BE(const QByteArray &data, qint64 offset);
