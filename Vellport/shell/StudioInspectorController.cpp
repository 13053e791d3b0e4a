/*
 * Builds the main window's controller and answers what its sidebar, toolbar and panels show. The
 * constructor fills gaps in the environment, creates the child models over the shared profile
 * store and pipeline, records starting values and only then connects the model reactions. Profiles
 * are handed out as copies looked up in the store, so the look-ups reflect its present content.
 * After construction, classBegin() registers the image provider, handleAppear() loads the selected
 * app once, and handleFirstFrame() lets go of tool runs held until then. The onboarding preview
 * takes its own, shorter way through handleAppear().
 */
#include "StudioInspectorController.h"

#include "MonitoringSettingsViewModel.h"
#include "PipelineManagerReleasePipeline.h"
#include "StudioImageProvider.h"
#include "StudioProfileValues.h"
#include "StudioRules.h"
#include "VellportApp.h"
#include "foundation/SettingsUserDefaults.h"
#include "foundation/VellportError.h"
#include "profiles/ProjectPaths.h"
#include "profiles/VellportLocalization.h"
#include "updates/SparkleAutoResolver.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QRegularExpression>

const QString &StudioInspectorController::allInOneKey()
{
    static const QString key = QStringLiteral("studio_all_in_one_mode");
    return key;
}

const QString &StudioInspectorController::savedAppleIDKey()
{
    static const QString key = QStringLiteral("apple_notary_email");
    return key;
}

StudioInspectorController::Environment StudioInspectorController::Environment::standard()
{
    Environment environment;
    // The standard settings object isn't owned here, so the shared pointer gets a deleter that
    // does nothing; deleting it at the last release would destroy an object others still use.
    environment.defaults = std::shared_ptr<UserDefaults>(&SettingsUserDefaults::standard(), [](UserDefaults *) {});
    if (VellportApp *app = VellportApp::instance()) {
        environment.defaults = app->defaults();
        environment.homeDirectory = app->homeDirectory();
        // The studio's own default is the user's home: without this the update key, icons and "~" paths of a
        // program run over another home would still land in the user's.
        environment.studio.homeDirectory = app->homeDirectory();
        environment.notifications = app->notifications();
        environment.profileStore = app->profileStore();
        environment.pipelineManager = app->pipelineManager();
        environment.monitoringSettings = app->monitoring();
        environment.releaseNotifications = app->releaseNotifications();
        environment.studio.guides = app->guides();
        environment.studio.tips = app->featureTips();
        environment.interactionClock = app->interactionClock();
        if (app->toolClock())
            environment.studio.runner = ProcessRunner(app->toolClock());
    }
    return environment;
}

StudioInspectorController::StudioInspectorController(QObject *parent)
    : StudioInspectorController(Environment::standard(), parent)
{
}

