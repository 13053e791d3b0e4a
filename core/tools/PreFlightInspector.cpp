/*
 * Builds the readiness checklist by running tools one after another, reading a few files and
 * turning each outcome into an item. tryRun makes an exception into an empty result, so the item
 * functions, which are plain functions outside the coroutine, decide what a tool that never ran
 * means. Items keep the order in which inspect appends them. The website part comes last and ends
 * early when there is no website, its folder is gone or it has no origin remote.
 */
#include "PreFlightInspector.h"

#include "GitInvocation.h"
#include "ProjectFinder.h"
#include "TextLines.h"
#include "foundation/Utf8Text.h"
#include "foundation/VellportError.h"
#include "profiles/ProjectPaths.h"
#include "tools/GitCredentialHelper.h"
#include "updates/WebsiteFeedPaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The items are made outside the coroutine: g++ 12 mishandles braced temporaries inside one.

// A command line as one list: the tool's name, then its arguments.
template<typename... Words>
QStringList commandLine(const Words &...words)
{
    // Each word becomes one list entry and no shell splits it: commandLine("git", "remote") gives
    // a list of two.
    return QStringList {QString::fromUtf8(words)...};
}

// The tool's result, or nothing when it could not be run (launch failure, time-out).
QCoro::Task<std::optional<ProcessResult>> tryRun(
    const ProcessRunner &runner, QStringList command, ProcessRunOptions options = ProcessRunOptions())
{
    try {
        // Splits the tool from its arguments. The list is this coroutine's own copy, so the
        // caller's stays whole; it must not be empty, as takeFirst needs an entry.
        const QString tool = command.takeFirst();
        auto pending = runner.run(tool, command, options);
        co_return co_await pending;
    } catch (...) {
        co_return std::nullopt;
    }
}

// A link whose target is gone counts as nothing there: a website folder moved away is missing.
bool existsFollowingLinks(const QString &path)
{
    return QFileInfo::exists(path);
}

// Tries the cases from best to worst: a working xcodebuild, then a developer folder set to the
// Command Line Tools, then a selected Xcode whose xcodebuild fails, then nothing installed. The
// title changes with the case, but the id stays "clt".
PreFlightCheckItem xcodeItem(const std::optional<ProcessResult> &select, const std::optional<ProcessResult> &xcodebuild)
{
    const QString developerPath = select ? select->output.trimmed() : QString();
    if (xcodebuild && xcodebuild->exitCode == 0) {
        const QStringList lines = TextLines::nonEmptyLines(xcodebuild->output);
        // xcodebuild prints its version on the first line and the build on the second, so only the
        // first is shown. Empty output with exit code 0 still passes, as "Ready active".
        const QString first = lines.isEmpty() ? QStringLiteral("Ready") : lines.first().trimmed();
        return {QStringLiteral("clt"), QStringLiteral("Xcode Environment"), first + QStringLiteral(" active"), true, false, QString()};
    }
    // Either source is enough: the folder xcode-select printed, or the error xcodebuild gives when
    // that folder is not a full Xcode. This must come before the next case, which would otherwise
    // take a Command Line Tools folder for an Xcode that needs its license accepted.
    if (developerPath.contains(QLatin1String("CommandLineTools"))
        || (xcodebuild && xcodebuild->errorOutput.contains(QLatin1String("CommandLineTools")))) {
        return {QStringLiteral("clt"), QStringLiteral("Xcode Developer Directory"),
            QStringLiteral("Active directory is set to Command Line Tools instead of Xcode.app"), false, false,
            QStringLiteral("Run 'sudo xcode-select -s /Applications/Xcode.app/Contents/Developer' in Terminal or select "
                           "Xcode in Xcode ➔ Settings ➔ Locations.")};
    }
    // A developer folder is set, yet xcodebuild failed. When it could not even be run there is no
    // error text to quote, so "Unknown error" stands in.
    if (select && select->exitCode == 0) {
        return {QStringLiteral("clt"), QStringLiteral("Xcode (xcodebuild)"),
            QStringLiteral("xcodebuild failed: ") + (xcodebuild ? xcodebuild->errorOutput.trimmed() : QStringLiteral("Unknown error")),
            false, false,
            QStringLiteral("Open Xcode once to accept the license agreement or select Xcode in Settings ➔ Locations.")};
    }
    return {QStringLiteral("clt"), QStringLiteral("Xcode Command Line Tools"), QStringLiteral("Xcode command line tools not found"),
        false, false, QStringLiteral("Run 'xcode-select --install' in Terminal or install Command Line Tools from Xcode.")};
}

