// What a release run keeps in the profile store while it publishes: a run stopped, failed or killed after a public
// step leaves what it made public known to the history, the review and the window after a restart.

#include "PipelineRun.h"
#include "profiles/ProfileStore.h"

namespace {

// What the run knows of its website push: landed (where, and where not), never landed, or, when no address could
// tell after the push, not known.
PushSettlement pushSettlement(const PipelineRun &run)
{
    PushSettlement push;
    push.outcome = run.websitePushLanded->load() ? PushSettlement::Outcome::landed
        : run.websitePushUnconfirmed             ? PushSettlement::Outcome::unknown
                                                 : PushSettlement::Outcome::neverLanded;
    push.notReached = run.websitePushNotReached;
    push.notConfirmed = run.websitePushNotConfirmed;
    return push;
}

// Whether the run's push landed at every address it pushes to, its record kept: the release is as whole as a
// completed one's, however the run ended.
bool pushedWhole(const PipelineRun &run)
{
    return run.recordedBeforePush && run.websitePushLanded->load() && run.websitePushNotReached.isEmpty()
        && run.websitePushNotConfirmed.isEmpty();
}

// What stays noted of GitHub after a release whose record says what GitHub holds of its version: an earlier run's
// note of another version.
std::optional<UnfinishedGitHubRelease> gitHubNoteBesideRecord(const PipelineRun &run)
{
    std::optional<UnfinishedGitHubRelease> unfinished = run.earlierGitHubRelease;
    if (unfinished && run.keptGitHubRelease && unfinished->version == run.keptGitHubRelease->version)
        unfinished.reset();
    return unfinished;
}

} // namespace

QCoro::Task<void> PipelineManager::keepGitHubReleaseStarting(PipelineRun &run, AppInfo app)
{
    const QPointer<ProfileStore> store = m_environment.profileStore;
    if (!store)
        co_return;
    for (const ProjectProfile &profile : store->profiles()) {
        if (profile.id == run.profile.id)
            run.earlierGitHubRelease = profile.unfinishedGitHubRelease;
    }
    UnfinishedGitHubRelease unfinished;
    unfinished.version = app.version;
    unfinished.buildNumber = app.build;
    unfinished.holding = GitHubReleaseHolding::unknown;
    run.keptGitHubRelease = unfinished;
    // On disk before gh runs: the program may be closed while it does.
    auto keeping = engine(store->setUnfinishedGitHubRelease(run.profile.id, unfinished));
    co_await keeping;
}

void PipelineManager::keepGitHubReleaseHolding(PipelineRun &run)
{
    const QPointer<ProfileStore> store = m_environment.profileStore;
    if (!store || !run.keptGitHubRelease)
        return;
    std::optional<UnfinishedGitHubRelease> unfinished = run.earlierGitHubRelease;
    if (run.gitHubHolding) {
        run.keptGitHubRelease->holding = *run.gitHubHolding;
        unfinished = run.keptGitHubRelease;
    } else {
        // GitHub got nothing of this run: what an earlier one left there is still there.
        run.keptGitHubRelease.reset();
    }
    auto keeping = store->setUnfinishedGitHubRelease(run.profile.id, unfinished);
    Q_UNUSED(keeping) // saves on its own
}

QCoro::Task<void> PipelineManager::keepRecordBeforePush(PipelineRun &run, ReleaseManifest record)
{
    const QPointer<ProfileStore> store = m_environment.profileStore;
    if (!store)
        co_return;
    run.recordedBeforePush = record.id();
    // Named before the store shows it: no mark counts it as released for a moment.
    setRecordedBeforePush(ReleaseRecordKey {run.profile.id, record.id()});
    // On disk before the push: a release whose push landed is in the history whatever becomes of the run.
    auto keeping = engine(store->recordReleaseBeforePush(run.profile.id, record));
    co_await keeping;
}

void PipelineManager::settleKeptRelease(PipelineRun &run, std::optional<UnfinishedGitHubRelease::RunEnd> end)
{
    const QPointer<ProfileStore> store = m_environment.profileStore;
    // A completed run's own record replaces the one saved before its push, through "VellportReleaseCompleted".
    if (store && run.recordedBeforePush && end)
        store->settleReleaseRecordedBeforePush(run.profile.id, *run.recordedBeforePush, pushSettlement(run), *end);
    // The record is no longer a release under way: what stays of it is in the history now. A completed run's is
    // replaced only when the store takes the completion notice, which is queued already; queued calls come in the
    // order they were made.
    if (run.recordedBeforePush && end)
        setRecordedBeforePush(std::nullopt);
    else if (run.recordedBeforePush)
        QMetaObject::invokeMethod(
            this, [this] { setRecordedBeforePush(std::nullopt); }, Qt::QueuedConnection);
    if (!store || !run.keptGitHubRelease)
        return;
    std::optional<UnfinishedGitHubRelease> unfinished = run.keptGitHubRelease;
    if (end && !pushedWhole(run)) {
        unfinished->runEnd = end;
    } else {
        // A completed run's record says what GitHub holds of its version, and so does the record of a stopped or
        // failed one whose push every address took; an earlier run's note of another version still stands.
        unfinished = gitHubNoteBesideRecord(run);
    }
    auto keeping = store->setUnfinishedGitHubRelease(run.profile.id, unfinished);
    Q_UNUSED(keeping) // saves on its own
}

void PipelineManager::settleRunAtQuit()
{
    const QPointer<ProfileStore> store = m_environment.profileStore;
    if (!m_activeRun || !store)
        return;
    const PipelineRun &run = *m_activeRun;
    const bool landed = run.websitePushLanded->load();
    const bool began = run.websitePushBegan->load();
    if (run.recordedBeforePush && (landed || !began)) {
        // A push that landed stays as pushed; one that never began can't have: the record goes, as after a stop,
        // and the app keeps a note that the release is not on the website. A push under way when the program ends
        // is cut short, and only the website can say whether it landed: the record stays marked, and the next start
        // asks its publishing branch.
        store->settleReleaseRecordedBeforePushAtQuit(run.profile.id, *run.recordedBeforePush, pushSettlement(run));
        // Every address took it: the record says what GitHub holds of its version.
        if (run.keptGitHubRelease && pushedWhole(run))
            store->keepUnfinishedGitHubRelease(run.profile.id, gitHubNoteBesideRecord(run));
    } else if (!run.recordedBeforePush && run.keptGitHubRelease && !began && !run.websiteDeployed
        && !run.effectiveProfile.webDeploy.websiteRepoPath.isEmpty()) {
        // Ended while GitHub's turn ran or right after it, before anything was pushed: the website was not updated.
        UnfinishedGitHubRelease unfinished = *run.keptGitHubRelease;
        unfinished.runEnd = UnfinishedGitHubRelease::RunEnd::quit;
        store->keepUnfinishedGitHubRelease(run.profile.id, unfinished);
    }
    // On disk now: the program's writers are flushed and gone next.
    store->flushSaves();
}
