// The profile store's part that records completed releases and follows their website publication.

#include "JsonDecoding.h"
#include "ProfileStore.h"
#include "ReleaseNotificationEvent.h"
#include "analytics/MonitoringRecorder.h"
#include "foundation/VellportError.h"
#include "publishing/WebsitePublicationProbe.h"

#include <QPointer>

namespace {

constexpr auto kFollowUpInterval = std::chrono::seconds(30);
constexpr double kFollowUpLimitSeconds = 900.0;

const QString kVerificationStage = QStringLiteral("verification");

QString followUpKey(const QUuid &profileID, const QString &releaseID)
{
    return uuidText(profileID) + QLatin1Char('-') + releaseID;
}

} // namespace

void ProfileStore::recordCompletedRelease(const AppNotification &notification)
{
    if (notification.object.metaType() != QMetaType::fromType<ReleaseManifest>())
        return;
    const ReleaseManifest manifest = notification.object.value<ReleaseManifest>();
    const auto selected = selectedProfile();
    if (!selected)
        return;
    const QString appName = manifest.appName.toLower();
    qsizetype index = -1;
    if (appName.isEmpty() || appName == selected->appName.toLower()) {
        index = indexOfProfile(selected->id);
    } else {
        for (qsizetype i = 0; i < m_profiles.size(); ++i) {
            if (m_profiles[i].appName.toLower() == appName) {
                index = i;
                break;
            }
        }
    }
    if (index < 0)
        return;

    ProjectProfile target = m_profiles[index];
    QList<ReleaseManifest> releases = target.releases();
    releases.removeIf([this, &manifest, &target](const ReleaseManifest &release) {
        const bool replaced = release.version == manifest.version && release.buildNumber == manifest.buildNumber;
        // The record its run saved before the push is among them: no run holds it any more.
        if (replaced)
            m_recordsHeldByRuns.remove(uuidText(target.id) + QLatin1Char('-') + release.id());
        return replaced;
    });
    releases.prepend(manifest);
    target.setReleases(releases);
    target.hasCompletedInitialSetup = true;
    replaceProfileAt(index, target);
    saveProfiles();
    startPublicationCheck(target.id, manifest.id());
    // Where this release was pushed, the releases before it are now too, and the branch tells of the pushes not
    // confirmed before it.
    if (manifest.websitePublication)
        startOpenPushSettling(target.id, manifest.id());
}

void ProfileStore::resumePendingPublicationChecks()
{
    const QList<ProjectProfile> profiles = m_profiles;
    for (const ProjectProfile &profile : profiles) {
        const QList<ReleaseManifest> releases = profile.releases();
        if (releases.isEmpty())
            continue;
        // A newest record still saved before its push, whose run never settled it, is asked about first, in one
        // reading of the branch with the app's other open pushes.
        const ReleaseManifest &newest = releases.first();
        if (newest.isUnconfirmedPush()) {
            startPushSettling(profile.id, newest.id());
            continue;
        }
        if (newest.websitePublication && newest.websitePublication->state == WebsitePublicationState::pending)
            startPublicationCheck(profile.id, newest.id());
        // What the branch says of the other open pushes is read again too (which addresses hold a release that reached
        // only some, whether one not confirmed landed).
        startOpenPushSettling(profile.id);
    }
}

std::optional<ReleaseManifest> ProfileStore::findRelease(const QUuid &profileID, const QString &releaseID) const
{
    const qsizetype index = indexOfProfile(profileID);
    if (index < 0)
        return std::nullopt;
    for (const ReleaseManifest &release : m_profiles[index].releases()) {
        if (release.id() == releaseID)
            return release;
    }
    return std::nullopt;
}

