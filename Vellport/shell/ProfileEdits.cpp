/*
 * Works out the values a project profile gets when an app is added, a website folder is chosen or
 * a website repository is created, along with a few defaults for the forms. The functions that
 * edit a profile take it by value and return the changed copy, so nothing is stored here and a
 * caller must keep the result. newAppFacts supplies what withNewAppSettings writes, and
 * hostingProviderOfFolder supplies the provider for withChosenWebsiteFolder. Values the user may
 * have set are mostly replaced only when they are empty, placeholders or tied to the previous
 * website.
 */
#include "ProfileEdits.h"

#include "SigningViewModel.h"
#include "WebsiteFolderEdits.h"
#include "profiles/ProjectPaths.h"
#include "tools/VersionNumbers.h"
#include "updates/SparkleAutoResolver.h"
#include "updates/WebsiteFeedPaths.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

namespace ProfileEdits {

namespace {

QString joinPath(const QString &folder, const QString &relative)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + relative : folder + QLatin1Char('/') + relative;
}

// An empty pattern and a placeholder both count as not yet set, so a detected address may replace
// them.
bool needsPattern(const QString &pattern)
{
    return pattern.isEmpty() || isPlaceholderAddress(pattern);
}

} // namespace

QString placeholderBundleIdentifier(const QString &appName)
{
    // "My App" gives the prefix followed by "myapp"; only spaces are removed, other characters
    // stay.
    return kPlaceholderBundleIdentifierPrefix + appName.toLower().remove(QLatin1Char(' '));
}

NewAppFacts newAppFacts(const std::optional<XcodeProjectInfo> &info, const QString &projectPath)
{
    NewAppFacts facts;
    if (!info) {
        // cleanPath takes off a trailing slash, which would otherwise leave the file name empty.
        // Only the last extension is cut: "/work/My.App.xcodeproj/" gives "My.App".
        facts.appName = QFileInfo(QDir::cleanPath(projectPath)).completeBaseName();
        facts.bundleIdentifier = placeholderBundleIdentifier(facts.appName);
        return facts;
    }
    facts.appName = info->name;
    facts.bundleIdentifier
        = info->bundleIdentifier ? *info->bundleIdentifier : placeholderBundleIdentifier(facts.appName);
    // The default scheme comes first, then the first one listed; with neither, the scheme stays
    // unset and the profile keeps its own.
    if (info->defaultScheme)
        facts.scheme = info->defaultScheme;
    else if (!info->schemes.isEmpty())
        facts.scheme = info->schemes.first();
    facts.developerTeamID = info->developmentTeam;
    return facts;
}

ProjectProfile withNewAppSettings(ProjectProfile profile, const NewAppFacts &facts, const QString &projectPath,
    const QList<SigningCertificate> &developerIDCerts, const QList<SigningCertificate> &otherSigningCerts)
{
    profile.bundleIdentifier = facts.bundleIdentifier;
    profile.sourceProjectPath = projectPath;
    if (facts.scheme)
        profile.selectedScheme = facts.scheme;
    if (facts.developerTeamID && !facts.developerTeamID->isEmpty())
        profile.notarization.developerTeamID = *facts.developerTeamID;

    // The first Developer ID certificate wins over all others and turns notarization on; another
    // certificate still signs, but with notarization off. With no certificate at all, these
    // settings stay as they were.
    const SigningCertificate *certificate = nullptr;
    if (!developerIDCerts.isEmpty()) {
        certificate = &developerIDCerts.first();
        profile.notarization.enabled = true;
        profile.notarization.keychainProfileName = kDefaultKeychainProfileName;
    } else if (!otherSigningCerts.isEmpty()) {
        certificate = &otherSigningCerts.first();
        profile.notarization.enabled = false;
    }
    if (certificate) {
        profile.notarization.signingIdentity = certificate->name;
        // The project's team, or one already in the profile, goes before the team read from the
        // certificate's name.
        if (profile.notarization.developerTeamID.isEmpty())
            profile.notarization.developerTeamID = SigningViewModel::extractTeamID(certificate->name);
    }
    return profile;
}

