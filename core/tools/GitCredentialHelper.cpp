/*
 * Sets up gh as git's credential helper for one repository, tests push access with a dry run, and
 * turns the error text of git or ssh into advice. The setup lives in configure, which gets its git
 * commands as a callable, so the two public overloads differ only in who runs git. A failure goes
 * through explainedFailure, which tests for rejected credentials first, then for an ssh refusal,
 * and otherwise hands the words back alone. The host named in the advice comes from the error text
 * or from the address the caller passes.
 */
#include "GitCredentialHelper.h"

#include "ProcessAttempt.h"
#include "PublishingInputs.h"
#include "SystemGitCommandRunner.h"
#include "foundation/Sentences.h"
#include "tools/GitInvocation.h"

#include <QRegularExpression>
#include <QUrl>
#include <array>

namespace GitCredentialHelperDetail {

// What git reached: a web address by its host, an ssh address by its host, a folder by its path.
struct Reached
{
    enum class Kind { web, ssh, local, other };
    // A default value therefore means that no usable place was found: an empty host or a scheme
    // not handled below.
    Kind kind = Kind::other;
    QString place;
};

// Sorts an address by its form alone, without contacting anything. An https address on Host with
// port 8443 gives web and "host:8443"; "git@Host:site.git" gives ssh and "host".
Reached reached(const QString &address)
{
    const qsizetype schemeEnd = address.indexOf(QLatin1String("://"));
    // Text that starts with "://" has no scheme. It falls through, is not a path either, and ends
    // at the empty host check below.
    if (schemeEnd > 0) {
        const QString scheme = address.left(schemeEnd).toLower();
        const QUrl url(address);
        if (scheme == QLatin1String("file"))
            return {Reached::Kind::local, url.toLocalFile()};
        QString host = url.host().toLower();
        if (host.isEmpty())
            return {};
        // QUrl answers -1 when the address spells out no port, so a default port is not added.
        if (url.port() >= 0)
            host += QLatin1Char(':') + QString::number(url.port());
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            return {Reached::Kind::web, host};
        if (scheme == QLatin1String("ssh") || scheme == QLatin1String("git+ssh") || scheme == QLatin1String("ssh+git"))
            return {Reached::Kind::ssh, host};
        return {};
    }
    if (GitInvocation::isPath(address))
        return {Reached::Kind::local, address};
    // "host:path", as ssh reaches it.
    const QString login = address.left(address.indexOf(QLatin1Char(':')));
    // Without an "@", lastIndexOf gives -1 and the cut starts at 0, keeping the whole text;
    // "git@Host" is cut at 4 and gives "host".
    const QString host = login.mid(login.lastIndexOf(QLatin1Char('@')) + 1).toLower();
    if (host.isEmpty())
        return {};
    return {Reached::Kind::ssh, host};
}

// The host ssh was refused by: the one of the ssh address git reached, else the one ssh names in `words`.
QString sshHost(const QString &words, const QString &address)
{
    // The address is preferred because it is known exactly; the words are searched only when it is
    // not an ssh address.
    const Reached reachedAddress = reached(address);
    if (reachedAddress.kind == Reached::Kind::ssh)
        return reachedAddress.place;
    // "git@host: Permission denied (publickey).", "No ED25519 host key is known for host and ...", "Host key for host
    // has changed and ...".
    static const QRegularExpression named(
        QStringLiteral("(?:^|\\n)(?:[^@\\s:]+@)?([A-Za-z0-9.-]+): Permission denied|host key is known for "
                       "([^\\s]+)|Host key for ([^\\s]+) "
                       "has changed"));
    const QRegularExpressionMatch match = named.match(words);
    // Each alternative of the pattern fills its own group, so the first non-empty one is the host.
    // With no match all three are empty and the general phrase below stands in for a name in the
    // sentences.
    for (int group = 1; group <= 3; ++group) {
        if (!match.captured(group).isEmpty())
            return match.captured(group).toLower();
    }
    return QStringLiteral("the website's host");
}

// ssh refusing the website's host before git could ask it anything, which git only quotes: what to do for each.
std::optional<QString> sshRefusal(const QString &words, const QString &address)
{
    enum class Refusal { key, changedHostKey, unknownHostKey };
    // The order decides. ssh may end its changed-key warning with "Host key verification failed"
    // as well, so the changed key is looked for first; the other way round it would be explained
    // as an unknown one.
    static const struct
    {
        QRegularExpression words;
        Refusal refusal;
    } refusals[] = {
        {QRegularExpression(QStringLiteral("Permission denied \\([^)]*publickey[^)]*\\)")), Refusal::key},
        {QRegularExpression(QStringLiteral("Too many authentication failures")), Refusal::key},
        // ssh's warning before it stops, with the verification's failure after it.
        {QRegularExpression(QStringLiteral("REMOTE HOST IDENTIFICATION HAS CHANGED|Host key for \\S+ has changed")),
            Refusal::changedHostKey},
        {QRegularExpression(QStringLiteral("Host key verification failed")), Refusal::unknownHostKey},
    };
    for (const auto &known : refusals) {
        if (!known.words.match(words).hasMatch())
            continue;
        const QString host = sshHost(words, address);
        switch (known.refusal) {
        case Refusal::key:
            // One arg call replaces each %1, so the host is filled in at all three places.
            return QStringLiteral(
                "Git Authentication Failed: %1 did not accept the SSH key Git offered for the website "
                "repository. Add the key ssh offers for %1 to an account that may push there, or "
                "name the key for %1 in ~/.ssh/config, then try again.")
                .arg(host);
        case Refusal::changedHostKey:
            return QStringLiteral("The host key of %1 is not the one ssh knows for it, so Git did not connect. Find "
                                  "out why it changed; if the new key is the host's own, remove the old one from "
                                  "~/.ssh/known_hosts, connect once with ssh to accept the new one, then try again.")
                .arg(host);
        case Refusal::unknownHostKey:
            return QStringLiteral("ssh does not know the host key of %1, so Git did not connect. Connect to %1 once "
                                  "with ssh in Terminal and accept its key if it is the host's own, then try again.")
                .arg(host);
        }
    }
    // Nothing here means the words are not a known ssh refusal, and explainedFailure then returns
    // them without advice.
    return std::nullopt;
}

// Whether a git command ran in the folder and exited with 0.
using GitStep = std::function<QCoro::Task<bool>(QStringList arguments)>;

// Whether the tool ran and exited with 0.
QCoro::Task<bool> succeeds(
    ProcessRunner runner, QString command, QStringList arguments, ProcessRunOptions options, CancellationToken cancel)
{
    auto attempt = attemptRun(runner, command, arguments, options, cancel);
    const std::optional<ProcessResult> result = co_await attempt;
    // An attempt without a result counts as a failure, just like a non-zero exit.
    co_return result && result->exitCode == 0;
}

// The counterpart of succeeds for a caller's own git. Whatever the run raises, cancellation
// included, becomes false, and the shared pointer keeps that git alive while the coroutine is
// suspended.
QCoro::Task<bool> succeedsThrough(
    std::shared_ptr<const GitCommandRunning> git, QStringList arguments, QString folder, CancellationToken cancel)
{
    try {
        auto pending = git->run(arguments, folder, cancel);
        const ProcessResult result = co_await pending;
        co_return result.exitCode == 0;
    } catch (...) {
        co_return false;
    }
}

// Goes from the cheapest question to the write: is this a repository, is the helper set already,
// is gh logged in. A no to the first or last ends with false, a yes to the second with true, and
// only then is anything written.
QCoro::Task<bool> configure(QString folder, GitStep gitSucceeds, ProcessRunner runner, CancellationToken cancel)
{
    // git exits with an error outside a repository, which ends the setup before gh is started.
    auto inRepository = gitSucceeds({QStringLiteral("rev-parse"), QStringLiteral("--git-dir")});
    if (!co_await inRepository)
        co_return false;

    // Set before in the repository's own configuration: gh, which asks its service whether the login holds, is not
    // asked again for a setting it would write as it is.
    auto alreadySet = gitSucceeds({QStringLiteral("config"), QStringLiteral("--local"), QStringLiteral("--fixed-value"),
        QStringLiteral("--get-all"), GitCredentialHelper::credentialConfigurationKey,
        GitCredentialHelper::credentialHelperValue});
    // The fixed-value option makes git compare literally; as a pattern, the leading "!" of the
    // helper value would negate the match. The local scope keeps a helper from the user's global
    // settings from counting.
    if (co_await alreadySet)
        co_return true;

    ProcessRunOptions ghOptions;
    ghOptions.currentDirectory = folder;
    const QStringList authStatus {QStringLiteral("auth"), QStringLiteral("status")};
    auto loggedIn = succeeds(runner, QStringLiteral("gh"), authStatus, ghOptions, cancel);
    // Without a login nothing is written, so git is not pointed at a helper that has no
    // credentials to give.
    if (!co_await loggedIn)
        co_return false;

    // No scope: the setting goes into this repository's own configuration, not the user's global one.
    auto written = gitSucceeds({QStringLiteral("config"), GitCredentialHelper::credentialConfigurationKey,
        GitCredentialHelper::credentialHelperValue});
    // git won't replace a key that holds several values in that file with a single one; this too
    // comes back as false.
    co_return co_await written;
}

} // namespace GitCredentialHelperDetail