void ProfileStore::startPublicationCheck(const QUuid &profileID, const QString &releaseID)
{
    const auto record = findRelease(profileID, releaseID);
    // A record saved before its push is no release to follow until the push is known to have landed: its run
    // settles it, or, when no run holds it any more, the website's publishing branch is asked.
    if (record && record->isUnconfirmedPush()) {
        startPushSettling(profileID, releaseID);
        return;
    }
    if (!record || !record->websitePublication || record->websitePublication->state != WebsitePublicationState::pending)
        return;
    const QString key = followUpKey(profileID, releaseID);
    if (m_activeWebsiteChecks.contains(key))
        return;
    m_activeWebsiteChecks.insert(key);
    // Runs on its own; the store keeps no handle and never cancels it.
    followPublication(profileID, releaseID, key);
}

QCoro::Task<void> ProfileStore::followPublication(QUuid profileID, QString releaseID, QString key)
{
    const QPointer<ProfileStore> self(this);
    const std::shared_ptr<MonitoringRecorder> monitoring = m_monitoring;
    const std::shared_ptr<Clock> clock = m_environment.clock;
    WebsitePublicationProbe &probe = this->probe();
    const CancellationToken lifetime = m_lifetime.token();
    std::optional<QString> monitoringReleaseID;
    if (const auto record = findRelease(profileID, releaseID))
        monitoringReleaseID = record->monitoringReleaseID;

    while (self && !lifetime.isCancelled()) {
        const qsizetype index = self->indexOfProfile(profileID);
        if (index < 0)
            break;
        const QList<ReleaseManifest> releases = self->m_profiles[index].releases();
        // A newer release of the same app ends the follow-up of this one.
        if (releases.isEmpty() || releases.first().id() != releaseID)
            break;
        const auto record = self->findRelease(profileID, releaseID);
        if (!record || !record->websitePublication
            || record->websitePublication->state != WebsitePublicationState::pending)
            break;
        const Instant pushedAt = record->websitePublication->pushedAt;

        // Named tasks: g++ 12 destroys temporaries inside a co_await expression twice.
        auto checking = probe.check(*record, lifetime);
        ++self->m_followUpChecksInFlight;
        const PublicationAnswer answer = co_await checking;
        if (!self)
            break;
        --self->m_followUpChecksInFlight;
        if (answer.live) {
            self->applyPublicationResult(profileID, releaseID, WebsitePublicationState::live);
            break;
        }
        // The host serves a Git LFS pointer in place of the file: no later pass would find it live.
        if (answer.lfsPointerAt) {
            self->applyPublicationResult(profileID, releaseID, WebsitePublicationState::needsAttention, std::nullopt,
                false, answer.lfsPointerAt);
            break;
        }
        if (clock->now() - pushedAt >= kFollowUpLimitSeconds) {
            self->applyPublicationResult(profileID, releaseID, WebsitePublicationState::needsAttention,
                answer.unreachableProxy, answer.proxyAsksForCredentials);
            break;
        }
        // The record says at once that a proxy stands in the way, how, and again when it no longer does.
        if (record->websitePublication->unreachableProxy != answer.unreachableProxy
            || record->websitePublication->proxyAsksForCredentials.value_or(false) != answer.proxyAsksForCredentials)
            self->applyPublicationResult(
                profileID, releaseID, std::nullopt, answer.unreachableProxy, answer.proxyAsksForCredentials);
        try {
            auto pause = clock->sleep(kFollowUpInterval, lifetime);
            co_await pause;
        } catch (const CancellationError &) {
            // The next pass decides.
        }
    }
    if (self)
        self->m_activeWebsiteChecks.remove(key);
    monitoring->finishRelease(monitoringReleaseID, QStringLiteral("unconfirmed"), nullptr, kVerificationStage);
}

