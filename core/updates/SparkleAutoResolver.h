#pragma once

// Finds an app's website repository and works out where a release's feed and files go (the local feed and the
// public addresses), and reads a repository's traces (committed feed, CNAME, hosting configuration, page,
// origin remote) for its public site and its GitHub repository. It never fails: no answer is "nothing".

#include "profiles/ProjectProfile.h"
#include "tools/ProcessRunner.h"
#include "updates/PlaceholderAddress.h"
#include "updates/ReleaseFeed.h"
#include "updates/ResolvedDeliveryConfig.h"
#include "updates/TextFileAccess.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class SparkleAutoResolver
{
public:
    // `homeDirectory` empty: the user's home folder ("~" in stored paths).
    explicit SparkleAutoResolver(ProcessRunner runner = ProcessRunner(), QString homeDirectory = {});

    ProcessRunner runner;

    // A release that commits and pushes is written into a temporary copy of the publishing branch of the folder it
    // publishes from (WebsitePublishingCheckout), chosen by repositoryFolder before the copy was made.
    struct PublishingCopy
    {
        // The website folder, as repositoryFolder named it.
        QString folder;
        // The copy, where the release's feed and files go.
        QString copy;
    };

    // The delivery of a release of the profile, or nothing when no website repository is found (or publishing is
    // skipped for the release) or no public feed address can be formed; each decision is one line of `log`, which
    // names the user's folder. With `copy`, the folder is that copy's and the delivery goes into the copy. May create
    // the repository's downloads folder and a feed stub, once the feed address is known; changes nothing else and
    // never the profile. Throws a VellportError naming the path when the downloads folder or the feed would lie
    // outside the repository (websiteWritePath), or the downloads setting would be read as another folder in the
    // public address (requirePublishableDownloadsPath), before anything is created.
    QCoro::Task<std::optional<ResolvedDeliveryConfig>> resolve(
        ProjectProfile profile, UpdateLog log = {}, std::optional<PublishingCopy> copy = std::nullopt) const;

    // The website repository folder `resolve` chooses: the configured one when anything exists there, else the
    // first candidate in the output folder; nothing when there is none, or when website publishing is skipped for
    // the release (WebDeployConfig::publishingSkipped). Touches nothing.
    std::optional<QString> repositoryFolder(const ProjectProfile &profile) const;

    // Whether a release of the profile publishes an update feed (into the folder repositoryFolder names), at which
    // public address, and what refuses it: no valid address, an address (or, with a feed path, the app's own) on the
    // placeholder domain, or an app that carries another address than the one the feed is published at. With
    // `copy`, the site is read from the copy as `resolve` reads it. Touches nothing.
    ReleaseFeed releaseFeed(const ProjectProfile &profile, const std::optional<PublishingCopy> &copy = {}) const;
    // The feed address an app of the profile carries: the download pattern with "{dmg}" "appcast.xml".
    static QString appFeedAddress(const ProjectProfile &profile);
    // The sentence of an app that carries `appAddress` while its feed is published at `feedAddress`.
    static QString appFeedAddressDiffersSentence(const QString &appAddress, const QString &feedAddress);

    // The second half of `resolve`, for a chosen repository folder; throws as `resolve` does. The public site is read
    // from the folder's files and from the origin remote of `originFolder` (empty: the folder's own): a copy's origin
    // is a stand-in, so its site is its website folder's.
    std::optional<ResolvedDeliveryConfig> buildDeliveryConfig(const QString &repositoryFolder,
        const ProjectProfile &profile, const QString &appName, const UpdateLog &log = {},
        const QString &originFolder = {}) const;

    // The resolver's sentence for a website configuration that gives no valid public feed address.
    inline static const QString noPublicAppcastSentence
        = QStringLiteral("Could not derive a valid public appcast URL from the website configuration.");
    // The public feed address a release of the profile from `repositoryFolder` would publish now (what a release's
    // website publication records); none when the configuration gives no valid one. Touches nothing.
    static std::optional<QUrl> publicAppcastURL(const QString &repositoryFolder, const ProjectProfile &profile);

    // The public site of a website repository (no trailing "/"), from its committed feed, "CNAME",
    // "wrangler.toml", "package.json", "index.html" or origin remote, the first that tells.
    // The origin remote is that of `originFolder` when given.
    static std::optional<QString> detectSiteURL(const QString &repositoryFolder, const QString &originFolder = {});
    // The same for a stored path ("~" allowed); an empty path gives nothing.
    std::optional<QString> detectSiteURLAtPath(const QString &path) const;
    // "owner/name" of the GitHub repository holding the app's project, workspace or folder.
    std::optional<QString> autoDetectGitHubRepo(const QString &projectPath) const;
    // The address of the remote "origin" of the git repository holding the folder (up to three levels up).
    static std::optional<QString> originRemoteURL(const QString &folder);
    // "owner/name" of a GitHub remote address (SSH or web form).
    static std::optional<QString> gitHubRepoSlug(const QString &remoteURL);
    // "https://<owner>.github.io/<name>/" of a GitHub remote address.
    static std::optional<QString> gitHubPagesURL(const QString &remoteURL);
    // The GitHub Pages address of the origin remote of the folder at a stored path ("~" allowed).
    std::optional<QString> gitHubPagesURLForLocalPath(const QString &path) const;
    // The site root a link points into: the text before "/downloads/", else scheme, host and port.
    static std::optional<QString> siteOrigin(const QString &link);
    static std::optional<QString> siteURLFromWranglerConfig(const QString &text);
    static std::optional<QString> siteURLFromIndexHTML(const QString &text);
    // The GitHub Pages address, or the "owner/name", of a folder's origin remote.
    static std::optional<QString> gitHubPagesURLForFolder(const QString &folder);
    static std::optional<QString> gitHubRepoSlugForFolder(const QString &folder);

    inline static const QString gitHubDomain = QStringLiteral("github.com");
    inline static const QString gitHubPagesDomain = QStringLiteral("github.io");

private:
    // The public address of the downloads folder, the line that says where it came from (none for a download
    // pattern or the placeholder), and the feed address it gives when that is valid.
    struct DownloadBase
    {
        QString base;
        QString line;
        std::optional<QUrl> publicAppcastURL;
    };
    static DownloadBase downloadBase(
        const QString &repositoryFolder, const ProjectProfile &profile, const QString &originFolder = {});

    std::optional<QString> candidateRepository(const ProjectProfile &profile) const;
    QString m_homeDirectory;
};
