#pragma once

// The failures of reading the feed committed on the website's publishing branch: a website repository that
// cannot be used (with its sentence), or a branch that holds no feed at all.

#include "foundation/VellportError.h"

class ReleaseFeedFailure : public VellportError
{
public:
    enum class Kind { websiteRepository, missingCommittedFeed };

    static ReleaseFeedFailure websiteRepository(const QString &message);
    // "The publishing branch does not contain an update feed."
    static ReleaseFeedFailure missingCommittedFeed();

    Kind kind() const { return m_kind; }

private:
    ReleaseFeedFailure(Kind kind, const QString &message);
    Kind m_kind;
};
