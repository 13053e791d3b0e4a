#pragma once

// Where a release was pushed and what the public feed and download must show before it counts as live.

#include "foundation/HeapOptional.h"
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
    // (without a password or token), and whose branch was read without it: they don't hold it until a later release
    // reaches them. Absent when the push reached every address; a stored form this version can't read is left out,
    // not the record. Held apart from the record, as the next, since few records have them.
    HeapOptional<QStringList> pushAddressesNotReached;
    // The push addresses that reported the push as failed and could not be asked afterwards (a server that went away
    // before it answered): they may hold the release. Absent when none; read as the list above.
    HeapOptional<QStringList> pushAddressesNotConfirmed;
    // The public address (the download's or the feed's) that the last check found serving a Git LFS pointer in place of
    // the file: the host does not serve Git LFS files. Absent otherwise.
    HeapOptional<QString> lfsPointerServedAt;

    // Whether some place the website folder pushes to is not known to hold the release: the push reached only some.
    bool isPartial() const;
    // The state the marks show: a partial push needs attention, however the public site looks.
    WebsitePublicationState shownState() const;
    // What the two lists mean for the user, once, e.g. "/srv/b.git does not hold this release; the next release brings
    // it up to date."; empty when the push reached every address.
    QString notReachedSentence() const;
    // The same sentence of the lists `notReached` and `notConfirmed`.
    static QString notReachedSentence(const QStringList &notReached, const QStringList &notConfirmed);
    // Says of the addresses `notReached` that they don't hold `object` ("this release", "it") and of `notConfirmed`
    // that whether they hold it is not confirmed, in one clause: "/srv/b.git does not hold it and whether
    // /srv/c.git holds it is not confirmed". Begins with a capital letter when `startsSentence`.
    static QString holdingClause(const QStringList &notReached, const QStringList &notConfirmed, const QString &object,
        bool startsSentence = false);

    QJsonObject toJson() const;
    // Throws JsonDecodingError.
    static WebsitePublication fromJson(const QJsonValue &value, const QString &path = {});

    // Addresses compare by their full text, instants exactly.
    friend bool operator==(const WebsitePublication &, const WebsitePublication &);
};
