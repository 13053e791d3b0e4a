/*
 * Reads a file whole and decodes it strictly; an empty file gives an empty text.
 */
#include "TextFile.h"

#include <QFile>
#include <QStringDecoder>

namespace TextFile {

std::optional<QString> readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A read can fail after a successful open, leaving only part of the bytes.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace TextFile