// Judges by the printed identities alone. A run that gave no result reads as empty text and so
// fails the item, which is a required one.
PreFlightCheckItem certificateItem(const std::optional<ProcessResult> &identities)
{
    const QString identityText = identities ? identities->output : QString();
    const bool hasCertificate = identityText.contains(QLatin1String("Developer ID Application"))
        || identityText.contains(QLatin1String("Apple Development"));
    return {QStringLiteral("cert"), QStringLiteral("Apple Developer Certificate"),
        hasCertificate ? QStringLiteral("Found code signing certificate in Keychain") : QStringLiteral("No Developer ID certificate found"),
        hasCertificate, false,
        QStringLiteral("In Xcode ➔ Settings ➔ Accounts ➔ Manage Certificates ➔ click '+' and add 'Developer ID Application'.")};
}

PreFlightCheckItem notaryItem(const std::optional<ProcessResult> &history)
{
    // An empty result must be ruled out before its exit code is read; it counts as no credentials.
    // The item is optional, so a failure here does not block readiness.
    const bool hasNotary = history && history->exitCode == 0;
    return {QStringLiteral("notary"), QStringLiteral("Apple Notarization Credentials"),
        hasNotary ? QStringLiteral("Found valid 'JM_DBOFBHGY' in macOS Keychain")
                  : QStringLiteral("Notary credentials not stored in Keychain or invalid"),
        hasNotary, true,
        QStringLiteral("Store your App-Specific Password using the in-app setup button or run 'xcrun notarytool store-credentials'.")};
}

// Only the key file's presence counts, not its content.
PreFlightCheckItem keyItem(const QString &homeDirectory)
{
    // The tilde stands for the inspector's own home folder setting, which need not be that of the
    // user running the app.
    const bool hasKey = existsFollowingLinks(expandTildeInPath(QStringLiteral("~/.sparkle/ed25519_priv"), homeDirectory));
    return {QStringLiteral("sparkle_keys"), QStringLiteral("Sparkle Ed25519 Keys"),
        hasKey ? QStringLiteral("Found private key at ~/.sparkle/ed25519_priv") : QStringLiteral("No Ed25519 keypair found on this Mac"),
        hasKey, true, QStringLiteral("Click '⚡ 1-Click Auto-Setup' in Vellport to generate cryptographic keys automatically.")};
}

// The Hardened Runtime and update-feed items of the project at `projectURL`.
QList<PreFlightCheckItem> projectItems(const QString &projectURL)
{
    // Removes a trailing slash, which the parent lookup below depends on: for "/w/App.xcodeproj/"
    // QFileInfo would give the bundle itself as the parent, and for "/w/App.xcodeproj" it gives
    // "/w".
    const QString project = QDir::cleanPath(projectURL);
    // A project file that cannot be read counts as empty text, so the three tests below answer no
    // and the items fail instead of the inspection.
    const QString text = readUtf8File(QDir(project).filePath(QStringLiteral("project.pbxproj"))).value_or(QString());
    const bool hardened = text.contains(QLatin1String("ENABLE_HARDENED_RUNTIME = YES;"));
    const bool projectKeys = text.contains(QLatin1String("SUFeedURL")) && text.contains(QLatin1String("SUPublicEDKey"));
    const bool wired = text.contains(QLatin1String("INFOPLIST_FILE = "));
    bool plistWithKeys = false;
    // Searches from the folder that holds the project. Both keys must be in the same plist, and
    // the first one that has them ends the search.
    for (const QString &plist : ProjectFinder::findInfoPlists(QFileInfo(project).absolutePath())) {
        const std::optional<QString> plistText = readUtf8File(plist);
        if (!plistText)
            continue;
        if (plistText->contains(QLatin1String("SUFeedURL")) && plistText->contains(QLatin1String("SUPublicEDKey"))) {
            plistWithKeys = true;
            break;
        }
    }

    QList<PreFlightCheckItem> items;
    items.append({QStringLiteral("hardened"), QStringLiteral("Hardened Runtime in Xcode"),
        hardened ? QStringLiteral("Enabled in Xcode project settings") : QStringLiteral("Hardened Runtime not detected in project.pbxproj"),
        hardened, false,
        QStringLiteral("In Xcode ➔ Target ➔ Signing & Capabilities ➔ click '+ Capability' and add 'Hardened Runtime'.")});
    const QString configured = QStringLiteral("SUFeedURL & SUPublicEDKey configured and wired");
    PreFlightCheckItem sparkle {QStringLiteral("sparkle_xcode"), QStringLiteral("Sparkle Configuration in Xcode"), {}, false, true,
        QStringLiteral("Click '⚡ 1-Click Auto-Setup' in Vellport to wire INFOPLIST_FILE and SUFeedURL automatically.")};
    // Keys in a plist need a link from the project: either INFOPLIST_FILE is set or the project
    // text names both keys itself. With no such plist, INFOPLIST_FILE alone proves nothing, so
    // only keys in the project text pass.
    if (plistWithKeys) {
        sparkle.isPassed = projectKeys || wired;
        sparkle.description = sparkle.isPassed
            ? configured
            : QStringLiteral("Info.plist has keys, but INFOPLIST_FILE is not wired in project.pbxproj");
    } else {
        sparkle.isPassed = projectKeys;
        sparkle.description = projectKeys ? configured : QStringLiteral("Sparkle Info.plist keys not detected in Xcode project");
    }
    items.append(sparkle);
    return items;
}

