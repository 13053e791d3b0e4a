/*
 * Works out what the canvas shows from the objects and values it is handed, and carries out the
 * actions of its views. Nothing derived is stored: a change of an input, or a followed signal of
 * the store, pipeline, view model or router, ends in stateChanged, and the getters compute their
 * values again when read. Most getters start from profile() and pipelineState() and leave the
 * decision to StudioCanvasRules. Actions that change the app edit a copy of the profile and hand
 * it back to the store.
 */
#include "StudioCanvasController.h"

#include "StudioBinding.h"
#include "StudioProfileValues.h"
#include "StudioRouter.h"
#include "StudioViewModel.h"
#include "StudioWorkspace.h"
#include "pipeline/PipelineManager.h"
#include "profiles/ProfileStore.h"
#include "tools/XcodeProjectInfo.h"
#include "updates/SparkleAutoResolver.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

StudioCanvasController::StudioCanvasController(QObject *parent)
    : QObject(parent)
{
    // The MEMBER properties also notify through inputsChanged, so this one connection covers them
    // as well as the setters.
    connect(this, &StudioCanvasController::inputsChanged, this, &StudioCanvasController::update);
}

void StudioCanvasController::setProfileStore(ProfileStore *store)
{
    // Setting the store already held returns false and emits nothing. Changes inside the store go
    // straight to update, since the input itself is still the same object.
    if (StudioBinding::follow(m_profileStore, store, this, [this](ProfileStore *followed) {
            connect(followed, &ProfileStore::profilesChanged, this, &StudioCanvasController::update);
            connect(followed, &ProfileStore::activeCheckingReleaseIDsChanged, this, &StudioCanvasController::update);
        }))
        Q_EMIT inputsChanged();
}

void StudioCanvasController::setPipelineManager(PipelineManager *manager)
{
    if (StudioBinding::follow(m_pipelineManager, manager, this, [this](PipelineManager *followed) {
            StudioPipelineState::connectChanges(followed, this, [this] { update(); });
        }))
        Q_EMIT inputsChanged();
}

void StudioCanvasController::setViewModel(StudioViewModel *viewModel)
{
    // The updates stage's coach mark follows whether update signing is set up.
    if (StudioBinding::follow(m_viewModel, viewModel, this, [this](StudioViewModel *followed) {
            connect(followed, &StudioViewModel::profileFileStatusesChanged, this, &StudioCanvasController::update);
            // runTargetVersion falls back on the editor's target version, so an edit there has to
            // refresh the state.
            connect(followed->releaseNotesVM(), &ReleaseNotesViewModel::targetVersionChanged, this,
                &StudioCanvasController::update);
        }))
        Q_EMIT inputsChanged();
}

void StudioCanvasController::setRouter(StudioRouter *router)
{
    if (StudioBinding::follow(m_router, router, this, [this](StudioRouter *followed) {
            connect(followed, &StudioRouter::currentStepChanged, this, &StudioCanvasController::update);
        }))
        Q_EMIT inputsChanged();
}

void StudioCanvasController::setProfileID(const QString &id)
{
    if (m_profileID == id)
        return;
    m_profileID = id;
    Q_EMIT inputsChanged();
}

std::optional<ProjectProfile> StudioCanvasController::profile() const
{
    // The result is a copy, or nothing when no app is found. Changing it has no effect on the
    // store until it is passed to setSelectedProfile.
    return StudioProfileValues::find(m_profileStore, m_profileID);
}

StudioPipelineState StudioCanvasController::pipelineState() const
{
    return StudioPipelineState::of(m_pipelineManager);
}

CanvasLayout StudioCanvasController::layout() const
{
    return StudioCanvasRules::layout(profile(), m_isProjectValid, m_isStudioUnifiedMode, pipelineState());
}

QString StudioCanvasController::content() const
{
    switch (layout().content) {
    case CanvasContent::emptyState:
        return QStringLiteral("emptyState");
    case CanvasContent::unlinkedProject:
        return QStringLiteral("unlinkedProject");
    case CanvasContent::pipelineRun:
        return QStringLiteral("pipelineRun");
    case CanvasContent::releaseSuccess:
        return QStringLiteral("releaseSuccess");
    case CanvasContent::fullOverview:
        return QStringLiteral("fullOverview");
    // This case leaves the switch for the shared return below, so the function has a result on
    // every path. There is no default label, which lets the compiler warn when a new content is
    // not handled.
    case CanvasContent::stepScreen:
        break;
    }
    return QStringLiteral("stepScreen");
}

