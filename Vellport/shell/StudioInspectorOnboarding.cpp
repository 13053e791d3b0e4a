// The main window's part of the onboarding guide: what it hands down to the studio (action, continuation flag,
// tips suppression), the coach mark's inputs, the card's buttons, the evaluation that lets the guide follow the
// studio, the navigation that takes the studio to the guide's stage, and the preview mode that runs the guide on
// a sample app in a store of its own.

#include "MonitoringSettingsViewModel.h"
#include "OnboardingSampleProfile.h"
#include "StudioInspectorController.h"

#include <QMetaProperty>
#include <QScopedValueRollback>
#include <QSet>
#include <QTimer>

// Answers every question about the guide from one of two sources: the guide's view model in a
// normal window, or the m_onboardingPreview members in a preview window. A new stage in the view
// model leads through handleGuideStageChanged to showOnboardingStageScreen, which selects the
// guided app and moves the studio's step. In the other direction, changes in the signing and
// update models queue an evaluation that passes the selected app and current step to the guide.
// Preview stages take their own path through setOnboardingPreviewStage, which rewrites the profile
// store and never reaches the view model. Both paths announce themselves with guideChanged.
void StudioInspectorController::connectOnboarding()
{
    connect(m_onboardingGuide, &OnboardingGuideViewModel::progressChanged, this, [this] {
        const std::optional<OnboardingProgress> &progress = m_onboardingGuide->progress();
        const std::optional<OnboardingStage> stage
            = progress ? std::optional<OnboardingStage>(progress->stage) : std::nullopt;
        // Progress also changes within a stage, and only a different stage may move the user to
        // another screen. Having no progress counts as a value of its own here.
        if (stage != m_lastGuideStage) {
            // Stored before the handler runs, so a progress notice raised during the navigation
            // does not start it a second time.
            m_lastGuideStage = stage;
            handleGuideStageChanged();
        }
        updateTipsSuppression();
        Q_EMIT guideChanged();
    });
    connect(m_onboardingGuide, &OnboardingGuideViewModel::actionIndexChanged, this,
        &StudioInspectorController::guideChanged);
    connect(m_onboardingPrerequisites, &OnboardingPrerequisitesViewModel::changed, this,
        &StudioInspectorController::guideChanged);
    // The inspector's GitHub card follows the same check of GitHub CLI.
    connect(m_onboardingPrerequisites, &OnboardingPrerequisitesViewModel::changed, this, [this] {
        // Before the first check the state says nothing about GitHub CLI, so the card keeps the
        // readiness it has.
        if (!m_onboardingPrerequisites->hasChecked())
            return;
        using State = OnboardingPrerequisitesViewModel::GitHubState;
        switch (m_onboardingPrerequisites->githubState()) {
        case State::notInstalled:
            m_viewModel->setGitHubCLIReadiness(GitHubReleaseEngine::Readiness::notInstalled);
            break;
        case State::notAuthenticated:
            m_viewModel->setGitHubCLIReadiness(GitHubReleaseEngine::Readiness::signedOut);
            break;
        case State::authenticated:
            m_viewModel->setGitHubCLIReadiness(GitHubReleaseEngine::Readiness::ready);
            break;
        }
    });
    connect(m_viewModel->sparkleVM(), &SparkleViewModel::hasSparklePrivKeyChanged, this,
        &StudioInspectorController::guideChanged);
    // The list compiles because both signals have the same signature; one with other parameters
    // needs its own connect.
    for (auto signal : {&ProfileStore::profilesChanged, &ProfileStore::selectedProfileIDChanged})
        connect(m_environment.profileStore, signal, this, &StudioInspectorController::guideChanged);
    connect(m_environment.pipelineManager, &PipelineManager::isRunningChanged, this,
        &StudioInspectorController::guideChanged);
    // The toolbar's guide button follows every start and end of a run.
    connect(m_environment.pipelineManager, &PipelineManager::isRunningChanged, this,
        &StudioInspectorController::canRunOnboardingGuideChanged);

    // Every change notice of the signing and update models lets the guide look at the studio again, after the
    // notice's own turn.
    const QMetaMethod later = metaObject()->method(metaObject()->indexOfMethod("evaluateOnboardingLater()"));
    // The slot is found by its text, so renaming it or making it invisible to the meta-object
    // system still compiles and shows up only here. Q_ASSERT does nothing in builds with
    // QT_NO_DEBUG.
    Q_ASSERT(later.isValid());
    for (QObject *model :
        {static_cast<QObject *>(m_viewModel->signingVM()), static_cast<QObject *>(m_viewModel->sparkleVM())}) {
        const QMetaObject *meta = model->metaObject();
        QSet<int> connected;
        // Starting at propertyOffset takes in the properties declared by the model's own class and
        // passes over inherited ones such as objectName.
        for (int index = meta->propertyOffset(); index < meta->propertyCount(); ++index) {
            const QMetaProperty property = meta->property(index);
            if (!property.hasNotifySignal() || connected.contains(property.notifySignalIndex()))
                continue;
            // Several properties may share one notify signal. Without the set, a signal shared by
            // three properties would be connected three times and queue three evaluations per
            // notice.
            connected.insert(property.notifySignalIndex());
            connect(model, property.notifySignal(), this, later);
        }
    }
}

