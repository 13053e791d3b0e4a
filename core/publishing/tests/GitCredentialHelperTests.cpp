/*
 * Checks how GitCredentialHelper recognises and explains refused git credentials, sets up gh as a
 * repository's credential helper, and tests push access. The first tests work on text alone:
 * sample git output goes in, and a verdict or a full message is compared. The later ones build a
 * PublishingSandbox with a website repository, wait on the helper's tasks, and replace or hide
 * command-line tools to force each outcome. Steps inside a sandbox test depend on their order,
 * because repository configuration and the record of tool calls carry over from one step to the
 * next.
 */
#include "QtPrinters.h"
#include "tools/GitCredentialHelper.h"

#include <gtest/gtest.h>

namespace {

TEST(GitCredentialHelper, RecognisesRefusedCredentialsInAnyCase)
{
    // Near misses sit beside real refusals so that a looser match fails here. "ERROR: Permission
    // to u/site.git" without "denied to" is no refusal, nor is a bare "access denied". The digits
    // 403 need a status context: "403 Forbidden" counts in either case, while "4031", "403 bytes"
    // and a repository named 403.git do not.
    const std::vector<std::pair<const char *, bool>> cases {
        {"remote: Invalid username or token. Password authentication is not supported for Git operations.", true},
        {"remote: Password authentication is not supported", true},
        {"fatal: Authentication failed for 'https://github.com/u/site.git/'", true},
        {"fatal: could not read Username for 'https://github.com': terminal prompts disabled", true},
        {"fatal: could not read Username for 'https://github.com': No such device or address", true},
        {"The requested URL returned error: 403", true},
        {"remote: Permission to u/site.git denied to other.", true},
        {"ERROR: Permission to u/site.git", false},
        {"access denied", false},
        {"fatal: unable to access 'https://github.com/': Could not resolve host: github.com", false},
        {"fatal: repository 'https://github.com/u/missing.git/' not found", false},
        {"", false},
        // 403 counts as git reports the HTTP status, not inside an address git quotes.
        {"fatal: unable to access 'https://github.com/dev403/site.git/': The requested URL returned error: 403", true},
        {"error: RPC failed; HTTP 403 curl 22 The requested URL returned error: 403", true},
        {"fatal: unable to access 'https://git.example.com/site.git/': HTTP/2 403", true},
        {"To origin: 403 Forbidden", true},
        {"remote: 403 forbidden", true},
        {"fatal: repository 'https://github.com/dev403/site.git/' not found", false},
        {"fatal: unable to access 'https://github.com/403/site.git/': Could not resolve host: github.com", false},
        {"fatal: couldn't find remote ref refs/heads/release-403", false},
        {"To https://github.com/dev403/site.git\n ! [rejected]        main -> main (fetch first)", false},
        {"fatal: unable to access 'https://github.com/dev/403.git/': The requested URL returned error: 404", false},
        {"The requested URL returned error: 4031", false},
        {"error: object 4030: 403 bytes missing", false},
    };
    // Every row fails on the same source line, so the streamed text is what tells which row broke.
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(GitCredentialHelper::isAuthenticationFailure(QString::fromUtf8(text)), expected) << text;
}

// gh's advice is for GitHub: another host git names is named, with advice that fits any host; an address git does
// not quote leaves the host unknown, and GitHub's sentence stands.
TEST(GitCredentialHelper, NamesTheHostThatRefusedAndKeepsGitHubsAdviceForGitHub)
{
    // One arg() call fills both places, since QString::arg replaces every occurrence of the
    // lowest-numbered marker. The sentence is spelled out here, so a change of wording in the
    // helper has to be repeated in this test and the next.
    const QString other
        = QStringLiteral("Git Authentication Failed: %1 did not accept Git's credentials for the website repository, "
                         "or Git had none for it. Set up a credential helper or an access token for %1 that can "
                         "push, then try again.");
    const struct
    {
        const char *said;
        QString message;
    } cases[] = {
        {"fatal: Authentication failed for 'https://github.com/u/site.git/'",
            GitCredentialHelper::authenticationSentence},
        {"fatal: could not read Username for 'https://GitHub.com': terminal prompts disabled",
            GitCredentialHelper::authenticationSentence},
        {"fatal: unable to access 'https://www.github.com/u/site.git/': The requested URL returned error: 403",
            GitCredentialHelper::authenticationSentence},
        {"remote: Permission to u/site.git denied to other.", GitCredentialHelper::authenticationSentence},
        {"fatal: Authentication failed for 'https://git.example.com/site.git/'", other.arg("git.example.com")},
        {"fatal: could not read Username for 'http://127.0.0.1:8123': terminal prompts disabled",
            other.arg("127.0.0.1:8123")},
        {"remote: HTTP Basic: Access denied\nfatal: Authentication failed for 'https://ada@gitlab.com/a/site.git/'",
            other.arg("gitlab.com")},
        {"fatal: Authentication failed for 'https://github.com.example.org/site.git/'",
            other.arg("github.com.example.org")},
        {"fatal: Authentication failed for 'https://notgithub.com/site.git/'", other.arg("notgithub.com")},
    };
    for (const auto &c : cases) {
        const QString said = QString::fromUtf8(c.said);
        EXPECT_EQ(GitCredentialHelper::friendlyAuthenticationMessage(said), c.message) << c.said;
        // The explanation is the advice, a line break, then git's words after "Diagnostic: ". The
        // two-line gitlab.com row shows that the whole output is quoted, not just the line that
        // gave the host.
        EXPECT_EQ(GitCredentialHelper::explainedFailure(said), c.message + QStringLiteral("\nDiagnostic: ") + said)
            << c.said;
    }
}

// Where git quotes no address (ssh, a folder on this disk), the advice is the one for the address git reached, by its
// host and kind; an address git quotes still decides. The words are quoted without the padding git leaves at the end
// of its remote's lines.
TEST(GitCredentialHelper, AdviceFitsTheAddressGitReachedWhenItQuotesNone)
{
    // This counts as a refusal but holds no URL, only octo/site.git, so the advice has to come
    // from the address passed beside it.
    const QString denied = QStringLiteral("ERROR: Permission to octo/site.git denied to deploy-key.");
    const QString ssh = QStringLiteral(
        "Git Authentication Failed: %1 did not accept the SSH key Git offered for the website repository. Check that "
        "the key ssh uses for %1 may push there and that the host key of %1 is in your known hosts, then try again.");
    const QString local = QStringLiteral(
        "Git Access Failed: the website repository at %1 refused Git access. Check that your account may read and "
        "write that folder (its owner and permissions), then try again.");
    const QString other
        = QStringLiteral("Git Authentication Failed: %1 did not accept Git's credentials for the website repository, "
                         "or Git had none for it. Set up a credential helper or an access token for %1 that can "
                         "push, then try again.");
    const struct
    {
        const char *address;
        QString said;
        QString advice;
    } cases[] = {
        {"git@github.com:octo/site.git", denied, ssh.arg("github.com")},
        {"ssh://git@git.example.org:2222/site.git", denied, ssh.arg("git.example.org:2222")},
        {"/srv/git/site.git", denied, local.arg("/srv/git/site.git")},
        {"file:///srv/git/site.git", denied, local.arg("/srv/git/site.git")},
        {"https://git.example.com/site.git", denied, other.arg("git.example.com")},
        {"https://github.com/octo/site.git", denied, GitCredentialHelper::authenticationSentence},
        // What git quotes is what it asked.
        {"git@github.com:octo/site.git",
            QStringLiteral("fatal: Authentication failed for 'https://git.example.com/site.git/'"),
            other.arg("git.example.com")},
    };
    for (const auto &c : cases) {
        // The expectations below print no row of their own; the trace adds the address to any
        // failure in this round.
        SCOPED_TRACE(c.address);
        const QString address = QString::fromUtf8(c.address);
        EXPECT_EQ(GitCredentialHelper::friendlyAuthenticationMessage(c.said, address), c.advice);
        // The three spaces and two line breaks at the end must vanish from the diagnostic, while
        // the leading "remote: " must survive.
        const ProcessResult padded {128, QString(), QStringLiteral("remote: ") + c.said + QStringLiteral("   \n\n")};
        EXPECT_EQ(GitCredentialHelper::explainedFailure(padded, address),
            c.advice + QStringLiteral("\nDiagnostic: remote: ") + c.said);
    }
    // Words that show no refused credentials are quoted as they are, each line without its padding.
    EXPECT_EQ(GitCredentialHelper::explainedFailure(
                  QStringLiteral("remote: pushes are frozen   \nerror: failed to push some refs  \n"),
                  QStringLiteral("/srv/git/site.git")),
        QStringLiteral("remote: pushes are frozen\nerror: failed to push some refs"));
}

} // namespace

