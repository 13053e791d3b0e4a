// The main window's sheets: what the pre-flight and local test sheets show and what their answers do, the
// release history, the website repository creation, the certificate import and the removal of an app.

#include "ProfileEdits.h"
#include "StudioInspectorController.h"
#include "StudioQmlValues.h"
#include "updates/WebsiteFeedPaths.h"

#include <QDir>

// MARK: Pre-flight sheet

void StudioInspectorController::setShowingPreFlightSheet(bool showing)
{
    if (m_showingPreFlightSheet == showing)
        return;
    // The flag changes before the signals go out, since the reaction to preFlightChanged in
    // connectModels reads it: the footer guard is armed only for a sheet that is still up.
    m_showingPreFlightSheet = showing;
    Q_EMIT preFlightChanged();
    Q_EMIT showsSheetChanged();
    // Every way of closing the sheet passes here, so the callers that close it don't have to drop
    // the preparation themselves. The early return above keeps a second close from doing it twice.
    if (!showing)
        preFlightSheetDismissed();
}

void StudioInspectorController::preFlightSheetDismissed()
{
    // The generation moves on before the task is let go, so a number taken before the dismissal no
    // longer equals the current one. With no task held it stays as it is.
    if (m_preFlightTask) {
        ++m_preparationGeneration;
        m_preFlightTask.reset();
    }
    setIsPreparingRelease(false);
}

std::optional<ReleasePreFlightCheck> StudioInspectorController::shownPreFlightCheck() const
{
    // The studio's check wins; the window's own is shown only while the studio has none. With
    // neither, the result is empty.
    return m_viewModel->preFlightCheck() ? m_viewModel->preFlightCheck() : m_preFlightCheck;
}

QString StudioInspectorController::preFlightSheetContent() const
{
    // The error is asked first, so it wins over a check still held from before. A check without a
    // selected app counts as "empty", not as "review".
    if (m_preFlightPreparationError)
        return QStringLiteral("unavailable");
    if (!shownPreFlightCheck() || !selectedProfile())
        return QStringLiteral("empty");
    return QStringLiteral("review");
}

QVariant StudioInspectorController::preFlightSheetCheck() const
{
    const std::optional<ReleasePreFlightCheck> check = shownPreFlightCheck();
    return check ? QVariant::fromValue(*check) : QVariant();
}

bool StudioInspectorController::preFlightIsChecking() const
{
    // True until both have ended: when the preparation is done but a website recovery still runs,
    // connectModels doesn't yet see the checks end.
    return m_isPreparingRelease || m_viewModel->isWebsiteRecoveryRunning();
}

bool StudioInspectorController::websitePublishingSkipped() const
{
    const std::optional<ProjectProfile> selected = selectedProfile();
    // The skip belongs to one app by its ID, so selecting another app makes this false without
    // clearing it. Testing the selection first keeps "no app" from being compared at all.
    return selected && m_viewModel->skippedWebsiteProfileID() == selected->id;
}

bool StudioInspectorController::startRelease(
    const ProjectProfile &shipped, const AppSourceSelection &selection, bool localTestBuild)
{
    return m_viewModel->startRelease(shipped, *m_releasePipeline, selection,
        localTestBuild ? ReleasePipeline::Kind::localTestBuild : ReleasePipeline::Kind::release);
}

void StudioInspectorController::preFlightSourceSelectionChanged(const QString &profileID, const QVariantMap &selection)
{
    const std::optional<ProjectProfile> shown = profile(profileID);
    const std::optional<AppSourceSelection> chosen = StudioQmlValues::selectionFromVariant(selection);
    // Both the app and the selection must be readable; otherwise the studio's choice stays
    // untouched.
    if (shown && chosen)
        m_viewModel->selectAppSource(*chosen, *shown, true);
}

void StudioInspectorController::preFlightCommitWebsite(const QString &profileID)
{
    // The studio runs the commit as a website recovery action and reviews again.
    if (const std::optional<ProjectProfile> shown = profile(profileID))
        m_commitWebsiteTask = m_viewModel->commitWebsiteChanges(*shown);
}

void StudioInspectorController::preFlightToggleWebsitePublishing(const QString &profileID)
{
    if (const std::optional<ProjectProfile> shown = profile(profileID))
        m_viewModel->skipWebsitePublishingForRelease(*shown);
}

void StudioInspectorController::preFlightGoToStep(const QString &profileID, int step, const QString &control)
{
    const std::optional<StudioStep> target = studioStepFromRawValue(step);
    // Closes even when the step or the app turns out to be unknown. An unknown step then leaves
    // the router where it is.
    setShowingPreFlightSheet(false);
    // Written for the app the item belongs to, which is looked up by ID and need not be the
    // selected one. Both mode changes come before the router moves, so reactions to the new step
    // run after them.
    if (const std::optional<ProjectProfile> shown = profile(profileID))
        m_perProfileUnifiedMode.insert(shown->id, false);
    setAllInOne(false);
    // With the control where the finding is put right in view and focused, when the item names one.
    if (target)
        m_router->go(*target, control);
}

