#pragma once

// A fresh, shallow clone of the website's publishing branch from its origin, in the temporary folder, so a release
// commits and pushes without touching the user's own website working copy (its uncommitted edits and unpushed
// commits never reach a release).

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
    // The commit the publishing branch was at on the origin when the clone was made. Only the release's own commit
    // on top of it is published; a branch that no longer holds it was rewritten meanwhile.
    QString baseCommit;
    // Where the website folder's own `git push origin` goes when that is not only where the clone was taken from
    // (WebsitePushAddresses), each with the commit its branch was at when the clone was made, which it must still
    // hold when the release is pushed; empty: the clone's origin is where the release goes.
    QList<OriginPublishingBranch::PushTarget> pushTargets;
    // The user's settings for reaching them (WebsitePushAddresses::settings); never written anywhere.
    QList<std::pair<QString, QString>> pushSettings;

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

    // Clones the publishing branch (`gitBranch` trimmed, "main" when empty) of the website folder's origin, and
    // notes where the folder's push goes. Throws a VellportError with a sentence for the user when the folder is
    // missing, is not the root of its repository, has no origin, the branch name is not valid, or the clone fails, or
    // when a push address can't be reached or lacks the branch (nothing is left behind then); a git that cannot run
    // passes its error on.
    static QCoro::Task<WebsitePublishingCheckout> create(WebDeployConfig config, Options options);
    static QCoro::Task<WebsitePublishingCheckout> create(WebDeployConfig config);

    // Fetches the publishing branch of `config` (the branch cloned) into the clone from where the release goes (the
    // origin, or each push target) and throws the sentence of OriginPublishingBranch::movedError when one rewrote or
    // deleted it since the clone was made, or of OriginPublishingBranch::separateWaysError when the push targets'
    // branches went separate ways. A remote that does not answer is left to the checks that follow. Throws
    // CancellationError.
    QCoro::Task<void> requireBranchHoldsBase(
        WebDeployConfig config, ProcessRunner runner = ProcessRunner(), CancellationToken cancel = {}) const;

    // Deletes the clone; never fails.
    void cleanUp() const;
};
