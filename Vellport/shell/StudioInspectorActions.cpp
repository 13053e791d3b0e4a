// The main window's actions: adding an app, choosing its website folder and background picture, and taking a
// release from "ship" to the pre-flight sheet.

#include "DMGBackgroundPicture.h"
#include "ProfileEdits.h"
#include "StudioInspectorController.h"
#include "StudioProfileValues.h"

#include <QDir>
#include <QFileInfo>

// MARK: Adding an app

void StudioInspectorController::presentAddAppPanel()
{
    if (isOnboardingPreview()) {
        addSampleAppForPreview();
        return;
    }
    Q_EMIT addAppPanelRequested();
}

void StudioInspectorController::handleAddAppPanelResult(bool accepted, const QUrl &url)
{
    if (!accepted || !url.isLocalFile())
        return;
    addXcodeProjectURL(url);
}

void StudioInspectorController::addXcodeProjectURL(const QUrl &url)
{
    // The preview never adds the user's projects.
    if (isOnboardingPreview()) {
        addSampleAppForPreview();
        return;
    }
    if (url.isLocalFile())
        addXcodeProject(url.toLocalFile());
}

QCoro::Task<void> StudioInspectorController::addXcodeProject(QString path)
{
    // Nothing is added when the path resolves to no project.
    const std::optional<QString> projectPath = m_projectImport->resolveProjectURL(path);
    if (!projectPath)
        co_return;
    // A project already in the store is selected and loaded, not added twice. The path is
    // normalised first, so "/p/x/../App.xcodeproj" is looked up as "/p/App.xcodeproj".
    if (const std::optional<ProjectProfile> existing
        = m_environment.profileStore->profileForProjectPath(QDir::cleanPath(*projectPath))) {
        m_environment.profileStore->setSelectedProfileID(existing->id);
        m_viewModel->loadProfile(*existing, *m_environment.profileStore);
        co_return;
    }
    auto creation = createProfileForProject(*projectPath);
    co_await creation;
}

// Reads the project, adds an app under the name the facts give, then writes back a copy filled
// with the settings, project path and certificates. addProfile() comes first because the settings
// are applied to the profile it returns.
QCoro::Task<void> StudioInspectorController::createProfileForProject(QString projectPath)
{
    QPointer<StudioInspectorController> self(this);
    std::optional<XcodeProjectInfo> info;
    try {
        auto reading = m_environment.loadProject(projectPath);
        info = co_await reading;
    } catch (...) {
        // A project that can't be read still becomes an app, named after its file.
        info = std::nullopt;
    }
    // The controller may be destroyed while the project is read; then no app is added.
    if (!self)
        co_return;
    const ProfileEdits::NewAppFacts facts = ProfileEdits::newAppFacts(info, projectPath);
    ProfileStore &store = *m_environment.profileStore;
    const ProjectProfile added = store.addProfile(facts.appName, facts.appName);
    const SigningViewModel &signing = *m_viewModel->signingVM();
    const ProjectProfile edited = ProfileEdits::withNewAppSettings(
        added, facts, projectPath, signing.developerIDCerts(), signing.otherSigningCerts());
    store.setSelectedProfile(edited);
    store.setSelectedProfileID(edited.id);
    m_viewModel->loadProfile(edited, store);
}

// MARK: Website folder and background picture

void StudioInspectorController::chooseWebsiteFolder()
{
    // The request carries the app's id, so applyWebsiteFolder() can look up the app the panel was
    // opened for, not the one selected by then.
    if (const std::optional<ProjectProfile> selected = selectedProfile()) {
        Q_EMIT websiteFolderPanelRequested(
            StudioProfileValues::idText(selected->id), expandTilde(selected->webDeploy.websiteRepoPath));
    }
}

void StudioInspectorController::applyWebsiteFolder(const QString &profileID, bool accepted, const QUrl &folder)
{
    // The app is looked up afresh, so edits made while the panel was open are kept, and a deleted
    // app, a cancelled panel or a folder that isn't local changes nothing.
    const std::optional<ProjectProfile> opened = profile(profileID);
    if (!accepted || !folder.isLocalFile() || !opened)
        return;
    const QString path = folder.toLocalFile();
    const ProjectProfile edited = ProfileEdits::withChosenWebsiteFolder(*opened, path, m_environment.detectSiteURL(path));
    m_environment.profileStore->setSelectedProfile(edited);
}

void StudioInspectorController::chooseDMGBackground(const QString &profileID)
{
    const std::optional<ProjectProfile> chosenFor = profile(profileID);
    if (!chosenFor)
        return;
    const DMGDesignConfig &design = chosenFor->dmgDesign;
    // The panel opens at the present picture only when the background is custom and has a path;
    // otherwise the start path is empty. The second half of the test also guards the dereference
    // below.
    const bool custom = design.resolvedBackgroundType() == DMGBackgroundType::custom && design.backgroundPath;
    Q_EMIT backgroundPicturePanelRequested(profileID, custom ? expandTilde(*design.backgroundPath) : QString());
}

