/*
 * Checks how the GitHub CLI installer finds an existing tool, resolves and downloads the macOS
 * package, and signs in through a terminal script or a token. The fixture's tests point the
 * installer at a loopback server whose /api and /web prefixes stand for GitHub's API and its web
 * pages, so replies must be set before a task is awaited. A recording workspace takes the place of
 * the desktop, and its list shows what was opened and in which order. The token test runs gh in a
 * sandbox instead and reads back its arguments and standard input. Failures are caught as
 * VellportError, whose code and message are compared as the user would get them.
 */
#include "HttpReplies.h"
#include "PublishingSandbox.h"
#include "publishing/GitHubCLIInstaller.h"
#include "publishing/SystemInstallerWorkspace.h"

#include <AwaitTask.h>
#include <LoopbackHttpServer.h>
#include <QDir>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>

namespace {

// Records what the installer asks of the desktop.
class RecordingWorkspace : public InstallerWorkspace
{
public:
    bool canInstallPackages() const override { return installsPackages; }
    bool openPackage(const QString &path) override
    {
        opened.append(QStringLiteral("package ") + path);
        return true;
    }
    bool openInTerminal(const QString &script) override
    {
        // Recorded before the answer is given, so an attempt that the terminal refuses still shows
        // up in the list ahead of whatever is tried next.
        opened.append(QStringLiteral("terminal ") + script);
        return terminalOpens;
    }
    bool openWithDefaultApplication(const QString &path) override
    {
        opened.append(QStringLiteral("default ") + path);
        return true;
    }
    void runInNewTerminalWindow(const QString &command) override
    {
        opened.append(QStringLiteral("command ") + command);
    }

    bool installsPackages = true;
    bool terminalOpens = true;
    // One entry for each call, in call order: a word for the way of opening, a space, then the
    // path or command. Tests compare the whole list, so an extra call fails them as much as a
    // missing one.
    QStringList opened;
};

// Builds the JSON body of a release answer. The tag is v2.40.1 whatever the assets are, which lets
// a test tell a version taken from this answer from one taken from the release page.
QByteArray release(const QList<QPair<QString, QString>> &assets)
{
    QJsonArray list;
    for (const auto &[name, url] : assets)
        list.append(QJsonObject {{QStringLiteral("name"), name}, {QStringLiteral("browser_download_url"), url}});
    return QJsonDocument(
        QJsonObject {{QStringLiteral("tag_name"), QStringLiteral("v2.40.1")}, {QStringLiteral("assets"), list}})
        .toJson();
}

class GitHubCLIInstallerTest : public ::testing::Test
{
protected:
    // The session is lent by pointer and belongs to the fixture, so a task using it has to finish
    // before the test ends; awaiting each one sees to that.
    GitHubCLIInstaller::Network network()
    {
        GitHubCLIInstaller::Network network;
        network.session = &session;
        network.webBase = server.url(QStringLiteral("/web")).toString();
        network.apiBase = server.url(QStringLiteral("/api")).toString();
        return network;
    }
    QString web(const QString &path) const { return server.url(QStringLiteral("/web") + path).toString(); }

