/*
 * Builds both kinds of failure through one private constructor with the same error domain and the
 * same code 400, so callers tell them apart by kind() and not by code.
 */
#include "ReleaseFeedFailure.h"

#include "updates/ReleaseFeedValidator.h"

ReleaseFeedFailure::ReleaseFeedFailure(Kind kind, const QString &message)
    : VellportError(kReleaseFeedErrorDomain, 400, message)
    , m_kind(kind)
{
}

ReleaseFeedFailure ReleaseFeedFailure::websiteRepository(const QString &message)
{
    return ReleaseFeedFailure(Kind::websiteRepository, message);
}

ReleaseFeedFailure ReleaseFeedFailure::missingCommittedFeed()
{
    return ReleaseFeedFailure(
        Kind::missingCommittedFeed, QStringLiteral("The publishing branch does not contain an update feed."));
}
