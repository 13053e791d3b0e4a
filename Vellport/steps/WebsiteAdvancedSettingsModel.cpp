/*
 * Reads and edits the website settings in the profile's webDeploy part, and keeps the feed's
 * address patterns in step with the site. Reads go through profile() and writes through edit(), so
 * each getter sees the store's latest copy. Typing an address has its own path: m_followedSite
 * carries the last followed address from one keystroke to the next.
 */
#include "WebsiteAdvancedSettingsModel.h"

#include "WebsiteFolderEdits.h"

#include <QUrl>

namespace {

// An address as the site check reads it: one that parses strictly; none for anything else or an empty text.
std::optional<QUrl> parsedSiteAddress(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString pathWithoutTrailingSlash(QString path)
{
    // Strips every trailing slash, so "/app//" becomes "/app" and "/" becomes empty. A site at the
    // root then gives "/downloads/" and not "//downloads/".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool sameOptionalText(const QString &left, const QString &right)
{
    return left.isEmpty() == right.isEmpty() && left.toLower() == right.toLower();
}

} // namespace

QString WebsiteAdvancedSettingsModel::siteURL() const
{
    const auto shown = profile();
    return shown ? shown->webDeploy.siteURL : QString();
}

bool WebsiteAdvancedSettingsModel::canSync() const
{
    return !siteURL().isEmpty();
}

bool WebsiteAdvancedSettingsModel::canUnlink() const
{
    const auto shown = profile();
    return shown && !shown->webDeploy.websiteRepoPath.isEmpty();
}

bool WebsiteAdvancedSettingsModel::siteDiffers() const
{
    const auto shown = profile();
    return shown && siteDiffers(*shown);
}

bool WebsiteAdvancedSettingsModel::siteDiffers(const ProjectProfile &profile)
{
    if (profile.releases().isEmpty())
        return false;
    const std::optional<QUrl> site = parsedSiteAddress(profile.webDeploy.siteURL);
    if (!site)
        return false;
    // The placeholders are filled in first because braces do not pass strict URL parsing.
    QString sample = profile.sparkle.downloadURLPattern;
    sample.replace(QStringLiteral("{app}"), QStringLiteral("App"));
    sample.replace(QStringLiteral("{dmg}"), QStringLiteral("App.dmg"));
    const std::optional<QUrl> download = parsedSiteAddress(sample);
    if (!download)
        return false;

    // The site with the downloads folder appended as a directory, and the sample without its file name.
    const QString downloads = profile.webDeploy.downloadsRelativePath.isEmpty()
        ? QStringLiteral("downloads")
        : profile.webDeploy.downloadsRelativePath;
    QUrl expected = *site;
    // With a site path of "/app/" and no downloads folder set, this gives "/app/downloads/".
    expected.setPath(pathWithoutTrailingSlash(site->path()) + QLatin1Char('/') + downloads + QLatin1Char('/'));
    QUrl actual = *download;
    const QString downloadPath = download->path();
    // Keeps everything up to and including the last slash: "/app/downloads/App.dmg" becomes
    // "/app/downloads/", which matches the expected path above.
    actual.setPath(downloadPath.left(downloadPath.lastIndexOf(QLatin1Char('/')) + 1));

    // QUrl::port() is -1 when the address names no port, so an explicit 443 differs from an https
    // address without one.
    return !sameOptionalText(expected.host(), actual.host()) || !sameOptionalText(expected.scheme(), actual.scheme())
        || expected.port() != actual.port()
        || pathWithoutTrailingSlash(expected.path()) != pathWithoutTrailingSlash(actual.path());
}

void WebsiteAdvancedSettingsModel::setSiteURL(const QString &text)
{
    const auto shown = profile();
    // Without a found folder only the address is stored, and the patterns stay as they are.
    if (!shown || !m_viewModel || !m_viewModel->foundWebsiteFolder(*shown)) {
        edit([&text](ProjectProfile &profile) { profile.webDeploy.siteURL = text; });
        return;
    }
    // The remembered address counts only for the app it was typed for; after a switch to another
    // app it is ignored.
    const std::optional<QString> followed
        = m_followedSite && m_followedSite->first == profileID() ? std::optional(m_followedSite->second) : std::nullopt;
    edit([&](ProjectProfile &profile) { profile = WebsiteFolderEdits::withTypedSiteURL(profile, text, followed); });
    // The next keystroke moves on the patterns that follow this one.
    const auto stored = profile();
    if (stored && WebsiteFolderEdits::followsSiteURL(*stored))
        m_followedSite = std::pair(profileID(), text);
    else
        m_followedSite.reset();
}

void WebsiteAdvancedSettingsModel::syncFeedAddresses()
{
    if (!canSync())
        return;
    // The references point into webDeploy while the assignments write to sparkle, so the first
    // assignment does not alter the inputs of the second.
    edit([](ProjectProfile &profile) {
        const QString &site = profile.webDeploy.siteURL;
        const QString &downloads = profile.webDeploy.downloadsRelativePath;
        profile.sparkle.downloadURLPattern = WebsiteFolderEdits::downloadURLPattern(site, downloads);
        profile.sparkle.releaseNotesURLPattern = WebsiteFolderEdits::releaseNotesURLPattern(site, downloads);
    });
}

void WebsiteAdvancedSettingsModel::unlinkWebsiteRepository()
{
    edit([](ProjectProfile &profile) { profile.webDeploy.websiteRepoPath.clear(); });
}