#include "PublishingSandbox.h"
#include "foundation/ManualClock.h"

#include <AwaitTask.h>

namespace {

// Reads only the repository's own configuration, so a helper set globally can't pass for one
// written here. For a key that isn't set, git prints nothing and the result is empty, which
// compares equal to QString().
QString configuredHelper(const PublishingSandbox &sandbox, const QString &repository)
{
    return sandbox.git
        .git(repository,
            {QStringLiteral("config"), QStringLiteral("--local"), QStringLiteral("--get"),
                GitCredentialHelper::credentialConfigurationKey},
            true)
        .trimmed();
}

} // namespace

TEST(GitCredentialHelper, WritesTheHelperIntoTheRepositoryWhenLoggedIn)
{
    PublishingSandbox sandbox;
    const QString site = sandbox.makeWebsite();
    const QString plain = sandbox.git.path(QStringLiteral("plain"));
    QDir().mkpath(plain);

    // Outside a repository: false, and `gh` never runs.
    EXPECT_FALSE(awaitTask(GitCredentialHelper::ensureGitHubCredentialsConfigured(plain)));
    EXPECT_TRUE(sandbox.tools.calls(QStringLiteral("gh")).isEmpty());

    // Logged out: false, nothing written.
    EXPECT_FALSE(awaitTask(GitCredentialHelper::ensureGitHubCredentialsConfigured(site)));
    // The count covers the whole sandbox, so exactly one call also confirms that the plain folder
    // caused none.
    EXPECT_EQ(sandbox.tools.calls(QStringLiteral("gh")).size(), 1);
    EXPECT_EQ(sandbox.tools.calls(QStringLiteral("gh")).first().arguments, QStringList({"auth", "status"}));
    EXPECT_EQ(configuredHelper(sandbox, site), QString());

    // Logged in: the repository's own configuration names `gh`; the global one stays as it was.
    sandbox.logIn();
    // The trailing slash checks that this spelling of the path still reaches the same repository.
    EXPECT_TRUE(awaitTask(GitCredentialHelper::ensureGitHubCredentialsConfigured(site + QStringLiteral("/"))));
    // The leading "!" makes git run the rest as a shell command instead of looking for a helper
    // program of that name.
    EXPECT_EQ(configuredHelper(sandbox, site), QStringLiteral("!gh auth git-credential"));
    EXPECT_EQ(GitCredentialHelper::credentialConfigurationKey, QStringLiteral("credential.https://github.com.helper"));
    EXPECT_FALSE(readFile(QDir(sandbox.git.home()).filePath(QStringLiteral(".gitconfig"))).contains("credential"));
    // One call from the logged-out attempt and one from this: writing the configuration takes no
    // further gh call.
    EXPECT_EQ(sandbox.tools.calls(QStringLiteral("gh")).size(), 2);
    // Again: there already, so gh is not asked, and it stays as it is.
    EXPECT_TRUE(awaitTask(GitCredentialHelper::ensureGitHubCredentialsConfigured(site)));
    EXPECT_EQ(configuredHelper(sandbox, site), QStringLiteral("!gh auth git-credential"));
    EXPECT_EQ(sandbox.tools.calls(QStringLiteral("gh")).size(), 2);
}

