#pragma once

// The main window's central model: the active app and each app's unsaved editor values (its draft), the scheme
// list, folder statuses, icons, version facts, app-source and website status per app, the status mark of each
// studio step and each app's readiness line, and the step models it owns (release notes, signing, update set-up,
// website change review). Main thread only.
//
// Slow work runs as coroutines on the main thread. A result is applied only while the app it was started for is
// still active and its generation token is unchanged, and a new refresh of the same kind supersedes the one
// before, so results that arrive late or out of order never overwrite newer ones.
//
// Per-app maps reach QML through invokable getters keyed by the profile id text, each with a revision property
// that changes with its map; pictures through the studio image provider (StudioImageProvider).

#include "AppSourceState.h"
#include "ProfileReadiness.h"
#include "ReleaseNotesViewModel.h"
#include "ReleasePipeline.h"
#include "ReleasePreFlightCheck.h"
#include "ReleaseReviewBuilder.h"
#include "SigningViewModel.h"
#include "SparkleViewModel.h"
#include "StudioEnvironment.h"
#include "StudioImageProvider.h"
#include "UpdatePublishingReadiness.h"
#include "WebsiteChangeReviewViewModel.h"
#include "WebsiteStatusRefreshButtonState.h"
#include "WizardStepStatus.h"
#include "foundation/ReadsInFlight.h"
#include "profiles/ProfileFileInspector.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProjectProfile.h"
#include "profiles/StudioStep.h"
#include "publishing/WebsiteRepositoryStatus.h"
#include "tools/AppSourceBranch.h"
#include "tools/AppSourceSelection.h"
#include "tools/AppSourceStatus.h"
#include "tools/VersionInfo.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

class AppIconDataCache;

class StudioViewModel : public QObject, public ReadsInFlight
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ReleaseNotesViewModel *releaseNotesVM READ releaseNotesVM CONSTANT)
    Q_PROPERTY(SigningViewModel *signingVM READ signingVM CONSTANT)
    Q_PROPERTY(SparkleViewModel *sparkleVM READ sparkleVM CONSTANT)
    Q_PROPERTY(WebsiteChangeReviewViewModel *websiteChangeReview READ websiteChangeReview CONSTANT)
    Q_PROPERTY(ProfileStore *profileStore READ profileStore WRITE setProfileStore NOTIFY profileStoreChanged)

    Q_PROPERTY(double workspaceSidebarWidth READ workspaceSidebarWidth WRITE setWorkspaceSidebarWidth NOTIFY
            workspaceSidebarWidthChanged)
    Q_PROPERTY(QString selectedScheme READ selectedScheme WRITE setSelectedScheme NOTIFY selectedSchemeChanged)
    Q_PROPERTY(QStringList availableSchemes READ availableSchemes NOTIFY availableSchemesChanged)
    Q_PROPERTY(bool isLoadingSchemes READ isLoadingSchemes NOTIFY isLoadingSchemesChanged)
    Q_PROPERTY(bool isConsoleExpanded READ isConsoleExpanded WRITE setConsoleExpanded NOTIFY isConsoleExpandedChanged)
    Q_PROPERTY(QString activeProfileID READ activeProfileIDText NOTIFY activeProfileIDChanged)
    Q_PROPERTY(bool isSyncingProfile READ isSyncingProfile NOTIFY isSyncingProfileChanged)

    Q_PROPERTY(int profileFileStatusesRevision READ profileFileStatusesRevision NOTIFY profileFileStatusesChanged)
    Q_PROPERTY(int profileIconsRevision READ profileIconsRevision NOTIFY profileIconsChanged)
    Q_PROPERTY(QString cachedAppIconSource READ cachedAppIconSource NOTIFY cachedAppIconChanged)
    Q_PROPERTY(QString cachedDmgBackgroundSource READ cachedDmgBackgroundSource NOTIFY cachedDmgBackgroundChanged)
    Q_PROPERTY(QString cachedDmgBackgroundPath READ cachedDmgBackgroundPathText NOTIFY cachedDmgBackgroundChanged)
    Q_PROPERTY(int profileVersionInfosRevision READ profileVersionInfosRevision NOTIFY profileVersionInfosChanged)
    Q_PROPERTY(int appSourcesRevision READ appSourcesRevision NOTIFY appSourcesChanged)
    Q_PROPERTY(int websiteStatusesRevision READ websiteStatusesRevision NOTIFY websiteStatusesChanged)
    // Moves on whenever something a step's status mark is made of may have changed.
    Q_PROPERTY(int stepStatusesRevision READ stepStatusesRevision NOTIFY stepStatusesChanged)
    Q_PROPERTY(QStringList refreshingWebsiteProfileIDs READ refreshingWebsiteProfileIDTexts NOTIFY
            refreshingWebsiteProfileIDsChanged)

    Q_PROPERTY(QString releaseReviewPhase READ releaseReviewPhase NOTIFY releaseReviewPhaseChanged)
    Q_PROPERTY(
        QVariant preFlightCheck READ preFlightCheckValue WRITE setPreFlightCheckValue NOTIFY preFlightCheckChanged)
    Q_PROPERTY(bool isWebsiteRecoveryRunning READ isWebsiteRecoveryRunning NOTIFY isWebsiteRecoveryRunningChanged)
    Q_PROPERTY(QVariant preFlightSourceStatus READ preFlightSourceStatusValue NOTIFY preFlightSourceChanged)
    Q_PROPERTY(QVariantList preFlightSourceBranches READ preFlightSourceBranchValues NOTIFY preFlightSourceChanged)
    Q_PROPERTY(QVariantMap preFlightSourceSelection READ preFlightSourceSelectionValue NOTIFY preFlightSourceChanged)
    // The review has read the app's source; until then the source above is no finding (none is not "no branch").
    Q_PROPERTY(bool isPreFlightSourceRead READ isPreFlightSourceRead NOTIFY preFlightSourceChanged)
    // Where the review found the app's project gone (moved or removed); empty when it is there or not read yet.
    Q_PROPERTY(QString preFlightMissingProject READ preFlightMissingProject NOTIFY preFlightSourceChanged)
    // Why the review could not read the app's source (git gave no answer, or the review's time ran out first);
    // empty when it was read or is still being read.
    Q_PROPERTY(QString preFlightSourceFailure READ preFlightSourceFailure NOTIFY preFlightSourceChanged)
    Q_PROPERTY(QString skippedWebsiteProfileID READ skippedWebsiteProfileIDText WRITE setSkippedWebsiteProfileIDText
            NOTIFY skippedWebsiteProfileIDChanged)
    Q_PROPERTY(
        QVariant localTestCheck READ localTestCheckValue WRITE setLocalTestCheckValue NOTIFY localTestCheckChanged)
    Q_PROPERTY(bool showingLocalTestSheet READ showingLocalTestSheet WRITE setShowingLocalTestSheet NOTIFY
            showingLocalTestSheetChanged)
    Q_PROPERTY(QString startReleaseError READ startReleaseError NOTIFY startReleaseErrorChanged)

