/*
 * Picks the website folder of a release, derives the public address its downloads get, and
 * prepares the local feed there. The folder comes first, and from it and the profile downloadBase
 * works out the address. Two paths share these steps: releaseFeed only reports the address and
 * what refuses it, while resolve goes on to buildDeliveryConfig, which may write to disk. When a
 * release is written into a copy, the copy's files are read but the remote is asked of the user's
 * own folder, so both paths must be given the same copy to agree on the address.
 */
#include "SparkleAutoResolver.h"

#include "foundation/VellportError.h"
#include "profiles/ProjectPaths.h"
#include "updates/ReleaseFeedValidator.h"
#include "updates/UpdateTemplates.h"
#include "updates/WebsiteFeedPaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString withTrailingSlash(const QString &text)
{
    return text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/');
}

// A folder counts as a website repository when it is a git repository or already has a page.
bool looksLikeWebsite(const QString &folder)
{
    // ".git" only has to exist, since in a linked worktree or a submodule it is a file and not a
    // folder, but "index.html" must be a file.
    return QFileInfo(folder).isDir()
        && (itemExists(QDir(folder).filePath(QStringLiteral(".git")))
            || QFileInfo(QDir(folder).filePath(QStringLiteral("index.html"))).isFile());
}

} // namespace

SparkleAutoResolver::SparkleAutoResolver(ProcessRunner runner, QString homeDirectory)
    : runner(std::move(runner))
    , m_homeDirectory(homeDirectory.isEmpty() ? QDir::homePath() : std::move(homeDirectory))
{
}

