// The profile store's part that keeps what a release run made public before the run ended: the record saved as its
// website push begins, and what its GitHub release left on GitHub; and that writes down, for a record whose push the
// program's end cut short or that reached only some addresses, what the website's publishing branch says of it.

#include "ProfileStore.h"
#include "JsonDecoding.h"
#include "foundation/WorkerThread.h"

#include <QPointer>

namespace {

QString heldRecordKey(const QUuid &profileID, const QString &releaseID)
{
    return uuidText(profileID) + QLatin1Char('-') + releaseID;
}

// A list of push addresses as the record keeps it: none when empty.
std::optional<QStringList> keptPushAddresses(const QStringList &addresses)
{
    return addresses.isEmpty() ? std::nullopt : std::optional(addresses);
}

} // namespace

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
    // Records of the same version and build stay until the run's own record replaces them all at its end. An earlier
    // try of the build whose push is not confirmed is replaced now: had its push landed, the branch the run's checks
    // read would have listed the build as published, and the build is listed once, whatever this run's push does.
    releases.removeIf([this, &profileID, &record](const ReleaseManifest &release) {
        return release.version == record.version && release.buildNumber == record.buildNumber
            && release.isUnconfirmedPush() && !isHeldByRun(profileID, release.id());
    });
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
    const QUuid &profileID, const QString &releaseID, PushSettling settling, const PushSettlement &push)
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
        found->runEnd.reset();
        if (found->websitePublication) {
            found->websitePublication->pushAddressesNotReached = keptPushAddresses(push.notReached);
            found->websitePublication->pushAddressesNotConfirmed = keptPushAddresses(push.notConfirmed);
        }
        profile.hasCompletedInitialSetup = true;
    } else {
        // The note stays until a later release reaches its push: one that did already needs none.
        if (settling == PushSettling::neverLandedNoted && found == releases.begin()) {
            profile.releaseNotOnWebsite = ReleaseNotOnWebsite {found->version, found->buildNumber, found->runEnd};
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
    if (settling == PushSettling::landed)
        Q_EMIT pushLanded(profileID, releaseID);
    return true;
}

void ProfileStore::settleReleaseRecordedBeforePush(
    const QUuid &profileID, const QString &releaseID, const PushSettlement &push, UnfinishedGitHubRelease::RunEnd end)
{
    if (push.outcome == PushSettlement::Outcome::unknown) {
        // Not known whether the push landed: the record stays marked, no longer the run's, saying how its run ended.
        m_recordsHeldByRuns.remove(heldRecordKey(profileID, releaseID));
        const qsizetype index = indexOfProfile(profileID);
        if (index < 0)
            return;
        ProjectProfile profile = m_profiles[index];
        QList<ReleaseManifest> releases = profile.releases();
        for (ReleaseManifest &release : releases) {
            if (release.id() == releaseID && release.recordedBeforePush == true)
                release.runEnd = end;
        }
        profile.setReleases(releases);
        replaceProfileAt(index, profile);
        saveProfiles();
        if (end == UnfinishedGitHubRelease::RunEnd::failed)
            startPushSettling(profileID, releaseID);
        return;
    }
    const bool landed = push.outcome == PushSettlement::Outcome::landed;
    if (!settleRecordedBeforePush(
            profileID, releaseID, landed ? PushSettling::landed : PushSettling::neverLanded, push))
        return;
    // The newest record is followed again: the pushed one, or the one the dropped record had put behind it.
    const QList<ReleaseManifest> releases = m_profiles[indexOfProfile(profileID)].releases();
    if (!releases.isEmpty())
        startPublicationCheck(profileID, releases.first().id());
    // Where this push landed, the releases before it are now too.
    if (landed)
        startOpenPushSettling(profileID, releaseID);
}

void ProfileStore::settleReleaseRecordedBeforePushAtQuit(
    const QUuid &profileID, const QString &releaseID, const PushSettlement &push)
{
    settleRecordedBeforePush(profileID, releaseID,
        push.outcome == PushSettlement::Outcome::landed ? PushSettling::landed : PushSettling::neverLandedNoted, push);
}

bool ProfileStore::hasPushToSettle(const QUuid &profileID, const ReleaseManifest &record) const
{
    if (!record.websitePublication)
        return false;
    if (record.isUnconfirmedPush())
        return !isHeldByRun(profileID, record.id());
    return record.websitePublication->isPartial();
}

void ProfileStore::startPushSettling(const QUuid &profileID, const QString &releaseID)
{
    const std::optional<ReleaseManifest> record = findRelease(profileID, releaseID);
    if (!record || !hasPushToSettle(profileID, *record) || m_activeCheckingReleaseIDs.contains(releaseID))
        return;
    settlePushesOf(profileID, QStringList {releaseID} + openPushes(profileID, releaseID));
}

void ProfileStore::startOpenPushSettling(const QUuid &profileID, const QString &exceptReleaseID)
{
    settlePushesOf(profileID, openPushes(profileID, exceptReleaseID));
}

QStringList ProfileStore::openPushes(const QUuid &profileID, const QString &exceptReleaseID) const
{
    const qsizetype index = indexOfProfile(profileID);
    QStringList releaseIDs;
    if (index < 0)
        return releaseIDs;
    for (const ReleaseManifest &release : m_profiles[index].releases()) {
        if (release.id() != exceptReleaseID && hasPushToSettle(profileID, release))
            releaseIDs.append(release.id());
    }
    return releaseIDs;
}

void ProfileStore::settlePushesOf(const QUuid &profileID, const QStringList &releaseIDs)
{
    const qsizetype index = indexOfProfile(profileID);
    QStringList asked;
    for (const QString &releaseID : releaseIDs) {
        if (!m_activeCheckingReleaseIDs.contains(releaseID))
            asked.append(releaseID);
    }
    if (index < 0 || asked.isEmpty() || !m_environment.settlePushes)
        return;
    for (const QString &releaseID : std::as_const(asked))
        m_activeCheckingReleaseIDs.insert(releaseID);
    Q_EMIT activeCheckingReleaseIDsChanged();
    settlePushes(profileID, asked);
}

QCoro::Task<QList<PushSettlement>> ProfileStore::askedPushSettlements(QUuid profileID, QStringList releaseIDs)
{
    QList<ReleaseManifest> records;
    for (const QString &releaseID : std::as_const(releaseIDs))
        records.append(findRelease(profileID, releaseID).value_or(ReleaseManifest()));
    auto asking = m_environment.settlePushes(m_profiles[indexOfProfile(profileID)], records, m_lifetime.token());
    try {
        co_return co_await asking;
    } catch (...) {
        // Nothing learned: every record stays as it is.
    }
    co_return QList<PushSettlement>();
}

QCoro::Task<void> ProfileStore::settlePushes(QUuid profileID, QStringList releaseIDs)
{
    const QPointer<ProfileStore> self(this);
    auto asking = askedPushSettlements(profileID, releaseIDs);
    const QList<PushSettlement> settled = co_await asking;
    if (!self)
        co_return;
    // Oldest first: what a record that never landed notes on the app is the newest such record's, whose note a later
    // release's settling would otherwise overwrite with an older one's.
    QList<qsizetype> order;
    for (qsizetype i = 0; i < releaseIDs.size(); ++i)
        order.append(i);
    const QStringList history = self->releaseIDsOf(profileID);
    std::stable_sort(order.begin(), order.end(), [&history, &releaseIDs](qsizetype a, qsizetype b) {
        return history.indexOf(releaseIDs[a]) > history.indexOf(releaseIDs[b]);
    });
    // Each stays under its check until its own answer is written: settling one before it asks nothing of it anew.
    for (const qsizetype i : std::as_const(order)) {
        self->m_activeCheckingReleaseIDs.remove(releaseIDs[i]);
        self->applyPushSettlement(profileID, releaseIDs[i], settled.value(i));
    }
    Q_EMIT self->activeCheckingReleaseIDsChanged();
}

QStringList ProfileStore::releaseIDsOf(const QUuid &profileID) const
{
    const qsizetype index = indexOfProfile(profileID);
    QStringList releaseIDs;
    if (index >= 0) {
        for (const ReleaseManifest &release : m_profiles[index].releases())
            releaseIDs.append(release.id());
    }
    return releaseIDs;
}

void ProfileStore::applyPushSettlement(const QUuid &profileID, const QString &releaseID, const PushSettlement &push)
{
    // A run may have taken the app on meanwhile; a record settled or gone meanwhile is left as it is.
    const std::optional<ReleaseManifest> now = findRelease(profileID, releaseID);
    if (!now || !hasPushToSettle(profileID, *now))
        return;
    if (!now->isUnconfirmedPush()) {
        // Pushed where some addresses took it: which of them hold it now, when the branch could be read.
        if (push.outcome == PushSettlement::Outcome::unknown)
            return;
        const qsizetype index = indexOfProfile(profileID);
        ProjectProfile profile = m_profiles[index];
        QList<ReleaseManifest> releases = profile.releases();
        for (ReleaseManifest &release : releases) {
            if (release.id() != releaseID)
                continue;
            release.websitePublication->pushAddressesNotReached = keptPushAddresses(push.notReached);
            release.websitePublication->pushAddressesNotConfirmed = keptPushAddresses(push.notConfirmed);
        }
        profile.setReleases(releases);
        replaceProfileAt(index, profile);
        saveProfiles();
        forgetGitHubNoteOfWholeRelease(profileID, releaseID);
        return;
    }
    switch (push.outcome) {
    case PushSettlement::Outcome::landed:
    case PushSettlement::Outcome::neverLanded:
        if (settleRecordedBeforePush(profileID, releaseID,
                push.outcome == PushSettlement::Outcome::landed ? PushSettling::landed : PushSettling::neverLandedNoted,
                push)) {
            // The newest record is followed: the pushed one, or the one the dropped record had put behind it.
            const QList<ReleaseManifest> releases = m_profiles[indexOfProfile(profileID)].releases();
            if (!releases.isEmpty())
                startPublicationCheck(profileID, releases.first().id());
            forgetGitHubNoteOfWholeRelease(profileID, releaseID);
        }
        break;
    case PushSettlement::Outcome::unknown:
        // Kept as it is, not confirmed: the record says when the branch was asked, and the next start or a check
        // asks again.
        applyPublicationResult(profileID, releaseID, std::nullopt);
        break;
    }
}

void ProfileStore::forgetGitHubNoteOfWholeRelease(const QUuid &profileID, const QString &releaseID)
{
    const qsizetype index = indexOfProfile(profileID);
    const std::optional<ReleaseManifest> record = findRelease(profileID, releaseID);
    if (index < 0 || !record || !record->websitePublication || record->recordedBeforePush
        || record->websitePublication->isPartial())
        return;
    const std::optional<UnfinishedGitHubRelease> &gitHub = m_profiles[index].unfinishedGitHubRelease;
    // The record says what GitHub holds of it, as a completed run's does; a note of another build is another run's.
    if (gitHub && gitHub->version == record->version && gitHub->buildNumber == record->buildNumber)
        keepUnfinishedGitHubRelease(profileID, std::nullopt);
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