StudioInspectorController::StudioInspectorController(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    // Both pointers are required: the code below and the look-ups use them without a null test.
    Q_ASSERT(m_environment.profileStore && m_environment.pipelineManager);
    if (!m_environment.defaults)
        m_environment.defaults = std::make_shared<InMemoryUserDefaults>();
    if (!m_environment.notifications)
        m_environment.notifications = &AppNotificationCenter::defaultCenter();
    if (m_environment.homeDirectory.isEmpty())
        m_environment.homeDirectory = QDir::homePath();
    // These two fallbacks copy from the outer environment, so they must come after its own home
    // directory and defaults have been settled.
    if (m_environment.studio.homeDirectory.isEmpty())
        m_environment.studio.homeDirectory = m_environment.homeDirectory;
    if (!m_environment.studio.defaults)
        m_environment.studio.defaults = m_environment.defaults;
    if (!m_environment.loadProject) {
        m_environment.loadProject = [](QString projectURL) -> QCoro::Task<XcodeProjectInfo> {
            return XcodeProjectInfo::load(std::move(projectURL));
        };
    }
    if (!m_environment.detectSiteURL)
        m_environment.detectSiteURL = [](const QString &folder) { return SparkleAutoResolver::detectSiteURL(folder); };
    // The preview replaces the store's list with a sample app; a store that saves must never be given to it.
    if (m_environment.onboardingPreviewStage && !m_environment.profileStore->isInMemory())
        throw makeVellportError(previewNeedsInMemoryStoreMessage);
    m_onboardingPreviewStage = m_environment.onboardingPreviewStage;
    if (m_onboardingPreviewStage)
        m_onboardingPreviewGuideVisible = m_environment.onboardingPreviewGuideVisible;

    m_viewModel = new StudioViewModel(m_environment.studio, this);
    // The preview's sample app is checked nowhere: the preview runs no tool.
    m_viewModel->setChecksNotaryCredentials(!m_onboardingPreviewStage);
    m_viewModel->setProfileStore(m_environment.profileStore);
    // The signing card keeps the saved Apple ID where this window reads it.
    m_viewModel->signingVM()->setDefaults(m_environment.defaults);
    // The settings window shows this window's signing state, not one of its own; the preview's is its own.
    if (VellportApp *app = VellportApp::instance(); app && !m_onboardingPreviewStage)
        app->setStudioSigning(m_viewModel->signingVM());
    PipelineManager *pipeline = m_environment.pipelineManager;
    // The router's callback holds the pipeline through a QPointer, so a feature used after the
    // pipeline has been destroyed is simply not counted.
    m_router = new StudioRouter(
        [pipeline = QPointer<PipelineManager>(pipeline)](const QString &feature) {
            if (pipeline && pipeline->monitoring())
                pipeline->monitoring()->featureUsed(feature);
        },
        this);
    m_projectImport = new ProjectImportViewModel(this);
    m_onboardingGuide
        = new OnboardingGuideViewModel(m_environment.defaults, OnboardingProgressStore::standardKey(), this);
    m_onboardingPrerequisites = new OnboardingPrerequisitesViewModel(m_environment.prerequisiteChecker, this);
    m_releasePipeline = std::make_unique<PipelineManagerReleasePipeline>(pipeline);
    m_preFlightFooterGuard = ReplacedButtonGuard(m_environment.interactionClock);
    m_preFlightFooterFrames = new PresentedFrameWatch(this);
    connect(m_preFlightFooterFrames, &PresentedFrameWatch::presented, this, [this] { m_preFlightFooterGuard.shown(); });

    // The values the change reactions compare with are the ones the window opens with.
    m_lastSignature = profileListSignature();
    m_lastSelectedID = m_environment.profileStore->selectedProfileID();
    m_lastUnifiedMode = isStudioUnifiedMode();
    m_lastProfileCount = m_environment.profileStore->profiles().size();
    m_lastTargetVersion = m_viewModel->releaseNotesVM()->targetVersion();
    m_lastTargetBuild = m_viewModel->releaseNotesVM()->targetBuild();
    m_lastNotesText = m_viewModel->releaseNotesVM()->releaseNotesText();
    m_lastTipsSuppressed = tipsSuppressed();
    m_lastStep = m_router->currentStep();
    if (const std::optional<OnboardingProgress> &progress = m_onboardingGuide->progress())
        m_lastGuideStage = progress->stage;
    // Connected only now: a signal handled before the starting values were in place would look
    // like a change.
    connectModels();
    connectOnboarding();
    connectNotifications();
}

StudioInspectorController::~StudioInspectorController()
{
    // A preparation still waiting finds the window gone and writes nothing.
    ++m_preparationGeneration;
}

// MARK: Look-ups

