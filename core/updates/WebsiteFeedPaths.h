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
// with "..", entering its ".git" folder under any name git takes for it (isGitFolderName; "\" counts as a
// separator there), or holding a name longer than a folder entry takes (longestFileName bytes). The sentence
// names `configured` when given (the setting as the user wrote it), else `relative`. Touches no file.
void requireRepositoryRelativePath(const QString &relative, const QString &configured = QString());

// Throws a VellportError when the downloads folder setting is one whose public address, formed by the delivery
// resolver from the setting as written, would name another folder than the one the release writes: a percent
// escape ("%2e"), a "#" or a "?" in it. The resolver asks it before it forms the address. Touches no file.
void requirePublishableDownloadsPath(const WebDeployConfig &config);

// The paths relative to the repository root that a release of `appName` writes: the downloads folder, the disk
// image, the release notes, the icon and the feed in it, and the download page (when the setting names one).
QStringList websiteReleasePaths(const WebDeployConfig &config, const QString &appName);

// Throws the refusal of what a release of `appName` would write into the website repository: an app name that
// is no single file name (isSingleFileName, "<name>.dmg" included), then the downloads and page settings as
// configured and any of the release's paths by the rule of requireRepositoryRelativePath, and the downloads
// setting by the resolver's rule (requirePublishableDownloadsPath). The pre-flight
// checks, the review and the deployer all ask this, so a release is refused before the build with the
// sentence its write would meet. Touches no file.
void requireWebsiteReleasePaths(const WebDeployConfig &config, const QString &appName);

// The refusal of a write at `relative` whose way leads through the symbolic link `link` (both relative to the
// repository root).
VellportError websiteLinkError(const QString &relative, const QString &link);

// What stands at a path of the website repository, as far as a release's write is concerned.
enum class WebsiteEntryKind { folder, file, link, submodule };
struct WebsiteEntry
{
    QString path;
    WebsiteEntryKind kind;
};

// The refusal for the first of `paths` (relative to the repository root) that a release can't write where
// `entries` stand: a symbolic link or a submodule (a Git repository of its own) anywhere on its way, a file where
// a folder is needed (each entry before the last, and a path that another of `paths` goes through), or a folder
// where a file is written. One sentence naming the path and the entry; nothing when every path can be written.
// `sensitivity`: how names compare in that repository.
std::optional<VellportError> websiteEntryError(
    const QStringList &paths, const QList<WebsiteEntry> &entries, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

// git's arguments that list, in the tree of the commit `revision`, every entry on the way to each of `paths`
// (each folder and the path itself), names taken literally.
QStringList committedPathsListing(const QString &revision, const QStringList &paths);

// websiteEntryError of the entries in the output of a listing of committed entries.
std::optional<VellportError> committedEntryError(
    const QStringList &paths, const QString &listing, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

// Runs git with `arguments` in the website repository and gives its result.
using WebsiteGit = std::function<QCoro::Task<ProcessResult>(QStringList arguments)>;

// The refusal for the first of `paths` that can't be written in the tree of the commit `revision`, as
// committedEntryError gives it; nothing when all can or the tree can't be listed. Names compare as git compares
// them in that repository: regardless of case when its core.ignorecase is set (a Mac's usual volume), where a
// committed link "Downloads" is checked out in the place of the folder "downloads".
QCoro::Task<std::optional<VellportError>> committedEntryRefusal(QStringList paths, QString revision, WebsiteGit git);

// websiteEntryError of what stands on disk in the repository folder (a folder holding ".git" is a repository of
// its own), for a release written into the folder in place. Touches nothing.
std::optional<VellportError> writtenEntryError(const QString &repositoryFolder, const QStringList &paths);

// The absolute path of `relative` inside the repository folder, checked before anything is written there: the
// path must be relative without "..", no part of it below the repository folder may be a symbolic link (a link
// would carry the write wherever it points), and the deepest part that exists must resolve to a place inside
// the repository. Throws a VellportError whose one sentence names the path otherwise.
QString websiteWritePath(const QString &repositoryFolder, const QString &relative);
