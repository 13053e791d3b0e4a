/*
 * Decodes bytes to text and reports a fault as an empty optional. readUtf8File reads the whole
 * file first and leaves the judgement to decodeUtf8Strictly; an empty file gives empty text, not
 * nothing.
 */
#include "Utf8Text.h"

#include <QFile>
#include <QStringDecoder>

std::optional<QString> decodeUtf8Strictly(const QByteArray &bytes, bool keepByteOrderMark)
{
    // Stateless: a sequence left incomplete at the end is an error, not something held back for more input.
    QStringDecoder::Flags flags = QStringDecoder::Flag::Stateless;
    if (keepByteOrderMark)
        flags |= QStringDecoder::Flag::ConvertInitialBom;
    QStringDecoder decoder(QStringDecoder::Utf8, flags);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> readUtf8File(const QString &path, QString *error, bool keepByteOrderMark, QByteArray *read)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got before a failure, so only error() tells a cut-off read from a
    // whole file.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    std::optional<QString> text = decodeUtf8Strictly(bytes, keepByteOrderMark);
    if (!text && error)
        *error = QStringLiteral("it is not UTF-8 text");
    // On a failure *read keeps what it held.
    if (text && read)
        *read = bytes;
    return text;
}