    // Declared before the session, so it is destroyed after it and outlives the client that talks
    // to it.
    LoopbackHttpServer server;
    QNetworkAccessManager session;
};

TEST(GitHubCLIInstaller, InstalledMeansAnExecutableAtAKnownPlace)
{
    QTemporaryDir folder;
    const QString plain = folder.filePath(QStringLiteral("plain/gh"));
    const QString tool = folder.filePath(QStringLiteral("bin/gh"));
    writeFile(plain, "#!/bin/sh\n");
    writeFile(tool, "#!/bin/sh\n");
    // Only this file gets the execute bits. The other one has the same content, so the two results
    // below differ by permission and place alone.
    QFile::setPermissions(tool, QFile::permissions(tool) | QFile::ExeOwner | QFile::ExeUser);
    EXPECT_FALSE(GitHubCLIInstaller::isInstalled({folder.filePath(QStringLiteral("none/gh")), plain}));
    // The file that fails comes first, so the search has to go on past an unusable entry to reach
    // the good one.
    EXPECT_TRUE(GitHubCLIInstaller::isInstalled({plain, tool}));
    // This path exists, but it is a folder. Folders normally carry execute permission too, so
    // looking at that bit alone would take it for an installed tool.
    EXPECT_FALSE(GitHubCLIInstaller::isInstalled({folder.filePath(QStringLiteral("bin"))}));

    // Homebrew's places first, then Debian's; the search path is never consulted.
    const QStringList paths = GitHubCLIInstaller::installationPaths();
    EXPECT_EQ(paths.mid(0, 2), QStringList({"/usr/local/bin/gh", "/opt/homebrew/bin/gh"}));
#ifdef Q_OS_LINUX
    // value() gives an empty string when the list is shorter, so a missing entry fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(paths.value(2), QStringLiteral("/usr/bin/gh"));
#endif
    EXPECT_EQ(
        GitHubCLIInstaller::officialReleasesURL(), QUrl(QStringLiteral("https://github.com/cli/cli/releases/latest")));
}

TEST_F(GitHubCLIInstallerTest, PackageFromTheLatestReleaseAssets)
{
    const QString api = QStringLiteral("/api/repos/cli/cli/releases/latest");
    // Three assets that must be passed over stand before the right one: a zip, a name with .pkg in
    // the middle, and a .pkg that is not the macOS build. Taking the first asset, or the first
    // ending in .pkg, would give the wrong address. The last asset also ends in universal.pkg, so
    // taking the last such name fails too.
    server.setReply("GET", api,
        reply(200,
            release({{QStringLiteral("gh_2.40.1_macOS_amd64.zip"), QStringLiteral("https://x/zip")},
                {QStringLiteral("gh_2.40.1_linux.pkg.tar"), QStringLiteral("https://x/tar")},
                {QStringLiteral("gh_2.40.1_checksums.pkg"), QStringLiteral("https://x/other-pkg")},
                {QStringLiteral("gh_2.40.1_macOS_universal.pkg"), QStringLiteral("https://x/first")},
                {QStringLiteral("gh_universal.pkg"), QStringLiteral("https://x/second")}})));
    EXPECT_EQ(awaitTask(GitHubCLIInstaller::resolveLatestPkgURL(network())), QUrl(QStringLiteral("https://x/first")));
    // A single request means the release page is not asked when the API's answer already names a
    // package. The assertion also guards the indexing below.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("User-Agent"), QByteArray("Vellport"));
    EXPECT_EQ(server.requests()[0].header("Accept"), QByteArray("application/vnd.github+json"));
}

TEST_F(GitHubCLIInstallerTest, FallsBackToTheTagOfTheLatestReleasePage)
{
    const QString api = QStringLiteral("/api/repos/cli/cli/releases/latest");
    const QString page = QStringLiteral("/web/cli/cli/releases/latest");
    const struct
    {
        const char *what;
        LoopbackHttpServer::Reply rest;
        QString tag;
        QString version;
    } cases[] = {
        {"rate limited", reply(403, "{\"message\":\"API rate limit exceeded\"}"), QStringLiteral("v2.40.1"),
            QStringLiteral("2.40.1")},
        {"no macOS package", reply(200, release({{QStringLiteral("gh_linux.pkg"), QStringLiteral("https://x/l")}})),
            QStringLiteral("2.39.0"), QStringLiteral("2.39.0")},
        {"not a release", reply(200, "{\"tag_name\": 3}"), QStringLiteral("v1"), QStringLiteral("1")},
    };
    // The tag goes into the folder as it stands and into the file name without its leading v:
    // v2.40.1 gives download/v2.40.1/gh_2.40.1_macOS_universal.pkg, while 2.39.0 is the same in
    // both places. In that second case the API's answer carries v2.40.1, so the expected address
    // shows that the redirect decides the version.
    for (const auto &c : cases) {
        server.setReply("GET", api, c.rest);
        const QString tagPath = QStringLiteral("/web/cli/cli/releases/tag/") + c.tag;
        server.setReply("HEAD", page, reply(302, {}, {{"Location", server.url(tagPath).toEncoded()}}));
        // The redirect's target answers as well, so a client that follows the redirect ends on a
        // page that exists.
        server.setReply("HEAD", tagPath, reply(200));
        const QUrl package = awaitTask(GitHubCLIInstaller::resolveLatestPkgURL(network()));
        EXPECT_EQ(package.toString(),
            web(QStringLiteral("/cli/cli/releases/download/") + c.tag + QStringLiteral("/gh_") + c.version
                + QStringLiteral("_macOS_universal.pkg")))
            << c.what;
    }
    for (const auto &request : server.requests()) {
        if (request.method == "HEAD") {
            EXPECT_EQ(request.header("User-Agent"), QByteArray("Vellport"));
            // The API's media type belongs to API requests only; a page request may send no Accept
            // header or a different one.
            EXPECT_TRUE(
                request.header("Accept").isEmpty() || request.header("Accept") != "application/vnd.github+json");
        }
    }

    // A page that does not redirect to a tag.
    server.setReply("GET", api, reply(500));
    // With the API failing and the page answering at its own address, neither route yields a tag.
    // The error carries 404 even though the API answered 500.
    server.setReply("HEAD", page, reply(200));
    try {
        awaitTask(GitHubCLIInstaller::resolveLatestPkgURL(network()));
        // Without this line a call that throws nothing would slip past the expectations in the
        // handler and the test would pass.
        ADD_FAILURE() << "resolved without a tag";
    } catch (const VellportError &error) {
        EXPECT_EQ(error.domain(), QStringLiteral("GitHubCLIInstaller"));
        EXPECT_EQ(error.code(), 404);
        EXPECT_EQ(error.message(),
            QStringLiteral("Failed to resolve GitHub CLI installer package URL from GitHub Releases."));
    }
}

TEST_F(GitHubCLIInstallerTest, DownloadsAndOpensThePackage)
{
    QTemporaryDir folder;
    auto workspace = std::make_shared<RecordingWorkspace>();
    const QString target = folder.filePath(QStringLiteral("gh_macOS_universal.pkg"));
    // A package from an earlier download already has the target's name, so the new one has to
    // replace it. Comparing the whole content below would reveal old bytes or a cut-off body.
    writeFile(target, "older package");
    const QByteArray body(300000, 'p');
    server.setReply("GET", QStringLiteral("/api/repos/cli/cli/releases/latest"),
        reply(200,
            release(
                {{QStringLiteral("gh_macOS_universal.pkg"), server.url(QStringLiteral("/files/gh.pkg")).toString()}})));
    server.setReply("GET", QStringLiteral("/files/gh.pkg"), reply(200, body));
    EXPECT_EQ(awaitTask(GitHubCLIInstaller::downloadAndLaunchPkg(network(), workspace, folder.path())), target);
    EXPECT_EQ(readFile(target), body);
    EXPECT_EQ(workspace->opened, QStringList({QStringLiteral("package ") + target}));
    // The package is the only file in the folder, so a partial or temporary file from the download
    // must not remain.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"gh_macOS_universal.pkg"}));

    server.setReply("GET", QStringLiteral("/files/gh.pkg"), reply(404));
    try {
        awaitTask(GitHubCLIInstaller::downloadAndLaunchPkg(network(), workspace, folder.path()));
        ADD_FAILURE() << "downloaded a missing package";
    } catch (const VellportError &error) {
        EXPECT_EQ(error.code(), 404);
        EXPECT_EQ(error.message(),
            QStringLiteral("Failed to download GitHub CLI installer package from GitHub Releases (HTTP 404)."));
    }
    // Still the one entry from the first download: a failed download opens nothing, not even the
    // package that is already in the folder.
    EXPECT_EQ(workspace->opened.size(), 1);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"gh_macOS_universal.pkg"}));
}

