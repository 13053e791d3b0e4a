#pragma once

// The one release pipeline of the process. start() runs one release of a project profile on the main thread,
// from the preflight through archive, app inspection, release notes and disk image, notarization, update feed
// and website deployment, keeping an observable step list and a batched log backed by a private log file;
// cancel() stops it, reset() clears the outcome of the last run. Main thread only.

#include "DeploymentArtifacts.h"
#include "PipelineLogArchive.h"
#include "PipelineLogInbox.h"
#include "PipelineStep.h"
#include "ReleaseEngines.h"
#include "ReleaseLogEntry.h"
#include "SystemSoundPlayer.h"
#include "foundation/AppNotificationCenter.h"
#include "foundation/Cancellation.h"
#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"
#include "profiles/ProjectProfile.h"
#include "profiles/ReleaseManifest.h"
#include "tools/AppInfo.h"
#include "tools/AppSourceSelection.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

class MonitoringRecorder;
class ProfileStore;
struct PipelineRun;

// What a run is for. A local test build packages the working copy for the developer alone: it signs no update,
// writes no feed item, pushes nothing, creates no GitHub release and touches no website folder, whatever the
// profile it is given says. Its disk image and notes are "<app>-test.dmg" and "<app>-test.md", beside the last
// release's, and its end announces no completed release: nothing records it or raises the next version.
enum class PipelineRunKind { release, localTestBuild };

// The identity a release signs with, and its kind: notarization follows the kind, also when the identity is
// pinned to a certificate's hash.
struct SigningChoice
{
    std::optional<QString> identity;
    bool isDeveloperID = false;
};

// What the manager reaches outside itself; tests and benchmarks replace each part.
struct PipelineEnvironment
{
    // Null: SystemReleaseEngines.
    std::shared_ptr<ReleaseEngines> engines;
    std::shared_ptr<Clock> clock = Clock::system();
    AppNotificationCenter *notifications = &AppNotificationCenter::defaultCenter();
    // Null: PlatformSoundPlayer.
    std::shared_ptr<SystemSoundPlayer> sounds;
    // Where the private log folder is made; empty: the user's temporary folder.
    QString temporaryDirectory;
    // What "~" stands for in the profile's paths; empty: the user's home folder.
    QString homeDirectory;
    // The log file's serial queue; null: "com.vellport.log-archive" of its own.
    std::shared_ptr<SerialQueue> logQueue;
    // Where a release that publishes keeps, before each public step, what it may leave public: its GitHub
    // release, and its record as its website push begins. Null: nothing is kept before the run ends.
    QPointer<ProfileStore> profileStore;
};

class PipelineManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(bool isCancelling READ isCancelling NOTIFY isCancellingChanged)
    Q_PROPERTY(bool isCancelled READ isCancelled NOTIFY isCancelledChanged)
    Q_PROPERTY(int currentStepIndex READ currentStepIndex NOTIFY currentStepIndexChanged)
    Q_PROPERTY(QList<PipelineStep> steps READ steps NOTIFY stepsChanged)
    Q_PROPERTY(QList<ReleaseLogEntry> logs READ logs NOTIFY logsChanged)
    Q_PROPERTY(bool hasAppInfo READ hasAppInfo NOTIFY appInfoChanged)
    Q_PROPERTY(bool hasCompletedManifest READ hasCompletedManifest NOTIFY completedManifestChanged)
    Q_PROPERTY(QString activeReleaseAppName READ activeReleaseAppNameText NOTIFY activeReleaseAppNameChanged)
    Q_PROPERTY(QString activeReleaseVersion READ activeReleaseVersionText NOTIFY activeReleaseVersionChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)