void StudioInspectorController::evaluateOnboardingLater()
{
    // A zero timer fires from the event loop, when the code that raised the notice has finished
    // its writes. With this object as context, the call is dropped if the controller is destroyed
    // first. Each notice queues its own evaluation.
    QTimer::singleShot(0, this, [this] { evaluateOnboardingGuide(false); });
}

void StudioInspectorController::updateTipsSuppression()
{
    const bool suppressed = tipsSuppressed();
    // The last announced value is kept so that callers may call this after any change, and the
    // signal goes out only when the answer differs.
    if (suppressed == m_lastTipsSuppressed)
        return;
    m_lastTipsSuppressed = suppressed;
    Q_EMIT tipsSuppressedChanged();
}

void StudioInspectorController::handleGuideStageChanged()
{
    // The stage's screen comes first, so the consent invitation at the distribute stage appears
    // with the studio already moved. A window without monitoring settings skips the invitation.
    showOnboardingStageScreen();
    const std::optional<OnboardingProgress> &progress = m_onboardingGuide->progress();
    if (progress && progress->stage == OnboardingStage::distribute && m_environment.monitoringSettings)
        m_environment.monitoringSettings->presentConsentInvitationIfNeeded();
}

void StudioInspectorController::refreshPrerequisites()
{
    // While tool runs are held, a request leaves just this flag; it is not a count, so five
    // requests look the same as one.
    if (m_holdingToolRuns) {
        m_prerequisitesRefreshHeld = true;
        return;
    }
    m_prerequisitesRefresh.emplace(m_onboardingPrerequisites->refresh());
}

void StudioInspectorController::gitHubCLIChecked()
{
    if (!isOnboardingPreview())
        refreshPrerequisites();
}

QObject *StudioInspectorController::featureTips() const
{
    // A cross-cast from the tips interface to QObject: the result is null if there is no tips
    // object or it is not a QObject. The pointer stays owned by the environment.
    return dynamic_cast<QObject *>(m_environment.studio.tips.get());
}

// MARK: What the window hands down

bool StudioInspectorController::isGuideContinuationActive() const
{
    const std::optional<OnboardingStage> stage = guideStage();
    const std::optional<int> action = guideAction();
    if (!stage || !action)
        return false;
    // An index outside the list is no continuation (it is not clamped here).
    const OnboardingGuideAction *current = OnboardingGuideAction::actionAt(*stage, *action);
    return current && current->isScreenContinuation;
}

std::optional<OnboardingStage> StudioInspectorController::guideStage() const
{
    return isOnboardingPreview() ? m_onboardingPreviewStage : m_onboardingGuide->activeStage();
}