// Unlike the other website items this one is required: a configured folder that is gone blocks
// readiness, while a missing feed or a failed remote check does not.
PreFlightCheckItem websiteMissingItem(const QString &website)
{
    return {QStringLiteral("website_repo_missing"), QStringLiteral("Website Repository Missing"),
        QStringLiteral("Configured website directory was not found at ") + website + QStringLiteral(". It may have been moved or deleted."),
        false, false, QStringLiteral("Relocate or re-configure the website repository in Distribution settings.")};
}

// The feed where the deployer writes it: below the profile's downloads folder. A setting that leads out of the
// repository (absolute, or climbing with "..") or into its ".git" folder has no feed the release could use.
bool feedSettingStaysInside(const QString &relative)
{
    // The rule for paths lives in requireRepositoryRelativePath, which reports a bad one by
    // throwing; here that throw becomes a plain no.
    try {
        requireRepositoryRelativePath(relative);
        return true;
    } catch (const VellportError &) {
        return false;
    }
}

PreFlightCheckItem feedItem(const QString &website, const WebDeployConfig &deployment)
{
    const QString feed = websiteAppcastPath(deployment);
    // The setting is tested first, so a feed such as "../other/appcast.xml" is never looked up on
    // disk and counts as missing even if that file exists.
    const bool hasFeed = feedSettingStaysInside(feed) && existsFollowingLinks(QDir(website).filePath(feed));
    return {QStringLiteral("website_appcast"), QStringLiteral("Website Sparkle Feed (appcast.xml)"),
        hasFeed ? QStringLiteral("Found ") + feed
                : QStringLiteral("Missing ") + feed + QStringLiteral(" in website repo"),
        hasFeed, true,
        QStringLiteral("Click '⚡ 1-Click Auto-Setup' to generate the downloads directory and appcast feed.")};
}

// `listed`: the bounded "ls-remote", or nothing when it could not start or timed out.
PreFlightCheckItem remoteItem(const std::optional<ProcessResult> &listed)
{
    // Authentication errors are looked for before the exit code, so they get their own advice.
    // With no result the text is empty, which leads to the "Could not connect" case at the end.
    const QString errorText = listed ? listed->errorOutput.trimmed() : QString();
    PreFlightCheckItem access {QStringLiteral("website_git_credentials"), QStringLiteral("Website Git Remote Access"), {}, false, true,
        QStringLiteral("Run 'gh auth setup-git' or 'gh auth login' in Terminal to authorize Git pushes.")};
    const QString host = GitCredentialHelper::quotedHost(errorText);
    // The host must be known to be named: a refusal whose text quotes no host goes on to the next
    // case and gets the GitHub wording.
    if (GitCredentialHelper::isAuthenticationFailure(errorText) && !host.isEmpty()
        && !GitCredentialHelper::isGitHubHost(host)) {
        // gh's advice is GitHub's: another host is named, with what fits any host.
        access.description = QStringLiteral("Authentication failed for remote 'origin' at ") + host + QLatin1Char('.');
        access.remediationGuide = QStringLiteral("Set up a credential helper or an access token for ") + host
            + QStringLiteral(" that can push.");
    } else if (GitCredentialHelper::isAuthenticationFailure(errorText)) {
        access.description
            = QStringLiteral("GitHub authentication failed for remote 'origin'. Password authentication is disabled by GitHub.");
    } else if (listed && listed->exitCode == 0) {
        access.isPassed = true;
        access.description = QStringLiteral("Git remote 'origin' verified");
    } else {
        access.description = QStringLiteral("Could not connect to git remote 'origin'");
    }
    return access;
}