std::optional<QString> SparkleAutoResolver::candidateRepository(const ProjectProfile &profile) const
{
    // An empty path would make QDir stand for the process's current folder, and a "website" folder
    // there would be taken for the app's.
    if (profile.outputDirectory.isEmpty())
        return std::nullopt;
    const QDir output(expandTildeInPath(profile.outputDirectory, m_homeDirectory));
    // The first match wins, so "website" hides the app's own folder when both exist. The name is
    // only lower-cased: "My App" is looked for as "my app-website", its space kept.
    for (const QString &name : {QStringLiteral("website"), profile.appName.toLower() + QStringLiteral("-website")}) {
        const QString candidate = output.filePath(name);
        if (looksLikeWebsite(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> SparkleAutoResolver::repositoryFolder(const ProjectProfile &profile) const
{
    if (profile.webDeploy.publishingSkipped)
        return std::nullopt;
    const QString configured = profile.webDeploy.websiteRepoPath;
    if (!configured.isEmpty()) {
        const QString folder = expandTildeInPath(configured, m_homeDirectory);
        // Existence is enough for a folder the user has set: looksLikeWebsite is asked only of the
        // guessed ones. A path that is gone falls through to them, which resolve logs as
        // "Auto-healed".
        if (QFileInfo::exists(folder))
            return folder;
    }
    return candidateRepository(profile);
}

// The parameters are taken by value because the coroutine's frame must own them: references could
// outlive a caller's temporaries before the task is awaited.
QCoro::Task<std::optional<ResolvedDeliveryConfig>> SparkleAutoResolver::resolve(
    ProjectProfile profile, UpdateLog log, std::optional<PublishingCopy> copy) const
{
    if (profile.webDeploy.publishingSkipped) {
        sendLog(log,
            QStringLiteral("Info: Website publishing is skipped for this release. Skipping Sparkle signing & web "
                           "deploy steps."));
        co_return std::nullopt;
    }
    const QString configured = profile.webDeploy.websiteRepoPath;
    const QString configuredFolder = configured.isEmpty() ? QString() : expandTildeInPath(configured, m_homeDirectory);
    // With a copy the choice is already made, and searching again could name another folder than
    // the one the copy was made from.
    const std::optional<QString> folder = copy ? std::optional(copy->folder) : repositoryFolder(profile);
    if (folder) {
        // Both paths are cleaned before they are compared, so a configured "/work/site/" still
        // matches "/work/site". If "/work/site" is gone and "/out/website" is found instead, the
        // last branch logs the move.
        if (configured.isEmpty())
            sendLog(log, QStringLiteral("Success: Detected website repo in Vellport directory: ") + *folder);
        else if (QDir::cleanPath(*folder) == QDir::cleanPath(configuredFolder))
            sendLog(log, QStringLiteral("Success: Using configured website repo: ") + *folder);
        else
            sendLog(log,
                QStringLiteral("Success: Auto-healed website repo location inside Vellport directory: ") + *folder);
        if (!copy)
            co_return buildDeliveryConfig(*folder, profile, profile.appName, log);
        // The folder itself is left as it is: the release is written into the copy of its publishing branch.
        sendLog(log,
            QStringLiteral("Info: Release files are written into a temporary copy of its publishing branch: ")
                + copy->copy);
        // The copy receives the files, and the user's folder goes along only as the place to read
        // the origin remote from.
        co_return buildDeliveryConfig(copy->copy, profile, profile.appName, log, copy->folder);
    }
    if (configured.isEmpty()) {
        sendLog(log,
            QStringLiteral("Info: No website repository configured. Skipping Sparkle signing & web deploy steps."));
    } else {
        sendLog(log,
            QStringLiteral("Warning: Configured website repo path does not exist: ") + configuredFolder
                + QStringLiteral(". Skipping Sparkle & web deploy steps."));
    }
    co_return std::nullopt;
}

// The sources are tried from the most explicit to the weakest, and the first that answers wins:
// the site setting, the download pattern, the repository's files and remote, then GitHub Pages.
// Settings still on the placeholder domain count as unset, so they can't hide a site the
// repository reveals.
SparkleAutoResolver::DownloadBase SparkleAutoResolver::downloadBase(
    const QString &repositoryFolder, const ProjectProfile &profile, const QString &originFolder)
{
    const QString remoteFolder = originFolder.isEmpty() ? repositoryFolder : originFolder;
    const QString downloadsPart = websiteDownloadsPath(profile.webDeploy) + QLatin1Char('/');
    const QString site = profile.webDeploy.siteURL.trimmed();
    const QString pattern = profile.sparkle.downloadURLPattern;
    DownloadBase found;
    if (!site.isEmpty() && !isPlaceholderAddress(site)) {
        found.base = withTrailingSlash(site) + downloadsPart;
        found.line = QStringLiteral("Success: Derived download base URL from hosting site URL: ") + found.base;
    } else if (!pattern.isEmpty() && !isPlaceholderAddress(pattern)) {
        // The pattern already names its folder, so the downloads path is not added: one ending in
        // "/files/{dmg}" gives a base ending in "/files/".
        found.base
            = withTrailingSlash(QString(pattern).remove(QStringLiteral("{dmg}")).remove(QStringLiteral("{app}")));
    } else if (const auto detected = detectSiteURL(repositoryFolder, remoteFolder)) {
        found.base = withTrailingSlash(*detected) + downloadsPart;
        found.line = QStringLiteral("Success: Auto-detected download base URL from website repository (") + *detected
            + QStringLiteral("): ") + found.base;
    } else if (const auto pages = gitHubPagesURLForFolder(remoteFolder)) {
        found.base = *pages + downloadsPart;
        found.line = QStringLiteral("Success: Derived download base URL from website git remote: ") + found.base;
    } else {
        // The base is never left empty, but releaseFeed refuses an address on this domain.
        found.base = QStringLiteral("https://") + kPlaceholderDomain + QStringLiteral("/downloads/");
    }
    // Strict parsing rejects a raw space, which the tolerant mode would quietly escape. The host
    // is checked as well because a text such as "/appcast.xml" is a valid relative address.
    const QUrl feed(found.base + QStringLiteral("appcast.xml"), QUrl::StrictMode);
    if (feed.isValid() && !feed.host().isEmpty())
        found.publicAppcastURL = feed;
    return found;
}

ReleaseFeed SparkleAutoResolver::releaseFeed(
    const ProjectProfile &profile, const std::optional<PublishingCopy> &copy) const
{
    ReleaseFeed feed;
    feed.isConfigured = !profile.sparkle.appcastPath.isEmpty();
    feed.websiteFolder = copy ? std::optional(copy->folder) : repositoryFolder(profile);
    // Without a folder nothing is published, so the result has neither an address nor a refusal.
    if (!feed.websiteFolder)
        return feed;
    feed.address = copy ? downloadBase(copy->copy, profile, copy->folder).publicAppcastURL
                        : downloadBase(*feed.websiteFolder, profile).publicAppcastURL;
    // The first refusal ends the checks, so their order decides which sentence the user sees.
    const auto refuse = [&feed](ReleaseFeed::Refusal refusal, const QString &sentence) {
        feed.refusal = refusal;
        feed.refusalSentence = sentence;
        return feed;
    };
    // The address the app carries first: installed copies ask it.
    if (feed.isConfigured) {
        if (const std::optional<QString> refusal = ReleaseFeedValidator::placeholderFeedRefusal(profile))
            return refuse(ReleaseFeed::Refusal::placeholderAddress, *refusal);
    }
    // This must come before the address is dereferenced below.
    if (!feed.address)
        return refuse(ReleaseFeed::Refusal::noPublicAddress, noPublicAppcastSentence);
    const QString address = feed.address->toString(QUrl::FullyEncoded);
    if (const std::optional<QString> refusal = ReleaseFeedValidator::placeholderAddressRefusal(address))
        return refuse(ReleaseFeed::Refusal::placeholderAddress, *refusal);
    // The address as it is written, escapes kept: a site path with "%20" is the same address as the app's.
    if (feed.isConfigured && appFeedAddress(profile) != address)
        return refuse(
            ReleaseFeed::Refusal::differsFromApp, appFeedAddressDiffersSentence(appFeedAddress(profile), address));
    return feed;
}

QString SparkleAutoResolver::appFeedAddress(const ProjectProfile &profile)
{
    return QString(profile.sparkle.downloadURLPattern).replace(QLatin1String("{dmg}"), QLatin1String("appcast.xml"));
}

QString SparkleAutoResolver::appFeedAddressDiffersSentence(const QString &appAddress, const QString &feedAddress)
{
    return QStringLiteral("The Sparkle feed URL embedded in this app (") + appAddress
        + QStringLiteral(") does not match the appcast Vellport will deploy (") + feedAddress
        + QStringLiteral("). Sync the website URL with the Sparkle URL pattern before releasing.");
}

std::optional<QUrl> SparkleAutoResolver::publicAppcastURL(
    const QString &repositoryFolder, const ProjectProfile &profile)
{
    return downloadBase(repositoryFolder, profile).publicAppcastURL;
}

std::optional<ResolvedDeliveryConfig> SparkleAutoResolver::buildDeliveryConfig(const QString &repositoryFolder,
    const ProjectProfile &profile, const QString &appName, const UpdateLog &log, const QString &originFolder) const
{
    // The local feed lies in the downloads folder that the deployer publishes and the validator reads back.
    // Both are checked before anything is made: a link or a setting that leads out of the repository would put
    // the stub, and later the release's item, into a file that is never published.
    // The public address names the downloads folder only when the setting reads the same in it.
    requirePublishableDownloadsPath(profile.webDeploy);
    const QString downloads = websiteWritePath(repositoryFolder, websiteDownloadsPath(profile.webDeploy));
    const QString feed = websiteWritePath(repositoryFolder, websiteAppcastPath(profile.webDeploy));
    // Nor is anything made for a configuration that gives no public address: nothing would publish it.
    const DownloadBase base = downloadBase(repositoryFolder, profile, originFolder);
    if (!base.publicAppcastURL) {
        // The source is logged before the warning, so the log shows which setting or trace gave
        // the unusable address.
        if (!base.line.isEmpty())
            sendLog(log, base.line);
        sendLog(log, QStringLiteral("Warning: ") + noPublicAppcastSentence);
        return std::nullopt;
    }
    // The folder must exist before the stub is written into it; mkpath makes missing parents too.
    if (!QFileInfo::exists(downloads))
        QDir().mkpath(downloads);
    // A feed already there is kept, since it may hold the items of earlier releases.
    if (!itemExists(feed)) {
        try {
            writeTextFileAtomically(feed, UpdateTemplates::feedStub(appName));
            sendLog(log, QStringLiteral("Success: Created appcast.xml stub at ") + feed);
        } catch (const VellportError &) {
            // The feed stage finds the file missing and says so.
        }
    }
    if (!base.line.isEmpty())
        sendLog(log, base.line);

    ResolvedDeliveryConfig config;
    config.websiteRepoURL = repositoryFolder;
    config.appcastURL = feed;
    config.publicAppcastURL = *base.publicAppcastURL;
    config.downloadBaseURL = base.base;
    // "{dmg}" and, below, "{app}" stay in the text as placeholders, to be filled in with the
    // release's names.
    config.downloadURLPattern = base.base + QStringLiteral("{dmg}");
    config.releaseNotesURLPattern = base.base + QStringLiteral("{app}.md");
    return config;
}
