/*
 * Runs one release as a coroutine on the event loop: start() queues it, and runPipeline() awaits
 * the stages in turn, handing the result of one to the next. Failure, cancellation and the
 * manager's destruction leave a stage as exceptions, which runPipeline() sorts into one outcome
 * before it removes the run's temporary files. Observers follow through setters that change a
 * field and signal it. Once m_alive is false, a resumed run works only with the shared copies in
 * its own frame.
 */
#include "PipelineManager.h"

#include "PipelineRun.h"
#include "SystemReleaseEngines.h"
#include "analytics/MonitoringRecorder.h"
#include "foundation/VellportError.h"
#include "profiles/ProjectPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

QString pipelineSeparatorLine()
{
    return QString(53, QChar(0x2501));
}

// The error must not be null: rethrowing a null exception_ptr is undefined. Handlers are tried
// from the top, so a VellportError gives its own message().
QString describePipelineError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const VellportError &vellport) {
        return vellport.message();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}

PipelineManager::PipelineManager(
    std::shared_ptr<MonitoringRecorder> monitoring, PipelineEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_monitoring(monitoring ? std::move(monitoring) : std::make_shared<MonitoringRecorder>())
{
    if (!m_environment.clock)
        m_environment.clock = Clock::system();
    // Filled in before the default engines are made, since their constructor takes it;
    // expandTilde() uses the same value.
    if (m_environment.homeDirectory.isEmpty())
        m_environment.homeDirectory = QDir::homePath();
    m_engines = m_environment.engines
        ? m_environment.engines
        : std::make_shared<SystemReleaseEngines>(m_environment.homeDirectory, m_environment.temporaryDirectory);
    m_sounds = m_environment.sounds ? m_environment.sounds : std::make_shared<PlatformSoundPlayer>();
    m_logArchive = std::make_shared<PipelineLogArchive>(m_environment.temporaryDirectory, m_environment.logQueue);
    // Has to follow the archive's creation, because clearing the log also empties the log file.
    resetSteps(false);
    // Quitting (the menu, a closed window, a signal or the display's end) stops the event loop: the run never
    // reaches its end. Direct: the display's end may quit on another thread than this object's.
    if (auto *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &PipelineManager::endAtQuit, Qt::DirectConnection);
}

void PipelineManager::endAtQuit()
{
    // Settling comes first, as the archive writes nothing after close(). The wait then holds the
    // quitting thread until the queued removal has run.
    settleRunAtQuit();
    m_logArchive->close();
    m_logArchive->waitForPendingWrites();
}

PipelineManager::~PipelineManager()
{
    // A run still waiting on an engine must end without touching this object: it checks the flag when it
    // resumes. Cancelling ends the tools it waits for.
    *m_alive = false;
    // An empty optional has nothing to cancel. A run that resumes inside cancel() already finds
    // the flag false.
    for (std::optional<CancellationSource> *source : {&m_activeTask, &m_logFlushTask, &m_streamLogTask}) {
        if (*source)
            (*source)->cancel();
    }
}

// Published fields: one change notice per real change.

void PipelineManager::setIsRunning(bool value)
{
    if (m_isRunning == value)
        return;
    m_isRunning = value;
    Q_EMIT isRunningChanged();
}

void PipelineManager::setIsCancelling(bool value)
{
    if (m_isCancelling == value)
        return;
    m_isCancelling = value;
    Q_EMIT isCancellingChanged();
}

void PipelineManager::setIsCancelled(bool value)
{
    if (m_isCancelled == value)
        return;
    m_isCancelled = value;
    Q_EMIT isCancelledChanged();
}

void PipelineManager::setCurrentStepIndex(int value)
{
    if (m_currentStepIndex == value)
        return;
    m_currentStepIndex = value;
    Q_EMIT currentStepIndexChanged();
}

void PipelineManager::setSteps(QList<PipelineStep> steps)
{
    // Nothing is compared here, so each call gives a notice, even for an equal list.
    m_steps = std::move(steps);
    Q_EMIT stepsChanged();
}

void PipelineManager::setLogs(QList<ReleaseLogEntry> logs)
{
    m_logs = std::move(logs);
    Q_EMIT logsChanged();
}

void PipelineManager::setAppInfo(std::optional<AppInfo> info)
{
    m_appInfo = std::move(info);
    Q_EMIT appInfoChanged();
}

void PipelineManager::setCompletedManifest(std::optional<ReleaseManifest> manifest, bool localTestBuild)
{
    // Both parts count: the same manifest with a different local-test mark still gives a notice.
    if (m_completedManifest == manifest && m_completedLocalTestBuild == localTestBuild)
        return;
    m_completedManifest = std::move(manifest);
    m_completedLocalTestBuild = localTestBuild;
    Q_EMIT completedManifestChanged();
}

void PipelineManager::setActiveReleaseAppName(std::optional<QString> name)
{
    if (m_activeReleaseAppName == name)
        return;
    m_activeReleaseAppName = std::move(name);
    Q_EMIT activeReleaseAppNameChanged();
}

void PipelineManager::setActiveReleaseVersion(std::optional<QString> version)
{
    if (m_activeReleaseVersion == version)
        return;
    m_activeReleaseVersion = std::move(version);
    Q_EMIT activeReleaseVersionChanged();
}

void PipelineManager::setRecordedBeforePush(std::optional<ReleaseRecordKey> record)
{
    if (m_recordedBeforePush == record)
        return;
    m_recordedBeforePush = std::move(record);
    Q_EMIT recordedBeforePushChanged();
}

void PipelineManager::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

QString PipelineManager::expandTilde(const QString &path) const
{
    return expandTildeInPath(path, m_environment.homeDirectory);
}

QString PipelineManager::logFilePath() const
{
    return m_logArchive->url();
}

// Start, cancel, reset.

void PipelineManager::start(QString projectURL, AppSourceSelection appSource, QString scheme,
    std::optional<QString> version, std::optional<qint64> buildNumber, QString releaseNotes, ProjectProfile profile,
    PipelineRunKind kind)
{
    // Two calls in one turn both pass this check, since m_isRunning is set only when a run begins.
    // The second run then returns at the same check in runPipeline(), which sets the flag before
    // it first suspends.
    if (m_isRunning)
        return;
    // The run begins in a later turn of the event loop; with the manager gone by then, nothing happens.
    QTimer::singleShot(0, this,
        [this, projectURL = std::move(projectURL), appSource = std::move(appSource), scheme = std::move(scheme),
            version = std::move(version), buildNumber, releaseNotes = std::move(releaseNotes),
            profile = std::move(profile), kind] {
            auto running
                = runPipeline(projectURL, appSource, scheme, version, buildNumber, releaseNotes, profile, kind);
            Q_UNUSED(running) // runs on by itself
        });
}

void PipelineManager::cancel()
{
    if (!m_isRunning || m_isCancelling)
        return;
    setIsCancelling(true);
    setIsCancelled(true);
    appendLog(QStringLiteral("Stopping release pipeline..."), true);
    // The queued call carries its own copy of the source, so finishRun() may empty m_activeTask
    // before it runs.
    if (m_activeTask) {
        // In a later turn: the run then resumes from its engine outside this call.
        QMetaObject::invokeMethod(
            this, [source = *m_activeTask]() mutable { source.cancel(); }, Qt::QueuedConnection);
    }
}

void PipelineManager::reset()
{
    setErrorMessage(std::nullopt);
    setIsCancelled(false);
    setIsCancelling(false);
    setCompletedManifest(std::nullopt);
    if (!m_isRunning) {
        setActiveReleaseAppName(std::nullopt);
        setActiveReleaseVersion(std::nullopt);
    }
}

// The step list.

void PipelineManager::updateStep(const QString &id, StepStatus status, const QString &message)
{
    // Reported before the row is looked up, so an id without a row still reaches analytics.
    // Statuses other than these three report nothing.
    if (status == StepStatus::running)
        reportStageStarted(id);
    else if (status == StepStatus::succeeded || status == StepStatus::failed)
        reportStageCompleted(id, rawValue(status).toLower());

    const auto found
        = std::find_if(m_steps.begin(), m_steps.end(), [&id](const PipelineStep &step) { return step.id == id; });
    if (found == m_steps.end())
        return;
    const int index = int(found - m_steps.begin());
    // The local copy keeps the index valid even if a listener replaces m_steps during the first
    // notice. Observers see the new status with the old message, then both, and last the current
    // index.
    QList<PipelineStep> steps = m_steps;
    steps[index].status = status;
    setSteps(steps);
    steps[index].message = message;
    setSteps(std::move(steps));
    setCurrentStepIndex(index);
}

void PipelineManager::resetSteps(bool fullRelease)
{
    setSteps(fullRelease ? PipelineStep::fullReleaseSteps() : PipelineStep::diskImageSteps());
    clearLogs();
    setErrorMessage(std::nullopt);
    setCompletedManifest(std::nullopt);
    setCurrentStepIndex(0);
    setIsCancelling(false);
    setIsCancelled(false);
}

// The run.

void PipelineManager::checkCancelled(const PipelineRun &run) const
{
    // Either one is enough. cancel() sets the flag at once but cancels the token a turn later,
    // while reset() and resetSteps() can clear the flag during a run and leave the token alone.
    if (m_isCancelled || run.cancel.isCancelled())
        throw CancellationError();
}

QCoro::Task<void> PipelineManager::runPipeline(QString projectURL, AppSourceSelection appSource, QString scheme,
    std::optional<QString> version, std::optional<qint64> buildNumber, QString releaseNotes, ProjectProfile profile,
    PipelineRunKind kind)
{
    if (m_isRunning)
        co_return;
    setIsRunning(true);

    // What the run needs after this object might be gone.
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ReleaseEngines> engines = m_engines;

    // A fresh source for each run, so the last run's cancellation can't end this one.
    m_activeTask.emplace();
    PipelineRun run;
    run.projectURL = projectURL;
    run.appSource = appSource;
    run.scheme = scheme;
    run.version = version;
    run.buildNumber = buildNumber;
    run.releaseNotes = releaseNotes;
    run.profile = profile;
    run.kind = kind;
    run.cancel = m_activeTask->token();
    // Points into this coroutine's frame, so it is set back to null below, before the frame ends.
    m_activeRun = &run;

    // The handlers only note the outcome: C++ allows no co_await inside a catch block, and the
    // clean-up has to await.
    bool gone = false;
    bool cancelled = false;
    std::exception_ptr failure;
    try {
        // The build log the last run's failure named goes, as its release log does.
        auto clearing = engine(engines->removeTemporaryItems(false));
        co_await clearing;
        auto preflight = runPreflight(run);
        co_await preflight;
        checkCancelled(run);
        reportStageCompleted(QStringLiteral("preflight"), QStringLiteral("succeeded"));

        // Without a full release nothing is archived, and this path goes straight to inspection.
        QString appURL = run.buildURL;
        if (run.fullRelease) {
            auto archiving = buildArchiveStage(run);
            appURL = co_await archiving;
        }
        checkCancelled(run);
        auto inspecting = inspectStage(run, appURL);
        const AppInfo app = co_await inspecting;
        checkCancelled(run);
        auto packaging = packageStage(run, appURL, app);
        const QString diskImage = co_await packaging;
        auto deploying = runDeploymentStages(run, diskImage, app);
        const DeploymentArtifacts artifacts = co_await deploying;
        completeRun(run, diskImage, app, artifacts);
    } catch (const PipelineManagerGone &) {
        gone = true;
    } catch (const CancellationError &) {
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }

    // With the manager gone no member may be touched, so the outcome is dropped and only the
    // clean-up remains.
    if (!gone) {
        if (cancelled)
            cancelRun(run);
        else if (failure)
            failRun(run, failure);
        m_activeRun = nullptr;
    }

    // The worktree goes on every outcome, and never half-way: a cancellation of the run does not reach it.
    if (run.checkout) {
        // Called on the engines directly, since engine() throws when the manager is gone and the
        // removal must run then too.
        auto removing = engines->removeCheckout(*run.checkout);
        co_await removing;
    }
    // Everything else the run made in the temporary folder goes too (the archive and exported app, the disk image's
    // folders, the website's clone), but the build log a failed archive names.
    auto clearing = engines->removeTemporaryItems(true);
    co_await clearing;
    // The flag is read anew because the manager can be destroyed during the clean-up's awaits,
    // after `gone` was decided.
    if (gone || !*alive)
        co_return;
    // A listener may call start() on this notice: its run begins in a later turn, after
    // finishRun() has cleared this run's state.
    setIsRunning(false);
    finishRun();
}

// Clears what belongs to a run in progress. The steps, the error message and the completed
// manifest stay as its outcome.
void PipelineManager::finishRun()
{
    stopLogStreaming();
    setIsRunning(false);
    setIsCancelling(false);
    setIsCancelled(false);
    m_activeTask.reset();
    m_monitoringReleaseID.reset();
}
