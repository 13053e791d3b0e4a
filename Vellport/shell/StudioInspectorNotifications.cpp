// The main window's handlers of the app-wide notifications: menu commands, completed releases and opened release
// notifications reach the window only this way.

#include "ProfileEdits.h"
#include "StudioInspectorController.h"
#include "StudioPipelineState.h"

#include <QGuiApplication>

// Turns app-wide notices into changes of the window's selection, step, panels and editor values.
// The handlers share the profile store, the pipeline manager and the studio's view model. A
// completed release goes straight to proposeAboveRelease, while an ended run or a landed push
// first passes moveEditorAbove, which leaves values that are already higher. Opening a
// notification or triggering a release asks the pipeline manager first, because a run in progress
// must not lose its app or get a second start.
void StudioInspectorController::connectNotifications()
{
    AppNotificationCenter *center = m_environment.notifications;
    center->observe(AppNotificationName::releaseCompleted, this,
        [this](const AppNotification &notification) { handleReleaseCompleted(notification); });
    center->observe(AppNotificationName::openReleaseNotification, this,
        [this](const AppNotification &notification) { handleOpenReleaseNotification(notification); });
    center->observe(AppNotificationName::triggerActiveRelease, this,
        [this](const AppNotification &) { handleTriggerActiveRelease(); });
    center->observe(AppNotificationName::showAddApp, this, [this](const AppNotification &) { handleShowAddApp(); });
    center->observe(AppNotificationName::openDeveloperIDGuide, this,
        [this](const AppNotification &) { handleOpenDeveloperIDGuide(); });
    // The cast gives null when the process runs on a plain QCoreApplication, and the activation
    // handler is then left unconnected.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                handleAppDidBecomeActive();
        });
    }
    center->observe(AppNotificationName::toggleSidebar, this, [this](const AppNotification &) { toggleSidebar(); });
    center->observe(AppNotificationName::toggleConsole, this, [this](const AppNotification &) { toggleConsole(); });
    center->observe(AppNotificationName::toggleInspector, this, [this](const AppNotification &) { toggleInspector(); });
}

void StudioInspectorController::handleReleaseCompleted(const AppNotification &notification)
{
    // canConvert alone would also accept a type with a registered conversion, so the exact type is
    // compared too. Anything else is dropped before value() could return a default-made manifest.
    if (!notification.object.canConvert<ReleaseManifest>()
        || notification.object.metaType() != QMetaType::fromType<ReleaseManifest>())
        return;
    const ReleaseManifest manifest = notification.object.value<ReleaseManifest>();
    if (!isOnboardingPreview()) {
        for (const ProjectProfile &candidate : m_environment.profileStore->profiles()) {
            // The guide needs a profile id, which is found here by app name without regard to
            // case: "Demo" matches "demo". The first match wins.
            if (candidate.appName.compare(manifest.appName, Qt::CaseInsensitive) == 0) {
                m_onboardingGuide->completeAfterRelease(candidate.id);
                break;
            }
        }
    }

    // This copy is taken before the proposal, so the test below judges the app that was selected
    // when the notice arrived.
    const std::optional<ProjectProfile> selected = selectedProfile();
    proposeAboveRelease(manifest);
    if (selected && selected->appName.compare(manifest.appName, Qt::CaseInsensitive) == 0)
        showDistributionSuccess();
}

void StudioInspectorController::handleRunEnded()
{
    // The run is looked up by the profile id in its record, not by the selection, since another
    // app may be selected by the time it ends. A run still going, a missing record or a removed
    // profile ends the handler without a change.
    const StudioPipelineState run = StudioPipelineState::of(m_environment.pipelineManager);
    if (run.isRunning || !run.runRecord)
        return;
    if (const std::optional<ProjectProfile> released = profile(run.runRecord->profileID)) {
        if (const std::optional<ReleaseManifest> published = run.publishedUnfinishedRun(*released))
            moveEditorAbove(*released, *published);
    }
}

// Both the app and the release must still be in the store; if either lookup comes back empty, the
// editor values stay as they are.
void StudioInspectorController::handlePushLanded(const QUuid &profileID, const QString &releaseID)
{
    const std::optional<ProjectProfile> released = profile(profileID);
    const std::optional<ReleaseManifest> landed = m_environment.profileStore->findRelease(profileID, releaseID);
    if (released && landed)
        moveEditorAbove(*released, *landed);
}

void StudioInspectorController::moveEditorAbove(const ProjectProfile &released, const ReleaseManifest &release)
{
    // Values above the release, typed or proposed, stay.
    const StudioViewModel::Draft values = m_viewModel->editorValues(released);
    // The version and the build are judged together against the release, using the released app's
    // values even when another app is selected.
    if (!ReleaseVersionVerdict::isAbove(values.targetVersion, values.targetBuild, release))
        proposeAboveRelease(release);
}