QCoro::Task<bool> GitCredentialHelper::ensureGitHubCredentialsConfigured(
    QString folder, ProcessRunner runner, CancellationToken cancel)
{
    // These options also switch off git's terminal prompt, so a command that needs a login fails
    // instead of waiting for input. The lambda below copies them with the runner and the token, as
    // it is called again after suspensions.
    const ProcessRunOptions inFolder = GitInvocation::options(folder);
    auto configuring = GitCredentialHelperDetail::configure(
        folder,
        [runner, inFolder, cancel](QStringList arguments) {
            return GitCredentialHelperDetail::succeeds(runner, GitInvocation::command, arguments, inFolder, cancel);
        },
        runner, cancel);
    co_return co_await configuring;
}

// Only the git commands go through `git`; the gh login check still uses `runner`, so both must be
// set up by a caller that replaces the tools.
QCoro::Task<bool> GitCredentialHelper::ensureGitHubCredentialsConfigured(
    QString folder, std::shared_ptr<const GitCommandRunning> git, ProcessRunner runner, CancellationToken cancel)
{
    auto configuring = GitCredentialHelperDetail::configure(
        folder,
        [git, folder, cancel](QStringList arguments) {
            return GitCredentialHelperDetail::succeedsThrough(git, arguments, folder, cancel);
        },
        runner, cancel);
    co_return co_await configuring;
}

