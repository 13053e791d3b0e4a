#pragma once

// Decodes a byte stream that arrives in arbitrary chunks as UTF-8: a character split across two chunks is
// kept until its last byte arrives, so nothing is lost or garbled at a chunk boundary. Bytes that are not
// UTF-8 become replacement characters.

#include <QByteArray>
#include <QString>

class Utf8StreamDecoder
{
public:
    // The text of every complete character so far; the bytes of a character still incomplete wait.
    QString decode(const QByteArray &chunk);
    // Whatever is left at the end of the stream (a character cut off for good), as replacement characters.
    QString finish();

private:
    QByteArray m_pending;
};
