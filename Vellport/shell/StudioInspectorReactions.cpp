// The main window's change reactions: each fires when its value differs from the one seen before, never for
// the value the window opens with.

#include "MonitoringSettingsViewModel.h"
#include "StudioInspectorController.h"
#include "StudioPipelineState.h"

#include <QTimer>

void StudioInspectorController::connectModels()
{
    ProfileStore *store = m_environment.profileStore;
    const auto observe = [this] { updateObservedValues(); };
    connect(store, &ProfileStore::profilesChanged, this, observe);
    connect(store, &ProfileStore::selectedProfileIDChanged, this, observe);
    connect(m_environment.pipelineManager, &PipelineManager::isRunningChanged, this, observe);
    // A new run takes the last release's summary away: a run that ends without one (stopped, or failed and
    // dismissed) must find a step to show.
    connect(m_environment.pipelineManager, &PipelineManager::isRunningChanged, this, [this] {
        if (m_environment.pipelineManager->isRunning())
            leaveReleaseSummaryStep();
        else
            handleRunEnded();
    });
    StudioPipelineState::followRunRecord(m_environment.pipelineManager);
    // At once, before the run's end is published: no mark counts the editor's build as one to ship meanwhile.
    connect(store, &ProfileStore::pushLanded, this, &StudioInspectorController::handlePushLanded);

    // The router signals every write, also of the step shown; only a real change of step moves the guide
    // (showing the guide's stage writes the router again, which would otherwise recurse without end).
    connect(m_router, &StudioRouter::currentStepChanged, this, [this] {
        const StudioStep step = m_router->currentStep();
        if (step == m_lastStep)
            return;
        m_lastStep = step;
        if (isOnboardingPreview()) {
            if (m_isShowingPreviewStage)
                return;
            if (const std::optional<OnboardingStage> stage = onboardingStageFromStudioStep(step))
                setOnboardingPreviewStage(*stage);
            return;
        }
        evaluateOnboardingGuide(true);
        showOnboardingStageScreen();
    });
    connect(m_viewModel, &StudioViewModel::selectedSchemeChanged, this, [this] {
        evaluateOnboardingGuide(false);
        Q_EMIT toolbarChanged();
    });

    // The editor's values are the active app's draft, unless a profile load is restoring them.
    ReleaseNotesViewModel *editor = m_viewModel->releaseNotesVM();
    connect(editor, &ReleaseNotesViewModel::targetVersionChanged, this, [this, editor] {
        if (editor->targetVersion() == m_lastTargetVersion)
            return;
        m_lastTargetVersion = editor->targetVersion();
        saveEditorDraft();
        Q_EMIT toolbarChanged();
    });
    connect(editor, &ReleaseNotesViewModel::targetBuildChanged, this, [this, editor] {
        if (editor->targetBuild() == m_lastTargetBuild)
            return;
        m_lastTargetBuild = editor->targetBuild();
        saveEditorDraft();
    });
    connect(editor, &ReleaseNotesViewModel::releaseNotesTextChanged, this, [this, editor] {
        if (editor->releaseNotesText() == m_lastNotesText)
            return;
        m_lastNotesText = editor->releaseNotesText();
        saveEditorDraft();
        evaluateOnboardingGuide(false);
    });

    // The studio asks for the console; the window's own flag follows when they differ.
    connect(m_viewModel, &StudioViewModel::isConsoleExpandedChanged, this, [this] {
        if (m_viewModel->isConsoleExpanded() != m_isConsoleExpanded) {
            setConsoleExpanded(m_viewModel->isConsoleExpanded());
            Q_EMIT panelToggled();
        }
    });

    // What the toolbar, the command bar and the sheets show.
    for (auto signal : {&StudioViewModel::activeProfileIDChanged, &StudioViewModel::isLoadingSchemesChanged,
             &StudioViewModel::availableSchemesChanged, &StudioViewModel::profileIconsChanged,
             &StudioViewModel::cachedAppIconChanged}) {
        connect(m_viewModel, signal, this, &StudioInspectorController::toolbarChanged);
    }
    connect(m_viewModel, &StudioViewModel::profileFileStatusesChanged, this,
        &StudioInspectorController::selectedProjectValidityChanged);
    // The step marks' revision moves with the notary check, the folders and the profiles the readiness reads too.
    for (auto signal : {&StudioViewModel::profileFileStatusesChanged, &StudioViewModel::profileVersionInfosChanged,
             &StudioViewModel::activeProfileIDChanged, &StudioViewModel::stepStatusesChanged,
             &StudioViewModel::websiteStatusesChanged}) {
        connect(m_viewModel, signal, this, &StudioInspectorController::commandBarReadinessChanged);
    }
    // A chosen certificate the keychain no longer holds takes the app's readiness back.
    connect(m_viewModel->signingVM(), &SigningViewModel::keychainListed, this,
        &StudioInspectorController::commandBarReadinessChanged);
    for (auto signal : {&StudioViewModel::preFlightCheckChanged, &StudioViewModel::isWebsiteRecoveryRunningChanged,
             &StudioViewModel::skippedWebsiteProfileIDChanged}) {
        connect(m_viewModel, signal, this, &StudioInspectorController::preFlightChanged);
    }
    // The checks of the shown sheet end: the footer comes up where the checking bar's "Cancel checks" was, on the
    // screen with the next frame the window presents.
    connect(this, &StudioInspectorController::preFlightChanged, this, [this] {
        const bool checking = preFlightIsChecking();
        if (m_wasPreFlightChecking && !checking && m_showingPreFlightSheet) {
            m_preFlightFooterGuard.replaced();
            m_preFlightFooterFrames->expect();
        }
        m_wasPreFlightChecking = checking;
    });
    connect(m_viewModel, &StudioViewModel::showingLocalTestSheetChanged, this,
        &StudioInspectorController::showsSheetChanged);
    connect(m_viewModel, &StudioViewModel::workspaceSidebarWidthChanged, this,
        &StudioInspectorController::sidebarWidthChanged);
    connect(m_viewModel->signingVM(), &SigningViewModel::showingP12ImportModalChanged, this,
        &StudioInspectorController::showsSheetChanged);
    connect(m_projectImport, &ProjectImportViewModel::showingErrorChanged, this,
        &StudioInspectorController::showsSheetChanged);
    if (m_environment.monitoringSettings) {
        connect(m_environment.monitoringSettings, &MonitoringSettingsViewModel::showingConsentInvitationChanged, this,
            &StudioInspectorController::showsSheetChanged);
    }
}

