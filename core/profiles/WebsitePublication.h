#pragma once

// Where a release was pushed and what the public feed and download must show before it counts as live.

#include "foundation/Instant.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

enum class WebsitePublicationState { pending, live, needsAttention };

QString rawValue(WebsitePublicationState state);
std::optional<WebsitePublicationState> websitePublicationStateFromRawValue(const QString &text);

struct WebsitePublication
{
    WebsitePublicationState state = WebsitePublicationState::pending;
    QUrl feedURL;
    QUrl downloadURL;
    QString expectedSignature;
    qint64 expectedSize = 0;
    Instant pushedAt = 0;
    std::optional<Instant> lastCheckedAt;
    // The proxy the last check went through and could not reach ("http://host:port", never its credentials):
    // nothing about the website could be learned then. Absent when the last check reached the website.
    std::optional<QString> unreachableProxy;
    // True when that proxy did answer, asking for credentials (407). Absent otherwise.
    std::optional<bool> proxyAsksForCredentials;
    // The website folder's push addresses that refused the release while another took it, as sentences show them
    // (without a password or token): they don't hold it until a later release reaches them. Absent when the push
    // reached every address; a stored form this version can't read is left out, not the record.
    std::optional<QStringList> pushAddressesNotReached;

    // What pushAddressesNotReached means for the user, e.g. "/srv/b.git does not hold this release; the next release
    // brings it up to date."; empty when the push reached every address.
    QString notReachedSentence() const;

    QJsonObject toJson() const;
    // Throws JsonDecodingError.
    static WebsitePublication fromJson(const QJsonValue &value, const QString &path = {});

    // Addresses compare by their full text, instants exactly.
    friend bool operator==(const WebsitePublication &, const WebsitePublication &);
};
