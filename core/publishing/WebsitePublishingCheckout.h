#pragma once

// A fresh, shallow clone of the website's publishing branch, in the temporary folder, so a release commits and pushes
// without touching the user's own website working copy (its uncommitted edits and unpushed commits never reach a
// release). It is made on the newest commit of the branch at the addresses the website folder fetches and pushes its
// origin at (PublishingBranchFetch), from an address that holds it, deep enough that a push brings every address up
// to it. Its origin is that address's stand-in (WebsiteRemote), never the address itself: git, which reads the user's
// configuration as it is, never rewrites it a second time, and every git run that reaches an address is told it. It
// takes the website folder's own attributes and exclude files, so its files are stored, and left out, as the folder's
// own git stores them and leaves them out, and holds the branch's Git LFS pointers as they are, never their objects.

#include "OriginPublishingBranch.h"
#include "foundation/Cancellation.h"
#include "profiles/ProjectProfile.h"
#include "profiles/WebDeployConfig.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <QString>
#include <optional>

struct WebsitePublishingCheckout
{
    // The clone: "Vellport-Website-<UUID>" in the temporary folder, for the user alone.
    QString directory;
    // The user's website folder, "~" expanded.
    QString sourceDirectory;
    // The commit the clone was made at, the newest of the publishing branch at the addresses. Only the release's own
    // commit on top of it is published.
    QString baseCommit;
    // Where the website folder fetches and pushes its origin, and how the program's git reaches those addresses.
    WebsiteRemote remote;
    // Each address the website folder pushes to with the commit its branch was at when the clone was made, which it
    // must still hold when the release is pushed (a branch that doesn't was rewritten meanwhile).
    QList<OriginPublishingBranch::PushTarget> pushTargets;
    // Whether the clone holds the release's commit (WebDeployer::commitRelease), which is then only to be pushed.
    bool releaseCommitted = false;
    // Where the website folder's git takes its hooks from: its core.hooksPath (as git resolves it for the folder, a
    // global one included), else the hooks folder of its repository (a linked worktree's is its main repository's).
    // Only those that decide a commit or a push run for the release (WebsiteHooks).
    QString hooksDirectory;
    // The commit the folder's pre-push hook took for every push address (WebsiteHooks::decidePush); empty when it has
    // none. A release commit made again since (put onto a branch that moved) is shown to the hook again.
    QString pushHookCommit;

    struct Options
    {
        ProcessRunner runner = ProcessRunner();
        // Empty: the user's home folder.
        QString homeDirectory;
        // Empty: the system's temporary folder.
        QString temporaryDirectory;
        CancellationToken cancel;
    };

    // The one rule of where a release that commits and pushes publishes from: the website folder it publishes to
    // (SparkleAutoResolver::repositoryFolder: the configured one when anything is there, else the one found in the
    // app's output folder), whose origin the clone is taken from. None without commit and push (the release is then
    // written into that folder in place) or without a folder. `homeDirectory` empty: the user's home folder.
    static std::optional<QString> sourceFolder(const ProjectProfile &profile, const QString &homeDirectory = {});
    // `profile` with its website folder set to sourceFolder when there is one, so every check and step of a release
    // asks the one folder it publishes from; otherwise unchanged.
    static ProjectProfile publishingProfile(ProjectProfile profile, const QString &homeDirectory = {});

    // The sentence of a configured website folder that is gone.
    inline static const QString folderNotFoundSentence
        = QStringLiteral("Website folder not found. Choose its folder before shipping.");

    // Clones the publishing branch (`gitBranch` trimmed, "main" when empty) of the addresses the website folder
    // fetches and pushes its origin at, and notes each push address's branch. Throws a VellportError with a sentence for
    // the user when the folder is missing, is not the root of its repository, has no origin, the branch name is not
    // valid, an address can't be asked, lacks the branch or went another way, or the clone fails (nothing is left
    // behind then); a git that cannot run passes its error on.
    static QCoro::Task<WebsitePublishingCheckout> create(WebDeployConfig config, Options options);
    static QCoro::Task<WebsitePublishingCheckout> create(WebDeployConfig config);

    // Fetches the publishing branch of `config` (the branch cloned) into the clone from every push address, side by
    // side, and throws the sentence of OriginPublishingBranch::movedError when one rewrote or deleted it since the clone
    // was made, or of WebsiteRemote::separateWaysSentence when they went separate ways. An address that does not answer
    // is left to the checks that follow. Throws CancellationError.
    QCoro::Task<void> requireBranchHoldsBase(
        WebDeployConfig config, ProcessRunner runner = ProcessRunner(), CancellationToken cancel = {}) const;

    // Deletes the clone; never fails.
    void cleanUp() const;
};
