#pragma once

// The one owner of the user's project profiles: loads and repairs the profile file, keeps the selected app,
// creates, imports, replaces and deletes profiles and saves the whole list after every change. It also
// records completed releases and follows their website publication until it is live or needs attention.
// Main thread only.

#include "ProfilePersistence.h"
#include "ProjectProfile.h"
#include "foundation/AppNotificationCenter.h"
#include "foundation/Cancellation.h"
#include "foundation/Clock.h"
#include "foundation/ReadsInFlight.h"
#include "foundation/SerialQueue.h"

#include <QCoroTask>
#include <QDir>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class MonitoringRecorder;
class WebsitePublicationProbe;

// What the website's publishing branch told of a release's push, or that it could not be read.
struct PushSettlement
{
    enum class Outcome {
        // The branch holds the release, at the newest commit of the addresses.
        landed,
        // It doesn't.
        neverLanded,
        // It could not be read.
        unknown,
    };
    Outcome outcome = Outcome::unknown;
    // The push addresses, as sentences show them, whose branch was read without the release, and those that could
    // not be asked.
    QStringList notReached;
    QStringList notConfirmed;

    friend bool operator==(const PushSettlement &, const PushSettlement &) = default;
};

// What the store reaches outside itself; tests replace each part.
struct ProfileStoreEnvironment
{
    QString homeDirectory = QDir::homePath();
    AppNotificationCenter *notifications = &AppNotificationCenter::defaultCenter();
    std::shared_ptr<Clock> clock = Clock::system();
    WebsitePublicationProbe *probe = nullptr; // the shared probe when null
    std::shared_ptr<SerialQueue> persistenceQueue; // a worker queue when null
    // Finds out what became of the website pushes of `records`, releases of `profile` whose push the program's end
    // cut short or that reached only some of the addresses the website folder pushes to: one settlement each, in
    // order. Null: such records stay as they are.
    std::function<QCoro::Task<QList<PushSettlement>>(
        ProjectProfile profile, QList<ReleaseManifest> records, CancellationToken cancel)>
        settlePushes;
};

class ProfileStore : public QObject, public ReadsInFlight
{
    Q_OBJECT
    Q_PROPERTY(QList<ProjectProfile> profiles READ profiles WRITE setProfiles NOTIFY profilesChanged)
    Q_PROPERTY(QUuid selectedProfileID READ selectedProfileIDValue NOTIFY selectedProfileIDChanged)
    Q_PROPERTY(
        QStringList activeCheckingReleaseIDs READ activeCheckingReleaseIDList NOTIFY activeCheckingReleaseIDsChanged)

public:
    // The store on "~/.vellport/profiles.json": creates the folder (owner-only), loads, flushes at quit,
    // records completed releases and resumes pending publication checks.
    explicit ProfileStore(std::shared_ptr<MonitoringRecorder> monitoring = nullptr,
        ProfileStoreEnvironment environment = {}, QObject *parent = nullptr);
    // A store in memory, seeded with the list, first one selected; never touches the disk.
    explicit ProfileStore(
        const QList<ProjectProfile> &profiles, ProfileStoreEnvironment environment = {}, QObject *parent = nullptr);
    ~ProfileStore() override;

    static const QString &inMemoryPath();

    const QList<ProjectProfile> &profiles() const { return m_profiles; }
    // Changes the published list only; does not save.
    void setProfiles(const QList<ProjectProfile> &profiles);
    std::optional<QUuid> selectedProfileID() const { return m_selectedProfileID; }
    // Changes the published selection only; the selection is never stored.
    void setSelectedProfileID(const std::optional<QUuid> &id);
    QSet<QString> activeCheckingReleaseIDs() const { return m_activeCheckingReleaseIDs; }
    QSet<QString> activeWebsiteChecks() const { return m_activeWebsiteChecks; }
    const QString &storeURL() const { return m_storeURL; }
    bool isInMemory() const { return m_storeURL == inMemoryPath(); }
    const std::shared_ptr<MonitoringRecorder> &monitoring() const { return m_monitoring; }

    // The selected profile, else the first, else nothing.
    std::optional<ProjectProfile> selectedProfile() const;
    // Replaces the profile with the same id and saves; a profile not in the list is ignored.
    void setSelectedProfile(const std::optional<ProjectProfile> &profile);

    void loadProfiles();
    void saveProfiles();
    // Returns once every list handed to the profile file's writer so far is written (or could not be). Any thread
    // but the writer's: the program's end waits for it, also from another thread than the store's.
    void flushSaves() const;

