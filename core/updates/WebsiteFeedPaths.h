#pragma once

// Where a release's files and feed live inside the website repository, from the one downloads-folder setting
// of the profile. The delivery resolver, the feed validator and the website deployer all derive their paths
// here, so the feed that is written, the feed that is checked and the feed that is published are one file; and
// every write of a release into the repository goes through the one containment rule below.

#include "foundation/VellportError.h"
#include "profiles/ProjectProfile.h"
#include "profiles/WebDeployConfig.h"
#include "tools/ProcessResult.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The downloads folder relative to the repository root, without trailing "/" ("downloads", "public/dl");
// "downloads" when the setting is empty or names the root itself. An absolute setting keeps its leading "/"
// (and a setting that climbs its ".."), so that the containment rule refuses it rather than a changed path
// being used.
QString websiteDownloadsPath(const WebDeployConfig &config);

// The feed relative to the repository root: the downloads folder followed by "/appcast.xml".
QString websiteAppcastPath(const WebDeployConfig &config);

// The app's local feed file: inside its website folder, where releases write it, when the profile has one;
// else the profile's own feed path as stored ("~" not expanded). Empty when the app publishes no feed.
QString localAppcastPath(const ProjectProfile &profile);

// Whether git takes the one name `name` for its own ".git" folder on some machine, and so refuses a path through it:
// ".git" or its short name "git~1" in any case of their letters, followed only by dots and spaces up to the end or
// to a "\" or ":" (Windows), also with any of the code points that HFS+ ignores inside it (a Mac).
bool isGitFolderName(const QString &name);

// Throws a VellportError when `relative` is not a path among the repository's own files: absolute, climbing
// with "..", or entering its ".git" folder under any name git takes for it (isGitFolderName; "\" counts as a
// separator there). The sentence names `configured` when given (the setting as the user wrote it), else
// `relative`. Touches no file.
void requireRepositoryRelativePath(const QString &relative, const QString &configured = QString());

// The paths relative to the repository root that a release of `appName` writes: the downloads folder, the disk
// image, the release notes, the icon and the feed in it, and the download page (when the setting names one).
QStringList websiteReleasePaths(const WebDeployConfig &config, const QString &appName);

// Throws the refusal of what a release of `appName` would write into the website repository: an app name that
// is no single file name (isSingleFileName, "<name>.dmg" included), then the downloads and page settings as
// configured and any of the release's paths by the rule of requireRepositoryRelativePath. The pre-flight
// checks, the review and the deployer all ask this, so a release is refused before the build with the
// sentence its write would meet. Touches no file.
void requireWebsiteReleasePaths(const WebDeployConfig &config, const QString &appName);

// The refusal of a write at `relative` whose way leads through the symbolic link `link` (both relative to the
// repository root).
VellportError websiteLinkError(const QString &relative, const QString &link);

// git's arguments that list, in the tree of the commit `revision`, every entry on the way to each of `paths`
// (each folder and the path itself), names taken literally.
QStringList committedPathsListing(const QString &revision, const QStringList &paths);

// From the output of a listing of committed entries: the refusal for the first of `paths` whose way leads through a
// committed symbolic link, with the same sentence as before a write (naming the link as committed); nothing when
// none does. `sensitivity`: how names compare in that repository.
std::optional<VellportError> committedLinkError(
    const QStringList &paths, const QString &listing, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

// Runs git with `arguments` in the website repository and gives its result.
using WebsiteGit = std::function<QCoro::Task<ProcessResult>(QStringList arguments)>;

// The refusal for the first of `paths` whose way leads through a symbolic link committed in the tree of the commit
// `revision`, as committedLinkError gives it; nothing when none does or the tree can't be listed. Names compare
// as git compares them in that repository: regardless of case when its core.ignorecase is set (a Mac's usual
// volume), where a committed link "Downloads" is checked out in the place of the folder "downloads".
QCoro::Task<std::optional<VellportError>> committedLinkRefusal(QStringList paths, QString revision, WebsiteGit git);

// The absolute path of `relative` inside the repository folder, checked before anything is written there: the
// path must be relative without "..", no part of it below the repository folder may be a symbolic link (a link
// would carry the write wherever it points), and the deepest part that exists must resolve to a place inside
// the repository. Throws a VellportError whose one sentence names the path otherwise.
QString websiteWritePath(const QString &repositoryFolder, const QString &relative);
