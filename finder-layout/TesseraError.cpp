/*
 * Turns an error case and its payload into the sentence shown to users, once, when the error is
 * constructed. The sentence is kept both as a QString and as UTF-8, so reading it later needs no
 * conversion.
 */
#include "TesseraError.h"

namespace {

QString describe(TesseraError::Case errorCase, const QString &payload)
{
    using Case = TesseraError::Case;
    // The first five cases append the payload; the others have a fixed sentence, so a payload
    // given with them does not show here.
    switch (errorCase) {
    case Case::unknownDataType:
        return QStringLiteral("Unknown data type: ") + payload;
    case Case::readFailed:
        return QStringLiteral("Read failed: ") + payload;
    case Case::plistSerializationFailed:
        return QStringLiteral("Property list serialization failed: ") + payload;
    case Case::writeFailed:
        return QStringLiteral("Write failed: ") + payload;
    case Case::corruptedFile:
        return QStringLiteral("Corrupted file: ") + payload;
    case Case::invalidMagic:
        return QStringLiteral("Invalid file magic number");
    case Case::invalidHeader:
        return QStringLiteral("Invalid file header");
    case Case::offsetMismatch:
        return QStringLiteral("Root block offset mismatch");
    case Case::invalidBlockAddress:
        return QStringLiteral("Invalid block address");
    case Case::invalidBTreeHeader:
        return QStringLiteral("Invalid B-tree header");
    case Case::invalidUTF16String:
        return QStringLiteral("Invalid UTF-16 string encoding");
    case Case::fileNotFound:
        return QStringLiteral("File not found");
    }
    // Reached only for a value that is none of the enumerators; the sentence is then empty.
    return {};
}

} // namespace

// The description is made from m_payload, because the parameter has already been moved from by
// then.
TesseraError::TesseraError(Case errorCase, QString payload)
    : m_case(errorCase)
    , m_payload(std::move(payload))
    , m_description(describe(m_case, m_payload))
    , m_utf8(m_description.toUtf8())
{
}