public:
    // `monitoring` null: a recorder over the disabled analytics client that sends and stores nothing.
    explicit PipelineManager(std::shared_ptr<MonitoringRecorder> monitoring = nullptr,
        PipelineEnvironment environment = {}, QObject *parent = nullptr);
    ~PipelineManager() override;

    // Published state.
    bool isRunning() const { return m_isRunning; }
    bool isCancelling() const { return m_isCancelling; }
    bool isCancelled() const { return m_isCancelled; }
    int currentStepIndex() const { return m_currentStepIndex; }
    const QList<PipelineStep> &steps() const { return m_steps; }
    // The visible log, oldest first, at most 2,000 lines; the log file holds the whole run.
    const QList<ReleaseLogEntry> &logs() const { return m_logs; }
    // The built app as stage 2 inspected it; kept from one run to the next until stage 2 replaces it.
    const std::optional<AppInfo> &appInfo() const { return m_appInfo; }
    // The record of the last completed release.
    const std::optional<ReleaseManifest> &completedManifest() const { return m_completedManifest; }
    // The completed record is a local test build's: nothing was published and nothing recorded it.
    bool isCompletedLocalTestBuild() const { return m_completedManifest && m_completedLocalTestBuild; }
    // The app of the run in progress or of the last run.
    const std::optional<QString> &activeReleaseAppName() const { return m_activeReleaseAppName; }
    // The version that run releases, as it was given to start(); none when none was given. The editor may already
    // propose the next one while the run ends.
    const std::optional<QString> &activeReleaseVersion() const { return m_activeReleaseVersion; }
    // The record the run in progress put first in its app's history as its website push began, while the run lasts:
    // a release under way, not one released, which the window's marks leave out. None before that and once the run
    // has ended (a completed run's own record has then replaced it; a stopped or failed run's stays when its push
    // landed).
    const std::optional<ReleaseRecordKey> &recordedBeforePush() const { return m_recordedBeforePush; }
    // The sentence of the last failure, or "Pipeline cancelled by user." (followed, when the run had published its
    // GitHub release or begun to push the website, by what is known of them: public, taken, or not confirmed).
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // Whether `message` is a cancelled run's; the cancel flags are cleared as the run ends, its message stays.
    static bool isCancellationMessage(const std::optional<QString> &message);
    static QString cancelledByUserSentence();
    bool hasAppInfo() const { return m_appInfo.has_value(); }
    bool hasCompletedManifest() const { return m_completedManifest.has_value(); }
    QString activeReleaseAppNameText() const { return m_activeReleaseAppName.value_or(QString()); }
    QString activeReleaseVersionText() const { return m_activeReleaseVersion.value_or(QString()); }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }

    const std::shared_ptr<MonitoringRecorder> &monitoring() const { return m_monitoring; }
    const std::shared_ptr<ReleaseEngines> &engines() const { return m_engines; }

    // Starts one run in a later turn of the event loop; ignored while a run is in progress. `projectURL` is the
    // Xcode project, workspace, the folder holding one, or a built app (then only the disk image is made);
    // `version` and `buildNumber` are the release's; `profile` is the profile as this release should use it.
    void start(QString projectURL, AppSourceSelection appSource, QString scheme, std::optional<QString> version,
        std::optional<qint64> buildNumber, QString releaseNotes, ProjectProfile profile,
        PipelineRunKind kind = PipelineRunKind::release);
    // Stops the run in progress: logs "Stopping release pipeline..." once, ends the running tool, and the run
    // ends with "Pipeline cancelled by user." (and what it left public). Nothing happens while idle or already
    // cancelling.
    Q_INVOKABLE void cancel();
    // Clears the outcome of the last run (error, manifest, cancel flags; the app name too while idle).
    Q_INVOKABLE void reset();
    // Empties the log everywhere: the visible lines, those waiting, and the log file.
    Q_INVOKABLE void clearLogs();
    // The program quits (the application's quit, for a signal too, calls it before anything is torn down): what the
    // run in progress keeps in the profile store is settled as far as can be known now, and is on disk when this
    // returns. The record saved before the website push stays as pushed when the push landed, goes when the push
    // never began (noting the release as not on the website), and stays marked for the next start to settle when
    // the push was under way; a GitHub release made before the website was reached is noted as such.
    void settleRunAtQuit();
    // The whole text of the log file, including lines no longer in logs().
    QCoro::Task<QString> logText() const;
    // The log file's path (it exists once something was logged).
    QString logFilePath() const;

    // The run itself: what start() awaits. Returns at once when a run is already in progress; never throws.
    QCoro::Task<void> runPipeline(QString projectURL, AppSourceSelection appSource, QString scheme,
        std::optional<QString> version, std::optional<qint64> buildNumber, QString releaseNotes, ProjectProfile profile,
        PipelineRunKind kind = PipelineRunKind::release);

    // How every stage reports: the step's status and message by id (an unknown id changes no row), with the
    // stage's start and end reported to analytics.
    void updateStep(const QString &id, StepStatus status, const QString &message);
    // A fresh step list (full release or disk image only), the log cleared and the run state reset.
    void resetSteps(bool fullRelease);

    // The one way the run writes a line (main thread).
    void appendLog(const QString &text, bool isError = false);
    void flushPendingLogs();
    void startLogStreaming();
    void stopLogStreaming();
    // The inbox through which engines write lines from any thread.
    const std::shared_ptr<PipelineLogInbox> &logInbox();

    // The identity to sign with: the configured one (resolved), else the keychain's first Developer ID, else its
    // first identity, else none; with the kind of the certificate chosen. `cancel` ends the keychain scan.
    QCoro::Task<SigningChoice> autoDetectSigningIdentity(
        QString configuredIdentity, bool notarizationEnabled, CancellationToken cancel = {});
    // The name, or the SHA-1 of the first of several identities that share it.
    QString resolveSigningIdentity(const QString &name, const QList<SigningCertificate> &certificates);
    // Writes the notes (or the default text) as "<app>.md" into the output folder ("<app>-test.md" for a local
    // test build); never fails. Returns the file's path (empty when the file could not be saved) and the text.
    std::pair<QString, QString> writeReleaseNotes(const std::optional<QString> &notes, const QString &appName,
        const QString &version, const QString &outputDirectory, PipelineRunKind kind = PipelineRunKind::release);

    static constexpr qsizetype maximumLogEntries = 2000;
    static constexpr qsizetype flushThreshold = 200;
    static constexpr std::chrono::milliseconds logInterval {100};

