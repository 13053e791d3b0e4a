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

// The branch the files and the feed are published on: the setting trimmed, or "main".
QString websitePublishingBranch(const WebDeployConfig &config);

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

// The download page relative to the repository root, as websiteReleasePaths lists it; empty when the setting names
// none.
QString websitePagePath(const WebDeployConfig &config);

// Throws the refusal of what a release of `appName` would write into the website repository: an app name that
// is no single file name (isSingleFileName, and "<name>.dmg" and "<name>.md" with room for the temporary copy
// each is written through), then the downloads and page settings as configured and any of the release's paths
// by the rule of requireRepositoryRelativePath, a page name without that room, and the downloads setting by the
// resolver's rule (requirePublishableDownloadsPath). The pre-flight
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

// Whether two names of the website repository name one entry on a Mac's file system: canonically equivalent
// spellings are one name there (an accented letter as one code point or as a letter and its accent), and so, for
// `sensitivity` Qt::CaseInsensitive, are names that differ only in case.
bool isSameWebsiteName(const QString &a, const QString &b, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);
// The one spelling of a name (or a path) that all spellings isSameWebsiteName takes for it share: for comparing
// many names at once.
QString comparableWebsiteName(const QString &name, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

// The refusal for the first of `paths` (relative to the repository root) that a release can't write where
// `entries` stand: a symbolic link or a submodule (a Git repository of its own) anywhere on its way, a file where
// a folder is needed (each entry before the last, and a path that another of `paths` goes through), or a folder
// where a file is written. The download page `page` (one of `paths`, or empty) is rewritten only where a file
// stands: only a link refuses it, unless a file stands there. One sentence naming the path and the entry; nothing
// when every path can be written. Names compare by isSameWebsiteName with `sensitivity`, how that repository
// compares them.
std::optional<VellportError> websiteEntryError(const QStringList &paths, const QString &page,
    const QList<WebsiteEntry> &entries, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

// The entries in the output of git's "ls-tree -z" (trees as folders, gitlinks as submodules) or "ls-files --stage
// -z" (gitlinks as submodules, links, and files).
QList<WebsiteEntry> listedWebsiteEntries(const QString &listing);

// Runs git with `arguments` in the website repository and gives its result.
using WebsiteGit = std::function<QCoro::Task<ProcessResult>(QStringList arguments)>;

// The refusal for the first of `paths` that can't be written in the tree of the commit `revision`, as
// websiteEntryError gives it; nothing when all can or the tree can't be listed. Names compare as the Mac's file
// system compares them, and regardless of case when the repository's core.ignorecase is set (a Mac's usual
// volume), where a committed link "Downloads" is checked out in the place of the folder "downloads".
QCoro::Task<std::optional<VellportError>> committedEntryRefusal(
    QStringList paths, QString page, QString revision, WebsiteGit git);

// websiteEntryError of what stands on disk in the repository folder, for a release written into the folder in
// place (never committed there); names on disk compare with the settings' by isSameWebsiteName. No git runs on the
// folder and ".git" is a name like any other. Touches nothing.
std::optional<VellportError> writtenEntryError(
    const QString &repositoryFolder, const QStringList &paths, const QString &page);

// The absolute path of `relative` inside the repository folder, checked before anything is written there: the
// path must be relative without "..", no part of it below the repository folder may be a symbolic link (a link
// would carry the write wherever it points), and the deepest part that exists must resolve to a place inside
// the repository. Throws a VellportError whose one sentence names the path otherwise. Spelled as
// websiteSpelledPath spells it.
QString websiteWritePath(const QString &repositoryFolder, const QString &relative);

// `relative` with each of its parts that names an entry already in the repository folder under another spelling of
// the same name (isSameWebsiteName: composed or decomposed accents) spelled as that entry, as the Mac's file system
// finds it: a release written or staged there on any machine meets the entry a Mac meets. Checks nothing.
QString websiteSpelledPath(const QString &repositoryFolder, const QString &relative);