QCoro::Task<GitCredentialHelper::PushAccess> GitCredentialHelper::verifyPushAccess(
    QString branch, QString folder, ProcessRunner runner)
{
    auto configuring = ensureGitHubCredentialsConfigured(folder, runner);
    // The answer is not used: git may still reach origin over ssh or with another helper, so the
    // dry run decides.
    co_await configuring;

    // A refused name ends here with its own message, before any push is started.
    auto validating
        = PublishingInputs::isValidBranchName(std::make_shared<SystemGitCommandRunner>(runner), branch, folder);
    if (!co_await validating)
        co_return PushAccess {false, PublishingInputs::invalidBranchMessage(branch)};

    ProcessRunOptions options = GitInvocation::options(folder);
    // The limit is set on the push's options only; the steps above run without it.
    options.timeout = pushTestTimeoutSeconds;
    ProcessResult result;
    try {
        const QStringList push {QStringLiteral("push"), QStringLiteral("--dry-run"), QStringLiteral("origin"), branch};
        auto pending = runner.run(GitInvocation::command, push, options);
        result = co_await pending;
    } catch (...) {
        // Whatever the run raises gives this one sentence, as there is no output from git to
        // explain.
        co_return PushAccess {false, QStringLiteral("Could not test Git remote access.")};
    }
    if (result.exitCode == 0)
        co_return PushAccess {true, std::nullopt};
    // Both streams are searched; the line break keeps the last word of one from joining the first
    // of the other.
    const QString said = result.output + QLatin1Char('\n') + result.errorOutput;
    // No address is passed on, so only a host quoted in the text can lead to advice other than
    // GitHub's.
    if (isAuthenticationFailure(said))
        co_return PushAccess {false, friendlyAuthenticationMessage(said)};
    co_return PushAccess {false, result.errorOutput.trimmed()};
}

bool GitCredentialHelper::isAuthenticationFailure(const QString &text)
{
    // The markers and the pattern below are written in lower case, so they fit only the lowered
    // text.
    const QString lowered = text.toLower();
    static const std::array<QLatin1StringView, 5> markers {
        QLatin1StringView("invalid username or token"),
        QLatin1StringView("password authentication is not supported"),
        QLatin1StringView("authentication failed"),
        QLatin1StringView("terminal prompts disabled"),
        QLatin1StringView("could not read username"),
    };
    for (const QLatin1StringView marker : markers) {
        if (lowered.contains(marker))
            return true;
    }
    // Both parts are needed because a repository name stands between them, as in "Permission to
    // owner/site.git denied to user".
    if (lowered.contains(QLatin1StringView("permission to")) && lowered.contains(QLatin1StringView("denied")))
        return true;
    // 403 only as the HTTP status git reports, never as part of the remote address it quotes ("dev403/site").
    static const QRegularExpression forbidden(
        QStringLiteral("(?:returned error:\\s*|\\bhttp(?:/[0-9.]+)?\\s+)403(?![0-9])|(?<![\\w/.-])403\\s+forbidden"));
    // "returned error: 403" matches the first alternative and "403 forbidden" the last, while
    // "returned error: 4031" fails on the extra digit and "dev403 forbidden" on the letter before
    // the number.
    return forbidden.match(lowered).hasMatch();
}