ProcessRunOptions runInFolder(const QString &folder)
{
    ProcessRunOptions options;
    options.currentDirectory = folder;
    return options;
}

// Git may ask for credentials: prompts are off and the run is bounded.
ProcessRunOptions remoteCheckIn(const QString &folder)
{
    ProcessRunOptions options = GitInvocation::options(folder);
    // When this limit is reached tryRun gives no result, which remoteItem reports as a remote it
    // could not connect to.
    options.timeout = PreFlightInspector::remoteCheckTimeout;
    return options;
}

} // namespace

// The home folder is tested for being empty before it is moved from; the condition of ?: is
// evaluated first, so that order is certain.
PreFlightInspector::PreFlightInspector(ProcessRunner runner, QString homeDirectory)
    : runner(std::move(runner))
    , m_homeDirectory(homeDirectory.isEmpty() ? QDir::homePath() : std::move(homeDirectory))
{
}

// Reads the runner and the home folder from the inspector after it has been suspended, so the
// inspector must outlive the returned task. The number of items varies: 4 without a project or
// website, 6 with a project, and 8 when a website with an origin remote is added.
QCoro::Task<PreFlightReport> PreFlightInspector::inspect(
    std::optional<QString> projectURL, std::optional<QString> websiteRepoURL, QString downloadsRelativePath) const
{
    PreFlightReport report;

    // The command, the task and the result each get a name, here and in the checks below, so that
    // no temporary sits inside a co_await expression; a new check should keep this shape.
    const QStringList selectCommand = commandLine("xcode-select", "-p");
    auto pendingSelect = tryRun(runner, selectCommand);
    const std::optional<ProcessResult> select = co_await pendingSelect;
    const QStringList versionCommand = commandLine("xcodebuild", "-version");
    auto pendingVersion = tryRun(runner, versionCommand);
    const std::optional<ProcessResult> xcodebuild = co_await pendingVersion;
    report.items.append(xcodeItem(select, xcodebuild));

    const QStringList identityCommand = commandLine("security", "find-identity", "-v", "-p", "codesigning");
    auto pendingIdentities = tryRun(runner, identityCommand);
    const std::optional<ProcessResult> identities = co_await pendingIdentities;
    report.items.append(certificateItem(identities));

    // Always the default keychain profile, whatever the profiles configure.
    const QStringList historyCommand = commandLine("xcrun", "notarytool", "history", "--keychain-profile", "JM_DBOFBHGY");
    auto pendingHistory = tryRun(runner, historyCommand);
    const std::optional<ProcessResult> history = co_await pendingHistory;
    report.items.append(notaryItem(history));

    report.items.append(keyItem(m_homeDirectory));

    // Without a project its two items are left out, not failed, so they do not count against
    // readiness.
    if (projectURL)
        report.items.append(projectItems(*projectURL));

    if (!websiteRepoURL)
        co_return report;
    const QString website = QDir::cleanPath(*websiteRepoURL);
    // Stops before any git command is started in a folder that does not exist; the feed and remote
    // items are then left out, since this one failure explains both.
    if (!existsFollowingLinks(website)) {
        report.items.append(websiteMissingItem(website));
        co_return report;
    }
    // Only the downloads folder is set, because the feed path is worked out from this
    // configuration; the other fields keep their defaults.
    WebDeployConfig deployment;
    deployment.downloadsRelativePath = downloadsRelativePath;
    report.items.append(feedItem(website, deployment));

    const ProcessRunOptions inWebsite = runInFolder(website);
    // Lists the remotes from the repository's own configuration, without network access, so it
    // needs neither the time limit nor the prompt setting used below.
    const QStringList remoteCommand = commandLine("git", "remote");
    auto pendingRemotes = tryRun(runner, remoteCommand, inWebsite);
    const std::optional<ProcessResult> remotes = co_await pendingRemotes;
    // A repository with no origin has no remote to check, so the item is left out instead of
    // failing.
    if (!remotes || !remotes->output.contains(QLatin1String("origin")))
        co_return report;
    const ProcessRunOptions remoteCheck = remoteCheckIn(website);
    // Asks the server for its refs and changes nothing in the repository. With --exit-code git
    // ends with 2 when the remote lists no refs, so an empty origin does not pass.
    const QStringList listCommand = commandLine("git", "ls-remote", "--exit-code", "origin");
    auto pendingListing = tryRun(runner, listCommand, remoteCheck);
    const std::optional<ProcessResult> listed = co_await pendingListing;
    report.items.append(remoteItem(listed));
    co_return report;
}
