#include "GitHubReleaseEngine.h"

#include "ProcessAttempt.h"
#include "foundation/VellportError.h"

namespace GitHubReleaseEngineDetail {

// Whether `which` finds the tool on the runner's search path.
QCoro::Task<bool> isGitHubCLIOnSearchPath(ProcessRunner runner, CancellationToken cancel)
{
    try {
        auto locating = runner.run(QStringLiteral("which"), {QStringLiteral("gh")}, {}, cancel);
        const ProcessResult located = co_await locating;
        co_return located.exitCode == 0;
    } catch (const CancellationError &) {
        throw;
    } catch (...) {
        co_return false;
    }
}

// Whether the tool refused the release because the tag's release exists: its own check ("a release with the same
// tag name already exists") or the service's validation ("Release.tag_name already exists", "already_exists").
bool namesExistingRelease(const QString &errorOutput)
{
    const QString text = errorOutput.toLower();
    return (text.contains(QLatin1String("already exists")) || text.contains(QLatin1String("already_exists")))
        && (text.contains(QLatin1String("tag")) || text.contains(QLatin1String("release")));
}

} // namespace GitHubReleaseEngineDetail

QStringList GitHubReleaseEngine::releaseArguments(const GitHubReleaseConfig &config, const QString &dmgPath,
    const QString &appName, const QString &version, const QString &releaseNotes)
{
    const QString tag = QLatin1Char('v') + version;
    QStringList arguments {QStringLiteral("release"), QStringLiteral("create"), tag, dmgPath, QStringLiteral("--title"),
        appName + QLatin1Char(' ') + tag, QStringLiteral("--notes"), releaseNotes, QStringLiteral("--repo"),
        config.repoOwnerAndName};
    if (config.createDraft)
        arguments << QStringLiteral("--draft");
    return arguments;
}

QCoro::Task<void> GitHubReleaseEngine::createRelease(GitHubReleaseConfig config, QString dmgPath, QString appName,
    QString version, QString releaseNotes, std::function<void(const QString &)> onLog, CancellationToken cancel) const
{
    if (!config.enabled)
        co_return;
    if (onLog)
        onLog(QStringLiteral("Publishing release v") + version + QStringLiteral(" to GitHub Releases..."));
    // Without a repository the tool would take the one of whatever checkout the program was started in.
    if (config.repoOwnerAndName.isEmpty())
        throw makeVellportError(QStringLiteral("No GitHub repository is named for the release. Enter the owner/name "
                                               "of the repository to publish the release to."));

    auto locating = GitHubReleaseEngineDetail::isGitHubCLIOnSearchPath(runner, cancel);
    const bool found = co_await locating;
    if (!found) {
        throw makeVellportError(QStringLiteral("GitHub CLI ('gh') is not installed. Install via 'brew install gh' or "
                                               "disable GitHub Releases in profile."),
            404);
    }

    ProcessRunOptions options;
    options.onLine = onLog;
    const QStringList arguments = releaseArguments(config, dmgPath, appName, version, releaseNotes);
    auto pending = runner.run(QStringLiteral("gh"), arguments, options, cancel);
    const ProcessResult result = co_await pending;
    if (result.exitCode != 0) {
        if (GitHubReleaseEngineDetail::namesExistingRelease(result.errorOutput)) {
            throw makeVellportError(QStringLiteral("GitHub already has the release v") + version
                    + QStringLiteral(" from an earlier attempt or build; its disk image there was not replaced."),
                existingReleaseCode);
        }
        throw makeVellportError(QStringLiteral("GitHub release failed: ") + result.errorOutput, 500);
    }
    if (onLog)
        onLog(QStringLiteral("Success: Successfully published to GitHub Releases: v") + version);
}

bool GitHubReleaseEngine::isExistingReleaseError(const VellportError &error)
{
    return error.domain() == kVellportErrorDomain && error.code() == existingReleaseCode;
}

QCoro::Task<GitHubReleaseEngine::Readiness> GitHubReleaseEngine::readiness(CancellationToken cancel) const
{
    const ProcessRunner tool = runner;
    auto locating = GitHubReleaseEngineDetail::isGitHubCLIOnSearchPath(tool, cancel);
    if (!co_await locating)
        co_return Readiness::notInstalled;
    auto asking
        = attemptRun(tool, QStringLiteral("gh"), {QStringLiteral("auth"), QStringLiteral("status")}, {}, cancel);
    const std::optional<ProcessResult> status = co_await asking;
    if (cancel.isCancelled())
        throw CancellationError();
    co_return status && status->exitCode == 0 ? Readiness::ready : Readiness::signedOut;
}