TEST(GitCredentialHelper, WithoutTheToolNothingIsWritten)
{
    PublishingSandbox sandbox;
    const QString site = sandbox.makeWebsite();
    // A search path with git but no `gh` anywhere.
    QTemporaryDir bin;
    // The link is the folder's only entry, so a search there finds git and nothing else.
    QFile::link(QStringLiteral("/usr/bin/git"), bin.filePath(QStringLiteral("git")));
    // Both variables point at the same folder, so neither can lead to a gh installed on the
    // machine.
    sandbox.tools.setVariable("VELLPORT_TOOL_SEARCH_PATH", bin.path().toUtf8());
    sandbox.tools.setVariable("PATH", bin.path().toUtf8());
    EXPECT_FALSE(awaitTask(GitCredentialHelper::ensureGitHubCredentialsConfigured(site)));
    EXPECT_EQ(configuredHelper(sandbox, site), QString());
}

TEST(GitCredentialHelper, PushAccessTest)
{
    PublishingSandbox sandbox;
    const QString site = sandbox.makeWebsite();
    sandbox.git.commit(site, QStringLiteral("local"));
    auto access = awaitTask(GitCredentialHelper::verifyPushAccess(QStringLiteral("main"), site));
    EXPECT_TRUE(access.canPush);
    EXPECT_FALSE(access.errorReason);

    // A branch the remote can't take: git's reason, trimmed.
    access = awaitTask(GitCredentialHelper::verifyPushAccess(QStringLiteral("nowhere"), site));
    EXPECT_FALSE(access.canPush);
    // Must be an ASSERT: the lines below dereference the optional, which is undefined when it
    // holds nothing.
    ASSERT_TRUE(access.errorReason);
    EXPECT_TRUE(access.errorReason->startsWith(QStringLiteral("error: src refspec nowhere")))
        << access.errorReason->toStdString();
    EXPECT_FALSE(access.errorReason->endsWith(QLatin1Char('\n')));

    // A branch that would pass for an option is not pushed.
    access = awaitTask(GitCredentialHelper::verifyPushAccess(QStringLiteral("--mirror"), site));
    EXPECT_FALSE(access.canPush);
    // Wrapping the text in std::optional makes an unset reason a mismatch too.
    EXPECT_EQ(access.errorReason,
        std::optional(QStringLiteral("The publishing branch '--mirror' is not a valid Git branch name.")));
}

