/*
 * Finds, downloads and opens the macOS package of `gh`, and starts its login either in a terminal
 * or with a token. The download first asks the REST API for the package address and falls back to
 * the redirect of the web page, then streams the package into a temporary file that takes its
 * final name only once complete. The terminal login writes a script and falls back to a bare
 * command line when no script can be made. No state is kept between calls: the network, workspace,
 * folder and process runner come in as arguments, with defaults for the empty ones. The package
 * and the script share one choice of folder, which may throw when it has to be the private one.
 */
#include "GitHubCLIInstaller.h"

#include "files/AtomicFile.h"
#include "foundation/NetworkReplies.h"
#include "foundation/SharedNetworkSession.h"
#include "foundation/VellportError.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

constexpr int kRequestTimeoutMs = 60000;

VellportError installerError(int code, const QString &message)
{
    return VellportError(GitHubCLIInstaller::errorDomain, code, message);
}

// Both ways of finding the package end in this one error, so a caller can't tell from it which
// step failed.
VellportError resolveError()
{
    return installerError(
        404, QStringLiteral("Failed to resolve GitHub CLI installer package URL from GitHub Releases."));
}

// GitHub's API refuses requests without a User-Agent, so each request here gets one. The transfer
// timeout counts time without any bytes moving, not the whole duration: a large package may take
// longer than 60 seconds as long as data keeps arriving.
QNetworkRequest request(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", "Vellport");
    request.setTransferTimeout(kRequestTimeoutMs);
    return request;
}

// The first asset that is a ".pkg" made for macOS, from a REST answer whose every read key is there.
std::optional<QUrl> packageFromRelease(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject release = document.object();
    if (!release.value(QStringLiteral("tag_name")).isString() || !release.value(QStringLiteral("assets")).isArray())
        return std::nullopt;
    QList<std::pair<QString, QUrl>> assets;
    // The whole list is read before anything is chosen, so one malformed asset rejects the answer
    // even when a good package stands before it. The caller then falls back to the web page.
    for (const QJsonValue &value : release.value(QStringLiteral("assets")).toArray()) {
        const QJsonObject asset = value.toObject();
        const QJsonValue name = asset.value(QStringLiteral("name"));
        const QJsonValue address = asset.value(QStringLiteral("browser_download_url"));
        if (!value.isObject() || !name.isString() || !address.isString())
            return std::nullopt;
        const QUrl url(address.toString(), QUrl::StrictMode);
        if (!url.isValid())
            return std::nullopt;
        assets.append({name.toString(), url});
    }
    for (const auto &[name, url] : assets) {
        // The match is case-sensitive and the first hit in GitHub's order wins.
        // "gh_2.50.0_macOS_universal.pkg" passes, while "gh_2.50.0_macOS_arm64.zip" fails on its
        // ending.
        if (name.endsWith(QLatin1String(".pkg"))
            && (name.contains(QLatin1String("macOS")) || name.contains(QLatin1String("universal"))))
            return url;
    }
    return std::nullopt;
}

// The QPointer is null when no session was given and also once the given one has been destroyed;
// both cases use the shared session.
QNetworkAccessManager *sessionOf(const GitHubCLIInstaller::Network &network)
{
    return network.session ? network.session.data() : sharedNetworkSession();
}

QString webBaseOf(const GitHubCLIInstaller::Network &network)
{
    return network.webBase.isEmpty() ? GitHubService::webBase : network.webBase;
}

QString apiBaseOf(const GitHubCLIInstaller::Network &network)
{
    return network.apiBase.isEmpty() ? GitHubService::apiBase : network.apiBase;
}

// A folder given by the caller is used as it stands, neither created nor checked here. Only an
// empty one leads to privateFolder(), which can throw.
QString folderOrPrivate(const QString &folder)
{
    return folder.isEmpty() ? GitHubCLIInstaller::privateFolder() : folder;
}

} // namespace