void StudioInspectorController::preFlightAutoFixBuild(const QString &profileID, qint64 build)
{
    // Closed before the start, so that the dismissal drops a preparation still held before the
    // release begins, not after.
    setShowingPreFlightSheet(false);
    const std::optional<ProjectProfile> shown = profile(profileID);
    if (!shown)
        return;
    // Taken before the build number changes, so nothing the edit sets off can alter the source
    // that is shipped.
    const AppSourceSelection selection = m_viewModel->preFlightSourceSelection();
    m_viewModel->releaseNotesVM()->setTargetBuild(build);
    m_viewModel->releaseNotesVM()->validate();
    // Saved by name for this app: the editor's own reaction, saveEditorDraft, writes to the active
    // app and does nothing while a profile is syncing.
    m_viewModel->saveDraft(shown->id);
    startRelease(*shown, selection);
}

void StudioInspectorController::preFlightShipAnyway(const QString &profileID)
{
    // A refused start keeps the sheet up with the studio's reason (startReleaseError) instead of vanishing.
    const std::optional<ProjectProfile> shown = profile(profileID);
    // The order matters: the error is read only after the start was tried. An unknown app closes
    // the sheet without a start, and so does a refusal that gives no reason, as there would be
    // nothing to show.
    if (!shown || startRelease(*shown, m_viewModel->preFlightSourceSelection())
        || m_viewModel->startReleaseError().isEmpty())
        setShowingPreFlightSheet(false);
}

bool StudioInspectorController::preFlightFooterTakesPress(const QString &kind) const
{
    // Cancelling works at any moment; every other button waits until the guard, told in
    // connectModels that the footer replaced the checking bar, takes presses again.
    return kind == QLatin1String("cancel") || m_preFlightFooterGuard.takesPress();
}

void StudioInspectorController::preFlightDismiss()
{
    // Cleared before the sheet closes, so the signals of the closing already find
    // websitePublishingSkipped false. preFlightShipAnyway closes the sheet without clearing it
    // itself.
    m_viewModel->setSkippedWebsiteProfileID(std::nullopt);
    setShowingPreFlightSheet(false);
}

// MARK: Local test sheet

void StudioInspectorController::localTestGoToStep(const QString &profileID, int step)
{
    m_viewModel->setShowingLocalTestSheet(false);
    if (const std::optional<ProjectProfile> shown = profile(profileID))
        m_perProfileUnifiedMode.insert(shown->id, false);
    setAllInOne(false);
    if (const std::optional<StudioStep> target = studioStepFromRawValue(step))
        goToStep(*target);
}

void StudioInspectorController::localTestBuild(const QString &profileID)
{
    // The studio builds it from a copy without notarization, website or feed, from the working copy. A refused
    // start keeps the sheet up with the studio's reason.
    const std::optional<ProjectProfile> shown = profile(profileID);
    if (!shown || startRelease(*shown, AppSourceSelection::workingCopy(), true)
        || m_viewModel->startReleaseError().isEmpty())
        m_viewModel->setShowingLocalTestSheet(false);
}

void StudioInspectorController::localTestDismiss()
{
    m_viewModel->setShowingLocalTestSheet(false);
}

// MARK: History sheet

void StudioInspectorController::setShowingHistorySheet(bool showing)
{
    if (m_showingHistorySheet == showing)
        return;
    m_showingHistorySheet = showing;
    Q_EMIT historyChanged();
    Q_EMIT showsSheetChanged();
}

QVariant StudioInspectorController::historyInitialVersion() const
{
    // A version set by a notification goes before the app's first listed release, and holds until
    // historyDone resets it.
    if (m_notificationHistoryVersion)
        return *m_notificationHistoryVersion;
    const std::optional<ProjectProfile> selected = selectedProfile();
    if (!selected || selected->releases().isEmpty())
        return {};
    return selected->releases().first().version;
}

void StudioInspectorController::historyDone()
{
    setShowingHistorySheet(false);
    m_notificationHistoryVersion.reset();
    // Sent once more because the closing above signalled while the notification's version was
    // still set, or not at all if the sheet was already closed.
    Q_EMIT historyChanged();
}

// MARK: Developer ID guide sheet

