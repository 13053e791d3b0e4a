#pragma once

// Mirrors a release as a GitHub release carrying the disk image, through the GitHub command-line tool.

#include "foundation/Cancellation.h"
#include "foundation/VellportError.h"
#include "profiles/ProjectProfile.h"
#include "profiles/UnfinishedGitHubRelease.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <functional>
#include <optional>

// What a GitHub release that holds this build's disk image is like on GitHub.
struct GitHubReleaseOutcome
{
    // GitHub already had the version's release (an earlier attempt, a stopped run, another build of the version):
    // this build's disk image took the place of the one there, or was added.
    bool existed = false;
    // The release is a draft: saved on GitHub, not public.
    bool isDraft = false;
};

// createRelease's failure after gh made or changed the version's release: what GitHub holds of it, as far as
// GitHub answered.
class GitHubReleaseError : public VellportError
{
public:
    GitHubReleaseError(const VellportError &error, GitHubReleaseHolding holding)
        : VellportError(error)
        , m_holding(holding)
    {
    }
    GitHubReleaseHolding holding() const { return m_holding; }

private:
    GitHubReleaseHolding m_holding;
};

// createRelease stopped by its cancellation while gh made or changed the version's release. GitHub was asked
// once more after the stop: what it holds, none when it has no release of the version.
class GitHubReleaseStopped : public CancellationError
{
public:
    explicit GitHubReleaseStopped(std::optional<GitHubReleaseHolding> holding)
        : m_holding(holding)
    {
    }
    const std::optional<GitHubReleaseHolding> &holding() const { return m_holding; }

private:
    std::optional<GitHubReleaseHolding> m_holding;
};

class GitHubReleaseEngine
{
public:
    // Whether a release could be published now: the tool is found on the search path, and an account is logged in.
    enum class Readiness { ready, notInstalled, signedOut };

    explicit GitHubReleaseEngine(ProcessRunner runner = ProcessRunner(), QString temporaryDirectory = {})
        : runner(std::move(runner))
        , temporaryDirectory(std::move(temporaryDirectory))
    {
    }

    // Publishes release "v<version>" titled "<appName> v<version>" with the disk image at `dmgPath` attached as
    // assetName(its file name), and the notes as they are, always to the repository the configuration names; when
    // GitHub already has the version's release, the disk image goes into it in place of the one there. Returns only
    // once GitHub lists the disk image in the release with its size, after one more upload when it did not. Returns
    // at once when the configuration is off. Throws code 400 when it names no repository (the tool is not run),
    // code 404 when `gh` is not installed, code 401 when no account is signed in to it (nothing is made), code 500
    // with the tool's standard error when no release was made, a
    // GitHubReleaseError once a release was made or changed (code publicWithoutDiskImageCode for a public release
    // GitHub lists without this build's disk image), GitHubReleaseStopped when `cancel` stops it while gh made or
    // changed the release (GitHub is asked once more, within stopCheckTimeout seconds, whatever `cancel` says), or
    // the runner's failure. `onLog` gets the progress lines and the tool's output as it arrives, from any thread.
    QCoro::Task<GitHubReleaseOutcome> createRelease(GitHubReleaseConfig config, QString dmgPath, QString appName,
        QString version, QString releaseNotes, std::function<void(const QString &)> onLog = {},
        CancellationToken cancel = {}) const;

    // Finds the tool as createRelease does, then asks it whether an account is logged in (`gh auth status`). Never
    // fails: a tool that cannot be run counts as missing or logged out. Throws CancellationError only.
    QCoro::Task<Readiness> readiness(CancellationToken cancel = {}) const;

    // The name the disk image is uploaded under, which GitHub keeps as it is: the file's name spelled in ASCII
    // (transliteratedToAscii: "Æ" as "AE", "ß" as "ss", "Ħ" as "H", "Ö" as "O", "Орбита" as "Orbita"), and every
    // run of characters other than ASCII letters, digits, "-" and "_" made one "." (none at either end), e.g.
    // "Orbit.Beta.dmg" for "Orbit (Beta).dmg"; "disk-image.dmg" when nothing is left.
    static QString assetName(const QString &fileName);

    static constexpr int publicWithoutDiskImageCode = 409;
    // gh's exit status when it refuses a command because no account is signed in; it has made no request then.
    static constexpr int signedOutExitCode = 4;
    // Seconds the one question to GitHub after a stop may take.
    static constexpr double stopCheckTimeout = 10;
    // The temporary folders that give the disk image its uploaded name.
    static inline const QString uploadFolderPrefix = QStringLiteral("Vellport-GitHub-");

    // The arguments of `gh` for a new release, in order, "--repo" and the configured repository among them;
    // `asset` is the disk image as gh is given it.
    static QStringList releaseArguments(const GitHubReleaseConfig &config, const QString &asset, const QString &appName,
        const QString &version, const QString &releaseNotes);

    ProcessRunner runner;
    // Where the uploaded name is made when it differs from the file's; empty: the user's temporary folder.
    QString temporaryDirectory;
};
