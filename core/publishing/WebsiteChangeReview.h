#pragma once

// What the user saw of a website repository's pending changes: the branch, git's raw status, a readable diff
// of every change (untracked files included) and a signature of each changed file's content. A commit goes
// ahead only while a fresh review of the folder equals the one the user saw.

#include <QString>

struct WebsiteChangeReview
{
    QString branch;
    // `git status --porcelain=v1 -z` as printed (NUL-separated entries).
    QString status;
    QString diff;
    // For each changed path that exists, in ascending order: the path, NUL, then git's object name and line break.
    QString fileSignatures;

    friend bool operator==(const WebsiteChangeReview &, const WebsiteChangeReview &) = default;
};