QStringList GitHubCLIInstaller::installationPaths()
{
    QStringList paths {QStringLiteral("/usr/local/bin/gh"), QStringLiteral("/opt/homebrew/bin/gh")};
#ifdef Q_OS_LINUX
    paths.append(QStringLiteral("/usr/bin/gh"));
#endif
    return paths;
}

bool GitHubCLIInstaller::isInstalled(const QStringList &paths)
{
    for (const QString &path : paths) {
        // QFileInfo follows symbolic links, so a link to an executable counts as installed and a
        // dangling link does not.
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return true;
    }
    return false;
}

// Built once, from the service's own address; a webBase set in a Network has no effect here.
QUrl GitHubCLIInstaller::officialReleasesURL()
{
    static const QUrl url(GitHubService::webBase + QStringLiteral("/cli/cli/releases/latest"));
    return url;
}

QCoro::Task<QUrl> GitHubCLIInstaller::resolveLatestPkgURL(Network network)
{
    QNetworkAccessManager *session = sessionOf(network);
    {
        QNetworkRequest query = request(QUrl(apiBaseOf(network) + QStringLiteral("/repos/cli/cli/releases/latest")));
        query.setRawHeader("Accept", "application/vnd.github+json");
        ReplyHandle reply(session->get(query));
        auto finished = qCoro(reply.get()).waitForFinished();
        co_await finished;
        const auto status = httpStatus(reply.get());
        // Nothing throws in this first attempt: a refused request (say a 403 for too many calls),
        // a network error or an unusable body all fall through to the web page.
        if (status && *status >= 200 && *status <= 299 && reply->error() == QNetworkReply::NoError) {
            if (const auto package = packageFromRelease(reply->readAll()))
                co_return *package;
        }
    }

    // The latest-release page redirects to the newest tag.
    ReplyHandle page(session->head(request(QUrl(webBaseOf(network) + QStringLiteral("/cli/cli/releases/latest")))));
    auto pageFinished = qCoro(page.get()).waitForFinished();
    co_await pageFinished;
    // Without a status no HTTP answer came at all. The status value itself is not tested, because
    // the final address decides below.
    if (!httpStatus(page.get()))
        throw resolveError();
    // Qt follows the redirect and url() then gives the final address, so
    // ".../releases/tag/v2.50.0" yields "v2.50.0". With no redirect the last segment is still
    // "latest", which names no version.
    const QString tag = page->url().fileName();
    if (tag.isEmpty() || tag == QLatin1String("latest"))
        throw resolveError();
    // The release path keeps the tag's "v" but the file name drops it: "v2.50.0" gives
    // ".../download/v2.50.0/gh_2.50.0_macOS_universal.pkg". The address is composed, not looked
    // up, so a package missing there shows only when it is downloaded.
    const QString version = tag.startsWith(QLatin1Char('v')) ? tag.mid(1) : tag;
    const QUrl package(webBaseOf(network) + QStringLiteral("/cli/cli/releases/download/") + tag + QStringLiteral("/gh_")
            + version + QStringLiteral("_macOS_universal.pkg"),
        QUrl::StrictMode);
    if (!package.isValid())
        throw resolveError();
    co_return package;
}