int StudioInspectorController::guideStageValue() const
{
    const std::optional<OnboardingStage> stage = guideStage();
    // -1 means no stage, as it does in onboardingPreviewStageValue and in the hidden overlay map.
    return stage ? rawValue(*stage) : -1;
}

std::optional<int> StudioInspectorController::guideAction() const
{
    if (isOnboardingPreview())
        return m_onboardingPreviewAction;
    // Without an active stage the guide's index has no list to point into, so it is withheld. The
    // preview returns its index even with no stage, which is why callers test the stage as well.
    if (!m_onboardingGuide->activeStage())
        return std::nullopt;
    return m_onboardingGuide->actionIndex();
}

QVariantList StudioInspectorController::guideStageActions() const
{
    const std::optional<OnboardingStage> stage = guideStage();
    return stage ? OnboardingGuideAction::variantList(*stage) : QVariantList();
}

std::optional<StudioInspectorController::OnboardingOverlayState> StudioInspectorController::onboardingOverlay() const
{
    // The card is absent in three cases: the preview has it hidden, a run is in progress, or there
    // is no stage.
    if (isOnboardingPreview() && !onboardingPreviewGuideVisible())
        return std::nullopt;
    if (m_environment.pipelineManager->isRunning())
        return std::nullopt;
    const std::optional<OnboardingStage> stage = guideStage();
    if (!stage)
        return std::nullopt;
    OnboardingOverlayState state;
    state.stage = *stage;
    state.actionIndex = isOnboardingPreview() ? m_onboardingPreviewAction : m_onboardingGuide->actionIndex();
    const std::optional<ProjectProfile> selected = selectedProfile();
    state.prerequisiteHint
        = m_onboardingPrerequisites->hint(*stage, selected, m_viewModel->sparkleVM()->hasSparklePrivKey());
    const std::optional<OnboardingProgress> &progress = m_onboardingGuide->progress();
    // From the second action on there is an earlier action to return to. At index 0 the question
    // is whether an earlier stage may be reached: the preview refuses at add app and build, so
    // build shows the button at index 1 but not at 0.
    if (state.actionIndex >= 1)
        state.showsPrevious = true;
    else if (isOnboardingPreview())
        state.showsPrevious = *stage != OnboardingStage::addApp && *stage != OnboardingStage::build;
    else
        state.showsPrevious = progress && progress->canGoBack();
    state.hasExistingApps = !m_environment.profileStore->profiles().isEmpty();
    state.canUseSelectedApp = *stage == OnboardingStage::addApp && selected.has_value();
    // The conditional covers the whole chain of tests: outside the preview, add app is skipped
    // only in a replay that already has its app.
    state.skipsAddApp = isOnboardingPreview() ? *stage != OnboardingStage::addApp
                                              : progress && progress->isReplay && progress->profileID.has_value();
    return state;
}

QVariantMap StudioInspectorController::onboardingOverlayMap() const
{
    const std::optional<OnboardingOverlayState> state = onboardingOverlay();
    // The hidden map lacks the remaining keys, so a reader has to look at "shown" before using
    // them.
    if (!state)
        return {{QStringLiteral("shown"), false}, {QStringLiteral("stage"), -1}, {QStringLiteral("actionIndex"), 0}};
    return {{QStringLiteral("shown"), true}, {QStringLiteral("stage"), rawValue(state->stage)},
        {QStringLiteral("actionIndex"), state->actionIndex},
        {QStringLiteral("prerequisiteHint"), state->prerequisiteHint.value_or(QString())},
        {QStringLiteral("showsPrevious"), state->showsPrevious},
        {QStringLiteral("hasExistingApps"), state->hasExistingApps},
        {QStringLiteral("canUseSelectedApp"), state->canUseSelectedApp},
        {QStringLiteral("skipsAddApp"), state->skipsAddApp}};
}

// MARK: The card's buttons