QVariantMap StudioCanvasController::profileValue() const
{
    const auto selected = profile();
    return selected ? StudioProfileValues::toVariant(*selected) : QVariantMap {};
}

QString StudioCanvasController::projectFolder() const
{
    const auto selected = profile();
    if (!selected || !selected->sourceProjectPath || selected->sourceProjectPath->isEmpty())
        return {};
    // cleanPath drops a trailing slash first: "/Work/App/App.xcodeproj/" gives "/Work/App". With
    // the slash left on, path() would return the project bundle itself.
    return QFileInfo(QDir::cleanPath(*selected->sourceProjectPath)).path();
}

QString StudioCanvasController::runTargetVersion() const
{
    // The editor's version is passed along for the pipeline state to fall back on; it is empty
    // without a view model.
    return pipelineState().runVersion(m_viewModel ? m_viewModel->releaseNotesVM()->targetVersion() : QString());
}

StudioStep StudioCanvasController::currentStep() const
{
    return m_router ? m_router->currentStep() : StudioStep::xcodeScheme;
}

QString StudioCanvasController::stepScreenName() const
{
    // A step without a screen gives an empty name here and false in stepScreenPadded.
    const auto screen = StudioCanvasRules::stepScreen(currentStep());
    return screen ? screen->name : QString();
}

bool StudioCanvasController::stepScreenPadded() const
{
    const auto screen = StudioCanvasRules::stepScreen(currentStep());
    return screen && screen->verticallyPadded;
}

std::optional<ReleaseManifest> StudioCanvasController::matchingReleaseRecord() const
{
    const auto selected = profile();
    if (!selected)
        return std::nullopt;
    return StudioCanvasRules::matchingReleaseRecord(*selected, pipelineState());
}

QVariantMap StudioCanvasController::matchingRelease() const
{
    const auto record = matchingReleaseRecord();
    return record ? StudioProfileValues::toVariant(*record) : QVariantMap {};
}

QVariantMap StudioCanvasController::publishedRunRelease() const
{
    const auto selected = profile();
    const auto record = selected ? pipelineState().publishedUnfinishedRun(*selected) : std::nullopt;
    return record ? StudioProfileValues::toVariant(*record) : QVariantMap {};
}

bool StudioCanvasController::isCheckingWebsite() const
{
    if (!m_profileStore)
        return false;
    const auto record = matchingReleaseRecord();
    // With no matching record the store is asked about an empty ID.
    return m_profileStore->isCheckingPublication(record ? record->id() : QString());
}

std::optional<QString> StudioCanvasController::guideTarget() const
{
    const auto selected = profile();
    QList<GuideActionTarget> actions;
    for (const QVariant &entry : m_guideStageActions) {
        // The entries come from QML as plain maps; a missing key reads as index 0 and as no
        // continuation.
        const QVariantMap action = entry.toMap();
        actions.append({action.value(QStringLiteral("targetIndex")).toInt(),
            action.value(QStringLiteral("isScreenContinuation")).toBool()});
    }
    // Without an app or a view model, signing counts as not set up.
    const bool sparkleConfigured = selected && m_viewModel && m_viewModel->isSparkleConfigured(*selected);
    // QML's -1 for no stage or action becomes an empty optional; 0 is a real index and is passed
    // on.
    return StudioCanvasRules::guideScrollTargetID(m_guideStage < 0 ? std::nullopt : std::optional(m_guideStage),
        m_guideAction < 0 ? std::nullopt : std::optional(m_guideAction), actions, selected.has_value(),
        sparkleConfigured);
}

QString StudioCanvasController::guideScrollTaskKey() const
{
    const auto selected = profile();
    // The key is built from the target, the step and the app, with a null ID standing in when no
    // app is selected.
    return StudioCanvasRules::guideScrollTaskKey(guideTarget(), currentStep(), selected ? selected->id : QUuid());
}

void StudioCanvasController::moveRouterAfterRun()
{
    if (m_router)
        m_router->go(m_isStudioUnifiedMode ? StudioStep::fullOverview : StudioStep::dmgPresentation);
}

void StudioCanvasController::dismissPipelineRun()
{
    // The reset comes before the router moves, so the state read on the step change already
    // reflects it.
    if (m_pipelineManager)
        m_pipelineManager->reset();
    moveRouterAfterRun();
}