Q_SIGNALS:
    void isRunningChanged();
    void isCancellingChanged();
    void isCancelledChanged();
    void currentStepIndexChanged();
    void stepsChanged();
    void logsChanged();
    void appInfoChanged();
    void completedManifestChanged();
    void activeReleaseAppNameChanged();
    void activeReleaseVersionChanged();
    void recordedBeforePushChanged();
    void errorMessageChanged();

private:
    void setIsRunning(bool value);
    void setIsCancelling(bool value);
    void setIsCancelled(bool value);
    void setCurrentStepIndex(int value);
    void setSteps(QList<PipelineStep> steps);
    void setLogs(QList<ReleaseLogEntry> logs);
    void setAppInfo(std::optional<AppInfo> info);
    void setCompletedManifest(std::optional<ReleaseManifest> manifest, bool localTestBuild = false);
    void setActiveReleaseAppName(std::optional<QString> name);
    void setActiveReleaseVersion(std::optional<QString> version);
    void setRecordedBeforePush(std::optional<ReleaseRecordKey> record);
    // The program quits: settleRunAtQuit, and the release log's file and folder go, as the program's end may skip
    // this object's own; both on disk when this returns. On whichever thread quits: the display's end may quit on
    // another than the main one, while the main thread waits for that one.
    void endAtQuit();
    void setErrorMessage(std::optional<QString> message);

    QString expandTilde(const QString &path) const;

    // Usage analytics of the run; none of them fails the run.
    std::optional<QString> reportReleaseStarted(const ProjectProfile &profile);
    void reportStageStarted(const QString &stage);
    void reportStageCompleted(const QString &stage, const QString &outcome);
    void reportReleaseFinished(const QString &outcome, std::exception_ptr error, const std::optional<QString> &stage);
    void reportReleaseCompleted(bool uploaded);
    // Throws CancellationError when the run was cancelled.
    void checkCancelled(const PipelineRun &run) const;
    // Awaits an engine's task and throws when the manager was destroyed meanwhile, so the run never touches a
    // manager that is gone.
    template<typename T> QCoro::Task<T> engine(QCoro::Task<T> task);

    QCoro::Task<void> runPreflight(PipelineRun &run);
    QCoro::Task<void> checkPublishedFeed(PipelineRun &run);
    // Throws, before anything is read from the network, built or published, the sentence a later stage would
    // refuse the release's website with: the configured website folder gone, a path the release writes there
    // refused by name or, in a folder written in place (without commit and push), by what
    // requireWritableWebsiteFolder finds, or no public feed address derivable from the website configuration.
    void requireWebsiteDestination(const PipelineRun &run);
    // Throws the sentence a release written into the website folder `folder` in place would meet there: a path
    // whose way leads through a link or out of the folder (websiteWritePath), or an entry on its way it can't be
    // written through or into (writtenEntryError).
    void requireWritableWebsiteFolder(const PipelineRun &run, const QString &folder);
    // Throws the website write rule's sentence when the release is pushed without a feed and an entry committed on
    // the publishing branch refuses a path it writes (a feed's own check reads the branch).
    QCoro::Task<void> checkWebsitePaths(PipelineRun &run);
    QCoro::Task<QString> buildArchiveStage(PipelineRun &run);
    QCoro::Task<void> ensureUpdateFramework(PipelineRun &run, XcodeProjectInfo project);
    QCoro::Task<AppInfo> inspectStage(PipelineRun &run, QString appURL);
    QCoro::Task<QString> packageStage(PipelineRun &run, QString appURL, AppInfo app);
    QCoro::Task<QString> buildDiskImage(PipelineRun &run, QString appURL);
    QCoro::Task<DeploymentArtifacts> runDeploymentStages(PipelineRun &run, QString diskImage, AppInfo app);
    QCoro::Task<bool> notarizationStage(PipelineRun &run, QString diskImage);
    QCoro::Task<std::optional<ResolvedDeliveryConfig>> feedStage(PipelineRun &run, QString diskImage, AppInfo app,
        DeploymentArtifacts &artifacts, std::optional<WebsitePublishingCheckout> &checkout);
    QCoro::Task<void> deployStage(PipelineRun &run, QString diskImage, AppInfo app,
        std::optional<ResolvedDeliveryConfig> delivery, DeploymentArtifacts &artifacts,
        std::optional<WebsitePublishingCheckout> checkout);
    // The pre-flight's check of the entries the release writes on the website, made again just before the GitHub
    // release makes the release public: the publishing branch read anew when the release is pushed (it may have
    // moved during the build, or been rewritten or deleted since the publishing checkout was made), the delivery's
    // folder when the release is written into it in place. Throws the check's sentence.
    QCoro::Task<void> recheckWebsiteEntries(PipelineRun &run, std::optional<ResolvedDeliveryConfig> delivery,
        std::optional<WebsitePublishingCheckout> checkout);
    // The publication of a release pushed now; none when the download address can't be tracked.
    std::optional<WebsitePublication> pendingPublication(
        const ResolvedDeliveryConfig &delivery, const QString &download, const DeploymentArtifacts &artifacts) const;
    // The release's record as the run's artifacts give it, dated now.
    ReleaseManifest releaseRecord(const PipelineRun &run, const QString &diskImage, const AppInfo &app,
        const DeploymentArtifacts &artifacts) const;
    // What the run keeps in the profile store while it publishes (nothing without one): that GitHub may hold the
    // release, before gh is run, and what it holds after; the release's record before the website push; and at
    // the run's end, what of them stays.
    QCoro::Task<void> keepGitHubReleaseStarting(PipelineRun &run, AppInfo app);
    void keepGitHubReleaseHolding(PipelineRun &run);
    QCoro::Task<void> keepRecordBeforePush(PipelineRun &run, ReleaseManifest record);
    void settleKeptRelease(PipelineRun &run, std::optional<UnfinishedGitHubRelease::RunEnd> end);
    void completeRun(
        PipelineRun &run, const QString &diskImage, const AppInfo &app, const DeploymentArtifacts &artifacts);
    void failRun(PipelineRun &run, std::exception_ptr error);
    void cancelRun(PipelineRun &run);
    // Marks the step the run stopped at as failed, with `message`.
    void failCurrentStep(const QString &message);
    void finishRun();

    QCoro::Task<void> flushAfterInterval(CancellationToken cancel);
    QCoro::Task<void> streamLogs(CancellationToken cancel);

    // Published fields.
    bool m_isRunning = false;
    bool m_isCancelling = false;
    bool m_isCancelled = false;
    int m_currentStepIndex = 0;
    QList<PipelineStep> m_steps;
    QList<ReleaseLogEntry> m_logs;
    std::optional<AppInfo> m_appInfo;
    std::optional<ReleaseManifest> m_completedManifest;
    bool m_completedLocalTestBuild = false;
    std::optional<QString> m_activeReleaseAppName;
    std::optional<QString> m_activeReleaseVersion;
    std::optional<ReleaseRecordKey> m_recordedBeforePush;
    std::optional<QString> m_errorMessage;

    PipelineEnvironment m_environment;
    std::shared_ptr<MonitoringRecorder> m_monitoring;
    std::shared_ptr<ReleaseEngines> m_engines;
    std::shared_ptr<SystemSoundPlayer> m_sounds;
    std::shared_ptr<PipelineLogArchive> m_logArchive;
    std::shared_ptr<PipelineLogInbox> m_logInbox;
    QList<ReleaseLogEntry> m_pendingLogs;
    std::optional<CancellationSource> m_logFlushTask;
    std::optional<CancellationSource> m_streamLogTask;
    // The running run's cancellation; cancelling it ends the tool the run waits for.
    std::optional<CancellationSource> m_activeTask;
    std::optional<QString> m_monitoringReleaseID;
    // False once the manager is being destroyed; a run still waiting on an engine then ends without touching it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // The run in progress, in its task's frame; null while idle.
    PipelineRun *m_activeRun = nullptr;
};