void StudioInspectorController::previousOnboardingAction(int stageValue)
{
    if (!isOnboardingPreview()) {
        m_onboardingGuide->previousAction();
        // Going back within a stage does not trigger handleGuideStageChanged, so the screen is
        // brought back here explicitly.
        showOnboardingStageScreen();
        return;
    }
    // In the preview, index 2 becomes 1 and 1 becomes 0; from 0 the card moves to the previous
    // stage, which starts at its first action. The stage passed in matters only for that last
    // move, and an unknown value or a stage with no predecessor changes nothing.
    if (m_onboardingPreviewAction >= 1) {
        --m_onboardingPreviewAction;
        Q_EMIT guideChanged();
        return;
    }
    const std::optional<OnboardingStage> stage = onboardingStageFromRawValue(stageValue);
    if (const std::optional<OnboardingStage> previous = stage ? previousStage(*stage) : std::nullopt)
        setOnboardingPreviewStage(*previous);
}

void StudioInspectorController::skipOnboardingGuide()
{
    if (isOnboardingPreview()) {
        // The member is optional: empty means this preview has no switch for the card, and the
        // setter refuses to write in that case too.
        if (m_onboardingPreviewGuideVisible)
            setOnboardingPreviewGuideVisible(false);
        return;
    }
    // The progress is changed as a copy, and the guide learns of it only through commit.
    if (std::optional<OnboardingProgress> progress = m_onboardingGuide->progress()) {
        progress->complete();
        m_onboardingGuide->commit(*progress, true, false);
    }
}

void StudioInspectorController::useSelectedAppForOnboarding()
{
    const std::optional<ProjectProfile> selected = selectedProfile();
    if (!selected)
        return;
    if (isOnboardingPreview())
        setOnboardingPreviewStage(OnboardingStage::build);
    else
        m_onboardingGuide->useSelectedApp(selected->id);
}

void StudioInspectorController::nextOnboardingAction(int actionIndex)
{
    if (!isOnboardingPreview()) {
        m_onboardingGuide->nextAction();
        return;
    }
    const std::optional<OnboardingStage> stage = guideStage();
    if (!stage)
        return;
    const int last = int(OnboardingGuideAction::actions(*stage).size()) - 1;
    // Stops at the last action: of three actions, 1 leads to 2, and 2 gives min(3, 2) = 2, which
    // equals the current index and sends no signal. The index handed in is used only by the
    // preview, as the guide counts for itself.
    const int next = std::min(actionIndex + 1, last);
    if (next == m_onboardingPreviewAction)
        return;
    m_onboardingPreviewAction = next;
    Q_EMIT guideChanged();
}

// MARK: Following the studio

void StudioInspectorController::evaluateOnboardingGuide(bool followRoute)
{
    // The preview's stage is set by its own controls, so studio changes must not advance the
    // guide.
    if (isOnboardingPreview())
        return;
    OnboardingGuideViewModel::Signals studio;
    // Having no selected app does not stop the evaluation; the guide then judges by the route
    // without an id from here.
    if (const std::optional<ProjectProfile> selected = selectedProfile())
        studio.profileID = selected->id;
    studio.route = m_router->currentStep();
    m_onboardingGuide->evaluate(studio, followRoute);
}

void StudioInspectorController::showOnboardingStageScreen()
{
    if (isOnboardingPreview())
        return;
    const std::optional<OnboardingStage> stage = m_onboardingGuide->activeStage();
    if (!stage)
        return;
    ProfileStore &store = *m_environment.profileStore;
    // An active stage is taken to imply progress, which is dereferenced without a test of its own.
    const std::optional<QUuid> guided = m_onboardingGuide->progress()->profileID;
    // The guided app is selected only if it still exists and is not selected yet. If it was
    // removed, the current selection is used instead.
    if (guided && store.selectedProfileID() != guided && profile(*guided))
        store.setSelectedProfileID(*guided);
    const std::optional<ProjectProfile> selected = selectedProfile();
    if (!selected)
        return;
    // The studio leaves the all-in-one page for this app.
    if (m_perProfileUnifiedMode.value(selected->id, true)) {
        // An app without an entry counts as being on the all-in-one page, so its first guided
        // visit lands here and stores false. Later visits skip the block and its signals.
        m_perProfileUnifiedMode.insert(selected->id, false);
        Q_EMIT unifiedModeChanged();
        updateObservedValues();
    }
    // A stage that maps to no studio step leaves the user on the current one.
    if (const std::optional<StudioStep> step = studioStep(*stage))
        goToStep(*step);
}