void StudioInspectorController::applyDMGBackground(const QString &profileID, bool accepted, const QUrl &picture)
{
    const std::optional<ProjectProfile> opened = profile(profileID);
    if (!accepted || !picture.isLocalFile() || !opened)
        return;
    const QString path = picture.toLocalFile();
    // The panel's file is checked as a dropped one is.
    if (!DMGBackgroundPicture::isUsablePicture(path)) {
        m_viewModel->refuseBackgroundPicture(opened->id);
        return;
    }
    m_environment.profileStore->setSelectedProfile(DMGBackgroundPicture::withBackgroundPicture(*opened, path));
    m_viewModel->updateDmgBackground(path);
}

// MARK: The release review

void StudioInspectorController::shipSelectedProfile()
{
    if (const std::optional<ProjectProfile> selected = selectedProfile())
        requestShipRelease(*selected);
}

void StudioInspectorController::requestShipRelease(const QString &profileID)
{
    if (const std::optional<ProjectProfile> found = profile(profileID))
        requestShipRelease(*found);
}

void StudioInspectorController::requestShipRelease(const ProjectProfile &shipped)
{
    // The preview's review would run the tools on the sample app; it only shows the screens.
    if (isOnboardingPreview() || m_environment.pipelineManager->isRunning() || m_isPreparingRelease)
        return;
    // The sheet opens on what is there now: a project gone blocks it at once, as every mark shows.
    m_viewModel->checkProjectFolders();
    // This first check is built without waiting, so the sheet has content at once.
    // prepareRelease() later replaces it with the reviewed one through finishReleasePreparation().
    const ReleasePreFlightCheck provisional = m_viewModel->buildReleasePreFlightCheck(shipped);
    setPreFlightCheck(provisional);
    m_viewModel->setPreFlightCheck(provisional);
    setPreFlightPreparationError(std::nullopt);
    // Must be set before the task is created: a QCoro task starts running inside the call, and
    // finishReleasePreparation() may clear this flag before the call returns if nothing suspends.
    setIsPreparingRelease(true);
    setShowingPreFlightSheet(true);
    m_preFlightTask = prepareRelease(shipped);
}

QCoro::Task<void> StudioInspectorController::prepareRelease(ProjectProfile reviewed)
{
    QPointer<StudioInspectorController> self(this);
    // Each preparation takes the next number. If this one holds 4 and another start or the
    // destructor moves the counter to 5, the comparison after the wait fails and the result is
    // dropped. The pointer is tested first, because the counter is a member.
    const quint64 generation = ++m_preparationGeneration;
    auto review = m_viewModel->reviewRelease(reviewed);
    co_await review;
    // A cancelled preparation writes nothing: the sheet's dismissal has reset the state.
    if (!self || generation != m_preparationGeneration)
        co_return;
    finishReleasePreparation(reviewed.id);
}

void StudioInspectorController::finishReleasePreparation(const QUuid &reviewedProfileID)
{
    // The result counts only for the app that is still selected. The same app with a check shows
    // it, the same app without one shows the failure message, and another or no selection shows
    // the message about the change and leaves the check as it was.
    const std::optional<ProjectProfile> selected = selectedProfile();
    if (selected && selected->id == reviewedProfileID) {
        setPreFlightCheck(m_viewModel->preFlightCheck());
        if (!m_viewModel->preFlightCheck())
            setPreFlightPreparationError(preparationFailedMessage);
    } else {
        setPreFlightPreparationError(selectionChangedMessage);
    }
    setIsPreparingRelease(false);
    // The task ends right after this; its handle is let go in a later turn, once it has finished.
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_preparationGeneration] {
            // A new preparation begun before this queued call stores its own task in
            // m_preFlightTask; both tests keep that one from being dropped.
            if (generation == m_preparationGeneration && !m_isPreparingRelease)
                m_preFlightTask.reset();
        },
        Qt::QueuedConnection);
}

void StudioInspectorController::runLocalTestCheck()
{
    if (const std::optional<ProjectProfile> selected = selectedProfile())
        buildLocalTestCheck(*selected);
}

QCoro::Task<void> StudioInspectorController::buildLocalTestCheck(ProjectProfile pressed)
{
    QPointer<StudioInspectorController> self(this);
    auto building = m_viewModel->buildLocalTestCheck(pressed);
    const ReleasePreFlightCheck check = co_await building;
    if (!self)
        co_return;
    // The check is stored before the sheet is shown, so the sheet opens on this result and not an
    // older one.
    m_viewModel->setLocalTestCheck(check);
    m_viewModel->setShowingLocalTestSheet(true);
}

void StudioInspectorController::setIsPreparingRelease(bool preparing)
{
    if (m_isPreparingRelease == preparing)
        return;
    m_isPreparingRelease = preparing;
    Q_EMIT preFlightChanged();
    // tipsSuppressed() depends on this flag, so the observed values are refreshed along with the
    // signal.
    updateObservedValues();
}

void StudioInspectorController::setPreFlightPreparationError(const std::optional<QString> &error)
{
    if (m_preFlightPreparationError == error)
        return;
    m_preFlightPreparationError = error;
    Q_EMIT preFlightChanged();
}

void StudioInspectorController::setPreFlightCheck(const std::optional<ReleasePreFlightCheck> &check)
{
    // Signals without comparing, unlike the two setters above, so listeners read the check again
    // even when it is unchanged.
    m_preFlightCheck = check;
    Q_EMIT preFlightChanged();
}