QCoro::Task<QString> GitHubCLIInstaller::downloadAndLaunchPkg(
    Network network, std::shared_ptr<InstallerWorkspace> workspace, QString folder)
{
    if (!workspace)
        workspace = InstallerWorkspace::system();
    if (!workspace->canInstallPackages()) {
        throw installerError(501,
            QStringLiteral("Install the GitHub CLI from your system's package manager (on Debian: sudo apt install "
                           "gh), then check again."));
    }
    // An error from the resolver passes through unchanged, before any folder or file is made.
    auto resolving = resolveLatestPkgURL(network);
    const QUrl address = co_await resolving;
    const QString target = QDir(folderOrPrivate(folder)).filePath(savedPackageName);

    // Qt replaces the X's with random characters. The file lies beside the target so that the
    // later rename stays within one folder, and until then it deletes itself whenever an error is
    // thrown.
    QTemporaryFile download(target + QStringLiteral(".XXXXXX"));
    if (!download.open())
        throw installerError(
            500, QStringLiteral("Could not save the GitHub CLI installer package: ") + download.errorString());
    ReplyHandle reply(sessionOf(network)->get(request(address)));
    QNetworkReply *raw = reply.get();
    // Writing each piece as it arrives keeps the package out of memory. The body of an HTTP error
    // page lands in the file too, and goes with it when the status check throws.
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, &download] { download.write(raw->readAll()); });
    auto finished = qCoro(raw).waitForFinished();
    co_await finished;
    const auto status = httpStatus(raw);
    if (!status) {
        throw VellportError(QStringLiteral("QNetworkReply"), static_cast<int>(raw->error()), raw->errorString());
    }
    // Tested before the reply's own error, since Qt also reports an error for statuses such as
    // 404; this order lets the caller see the HTTP status as the code.
    if (*status < 200 || *status > 299) {
        throw installerError(*status,
            QStringLiteral("Failed to download GitHub CLI installer package from GitHub Releases (HTTP ")
                + QString::number(*status) + QStringLiteral(")."));
    }
    // Catches a transfer that began with a good status but broke off, so a partial package never
    // gets the final name.
    if (raw->error() != QNetworkReply::NoError)
        throw VellportError(QStringLiteral("QNetworkReply"), static_cast<int>(raw->error()), raw->errorString());
    // Takes whatever is still buffered after the last readyRead. The flush then brings out write
    // errors, such as a full disk, before the rename.
    download.write(raw->readAll());
    if (!download.flush())
        throw installerError(
            500, QStringLiteral("Could not save the GitHub CLI installer package: ") + download.errorString());

    // QFile's rename does not replace an existing file, so a package from an earlier download has
    // to go first.
    QFile::remove(target);
    if (!download.rename(target))
        throw installerError(
            500, QStringLiteral("Could not save the GitHub CLI installer package: ") + download.errorString());
    // After the rename the object refers to the target, and with automatic removal still on its
    // destructor would delete the finished package.
    download.setAutoRemove(false);
    // Nothing is read back from this call: the returned path tells that the package was saved, not
    // that it was installed.
    workspace->openPackage(target);
    co_return target;
}

// Putting the two folders in front of PATH lets `gh` be found there even when the shell's own PATH
// lacks them.
QString GitHubCLIInstaller::loginCommandLine()
{
    return QStringLiteral("export PATH=\"/opt/homebrew/bin:/usr/local/bin:$PATH\"; gh auth login --web -h ")
        + GitHubService::host + QStringLiteral(" -p https");
}

// The PATH line and the `gh auth login` line repeat loginCommandLine(), so a change to one belongs
// in both. When `gh` is missing the script waits for a key before it exits, so that the message
// can be read.
QString GitHubCLIInstaller::loginScript()
{
    const QString rule = QStringLiteral("echo \"") + QString(56, QLatin1Char('=')) + QLatin1Char('"');
    const QStringList lines {
        QStringLiteral("#!/bin/bash"),
        QStringLiteral("export PATH=\"/opt/homebrew/bin:/usr/local/bin:$PATH\""),
        QStringLiteral("clear"),
        rule,
        QStringLiteral("echo \"  Vellport - Fast GitHub CLI Authentication\""),
        rule,
        QStringLiteral("echo \"\""),
        QStringLiteral("if ! command -v gh &> /dev/null; then"),
        QStringLiteral("    echo \"Error: GitHub CLI (gh) was not found in PATH.\""),
        QStringLiteral("    echo \"Please install it using the installer package in Vellport.\""),
        QStringLiteral("    read -n 1 -s -r -p \"Press any key to close...\""),
        QStringLiteral("    exit 1"),
        QStringLiteral("fi"),
        QString(),
        QStringLiteral("echo \"Authenticating via web browser...\""),
        QStringLiteral("echo \"A one-time device code will be copied to your clipboard automatically.\""),
        QStringLiteral("echo \"\""),
        QStringLiteral("gh auth login --web -h ") + GitHubService::host + QStringLiteral(" -p https"),
        QStringLiteral("echo \"\""),
        QStringLiteral("echo \"Success: Authentication completed! You can return to Vellport.\""),
    };
    return lines.join(QLatin1Char('\n'));
}

