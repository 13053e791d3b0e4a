#pragma once

// The website's publishing branch as the addresses the website folder fetches and pushes its origin at have it now
// (WebsiteRemote), fetched without file contents into a private repository of its own that borrows the user's
// objects. The user's repository is left exactly as it was: a filtered fetch in it would rewrite its configuration
// into a partial clone's and leave the fetched branch without the contents an offline log or checkout needs. The
// private repository reads only the contents it is asked for, runs no hook, holds no setting or address of the
// user's, and is deleted with this object; one that a killed program left behind is deleted by the next fetch of the
// same user, and nothing else of that name (ClaimedTemporaryFolder).
//
// Every address is asked side by side: the fetch address's branch is fetched while the others are listed, and only
// the branches that differ from it are fetched too. They must lie on one line of history, whose newest commit is the
// one a release is made on: the checks read that commit, never one that a mirror which lags behind still has.

#include "foundation/Cancellation.h"
#include "foundation/ClaimedTemporaryFolder.h"
#include "tools/ProcessRunner.h"
#include "tools/WebsiteRemote.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class PublishingBranchFetch
{
public:
    // What the sentences say was being done: the checks before a release read the branch, a release's clone loads it.
    enum class Purpose { check, load };

    // Fetches `branch` from where the website repository whose root is `repository` fetches and pushes its origin,
    // into a new private repository in the temporary folder; every git run within `timeout` seconds (none: no limit).
    // First removes the private repositories in the temporary folder that fetches made and no running fetch holds any
    // more. Throws, as ReleaseFeedFailure::websiteRepository (check) or a VellportError (load), a sentence for the
    // user: git refusing the fetch address ("Could not check the website publishing branch: " and git's error output,
    // for a check; "Could not load the website's '<branch>' branch: " and git's words explained, for a clone), another
    // address that can't be asked or lacks the branch, or went another way; also WebsiteRemote::tookTooLong, the
    // runner's other failures and CancellationError.
    static QCoro::Task<std::shared_ptr<PublishingBranchFetch>> fetch(ProcessRunner runner, QString repository,
        QString branch, std::optional<double> timeout, CancellationToken cancel = {}, Purpose purpose = Purpose::check);

    // Runs git with `arguments` on the private repository, reaching no address: a content that was not fetched
    // (fetchContents) is missing, never fetched as it is read. Throws WebsiteRemote::tookTooLong, the runner's other
    // failures and CancellationError.
    QCoro::Task<ProcessResult> git(
        QStringList arguments, std::optional<qint64> captureLimit = std::nullopt, CancellationToken cancel = {}) const;
    // The same with the environment and the settings of `adding` on top (an index file of its own, say).
    QCoro::Task<ProcessResult> gitWith(
        ProcessRunOptions adding, QStringList arguments, CancellationToken cancel = {}) const;
    // The private repository's folder, which is the program's own: for files of its own beside git's.
    QString directory() const { return m_folder.path(); }

    // Brings the contents of the files at `paths` on each of `commits` (the newest or tips that came before it), which
    // the branch was fetched without, from an address that holds the newest commit, unless the website repository has
    // them already. Throws the sentences fetch throws for an address that can't be asked, and CancellationError.
    QCoro::Task<void> fetchContents(QStringList commits, QStringList paths, CancellationToken cancel = {}) const;

    // The addresses and how they are reached.
    const WebsiteRemote &remote() const { return m_remote; }
    // The commit the branch is at, for each address in the order of remote().addresses.
    const QStringList &tips() const { return m_tips; }
    // The newest of them, which a release is made on.
    const QString &newest() const { return m_newest; }

    // Dry-runs a push of the newest commit onto the branch at every address the folder pushes to, side by side, which
    // asks for the credentials a push needs: an address that refuses must stop a release before anything is public.
    // The sentence of the first that refuses; none when all take it. Throws CancellationError and the runner's
    // failures but a time-out.
    QCoro::Task<std::optional<QString>> testPushes(CancellationToken cancel = {}) const;

    // How many commits the branch at each address the folder pushes to lies behind the newest, at most.
    QCoro::Task<int> mostCommitsBehind(CancellationToken cancel = {}) const;

    // The name the private repository's folder begins with.
    static inline const QString folderPrefix = QStringLiteral("Vellport-Fetch-");

    // The text of the private repository's own configuration file: a bare repository that names its objects as the
    // user's do (`objectFormat`, none: SHA-1), and whose `addressCount` stand-in remotes are known as partial clones'
    // sources already, so that fetches side by side never write the file. No hook or housekeeping runs there: every
    // git run on it takes WebsiteRemote's options.
    static QByteArray configurationText(const std::optional<QString> &objectFormat, qsizetype addressCount);

    ~PublishingBranchFetch();
    PublishingBranchFetch(const PublishingBranchFetch &) = delete;
    PublishingBranchFetch &operator=(const PublishingBranchFetch &) = delete;

private:
    PublishingBranchFetch(ProcessRunner runner, WebsiteRemote remote, QString branch, std::optional<double> timeout,
        Purpose purpose, ClaimedTemporaryFolder folder);
    ProcessRunOptions options() const;
    // Throws `sentence` as the purpose has it.
    [[noreturn]] void fail(const QString &sentence) const;
    // The sentence of an address other than the fetch address that failed to answer.
    QString failedAt(qsizetype index, const WebsiteRemote::Run &run) const;
    // Throws the sentence of the address at `index` that failed to answer `run`.
    [[noreturn]] void failAnswer(qsizetype index, const WebsiteRemote::Run &run) const;
    // Fetches the branches, decides the newest.
    QCoro::Task<void> fetchBranches(CancellationToken cancel);

    ProcessRunner m_runner;
    WebsiteRemote m_remote;
    QString m_branch;
    std::optional<double> m_timeout;
    Purpose m_purpose;
    QStringList m_tips;
    QString m_newest;
    // Held while in use, which a later fetch's clean-up respects.
    ClaimedTemporaryFolder m_folder;
};
