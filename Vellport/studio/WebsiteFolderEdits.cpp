/*
 * Turns a chosen website folder or a typed site address into profile settings and returns the
 * changed copy. An address pattern is put together from the site's base, the downloads folder and
 * a file-name token. Both edits settle the site address first and derive the patterns from it
 * afterwards, so that order has to stay. A pattern the user wrote by hand passes through
 * unchanged.
 */
#include "WebsiteFolderEdits.h"

#include "updates/SparkleAutoResolver.h"
#include "updates/WebsiteFeedPaths.h"

namespace WebsiteFolderEdits {

namespace {

QString withTrailingSlash(const QString &text)
{
    return text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/');
}

bool needsFeedPattern(const QString &pattern)
{
    return pattern.isEmpty() || isPlaceholderAddress(pattern);
}

} // namespace

QString addressBase(const QString &siteURL)
{
    return withTrailingSlash(siteURL.trimmed());
}

QString downloadsFolder(const QString &downloadsRelativePath)
{
    return downloadsRelativePath.isEmpty() ? QStringLiteral("downloads/") : withTrailingSlash(downloadsRelativePath);
}

QString downloadURLPattern(const QString &siteURL, const QString &downloadsRelativePath)
{
    return addressBase(siteURL) + downloadsFolder(downloadsRelativePath) + QStringLiteral("{dmg}");
}

QString releaseNotesURLPattern(const QString &siteURL, const QString &downloadsRelativePath)
{
    return addressBase(siteURL) + downloadsFolder(downloadsRelativePath) + QStringLiteral("{app}.md");
}

ProjectProfile withWebsiteFolder(
    ProjectProfile profile, const QString &folder, const std::optional<QString> &detectedSiteURL)
{
    profile.webDeploy.websiteRepoPath = folder;
    profile.webDeploy.gitCommitAndPush = true;
    // The local feed lies where the releases write it: in the downloads folder of the setting.
    profile.sparkle.appcastPath = withTrailingSlash(folder) + websiteAppcastPath(profile.webDeploy);

    QString &site = profile.webDeploy.siteURL;
    // Without a detected address nothing is replaced, and an address of the user's own stays even
    // when another was detected. `site` refers into the profile, so the patterns below follow the
    // new value.
    if (detectedSiteURL
        && (site.isEmpty() || isPlaceholderAddress(site) || site.contains(SparkleAutoResolver::gitHubPagesDomain)))
        site = *detectedSiteURL;
    // An empty site would give the base "/" and with it a pattern such as "/downloads/{dmg}", so
    // the patterns are left alone then.
    if (!site.isEmpty()) {
        const QString downloads = profile.webDeploy.downloadsRelativePath;
        if (needsFeedPattern(profile.sparkle.downloadURLPattern))
            profile.sparkle.downloadURLPattern = downloadURLPattern(site, downloads);
        if (needsFeedPattern(profile.sparkle.releaseNotesURLPattern))
            profile.sparkle.releaseNotesURLPattern = releaseNotesURLPattern(site, downloads);
    }
    return profile;
}

ProjectProfile withTypedSiteURL(ProjectProfile profile, const QString &typed, const std::optional<QString> &followed)
{
    profile.webDeploy.siteURL = typed;
    const QString &downloads = profile.webDeploy.downloadsRelativePath;
    const bool blank = typed.trimmed().isEmpty();
    const auto follow
        = [&](QString &pattern, QString (*derived)(const QString &, const QString &), const QString &placeholder) {
              // A pattern is followed only when it equals exactly what the earlier address gives:
              // with "old" followed and "new" typed, "old/downloads/{dmg}" becomes
              // "new/downloads/{dmg}", while "old/files/{dmg}" stays.
              if (!needsFeedPattern(pattern) && !(followed && pattern == derived(*followed, downloads)))
                  return;
              pattern = blank ? placeholder : derived(typed, downloads);
          };
    follow(profile.sparkle.downloadURLPattern, downloadURLPattern, kDefaultDownloadURLPattern);
    follow(profile.sparkle.releaseNotesURLPattern, releaseNotesURLPattern, kDefaultReleaseNotesURLPattern);
    return profile;
}

bool followsSiteURL(const ProjectProfile &profile)
{
    const QString &site = profile.webDeploy.siteURL;
    // An address of blanks counts as none here, as in withTypedSiteURL().
    return profile.sparkle.downloadURLPattern
        == (site.trimmed().isEmpty() ? kDefaultDownloadURLPattern
                                     : downloadURLPattern(site, profile.webDeploy.downloadsRelativePath));
}

} // namespace WebsiteFolderEdits
