/*
 * Represents a failure as a case, a payload and the sentence derived from both, in a type that can
 * also be caught as std::exception. The static factories cover the cases that carry a message, and
 * the helpers in TesseraFailure build such an error and throw it in one call.
 */
#pragma once

// The one error type through which every failure of the Tessera module reaches callers.

#include <QByteArray>
#include <QString>
#include <exception>

class TesseraError : public std::exception
{
public:
    enum class Case {
        unknownDataType,
        readFailed,
        plistSerializationFailed,
        writeFailed,
        corruptedFile,
        invalidMagic,
        invalidHeader,
        offsetMismatch,
        invalidBlockAddress,
        invalidBTreeHeader,
        invalidUTF16String,
        fileNotFound,
    };

    // The payload is optional, so the cases without a factory are constructed directly from their
    // case.
    explicit TesseraError(Case errorCase, QString payload = {});

    static TesseraError unknownDataType(const QString &code) { return TesseraError(Case::unknownDataType, code); }
    static TesseraError readFailed(const QString &message) { return TesseraError(Case::readFailed, message); }
    static TesseraError plistSerializationFailed(const QString &message)
    {
        return TesseraError(Case::plistSerializationFailed, message);
    }
    static TesseraError writeFailed(const QString &message) { return TesseraError(Case::writeFailed, message); }
    static TesseraError corruptedFile(const QString &message) { return TesseraError(Case::corruptedFile, message); }

    Case errorCase() const { return m_case; }
    // The message the case carries; empty for the cases without one.
    const QString &payload() const { return m_payload; }
    // The user-facing sentence.
    const QString &errorDescription() const { return m_description; }
    // The pointer refers to m_utf8, so it is valid only as long as this error object lives.
    const char *what() const noexcept override { return m_utf8.constData(); }

    // The description is left out because it follows entirely from the two members compared.
    friend bool operator==(const TesseraError &a, const TesseraError &b)
    {
        return a.m_case == b.m_case && a.m_payload == b.m_payload;
    }

private:
    // Members are initialised in this order, and each of the last two is computed from those above
    // it, so the order must stay.
    Case m_case;
    QString m_payload;
    QString m_description;
    QByteArray m_utf8;
};

// How the readers and writers fail: they throw at once.
namespace TesseraFailure {

// Being noreturn, it can end a branch of a function that returns a value without a return
// statement after it.
[[noreturn]] inline void corrupted(const QString &message)
{
    throw TesseraError::corruptedFile(message);
}

// The text is read as Latin-1, so a literal passed here must not hold UTF-8 sequences.
[[noreturn]] inline void corrupted(const char *message)
{
    corrupted(QString::fromLatin1(message));
}

[[noreturn]] inline void writeFailed(const char *message)
{
    throw TesseraError::writeFailed(QString::fromLatin1(message));
}

} // namespace TesseraFailure
