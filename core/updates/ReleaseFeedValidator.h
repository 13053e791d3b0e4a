#pragma once

// The rules a published feed must keep: every build a whole number of at least 1, and exactly one item
// matching a release.

#include "foundation/VellportError.h"
#include "updates/SparkleFeedItem.h"

#include <QList>
#include <QString>
#include <optional>

inline const QString kReleaseFeedErrorDomain = QStringLiteral("Vellport.ReleaseFeed");

// An error of the feed rules: domain "Vellport.ReleaseFeed", code 400.
VellportError releaseFeedError(const QString &message);

class ReleaseFeedValidator
{
public:
    // An optional sign and decimal digits only, fitting 64 bits, at least 1; nothing otherwise.
    static std::optional<qint64> buildValue(const QString &text);

    // The feed's items in document order; throws when the feed is invalid or holds an invalid build.
    static QList<SparkleFeedItem> validatedFeedItems(const QString &feedText);

    // Throws unless the feed holds exactly one item of the build and that item carries the release's short
    // version, download address, signature and length.
    static void requireMatchingItem(const QString &feedText, const QString &shortVersion, const QString &build,
        const QString &downloadURL, const QString &signature, const QString &length);
};