void StudioCanvasController::closeReleaseSummary()
{
    auto selected = profile();
    if (m_profileStore && selected) {
        // The flag is set on the copy, and setSelectedProfile stores it. Without a store or a
        // selected app this part is skipped, but the rest of the closing still runs.
        selected->hasCompletedInitialSetup = true;
        m_profileStore->setSelectedProfile(selected);
    }
    if (m_pipelineManager)
        m_pipelineManager->reset();
    moveRouterAfterRun();
    // Emitted last, after moveRouterAfterRun has chosen its step by the mode in force until now.
    // Closing from the step-by-step mode therefore sends the router to dmgPresentation first.
    Q_EMIT switchToUnified();
}

void StudioCanvasController::revealReleaseInFinder()
{
    if (!m_pipelineManager || !m_pipelineManager->completedManifest())
        return;
    // The path is taken from the pipeline's own manifest, not from matchingReleaseRecord; a
    // manifest without a disk image path reveals nothing.
    if (const auto path = StudioProfileValues::dmgPath(*m_pipelineManager->completedManifest()))
        StudioWorkspace::shared()->selectFile(*path, QString());
}

void StudioCanvasController::openPublishedWebsite()
{
    const auto selected = profile();
    if (!selected)
        return;
    if (const auto url = StudioCanvasRules::publishedWebsiteURL(selected->webDeploy.siteURL))
        StudioWorkspace::shared()->openURL(*url);
}

void StudioCanvasController::openGitHubReleasesPage()
{
    const auto selected = profile();
    if (!selected)
        return;
    if (const auto url = StudioCanvasRules::gitHubReleasesURL(selected->githubRelease.repoOwnerAndName))
        StudioWorkspace::shared()->openURL(*url);
}

void StudioCanvasController::recheckWebsite()
{
    const auto selected = profile();
    const auto record = matchingReleaseRecord();
    // The recheck needs both IDs, so without a matching record nothing is asked of the store.
    if (m_profileStore && selected && record)
        m_profileStore->recheckPublication(selected->id, record->id());
}

bool StudioCanvasController::relinkProject(const QUrl &chosen)
{
    auto selected = profile();
    if (!selected || !m_profileStore || !chosen.isLocalFile())
        return false;
    // The project is located before anything is changed, so a choice without a project leaves the
    // app as it was.
    const auto project = XcodeProjectInfo::locateProject(chosen.toLocalFile());
    if (!project)
        return false;
    selected->sourceProjectPath = *project;
    // The version info held for the app belongs to the old project. It is removed before the store
    // is changed, so that what reacts to that change does not find it.
    if (m_viewModel)
        m_viewModel->removeProfileVersionInfo(StudioProfileValues::idText(selected->id));
    m_profileStore->setSelectedProfile(selected);
    // The view model loads the same changed copy after the store has received it.
    if (m_viewModel)
        m_viewModel->loadProfile(*selected, *m_profileStore);
    return true;
}

bool StudioCanvasController::acceptProjectDrop(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return false;
    // The address is copied because the list belongs to the caller and may be gone when the timer
    // fires.
    const QUrl first = urls.first();
    // Like a load that finishes later: the address goes on from the event loop, never inside the drop.
    QTimer::singleShot(0, this, [this, first] {
        // The drop has already been accepted by now, so an address that is not a local file is
        // dropped silently.
        if (first.isValid() && first.isLocalFile())
            Q_EMIT addXcodeProjectURL(first);
    });
    return true;
}

void StudioCanvasController::generateNotesUnlessPreview()
{
    if (!m_isOnboardingPreview)
        generateNotes();
}

void StudioCanvasController::generateNotes()
{
    const auto selected = profile();
    if (m_viewModel && selected)
        m_viewModel->generateReleaseNotes(*selected);
}

QVariant StudioCanvasController::autoDetectGitHubRepo(const QString &profileID) const
{
    // The lookup uses the ID passed in, which need not be the selected app's.
    const auto profile = StudioProfileValues::find(m_profileStore, profileID);
    if (!profile || !profile->sourceProjectPath)
        return {};
    const auto repository = SparkleAutoResolver().autoDetectGitHubRepo(*profile->sourceProjectPath);
    return repository ? QVariant(*repository) : QVariant();
}

void StudioCanvasController::requestProfileRemoval()
{
    // The removal itself is left to the receiver of the signal; with no app selected nothing is
    // emitted.
    if (!m_profileID.isEmpty())
        Q_EMIT requestProfileRemovalOf(m_profileID);
}
