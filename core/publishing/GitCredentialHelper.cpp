/*
 * Prepares a local repository so that git gets its GitHub login from the `gh` tool, tests whether
 * a branch could be pushed, and turns git's failure text into messages for the user. The push test
 * runs the credential setup first, then checks the branch name, then does a dry run whose output
 * goes through the same text matching that explains other failures. Nothing is kept between calls;
 * the lasting effect is the setting written to the repository's configuration.
 */
#include "GitCredentialHelper.h"

#include "ProcessAttempt.h"
#include "PublishingInputs.h"
#include "SystemGitCommandRunner.h"
#include "tools/GitInvocation.h"

#include <array>

namespace {

// Whether the tool ran and exited with 0.
QCoro::Task<bool> succeeds(ProcessRunner runner, QString command, QStringList arguments, ProcessRunOptions options)
{
    // A run that gives no result counts as false, just like a non-zero exit, so callers can't tell
    // the two apart.
    auto attempt = attemptRun(runner, command, arguments, options);
    const std::optional<ProcessResult> result = co_await attempt;
    co_return result && result->exitCode == 0;
}

} // namespace

// Works in three steps, each needing the one before: the folder is a git repository, `gh` reports
// a login, the setting is written. False means that one of them failed, and nothing is written
// unless the first two pass.
QCoro::Task<bool> GitCredentialHelper::ensureGitHubCredentialsConfigured(QString folder, ProcessRunner runner)
{
    const ProcessRunOptions inFolder = GitInvocation::options(folder);
    const QStringList gitDir {QStringLiteral("rev-parse"), QStringLiteral("--git-dir")};
    auto inRepository = succeeds(runner, GitInvocation::command, gitDir, inFolder);
    if (!co_await inRepository)
        co_return false;

    ProcessRunOptions ghOptions;
    ghOptions.currentDirectory = folder;
    const QStringList authStatus {QStringLiteral("auth"), QStringLiteral("status")};
    auto loggedIn = succeeds(runner, QStringLiteral("gh"), authStatus, ghOptions);
    if (!co_await loggedIn)
        co_return false;

    // No scope: the setting goes into this repository's own configuration, not the user's global one.
    const QStringList configure {QStringLiteral("config"), credentialConfigurationKey, credentialHelperValue};
    auto written = succeeds(runner, GitInvocation::command, configure, inFolder);
    co_return co_await written;
}

QCoro::Task<GitCredentialHelper::PushAccess> GitCredentialHelper::verifyPushAccess(
    QString branch, QString folder, ProcessRunner runner)
{
    // The answer is dropped on purpose of the flow: the dry run below decides, so a remote that
    // accepts pushes without `gh` still passes.
    auto configuring = ensureGitHubCredentialsConfigured(folder, runner);
    co_await configuring;

    auto validating
        = PublishingInputs::isValidBranchName(std::make_shared<SystemGitCommandRunner>(runner), branch, folder);
    if (!co_await validating)
        co_return PushAccess {false, PublishingInputs::invalidBranchMessage(branch)};

    ProcessRunOptions options = GitInvocation::options(folder);
    options.timeout = pushTestTimeoutSeconds;
    ProcessResult result;
    try {
        const QStringList push {QStringLiteral("push"), QStringLiteral("--dry-run"), QStringLiteral("origin"), branch};
        auto pending = runner.run(GitInvocation::command, push, options);
        result = co_await pending;
    } catch (...) {
        co_return PushAccess {false, QStringLiteral("Could not test Git remote access.")};
    }
    if (result.exitCode == 0)
        co_return PushAccess {true, std::nullopt};
    // Both streams are searched, but only the error stream is shown when no marker matches.
    if (isAuthenticationFailure(result.output + QLatin1Char('\n') + result.errorOutput))
        co_return PushAccess {false, authenticationSentence};
    co_return PushAccess {false, result.errorOutput.trimmed()};
}

bool GitCredentialHelper::isAuthenticationFailure(const QString &text)
{
    const QString lowered = text.toLower();
    // Markers must be lower case, because they are compared with lowered text.
    static const std::array<QLatin1StringView, 6> markers {
        QLatin1StringView("invalid username or token"),
        QLatin1StringView("password authentication is not supported"),
        QLatin1StringView("authentication failed"),
        QLatin1StringView("terminal prompts disabled"),
        QLatin1StringView("could not read username"),
        QLatin1StringView("403"),
    };
    for (const QLatin1StringView marker : markers) {
        if (lowered.contains(marker))
            return true;
    }
    // Two separate searches, since names stand between the words: "Permission to a/b denied to c"
    // matches.
    return lowered.contains(QLatin1StringView("permission to")) && lowered.contains(QLatin1StringView("denied"));
}

QString GitCredentialHelper::friendlyAuthenticationMessage(const QString &)
{
    return authenticationSentence;
}

QString GitCredentialHelper::explainedFailure(const QString &detail)
{
    if (!isAuthenticationFailure(detail))
        return detail;
    // Keeps git's own text after the friendly sentence; other failures return unchanged.
    return friendlyAuthenticationMessage(detail) + QStringLiteral("\nDiagnostic: ") + detail;
}
