#include "WebsitePublication.h"

#include "JsonDecoding.h"

QString rawValue(WebsitePublicationState state)
{
    switch (state) {
    case WebsitePublicationState::pending:
        return QStringLiteral("pending");
    case WebsitePublicationState::live:
        return QStringLiteral("live");
    case WebsitePublicationState::needsAttention:
        return QStringLiteral("needsAttention");
    }
    return {};
}

std::optional<WebsitePublicationState> websitePublicationStateFromRawValue(const QString &text)
{
    for (auto state :
        {WebsitePublicationState::pending, WebsitePublicationState::live, WebsitePublicationState::needsAttention}) {
        if (rawValue(state) == text)
            return state;
    }
    return std::nullopt;
}

QJsonObject WebsitePublication::toJson() const
{
    QJsonObject json;
    json[QStringLiteral("state")] = rawValue(state);
    json[QStringLiteral("feedURL")] = jsonURLText(feedURL);
    json[QStringLiteral("downloadURL")] = jsonURLText(downloadURL);
    json[QStringLiteral("expectedSignature")] = expectedSignature;
    json[QStringLiteral("expectedSize")] = expectedSize;
    json[QStringLiteral("pushedAt")] = finiteJsonNumber(pushedAt, QStringLiteral("pushedAt"));
    if (lastCheckedAt)
        json[QStringLiteral("lastCheckedAt")] = finiteJsonNumber(*lastCheckedAt, QStringLiteral("lastCheckedAt"));
    return json;
}

WebsitePublication WebsitePublication::fromJson(const QJsonValue &value, const QString &path)
{
    const JsonRecordReader reader(value, path);
    WebsitePublication publication;
    const QString stateText = reader.string(QStringLiteral("state"));
    const auto state = websitePublicationStateFromRawValue(stateText);
    if (!state)
        throwDataCorrupted(
            reader.pathOf(QStringLiteral("state")), QStringLiteral("\"%1\" is not a publication state").arg(stateText));
    publication.state = *state;
    publication.feedURL = reader.url(QStringLiteral("feedURL"));
    publication.downloadURL = reader.url(QStringLiteral("downloadURL"));
    publication.expectedSignature = reader.string(QStringLiteral("expectedSignature"));
    publication.expectedSize = reader.integer(QStringLiteral("expectedSize"));
    publication.pushedAt = reader.number(QStringLiteral("pushedAt"));
    publication.lastCheckedAt = reader.optionalNumber(QStringLiteral("lastCheckedAt"));
    return publication;
}

bool operator==(const WebsitePublication &a, const WebsitePublication &b)
{
    return a.state == b.state && jsonURLText(a.feedURL) == jsonURLText(b.feedURL)
        && jsonURLText(a.downloadURL) == jsonURLText(b.downloadURL) && a.expectedSignature == b.expectedSignature
        && a.expectedSize == b.expectedSize && a.pushedAt == b.pushedAt && a.lastCheckedAt == b.lastCheckedAt;
}
