#pragma once

// The website's publishing branch as the remote has it, fetched without file contents into a private repository
// of its own that borrows the user's objects. The user's repository is left exactly as it was: a filtered fetch
// in it would rewrite its configuration into a partial clone's and leave the fetched branch without the contents
// an offline log or checkout needs. The private repository sees the user's configuration as git evaluates it for
// the user's repository (remote address, credentials, conditional includes), reads only the contents it is asked
// for, and is deleted with this object.

#include "foundation/Cancellation.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class PublishingBranchFetch
{
public:
    // Fetches `branch` from the origin of the repository whose root is `repository` into FETCH_HEAD of a new
    // private repository in the temporary folder; every git command within `timeout` seconds. Throws
    // ReleaseFeedFailure::websiteRepository "Could not check the website publishing branch: " followed by git's
    // error output when git refuses, the runner's failures, and CancellationError.
    static QCoro::Task<std::shared_ptr<PublishingBranchFetch>> fetch(
        ProcessRunner runner, QString repository, QString branch, double timeout, CancellationToken cancel = {});

    // Runs git with `arguments` on the private repository (FETCH_HEAD names the fetched branch); a content that
    // is not there yet is fetched from the origin as it is read.
    QCoro::Task<ProcessResult> git(
        QStringList arguments, std::optional<qint64> captureLimit = std::nullopt, CancellationToken cancel = {}) const;

    // The name the private repository's folder begins with.
    static inline const QString folderPrefix = QStringLiteral("Vellport-Fetch-");

    // The text of a git configuration file holding `listing`, the output of "git config --list --show-scope -z",
    // in its order, less what belongs to one repository alone (its format, its extensions but the one naming its
    // objects, its work tree) and the includes already resolved in it. Each entry keeps its value exactly, also
    // across line breaks and quotes.
    static QByteArray configurationText(const QByteArray &listing);

    PublishingBranchFetch(const PublishingBranchFetch &) = delete;
    PublishingBranchFetch &operator=(const PublishingBranchFetch &) = delete;

private:
    PublishingBranchFetch(ProcessRunner runner, QString repository, double timeout);
    ProcessRunOptions options() const;

    ProcessRunner m_runner;
    QString m_repository;
    double m_timeout;
    QTemporaryDir m_folder;
};
