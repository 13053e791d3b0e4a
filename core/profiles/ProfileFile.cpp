#include "ProfileFile.h"

#include "JsonDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>

QByteArray encodeProfileFile(const QList<ProjectProfile> &profiles)
{
    QJsonArray array;
    for (const ProjectProfile &profile : profiles)
        array.append(profile.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<ProjectProfile> decodeProfileFile(const QByteArray &bytes)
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