public:
    // One app's unsaved editor values.
    struct Draft
    {
        QString targetVersion;
        qint64 targetBuild = 1;
        QString releaseNotesText;
        QString selectedScheme;
        // The version and the build were set by the user (typed, stepped, or moved on after a release); otherwise
        // they are the editor's proposal, which a later read of the app's versions replaces.
        bool versionTyped = false;
        bool buildTyped = false;
        friend bool operator==(const Draft &, const Draft &) = default;
    };

    static constexpr double initialSidebarWidth = 240;
    static constexpr std::chrono::seconds reviewTimeLimit {30};
    static constexpr double iconCacheLifetime = 60;
    static inline const QString initialReviewPhase = QStringLiteral("Checking release configuration.");
    static inline const QString feedAndNotaryPhase
        = QStringLiteral("Checking the update feed and Apple Notary credentials.");
    static inline const QString sourceAndWebsitePhase
        = QStringLiteral("Checking the app source and website repository.");

    explicit StudioViewModel(StudioEnvironment environment = StudioEnvironment(), QObject *parent = nullptr);
    ~StudioViewModel() override;

    ReleaseNotesViewModel *releaseNotesVM() const { return m_releaseNotesVM; }
    SigningViewModel *signingVM() const { return m_signingVM; }
    SparkleViewModel *sparkleVM() const { return m_sparkleVM; }
    WebsiteChangeReviewViewModel *websiteChangeReview() const { return m_websiteChangeReview; }
    const std::shared_ptr<VersionManaging> &versionManager() const { return m_environment.versionManager; }
    const CertificateScanner &certScanner() const { return m_environment.certScanner; }
    // Where "~" in the profiles' paths points.
    const QString &homeDirectory() const { return m_environment.homeDirectory; }
    const std::shared_ptr<UserDefaults> &defaults() const { return m_environment.defaults; }
    const std::shared_ptr<StudioImageStore> &imageStore() const { return m_images; }
    // The feature tips the studio's views invalidate once their action was taken.
    const std::shared_ptr<FeatureTips> &tips() const { return m_environment.tips; }

    // The store the QML operations look profiles up in; loadProfile sets it too.
    ProfileStore *profileStore() const { return m_profileStore; }
    void setProfileStore(ProfileStore *store);

    double workspaceSidebarWidth() const { return m_workspaceSidebarWidth; }
    void setWorkspaceSidebarWidth(double width);
    const QString &selectedScheme() const { return m_selectedScheme; }
    void setSelectedScheme(const QString &scheme);
    const QStringList &availableSchemes() const { return m_availableSchemes; }
    bool isLoadingSchemes() const { return m_isLoadingSchemes; }
    bool isConsoleExpanded() const { return m_isConsoleExpanded; }
    void setConsoleExpanded(bool expanded);
    const std::optional<QUuid> &activeProfileID() const { return m_activeProfileID; }
    // Set while loadProfile restores an app's values, so the editor's change reactions save no draft then.
    bool isSyncingProfile() const { return m_isSyncingProfile; }

    const QHash<QUuid, ProfileFileStatus> &profileFileStatuses() const { return m_profileFileStatuses; }
    const QHash<QUuid, QImage> &profileIcons() const { return m_profileIcons; }
    const std::optional<QImage> &cachedAppIcon() const { return m_cachedAppIcon; }
    const std::optional<QImage> &cachedDmgBackground() const { return m_cachedDmgBackground; }
    const std::optional<QString> &cachedDmgBackgroundPath() const { return m_cachedDmgBackgroundPath; }
    // "image://studio/..." addresses of the pictures; empty when there is none.
    QString cachedAppIconSource() const;
    QString cachedDmgBackgroundSource() const;
    const QHash<QUuid, VersionInfo> &profileVersionInfos() const { return m_profileVersionInfos; }
    void setProfileVersionInfo(const QUuid &profileID, const std::optional<VersionInfo> &info);
    const QHash<QUuid, AppSourceStatus> &appSourceStatuses() const { return m_appSourceStatuses; }
    const QHash<QUuid, QList<AppSourceBranch>> &appSourceBranches() const { return m_appSourceBranches; }
    const QHash<QUuid, AppSourceSelection> &appSourceSelections() const { return m_appSourceSelections; }
    // The selection of the app's next release; views write it when the user picks another source.
    void setAppSourceSelection(const QUuid &profileID, const AppSourceSelection &selection);
    // The apps whose source selection the user picked; every other selection is the program's own proposal.
    const QSet<QUuid> &chosenAppSources() const { return m_chosenAppSources; }
    // Why the app's last source read got no answer from git; the app keeps what was read and chosen before.
    const QHash<QUuid, QString> &appSourceFailures() const { return m_appSourceFailures; }
    // The app's source as every mark shows it: once the latest read got no answer, why, and no status or branches
    // an earlier read found.
    AppSourceState appSourceState(const QUuid &profileID) const;
    const QHash<QUuid, Draft> &drafts() const { return m_drafts; }
    // An app's website status as last read, with the folder it was read from ("~" expanded). The website status
    // refresh and the review both write it.
    struct WebsiteStatusRecord
    {
        WebsiteRepositoryStatus status;
        QString folder;
        friend bool operator==(const WebsiteStatusRecord &, const WebsiteStatusRecord &) = default;
    };
    const QHash<QUuid, WebsiteStatusRecord> &websiteStatusRecords() const { return m_websiteStatuses; }
    // The app's website status as last read from the folder a read of it reads now (shownWebsiteFolder); none when
    // another folder, or none, was read.
    std::optional<WebsiteRepositoryStatus> websiteStatus(const ProjectProfile &profile) const;
    // The app's website folder as its marks name it and a read of its status reads it ("~" expanded): the one a
    // release writes into, set or found (websiteFolder), else the one set, gone as it may be; empty when none is set.
    // The website status line, the hosting step's card and the inspector's website card all show this one.
    QString shownWebsiteFolder(const ProjectProfile &profile) const;
    // The branch names on each app's website origin.
    const QHash<QUuid, QStringList> &websiteAvailableBranches() const { return m_websiteAvailableBranches; }
    const QSet<QUuid> &refreshingWebsiteProfileIDs() const { return m_refreshingWebsiteProfileIDs; }

    const QString &releaseReviewPhase() const { return m_releaseReviewPhase; }
    const std::optional<ReleasePreFlightCheck> &preFlightCheck() const { return m_preFlightCheck; }
    void setPreFlightCheck(const std::optional<ReleasePreFlightCheck> &check);
    bool isWebsiteRecoveryRunning() const { return m_isWebsiteRecoveryRunning; }
    const std::optional<AppSourceStatus> &preFlightSourceStatus() const { return m_preFlightSourceStatus; }
    const QList<AppSourceBranch> &preFlightSourceBranches() const { return m_preFlightSourceBranches; }
    const AppSourceSelection &preFlightSourceSelection() const { return m_preFlightSourceSelection; }
    bool isPreFlightSourceRead() const { return m_isPreFlightSourceRead; }
    const QString &preFlightMissingProject() const { return m_preFlightMissingProject; }
    const QString &preFlightSourceFailure() const { return m_preFlightSourceFailure; }
    const std::optional<QUuid> &skippedWebsiteProfileID() const { return m_skippedWebsiteProfileID; }
    void setSkippedWebsiteProfileID(const std::optional<QUuid> &id);
    // Whether GitHub CLI can publish a GitHub release, as last checked (at start, when the program comes to the
    // front, and by each review); none before a check.
    const std::optional<GitHubReleaseEngine::Readiness> &gitHubCLIReadiness() const { return m_gitHubCLIReadiness; }
    void setGitHubCLIReadiness(const std::optional<GitHubReleaseEngine::Readiness> &readiness);
    const std::optional<ReleasePreFlightCheck> &localTestCheck() const { return m_localTestCheck; }
    void setLocalTestCheck(const std::optional<ReleasePreFlightCheck> &check);
    bool showingLocalTestSheet() const { return m_showingLocalTestSheet; }
    void setShowingLocalTestSheet(bool showing);

    // Switches the studio to the app: keeps the active app's editor values as its draft (unless they are only the
    // defaults or project facts the studio put there), restores the chosen
    // app's draft (or its defaults), abandons the notary check of the app left, and refreshes version facts,
    // signing identities, disk-image background, folder statuses and icons, and the scheme list. An app that
    // notarizes with Developer ID gets its notary credentials checked unless a check has answered for them.
    void loadProfile(const ProjectProfile &profile, ProfileStore &store);
    // Whether the active app's notary credentials are checked when it is loaded and when its identity, keychain
    // profile or notarization switch change (on by default; the onboarding preview runs no tool).
    void setChecksNotaryCredentials(bool checks) { m_checksNotaryCredentials = checks; }
    // While held, the developer tools that loading an app runs (the keychain listing, the project's scheme list,
    // the git branches of its source) wait; letting them go runs each once, for the app active then. The window
    // holds them until its first frame.
    void holdToolRuns();
    void releaseToolRuns();
    // Keeps the editor's version, build, notes and scheme as the app's draft.
    void saveDraft(const QUuid &profileID);
    // A release ended: the draft of each app of its name that is not the active one moves above the released
    // version and build, as the editor does for the app shown (an app without a draft proposes above its recorded
    // releases anyway).
    void proposeAboveRelease(const ReleaseManifest &manifest);
    // The reads that loading and showing apps start by themselves, while they run or wait to run: the scheme
    // scan, the folder statuses and icons, the version facts, the app source and the website status.
    QStringList readsInFlight() const override;
    // Forgets the update helper look-ups, refreshes every app's folder status, then rescans the schemes of the
    // app when it is the active and the store's selected one and has a project.
    void rescanProject(const ProjectProfile &profile, ProfileStore &store);
    // Whether the app's Xcode project is there, as the studio last found it (its folder status, or a look at the
    // disk before the first one); false for an app without a project path.
    bool projectFound(const ProjectProfile &profile) const;
    // Looks at every app's project now: a project moved or removed, or back again, changes the app's folder status
    // at once (and the rest of it is read again). Back again, the active app's schemes, source and version facts
    // are read anew; gone, it keeps what was read of them. A website folder a release writes into (websiteFolder)
    // gone or back again changes the step statuses, which the website's marks follow. The folders' watch, the window
    // coming to the front and the review ask for it.
    void checkProjectFolders();
    // Re-inspects the apps' project and website folders, updater helper file and icons; supersedes the refresh
    // before. `reloadIcons` first empties the icon cache.
    void refreshProfileFileStatuses(const QList<ProjectProfile> &profiles, bool reloadIcons);
    // Reads the app's source status and local branches and reconciles its source selection. Never fails.
    QCoro::Task<void> refreshAppSource(ProjectProfile profile);
    // Stores the user's choice as the app's source; with `forReview` also as the review's selection, which the
    // shown review then says it builds.
    void selectAppSource(const AppSourceSelection &selection, const ProjectProfile &profile, bool forReview);
    // Drafts the notes from the git history of the app's project folder.
    void generateReleaseNotes(const ProjectProfile &profile);
    // Remembers the path and loads the picture from it ("~" expanded); an empty or absent path clears both.
    void updateDmgBackground(const std::optional<QString> &path);
    // The picture panel's file was refused as the drop refuses it: the app's artwork chooser says so.
    void refuseBackgroundPicture(const QUuid &profileID) { Q_EMIT backgroundPictureRefused(profileID); }
    void refreshSparkleKeyState();
    // Reads the publishing status of the app's website repository (the folder shownWebsiteFolder names) and the
    // branches on its origin, side by side, when the app commits and pushes to a website folder; forgets both
    // otherwise. Never fails.
    QCoro::Task<void> refreshWebsiteStatus(ProjectProfile profile);
    // Starts a website status refresh of the app unless one runs.
    void requestWebsiteStatusRefresh(const ProjectProfile &profile);
    // Stores the trimmed branch ("main" when empty) as the app's publishing branch when it differs, and forgets
    // the app's website status.
    void setPublishingBranch(const QString &branch, const ProjectProfile &profile, ProfileStore &store);
    // The app's publishing branch ("main" when none is set).
    static QString publishingBranch(const ProjectProfile &profile);
    // One choice of the publishing branch picker: the branch and the title it is listed with.
    struct PublishingBranchChoice
    {
        QString name;
        QString title;
        friend bool operator==(const PublishingBranchChoice &, const PublishingBranchChoice &) = default;
    };
    // The branches on the app's website origin, then the app's publishing branch marked " (not confirmed on
    // origin)" when origin does not list it.
    QList<PublishingBranchChoice> publishingBranchChoices(const ProjectProfile &profile) const;

    WizardStepStatus stepStatus(StudioStep step, const ProjectProfile &profile) const;
    int stepStatusesRevision() const { return m_stepStatusesRevision; }
    // The app's readiness line for the sidebar and the command bar, marked when its website folder is lost.
    ProfileReadiness profileReadiness(const ProjectProfile &profile) const;
    std::optional<QImage> profileIcon(const ProjectProfile &profile) const;
    // The website repository path is set and names a folder ("~" expanded).
    bool websiteRepositoryExists(const ProjectProfile &profile) const;
    // With no website repository path set, or with nothing at the one set, the website folder a release finds in the
    // app's output folder and publishes to (SparkleAutoResolver::repositoryFolder, as the pipeline's preflight asks
    // it); none otherwise.
    std::optional<QString> foundWebsiteFolder(const ProjectProfile &profile) const;
    // The website folder a release of the app writes into ("~" expanded): the one set when it is a folder, else the
    // one found in the app's output folder (foundWebsiteFolder); none when neither. The folder the review, the
    // readiness line, the Distribution mark, the inspector's website card and the hosting step name.
    std::optional<QString> websiteFolder(const ProjectProfile &profile) const;
    // A release of the app writes into no website folder, though it had one: the one set is gone (and none is found in
    // the app's output folder), or, with none set, its releases were published (or began their push) to a website
    // whose folder is found no more (moved away with the output folder). The website cards then say the folder is not
    // found, not that publishing was never set up.
    bool websiteFolderLost(const ProjectProfile &profile) const;
    // That folder is the top of a git working tree, which publishing with commit and push needs: told from its
    // ".git" (WebsiteRepositoryInspector::isRepositoryRoot), as the website card's inspection finds it.
    bool websiteFolderIsRepositoryRoot(const ProjectProfile &profile) const;
    // Releases reach that folder's publishing branch through git: publishing commits and pushes, and the folder is
    // the top of a git repository (a plain folder has nothing pushed).
    bool pushesFromLinkedWebsite(const ProjectProfile &profile) const;
    // The newest release published to the website a release writes into now (websiteFolder): its publication was
    // made at the public feed address that folder's settings give (and, when releases are pushed, from a git
    // repository). A release published to a website linked before is none of the new one's; none without a folder.
    std::optional<ReleaseManifest> linkedWebsiteRelease(const ProjectProfile &profile) const;
    // The row of the review built at once that blocks the release on the app's name, its update feed's address or
    // its website, read from the settings and the folders alone (at `step` only, when given): what the readiness
    // line, the Build Setup and Distribution marks and the inspector's website card say, so that none calls ready
    // what the review blocks.
    std::optional<ReleasePreFlightItem> settingsBlocker(
        const ProjectProfile &profile, std::optional<StudioStep> step = std::nullopt) const;
    // Whether a release of the app publishes an update feed, into which website folder, at which address, and what
    // refuses it (SparkleAutoResolver::releaseFeed, as the run asks it): what the review's update feed and website
    // rows, the readiness line, the Distribution mark and the inspector's cards say of the feed.
    ReleaseFeed releaseFeed(const ProjectProfile &profile) const;
    // What the review blocks before anything runs, read from the settings and the website folder alone: the
    // app name its files can't be named after, an update feed still on the placeholder address, a website folder
    // that is missing or no repository root, a path the release can't write, no public feed address. The
    // explanation of settingsBlocker.
    std::optional<QString> localReleaseRefusal(const ProjectProfile &profile) const;
    // The update-signing key exists and the app's project holds the updater helper.
    bool isSparkleConfigured(const ProjectProfile &profile) const;
    // The scheme a release of the app builds: the studio's scheme when it is set and listed (or nothing is
    // listed), else the profile's scheme, else the app name.
    QString releaseScheme(const ProjectProfile &profile) const;

    // The review built at once from the app's settings and the studio's state.
    ReleasePreFlightCheck buildReleasePreFlightCheck(const ProjectProfile &profile) const;
    // The version, build, notes and scheme a release of the app takes: the editor's for the active app, else
    // the app's draft, else what the editor would propose for it.
    Draft editorValues(const ProjectProfile &profile) const;
    // The verdict on the version and build a release of the app takes, against its version facts and recorded
    // releases: the editor's own for the active app. What every mark of the version asks.
    ReleaseVersionVerdict versionVerdict(const ProjectProfile &profile) const;
    // The app's recorded releases as the verdict and the editor's proposal count them
    // (ReleaseVersionVerdict::recordedReleases): neither the record of a release still under way nor one whose push is
    // not confirmed.
    QList<ReleaseManifest> recordedReleases(const ProjectProfile &profile) const;

    // Clears the app's website skip, checks the update feed and the notary credentials, then the app source and
    // the website repository, raced against 30 seconds (a time-out item when the limit wins), and publishes the
    // result as preFlightCheck.
    QCoro::Task<void> reviewRelease(ProjectProfile profile);
    // The review of a local test disk image of the app. Never fails.
    QCoro::Task<ReleasePreFlightCheck> buildLocalTestCheck(ProjectProfile profile);
    // Switches website publishing off for this release of the active app, or back on, and reviews again.
    QCoro::Task<void> skipWebsitePublishingForRelease(ProjectProfile profile);
    // Reviews the pending changes of the app's website repository into websiteChangeReview.
    QCoro::Task<void> reviewWebsiteChanges(ProjectProfile profile);
    // Commits the reviewed website changes of the active app, refreshes its website status and reviews the
    // release again. Failures stay in websiteChangeReview's error; nothing happens while a website recovery
    // action runs.
    QCoro::Task<void> commitWebsiteChanges(ProjectProfile profile);
    // The one road from the window into the pipeline: hands the app's project, the source, the scheme, the
    // version, build and notes and the effective profile to the pipeline. Refuses (false, with
    // startReleaseError) an app without a project, a review made for another app, and a release whose source is
    // not the one its review showed (none read, or another); does nothing while a run is in progress.
    bool startRelease(const ProjectProfile &profile, ReleasePipeline &pipeline, const AppSourceSelection &selection,
        ReleasePipeline::Kind kind = ReleasePipeline::Kind::release);
    const QString &startReleaseError() const { return m_startReleaseError; }

    // QML: the same operations by profile id, on the profiles of `profileStore`.
    Q_INVOKABLE void loadProfile(const QString &profileID);
    Q_INVOKABLE void saveDraft(const QString &profileID);
    // The scheme chosen for the app (the Build Setup screen's menu, the toolbar's): the studio's scheme, then the
    // store's copy of the app with it, saved. Only for the app that is both the store's selected and the active one.
    Q_INVOKABLE void selectScheme(const QString &profileID, const QString &scheme);
    Q_INVOKABLE void rescanProject(const QString &profileID);
    Q_INVOKABLE void refreshProfileFileStatuses(bool reloadIcons);
    Q_INVOKABLE void refreshAppSource(const QString &profileID);
    Q_INVOKABLE void selectAppSource(const QVariantMap &selection, const QString &profileID, bool forReview);
    Q_INVOKABLE void generateReleaseNotes(const QString &profileID);
    Q_INVOKABLE void updateDmgBackground(const QString &path);
    Q_INVOKABLE WizardStepStatus stepStatus(int step, const QString &profileID) const;
    Q_INVOKABLE ProfileReadiness profileReadiness(const QString &profileID) const;
    Q_INVOKABLE bool websiteRepositoryExists(const QString &profileID) const;
    // A release of the app writes into a website folder, set or found (websiteFolder).
    Q_INVOKABLE bool hasWebsiteFolder(const QString &profileID) const;
    Q_INVOKABLE bool isSparkleConfigured(const QString &profileID) const;
    Q_INVOKABLE QVariant buildReleasePreFlightCheck(const QString &profileID) const;
    // Per-app maps; an empty or null value when the app has no entry.
    Q_INVOKABLE QVariant profileFileStatus(const QString &profileID) const;
    Q_INVOKABLE QString profileIconSource(const QString &profileID) const;
    Q_INVOKABLE QVariant profileVersionInfo(const QString &profileID) const;
    Q_INVOKABLE void removeProfileVersionInfo(const QString &profileID);
    // The status and branches as appSourceState shows them.
    Q_INVOKABLE QVariant appSourceStatus(const QString &profileID) const;
    Q_INVOKABLE QVariantList appSourceBranches(const QString &profileID) const;
    Q_INVOKABLE QVariantMap appSourceSelection(const QString &profileID) const;
    Q_INVOKABLE void setAppSourceSelection(const QString &profileID, const QVariantMap &selection);
    // Why the app's last source read got no answer; empty when it had one.
    Q_INVOKABLE QString appSourceFailure(const QString &profileID) const;
    // {"publishingBranch", "currentBranch", "changedFileCount", "blocker", "excludedCommitCount"}, or undefined.
    Q_INVOKABLE QVariant websiteRepositoryStatus(const QString &profileID) const;
    Q_INVOKABLE QStringList websiteAvailableBranches(const QString &profileID) const;
    Q_INVOKABLE bool isRefreshingWebsiteStatus(const QString &profileID) const;
    Q_INVOKABLE void requestWebsiteStatusRefresh(const QString &profileID);
    Q_INVOKABLE void setPublishingBranch(const QString &branch, const QString &profileID);
    Q_INVOKABLE QString publishingBranch(const QString &profileID) const;
    // [{"name", "title"}] of publishingBranchChoices.
    Q_INVOKABLE QVariantList publishingBranchChoices(const QString &profileID) const;
    Q_INVOKABLE WebsiteStatusRefreshButtonState websiteStatusRefreshButton(const QString &profileID) const;
    Q_INVOKABLE UpdatePublishingReadiness updatePublishingReadiness(const QString &profileID) const;
    // Awaitable from QML with `.then(function(result) { ... })`.
    Q_INVOKABLE QCoro::QmlTask reviewRelease(const QString &profileID);
    // Resolves to the check (a releasePreFlightCheck), or to nothing for an unknown app.
    Q_INVOKABLE QCoro::QmlTask buildLocalTestCheck(const QString &profileID);
    Q_INVOKABLE QCoro::QmlTask skipWebsitePublishingForRelease(const QString &profileID);
    Q_INVOKABLE QCoro::QmlTask reviewWebsiteChanges(const QString &profileID);
    Q_INVOKABLE QCoro::QmlTask commitWebsiteChanges(const QString &profileID);

