#pragma once

// One item of an app's appcast feed as read back: ten texts, fallbacks already applied by the parser.

#include <QHash>
#include <QString>

struct SparkleFeedItem
{
    QString title;
    QString shortVersion;
    QString version; // the build number
    QString pubDate;
    QString minimumSystemVersion;
    QString releaseNotesURL;
    QString enclosureURL;
    QString enclosureLength;
    QString edSignature;
    QString rawDescription;

    // "<shortVersion>-<version>", e.g. "1.4.2-57".
    QString id() const { return shortVersion + QLatin1Char('-') + version; }

    friend bool operator==(const SparkleFeedItem &, const SparkleFeedItem &) = default;
};

size_t qHash(const SparkleFeedItem &item, size_t seed = 0);
