#pragma once

// The website's publishing branch as the remote has it, fetched without file contents into a private repository
// of its own that borrows the user's objects. The user's repository is left exactly as it was: a filtered fetch
// in it would rewrite its configuration into a partial clone's and leave the fetched branch without the contents
// an offline log or checkout needs. The fetch uses the user's settings as git evaluates them for the user's
// repository (remote address, credentials, conditional includes), but none of them is written into the private
// repository or shows on a command line: git takes them from the environment of each of its runs. The private
// repository reads only the contents it is asked for, runs no hook, and is deleted with this object; one that a
// killed program left behind is deleted by the next fetch of the same user, and nothing else of that name
// (ClaimedTemporaryFolder).

#include "foundation/Cancellation.h"
#include "foundation/ClaimedTemporaryFolder.h"
#include "tools/ProcessRunner.h"
#include "updates/WebsitePushAddresses.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

class PublishingBranchFetch
{
public:
    // Fetches `branch` from the origin of the repository whose root is `repository` into FETCH_HEAD of a new
    // private repository in the temporary folder; every git command within `timeout` seconds. First removes the
    // private repositories in the temporary folder that fetches made and no running fetch holds any more. Throws
    // ReleaseFeedFailure::websiteRepository "Could not check the website publishing branch: " followed by git's
    // error output when git refuses, the runner's failures, and CancellationError.
    static QCoro::Task<std::shared_ptr<PublishingBranchFetch>> fetch(
        ProcessRunner runner, QString repository, QString branch, double timeout, CancellationToken cancel = {});

    // Runs git with `arguments` on the private repository (FETCH_HEAD names the fetched branch); a content that
    // is not there yet is fetched from the origin as it is read.
    QCoro::Task<ProcessResult> git(
        QStringList arguments, std::optional<qint64> captureLimit = std::nullopt, CancellationToken cancel = {}) const;

    // When the user's repository pushes its origin elsewhere than it fetches from (WebsitePushAddresses), asks each
    // push address as a release's push reaches it: whether it answers and has `branch`, whether its branch and the
    // fetched one lie on one line of history (either may be ahead: a push brings the other up), and whether it takes
    // a push (a dry run of its branch onto itself, which asks for the credentials a push needs). Throws
    // ReleaseFeedFailure::websiteRepository with a sentence that names the address, the runner's failures and
    // CancellationError. Fetches into the private repository, so it comes after the reads of FETCH_HEAD.
    QCoro::Task<void> requirePushAddresses(QString branch, CancellationToken cancel = {}) const;

    // The name the private repository's folder begins with.
    static inline const QString folderPrefix = QStringLiteral("Vellport-Fetch-");

    // The text of the private repository's own configuration file for a user whose settings are `listing`, the
    // output of "git config --list --show-scope -z": a bare repository that names its objects as the user's do,
    // runs no hook and does no housekeeping. None of the user's settings is in it.
    static QByteArray configurationText(const QByteArray &listing);

    // What the fetch and the reads after it take of `listing` (as above), in its order, each value exactly: how
    // the origin is reached (its address, proxy and upload program, address rewrites, transports, ssh), with which
    // credentials (helpers, HTTP headers and certificates), how fetched objects are checked, and how the
    // repository compares and spells path names. Nothing that describes the user's repository itself, its hooks
    // or its other remotes. A key listed without a value stands for true.
    static QList<std::pair<QString, QString>> fetchSettings(const QByteArray &listing);

    ~PublishingBranchFetch();
    PublishingBranchFetch(const PublishingBranchFetch &) = delete;
    PublishingBranchFetch &operator=(const PublishingBranchFetch &) = delete;

private:
    PublishingBranchFetch(ProcessRunner runner, QString repository, double timeout,
        QList<std::pair<QString, QString>> settings, ClaimedTemporaryFolder folder);
    ProcessRunOptions options() const;
    // git on the private repository, reaching `address` as WebsitePushAddresses::remoteName.
    QCoro::Task<ProcessResult> gitReaching(QString address, QStringList arguments, CancellationToken cancel) const;

    ProcessRunner m_runner;
    QString m_repository;
    double m_timeout;
    QList<std::pair<QString, QString>> m_settings;
    // Where the user's repository pushes its origin; none when git could not tell.
    std::optional<WebsitePushAddresses> m_push;
    // Held while in use, which a later fetch's clean-up respects.
    ClaimedTemporaryFolder m_folder;
};