    std::optional<ProjectProfile> profileForProjectPath(const QString &path) const;
    ProjectProfile addProfile(const QString &name, const QString &appName);
    ProjectProfile importProject(
        const QString &appName, const QString &bundleIdentifier, const std::optional<QString> &projectPath = {});
    void deleteProfile(const QUuid &id);
    void removeProfilesWithMissingProjects();
    void resetSigningSettings(const QUuid &id);
    void removeAllProfiles();

    // The repairs applied to every profile at load.
    ProjectProfile normalizeProfile(ProjectProfile profile) const;
    // The first candidate folder beside the outputs or the project that holds ".git".
    std::optional<QString> discoverWebsiteFolder(
        const QString &outputFolder, const QString &appName, const std::optional<QString> &projectPath = {}) const;

    // Publication follow-up of completed releases.
    void recordCompletedRelease(const AppNotification &notification);
    void resumePendingPublicationChecks();
    void startPublicationCheck(const QUuid &profileID, const QString &releaseID);
    std::optional<ReleaseManifest> findRelease(const QUuid &profileID, const QString &releaseID) const;
    // `unreachableProxy`: the proxy the check could not reach, or that asked for credentials
    // (`proxyAsksForCredentials`), noted in the record (none when it reached the site); `lfsPointerServedAt`: the
    // address the check found serving a Git LFS pointer in place of the file.
    void applyPublicationResult(const QUuid &profileID, const QString &releaseID,
        std::optional<WebsitePublicationState> newState, std::optional<QString> unreachableProxy = std::nullopt,
        bool proxyAsksForCredentials = false, std::optional<QString> lfsPointerServedAt = std::nullopt);
    void recheckPublication(const QUuid &profileID, const QString &releaseID);
    bool isCheckingPublication(const QString &releaseID) const;

    // What a release run keeps here while it publishes, so that what it made public is known after a stop, a
    // failure or the program's end, as far as the profile with `profileID` is still there. The awaitable ones
    // return once the profile file holds the change (or could not take it).
    // Puts `record`, marked recordedBeforePush, first in the profile's history as the run's website push begins; the
    // run holds it until it settles it (no check settles it meanwhile). The app's note of a release not on the
    // website goes: this one is on its way.
    QCoro::Task<void> recordReleaseBeforePush(QUuid profileID, ReleaseManifest record);
    // The run ended without completing (`end`: stopped or failed): the record it saved before its push stays in the
    // history, no longer marked, and is followed as a completed one is, when the push landed (keeping the push
    // addresses the settlement names); it goes when the push never landed; and when whether it landed is not known,
    // it stays marked, no longer the run's, noting how its run ended. After a failure no address could be asked
    // about: the website's publishing branch is asked at once. After a stop the addresses were asked right after it,
    // and a host may still apply a push whose answer it had not sent when git was ended: the branch is asked by a
    // check, at the next start or after the next release.
    void settleReleaseRecordedBeforePush(const QUuid &profileID, const QString &releaseID, const PushSettlement &push,
        UnfinishedGitHubRelease::RunEnd end);
    // The program quits while a run holds that record and its push has landed or never began: settled as above,
    // except that a push that never began also leaves the note that the release is not on the website
    // (releaseNotOnWebsite), and the app's GitHub note of the same build says the website was not updated. Nothing is
    // followed: the next start does that.
    void settleReleaseRecordedBeforePushAtQuit(
        const QUuid &profileID, const QString &releaseID, const PushSettlement &push);
    // Sets (or, with none, removes) what GitHub holds of a release of the app that a run did not finish.
    QCoro::Task<void> setUnfinishedGitHubRelease(QUuid profileID, std::optional<UnfinishedGitHubRelease> unfinished);
    // The same, saved without waiting for the file.
    void keepUnfinishedGitHubRelease(const QUuid &profileID, const std::optional<UnfinishedGitHubRelease> &unfinished);
    // The checks of releases' publication (a follow-up's or one asked for), while any runs.
    QStringList readsInFlight() const override;
    // Whether the record is one a run saved before its push and still holds.
    bool isHeldByRun(const QUuid &profileID, const QString &releaseID) const;

Q_SIGNALS:
    void profilesChanged();
    void selectedProfileIDChanged();
    void activeCheckingReleaseIDsChanged();
    // A record saved as its push began is now known to hold a release some address took: by a stopped or failed
    // run's end, by the program's quit or by the website's publishing branch (the next start, a check). Emitted once
    // the record is kept as pushed, so that what follows a release moves on above it whichever way its run ended.
    void pushLanded(const QUuid &profileID, const QString &releaseID);

private:
    ProfileStore(const QString &storeURL, ProfileStoreEnvironment environment,
        std::shared_ptr<MonitoringRecorder> monitoring, QObject *parent);

