// The profile store's part that keeps what a release run made public before the run ended: the record saved as its
// website push begins, and what its GitHub release left on GitHub.

#include "ProfileStore.h"
#include "foundation/WorkerThread.h"

QCoro::Task<void> ProfileStore::saveAndWait()
{
    saveProfiles();
    if (isInMemory())
        co_return;
    // The writer, not the store: the store may be gone when the write ends.
    const std::shared_ptr<ProfilePersistence> writer = m_persistence;
    auto flushing = onWorkerThread<void>([writer] { writer->flushSynchronously(); });
    co_await flushing;
}

QCoro::Task<void> ProfileStore::recordReleaseBeforePush(QUuid profileID, ReleaseManifest record)
{
    const qsizetype index = indexOfProfile(profileID);
    if (index < 0)
        co_return;
    record.recordedBeforePush = true;
    ProjectProfile profile = m_profiles[index];
    QList<ReleaseManifest> releases = profile.releases();
    // Records of the same version and build stay until the run's own record replaces them all at its end.
    releases.prepend(record);
    profile.setReleases(releases);
    replaceProfileAt(index, profile);
    auto saving = saveAndWait();
    co_await saving;
}

void ProfileStore::settleReleaseRecordedBeforePush(const QUuid &profileID, const QString &releaseID, bool pushLanded)
{
    const qsizetype index = indexOfProfile(profileID);
    if (index < 0)
        return;
    ProjectProfile profile = m_profiles[index];
    QList<ReleaseManifest> releases = profile.releases();
    const auto found = std::find_if(releases.begin(), releases.end(), [&releaseID](const ReleaseManifest &release) {
        return release.id() == releaseID && release.recordedBeforePush == true;
    });
    if (found == releases.end())
        return;
    if (pushLanded) {
        found->recordedBeforePush.reset();
        profile.hasCompletedInitialSetup = true;
    } else {
        releases.erase(found);
    }
    profile.setReleases(releases);
    replaceProfileAt(index, profile);
    saveProfiles();
    // The newest record is followed again: the pushed one, or the one the dropped record had put behind it.
    if (!releases.isEmpty())
        startPublicationCheck(profileID, releases.first().id());
}

QCoro::Task<void> ProfileStore::setUnfinishedGitHubRelease(
    QUuid profileID, std::optional<UnfinishedGitHubRelease> unfinished)
{
    const qsizetype index = indexOfProfile(profileID);
    if (index < 0 || m_profiles[index].unfinishedGitHubRelease == unfinished)
        co_return;
    ProjectProfile profile = m_profiles[index];
    profile.unfinishedGitHubRelease = unfinished;
    replaceProfileAt(index, profile);
    auto saving = saveAndWait();
    co_await saving;
}
