import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Monitoring
import Vellport.Onboarding
import Vellport.Shell
import Vellport.Studio

// The main window's root view: the workspace row (apps sidebar, resize handle, center canvas, release inspector)
// over the command bar and, while expanded, the release-log console, with every sheet and alert of the window.
// It draws StudioInspectorController and hands each view the profile id it was built for; the views of later
// parts (inspector, pre-flight and set-up sheets) take their places by name once they exist. It hands the
// onboarding guide's values down to everything inside it and lays the guide's coach mark over its content.
Rectangle {
    id: root

    readonly property StudioInspectorController controller: windowController
    readonly property StudioViewModel viewModel: windowController.viewModel
    readonly property int panelDuration: StudioDesignTokens.duration(350)
    property bool firstFrameShown: false
    // True from the turn of the event loop after the first frame: what that frame does not show is made then.
    property bool pastFirstFrame: false
    // The release inspector column once its module provides it.
    readonly property var inspectorView: inspector.loadedView

    signal openReleaseLogs

    color: StudioDesignTokens.surfaceWindow

    OnboardingEnvironment.actionIndex: windowController.guideActionIndex
    OnboardingEnvironment.continuationActive: windowController.isGuideContinuationActive
    OnboardingEnvironment.isOnboardingPreview: windowController.isOnboardingPreview
    OnboardingEnvironment.discoveryTipsSuppressed: windowController.tipsSuppressed
    OnboardingEnvironment.tips: windowController.featureTips

    StudioInspectorController {
        id: windowController
        // Before the views inside the window ask for anything (their bindings and completions come later).
        holdsToolRunsUntilFirstFrame: true
        frameWindow: root.Window.window
    }

    Component.onCompleted: windowController.handleAppear()
    // The tools the appearance asked for run once the window shows.
    Connections {
        target: root.Window.window
        enabled: !root.firstFrameShown
        function onFrameSwapped() {
            root.firstFrameShown = true
            afterFirstFrame.start()
            windowController.handleFirstFrame()
        }
    }
    Timer {
        id: afterFirstFrame
        interval: 0
        onTriggered: root.pastFirstFrame = true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The workspace row, the "studioWorkspace" coordinate space of the handle.
        RowLayout {
            id: workspace
            objectName: "studioWorkspace"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Item {
                id: sidebarColumn
                Layout.fillHeight: true
                Layout.preferredWidth: windowController.isSidebarVisible ? windowController.sidebarWidth : 0
                clip: true
                opacity: windowController.isSidebarVisible ? 1 : 0
                enabled: windowController.isSidebarVisible
                Accessible.ignored: !windowController.isSidebarVisible

                Behavior on Layout.preferredWidth {
                    enabled: !handle.dragging
                    NumberAnimation {
                        duration: root.panelDuration
                        easing.type: Easing.OutCubic
                    }
                }
                Behavior on opacity {
                    NumberAnimation {
                        duration: root.panelDuration
                    }
                }

                StudioSidebarView {
                    id: sidebar
                    objectName: "appsSidebar"
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    width: windowController.sidebarWidth
                    profileStore: windowController.profileStore
                    sidebarSearchText: windowController.sidebarSearchText
                    hasCurrentProfile: windowController.hasSelectedProfile
                    revision: root.viewModel.profileFileStatusesRevision + root.viewModel.profileIconsRevision
                              + root.viewModel.profileVersionInfosRevision
                              + root.viewModel.signingVM.keychainListingRevision
                              + root.viewModel.stepStatusesRevision
                    profileIcon: profileID => root.viewModel.profileIconSource(profileID)
                    iconForProfile: profileID => root.viewModel.profileIconSource(profileID)
                    isProjectValid: profileID => windowController.sidebarProjectValid(profileID)
                    profileReadiness: profileID => root.viewModel.profileReadiness(profileID)
                    onSidebarSearchTextChanged: windowController.sidebarSearchText = sidebarSearchText
                    onAddProject: windowController.presentAddAppPanel()
                    onRequestProfileRemoval: profileID => windowController.profileToDelete = profileID
                    onShowHistory: windowController.showingHistorySheet = true
                }
            }

            // The handle that resizes the sidebar: its trailing edge follows the pointer.
            Item {
                id: handle
                objectName: "sidebarHandle"

                property bool dragging: dragArea.pressed

                Layout.fillHeight: true
                Layout.preferredWidth: windowController.isSidebarVisible ? 5 : 0
                clip: true
                opacity: windowController.isSidebarVisible ? 1 : 0
                enabled: windowController.isSidebarVisible

                Accessible.role: Accessible.Slider
                Accessible.name: qsTranslate("Vellport", "Apps sidebar width")
                Accessible.description: windowController.sidebarWidthAccessibilityValue
                Accessible.ignored: !windowController.isSidebarVisible
                Accessible.onIncreaseAction: windowController.adjustSidebarWidth(1)
                Accessible.onDecreaseAction: windowController.adjustSidebarWidth(-1)

                // The sidebar's surface runs on under the handle, so the handle shows only as its divider line.
                Rectangle {
                    anchors.fill: parent
                    color: StudioDesignTokens.surfacePanelBackground
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 1
                    height: parent.height
                    color: StudioDesignTokens.borderRegular
                }
                MouseArea {
                    id: dragArea
                    anchors.fill: parent
                    cursorShape: Qt.SplitHCursor
                    onPositionChanged: mouse => {
                        if (pressed)
                            windowController.dragSidebarHandle(mapToItem(workspace, mouse.x, 0).x)
                    }
                }
            }

            StudioCenterCanvasView {
                id: canvas
                objectName: "centerCanvas"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: 420
                profileStore: windowController.profileStore
                pipelineManager: windowController.pipelineManager
                viewModel: root.viewModel
                router: windowController.router
                profileID: windowController.selectedProfileID
                isProjectValid: windowController.isSelectedProjectValid
                isStudioUnifiedMode: windowController.isStudioUnifiedMode
                isDraggingBackground: windowController.isDraggingBackground
                isProjectDropTargeted: windowController.isProjectDropTargeted
                onIsDraggingBackgroundChanged: windowController.isDraggingBackground = isDraggingBackground
                onIsProjectDropTargetedChanged: windowController.isProjectDropTargeted = isProjectDropTargeted
                onShowCreateRepoSheet: windowController.showCreateRepoSheet()
                onSwitchToUnified: windowController.switchToUnifiedMode()
                onAddXcodeProjectPrompt: windowController.presentAddAppPanel()
                onAddXcodeProjectURL: url => windowController.addXcodeProjectURL(url)
                onRequestShipRelease: profileID => windowController.requestShipRelease(profileID)
                onGitHubCLIChecked: windowController.gitHubCLIChecked()
                onSelectCustomBackgroundImage: profileID => windowController.chooseDMGBackground(profileID)
                onRequestProfileRemoval: profileID => windowController.profileToDelete = profileID
                guideStage: windowController.guideStage
                guideAction: windowController.guideActionIndex
                isGuideContinuationActive: windowController.isGuideContinuationActive
                guideStageActions: windowController.guideStageActions
                isOnboardingPreview: windowController.isOnboardingPreview
                findGuideTarget: (within, identity) => OnboardingTargets.find(within, identity)
            }

            Rectangle {
                Layout.fillHeight: true
                Layout.preferredWidth: windowController.isInspectorVisible ? 1 : 0
                color: StudioDesignTokens.borderRegular
                opacity: windowController.isInspectorVisible ? 1 : 0
                Accessible.ignored: true

                Behavior on Layout.preferredWidth {
                    NumberAnimation {
                        duration: root.panelDuration
                        easing.type: Easing.OutCubic
                    }
                }
            }

            Item {
                id: inspectorColumn

                // The column's view is made once the window has drawn its first frame, or before when the column
                // already shows in it: it slides in from nothing after the first frame.
                property bool everShown: false

                onWidthChanged: {
                    if (width > 0)
                        everShown = true
                }

                Layout.fillHeight: true
                Layout.preferredWidth: windowController.isInspectorVisible ? 350 : 0
                clip: true
                opacity: windowController.isInspectorVisible ? 1 : 0
                enabled: windowController.isInspectorVisible
                Accessible.ignored: !windowController.isInspectorVisible

                Behavior on Layout.preferredWidth {
                    NumberAnimation {
                        duration: root.panelDuration
                        easing.type: Easing.OutCubic
                    }
                }
                Behavior on opacity {
                    NumberAnimation {
                        duration: root.panelDuration
                    }
                }

                Rectangle {
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    width: 350
                    color: StudioDesignTokens.surfacePanelBackground

                    StudioViewLoader {
                        id: inspector
                        objectName: "releaseInspector"
                        anchors.fill: parent
                        active: inspectorColumn.everShown || root.pastFirstFrame
                        viewName: "StudioRightInspectorView"
                        inputs: ({
                                "profileStore": windowController.profileStore,
                                "profileID": windowController.selectedProfileID,
                                "viewModel": root.viewModel,
                                "isSecurityExpanded": windowController.isSecurityExpanded,
                                "isSparkleExpanded": windowController.isSparkleExpanded,
                                "isWebExpanded": windowController.isWebExpanded,
                                "isGitHubExpanded": windowController.isGitHubExpanded,
                                "savedAppleID": windowController.savedAppleID,
                                "isStudioUnifiedMode": windowController.isStudioUnifiedMode,
                                "onSelectWebsiteFolder": () => windowController.chooseWebsiteFolder(),
                                "onShowCreateRepoSheet": () => windowController.showCreateRepoSheet(),
                                "onShowGuidedSteps": () => windowController.showGuidedSteps()
                            })
                    }
                    // The column's open states come back to the window.
                    Connections {
                        target: inspector.loadedView
                        ignoreUnknownSignals: true
                        function onIsSecurityExpandedChanged() {
                            windowController.isSecurityExpanded = root.inspectorView.isSecurityExpanded
                        }
                        function onIsSparkleExpandedChanged() {
                            windowController.isSparkleExpanded = root.inspectorView.isSparkleExpanded
                        }
                        function onIsWebExpandedChanged() {
                            windowController.isWebExpanded = root.inspectorView.isWebExpanded
                        }
                        function onIsGitHubExpandedChanged() {
                            windowController.isGitHubExpanded = root.inspectorView.isGitHubExpanded
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: StudioDesignTokens.borderRegular
        }

        StudioCommandBar {
            objectName: "commandBar"
            Layout.fillWidth: true
            pipelineManager: windowController.pipelineManager
            profileStore: windowController.profileStore
            profileID: windowController.selectedProfileID
            targetVersion: root.viewModel.releaseNotesVM.targetVersion
            readiness: windowController.commandBarReadiness
            projectFound: windowController.isSelectedProjectValid
            isConsoleExpanded: windowController.isConsoleExpanded
            onToggleConsole: windowController.isConsoleExpanded = !windowController.isConsoleExpanded
            onTestDMG: windowController.runLocalTestCheck()
            onShipRelease: windowController.shipSelectedProfile()
        }

        // The console with its divider slides in from the bottom edge while it fades in, and out the same way.
        // Once collapsed it is removed; the log itself lives in the pipeline.
        Item {
            id: consoleSlot
            objectName: "consoleSlot"
            Layout.fillWidth: true
            Layout.preferredHeight: windowController.isConsoleExpanded ? 221 : 0
            visible: windowController.isConsoleExpanded || height > 0
            clip: true
            opacity: windowController.isConsoleExpanded ? 1 : 0

            Behavior on Layout.preferredHeight {
                NumberAnimation {
                    duration: root.panelDuration
                    easing.type: Easing.OutCubic
                }
            }
            Behavior on opacity {
                NumberAnimation {
                    duration: root.panelDuration
                }
            }

            Rectangle {
                anchors.bottom: consoleLoader.top
                width: parent.width
                height: 1
                color: StudioDesignTokens.borderRegular
            }
            // A Loader cannot create a bound component in Qt 6.4, so this one reaches the root's ids unbound.
            // qmllint disable unqualified
            Loader {
                id: consoleLoader
                objectName: "embeddedConsole"
                anchors.bottom: parent.bottom
                width: parent.width
                height: 220
                active: windowController.isConsoleExpanded || consoleSlot.height > 0
                sourceComponent: StudioConsoleView {
                    pipelineManager: windowController.pipelineManager
                    isDetached: false
                    onOpenLogWindow: root.openReleaseLogs()
                }
            }
            // qmllint enable unqualified
        }
    }

    // The add buttons of the sidebar and of the empty canvas are the add-app stage's targets.
    OnboardingTarget {
        item: sidebar.addButton
        stage: OnboardingStage.AddApp
        stageTarget: true
    }
    OnboardingTarget {
        item: canvas.emptyStateAddButton
        stage: OnboardingStage.AddApp
        stageTarget: true
    }

    // The coach mark over the whole content; its dim and ring let every click through.
    OnboardingCoachmarkOverlay {
        id: coachmark
        objectName: "onboardingOverlay"

        readonly property var inputs: windowController.onboardingOverlay

        anchors.fill: parent
        shown: inputs.shown
        stage: inputs.stage
        actionIndex: inputs.actionIndex
        prerequisiteHint: inputs.prerequisiteHint ?? ""
        showsPrevious: inputs.showsPrevious ?? false
        hasExistingApps: inputs.hasExistingApps ?? false
        canUseSelectedApp: inputs.canUseSelectedApp ?? false
        skipsAddApp: inputs.skipsAddApp ?? false
        onPrevious: windowController.previousOnboardingAction(stage)
        onSkip: windowController.skipOnboardingGuide()
        onUseSelectedApp: windowController.useSelectedAppForOnboarding()
        onNextAction: windowController.nextOnboardingAction(actionIndex)
    }

    // MARK: Sheets and alerts

    ShellSheet {
        id: consentSheet
        objectName: "consentSheet"
        closePolicy: Popup.NoAutoClose
        shown: windowController.monitoringSettings !== null && windowController.monitoringSettings.showingConsentInvitation

        // Made when the invitation is first shown.
        // qmllint disable unqualified
        Loader {
            active: consentSheet.everShown
            sourceComponent: MonitoringConsentView {
                model: windowController.monitoringSettings
                onDismissed: windowController.monitoringSettings.dismissConsentInvitation()
            }
        }
        // qmllint enable unqualified
    }

    // A Loader cannot create a bound component in Qt 6.4, so this one reaches the root's ids unbound.
    // qmllint disable unqualified
    Loader {
        objectName: "historySheet"
        active: windowController.showingHistorySheet && windowController.hasSelectedProfile
        sourceComponent: StudioHistorySheet {
            profileStore: windowController.profileStore
            profileID: windowController.selectedProfileID
            initialVersion: windowController.historyInitialVersion
            onDone: windowController.historyDone()
        }
    }
    // qmllint enable unqualified

    ShellSheet {
        id: createRepositorySheet
        objectName: "createRepositorySheet"
        padding: 0
        shown: windowController.showingCreateRepoSheet && windowController.hasSelectedProfile
        // Escape is the sheet's Cancel, which a running creation refuses.
        handlesEscape: true
        onEscapePressed: createRepository.call("cancel")
        onClosed: windowController.closeCreateRepoSheet()

        // The app the sheet was built for.
        property string profileID: ""
        onAboutToShow: {
            profileID = windowController.selectedProfileID
            createRepository.call("present")
        }

        StudioViewLoader {
            id: createRepository
            active: createRepositorySheet.everShown
            viewName: "CreateWebsiteRepoSheet"
            inputs: windowController.createRepoInputs
        }
        Connections {
            target: createRepository.loadedView
            ignoreUnknownSignals: true
            function onCreated(path) {
                windowController.repositoryCreated(createRepositorySheet.profileID, path)
            }
            function onDismiss() {
                windowController.closeCreateRepoSheet()
            }
        }
    }

    ShellSheet {
        id: certificateImportSheet
        objectName: "certificateImportSheet"
        padding: 0
        shown: root.viewModel.signingVM.showingP12ImportModal
        // Escape runs the sheet's own cancel action.
        handlesEscape: true
        onEscapePressed: certificateImport.call("cancel")
        onAboutToShow: certificateImport.call("present")
        onClosed: {
            certificateImport.call("sheetClosed")
            root.viewModel.signingVM.showingP12ImportModal = false
        }

        StudioViewLoader {
            id: certificateImport
            active: certificateImportSheet.everShown
            viewName: "P12ImportSheet"
        }
        Connections {
            target: certificateImport.loadedView
            ignoreUnknownSignals: true
            function onImported() {
                windowController.certificateImported()
            }
            function onDismiss() {
                root.viewModel.signingVM.showingP12ImportModal = false
            }
        }
    }

    ShellSheet {
        id: deleteAppSheet
        objectName: "deleteAppSheet"
        shown: windowController.profileToDelete.length > 0
        onClosed: windowController.profileToDelete = ""

        // The app the sheet was opened for: closing clears the request, and the answer still reaches this app.
        property string profileID: ""
        onAboutToShow: {
            profileID = windowController.profileToDelete
            const confirmation = deleteConfirmation.item as DeleteAppConfirmationSheet
            confirmation.appName = windowController.profileToDeleteAppName
            confirmation.prepare()
        }

        // Made when the sheet is first asked for (before it opens).
        // qmllint disable unqualified
        Loader {
            id: deleteConfirmation
            active: deleteAppSheet.everShown
            sourceComponent: DeleteAppConfirmationSheet {
                onDismiss: deleteAppSheet.close()
                onConfirmDelete: windowController.confirmDelete(deleteAppSheet.profileID)
            }
        }
        // qmllint enable unqualified
    }

    ShellSheet {
        id: preFlightSheet
        objectName: "preFlightSheet"
        shown: windowController.showingPreFlightSheet
        onClosed: windowController.showingPreFlightSheet = false

        // The app the sheet's answers act on: the one selected when its content was built.
        property string profileID: ""
        // The review answers Escape itself (cancel checks, or the footer's Cancel).
        closePolicy: windowController.preFlightSheetContent === "review" ? Popup.NoAutoClose : Popup.CloseOnEscape
        onAboutToShow: profileID = windowController.selectedProfileID

        // One of the two is shown; the sheet takes its size. Both are made when the sheet is first shown.
        // qmllint disable unqualified
        Loader {
            active: preFlightSheet.everShown
            visible: windowController.preFlightSheetContent === "unavailable"
            sourceComponent: ReleaseCheckUnavailablePanel {
                objectName: "releaseCheckUnavailable"
                message: windowController.preFlightPreparationError
                onClose: windowController.showingPreFlightSheet = false
            }
        }
        // qmllint enable unqualified
        StudioViewLoader {
            id: preFlightReview
            active: preFlightSheet.everShown
            visible: windowController.preFlightSheetContent === "review"
            viewName: "PreFlightReleaseSheet"
            inputs: ({
                    "notifications": windowController.releaseNotifications,
                    "isChecking": windowController.preFlightIsChecking,
                    "checkingPhase": root.viewModel.releaseReviewPhase,
                    "check": windowController.preFlightSheetCheck,
                    "sourceStatus": root.viewModel.preFlightSourceStatus,
                    "sourceBranches": root.viewModel.preFlightSourceBranches,
                    "sourceSelection": root.viewModel.preFlightSourceSelection,
                    "isSourceRead": root.viewModel.isPreFlightSourceRead,
                    "missingProject": root.viewModel.preFlightMissingProject,
                    "sourceFailure": root.viewModel.preFlightSourceFailure,
                    "profileID": preFlightSheet.profileID,
                    "websitePublishingSkipped": windowController.websitePublishingSkipped,
                    "viewModel": root.viewModel,
                    "startError": root.viewModel.startReleaseError,
                    "footerTakesPress": kind => windowController.preFlightFooterTakesPress(kind)
                })
        }
        Connections {
            target: preFlightReview.loadedView
            ignoreUnknownSignals: true
            function onSourceSelectionChange(selection) {
                windowController.preFlightSourceSelectionChanged(preFlightSheet.profileID, selection)
            }
            function onCommitWebsite() {
                windowController.preFlightCommitWebsite(preFlightSheet.profileID)
            }
            function onToggleWebsitePublishing() {
                windowController.preFlightToggleWebsitePublishing(preFlightSheet.profileID)
            }
            function onGoToStep(step, control) {
                windowController.preFlightGoToStep(preFlightSheet.profileID, step, control)
            }
            function onAutoFixBuild(build) {
                windowController.preFlightAutoFixBuild(preFlightSheet.profileID, build)
            }
            function onShipAnyway() {
                windowController.preFlightShipAnyway(preFlightSheet.profileID)
            }
            function onDismiss() {
                windowController.preFlightDismiss()
            }
            function onCloseRequested() {
                windowController.showingPreFlightSheet = false
            }
        }
    }

    ShellSheet {
        id: localTestSheet
        objectName: "localTestSheet"
        shown: root.viewModel.showingLocalTestSheet
        onClosed: root.viewModel.showingLocalTestSheet = false

        property string profileID: ""
        closePolicy: Popup.NoAutoClose
        onAboutToShow: profileID = windowController.selectedProfileID

        StudioViewLoader {
            id: localTest
            active: localTestSheet.everShown
            viewName: "LocalTestCheckSheet"
            inputs: ({
                    "check": root.viewModel.localTestCheck,
                    "profileStore": windowController.profileStore,
                    "profileID": localTestSheet.profileID,
                    "startError": root.viewModel.startReleaseError
                })
        }
        Connections {
            target: localTest.loadedView
            ignoreUnknownSignals: true
            function onGoToStep(step) {
                windowController.localTestGoToStep(localTestSheet.profileID, step)
            }
            function onBuildTestDMG() {
                windowController.localTestBuild(localTestSheet.profileID)
            }
            function onDismiss() {
                windowController.localTestDismiss()
            }
        }
    }

    // The Developer ID guide as a sheet: it offers no dismissal of its own; its finish buttons end it.
    ShellSheet {
        id: xcodeGuideSheet
        objectName: "xcodeGuideSheet"
        padding: 0
        closePolicy: Popup.NoAutoClose
        shown: windowController.showingXcodeGuideModal

        StudioViewLoader {
            active: xcodeGuideSheet.everShown
            viewName: "XcodeCertificateGuideSheet"
            inputs: ({
                    "viewModel": windowController.xcodeGuideSheetModel
                })
        }
    }

    ShellSheet {
        id: unableToAddAppAlert
        objectName: "unableToAddAppAlert"
        shown: windowController.projectImport.showingError
        onClosed: windowController.projectImport.showingError = false

        // Made when first shown: the alert decodes the program's icon.
        // qmllint disable unqualified
        Loader {
            active: unableToAddAppAlert.everShown
            sourceComponent: AlertContent {
                heading: qsTranslate("Vellport", "Unable to Add App")
                message: windowController.projectImport.errorMessage
                buttons: [qsTranslate("Vellport", "OK")]
                onAnswered: windowController.projectImport.showingError = false
            }
        }
        // qmllint enable unqualified
    }

    // MARK: Open panels

    // A panel is made for each presentation and goes away once answered; each starts at the app's current value
    // (the website folder beside its linked folder, with that selected) or where its own choice was last made
    // (StudioOpenPanels).
    // A Component cannot be bound in Qt 6.4 here either, so these reach the root's ids unbound.
    // qmllint disable unqualified
    Component {
        id: addAppPanelComponent

        StudioAddAppPanel {
            objectName: "addAppPanel"
            onAccepted: windowController.handleAddAppPanelResult(true, selectedFolder)
        }
    }

    Component {
        id: websiteFolderPanelComponent

        FolderDialog {
            property string profileID

            objectName: "websiteFolderPanel"
            title: qsTranslate("Vellport", "Select Website Repository Directory")
            acceptLabel: qsTranslate("Vellport", "Select Folder")
            onAccepted: windowController.applyWebsiteFolder(profileID, true, selectedFolder)
        }
    }

    Component {
        id: backgroundPanelComponent

        FileDialog {
            property string profileID

            objectName: "backgroundPanel"
            title: qsTranslate("Vellport", "Select DMG Background Artwork")
            acceptLabel: qsTranslate("Vellport", "Choose Image")
            fileMode: FileDialog.OpenFile
            nameFilters: [qsTranslate("Vellport", "Images (*.png *.jpg *.jpeg *.tif *.tiff)")]
            onAccepted: windowController.applyDMGBackground(profileID, true, selectedFile)
        }
    }
    // qmllint enable unqualified

    Connections {
        target: windowController
        function onAddAppPanelRequested() {
            StudioOpenPanels.presentNew(addAppPanelComponent, root, "addApp")
        }
        function onWebsiteFolderPanelRequested(profileID, currentFolder) {
            StudioOpenPanels.presentNewBesideFolder(websiteFolderPanelComponent, root, "websiteFolder", currentFolder,
                                                    { "profileID": profileID })
        }
        function onBackgroundPicturePanelRequested(profileID, currentPicture) {
            StudioOpenPanels.presentNew(backgroundPanelComponent, root, "dmgBackground", currentPicture,
                                        { "profileID": profileID })
        }
    }
}
