// The profile store's part that keeps what a release run made public before the run ended: the record saved as its
// website push begins, and what its GitHub release left on GitHub; and that finds out, for a record whose push the
// program's end cut short, whether the website took it.

#include "ProfileStore.h"
#include "foundation/WorkerThread.h"
#include "publishing/WebsitePublishingCheckout.h"
#include "updates/ReleaseFeedFailure.h"
#include "updates/ReleaseFeedValidator.h"
#include "updates/SparkleFeedParser.h"

#include <QPointer>

namespace {

QString heldRecordKey(const QUuid &profileID, const QString &releaseID)
{
    return uuidText(profileID) + QLatin1Char('-') + releaseID;
}

} // namespace

namespace ProfileStoreDetail {

// What the website's publishing branch says of a release.
enum class BranchHolding { holds, lacks, unknown };

QCoro::Task<QString> readCommittedFeed(
    QString homeDirectory, WebDeployConfig config, QString appName, CancellationToken cancel)
{
    const ReleaseFeedValidator validator(ProcessRunner(), homeDirectory);
    auto reading = validator.committedFeed(config, appName, cancel);
    co_return co_await reading;
}

// The release's own item (its build, with the signature the push carried) in the feed the branch holds. A branch
// without a feed holds no release; a branch that can't be read, or a feed that can't, says nothing.
QCoro::Task<BranchHolding> branchHolding(QCoro::Task<QString> reading, ReleaseManifest record)
{
    QString feed;
    try {
        feed = co_await reading;
    } catch (const ReleaseFeedFailure &failure) {
        co_return failure.kind() == ReleaseFeedFailure::Kind::missingCommittedFeed ? BranchHolding::lacks
                                                                                   : BranchHolding::unknown;
    } catch (...) {
        co_return BranchHolding::unknown;
    }
    const std::optional<QList<SparkleFeedItem>> items = SparkleFeedParser::parse(feed);
    if (!items)
        co_return BranchHolding::unknown;
    for (const SparkleFeedItem &item : *items) {
        if (item.version == record.buildNumber && item.edSignature == record.websitePublication->expectedSignature)
            co_return BranchHolding::holds;
    }
    co_return BranchHolding::lacks;
}

} // namespace ProfileStoreDetail

using ProfileStoreDetail::BranchHolding;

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
    m_recordsHeldByRuns.insert(heldRecordKey(profileID, record.id()));
    ProjectProfile profile = m_profiles[index];
    QList<ReleaseManifest> releases = profile.releases();
    // Records of the same version and build stay until the run's own record replaces them all at its end.
    releases.prepend(record);
    profile.setReleases(releases);
    profile.releaseNotOnWebsite.reset();
    replaceProfileAt(index, profile);
    auto saving = saveAndWait();
    co_await saving;
}

bool ProfileStore::isHeldByRun(const QUuid &profileID, const QString &releaseID) const
{
    return m_recordsHeldByRuns.contains(heldRecordKey(profileID, releaseID));
}

bool ProfileStore::settleRecordedBeforePush(
    const QUuid &profileID, const QString &releaseID, PushSettling settling, const QStringList &notReached)
{
    m_recordsHeldByRuns.remove(heldRecordKey(profileID, releaseID));
    const qsizetype index = indexOfProfile(profileID);
    if (index < 0)
        return false;
    ProjectProfile profile = m_profiles[index];
    QList<ReleaseManifest> releases = profile.releases();
    const auto found = std::find_if(releases.begin(), releases.end(), [&releaseID](const ReleaseManifest &release) {
        return release.id() == releaseID && release.recordedBeforePush == true;
    });
    if (found == releases.end())
        return false;
    if (settling == PushSettling::landed) {
        found->recordedBeforePush.reset();
        if (!notReached.isEmpty() && found->websitePublication)
            found->websitePublication->pushAddressesNotReached = notReached;
        profile.hasCompletedInitialSetup = true;
    } else {
        if (settling == PushSettling::neverLandedNoted) {
            profile.releaseNotOnWebsite = ReleaseNotOnWebsite {found->version, found->buildNumber};
            // What GitHub holds of this very build was left by a run that never updated the website.
            std::optional<UnfinishedGitHubRelease> &gitHub = profile.unfinishedGitHubRelease;
            if (gitHub && gitHub->version == found->version && gitHub->buildNumber == found->buildNumber
                && !gitHub->runEnd)
                gitHub->runEnd = UnfinishedGitHubRelease::RunEnd::quit;
        }
        releases.erase(found);
    }
    profile.setReleases(releases);
    replaceProfileAt(index, profile);
    saveProfiles();
    return true;
}

