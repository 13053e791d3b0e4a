#pragma once

// Mirrors a release as a GitHub release carrying the disk image, through the GitHub command-line tool.

#include "foundation/Cancellation.h"
#include "foundation/VellportError.h"
#include "profiles/ProjectProfile.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <functional>

// What a GitHub release that holds this build's disk image is like on GitHub.
struct GitHubReleaseOutcome
{
    // GitHub already had the version's release (an earlier attempt, a stopped run, another build of the version):
    // this build's disk image took the place of the one there, or was added.
    bool existed = false;
    // The release is a draft: saved on GitHub, not public.
    bool isDraft = false;
};

class GitHubReleaseEngine
{
public:
    // Whether a release could be published now: the tool is found on the search path, and an account is logged in.
    enum class Readiness { ready, notInstalled, signedOut };

    explicit GitHubReleaseEngine(ProcessRunner runner = ProcessRunner())
        : runner(std::move(runner))
    {
    }

    // Publishes release "v<version>" titled "<appName> v<version>" with the disk image at `dmgPath` attached and
    // the notes as they are, always to the repository the configuration names; when GitHub already has the
    // version's release, the disk image goes into it in place of the one there. Returns only once GitHub lists
    // the disk image in the release with its size, after one more upload when it did not. Returns at once when the
    // configuration is off. Throws code 400 when it names no repository (the tool is not run), code 404 when `gh`
    // is not installed, code 500 with the tool's standard error when no release could be made,
    // publicWithoutDiskImageCode when the release is public but GitHub does not list this build's disk image in
    // it (code 500 for a draft, or when GitHub could not be asked), or the runner's failure. `onLog` gets the
    // progress lines and the tool's output as it arrives, from any thread.
    QCoro::Task<GitHubReleaseOutcome> createRelease(GitHubReleaseConfig config, QString dmgPath, QString appName,
        QString version, QString releaseNotes, std::function<void(const QString &)> onLog = {},
        CancellationToken cancel = {}) const;

    // Finds the tool as createRelease does, then asks it whether an account is logged in (`gh auth status`). Never
    // fails: a tool that cannot be run counts as missing or logged out. Throws CancellationError only.
    QCoro::Task<Readiness> readiness(CancellationToken cancel = {}) const;

    // Whether `error` is createRelease's failure that leaves the version's release public without this build's
    // disk image.
    static bool isPublicWithoutDiskImage(const VellportError &error);
    static constexpr int publicWithoutDiskImageCode = 409;

    // The arguments of `gh` for a new release, in order, "--repo" and the configured repository among them.
    static QStringList releaseArguments(const GitHubReleaseConfig &config, const QString &dmgPath,
        const QString &appName, const QString &version, const QString &releaseNotes);

    ProcessRunner runner;
};
