#pragma once

// Mirrors a release as a GitHub release carrying the disk image, through the GitHub command-line tool.

#include "foundation/Cancellation.h"
#include "foundation/VellportError.h"
#include "profiles/ProjectProfile.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <functional>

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
    // the notes as they are, always to the repository the configuration names. Returns at once when the
    // configuration is off. Throws code 400 when it names no repository (the tool is not run), code 404 when `gh`
    // is not installed, existingReleaseCode when GitHub already has the version's release (its asset stays as it
    // was), code 500 with the tool's standard error when the release fails otherwise, or the runner's failure.
    // `onLog` gets two progress lines and the tool's output as it arrives, from any thread.
    QCoro::Task<void> createRelease(GitHubReleaseConfig config, QString dmgPath, QString appName, QString version,
        QString releaseNotes, std::function<void(const QString &)> onLog = {}, CancellationToken cancel = {}) const;

    // Finds the tool as createRelease does, then asks it whether an account is logged in (`gh auth status`). Never
    // fails: a tool that cannot be run counts as missing or logged out. Throws CancellationError only.
    QCoro::Task<Readiness> readiness(CancellationToken cancel = {}) const;

    // Whether `error` is createRelease's refusal of a version whose release GitHub already has.
    static bool isExistingReleaseError(const VellportError &error);
    static constexpr int existingReleaseCode = 409;

    // The arguments of `gh` for a release, in order, "--repo" and the configured repository among them.
    static QStringList releaseArguments(const GitHubReleaseConfig &config, const QString &dmgPath,
        const QString &appName, const QString &version, const QString &releaseNotes);

    ProcessRunner runner;
};
