#include "GitHubReleaseEngine.h"

#include "foundation/VellportError.h"

QStringList GitHubReleaseEngine::releaseArguments(const GitHubReleaseConfig &config, const QString &dmgPath,
    const QString &appName, const QString &version, const QString &releaseNotes)
{
    const QString tag = QLatin1Char('v') + version;
    QStringList arguments {QStringLiteral("release"), QStringLiteral("create"), tag, dmgPath, QStringLiteral("--title"),
        appName + QLatin1Char(' ') + tag, QStringLiteral("--notes"), releaseNotes};
    if (!config.repoOwnerAndName.isEmpty())
        arguments << QStringLiteral("--repo") << config.repoOwnerAndName;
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

    bool found = false;
    try {
        const QStringList which {QStringLiteral("gh")};
        auto pendingWhich = runner.run(QStringLiteral("which"), which, {}, cancel);
        const ProcessResult located = co_await pendingWhich;
        found = located.exitCode == 0;
    } catch (const CancellationError &) {
        throw;
    } catch (...) {
        found = false;
    }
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
    if (result.exitCode != 0)
        throw makeVellportError(QStringLiteral("GitHub release failed: ") + result.errorOutput, 500);
    if (onLog)
        onLog(QStringLiteral("Success: Successfully published to GitHub Releases: v") + version);
}
