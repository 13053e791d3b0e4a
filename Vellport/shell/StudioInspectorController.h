#pragma once

// The main window's root view as state and operations (StudioInspectorView.qml draws it): the layout flags and
// the two stored settings, the studio's own models (studio view model, router, project import), the flags of
// the release flow and its sheets, the change reactions that keep the studio in step with the selected app, the
// handlers of the app-wide notifications, and the actions that add an app, choose its folders and pictures and
// take a release from "ship" to the pipeline. Every rule and every text chosen by state lives here; the views
// only draw it and call back with the profile id they were built for. Main thread.

#include "OnboardingGuideViewModel.h"
#include "OnboardingPrerequisitesViewModel.h"
#include "PresentedFrameWatch.h"
#include "ProjectImportViewModel.h"
#include "ReleaseNotificationsViewModel.h"
#include "ReplacedButtonGuard.h"
#include "StudioRouter.h"
#include "StudioViewModel.h"
#include "XcodeGuideViewModel.h"
#include "foundation/AppNotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "pipeline/PipelineManager.h"
#include "profiles/ProfileStore.h"
#include "tools/XcodeProjectInfo.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class MonitoringSettingsViewModel;
class ReleasePipeline;

class StudioInspectorController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // The application's objects and the window's own models.
    Q_PROPERTY(ProfileStore *profileStore READ profileStore CONSTANT)
    Q_PROPERTY(PipelineManager *pipelineManager READ pipelineManager CONSTANT)
    Q_PROPERTY(MonitoringSettingsViewModel *monitoringSettings READ monitoringSettings CONSTANT)
    Q_PROPERTY(ReleaseNotificationsViewModel *releaseNotifications READ releaseNotifications CONSTANT)
    Q_PROPERTY(StudioViewModel *viewModel READ viewModel CONSTANT)
    // Set by the window where it declares the controller, before anything inside it starts a tool.
    Q_PROPERTY(bool holdsToolRunsUntilFirstFrame READ holdsToolRunsUntilFirstFrame WRITE setHoldsToolRunsUntilFirstFrame
            NOTIFY holdsToolRunsChanged)
    // The window the controller's views are drawn in: a button that comes up in another's place there is timed from
    // the frame that shows it.
    Q_PROPERTY(QQuickWindow *frameWindow READ frameWindow WRITE setFrameWindow NOTIFY frameWindowChanged)
    Q_PROPERTY(StudioRouter *router READ router CONSTANT)
    Q_PROPERTY(ProjectImportViewModel *projectImport READ projectImport CONSTANT)
    Q_PROPERTY(OnboardingGuideViewModel *onboardingGuide READ onboardingGuide CONSTANT)
    Q_PROPERTY(OnboardingPrerequisitesViewModel *onboardingPrerequisites READ onboardingPrerequisites CONSTANT)
    // The tip centre the window's discovery tips ask; null without one.
    Q_PROPERTY(QObject *featureTips READ featureTips CONSTANT)

    // Layout.
    Q_PROPERTY(bool isSidebarVisible READ isSidebarVisible WRITE setSidebarVisible NOTIFY isSidebarVisibleChanged)
    Q_PROPERTY(
        bool isInspectorVisible READ isInspectorVisible WRITE setInspectorVisible NOTIFY isInspectorVisibleChanged)
    Q_PROPERTY(bool isConsoleExpanded READ isConsoleExpanded WRITE setConsoleExpanded NOTIFY isConsoleExpandedChanged)
    Q_PROPERTY(
        QString sidebarSearchText READ sidebarSearchText WRITE setSidebarSearchText NOTIFY sidebarSearchTextChanged)
    Q_PROPERTY(bool isSecurityExpanded MEMBER m_isSecurityExpanded NOTIFY expansionChanged)
    Q_PROPERTY(bool isSparkleExpanded MEMBER m_isSparkleExpanded NOTIFY expansionChanged)
    Q_PROPERTY(bool isWebExpanded MEMBER m_isWebExpanded NOTIFY expansionChanged)
    Q_PROPERTY(bool isGitHubExpanded MEMBER m_isGitHubExpanded NOTIFY expansionChanged)
    Q_PROPERTY(bool isDraggingBackground MEMBER m_isDraggingBackground NOTIFY dragStateChanged)
    Q_PROPERTY(bool isProjectDropTargeted MEMBER m_isProjectDropTargeted NOTIFY dragStateChanged)
    Q_PROPERTY(QString savedAppleID READ savedAppleID NOTIFY savedAppleIDChanged)
    Q_PROPERTY(bool isAllInOne READ isAllInOne NOTIFY unifiedModeChanged)
    Q_PROPERTY(bool isStudioUnifiedMode READ isStudioUnifiedMode NOTIFY unifiedModeChanged)
    Q_PROPERTY(bool tipsSuppressed READ tipsSuppressed NOTIFY tipsSuppressedChanged)
    Q_PROPERTY(bool isGuideContinuationActive READ isGuideContinuationActive NOTIFY guideChanged)
    Q_PROPERTY(double sidebarWidth READ sidebarWidth NOTIFY sidebarWidthChanged)
    Q_PROPERTY(QString sidebarWidthAccessibilityValue READ sidebarWidthAccessibilityValue NOTIFY sidebarWidthChanged)

    // The selected app as the window shows it.
    Q_PROPERTY(QString selectedProfileID READ selectedProfileIDText NOTIFY selectionChanged)
    Q_PROPERTY(bool hasSelectedProfile READ hasSelectedProfile NOTIFY selectionChanged)
    // Follows the selection and the project folders' watch, so the placeholder comes as soon as the project goes.
    Q_PROPERTY(bool isSelectedProjectValid READ isSelectedProjectValid NOTIFY selectedProjectValidityChanged)
    Q_PROPERTY(QVariantMap commandBarReadiness READ commandBarReadiness NOTIFY commandBarReadinessChanged)

    // Toolbar.
    Q_PROPERTY(QString sidebarToggleHelp READ sidebarToggleHelp NOTIFY isSidebarVisibleChanged)
    Q_PROPERTY(QString inspectorToggleHelp READ inspectorToggleHelp NOTIFY isInspectorVisibleChanged)
    Q_PROPERTY(QString settingsHelp READ settingsHelp CONSTANT)
    Q_PROPERTY(QString toolbarTitle READ toolbarTitle NOTIFY toolbarChanged)
    Q_PROPERTY(QString toolbarIconSource READ toolbarIconSource NOTIFY toolbarChanged)
    Q_PROPERTY(QString schemeControl READ schemeControl NOTIFY toolbarChanged)
    Q_PROPERTY(QString schemeLabel READ schemeLabel NOTIFY toolbarChanged)
    Q_PROPERTY(QString schemeHelp READ schemeHelp NOTIFY toolbarChanged)
    Q_PROPERTY(QVariantList schemeItems READ schemeItems NOTIFY toolbarChanged)
    Q_PROPERTY(bool canRunOnboardingGuide READ canRunOnboardingGuide NOTIFY canRunOnboardingGuideChanged)

    // The release flow and the sheets.
    Q_PROPERTY(
        bool showingPreFlightSheet READ showingPreFlightSheet WRITE setShowingPreFlightSheet NOTIFY preFlightChanged)
    Q_PROPERTY(bool isPreparingRelease READ isPreparingRelease NOTIFY preFlightChanged)
    Q_PROPERTY(QString preFlightPreparationError READ preFlightPreparationErrorText NOTIFY preFlightChanged)
    Q_PROPERTY(QString preFlightSheetContent READ preFlightSheetContent NOTIFY preFlightChanged)
    Q_PROPERTY(QVariant preFlightSheetCheck READ preFlightSheetCheck NOTIFY preFlightChanged)
    Q_PROPERTY(bool preFlightIsChecking READ preFlightIsChecking NOTIFY preFlightChanged)
    Q_PROPERTY(bool websitePublishingSkipped READ websitePublishingSkipped NOTIFY preFlightChanged)
    Q_PROPERTY(bool showingHistorySheet READ showingHistorySheet WRITE setShowingHistorySheet NOTIFY historyChanged)
    Q_PROPERTY(QVariant historyInitialVersion READ historyInitialVersion NOTIFY historyChanged)
    // Only the window opens and closes it (showCreateRepoSheet, closeCreateRepoSheet): the cards ask for it.
    Q_PROPERTY(bool showingCreateRepoSheet READ showingCreateRepoSheet NOTIFY createRepoChanged)
    Q_PROPERTY(QVariantMap createRepoInputs READ createRepoInputs NOTIFY createRepoChanged)
    Q_PROPERTY(
        QString profileToDelete READ profileToDeleteText WRITE setProfileToDeleteText NOTIFY profileToDeleteChanged)
    Q_PROPERTY(QString profileToDeleteAppName READ profileToDeleteAppName NOTIFY profileToDeleteChanged)
    Q_PROPERTY(bool showingXcodeGuideModal READ showingXcodeGuideModal WRITE setShowingXcodeGuideModal NOTIFY
            xcodeGuideSheetChanged)
    Q_PROPERTY(XcodeGuideViewModel *xcodeGuideSheetModel READ xcodeGuideSheetModel NOTIFY xcodeGuideSheetChanged)
    Q_PROPERTY(bool showsSheet READ showsSheet NOTIFY showsSheetChanged)

    // The onboarding guide as the window hands it down: the action index (-1 for none) and the stage the
    // screens and the canvas see (-1 for none), the stage's actions, and the coach-mark overlay's inputs
    // ({shown, stage, actionIndex, prerequisiteHint, showsPrevious, hasExistingApps, canUseSelectedApp,
    // skipsAddApp}).
    Q_PROPERTY(int guideActionIndex READ guideActionIndex NOTIFY guideChanged)
    Q_PROPERTY(int guideStage READ guideStageValue NOTIFY guideChanged)
    Q_PROPERTY(QVariantList guideStageActions READ guideStageActions NOTIFY guideChanged)
    Q_PROPERTY(QVariantMap onboardingOverlay READ onboardingOverlayMap NOTIFY guideChanged)
    Q_PROPERTY(bool isOnboardingPreview READ isOnboardingPreview CONSTANT)
    // Preview mode: the stage shown (-1 outside preview), whether the coach mark shows, the preview's action.
    Q_PROPERTY(int onboardingPreviewStage READ onboardingPreviewStageValue WRITE setOnboardingPreviewStageValue NOTIFY
            guideChanged)
    Q_PROPERTY(bool onboardingPreviewGuideVisible READ onboardingPreviewGuideVisible WRITE
            setOnboardingPreviewGuideVisible NOTIFY guideChanged)
    Q_PROPERTY(int onboardingPreviewAction READ onboardingPreviewAction NOTIFY guideChanged)