// MARK: Preview mode

int StudioInspectorController::onboardingPreviewStageValue() const
{
    return m_onboardingPreviewStage ? rawValue(*m_onboardingPreviewStage) : -1;
}

void StudioInspectorController::setOnboardingPreviewStageValue(int stage)
{
    // A number that matches no stage is ignored, so the preview keeps its present stage.
    if (const std::optional<OnboardingStage> value = onboardingStageFromRawValue(stage))
        setOnboardingPreviewStage(*value);
}

void StudioInspectorController::setOnboardingPreviewStage(OnboardingStage stage)
{
    // Only a window built as the preview has a preview stage.
    if (!isOnboardingPreview() || m_onboardingPreviewStage == stage)
        return;
    // Stage and action are both written before the signal, so listeners never see the new stage
    // with the old index. Setting the same stage again returns earlier and keeps the index.
    m_onboardingPreviewStage = stage;
    m_onboardingPreviewAction = 0;
    Q_EMIT guideChanged();
    updateTipsSuppression();
    showOnboardingPreviewStage(stage);
}

void StudioInspectorController::setOnboardingPreviewGuideVisible(bool visible)
{
    // An empty optional is refused as well, so this call cannot give a visibility to a preview
    // that started without one.
    if (!isOnboardingPreview() || !m_onboardingPreviewGuideVisible || *m_onboardingPreviewGuideVisible == visible)
        return;
    m_onboardingPreviewGuideVisible = visible;
    Q_EMIT guideChanged();
}

void StudioInspectorController::showOnboardingPreviewStage(OnboardingStage stage)
{
    // What follows empties or refills the profile store, so this test keeps it away from a window
    // that holds the user's own apps.
    if (!isOnboardingPreview())
        return;
    setInspectorVisible(false);
    // The preview's own step writes are not the user's: at add app the studio rests on the build step without
    // the preview moving on to build.
    const QScopedValueRollback showing(m_isShowingPreviewStage, true);
    ProfileStore &store = *m_environment.profileStore;
    // Add app needs a studio without apps, so list and selection are both cleared. The rollback
    // object restores the flag on this early return too.
    if (stage == OnboardingStage::addApp) {
        store.setProfiles({});
        store.setSelectedProfileID(std::nullopt);
        goToStep(StudioStep::xcodeScheme);
        return;
    }
    // The sample is put in only when the list is empty, so moving between later stages keeps
    // whatever was changed in it.
    if (store.profiles().isEmpty()) {
        const ProjectProfile sample = onboardingSampleProfile();
        store.setProfiles({sample});
        store.setSelectedProfileID(sample.id);
    }
    const std::optional<ProjectProfile> selected = selectedProfile();
    if (!selected)
        return;
    m_perProfileUnifiedMode.insert(selected->id, false);
    Q_EMIT unifiedModeChanged();
    updateObservedValues();
    // The app's values are loaded before the step changes, so the stage's screen opens on the
    // sample's data.
    m_viewModel->loadProfile(*selected, store);
    if (const std::optional<StudioStep> step = studioStep(stage))
        goToStep(*step);
}

void StudioInspectorController::addSampleAppForPreview()
{
    ProfileStore &store = *m_environment.profileStore;
    // Built once and used twice, so the selected id is the id of the listed profile.
    const ProjectProfile sample = onboardingSampleProfile();
    store.setProfiles({sample});
    store.setSelectedProfileID(sample.id);
    // The stage moves after the sample is stored: showOnboardingPreviewStage then finds a filled
    // list and keeps this sample. If build is already the preview stage, the call changes nothing.
    if (isOnboardingPreview())
        setOnboardingPreviewStage(OnboardingStage::build);
}