void StudioInspectorController::setShowingXcodeGuideModal(bool showing)
{
    if (m_showingXcodeGuideModal == showing)
        return;
    m_showingXcodeGuideModal = showing;
    // Each opening builds a new model from the certificates known at that moment; closing leaves
    // the last one in place until the next opening.
    if (showing) {
        SigningViewModel *signing = m_viewModel->signingVM();
        const QList<SigningCertificate> &certificates = signing->developerIDCerts();
        const std::shared_ptr<FloatingGuides> guides = m_environment.studio.guides;
        // The callbacks live in the model, so they hold the controller weakly and test it before
        // use.
        QPointer<StudioInspectorController> self(this);
        XcodeGuideViewModel *previous = m_xcodeGuideSheetModel;
        m_xcodeGuideSheetModel = XcodeGuideViewModel::forSheet(!certificates.isEmpty(),
            certificates.isEmpty() ? std::nullopt : std::optional<QString>(certificates.first().name),
            [guides] {
                if (guides)
                    guides->openXcode();
            },
            [self] {
                if (!self)
                    return;
                self->setShowingXcodeGuideModal(false);
                self->m_viewModel->signingVM()->scanCertificates();
            },
            {}, guides, this);
        // Deleted in a later turn, since the sheet may still be bound to the old model until
        // xcodeGuideSheetChanged below announces the new one.
        if (previous)
            previous->deleteLater();
    }
    Q_EMIT xcodeGuideSheetChanged();
    Q_EMIT showsSheetChanged();
}

// MARK: Website repository creation

void StudioInspectorController::setShowingCreateRepoSheet(bool showing)
{
    if (m_showingCreateRepoSheet == showing)
        return;
    m_showingCreateRepoSheet = showing;
    Q_EMIT createRepoChanged();
    Q_EMIT showsSheetChanged();
}

void StudioInspectorController::showCreateRepoSheet()
{
    // Without a selected app createRepoInputs is an empty map, so the sheet would have nothing to
    // start from.
    if (hasSelectedProfile())
        setShowingCreateRepoSheet(true);
}

void StudioInspectorController::closeCreateRepoSheet()
{
    setShowingCreateRepoSheet(false);
}

QVariantMap StudioInspectorController::createRepoInputs() const
{
    const std::optional<ProjectProfile> selected = selectedProfile();
    if (!selected)
        return {};
    const std::optional<QString> owner = ProfileEdits::initialRepositoryOwner(selected->githubRelease.repoOwnerAndName);
    // A missing path or owner goes in as an invalid QVariant, which keeps it apart from an empty
    // text. The output folder goes in twice: "~/out" stays so in outputDirectory, while
    // parentFolder gets it with the tilde expanded.
    return {
        {QStringLiteral("profileID"), selectedProfileIDText()},
        {QStringLiteral("appName"), selected->appName},
        {QStringLiteral("sourceProjectPath"),
            selected->sourceProjectPath ? QVariant(*selected->sourceProjectPath) : QVariant()},
        {QStringLiteral("outputDirectory"), selected->outputDirectory},
        {QStringLiteral("initialOwner"), owner ? QVariant(*owner) : QVariant()},
        {QStringLiteral("parentFolder"), expandTilde(selected->outputDirectory)},
        {QStringLiteral("folderName"), QStringLiteral("website")},
        {QStringLiteral("downloadsFolder"), websiteDownloadsPath(selected->webDeploy)},
    };
}

void StudioInspectorController::repositoryCreated(const QString &profileID, const QString &path)
{
    // Looked up by the ID the sheet was given, so the result goes to that app; if it has been
    // removed meanwhile, nothing is stored.
    const std::optional<ProjectProfile> shown = profile(profileID);
    if (!shown)
        return;
    m_environment.profileStore->setSelectedProfile(ProfileEdits::withCreatedRepository(
        *shown, path, m_environment.detectSiteURL(expandTilde(path)), m_environment.homeDirectory));
}

// MARK: Certificate import

void StudioInspectorController::certificateImported()
{
    SigningViewModel *signing = m_viewModel->signingVM();
    signing->setShowingP12ImportModal(false);
    // Raised before the load starts, so a load that ends at once can't have its end overwritten by
    // this.
    signing->setScanningCerts(true);
    signing->loadCertificates();
}

// MARK: Removing an app

QString StudioInspectorController::profileToDeleteText() const
{
    return m_profileToDelete ? m_profileToDelete->toString(QUuid::WithoutBraces) : QString();
}

void StudioInspectorController::setProfileToDeleteText(const QString &profileID)
{
    const QUuid id = QUuid::fromString(profileID);
    // Empty or unreadable text parses to a null ID and becomes "none", so passing "" withdraws the
    // request.
    const std::optional<QUuid> next = id.isNull() ? std::nullopt : std::optional<QUuid>(id);
    if (m_profileToDelete == next)
        return;
    m_profileToDelete = next;
    Q_EMIT profileToDeleteChanged();
    Q_EMIT showsSheetChanged();
}

QString StudioInspectorController::profileToDeleteAppName() const
{
    if (!m_profileToDelete)
        return {};
    // The ID can outlast its app in the store; the name is then empty.
    const std::optional<ProjectProfile> doomed = profile(*m_profileToDelete);
    return doomed ? doomed->appName : QString();
}

void StudioInspectorController::confirmDelete(const QString &profileID)
{
    const QUuid id = QUuid::fromString(profileID);
    // Goes by the ID passed in, not by m_profileToDelete, which stays as it is here. A null ID
    // never reaches the store.
    if (!id.isNull())
        m_environment.profileStore->deleteProfile(id);
}
