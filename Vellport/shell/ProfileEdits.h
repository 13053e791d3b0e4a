#pragma once

// The edits the main window makes to a copy of an app's profile before handing it back to the store: a new app's
// settings from its Xcode project and the keychain, a chosen website repository folder or a newly created one
// (with the site address, address patterns and hosting provider derived from it). Pure functions of their inputs
// and the file system.

#include "profiles/ProjectProfile.h"
#include "profiles/WebHostingProvider.h"
#include "tools/SigningCertificate.h"
#include "tools/XcodeProjectInfo.h"

#include <QDir>
#include <QList>
#include <QString>
#include <optional>

namespace ProfileEdits {

// What a new app's profile takes from its project; the project could not be read when info is absent.
struct NewAppFacts
{
    QString appName;
    QString bundleIdentifier;
    std::optional<QString> scheme;
    std::optional<QString> developerTeamID;
};

NewAppFacts newAppFacts(const std::optional<XcodeProjectInfo> &info, const QString &projectPath);
// The placeholder identifier: the placeholder prefix and the app name lowercased without spaces.
QString placeholderBundleIdentifier(const QString &appName);
// Writes the facts and the signing identity (the first Developer ID certificate, else the first other one).
ProjectProfile withNewAppSettings(ProjectProfile profile, const NewAppFacts &facts, const QString &projectPath,
    const QList<SigningCertificate> &developerIDCerts, const QList<SigningCertificate> &otherSigningCerts);

// "wrangler.toml", "wrangler.json" or "_routes.json" give Cloudflare Pages, then "vercel.json", then "netlify.toml".
std::optional<WebHostingProvider> hostingProviderOfFolder(const QString &folder);
// A website repository folder chosen in the main window's panel: the shared folder edits
// (WebsiteFolderEdits::withWebsiteFolder), then the hosting provider the folder's files name, when they name one.
ProjectProfile withChosenWebsiteFolder(
    ProjectProfile profile, const QString &folder, const std::optional<QString> &detectedSiteURL);

// A repository made or linked by the create-website-repository sheet: publishing to it, the feed in its downloads
// folder, and the detected site address with the patterns under it in that same folder. When it replaces another
// website folder, that website's address and the feed addresses under it go with it (`homeDirectory` is where
// "~" of the stored folder points).
ProjectProfile withCreatedRepository(ProjectProfile profile, const QString &path,
    const std::optional<QString> &detectedSiteURL, const QString &homeDirectory = QDir::homePath());
// The first non-empty part of "owner/name", if any.
std::optional<QString> initialRepositoryOwner(const QString &repoOwnerAndName);

// The build after a completed release's build number: one more, 1 for a text that is no decimal integer, and
// nothing when the number can't be raised any further.
std::optional<qint64> buildAfterRelease(const QString &buildNumber);

} // namespace ProfileEdits