void ProfileStore::settleReleaseRecordedBeforePush(
    const QUuid &profileID, const QString &releaseID, bool pushLanded, const QStringList &notReached)
{
    if (!settleRecordedBeforePush(
            profileID, releaseID, pushLanded ? PushSettling::landed : PushSettling::neverLanded, notReached))
        return;
    // The newest record is followed again: the pushed one, or the one the dropped record had put behind it.
    const QList<ReleaseManifest> releases = m_profiles[indexOfProfile(profileID)].releases();
    if (!releases.isEmpty())
        startPublicationCheck(profileID, releases.first().id());
}

void ProfileStore::settleReleaseRecordedBeforePushAtQuit(
    const QUuid &profileID, const QString &releaseID, bool pushLanded)
{
    settleRecordedBeforePush(profileID, releaseID, pushLanded ? PushSettling::landed : PushSettling::neverLandedNoted);
}

void ProfileStore::startPushConfirmation(const QUuid &profileID, const QString &releaseID)
{
    const qsizetype index = indexOfProfile(profileID);
    const std::optional<ReleaseManifest> record = findRelease(profileID, releaseID);
    if (index < 0 || !record || !record->isUnconfirmedPush() || !record->websitePublication
        || isHeldByRun(profileID, releaseID) || m_activeCheckingReleaseIDs.contains(releaseID))
        return;
    m_activeCheckingReleaseIDs.insert(releaseID);
    Q_EMIT activeCheckingReleaseIDsChanged();
    confirmPush(profileID, releaseID, m_profiles[index], *record);
}

QCoro::Task<void> ProfileStore::confirmPush(
    QUuid profileID, QString releaseID, ProjectProfile profile, ReleaseManifest record)
{
    const QPointer<ProfileStore> self(this);
    // The one folder and branch a release of the app publishes from, as the run that pushed it chose them.
    const WebDeployConfig config
        = WebsitePublishingCheckout::publishingProfile(profile, m_environment.homeDirectory).webDeploy;
    auto reading = m_environment.committedFeed
        ? m_environment.committedFeed(config, profile.appName, m_lifetime.token())
        : ProfileStoreDetail::readCommittedFeed(
            m_environment.homeDirectory, config, profile.appName, m_lifetime.token());
    auto asking = ProfileStoreDetail::branchHolding(std::move(reading), record);
    const BranchHolding holding = co_await asking;
    if (!self)
        co_return;
    self->m_activeCheckingReleaseIDs.remove(releaseID);
    Q_EMIT self->activeCheckingReleaseIDsChanged();
    // A run may have taken the app on meanwhile; a record settled or gone meanwhile is left as it is.
    const std::optional<ReleaseManifest> now = self->findRelease(profileID, releaseID);
    if (!now || !now->isUnconfirmedPush() || self->isHeldByRun(profileID, releaseID))
        co_return;
    switch (holding) {
    case BranchHolding::holds:
        self->settleReleaseRecordedBeforePush(profileID, releaseID, true);
        break;
    case BranchHolding::lacks:
        if (self->settleRecordedBeforePush(profileID, releaseID, PushSettling::neverLandedNoted)) {
            const QList<ReleaseManifest> releases = self->m_profiles[self->indexOfProfile(profileID)].releases();
            if (!releases.isEmpty())
                self->startPublicationCheck(profileID, releases.first().id());
        }
        break;
    case BranchHolding::unknown:
        // Kept as it is, not confirmed: the record says when the branch was asked, and the next start or a check
        // asks again.
        self->applyPublicationResult(profileID, releaseID, std::nullopt);
        break;
    }
}

QCoro::Task<void> ProfileStore::setUnfinishedGitHubRelease(
    QUuid profileID, std::optional<UnfinishedGitHubRelease> unfinished)
{
    const qsizetype index = indexOfProfile(profileID);
    if (index < 0 || m_profiles[index].unfinishedGitHubRelease == unfinished)
        co_return;
    keepUnfinishedGitHubRelease(profileID, unfinished);
    auto saving = saveAndWait();
    co_await saving;
}

void ProfileStore::keepUnfinishedGitHubRelease(
    const QUuid &profileID, const std::optional<UnfinishedGitHubRelease> &unfinished)
{
    const qsizetype index = indexOfProfile(profileID);
    if (index < 0 || m_profiles[index].unfinishedGitHubRelease == unfinished)
        return;
    ProjectProfile profile = m_profiles[index];
    profile.unfinishedGitHubRelease = unfinished;
    replaceProfileAt(index, profile);
    saveProfiles();
}
