#pragma once

// What GitHub holds of a version's release that a run made or changed and did not finish: the run was stopped,
// failed after GitHub's turn, or was still running when the program was closed. Kept with the app's profile, so
// that the next release of the version, and the window after a restart, can say what GitHub already has.

#include <QJsonObject>
#include <QString>
#include <optional>

// What the version's release on GitHub holds, as far as GitHub answered.
enum class GitHubReleaseHolding {
    // GitHub could not be asked whether the release was made.
    unknown,
    // Public, listing this build's disk image.
    published,
    publishedWithoutDiskImage,
    // Public; whether it lists this build's disk image could not be checked.
    publishedUnchecked,
    // Saved as a draft (not public), listing this build's disk image.
    draft,
    draftWithoutDiskImage,
    draftUnchecked,
};

QString rawValue(GitHubReleaseHolding holding);
std::optional<GitHubReleaseHolding> gitHubReleaseHoldingFromRawValue(const QString &text);
bool isPublic(GitHubReleaseHolding holding);

// The clause of a sentence that begins "The GitHub release v1.2.0", e.g. " is already public without its disk
// image"; for `unknown`, " may already be public (GitHub's answer could not be checked)".
QString gitHubReleaseHoldingClause(GitHubReleaseHolding holding);

struct UnfinishedGitHubRelease
{
    // How the run that left it ended; none: it had not ended when it was saved (the program was closed).
    // `quit`: the program was closed during the run, before the website took the release.
    enum class RunEnd { stopped, failed, quit };

    // The marketing version (the release is "v" and the version) and the build of the run.
    QString version;
    QString buildNumber;
    GitHubReleaseHolding holding = GitHubReleaseHolding::unknown;
    std::optional<RunEnd> runEnd;

    // E.g. "The GitHub release v1.2.0 is already public, left by a release that was stopped."
    QString sentence() const;
    // What the next release of the version does with what GitHub holds, from its verb on, after "This release" or
    // "Shipping v1.2.0 again": e.g. "uploads its disk image to it." for a release GitHub holds without it. A
    // release GitHub has stays public or a draft as it is.
    QString nextReleasePredicate() const;

    QJsonObject toJson() const;
    // Throws JsonDecodingError.
    static UnfinishedGitHubRelease fromJson(const QJsonValue &value, const QString &path = {});

    friend bool operator==(const UnfinishedGitHubRelease &, const UnfinishedGitHubRelease &) = default;
};

// The stored text of how a run ended ("stopped", "failed", "quit"), and the way back; none for another text.
QString rawValue(UnfinishedGitHubRelease::RunEnd end);
std::optional<UnfinishedGitHubRelease::RunEnd> runEndFromRawValue(const QString &text);