public:
    // What the window reaches outside itself; tests replace each part.
    struct Environment
    {
        ProfileStore *profileStore = nullptr;
        PipelineManager *pipelineManager = nullptr;
        MonitoringSettingsViewModel *monitoringSettings = nullptr;
        ReleaseNotificationsViewModel *releaseNotifications = nullptr;
        std::shared_ptr<UserDefaults> defaults;
        AppNotificationCenter *notifications = nullptr; // the default centre when null
        StudioEnvironment studio;
        // Reads a chosen project; the project reader of the tools when null.
        std::function<QCoro::Task<XcodeProjectInfo>(QString projectURL)> loadProject;
        // The public site of a website repository folder; the update-feed resolver's when null.
        std::function<std::optional<QString>(const QString &folder)> detectSiteURL;
        // What "~" stands for; the user's home folder when empty.
        QString homeDirectory;
        // The onboarding guide's tool checks; the live checker when null.
        std::shared_ptr<const OnboardingPrerequisiteChecking> prerequisiteChecker;
        // Set, the window is the onboarding preview at that stage: it then needs an in-memory profile store,
        // whose list it replaces with a sample app. `onboardingPreviewGuideVisible` set adds the visibility of
        // its coach mark.
        std::optional<OnboardingStage> onboardingPreviewStage;
        std::optional<bool> onboardingPreviewGuideVisible;
        // Times how long a button that came up in another's place takes no press; the system clock when null.
        std::shared_ptr<Clock> interactionClock;

        // The application's objects (VellportApp) and the standard defaults.
        static Environment standard();
    };

    static const QString &allInOneKey(); // "studio_all_in_one_mode"
    static const QString &savedAppleIDKey(); // "apple_notary_email"
    static constexpr double minimumSidebarWidth = 200;
    static constexpr double maximumSidebarWidth = 280;
    static inline const QString preparationFailedMessage
        = QStringLiteral("Vellport could not prepare the release check. Refresh the selected app and try again.");
    static inline const QString selectionChangedMessage
        = QStringLiteral("The selected app changed while Vellport was preparing the release. Try again with the "
                         "current app.");

    static inline const QString previewNeedsInMemoryStoreMessage
        = QStringLiteral("The onboarding preview needs a profile store that keeps its apps in memory.");

    // The window of the application (VellportApp).
    explicit StudioInspectorController(QObject *parent = nullptr);
    // Throws a VellportError for a preview over a store that saves to a file.
    explicit StudioInspectorController(Environment environment, QObject *parent = nullptr);
    ~StudioInspectorController() override;

    ProfileStore *profileStore() const { return m_environment.profileStore; }
    PipelineManager *pipelineManager() const { return m_environment.pipelineManager; }
    MonitoringSettingsViewModel *monitoringSettings() const { return m_environment.monitoringSettings; }
    ReleaseNotificationsViewModel *releaseNotifications() const { return m_environment.releaseNotifications; }
    StudioViewModel *viewModel() const { return m_viewModel; }
    StudioRouter *router() const { return m_router; }
    ProjectImportViewModel *projectImport() const { return m_projectImport; }
    OnboardingGuideViewModel *onboardingGuide() const { return m_onboardingGuide; }
    OnboardingPrerequisitesViewModel *onboardingPrerequisites() const { return m_onboardingPrerequisites; }
    QObject *featureTips() const;

    // MARK: State

    bool isSidebarVisible() const { return m_isSidebarVisible; }
    void setSidebarVisible(bool visible);
    bool isInspectorVisible() const { return m_isInspectorVisible; }
    void setInspectorVisible(bool visible);
    bool isConsoleExpanded() const { return m_isConsoleExpanded; }
    void setConsoleExpanded(bool expanded);
    const QString &sidebarSearchText() const { return m_sidebarSearchText; }
    void setSidebarSearchText(const QString &text);
    QString savedAppleID() const;
    bool isAllInOne() const;
    const QHash<QUuid, bool> &perProfileUnifiedMode() const { return m_perProfileUnifiedMode; }
    bool isOpeningReleaseNotification() const { return m_isOpeningReleaseNotification; }

    // The selected app's own choice, else whether it is set up; without an app, the stored setting.
    bool isStudioUnifiedMode() const;
    // One "id|appName|sourceProjectPath|websiteRepoPath" per app, in the store's order.
    QStringList profileListSignature() const;
    // No discovery tip in the onboarding preview, while the guide is shown, a review is prepared or a release
    // runs.
    bool tipsSuppressed() const;
    // The onboarding guide spotlights a screen's continue button (never while the guide is not there).
    bool isGuideContinuationActive() const;

    std::optional<ProjectProfile> selectedProfile() const;
    QString selectedProfileIDText() const;
    bool hasSelectedProfile() const { return selectedProfile().has_value(); }
    // The project path is set and names an existing file or folder ("~" expanded).
    bool isProjectValid(const ProjectProfile &profile) const;
    Q_INVOKABLE bool isProjectValid(const QString &profileID) const;
    bool isSelectedProjectValid() const;
    // The sidebar's validity: the cached folder status, true while none was computed.
    Q_INVOKABLE bool sidebarProjectValid(const QString &profileID) const;
    // "Idle" in gray without an app, else the app's readiness line.
    QVariantMap commandBarReadiness() const;

    // MARK: Workspace

    double sidebarWidth() const;
    // The handle follows the pointer, between 200 and 280 points.
    Q_INVOKABLE void dragSidebarHandle(double pointerX);
    // The handle's accessibility adjustment: 10 points up or down, within the same bounds.
    Q_INVOKABLE void adjustSidebarWidth(int direction);
    QString sidebarWidthAccessibilityValue() const;
    static double clampSidebarWidth(double width);

    Q_INVOKABLE void toggleSidebar();
    Q_INVOKABLE void toggleConsole();
    Q_INVOKABLE void toggleInspector();
    // Unified mode for the selected app (and as the stored setting); guided mode goes back to the first step.
    Q_INVOKABLE void switchToUnifiedMode();
    Q_INVOKABLE void showGuidedSteps();

    // MARK: Toolbar

    QString sidebarToggleHelp() const;
    QString inspectorToggleHelp() const;
    QString settingsHelp() const;
    QString toolbarTitle() const;
    QString toolbarIconSource() const;
    // "menu", "text" or "none".
    QString schemeControl() const;
    QString schemeLabel() const;
    QString schemeHelp() const;
    // One {name, isCurrent} per listed scheme.
    QVariantList schemeItems() const;
    bool canRunOnboardingGuide() const;
    Q_INVOKABLE void runOnboardingGuide();
    // A shortcut named the Mac way ("(⌘⌥S)") the way this desktop names it ("(Ctrl+Alt+S)").
    static QString desktopShortcutText(const QString &text);

    // MARK: Window lifetime

    // The window's content is shown for the first time.
    // Made by a window's QML: the engine shows the studio's pictures (app icons, the disk-image background) from
    // here on, before any view of the window asks for one.
    void classBegin() override;
    void componentComplete() override { }
    Q_INVOKABLE void handleAppear();
    // The window holds the developer tools that appearing starts (the app's, and the guide's prerequisite checks)
    // until it has drawn its first frame, then lets them run once (see StudioViewModel::holdToolRuns).
    void holdToolRunsUntilFirstFrame();
    bool holdsToolRunsUntilFirstFrame() const { return m_holdingToolRuns; }
    void setHoldsToolRunsUntilFirstFrame(bool hold);
    Q_INVOKABLE void handleFirstFrame();
    QQuickWindow *frameWindow() const;
    void setFrameWindow(QQuickWindow *window);
    // The hosting step's panel checked the GitHub command-line tool: the guide's hint about it is checked again.
    Q_INVOKABLE void gitHubCLIChecked();
    bool hasAppeared() const { return m_hasAppeared; }
    // The program became the active application.
    void handleAppDidBecomeActive();

    // MARK: Adding an app, folders and pictures

    // The add-app panel's answer: a chosen URL is added.
    Q_INVOKABLE void handleAddAppPanelResult(bool accepted, const QUrl &url);
    // A chosen or dropped project, workspace or folder; ends once the app is selected (the task is returned).
    QCoro::Task<void> addXcodeProject(QString path);
    Q_INVOKABLE void addXcodeProjectURL(const QUrl &url);
    // The website repository folder panel's answer for the app the panel was opened for.
    Q_INVOKABLE void applyWebsiteFolder(const QString &profileID, bool accepted, const QUrl &folder);
    // The background picture panel's answer.
    Q_INVOKABLE void applyDMGBackground(const QString &profileID, bool accepted, const QUrl &picture);
    // Asks the window to show a panel; the views present it and answer through the functions above.
    Q_INVOKABLE void presentAddAppPanel();
    Q_INVOKABLE void chooseWebsiteFolder();
    Q_INVOKABLE void chooseDMGBackground(const QString &profileID);

    // MARK: The release review

    Q_INVOKABLE void requestShipRelease(const QString &profileID);
    void requestShipRelease(const ProjectProfile &profile);
    Q_INVOKABLE void shipSelectedProfile();
    Q_INVOKABLE void runLocalTestCheck();
    // The running preparation, for tests to await; nothing when none runs.
    std::optional<QCoro::Task<void>> &preparationTask() { return m_preFlightTask; }

    bool showingPreFlightSheet() const { return m_showingPreFlightSheet; }
    void setShowingPreFlightSheet(bool showing);
    bool isPreparingRelease() const { return m_isPreparingRelease; }
    const std::optional<QString> &preFlightPreparationError() const { return m_preFlightPreparationError; }
    QString preFlightPreparationErrorText() const { return m_preFlightPreparationError.value_or(QString()); }
    const std::optional<ReleasePreFlightCheck> &preFlightCheck() const { return m_preFlightCheck; }
    // "unavailable" (the error panel), "review" (the pre-flight sheet) or "empty".
    QString preFlightSheetContent() const;
    QVariant preFlightSheetCheck() const;
    bool preFlightIsChecking() const;
    bool websitePublishingSkipped() const;

    // The pre-flight sheet's answers, for the app its content was built for.
    Q_INVOKABLE void preFlightSourceSelectionChanged(const QString &profileID, const QVariantMap &selection);
    Q_INVOKABLE void preFlightCommitWebsite(const QString &profileID);
    Q_INVOKABLE void preFlightToggleWebsitePublishing(const QString &profileID);
    Q_INVOKABLE void preFlightGoToStep(const QString &profileID, int step, const QString &control = {});
    Q_INVOKABLE void preFlightAutoFixBuild(const QString &profileID, qint64 build);
    Q_INVOKABLE void preFlightShipAnyway(const QString &profileID);
    Q_INVOKABLE void preFlightDismiss();
    // Whether a press of the footer's button of that kind ("cancel", "fix", "configure", "main", "ship") reaches
    // it now. The footer's buttons come up where "Cancel checks" was as the checks end: until the window shows them
    // and for half a second after, only Cancel, which does what "Cancel checks" did, takes a press, so a click or key
    // meant for "Cancel checks" never ships or leaves for a step.
    Q_INVOKABLE bool preFlightFooterTakesPress(const QString &kind) const;
    // Whenever the sheet goes away: the preparation stops.
    Q_INVOKABLE void preFlightSheetDismissed();

    // The local test sheet's answers.
    Q_INVOKABLE void localTestGoToStep(const QString &profileID, int step);
    Q_INVOKABLE void localTestBuild(const QString &profileID);
    Q_INVOKABLE void localTestDismiss();

    // MARK: Other sheets

    bool showingHistorySheet() const { return m_showingHistorySheet; }
    void setShowingHistorySheet(bool showing);
    // notificationHistoryVersion, else the newest release's version, else nothing.
    QVariant historyInitialVersion() const;
    const std::optional<QString> &notificationHistoryVersion() const { return m_notificationHistoryVersion; }
    Q_INVOKABLE void historyDone();

    bool showingCreateRepoSheet() const { return m_showingCreateRepoSheet; }
    void setShowingCreateRepoSheet(bool showing);
    // A card's "Create Website…" asks for the sheet of the selected app (none without one); the sheet's going away
    // (Cancel, Escape, a creation or a linked folder) ends it, so the next request opens it again.
    Q_INVOKABLE void showCreateRepoSheet();
    Q_INVOKABLE void closeCreateRepoSheet();
    // appName, sourceProjectPath, outputDirectory, initialOwner, parentFolder, folderName, downloadsFolder of the
    // selected app.
    QVariantMap createRepoInputs() const;
    Q_INVOKABLE void repositoryCreated(const QString &profileID, const QString &path);

    Q_INVOKABLE void certificateImported();

    // The Developer ID guide as a sheet. Showing it makes a new model for it from the signing model's
    // certificates; its finish ends the sheet and rescans them. The last model stays (the sheet's view keeps
    // drawing it as it goes) until the next presentation.
    bool showingXcodeGuideModal() const { return m_showingXcodeGuideModal; }
    void setShowingXcodeGuideModal(bool showing);
    XcodeGuideViewModel *xcodeGuideSheetModel() const { return m_xcodeGuideSheetModel; }

    QString profileToDeleteText() const;
    void setProfileToDeleteText(const QString &profileID);
    QString profileToDeleteAppName() const;
    Q_INVOKABLE void confirmDelete(const QString &profileID);

    // Any sheet of the window is open (an alert then runs as a dialog of its own).
    bool showsSheet() const;

    // MARK: Onboarding guide

    struct OnboardingOverlayState
    {
        OnboardingStage stage = OnboardingStage::addApp;
        int actionIndex = 0;
        std::optional<QString> prerequisiteHint;
        bool showsPrevious = false;
        bool hasExistingApps = false;
        // Use Selected App is offered.
        bool canUseSelectedApp = false;
        bool skipsAddApp = false;
    };
    // The coach mark's inputs, or nothing while it is hidden (no active stage, a release running, a preview
    // with its coach mark hidden).
    std::optional<OnboardingOverlayState> onboardingOverlay() const;
    QVariantMap onboardingOverlayMap() const;
    // The action the window hands down: the guide's while a stage is active, the preview's in preview mode.
    std::optional<int> guideAction() const;
    int guideActionIndex() const { return guideAction().value_or(-1); }
    // Live, the active stage; preview, the preview stage.
    std::optional<OnboardingStage> guideStage() const;
    int guideStageValue() const;
    QVariantList guideStageActions() const;
    bool isOnboardingPreview() const { return m_onboardingPreviewStage.has_value(); }
    const std::optional<OnboardingStage> &onboardingPreviewStage() const { return m_onboardingPreviewStage; }
    void setOnboardingPreviewStage(OnboardingStage stage);
    int onboardingPreviewStageValue() const;
    void setOnboardingPreviewStageValue(int stage);
    bool onboardingPreviewGuideVisible() const { return m_onboardingPreviewGuideVisible.value_or(true); }
    void setOnboardingPreviewGuideVisible(bool visible);
    int onboardingPreviewAction() const { return m_onboardingPreviewAction; }

    // The coach mark's buttons.
    Q_INVOKABLE void previousOnboardingAction(int stage);
    Q_INVOKABLE void skipOnboardingGuide();
    Q_INVOKABLE void useSelectedAppForOnboarding();
    Q_INVOKABLE void nextOnboardingAction(int actionIndex);
    // Hands the studio's selected app and step to the guide.
    void evaluateOnboardingGuide(bool followRoute);
    // Takes the studio to the running guide's app and stage.
    void showOnboardingStageScreen();
    // Preview mode: the window set up for a stage over the sample app.
    void showOnboardingPreviewStage(OnboardingStage stage);
    // Preview mode's answer to every request to add an app.
    void addSampleAppForPreview();
    // The running prerequisite check, for tests to await; nothing when none was started.
    std::optional<QCoro::Task<void>> &prerequisitesRefresh() { return m_prerequisitesRefresh; }

    // MARK: App-wide notifications

    void handleReleaseCompleted(const AppNotification &notification);
    // A run that ended without completing after an address of the website took its push released its version: the
    // editor moves on above it, as after a completed release.
    void handleRunEnded();
    // A release saved as its push began turned out to be on an address of the website (a stopped or failed run's
    // end, the program's quit settled at the next start, a check): the editor moves on above it, as after a
    // completed release, unless it holds a version and build above it already.
    void handlePushLanded(const QUuid &profileID, const QString &releaseID);
    void moveEditorAbove(const ProjectProfile &released, const ReleaseManifest &release);
    void handleOpenReleaseNotification(const AppNotification &notification);
    void handleTriggerActiveRelease();
    void handleShowAddApp();
    void handleOpenDeveloperIDGuide();

