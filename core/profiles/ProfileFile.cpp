#include "ProfileFile.h"

#include "JsonRecordCoding.h"

#include <QJsonArray>
#include <QJsonDocument>

QList<ProjectProfile> decodeProfileDocument(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, QString(),
            QStringLiteral("The data is not valid JSON (%1 at byte %2).")
                .arg(parseError.errorString())
                .arg(parseError.offset));
    if (!document.isArray())
        throwTypeMismatch(QString(), "an array", document.object());
    const QJsonArray array = document.array();
    QList<ProjectProfile> profiles;
    profiles.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
        profiles.append(ProjectProfile::fromJson(array[i], jsonIndexPath(QString(), i)));
    return profiles;
}

namespace {

// The fast reader: one profile at a time from the text itself, with no document of the whole file.
QList<ProjectProfile> decodeProfileTape(const QByteArray &bytes)
{
    JsonTape tape;
    QList<ProjectProfile> profiles;
    qsizetype position = JsonTape::skipSpace(bytes, 0);
    if (position >= bytes.size() || bytes[position] != '[')
        throw JsonTapeRefused();
    position = JsonTape::skipSpace(bytes, position + 1);
    if (position < bytes.size() && bytes[position] == ']') {
        ++position;
    } else {
        for (;;) {
            tape.read(bytes, position);
            profiles.append(decodedRecord<ProjectProfile>(JsonTapeRecordReader(tape, JsonTape::root)));
            position = JsonTape::skipSpace(bytes, position);
            if (position < bytes.size() && bytes[position] == ',') {
                ++position;
                continue;
            }
            if (position >= bytes.size() || bytes[position] != ']')
                throw JsonTapeRefused();
            ++position;
            break;
        }
    }
    if (JsonTape::skipSpace(bytes, position) != bytes.size())
        throw JsonTapeRefused();
    return profiles;
}

} // namespace

QByteArray encodeProfileFile(const QList<ProjectProfile> &profiles)
{
    QByteArray bytes;
    JsonTextWriter::writeArray(bytes, profiles);
    return bytes;
}

QList<ProjectProfile> decodeProfileFile(const QByteArray &bytes)
{
    try {
        return decodeProfileTape(bytes);
    } catch (const JsonTapeRefused &) {
        // Something the fast reader does not vouch for, an error among them: the document reader decides.
        return decodeProfileDocument(bytes);
    }
}
