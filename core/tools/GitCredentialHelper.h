#pragma once

// How git authenticates against the code-hosting service for the website repository: the GitHub command-line
// tool as git's credential helper for that one repository, whether a failed git command failed for lack of
// credentials, and the sentence the user sees then.

#include "GitCommandRunning.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class GitCredentialHelper
{
public:
    struct PushAccess
    {
        bool canPush = false;
        std::optional<QString> errorReason;
    };

    static inline const QString credentialConfigurationKey = QStringLiteral("credential.https://github.com.helper");
    static inline const QString credentialHelperValue = QStringLiteral("!gh auth git-credential");
    static inline const QString authenticationSentence
        = QStringLiteral("GitHub Authentication Failed: Password authentication is not supported by GitHub. Run "
                         "'gh auth setup-git' or 'gh auth login' in Terminal to authorize Git pushes.");

    // Writes the credential helper into the configuration of the repository holding `folder`, when the folder is
    // in a repository and `gh` runs and is logged in; `gh` is not asked when the repository's own configuration has
    // the helper already. True when it was written or was there; never fails (a cancelled run counts as a failed
    // one).
    static QCoro::Task<bool> ensureGitHubCredentialsConfigured(
        QString folder, ProcessRunner runner = ProcessRunner(), CancellationToken cancel = {});
    // The same with its git commands run through `git`, so that a caller's own git answers them; `gh` through
    // `runner`, and only once `git` has said that the folder is in a repository.
    static QCoro::Task<bool> ensureGitHubCredentialsConfigured(QString folder,
        std::shared_ptr<const GitCommandRunning> git, ProcessRunner runner = ProcessRunner(),
        CancellationToken cancel = {});

    // A dry-run push of `branch` to origin, at most 10 seconds; never fails.
    static QCoro::Task<PushAccess> verifyPushAccess(
        QString branch, QString folder, ProcessRunner runner = ProcessRunner());

    // True when git's output says the remote rejected or never got the credentials, or refused with HTTP status 403
    // (a 403 in a quoted address, "dev403/site", does not count).
    static bool isAuthenticationFailure(const QString &text);

    // The sentence shown for an authentication failure git reported in `text` while it reached `address`. The advice
    // fits the address git quotes in `text`, or else `address`: GitHub's (the authentication sentence) for GitHub and
    // where nothing tells; for another HTTPS host, a credential helper or token for that host; for an SSH address, the
    // key ssh offers that host and its host key; for a local path, the folder's owner and permissions.
    static QString friendlyAuthenticationMessage(const QString &text = {}, const QString &address = {});

    // The host (with its port, when the address gives one) of the first address git quotes in `text`, in lower
    // case; empty when git quotes none.
    static QString quotedHost(const QString &text);
    // github.com and its subdomains.
    static bool isGitHubHost(const QString &host);

    // Git's message as the user sees it after a failed step that reached `address` (each line without its trailing
    // padding): the sentence for failed authentication, or the next step after ssh refused the host (its key not
    // accepted, the host's key unknown or changed), a line break, "Diagnostic: " and the message; the message alone
    // otherwise.
    static QString explainedFailure(const QString &detail, const QString &address = {});
    // The same for a failed run's words (failedRunWords).
    static QString explainedFailure(const ProcessResult &result, const QString &address = {});
    // What a failed git run said, as a sentence quotes it: its error output, or its output when that is blank, without
    // the padding of each line and without the "Everything up-to-date" git closes a push with when its connection
    // failed before any answer came (no branch was looked at, so it never tells what the address holds).
    static QString failedRunWords(const ProcessResult &result);

    static constexpr double pushTestTimeoutSeconds = 10.0;
};