void StudioInspectorController::proposeAboveRelease(const ReleaseManifest &manifest)
{
    // Another app shown meanwhile leaves the released app's editor values in its draft, which moves on too.
    m_viewModel->proposeAboveRelease(manifest);
    // The view model has already been told of the release. The visible editor is touched only if
    // it belongs to the released app, otherwise another app's version and build would be
    // overwritten.
    const std::optional<ProjectProfile> selected = selectedProfile();
    if (!selected || selected->appName.compare(manifest.appName, Qt::CaseInsensitive) != 0)
        return;
    ReleaseNotesViewModel *editor = m_viewModel->releaseNotesVM();
    editor->setTargetVersion(m_viewModel->versionManager()->bumpedVersion(manifest.version, BumpType::patch));
    editor->validate();
    // The largest build number can't be raised; the editor then keeps its build.
    if (const std::optional<qint64> next = ProfileEdits::buildAfterRelease(manifest.buildNumber))
        editor->setTargetBuild(*next);
    // Validation runs again because the build may have changed since the first pass. Saving comes
    // last so that the draft gets the new version and build together.
    editor->validate();
    saveEditorDraft();
}

void StudioInspectorController::showDistributionSuccess()
{
    goToStep(StudioStep::distributionSuccess);
}

void StudioInspectorController::handleOpenReleaseNotification(const AppNotification &notification)
{
    const QVariant profileText = notification.userInfo.value(QStringLiteral("profileID"));
    // A missing key yields an invalid QVariant, which fails this type test just as a value of
    // another type does.
    if (profileText.typeId() != QMetaType::QString)
        return;
    const QUuid id = QUuid::fromString(profileText.toString());
    // Malformed text parses to a null QUuid, which is treated like an unknown app.
    const std::optional<ProjectProfile> notified = id.isNull() ? std::nullopt : profile(id);
    if (!notified)
        return;
    // During a run the selection stays put, and opening the console is all the notification does.
    if (m_environment.pipelineManager->isRunning()) {
        setConsoleExpanded(true);
        return;
    }
    ProfileStore &store = *m_environment.profileStore;
    // Compared before the selection is written, since afterwards the two ids would match. Having
    // no app selected also counts as another app.
    const bool otherApp = store.selectedProfileID() != notified->id;
    // A review open for one app must not stay on screen with another app selected.
    if (otherApp) {
        if (m_showingPreFlightSheet)
            setShowingPreFlightSheet(false);
        if (m_viewModel->showingLocalTestSheet())
            m_viewModel->setShowingLocalTestSheet(false);
    }
    // Set ahead of the selection change so that code reacting to that change already sees the
    // flag. It stays false when the app was selected before.
    m_isOpeningReleaseNotification = otherApp;
    store.setSelectedProfileID(notified->id);
    setConsoleExpanded(true);

    const QVariant releaseText = notification.userInfo.value(QStringLiteral("releaseID"));
    if (releaseText.typeId() != QMetaType::QString)
        return;
    for (const ReleaseManifest &release : notified->releases()) {
        if (release.id() != releaseText.toString())
            continue;
        // The run state is asked again after the selection and console changes, so the history
        // sheet does not open over a run. The version is stored before the sheet is shown, as the
        // sheet is meant to open on it.
        if (!m_environment.pipelineManager->isRunning()) {
            m_notificationHistoryVersion = release.version;
            Q_EMIT historyChanged();
            setShowingHistorySheet(true);
        }
        return;
    }
}

void StudioInspectorController::handleTriggerActiveRelease()
{
    const std::optional<ProjectProfile> selected = selectedProfile();
    if (!selected || m_environment.pipelineManager->isRunning())
        return;
    // One command serves two moments: without the review sheet it asks for a release, and with the
    // sheet open it confirms it.
    if (!m_showingPreFlightSheet) {
        requestShipRelease(*selected);
        return;
    }
    if (m_isPreparingRelease || m_viewModel->isWebsiteRecoveryRunning() || m_preFlightPreparationError)
        return;
    const std::optional<ReleasePreFlightCheck> check = shownPreFlightCheck();
    // A check that is not there yet holds the release back just like one with blockers.
    if (!check || check->hasBlockers())
        return;
    setShowingPreFlightSheet(false);
    // The source selection is read after the sheet has closed, so closing it must leave that
    // selection intact.
    startRelease(*selected, m_viewModel->preFlightSourceSelection());
}

void StudioInspectorController::handleShowAddApp()
{
    presentAddAppPanel();
}

void StudioInspectorController::handleOpenDeveloperIDGuide()
{
    m_viewModel->signingVM()->openDeveloperIDGuide();
    refreshPrerequisites();
}
