#include "Utf8StreamDecoder.h"

namespace {

// How many bytes the sequence led by `byte` takes; 1 for a byte that cannot lead one.
int sequenceLength(unsigned char byte)
{
    if (byte >= 0xF0 && byte <= 0xF4)
        return 4;
    if (byte >= 0xE0 && byte <= 0xEF)
        return 3;
    if (byte >= 0xC2 && byte <= 0xDF)
        return 2;
    return 1;
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

QString Utf8StreamDecoder::decode(const QByteArray &chunk)
{
    QByteArray bytes = m_pending.isEmpty() ? chunk : m_pending + chunk;
    m_pending.clear();
    // Only the last three bytes can belong to a character that is still arriving.
    qsizetype cut = bytes.size();
    for (qsizetype i = bytes.size() - 1; i >= 0 && i >= bytes.size() - 3; --i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (isContinuation(byte))
            continue;
        if (sequenceLength(byte) > bytes.size() - i)
            cut = i;
        break;
    }
    if (cut < bytes.size()) {
        m_pending = bytes.mid(cut);
        bytes.truncate(cut);
    }
    return QString::fromUtf8(bytes);
}

QString Utf8StreamDecoder::finish()
{
    const QString rest = QString::fromUtf8(m_pending);
    m_pending.clear();
    return rest;
}
