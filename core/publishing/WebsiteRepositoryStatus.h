#pragma once

// What stands between a website repository and the next release: the publishing branch, what is checked out,
// uncommitted changes, the one sentence that blocks publishing, and local commits the remote branch lacks.

#include <QString>
#include <QtGlobal>
#include <optional>

struct WebsiteRepositoryStatus
{
    // The configured branch, trimmed, or "main".
    QString publishingBranch;
    // The checked-out branch as git prints it; absent where the inspection could not tell.
    std::optional<QString> currentBranch;
    // Changed, staged or untracked paths that were not expected.
    qint64 changedFileCount = 0;
    // Why publishing cannot go ahead; absent when the repository is ready.
    std::optional<QString> blocker;
    // Commits of HEAD (and the local publishing branch) missing from the publishing branch on origin; only the
    // publishing-destination check counts them, and absent when counting failed.
    std::optional<qint64> excludedCommitCount;
    // A git command of the inspection outlived its time limit (a slow origin, a busy machine): `blocker` says the
    // check could not be made, which is no finding about the repository.
    bool timedOut = false;

    bool isReady() const { return !blocker; }
    bool hasUnpublishedWork() const
    {
        return changedFileCount > 0 || (excludedCommitCount && *excludedCommitCount > 0);
    }

    friend bool operator==(const WebsiteRepositoryStatus &, const WebsiteRepositoryStatus &) = default;
};