void ProfileStore::applyPublicationResult(const QUuid &profileID, const QString &releaseID,
    std::optional<WebsitePublicationState> newState, std::optional<QString> unreachableProxy,
    bool proxyAsksForCredentials, std::optional<QString> lfsPointerServedAt)
{
    const qsizetype index = indexOfProfile(profileID);
    if (index < 0)
        return;
    ProjectProfile profile = m_profiles[index];
    QList<ReleaseManifest> releases = profile.releases();
    const auto found = std::find_if(releases.begin(), releases.end(),
        [&releaseID](const ReleaseManifest &release) { return release.id() == releaseID; });
    if (found == releases.end() || !found->websitePublication)
        return;
    ReleaseManifest &record = *found;
    WebsitePublication &publication = *record.websitePublication;
    const WebsitePublicationState oldState = publication.state;

    if (newState == WebsitePublicationState::needsAttention && oldState == WebsitePublicationState::pending)
        m_monitoring->finishRelease(
            record.monitoringReleaseID, QStringLiteral("unconfirmed"), nullptr, kVerificationStage);
    else if (newState == WebsitePublicationState::live && oldState != WebsitePublicationState::live)
        m_monitoring->finishRelease(
            record.monitoringReleaseID, QStringLiteral("succeeded"), nullptr, kVerificationStage);

    if (newState)
        publication.state = *newState;
    publication.lastCheckedAt = m_environment.clock->now();
    publication.unreachableProxy = newState == WebsitePublicationState::live ? std::nullopt : unreachableProxy;
    publication.proxyAsksForCredentials
        = publication.unreachableProxy && proxyAsksForCredentials ? std::optional(true) : std::nullopt;
    publication.lfsPointerServedAt = newState == WebsitePublicationState::live ? std::nullopt : lfsPointerServedAt;
    const ReleaseManifest updated = record;
    profile.setReleases(releases);
    replaceProfileAt(index, profile);
    saveProfiles();

    if (newState && *newState != oldState && *newState != WebsitePublicationState::pending) {
        ReleaseNotificationEvent event;
        event.profileID = profileID;
        event.releaseID = releaseID;
        event.appName = updated.appName;
        event.version = updated.version;
        event.outcome = *newState == WebsitePublicationState::live ? ReleaseNotificationEvent::Outcome::live
                                                                   : ReleaseNotificationEvent::Outcome::needsAttention;
        m_environment.notifications->post(ReleaseNotificationEvent::notificationName(), QVariant::fromValue(event));
    }
}

void ProfileStore::recheckPublication(const QUuid &profileID, const QString &releaseID)
{
    const auto record = findRelease(profileID, releaseID);
    if (!record || !record->websitePublication)
        return;
    // Whether its push landed first: the website's publishing branch is asked, not the live site.
    if (record->isUnconfirmedPush()) {
        startPushSettling(profileID, releaseID);
        return;
    }
    if (m_activeCheckingReleaseIDs.contains(releaseID))
        return;
    m_activeCheckingReleaseIDs.insert(releaseID);
    Q_EMIT activeCheckingReleaseIDsChanged();
    runManualRecheck(profileID, releaseID, *record);
}

QCoro::Task<void> ProfileStore::runManualRecheck(QUuid profileID, QString releaseID, ReleaseManifest record)
{
    const QPointer<ProfileStore> self(this);
    // A release that reached only some of the website folder's push addresses: which hold it is read again first.
    if (record.websitePublication->isPartial() && m_environment.settlePushes) {
        auto settling = askedPushSettlements(profileID, QStringList {releaseID});
        const QList<PushSettlement> settled = co_await settling;
        if (!self)
            co_return;
        self->applyPushSettlement(profileID, releaseID, settled.value(0));
    }
    auto checking = self->probe().check(record, self->m_lifetime.token());
    const PublicationAnswer answer = co_await checking;
    if (!self)
        co_return;
    self->m_activeCheckingReleaseIDs.remove(releaseID);
    Q_EMIT self->activeCheckingReleaseIDsChanged();
    // A host that serves a Git LFS pointer in place of the file needs attention, whoever asked.
    const std::optional<WebsitePublicationState> found = answer.live ? std::optional(WebsitePublicationState::live)
        : answer.lfsPointerAt ? std::optional(WebsitePublicationState::needsAttention)
                              : std::nullopt;
    self->applyPublicationResult(
        profileID, releaseID, found, answer.unreachableProxy, answer.proxyAsksForCredentials, answer.lfsPointerAt);
}
