#pragma once

// The state one release run keeps across its phases (never stored in the manager), and what the manager's
// stage files share. Internal to the pipeline.

#include "PipelineManager.h"
#include "tools/AppSourceCheckout.h"
#include "updates/ReleaseFeed.h"

#include <QStringList>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

struct PipelineRun
{
    // The arguments of start().
    QString projectURL;
    AppSourceSelection appSource;
    QString scheme;
    std::optional<QString> version;
    std::optional<qint64> buildNumber;
    QString releaseNotes;
    ProjectProfile profile;
    PipelineRunKind kind = PipelineRunKind::release;
    CancellationToken cancel;

    // Set by the preflight.
    bool fullRelease = false;
    Instant startTime = 0;
    // The project to archive, or the built app; inside the worktree when a committed branch is built.
    QString buildURL;
    // The profile as the run applies it; its project path points into the worktree when there is one.
    ProjectProfile effectiveProfile;
    // The website folder as the profile sets it (empty: none), before the one rule named the folder the release
    // publishes from in the profiles above.
    QString websiteFolderSetting;
    std::optional<AppSourceCheckout> checkout;
    std::optional<QString> signingIdentity;
    // The kind of the chosen identity, which decides notarization whatever text names it (a pinned hash too).
    bool signsWithDeveloperID = false;
    // The update feeds already published, read by the feed check.
    QStringList publishedFeeds;

    // Set by the packaging stage; the notes file's path is empty when it could not be saved.
    QString notesURL;
    QString notesText;

    // Set by the deployment: what the GitHub release left on GitHub ("v" and the version under `gitHubTag`; none
    // while nothing), whether the deployer finished with the website, whether it began to push and whether the
    // website's push landed (the deployer said so, from any thread), so that a run that stops, fails or is cut short
    // by the program's end in between says what is public; the push addresses seen holding a release that did not
    // reach every one, those that refused it (and those that could not be asked afterwards); and whether no address
    // could tell, after the push, whether it took the release.
    std::optional<GitHubReleaseHolding> gitHubHolding;
    QString gitHubTag;
    bool websiteDeployed = false;
    std::shared_ptr<std::atomic<bool>> websitePushBegan = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> websitePushLanded = std::make_shared<std::atomic<bool>>(false);
    QStringList websitePushReached;
    QStringList websitePushNotReached;
    QStringList websitePushNotConfirmed;
    bool websitePushUnconfirmed = false;
    // What the run keeps in the profile store while it publishes (when the manager has one): the id of the record
    // saved before the website push, what it noted there of its GitHub release, and the note of an earlier run it
    // took the place of (put back when this run leaves none of its own).
    std::optional<QString> recordedBeforePush;
    std::optional<UnfinishedGitHubRelease> keptGitHubRelease;
    std::optional<UnfinishedGitHubRelease> earlierGitHubRelease;

    bool isLocalTestBuild() const { return kind == PipelineRunKind::localTestBuild; }
};

// Thrown out of an engine's await when the manager was destroyed meanwhile; the run then ends without
// touching the manager. Not a std::exception, so no handler of a stage catches it by accident.
struct PipelineManagerGone
{
};

template<typename T> QCoro::Task<T> PipelineManager::engine(QCoro::Task<T> task)
{
    const std::shared_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!*alive)
            throw PipelineManagerGone();
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        try {
            result = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!*alive)
            throw PipelineManagerGone();
        if (failure)
            std::rethrow_exception(failure);
        co_return std::move(*result);
    }
}

// The update-signing key file of the profile: its own path, or the default key file.
QString updateSigningKeyPath(const ProjectProfile &profile);

// The update feed address the built app carries: the profile's download pattern with "{dmg}" as "appcast.xml".
QString embeddedFeedAddress(const ProjectProfile &profile);

// Throws the sentence that names the app's project when nothing exists at `project` (moved or removed since the
// review), before the run fails on a file inside it.
void requireProjectPresent(const QString &project, const QString &appName);

// Throws what refuses the release's update feed (SparkleAutoResolver::releaseFeed): a placeholder address as the feed
// rules' error, the others in the program's domain.
void requirePublishableFeed(const ReleaseFeed &feed);

// The separator line of the log: 53 "━".
QString pipelineSeparatorLine();
// The sentence an error shows the user.
QString describePipelineError(std::exception_ptr error);