void StudioInspectorController::saveEditorDraft()
{
    if (m_viewModel->isSyncingProfile())
        return;
    if (const std::optional<QUuid> active = m_viewModel->activeProfileID())
        m_viewModel->saveDraft(*active);
}

void StudioInspectorController::refreshFolderStatuses()
{
    m_viewModel->refreshProfileFileStatuses(m_environment.profileStore->profiles(), false);
}

// Compares every observed value with the one seen before and runs the reactions of those that changed, in the
// order the window attaches them.
void StudioInspectorController::updateObservedValues()
{
    ProfileStore *store = m_environment.profileStore;

    const QStringList signature = profileListSignature();
    if (signature != m_lastSignature) {
        m_lastSignature = signature;
        refreshFolderStatuses();
    }

    const std::optional<QUuid> selected = store->selectedProfileID();
    if (selected != m_lastSelectedID) {
        m_lastSelectedID = selected;
        handleSelectionChanged();
    }

    const bool unified = isStudioUnifiedMode();
    if (unified != m_lastUnifiedMode) {
        m_lastUnifiedMode = unified;
        handleUnifiedModeChanged(unified);
    }

    const qsizetype count = store->profiles().size();
    if (count != m_lastProfileCount) {
        m_lastProfileCount = count;
        refreshFolderStatuses();
        evaluateOnboardingGuide(false);
    }

    const bool suppressed = tipsSuppressed();
    if (suppressed != m_lastTipsSuppressed) {
        m_lastTipsSuppressed = suppressed;
        Q_EMIT tipsSuppressedChanged();
    }

    // Every change of the store is a change notice for the guide, handled in a later turn.
    QTimer::singleShot(0, this, [this] { evaluateOnboardingGuide(false); });
    Q_EMIT selectionChanged();
    Q_EMIT selectedProjectValidityChanged();
    Q_EMIT toolbarChanged();
    Q_EMIT commandBarReadinessChanged();
    Q_EMIT historyChanged();
    Q_EMIT createRepoChanged();
    Q_EMIT preFlightChanged();
    Q_EMIT profileToDeleteChanged();
}

void StudioInspectorController::handleSelectionChanged()
{
    if (!m_isOpeningReleaseNotification)
        m_environment.pipelineManager->reset();
    m_isOpeningReleaseNotification = false;
    leaveReleaseSummaryStep();
    if (const std::optional<ProjectProfile> selected = selectedProfile())
        m_viewModel->loadProfile(*selected, *m_environment.profileStore);
    refreshFolderStatuses();
    evaluateOnboardingGuide(false);
}

void StudioInspectorController::leaveReleaseSummaryStep()
{
    if (m_router->currentStep() == StudioStep::distributionSuccess)
        goToStep(isStudioUnifiedMode() ? StudioStep::fullOverview : StudioStep::xcodeScheme);
}

void StudioInspectorController::handleUnifiedModeChanged(bool unified)
{
    setInspectorVisible(unified);
    Q_EMIT unifiedModeChanged();
    Q_EMIT panelToggled();
}