// The first match decides, so a folder holding both vercel.json and netlify.toml counts as Vercel.
std::optional<WebHostingProvider> hostingProviderOfFolder(const QString &folder)
{
    const QDir dir(folder);
    const auto has = [&dir](const char *name) { return QFileInfo::exists(dir.filePath(QString::fromLatin1(name))); };
    if (has("wrangler.toml") || has("wrangler.json") || has("_routes.json"))
        return WebHostingProvider::cloudflarePages;
    if (has("vercel.json"))
        return WebHostingProvider::vercel;
    if (has("netlify.toml"))
        return WebHostingProvider::netlify;
    return std::nullopt;
}

ProjectProfile withChosenWebsiteFolder(
    ProjectProfile profile, const QString &folder, const std::optional<QString> &detectedSiteURL)
{
    profile = WebsiteFolderEdits::withWebsiteFolder(std::move(profile), folder, detectedSiteURL);
    // A folder without a known file keeps the provider the profile already had.
    if (const std::optional<WebHostingProvider> provider = hostingProviderOfFolder(folder))
        profile.webDeploy.provider = *provider;
    return profile;
}

ProjectProfile withCreatedRepository(ProjectProfile profile, const QString &path,
    const std::optional<QString> &detectedSiteURL, const QString &homeDirectory)
{
    // The website linked before is reached at its own address: the new one's is detected, or set by the user.
    const QString previousFolder = profile.webDeploy.websiteRepoPath;
    // Both paths are brought to one form first: with the home "/home/a", "~/site/" and
    // "/home/a/site" are the same folder, and its address and patterns are kept.
    if (!previousFolder.isEmpty()
        && QDir::cleanPath(expandTildeInPath(previousFolder, homeDirectory)) != QDir::cleanPath(path)) {
        // Read before the address is cleared, since it tells which patterns belong to the old
        // website. Patterns that start elsewhere are left alone.
        const QString previousSite = profile.webDeploy.siteURL.trimmed();
        profile.webDeploy.siteURL.clear();
        if (!previousSite.isEmpty()) {
            const QString base = WebsiteFolderEdits::addressBase(previousSite);
            if (profile.sparkle.downloadURLPattern.startsWith(base))
                profile.sparkle.downloadURLPattern = kDefaultDownloadURLPattern;
            if (profile.sparkle.releaseNotesURLPattern.startsWith(base))
                profile.sparkle.releaseNotesURLPattern = kDefaultReleaseNotesURLPattern;
        }
    }
    profile.webDeploy.websiteRepoPath = path;
    profile.webDeploy.gitCommitAndPush = true;
    profile.sparkle.appcastPath = joinPath(path, websiteAppcastPath(profile.webDeploy));
    if (detectedSiteURL) {
        QString &site = profile.webDeploy.siteURL;
        // An address that is neither empty nor a placeholder is kept, even when another was
        // detected.
        if (site.isEmpty() || isPlaceholderAddress(site))
            site = *detectedSiteURL;
        // The patterns follow the detected address even when the stored one was kept, into the downloads folder
        // where the feed and the releases go.
        const QString downloads = profile.webDeploy.downloadsRelativePath;
        if (needsPattern(profile.sparkle.downloadURLPattern))
            profile.sparkle.downloadURLPattern = WebsiteFolderEdits::downloadURLPattern(*detectedSiteURL, downloads);
        if (needsPattern(profile.sparkle.releaseNotesURLPattern))
            profile.sparkle.releaseNotesURLPattern
                = WebsiteFolderEdits::releaseNotesURLPattern(*detectedSiteURL, downloads);
    }
    return profile;
}

std::optional<QString> initialRepositoryOwner(const QString &repoOwnerAndName)
{
    // Empty parts are passed over: "acme/app" gives "acme", "/app" gives "app", and "/" gives
    // nothing.
    for (const QString &part : repoOwnerAndName.split(QLatin1Char('/'))) {
        if (!part.isEmpty())
            return part;
    }
    return std::nullopt;
}

std::optional<qint64> buildAfterRelease(const QString &buildNumber)
{
    // Text that does not parse counts as 0, so the next build is 1; "41" gives 42. The highest
    // 64-bit value has no successor, and adding to it would overflow, so it gives nothing.
    const qint64 build = parseDecimalInt64(buildNumber).value_or(0);
    if (build == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return build + 1;
}

} // namespace ProfileEdits