void GitHubCLIInstaller::runAuthInTerminal(std::shared_ptr<InstallerWorkspace> workspace, QString folder)
{
    if (!workspace)
        workspace = InstallerWorkspace::system();
    QString script;
    // Only the choice of the private folder can throw here; with a folder given, this path is not
    // taken.
    try {
        script = QDir(folderOrPrivate(folder)).filePath(loginScriptName);
    } catch (const VellportError &) {
        workspace->runInNewTerminalWindow(loginCommandLine());
        return;
    }
    // Clears a script left by an earlier run, so a failed write doesn't leave the old one under
    // this name.
    QFile::remove(script);
    // A script cut short must never run: only a complete one is opened.
    const bool written = AtomicFile::write(script, loginScript().toUtf8()).written
        && QFile::setPermissions(script,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::ExeOther);
    // A script that was written but couldn't be made executable counts as failed too.
    if (!written) {
        workspace->runInNewTerminalWindow(loginCommandLine());
        return;
    }
    if (!workspace->openInTerminal(script))
        workspace->openWithDefaultApplication(script);
}

QCoro::Task<void> GitHubCLIInstaller::login(QString token, ProcessRunner runner)
{
    // A pasted token often carries spaces or a line break: " abc\n" becomes "abc", and exactly one
    // line break is added again for standard input. A token of blanks alone is refused before any
    // process starts.
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty())
        throw installerError(400, QStringLiteral("Personal Access Token cannot be empty."));
    ProcessRunOptions options;
    options.timeout = 30.0;
    options.standardInput = (trimmed + QLatin1Char('\n')).toUtf8();
    const QStringList arguments {QStringLiteral("auth"), QStringLiteral("login"), QStringLiteral("--with-token")};
    auto pending = runner.run(QStringLiteral("gh"), arguments, options);
    const ProcessResult result = co_await pending;
    // The tool's exit status becomes the error code and its own words the message, with a general
    // sentence when it said nothing.
    if (result.exitCode != 0) {
        throw installerError(result.exitCode,
            result.errorOutput.isEmpty() ? QStringLiteral("Failed to authenticate with GitHub CLI.")
                                         : result.errorOutput);
    }
}

QString GitHubCLIInstaller::privateFolder()
{
#ifdef Q_OS_MACOS
    // The temporary folder is the user's own there.
    return QDir::tempPath();
#else
    // The temporary folder is shared here; the runtime folder is the user's own (Qt checks its owner and mode).
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // For a runtime folder "/run/user/1000" this gives "/run/user/1000/Vellport"; without a
    // runtime folder it lies in the home folder.
    const QString folder = QDir(runtime.isEmpty() ? QDir::homePath() : runtime).filePath(QStringLiteral("Vellport"));
    // The results of this call and the next are not looked at, because the test below judges the
    // folder as it really is, whether new or already there.
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QFileInfo info(folder);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    // The link test is needed on its own, since the other three look at what a link points to. Any
    // group or other bit is enough to fail: mode 0700 passes, 0750 throws.
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid() || (info.permissions() & others)) {
        throw makeVellportError(
            QStringLiteral("Vellport could not make a private folder at ") + folder + QLatin1Char('.'));
    }
    return folder;
#endif
}