Q_SIGNALS:
    void backgroundPictureRefused(const QUuid &profileID);
    void profileStoreChanged();
    void workspaceSidebarWidthChanged();
    void selectedSchemeChanged();
    void availableSchemesChanged();
    void isLoadingSchemesChanged();
    void isConsoleExpandedChanged();
    void activeProfileIDChanged();
    void isSyncingProfileChanged();
    void profileFileStatusesChanged();
    void profileIconsChanged();
    void cachedAppIconChanged();
    void cachedDmgBackgroundChanged();
    void profileVersionInfosChanged();
    void appSourcesChanged();
    void websiteStatusesChanged();
    void stepStatusesChanged();
    void refreshingWebsiteProfileIDsChanged();
    void releaseReviewPhaseChanged();
    void preFlightCheckChanged();
    void isWebsiteRecoveryRunningChanged();
    void preFlightSourceChanged();
    void skippedWebsiteProfileIDChanged();
    void localTestCheckChanged();
    void gitHubCLIReadinessChanged();
    void showingLocalTestSheetChanged();
    void startReleaseErrorChanged();

private:
    // Counts one read of a kind as running for as long as it lives: held in the frame of the read's coroutine.
    class ReadInFlight
    {
    public:
        ReadInFlight(StudioViewModel *model, QString kind);
        ~ReadInFlight();
        ReadInFlight(const ReadInFlight &) = delete;
        ReadInFlight &operator=(const ReadInFlight &) = delete;

    private:
        QPointer<StudioViewModel> m_model;
        QString m_kind;
    };
    // Counts one read of an app's source as running for as long as it lives; the marks follow its start and end.
    class AppSourceReadInFlight
    {
    public:
        AppSourceReadInFlight(StudioViewModel *model, QUuid profileID);
        ~AppSourceReadInFlight();
        AppSourceReadInFlight(const AppSourceReadInFlight &) = delete;
        AppSourceReadInFlight &operator=(const AppSourceReadInFlight &) = delete;

    private:
        QPointer<StudioViewModel> m_model;
        QUuid m_profileID;
    };
    struct AppSourceReading
    {
        std::optional<AppSourceStatus> status;
        QList<AppSourceBranch> branches;
        AppSourceSelection selection = AppSourceSelection::workingCopy();
        // Git gave no answer: the rest is what the app had before, no reading.
        std::optional<QString> failure;
    };
    struct ReviewRace;
    struct ReviewedCheck
    {
        ReleasePreFlightCheck check;
        ReleaseReviewFindings findings;
    };

    // The generation of the active app: a switch of app makes every earlier result for the studio void.
    struct ActiveToken
    {
        QUuid profileID;
        quint64 generation = 0;
    };
    ActiveToken activeToken() const;
    bool isCurrent(const ActiveToken &token) const;

    std::optional<ProjectProfile> storedProfile(const QString &profileID) const;
    std::optional<ProjectProfile> storedProfile(const QUuid &profileID) const;
    // The profile's project path with "~" expanded; nothing when it is absent or empty.
    std::optional<QString> projectPath(const ProjectProfile &profile) const;
    QString expandTilde(const QString &path) const;
    AppIconDataCache &iconCache();

    void setAvailableSchemes(const QStringList &schemes);
    void setLoadingSchemes(bool loading);
    void setSyncingProfile(bool syncing);
    void setActiveProfileID(const std::optional<QUuid> &id);
    void setCachedAppIcon(const std::optional<QImage> &icon);
    void setReleaseReviewPhase(const QString &phase);
    void setWebsiteRecoveryRunning(bool running);
    // The source the review read.
    void setPreFlightSource(const std::optional<AppSourceStatus> &status, const QList<AppSourceBranch> &branches,
        const AppSourceSelection &selection);
    // The review could not read the source.
    void setPreFlightSourceFailure(const QString &failure);
    // A new review: nothing read yet.
    void forgetPreFlightSource();
    // Stores the app's selection; `chosen` says whether the user picked it.
    void storeAppSourceSelection(const QUuid &profileID, const AppSourceSelection &selection, bool chosen);
    void setAppSourceFailure(const QUuid &profileID, const std::optional<QString> &failure);
    void restoreEditorValues(const ProjectProfile &profile);
    // The app's version facts as last read, or the defaults before the first read.
    VersionInfo knownVersionInfo(const QUuid &profileID) const;
    // What the editor starts from for an app nothing was typed for: the defaults until anything is known of its
    // versions, then the proposal above its project, feed and recorded releases.
    Draft proposedEditorValues(const ProjectProfile &profile) const;
    void bumpStepStatuses();
    // Watches each app's project folder, the folder its website folder set is in and its output folder, each with
    // every folder above it (while they are gone, the nearest one left).
    void watchProjectFolders();
    void forgetStaleNotaryCheck();
    // Checks the active app's notary credentials when what they are checked for changed and no check answered.
    void followNotaryCredentials(const ProjectProfile &active);
    ReleaseReviewInput reviewInput(const ProjectProfile &profile, const ReleaseReviewFindings &findings) const;
    // The readiness line's colour, phrase and help, the first that holds in order of gravity (profileReadiness).
    ProfileReadiness readinessLine(const ProjectProfile &profile) const;
    // Publishes a check the review built from these findings.
    void publishReviewedCheck(const ReviewedCheck &reviewed);
    // Builds the shown reviews again from what their checks found, once the keychain's listing is in.
    void rebuildShownReviews();
    void storeSchemeChoice(const QUuid &profileID, const QString &scheme);

    void startSchemeScan(const ProjectProfile &profile);
    QCoro::Task<void> scanSchemes(QString projectPath, ActiveToken token, quint64 generation, CancellationToken cancel);
    QCoro::Task<void> refreshVersionInfo(ProjectProfile profile, ActiveToken token);
    QCoro::Task<void> runFileStatusRefresh(
        QList<ProjectProfile> profiles, bool reloadIcons, quint64 generation, CancellationToken cancel);
    QCoro::Task<void> runReleaseNotesGeneration(
        QString folder, QString appName, QString version, ActiveToken token, quint64 generation);
    // Reads the app's source and reconciles its selection; stores both while the refresh is current.
    QCoro::Task<AppSourceReading> readAppSource(ProjectProfile profile);
    // Reads the app's website status and origin branches; stores both, with the folder read, while the refresh is
    // current. Throws CancellationError once `cancel` stops it.
    QCoro::Task<std::optional<WebsiteRepositoryStatus>> readWebsiteStatus(
        ProjectProfile profile, CancellationToken cancel);
    void finishWebsiteStatusRefresh(const QUuid &profileID);
    void forgetWebsiteStatus(const QUuid &profileID);
    QCoro::Task<ReviewedCheck> runReviewChecks(ProjectProfile profile);
    // Runs the review checks again after a website recovery action, publishes the check and ends the action.
    QCoro::Task<void> reviewAfterRecovery(ProjectProfile profile);
    QCoro::Task<void> performReviewChecks(ProjectProfile profile, std::shared_ptr<ReviewRace> race);
    QCoro::Task<void> limitReview(std::shared_ptr<ReviewRace> race, CancellationToken cancel);
    void setStartReleaseError(const QString &error);
    static QCoro::Task<QVariant> nothingToAwait();

    QString activeProfileIDText() const;
    int profileFileStatusesRevision() const { return m_profileFileStatusesRevision; }
    int profileIconsRevision() const { return m_profileIconsRevision; }
    QString cachedDmgBackgroundPathText() const { return m_cachedDmgBackgroundPath.value_or(QString()); }
    int profileVersionInfosRevision() const { return m_profileVersionInfosRevision; }
    int appSourcesRevision() const { return m_appSourcesRevision; }
    int websiteStatusesRevision() const { return m_websiteStatusesRevision; }
    QStringList refreshingWebsiteProfileIDTexts() const;
    QVariant preFlightCheckValue() const;
    void setPreFlightCheckValue(const QVariant &value);
    QVariant preFlightSourceStatusValue() const;
    QVariantList preFlightSourceBranchValues() const;
    QVariantMap preFlightSourceSelectionValue() const;
    QString skippedWebsiteProfileIDText() const;
    void setSkippedWebsiteProfileIDText(const QString &id);
    QVariant localTestCheckValue() const;
    void setLocalTestCheckValue(const QVariant &value);

    // The update feed check's HTTP session.
    QNetworkAccessManager *m_network;
    StudioEnvironment m_environment;
    ReleaseNotesViewModel *m_releaseNotesVM;
    SigningViewModel *m_signingVM;
    SparkleViewModel *m_sparkleVM;
    WebsiteChangeReviewViewModel *m_websiteChangeReview;
    QPointer<ProfileStore> m_profileStore;
    std::shared_ptr<StudioImageStore> m_images = std::make_shared<StudioImageStore>();
    std::unique_ptr<AppIconDataCache> m_iconCache;

    double m_workspaceSidebarWidth = initialSidebarWidth;
    QString m_selectedScheme;
    QStringList m_availableSchemes;
    bool m_isLoadingSchemes = false;
    bool m_isConsoleExpanded = false;
    std::optional<QUuid> m_activeProfileID;
    bool m_isSyncingProfile = false;
    // The editor shows the active app's draft (restored, typed or saved), not defaults or project facts.
    bool m_editorHoldsDraft = false;
    // The editor's version and build were set by the user for the active app (Draft::versionTyped, buildTyped).
    bool m_editorVersionTyped = false;
    bool m_editorBuildTyped = false;
    QHash<QUuid, Draft> m_drafts;

    QHash<QUuid, ProfileFileStatus> m_profileFileStatuses;
    // Each app's website folder as checkProjectFolders last found it.
    QHash<QUuid, std::optional<QString>> m_websiteFolders;
    QHash<QUuid, QImage> m_profileIcons;
    std::optional<QImage> m_cachedAppIcon;
    std::optional<QImage> m_cachedDmgBackground;
    std::optional<QString> m_cachedDmgBackgroundPath;
    QHash<QUuid, VersionInfo> m_profileVersionInfos;
    QHash<QUuid, AppSourceStatus> m_appSourceStatuses;
    QHash<QUuid, QList<AppSourceBranch>> m_appSourceBranches;
    QHash<QUuid, AppSourceSelection> m_appSourceSelections;
    QSet<QUuid> m_chosenAppSources;
    QHash<QUuid, QString> m_appSourceFailures;
    // How many reads of each app's source run now.
    QHash<QUuid, int> m_appSourceReads;
    int m_profileFileStatusesRevision = 0;
    int m_profileIconsRevision = 0;
    int m_cachedAppIconRevision = 0;
    int m_cachedDmgBackgroundRevision = 0;
    int m_profileVersionInfosRevision = 0;
    int m_appSourcesRevision = 0;
    QHash<QUuid, WebsiteStatusRecord> m_websiteStatuses;
    QHash<QUuid, QStringList> m_websiteAvailableBranches;
    QSet<QUuid> m_refreshingWebsiteProfileIDs;
    QHash<QUuid, int> m_runningWebsiteRefreshes;
    int m_websiteStatusesRevision = 0;
    int m_stepStatusesRevision = 0;

    QString m_releaseReviewPhase = initialReviewPhase;
    std::optional<ReleasePreFlightCheck> m_preFlightCheck;
    // What the review of m_preFlightCheck found (nothing for a check built at once).
    ReleaseReviewFindings m_preFlightFindings;
    bool m_isWebsiteRecoveryRunning = false;
    std::optional<AppSourceStatus> m_preFlightSourceStatus;
    QList<AppSourceBranch> m_preFlightSourceBranches;
    AppSourceSelection m_preFlightSourceSelection = AppSourceSelection::workingCopy();
    bool m_isPreFlightSourceRead = false;
    QString m_preFlightMissingProject;
    QString m_preFlightSourceFailure;
    std::optional<QUuid> m_skippedWebsiteProfileID;
    std::optional<ReleasePreFlightCheck> m_localTestCheck;
    std::optional<GitHubReleaseEngine::Readiness> m_gitHubCLIReadiness;
    // The Xcode problem the last local test check found, for the app it was built for.
    std::optional<std::pair<QUuid, std::optional<QString>>> m_localTestXcodeProblem;
    bool m_showingLocalTestSheet = false;
    QString m_startReleaseError;

    // Generation tokens: the active app's, and one per kind of refresh.
    quint64 m_activeGeneration = 0;
    // The latest release-notes generation; only its end clears the editor's busy state.
    quint64 m_notesGeneration = 0;
    quint64 m_schemeScanGeneration = 0;
    quint64 m_fileStatusGeneration = 0;
    QHash<QUuid, quint64> m_appSourceGenerations;
    QHash<QUuid, quint64> m_websiteStatusGenerations;
    std::optional<CancellationSource> m_schemeScanCancel;
    bool m_holdingToolRuns = false;
    bool m_checksNotaryCredentials = true;
    // What the active app's notary credentials were last followed for; none when it needs no notary check.
    std::optional<SigningViewModel::NotarySubject> m_followedNotarySubject;
    std::optional<ProjectProfile> m_heldSchemeScan;
    std::optional<ProjectProfile> m_heldAppSourceReading;
    // How many reads of each kind run now (see ReadInFlight).
    QHash<QString, int> m_readsInFlight;
    std::optional<CancellationSource> m_fileStatusCancel;
    std::unique_ptr<FolderWatch> m_projectWatch;
    // Wakes the work still running when the view model goes away.
    CancellationSource m_lifetime;
};