Q_SIGNALS:
    void holdsToolRunsChanged();
    void frameWindowChanged();
    void isSidebarVisibleChanged();
    void isInspectorVisibleChanged();
    void isConsoleExpandedChanged();
    void sidebarSearchTextChanged();
    void expansionChanged();
    void dragStateChanged();
    void savedAppleIDChanged();
    void unifiedModeChanged();
    void tipsSuppressedChanged();
    void canRunOnboardingGuideChanged();
    void sidebarWidthChanged();
    void selectionChanged();
    void selectedProjectValidityChanged();
    void commandBarReadinessChanged();
    void toolbarChanged();
    void preFlightChanged();
    void historyChanged();
    void createRepoChanged();
    void profileToDeleteChanged();
    void xcodeGuideSheetChanged();
    void showsSheetChanged();

    // The onboarding guide's stage, action, overlay or the values the window hands down changed.
    void guideChanged();

    // The views present the panels the window asks for.
    void addAppPanelRequested();
    // Each with the choice the app holds now, where its panel starts: the linked website folder, the custom
    // background picture (empty for none).
    void websiteFolderPanelRequested(const QString &profileID, const QString &currentFolder);
    void backgroundPicturePanelRequested(const QString &profileID, const QString &currentPicture);
    // The panel toggles animate with the window's spring (response 0.35 s, damping 0.8).
    void panelToggled();