    QUuid selectedProfileIDValue() const { return m_selectedProfileID.value_or(QUuid()); }
    QStringList activeCheckingReleaseIDList() const;
    ProfilePersistence &persistence();
    QString expandTilde(const QString &path) const;
    void moveUnreadableFileAside(const QString &reason);
    void replaceProfileAt(qsizetype index, const ProjectProfile &profile);
    qsizetype indexOfProfile(const QUuid &id) const;
    WebsitePublicationProbe &probe() const;
    QCoro::Task<void> followPublication(QUuid profileID, QString releaseID, QString key);
    // Whether the record's push is one to settle: saved before its push and no run holds it any more (the program's
    // end cut the push short), or one that reached only some of the website folder's push addresses.
    bool hasPushToSettle(const QUuid &profileID, const ReleaseManifest &record) const;
    // Asks (settlePushes) what became of the push of the record `releaseID`, and of the app's other open pushes,
    // those not under a check already; the records are under a check meanwhile.
    void startPushSettling(const QUuid &profileID, const QString &releaseID);
    // The same for the app's open pushes, but `exceptReleaseID`'s: a later push may have brought up the addresses an
    // earlier one did not reach, and the branch read after it tells of an earlier push not confirmed.
    void startOpenPushSettling(const QUuid &profileID, const QString &exceptReleaseID = {});
    // The app's records whose push is one to settle (hasPushToSettle), but `exceptReleaseID`'s.
    QStringList openPushes(const QUuid &profileID, const QString &exceptReleaseID) const;
    // The ids of the app's records, newest first.
    QStringList releaseIDsOf(const QUuid &profileID) const;
    void settlePushesOf(const QUuid &profileID, const QStringList &releaseIDs);
    QCoro::Task<void> settlePushes(QUuid profileID, QStringList releaseIDs);
    // What settlePushes answers of the records (of a profile the store holds); nothing learned when it fails.
    QCoro::Task<QList<PushSettlement>> askedPushSettlements(QUuid profileID, QStringList releaseIDs);
    // What the settlement says, written into the record: one saved before its push is kept as pushed (and followed),
    // taken out with the note that the release is not on the website (while no later release is in the history), or,
    // without an answer, kept marked with when it was asked; another's push addresses are those the branch was read
    // without. A record made whole so takes the app's note of what its run left on GitHub with it.
    void applyPushSettlement(const QUuid &profileID, const QString &releaseID, const PushSettlement &push);
    // Takes away the app's note of what a run left on GitHub when it is of the record's build and the record is whole:
    // pushed and held at every address, as a completed run's record is.
    void forgetGitHubNoteOfWholeRelease(const QUuid &profileID, const QString &releaseID);
    // How a record saved before its push is settled; see settleReleaseRecordedBeforePush and the quit's form.
    enum class PushSettling { landed, neverLanded, neverLandedNoted };
    // Settles it; false when the profile or the marked record is gone.
    bool settleRecordedBeforePush(
        const QUuid &profileID, const QString &releaseID, PushSettling settling, const PushSettlement &push = {});
    QCoro::Task<void> runManualRecheck(QUuid profileID, QString releaseID, ReleaseManifest record);
    // Saves, and returns once the profile file holds the list (or could not take it).
    QCoro::Task<void> saveAndWait();

    QList<ProjectProfile> m_profiles;
    std::optional<QUuid> m_selectedProfileID;
    std::shared_ptr<MonitoringRecorder> m_monitoring;
    std::shared_ptr<ProfilePersistence> m_persistence;
    QString m_storeURL;
    QSet<QString> m_activeWebsiteChecks;
    QSet<QString> m_activeCheckingReleaseIDs;
    // The follow-ups' checks that wait for the probe's answer now (between checks a follow-up only sleeps).
    int m_followUpChecksInFlight = 0;
    // The records runs saved before their pushes and have not settled, as "<profile id>-<release id>".
    QSet<QString> m_recordsHeldByRuns;
    ProfileStoreEnvironment m_environment;
    QMetaObject::Connection m_quitConnection;
    // Wakes the follow-ups still waiting when the store goes away.
    CancellationSource m_lifetime;
};
