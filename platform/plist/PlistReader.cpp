/*
 * Chooses a parser by looking at the leading bytes, hands it the whole input, and builds the
 * result objects that carry a value or an error. Detection checks no syntax; that is left to the
 * chosen parser. A result counts as a success exactly while its error text is empty, so the
 * failure paths here fill it in.
 */
#include "PlistReader.h"

#include <QFile>

PlistReadResult PlistReadResult::success(PlistFormat format, PlistValue value)
{
    PlistReadResult result;
    result.format = format;
    result.value = std::move(value);
    return result;
}

PlistReadResult PlistReadResult::failure(PlistFormat format, qint64 offset, const QString &problem)
{
    PlistReadResult result;
    result.format = format;
    result.offset = offset;
    const QString kind = format == PlistFormat::Binary ? QStringLiteral("The binary property list is damaged")
        : format == PlistFormat::Xml                   ? QStringLiteral("The XML property list is not valid")
                                                       : QStringLiteral("The text property list is not valid");
    // A clause such as "the document ends early" at offset 12 becomes "... is not valid at byte
    // 12: the document ends early.", so callers pass it without a final full stop.
    result.error = QStringLiteral("%1 at byte %2: %3.").arg(kind, QString::number(offset), problem);
    return result;
}

PlistFormat PlistReader::detectFormat(const QByteArray &bytes)
{
    if (bytes.startsWith("bplist"))
        return PlistFormat::Binary;
    // Only this view skips the byte-order mark.
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    // UTF-16 text with a byte-order mark is only ever XML here.
    if (rest.startsWith("\xFE\xFF") || rest.startsWith("\xFF\xFE"))
        return PlistFormat::Xml;
    rest = rest.trimmed();
    if (rest.startsWith("<?xml") || rest.startsWith("<!") || rest.startsWith("<plist"))
        return PlistFormat::Xml;
    // Empty input ends up here too.
    return PlistFormat::OpenStep;
}

PlistReadResult PlistReader::read(const QByteArray &bytes)
{
    switch (detectFormat(bytes)) {
    case PlistFormat::Binary:
        return readBinary(bytes);
    case PlistFormat::Xml:
        return readXml(bytes);
    case PlistFormat::OpenStep:
        break;
    }
    return readOpenStep(bytes);
}

PlistReadResult PlistReader::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PlistReadResult result;
        result.error = QStringLiteral("The property list \"%1\" could not be opened: %2.").arg(path, file.errorString());
        return result;
    }
    return read(file.readAll());
}