TEST(GitCredentialHelper, PushAccessAuthenticationAndSilentFailures)
{
    PublishingSandbox sandbox;
    const QString site = sandbox.makeWebsite();
    QTemporaryDir bin;
    // The second row writes to standard output, so a refusal must be recognised there as well as
    // on standard error. The last row says nothing at all, and its reason is a set but empty
    // string, which differs from the unset reason of a successful push.
    const struct
    {
        const char *script;
        GitCredentialHelper::PushAccess expected;
    } cases[] = {
        {"echo 'remote: Invalid username or token.' >&2; exit 128",
            {false, GitCredentialHelper::authenticationSentence}},
        {"echo 'To origin: 403 Forbidden'; exit 1", {false, GitCredentialHelper::authenticationSentence}},
        {"exit 1", {false, QString()}},
    };
    // The script looks for push as the first argument and calls the real git by its full path,
    // since the bare name could find the script again.
    for (const auto &c : cases) {
        // A git that fails every push the given way and runs the real git for everything else.
        overrideTool(sandbox.tools, bin, QStringLiteral("git"),
            QByteArray("if [ \"$1\" = push ]; then ") + c.script + "; fi\nexec /usr/bin/git \"$@\"\n");
        const auto access = awaitTask(GitCredentialHelper::verifyPushAccess(QStringLiteral("main"), site));
        EXPECT_EQ(access.canPush, c.expected.canPush) << c.script;
        EXPECT_EQ(access.errorReason, c.expected.errorReason) << c.script;
    }

    // A push that outlives its 10 seconds.
    auto clock = std::make_shared<ManualClock>();
    // The script creates this file once the push is running, which ties the clock's advance to a
    // push already under way.
    const QString marker = bin.filePath(QStringLiteral("push-started"));
    // exec puts sleep in the shell's place, so ending the started process ends the sleep too and
    // leaves no child behind.
    overrideTool(sandbox.tools, bin, QStringLiteral("git"),
        "if [ \"$1\" = push ]; then touch '" + marker.toUtf8() + "'; exec sleep 60; fi\nexec /usr/bin/git \"$@\"\n");
    // Has to exist before the wait below begins, because awaitTask holds this function until the
    // push check is over.
    AdvanceWhenStarted advance(*clock, marker, 10);
    const auto access
        = awaitTask(GitCredentialHelper::verifyPushAccess(QStringLiteral("main"), site, ProcessRunner(clock)));
    // Shows that the marker was seen, so the failure below is not from a push that never started.
    EXPECT_TRUE(advance.fired());
    EXPECT_FALSE(access.canPush);
    // A timeout has a sentence of its own, unlike the silent exit above, whose reason is empty.
    EXPECT_EQ(access.errorReason, std::optional(QStringLiteral("Could not test Git remote access.")));
}