std::optional<ProjectProfile> StudioInspectorController::profile(const QUuid &id) const
{
    // Returns a copy, so an edit has no effect until it is written back to the store.
    for (const ProjectProfile &candidate : m_environment.profileStore->profiles()) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

std::optional<ProjectProfile> StudioInspectorController::profile(const QString &profileID) const
{
    // Text that isn't a UUID parses to the null id, and is refused here instead of being searched
    // for.
    const QUuid id = QUuid::fromString(profileID);
    if (id.isNull())
        return std::nullopt;
    return profile(id);
}

QString StudioInspectorController::expandTilde(const QString &path) const
{
    return expandTildeInPath(path, m_environment.homeDirectory);
}

std::optional<ProjectProfile> StudioInspectorController::selectedProfile() const
{
    return m_environment.profileStore->selectedProfile();
}

QString StudioInspectorController::selectedProfileIDText() const
{
    const std::optional<ProjectProfile> selected = selectedProfile();
    return selected ? StudioProfileValues::idText(selected->id) : QString();
}

bool StudioInspectorController::isProjectValid(const ProjectProfile &candidate) const
{
    // Looks at the disk on each call. An app without a project path isn't valid, and the path must
    // exist now, as a file or folder, after "~" has been expanded against the environment's home.
    if (!candidate.sourceProjectPath || candidate.sourceProjectPath->isEmpty())
        return false;
    return QFileInfo::exists(expandTilde(*candidate.sourceProjectPath));
}

bool StudioInspectorController::isProjectValid(const QString &profileID) const
{
    const std::optional<ProjectProfile> found = profile(profileID);
    return found && isProjectValid(*found);
}

bool StudioInspectorController::isSelectedProjectValid() const
{
    const std::optional<ProjectProfile> selected = selectedProfile();
    return selected && isProjectValid(*selected);
}

bool StudioInspectorController::sidebarProjectValid(const QString &profileID) const
{
    // Answers from the last stored file statuses and not from the disk. An app with no status yet
    // counts as valid, so a row isn't marked as lost before the first check has reached it.
    const QUuid id = QUuid::fromString(profileID);
    const auto found = m_viewModel->profileFileStatuses().constFind(id);
    return found == m_viewModel->profileFileStatuses().constEnd() || found->projectExists;
}

QVariantMap StudioInspectorController::commandBarReadiness() const
{
    const std::optional<ProjectProfile> selected = selectedProfile();
    ProfileReadiness readiness;
    if (selected) {
        readiness = m_viewModel->profileReadiness(*selected);
    } else {
        readiness.color = StudioColor::gray;
        readiness.text = VellportLocalization::string(QStringLiteral("Idle"));
        readiness.help.clear();
    }
    return {{QStringLiteral("color"), readiness.color}, {QStringLiteral("text"), readiness.text},
        {QStringLiteral("help"), readiness.help}, {QStringLiteral("websiteFolderLost"), readiness.websiteFolderLost}};
}

// MARK: State

void StudioInspectorController::setSidebarVisible(bool visible)
{
    // This setter and the three after it signal only a real change, so a two-way binding settles
    // instead of signalling back and forth.
    if (m_isSidebarVisible == visible)
        return;
    m_isSidebarVisible = visible;
    Q_EMIT isSidebarVisibleChanged();
}

void StudioInspectorController::setInspectorVisible(bool visible)
{
    if (m_isInspectorVisible == visible)
        return;
    m_isInspectorVisible = visible;
    Q_EMIT isInspectorVisibleChanged();
}

void StudioInspectorController::setConsoleExpanded(bool expanded)
{
    if (m_isConsoleExpanded == expanded)
        return;
    m_isConsoleExpanded = expanded;
    Q_EMIT isConsoleExpandedChanged();
}

void StudioInspectorController::setSidebarSearchText(const QString &text)
{
    if (m_sidebarSearchText == text)
        return;
    m_sidebarSearchText = text;
    Q_EMIT sidebarSearchTextChanged();
}

QString StudioInspectorController::savedAppleID() const
{
    return m_environment.defaults->stringValue(savedAppleIDKey());
}

bool StudioInspectorController::isAllInOne() const
{
    return m_environment.defaults->boolValue(allInOneKey());
}

void StudioInspectorController::setAllInOne(bool allInOne)
{
    // Signals without comparing values, because switchToUnifiedMode() and showGuidedSteps() change
    // the selected app's own choice just before calling this. isStudioUnifiedMode() can differ
    // even when the program-wide value stays the same.
    m_environment.defaults->setValue(allInOneKey(), allInOne);
    Q_EMIT unifiedModeChanged();
    updateObservedValues();
}

bool StudioInspectorController::isStudioUnifiedMode() const
{
    // The most specific answer wins. A choice made for the selected app in this window comes
    // first, then whether that app is set up; the program-wide value counts only without a
    // selection. With the program-wide value true and an app's choice false, the result is false.
    const std::optional<ProjectProfile> selected = selectedProfile();
    if (!selected)
        return isAllInOne();
    const auto choice = m_perProfileUnifiedMode.constFind(selected->id);
    if (choice != m_perProfileUnifiedMode.constEnd())
        return *choice;
    return selected->isSetUp();
}

QStringList StudioInspectorController::profileListSignature() const
{
    // One entry for each app, in list order, from its id, name, project path and website folder,
    // for example "ID|Demo|/p/Demo.xcodeproj|" when the folder is empty. Comparing two signatures
    // shows added, removed, reordered or renamed apps, while an edit to another field goes
    // unnoticed.
    QStringList signature;
    for (const ProjectProfile &entry : m_environment.profileStore->profiles()) {
        signature.append(QStringList {entry.id.toString(QUuid::WithoutBraces).toUpper(), entry.appName,
            entry.sourceProjectPath.value_or(QString()), entry.webDeploy.websiteRepoPath}
                             .join(QLatin1Char('|')));
    }
    return signature;
}

bool StudioInspectorController::tipsSuppressed() const
{
    // Tips stay away in the preview, while the guide has an active stage, while a release is
    // prepared and while the pipeline runs.
    return isOnboardingPreview() || m_onboardingGuide->activeStage() || m_isPreparingRelease
        || m_environment.pipelineManager->isRunning();
}

bool StudioInspectorController::showsSheet() const
{
    return m_showingPreFlightSheet || m_viewModel->showingLocalTestSheet() || m_showingHistorySheet
        || m_showingCreateRepoSheet || m_profileToDelete.has_value() || m_projectImport->showingError()
        || m_viewModel->signingVM()->showingP12ImportModal() || m_showingXcodeGuideModal
        || (m_environment.monitoringSettings && m_environment.monitoringSettings->showingConsentInvitation());
}

// MARK: Workspace

double StudioInspectorController::clampSidebarWidth(double width)
{
    return std::min(std::max(width, minimumSidebarWidth), maximumSidebarWidth);
}

double StudioInspectorController::sidebarWidth() const
{
    return m_viewModel->workspaceSidebarWidth();
}

void StudioInspectorController::dragSidebarHandle(double pointerX)
{
    // The pointer's x is taken as the width itself, so it must be measured from the sidebar's
    // outer edge.
    m_viewModel->setWorkspaceSidebarWidth(clampSidebarWidth(pointerX));
}

void StudioInspectorController::adjustSidebarWidth(int direction)
{
    if (direction == 0)
        return;
    // Only the sign of direction counts: 1 and 5 both widen by 10, -3 narrows by 10. At a limit
    // the clamp holds the width.
    m_viewModel->setWorkspaceSidebarWidth(clampSidebarWidth(sidebarWidth() + (direction > 0 ? 10 : -10)));
}

QString StudioInspectorController::sidebarWidthAccessibilityValue() const
{
    // The cast cuts off the fraction, so 239.8 is read out as 239 points.
    return VellportLocalization::string(QStringLiteral("%1 points")).arg(qint64(sidebarWidth()));
}

void StudioInspectorController::toggleSidebar()
{
    setSidebarVisible(!m_isSidebarVisible);
    // Marks a toggle as such: the plain setter, which handleAppear() uses for the inspector,
    // doesn't send this signal.
    Q_EMIT panelToggled();
}

void StudioInspectorController::toggleConsole()
{
    setConsoleExpanded(!m_isConsoleExpanded);
    Q_EMIT panelToggled();
}

void StudioInspectorController::toggleInspector()
{
    setInspectorVisible(!m_isInspectorVisible);
    Q_EMIT panelToggled();
}

void StudioInspectorController::switchToUnifiedMode()
{
    const std::optional<ProjectProfile> selected = selectedProfile();
    if (!selected)
        return;
    // The app's own choice is written first, since setAllInOne() signals the mode change and
    // listeners may then ask isStudioUnifiedMode(). Without a selection nothing changes.
    m_perProfileUnifiedMode.insert(selected->id, true);
    setAllInOne(true);
}

void StudioInspectorController::showGuidedSteps()
{
    const std::optional<ProjectProfile> selected = selectedProfile();
    if (!selected)
        return;
    m_perProfileUnifiedMode.insert(selected->id, false);
    setAllInOne(false);
    goToStep(StudioStep::xcodeScheme);
}

void StudioInspectorController::goToStep(StudioStep step)
{
    m_router->setCurrentStep(step);
}

// MARK: Toolbar

QString StudioInspectorController::desktopShortcutText(const QString &text)
{
    // The pattern finds the first bracketed part that starts with ⌘, ⌥ or ⇧. In "Hide Apps Sidebar
    // (⌘⌥S)" it captures "⌘⌥S", and only that is exchanged for what shortcutText() makes of it;
    // the brackets stay. Text without such a part comes back unchanged.
    static const QRegularExpression shortcut(QStringLiteral("\\(([⌘⌥⇧][^)]*)\\)"));
    QString result = text;
    const QRegularExpressionMatch match = shortcut.match(text);
    if (match.hasMatch())
        result.replace(match.capturedStart(1), match.capturedLength(1), StudioRules::shortcutText(match.captured(1)));
    return result;
}

QString StudioInspectorController::sidebarToggleHelp() const
{
    // The text is translated first, so a translation must keep the "(⌘⌥S)" form for its shortcut
    // to be converted.
    return desktopShortcutText(VellportLocalization::string(
        m_isSidebarVisible ? QStringLiteral("Hide Apps Sidebar (⌘⌥S)") : QStringLiteral("Show Apps Sidebar (⌘⌥S)")));
}

QString StudioInspectorController::inspectorToggleHelp() const
{
    return desktopShortcutText(
        VellportLocalization::string(m_isInspectorVisible ? QStringLiteral("Hide Release Inspector (⌘0)")
                                                          : QStringLiteral("Show Release Inspector (⌘0)")));
}

QString StudioInspectorController::settingsHelp() const
{
    return desktopShortcutText(VellportLocalization::string(QStringLiteral("Vellport Settings (⌘,)")));
}

QString StudioInspectorController::toolbarTitle() const
{
    const std::optional<ProjectProfile> selected = selectedProfile();
    return selected ? selected->appName : VellportLocalization::string(QStringLiteral("Vellport Studio"));
}

QString StudioInspectorController::toolbarIconSource() const
{
    const std::optional<ProjectProfile> selected = selectedProfile();
    if (!selected)
        return {};
    // The icon of the apps list is preferred. The cached icon belongs to the app the view model
    // has loaded, so it is used only when that is the selected one.
    const QString listed = m_viewModel->profileIconSource(StudioProfileValues::idText(selected->id));
    if (!listed.isEmpty())
        return listed;
    if (m_viewModel->activeProfileID() == selected->id)
        return m_viewModel->cachedAppIconSource();
    return {};
}

QString StudioInspectorController::schemeControl() const
{
    const std::optional<ProjectProfile> selected = selectedProfile();
    // While another app is still loaded or schemes are being read, the list would not belong to
    // this app, so no control is shown.
    if (!selected || m_viewModel->activeProfileID() != selected->id || m_viewModel->isLoadingSchemes())
        return QStringLiteral("none");
    if (!m_viewModel->availableSchemes().isEmpty())
        return QStringLiteral("menu");
    // Plain text is for an app with no project to read schemes from, and only when its scheme says
    // more than the name: app "Demo" with scheme "Demo" gives "none", with "Demo Beta" it gives
    // "text".
    if (!selected->sourceProjectPath && selected->selectedScheme && !selected->selectedScheme->isEmpty()
        && *selected->selectedScheme != selected->appName)
        return QStringLiteral("text");
    return QStringLiteral("none");
}

QString StudioInspectorController::schemeLabel() const
{
    const std::optional<ProjectProfile> selected = selectedProfile();
    if (!selected)
        return {};
    // The sources in order: the saved scheme when the control is plain text, then the view model's
    // chosen scheme, then the saved scheme, and last the app's name. An app "Demo" with neither
    // scheme reads "Demo".
    if (schemeControl() == QLatin1String("text"))
        return selected->selectedScheme.value_or(QString());
    if (!m_viewModel->selectedScheme().isEmpty())
        return m_viewModel->selectedScheme();
    return selected->selectedScheme ? *selected->selectedScheme : selected->appName;
}

QString StudioInspectorController::schemeHelp() const
{
    return VellportLocalization::string(QStringLiteral("Build scheme: %1")).arg(m_viewModel->selectedScheme());
}

QVariantList StudioInspectorController::schemeItems() const
{
    QVariantList items;
    for (const QString &scheme : m_viewModel->availableSchemes()) {
        items.append(QVariantMap {
            {QStringLiteral("name"), scheme}, {QStringLiteral("isCurrent"), scheme == m_viewModel->selectedScheme()}});
    }
    return items;
}

bool StudioInspectorController::canRunOnboardingGuide() const
{
    return !m_environment.pipelineManager->isRunning();
}

void StudioInspectorController::runOnboardingGuide()
{
    // Checked again although canRunOnboardingGuide() tells the same, because the pipeline may have
    // started since the button was drawn, and the reset below would then hit a running release.
    if (m_environment.pipelineManager->isRunning())
        return;
    m_environment.pipelineManager->reset();
    const std::optional<ProjectProfile> selected = selectedProfile();
    m_onboardingGuide->replay(selected ? std::optional<QUuid>(selected->id) : std::nullopt);
    showOnboardingStageScreen();
}

// MARK: Window lifetime

void StudioInspectorController::classBegin()
{
    // An object created from C++ may have no QML engine, and then no provider is added. The engine
    // takes ownership of the provider. QML calls this before it sets the object's properties, so
    // image addresses can be answered from the start.
    if (QQmlEngine *engine = qmlEngine(this))
        engine->addImageProvider(StudioImageStore::providerID, new StudioImageProvider(m_viewModel->imageStore()));
}

void StudioInspectorController::handleAppear()
{
    if (m_hasAppeared)
        return;
    m_hasAppeared = true;
    setInspectorVisible(isStudioUnifiedMode());
    if (const std::optional<ProjectProfile> selected = selectedProfile())
        m_viewModel->loadProfile(*selected, *m_environment.profileStore);
    m_viewModel->refreshSparkleKeyState();
    // The preview leaves at the end of this branch, so the prerequisites, the certificate listing
    // and the guide's start below are skipped.
    if (isOnboardingPreview()) {
        m_viewModel->refreshProfileFileStatuses(m_environment.profileStore->profiles(), false);
        showOnboardingPreviewStage(*m_onboardingPreviewStage);
        return;
    }
    refreshPrerequisites();
    m_viewModel->refreshProfileFileStatuses(m_environment.profileStore->profiles(), false);
    // Every app's readiness waits for the keychain's first listing, also with no app loaded (a selected app's
    // load has asked for it already: the two are one listing).
    if (!selectedProfile())
        m_viewModel->signingVM()->loadCertificates();
    // Both models get the recorder before the guide starts, so that its start can be recorded.
    m_viewModel->signingVM()->setMonitoring(m_environment.pipelineManager->monitoring());
    m_onboardingGuide->setMonitoring(m_environment.pipelineManager->monitoring());
    m_onboardingGuide->startIfNeeded(m_environment.profileStore->profiles().size());
    showOnboardingStageScreen();
    evaluateOnboardingGuide(false);
}

void StudioInspectorController::holdToolRunsUntilFirstFrame()
{
    setHoldsToolRunsUntilFirstFrame(true);
}

void StudioInspectorController::setHoldsToolRunsUntilFirstFrame(bool hold)
{
    // Holding can only be switched on here; false is ignored, and handleFirstFrame() is what ends
    // it.
    if (!hold || m_holdingToolRuns)
        return;
    m_holdingToolRuns = true;
    m_viewModel->holdToolRuns();
    Q_EMIT holdsToolRunsChanged();
}

QQuickWindow *StudioInspectorController::frameWindow() const
{
    return m_preFlightFooterFrames->window();
}

void StudioInspectorController::setFrameWindow(QQuickWindow *window)
{
    if (frameWindow() == window)
        return;
    m_preFlightFooterFrames->setWindow(window);
    Q_EMIT frameWindowChanged();
}

void StudioInspectorController::handleFirstFrame()
{
    // The exchange clears the flag and tells whether it was set, so a later frame sends no second
    // signal. The runs are released before the prerequisites are asked for again, and a refresh
    // that was held back is made up once.
    if (std::exchange(m_holdingToolRuns, false))
        Q_EMIT holdsToolRunsChanged();
    m_viewModel->releaseToolRuns();
    if (std::exchange(m_prerequisitesRefreshHeld, false))
        refreshPrerequisites();
}

void StudioInspectorController::handleAppDidBecomeActive()
{
    // A project moved or removed while the program was in the background shows at once.
    m_viewModel->checkProjectFolders();
    // Certificates and tools may have changed while the user was in another program, so both are
    // looked at again.
    m_viewModel->signingVM()->scanCertificates();
    refreshPrerequisites();
}
