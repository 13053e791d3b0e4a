#pragma once

// Gets the GitHub command-line tool `gh` installed and logged in: where it is installed, the newest macOS
// installer package of the tool and its download, the browser login in a terminal window, and the login with a
// personal access token. Its own failures are errors of the domain "GitHubCLIInstaller".

#include "GitHubService.h"
#include "InstallerWorkspace.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;

class GitHubCLIInstaller
{
public:
    static inline const QString errorDomain = QStringLiteral("GitHubCLIInstaller");
    static inline const QString savedPackageName = QStringLiteral("gh_macOS_universal.pkg");
    static inline const QString loginScriptName = QStringLiteral("vellport_gh_login.command");

    // Where the tool is looked for, without the search path: Homebrew's two places, and on Linux Debian's.
    static QStringList installationPaths();
    // Whether an executable file is at one of `paths`; starts no tool.
    static bool isInstalled(const QStringList &paths = installationPaths());

    // The tool's latest-release page, for a manual download.
    static QUrl officialReleasesURL();

    // Where the network operations go; empty fields: the service's addresses and the process's shared session.
    struct Network
    {
        QPointer<QNetworkAccessManager> session;
        QString webBase;
        QString apiBase;
    };

    // The address of the newest macOS installer package: from the REST answer's assets, else from the tag the
    // latest-release page redirects to. Throws code 404 when neither works.
    static QCoro::Task<QUrl> resolveLatestPkgURL(Network network = {});

    // Downloads the package into `folder` (empty: the private folder) as "gh_macOS_universal.pkg", hands it to the
    // system's installer and returns its path. On a system that doesn't install the tool from that package, throws
    // a sentence naming the package to install instead and downloads nothing.
    static QCoro::Task<QString> downloadAndLaunchPkg(
        Network network = {}, std::shared_ptr<InstallerWorkspace> workspace = nullptr, QString folder = {});

    // Writes the login script into `folder` (empty: the private folder) and opens it in a terminal window; when
    // the script can't be written, runs its login command in a new terminal window instead. Reports nothing.
    static void runAuthInTerminal(std::shared_ptr<InstallerWorkspace> workspace = nullptr, QString folder = {});

    // Logs in with a personal access token, given on standard input (never as an argument). 30-second limit.
    static QCoro::Task<void> login(QString token, ProcessRunner runner = ProcessRunner());

    // The twenty lines of the login script.
    static QString loginScript();
    // "export PATH=...; gh auth login ...": what the script runs, as one command line.
    static QString loginCommandLine();

    // A folder only this user can read, for the downloaded package and the login script: the temporary folder on
    // macOS (private to the user there), elsewhere a "Vellport" folder in the user's runtime folder, made with
    // mode 0700. Throws when it can't be made private.
    static QString privateFolder();
};