private:
    void connectModels();
    void connectNotifications();
    std::optional<ProjectProfile> profile(const QString &profileID) const;
    std::optional<ProjectProfile> profile(const QUuid &id) const;
    QString expandTilde(const QString &path) const;
    void setAllInOne(bool allInOne);
    void goToStep(StudioStep step);
    void setIsPreparingRelease(bool preparing);
    void setPreFlightPreparationError(const std::optional<QString> &error);
    void setPreFlightCheck(const std::optional<ReleasePreFlightCheck> &check);
    std::optional<ReleasePreFlightCheck> shownPreFlightCheck() const;
    bool startRelease(const ProjectProfile &profile, const AppSourceSelection &selection, bool localTestBuild = false);
    void saveEditorDraft();

    QCoro::Task<void> createProfileForProject(QString projectPath);
    QCoro::Task<void> prepareRelease(ProjectProfile profile);
    void finishReleasePreparation(const QUuid &reviewedProfileID);
    QCoro::Task<void> buildLocalTestCheck(ProjectProfile profile);

    // The change reactions.
    void updateObservedValues();
    void handleSelectionChanged();
    void handleUnifiedModeChanged(bool unified);
    void refreshFolderStatuses();
    void showDistributionSuccess();
    // The app's editor values (its draft while another app is shown) move on above a release of it.
    void proposeAboveRelease(const ReleaseManifest &manifest);
    // The release summary's step without its summary (another app chosen, a new run started) gives way to the
    // overview in the all-in-one mode, else to the first step, so the canvas never stays on an empty step.
    void leaveReleaseSummaryStep();
    void connectOnboarding();
    void handleGuideStageChanged();
    void refreshPrerequisites();
    void updateTipsSuppression();
    Q_INVOKABLE void evaluateOnboardingLater();

    Environment m_environment;
    StudioViewModel *m_viewModel = nullptr;
    StudioRouter *m_router = nullptr;
    ProjectImportViewModel *m_projectImport = nullptr;
    OnboardingGuideViewModel *m_onboardingGuide = nullptr;
    OnboardingPrerequisitesViewModel *m_onboardingPrerequisites = nullptr;
    std::optional<QCoro::Task<void>> m_prerequisitesRefresh;
    bool m_holdingToolRuns = false;
    bool m_prerequisitesRefreshHeld = false;
    std::optional<OnboardingStage> m_onboardingPreviewStage;
    std::optional<bool> m_onboardingPreviewGuideVisible;
    int m_onboardingPreviewAction = 0;
    bool m_isShowingPreviewStage = false;
    std::unique_ptr<ReleasePipeline> m_releasePipeline;

    bool m_isSidebarVisible = true;
    bool m_isInspectorVisible = false;
    bool m_isConsoleExpanded = false;
    QString m_sidebarSearchText;
    QHash<QUuid, bool> m_perProfileUnifiedMode;
    bool m_isSecurityExpanded = false;
    bool m_isSparkleExpanded = false;
    bool m_isWebExpanded = false;
    bool m_isGitHubExpanded = false;
    bool m_isDraggingBackground = false;
    bool m_isProjectDropTargeted = false;
    bool m_showingCreateRepoSheet = false;
    bool m_showingHistorySheet = false;
    std::optional<QString> m_notificationHistoryVersion;
    bool m_isOpeningReleaseNotification = false;
    std::optional<QUuid> m_profileToDelete;
    bool m_showingXcodeGuideModal = false;
    QPointer<XcodeGuideViewModel> m_xcodeGuideSheetModel;
    bool m_showingPreFlightSheet = false;
    bool m_isPreparingRelease = false;
    std::optional<QString> m_preFlightPreparationError;
    std::optional<QCoro::Task<void>> m_preFlightTask;
    // The pre-flight sheet's commit of the pending website changes.
    std::optional<QCoro::Task<void>> m_commitWebsiteTask;
    quint64 m_preparationGeneration = 0;
    std::optional<ReleasePreFlightCheck> m_preFlightCheck;
    // The footer that replaced the checking bar, the frames that show it, and whether the sheet showed the checks at
    // the last change.
    ReplacedButtonGuard m_preFlightFooterGuard;
    PresentedFrameWatch *m_preFlightFooterFrames = nullptr;
    bool m_wasPreFlightChecking = false;
    bool m_hasAppeared = false;

    // The last values the change reactions saw.
    QStringList m_lastSignature;
    std::optional<QUuid> m_lastSelectedID;
    bool m_lastUnifiedMode = false;
    qsizetype m_lastProfileCount = 0;
    QString m_lastTargetVersion;
    qint64 m_lastTargetBuild = 0;
    QString m_lastNotesText;
    bool m_lastTipsSuppressed = false;
    StudioStep m_lastStep = StudioStep::xcodeScheme;
    std::optional<OnboardingStage> m_lastGuideStage;
};
