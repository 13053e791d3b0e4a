#pragma once

// The website repository's ignore rules as they meet a release's files: a file the branch doesn't hold yet that a
// rule leaves out is refused by the release commit's `git add`, so it is refused before the build, naming the rule and
// its file as `git check-ignore -v` names them. The rules are those the release's clone of the branch obeys: the
// ".gitignore" files the branch holds, and the website folder's own exclude file (info/exclude) and core.excludesFile.

#include "foundation/VellportError.h"
#include "profiles/WebDeployConfig.h"
#include "tools/ProcessResult.h"
#include "updates/WebsiteFeedPaths.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A rule that matched a path, as `git check-ignore -v` reports it.
struct WebsiteIgnoreRule
{
    // The file the rule is in, as git names it: relative to the work tree's root for a ".gitignore", else its path.
    QString file;
    QString line;
    QString pattern;
    QString path;
};

// The files a release of `appName` adds to the branch when it doesn't hold them yet: the disk image, the notes, the
// icon and the feed. (The download page is only ever rewritten where the branch has it.)
QStringList websiteAddedReleaseFiles(const WebDeployConfig &config, const QString &appName);

// The ".gitignore" files whose rules reach `paths`: the root's and each folder's on the way to one of them.
QStringList websiteIgnoreFilePaths(const QStringList &paths);

// The rules of `git check-ignore -v` output (without -z; core.quotePath off) that leave their path out: a negated
// rule's match ("!pattern") keeps it. In git's order.
QList<WebsiteIgnoreRule> ignoringRules(const QString &output);

// The refusal of a release whose file `rule.path` the rule leaves out; `file` names the rule's file in the sentence.
VellportError ignoredReleaseFileError(const WebsiteIgnoreRule &rule, const QString &file);

// Runs git with `arguments` in the folder `directory`.
using WebsiteGitIn = std::function<QCoro::Task<ProcessResult>(QStringList arguments, QString directory)>;

// The refusal for the first of `files` that the commit `revision` doesn't hold and the ignore rules of the website
// repository whose root is `repository` leave out of a commit: the ".gitignore" files `revision` holds on the way to
// it (read with `branch`, which must find their contents: websiteIgnoreFilePaths), the repository's info/exclude and
// core.excludesFile. git decides, with the repository's git folder and a scratch work tree in the system's temporary
// folder that holds those ".gitignore" files alone and is removed again; `inFolder` runs it there. Nothing when none
// is left out, or git can't tell.
QCoro::Task<std::optional<VellportError>> ignoredReleaseFileRefusal(
    QStringList files, QString revision, QString repository, WebsiteGit branch, WebsiteGitIn inFolder);