TEST_F(GitHubCLIInstallerTest, WithoutInstallerPackagesNothingIsDownloaded)
{
    auto workspace = std::make_shared<RecordingWorkspace>();
    workspace->installsPackages = false;
    QTemporaryDir folder;
    try {
        awaitTask(GitHubCLIInstaller::downloadAndLaunchPkg(network(), workspace, folder.path()));
        ADD_FAILURE() << "downloaded an installer";
    } catch (const VellportError &error) {
        EXPECT_EQ(error.domain(), QStringLiteral("GitHubCLIInstaller"));
        EXPECT_TRUE(error.message().contains(QStringLiteral("sudo apt install gh"))) << error.message().toStdString();
    }
    // The refusal comes before any network use. No replies were set for this test, and not even
    // the release lookup may reach the server.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(workspace->opened.isEmpty());
#ifndef Q_OS_MACOS
    EXPECT_FALSE(SystemInstallerWorkspace().canInstallPackages());
#endif
}

TEST(GitHubCLIInstaller, LoginScriptInATerminal)
{
    QTemporaryDir folder;
    auto workspace = std::make_shared<RecordingWorkspace>();
    const QString script = folder.filePath(QStringLiteral("vellport_gh_login.command"));
    // The script's name is fixed, so a second login finds the file of the first and must overwrite
    // it.
    writeFile(script, "old");
    GitHubCLIInstaller::runAuthInTerminal(workspace, folder.path());
    // Compared character for character, so a change to the script's wording has to be made here
    // too. PATH is extended before the check for gh because both the check and the login look the
    // tool up through it. The text ends without a line break.
    const QString expected
        = QStringLiteral("#!/bin/bash\n"
                         "export PATH=\"/opt/homebrew/bin:/usr/local/bin:$PATH\"\n"
                         "clear\n"
                         "echo \"========================================================\"\n"
                         "echo \"  Vellport - Fast GitHub CLI Authentication\"\n"
                         "echo \"========================================================\"\n"
                         "echo \"\"\n"
                         "if ! command -v gh &> /dev/null; then\n"
                         "    echo \"Error: GitHub CLI (gh) was not found in PATH.\"\n"
                         "    echo \"Please install it using the installer package in Vellport.\"\n"
                         "    read -n 1 -s -r -p \"Press any key to close...\"\n"
                         "    exit 1\n"
                         "fi\n"
                         "\n"
                         "echo \"Authenticating via web browser...\"\n"
                         "echo \"A one-time device code will be copied to your clipboard automatically.\"\n"
                         "echo \"\"\n"
                         "gh auth login --web -h github.com -p https\n"
                         "echo \"\"\n"
                         "echo \"Success: Authentication completed! You can return to Vellport.\"");
    EXPECT_EQ(QString::fromUtf8(readFile(script)), expected);
    // The User flags describe whoever runs the test, so they are masked out. What remains must be
    // exactly 0755: all rights for the owner, read and execute for group and others.
    EXPECT_EQ(QFileInfo(script).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    EXPECT_EQ(workspace->opened, QStringList({QStringLiteral("terminal ") + script}));

    // Terminal can't open it: the default application gets it.
    workspace->opened.clear();
    workspace->terminalOpens = false;
    GitHubCLIInstaller::runAuthInTerminal(workspace, folder.path());
    EXPECT_EQ(
        workspace->opened, QStringList({QStringLiteral("terminal ") + script, QStringLiteral("default ") + script}));

    // The script can't be written: a new window runs its login command.
    workspace->opened.clear();
    // A regular file is passed where a folder is expected. No file can be created beneath it,
    // whatever the user's rights, so the write fails even for root.
    const QString blocked = folder.filePath(QStringLiteral("file"));
    writeFile(blocked, "x");
    GitHubCLIInstaller::runAuthInTerminal(workspace, blocked);
    EXPECT_EQ(workspace->opened,
        QStringList(
            {QStringLiteral("command export PATH=\"/opt/homebrew/bin:/usr/local/bin:$PATH\"; gh auth login --web -h "
                            "github.com -p https")}));
    // The command ends up inside a quoted AppleScript string, so its own quotes need a backslash:
    // echo "hi" becomes echo \"hi\". Only the text is built here; no Terminal is needed.
    EXPECT_EQ(SystemInstallerWorkspace::terminalScript(QStringLiteral("echo \"hi\"")),
        QStringLiteral("tell application \"Terminal\"\n    activate\n    do script \"echo \\\"hi\\\"\"\nend tell"));
}

TEST(GitHubCLIInstaller, TokenLoginThroughStandardInput)
{
    PublishingSandbox sandbox;
    // Returns the error so that the caller can look at several of its parts. If the login passes,
    // the failure is recorded and an empty error with code 0 is returned, which lets the test run
    // on to its end.
    const auto failure = [](const QString &token) {
        try {
            awaitTask(GitHubCLIInstaller::login(token));
        } catch (const VellportError &error) {
            return error;
        }
        ADD_FAILURE() << "login passed";
        return VellportError({}, 0, {});
    };

    // Nothing is left of this token once its white space is trimmed, so it counts as empty and is
    // refused before gh is started.
    const VellportError empty = failure(QStringLiteral(" \n\t"));
    EXPECT_EQ(empty.domain(), QStringLiteral("GitHubCLIInstaller"));
    EXPECT_EQ(empty.code(), 400);
    EXPECT_EQ(empty.message(), QStringLiteral("Personal Access Token cannot be empty."));
    EXPECT_TRUE(sandbox.tools.calls(QStringLiteral("gh")).isEmpty());

    awaitTask(GitHubCLIInstaller::login(QStringLiteral("  ghp_secret\n")));
    auto calls = sandbox.tools.calls(QStringLiteral("gh"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments, QStringList({"auth", "login", "--with-token"}));
    // The surrounding white space is gone and one line break ends the input: two spaces,
    // ghp_secret and a newline arrive as ghp_secret and a newline. The token is in none of the
    // arguments, which other processes can often read.
    EXPECT_EQ(calls[0].standardInput, QByteArray("ghp_secret\n"));

    sandbox.tools.setFailure(QStringLiteral("gh"), QStringLiteral("login-rejected"));
    const VellportError rejected = failure(QStringLiteral("ghp_bad"));
    EXPECT_EQ(rejected.code(), 1);
    // The message keeps its line breaks, the one at the end included, so it is not trimmed on the
    // way.
    EXPECT_EQ(rejected.message(),
        QStringLiteral("error validating token: HTTP 401: Bad credentials (https://api.github.com/)\nTry "
                       "authenticating with:  gh auth login\n"));

    // When gh fails without a word there is nothing to pass on, and a fixed sentence takes its
    // place so that the user does not get an empty message.
    sandbox.tools.setFailure(QStringLiteral("gh"), QStringLiteral("login-silent"));
    EXPECT_EQ(failure(QStringLiteral("ghp_bad")).message(), QStringLiteral("Failed to authenticate with GitHub CLI."));
}

TEST(GitHubCLIInstaller, PrivateFolderIsTheUsersOwn)
{
    const QString folder = GitHubCLIInstaller::privateFolder();
    const QFileInfo info(folder);
    // Nothing here creates the folder, so it has to exist by the time its path is returned.
    EXPECT_TRUE(info.isDir());
#ifndef Q_OS_MACOS
    // Any one of these six bits makes the result non-zero and fails the check, so the folder must
    // be closed to group and others alike.
    EXPECT_FALSE(info.permissions()
        & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
            | QFile::ExeOther));
    // A path such as /tmp/Vellport-x would fail where /tmp is the temporary folder, since only the
    // beginning is compared.
    EXPECT_FALSE(folder.startsWith(QDir::tempPath() + QStringLiteral("/Vellport")));
#endif
}

} // namespace