QString GitCredentialHelper::friendlyAuthenticationMessage(const QString &text, const QString &address)
{
    // A host quoted by git wins over `address`, since it is the one that asked for credentials;
    // `address` is read only when the text quotes none.
    QString host = quotedHost(text);
    if (host.isEmpty() && !address.isEmpty()) {
        // Git quotes no address for ssh or a local path: the advice is the one for the address it reached.
        const GitCredentialHelperDetail::Reached reached = GitCredentialHelperDetail::reached(address);
        switch (reached.kind) {
        case GitCredentialHelperDetail::Reached::Kind::ssh:
            return QStringLiteral(
                "Git Authentication Failed: %1 did not accept the SSH key Git offered for the website "
                "repository. Check that the key ssh uses for %1 may push there and that the host key "
                "of %1 is in your known hosts, then try again.")
                .arg(reached.place);
        case GitCredentialHelperDetail::Reached::Kind::local:
            return QStringLiteral("Git Access Failed: the website repository at %1 refused Git access. Check that your "
                                  "account may read and write that folder (its owner and permissions), then try again.")
                .arg(reached.place);
        // A web address only supplies the host; the choice between GitHub's sentence and the
        // general one is made below, as for a quoted host.
        case GitCredentialHelperDetail::Reached::Kind::web:
            host = reached.place;
            break;
        case GitCredentialHelperDetail::Reached::Kind::other:
            break;
        }
    }
    // An empty host means neither the text nor the address told anything, and GitHub's advice is
    // the default then.
    if (host.isEmpty() || isGitHubHost(host))
        return authenticationSentence;
    // Another host's credentials are not gh's to give: the advice names that host.
    return QStringLiteral("Git Authentication Failed: %1 did not accept Git's credentials for the website repository, "
                          "or Git had none for it. Set up a credential helper or an access token for %1 that can "
                          "push, then try again.")
        .arg(host);
}

QString GitCredentialHelper::quotedHost(const QString &text)
{
    // Git quotes the address it asked: "Authentication failed for 'https://host/site.git/'", "could not read
    // Username for 'https://host'", "unable to access 'https://host/site.git/'".
    static const QRegularExpression quoted(QStringLiteral("'([A-Za-z][A-Za-z0-9+.-]*://[^'\\s]+)'"));
    // Only the first quoted address is looked at; if that one has no host, later ones are not
    // tried.
    const QRegularExpressionMatch match = quoted.match(text);
    if (!match.hasMatch())
        return QString();
    const QUrl address(match.captured(1));
    // A quoted file address has no host, so it counts as if none were quoted.
    if (!address.isValid() || address.host().isEmpty())
        return QString();
    // Only host and port are taken over, so a user name or password written in the address does
    // not reach the sentence.
    const QString host = address.host().toLower();
    return address.port() >= 0 ? host + QLatin1Char(':') + QString::number(address.port()) : host;
}

bool GitCredentialHelper::isGitHubHost(const QString &host)
{
    // Cuts off the port that quotedHost and reached may have added: "github.com:443" is compared
    // as "github.com".
    const QString name = host.section(QLatin1Char(':'), 0, 0).toLower();
    // The dot in the suffix matters: without it "notgithub.com" would pass as a subdomain.
    return name == QLatin1String("github.com") || name.endsWith(QLatin1String(".github.com"));
}

QString GitCredentialHelper::explainedFailure(const QString &detail, const QString &address)
{
    const QString words = trimmedToolWords(detail);
    // "git@host: Permission denied (publickey)." holds none of the credential markers, so it goes
    // on to sshRefusal. In both cases the tool's own words follow the advice.
    if (isAuthenticationFailure(words))
        return friendlyAuthenticationMessage(words, address) + QStringLiteral("\nDiagnostic: ") + words;
    if (const std::optional<QString> refused = GitCredentialHelperDetail::sshRefusal(words, address))
        return *refused + QStringLiteral("\nDiagnostic: ") + words;
    return words;
}

QString GitCredentialHelper::explainedFailure(const ProcessResult &result, const QString &address)
{
    return explainedFailure(failedRunWords(result), address);
}

QString GitCredentialHelper::failedRunWords(const ProcessResult &result)
{
    // The stream is chosen before any line is dropped, so ordinary output is used only when the
    // error output was blank from the start.
    QStringList lines
        = trimmedToolWords(result.errorOutput.trimmed().isEmpty() ? result.output : result.errorOutput).split(u'\n');
    // Only a line that consists of these words is dropped; a longer line containing them stays.
    lines.removeIf([](const QString &line) { return line.trimmed() == QLatin1String("Everything up-to-date"); });
    const QString words = lines.join(QLatin1Char('\n')).trimmed();
    // If the dropped line was all git said, the status is left to report: 128 gives "git exited
    // with status 128 without saying why."
    if (words.isEmpty())
        return QStringLiteral("git exited with status %1 without saying why.").arg(result.exitCode);
    return words;
}
