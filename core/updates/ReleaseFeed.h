#pragma once

// Whether a release of an app publishes an update feed, from which website folder and at which public address, and
// what refuses it: the one answer the review, the command bar, the inspector and the run ask
// (SparkleAutoResolver::releaseFeed). A release writes the feed into every website folder it publishes to, set or
// found in the app's output folder, whether or not the app has a feed path of its own.

#include <QString>
#include <QUrl>
#include <optional>

struct ReleaseFeed
{
    enum class Refusal {
        // The website configuration gives no valid public address (SparkleAutoResolver::noPublicAppcastSentence).
        noPublicAddress,
        // The address, or the one the app carries, is still on the placeholder domain of the default patterns.
        placeholderAddress,
        // The app carries another address than the one the feed is published at.
        differsFromApp,
    };

    // The website folder the feed is written into ("~" expanded); none when the release publishes no feed.
    std::optional<QString> websiteFolder;
    // Where the feed is served, as the release writes its links; none when no valid address can be formed.
    std::optional<QUrl> address;
    // The app has a feed path: it carries the feed's address, and a release checks its build against the
    // published feeds before building.
    bool isConfigured = false;
    // What stops a release that publishes the feed, with its sentence; none when nothing does.
    std::optional<Refusal> refusal;
    QString refusalSentence;

    bool isPublished() const { return websiteFolder.has_value(); }
    // The sentence of the refusal, when there is one and it is of `kind` (of any kind without one).
    std::optional<QString> refused(std::optional<Refusal> kind = std::nullopt) const
    {
        if (!refusal || (kind && *refusal != *kind))
            return std::nullopt;
        return refusalSentence;
    }

    friend bool operator==(const ReleaseFeed &, const ReleaseFeed &) = default;
};
