pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Studio

// The middle column of the studio: for the selected app, in this order, the empty state (no app), the unlinked
// placeholder (project missing), the release run view (a run of this app in progress or failed), the release
// summary (its run completed), the all-in-one overview (unified mode), else the current step's screen under the
// stepper header. Step screens of later parts plug in by their type name (see StudioViewLoader): each receives
// the inputs its step lists that it declares (every screen may take the guide's `guideAction`, -1 for none,
// `isGuideContinuationActive` and `isOnboardingPreview`), actions as function properties, and reports
// `isDraggingBackground` through its own property. While the onboarding guide is
// active the canvas scrolls the control it points at (the one `findGuideTarget` finds by the target's scroll
// identity) into the middle; so it does with a control a move to a step asked for (the router's focusedControl),
// which it also gives the keyboard focus.
Rectangle {
    id: canvas

    property ProfileStore profileStore
    property PipelineManager pipelineManager
    property StudioViewModel viewModel
    property StudioRouter router
    // The selected app; empty for none.
    property string profileID
    property bool isProjectValid: true
    property bool isStudioUnifiedMode: false
    property bool isOnboardingPreview: false
    // The onboarding guide: active stage (0 to 6) and action, -1 for none, and the stage's actions
    // ({targetIndex, isScreenContinuation} each).
    property int guideStage: -1
    property int guideAction: -1
    property var guideStageActions: []
    // The guide points at the screen's continue button (its current action is the screen's continuation).
    property bool isGuideContinuationActive: false
    // Finds the control that bears a coach-mark scroll identity inside an item, or null.
    property var findGuideTarget: function (within, identity) { return null }
    // Two-way with the root view.
    property bool isDraggingBackground: false
    property bool isProjectDropTargeted: false

    readonly property StudioCanvasController controller: controller
    // The empty state's add button, which the onboarding guide points at.
    readonly property Item emptyStateAddButton: emptyState.addButton

    signal switchToUnified
    signal addXcodeProjectPrompt
    signal addXcodeProjectURL(url url)
    signal requestShipRelease(string profileID)
    // The hosting step's GitHub command-line tool panel checked the tool.
    signal gitHubCLIChecked
    signal selectCustomBackgroundImage(string profileID)
    // The hosting step's "Create Website…": the window opens its sheet.
    signal showCreateRepoSheet
    signal requestProfileRemoval(string profileID)

    color: StudioDesignTokens.surfaceCanvasBackground
    clip: true

    StudioCanvasController {
        id: controller
        profileStore: canvas.profileStore
        pipelineManager: canvas.pipelineManager
        viewModel: canvas.viewModel
        router: canvas.router
        profileID: canvas.profileID
        isProjectValid: canvas.isProjectValid
        isStudioUnifiedMode: canvas.isStudioUnifiedMode
        isOnboardingPreview: canvas.isOnboardingPreview
        guideStage: canvas.guideStage
        guideAction: canvas.guideAction
        guideStageActions: canvas.guideStageActions
        onSwitchToUnified: canvas.switchToUnified()
        onAddXcodeProjectURL: url => canvas.addXcodeProjectURL(url)
        onRequestProfileRemovalOf: id => canvas.requestProfileRemoval(id)
    }

    readonly property string content: controller.content
    // The selected app ({id, appName, bundleIdentifier, sourceProjectPath}); empty for none.
    readonly property var profile: controller.profile
    // The screen shown, as its own type (its properties and signals).
    readonly property var loadedScreen: screenLoader.loadedView
    readonly property string shownScreen: {
        switch (content) {
        case "pipelineRun":
            return "PipelineExecutionCanvasView"
        case "releaseSuccess":
            return "DistributionSuccessStepView"
        case "fullOverview":
            return "StudioFullOverviewView"
        case "stepScreen":
            return controller.stepScreenName
        default:
            return ""
        }
    }
    readonly property string appIcon: {
        if (!viewModel || profileID.length === 0)
            return ""
        viewModel.profileIconsRevision
        const icon = viewModel.profileIconSource(profileID)
        return icon.length > 0 ? icon : viewModel.cachedAppIconSource
    }
    readonly property string targetVersion: viewModel ? viewModel.releaseNotesVM.targetVersion : ""

    // What each screen is given, by its type name.
    function screenInputs(name) {
        const profileValues = {
            profileStore: canvas.profileStore,
            router: canvas.router,
            profileID: canvas.profileID,
            guideAction: canvas.guideAction,
            isGuideContinuationActive: canvas.isGuideContinuationActive,
            isOnboardingPreview: canvas.isOnboardingPreview
        }
        const studio = canvas.viewModel
        switch (name) {
        case "BuildStepView":
            return Object.assign(profileValues, { viewModel: studio, refreshOnAppear: true })
        case "SigningStepView":
            return Object.assign(profileValues, {
                viewModel: studio ? studio.signingVM : null,
                embedded: false,
                refreshOnAppear: !canvas.isOnboardingPreview
            })
        case "DMGStepView":
            return Object.assign(profileValues, {
                availableWidth: canvas.width,
                isDraggingBackground: canvas.isDraggingBackground,
                studioViewModel: studio,
                resolveAppIcon: id => studio ? studio.profileIconSource(id) : "",
                updateDmgBackgroundCache: path => { if (studio) studio.updateDmgBackground(path) },
                selectCustomBackgroundImage: id => canvas.selectCustomBackgroundImage(id)
            })
        case "ReleaseNotesStepView":
            return Object.assign(profileValues, {
                viewModel: studio ? studio.releaseNotesVM : null,
                generateGitNotes: () => controller.generateNotes()
            })
        case "SparkleStepView":
            return Object.assign(profileValues, {
                viewModel: studio ? studio.sparkleVM : null,
                studioViewModel: studio
            })
        case "GitHubReleaseStepView":
            return Object.assign(profileValues, {
                viewModel: studio,
                showCreateRepoSheet: () => canvas.showCreateRepoSheet(),
                // Read again whenever the store changes, so a folder linked a moment ago counts; a folder found in
                // the app's output folder counts as the review counts it.
                isWebDeployConfigured: studio ? (controller.profile, studio.hasWebsiteFolder(canvas.profileID)) : false,
                isPipelineRunning: canvas.pipelineManager ? canvas.pipelineManager.isRunning : false,
                autoDetectGitHubRepo: id => controller.autoDetectGitHubRepo(id),
                requestShipRelease: id => canvas.requestShipRelease(id),
                gitHubCLIChecked: () => canvas.gitHubCLIChecked()
            })
        case "PipelineExecutionCanvasView":
            return {
                pipelineManager: canvas.pipelineManager,
                appName: canvas.profile.appName ?? "",
                appIcon: canvas.appIcon,
                targetVersion: controller.runTargetVersion,
                completedRelease: controller.matchingRelease,
                publishedRun: controller.publishedRunRelease,
                retry: () => canvas.requestShipRelease(canvas.profileID),
                dismiss: () => controller.dismissPipelineRun()
            }
        case "DistributionSuccessStepView":
            return Object.assign(profileValues, {
                appIcon: canvas.appIcon,
                manifest: controller.matchingRelease,
                isCheckingWebsite: controller.isCheckingWebsite,
                isLocalTestBuild: controller.isLocalTestBuild,
                done: () => controller.closeReleaseSummary(),
                revealInFinder: () => controller.revealReleaseInFinder(),
                openWebsite: () => controller.openPublishedWebsite(),
                openGitHubReleases: () => controller.openGitHubReleasesPage(),
                checkWebsite: () => controller.recheckWebsite()
            })
        default:
            return profileValues
        }
    }

    // Made for each presentation (StudioOpenPanels.presentNew), so it starts where the project was.
    Component {
        id: relinkPanel

        StudioAddAppPanel {
            objectName: "relinkPanel"
            onAccepted: controller.relinkProject(selectedFolder)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StudioEmptyStateView {
            id: emptyState
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: canvas.content === "emptyState"
            dropFiles: urls => controller.acceptProjectDrop(urls)
            onIsProjectDropTargetedChanged: canvas.isProjectDropTargeted = isProjectDropTargeted
            onAddProject: canvas.addXcodeProjectPrompt()
        }

        StudioUnlinkedProjectView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: canvas.content === "unlinkedProject"
            appName: canvas.profile.appName ?? ""
            sourceProjectPath: canvas.profile.sourceProjectPath
            onRelink: StudioOpenPanels.presentNew(relinkPanel, canvas, "relinkProject", controller.projectFolder)
            onRemove: controller.requestProfileRemoval()
        }

        StudioStepperHeaderView {
            objectName: "stepperHeader"
            Layout.fillWidth: true
            visible: controller.showsStepperHeader
            router: canvas.router
            isStudioUnifiedMode: false
            stepStatus: step => canvas.viewModel ? canvas.viewModel.stepStatus(step, canvas.profileID) : undefined
            revision: canvas.viewModel ? canvas.viewModel.stepStatusesRevision : 0
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: canvas.content !== "emptyState" && canvas.content !== "unlinkedProject"
            contentWidth: width
            contentHeight: Math.max(screenHolder.implicitHeight, height)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
            }

            Item {
                id: screenHolder

                readonly property bool padded: canvas.content === "stepScreen" && controller.stepScreenPadded
                implicitHeight: shown.implicitHeight + (padded ? 48 : 0)
                width: scroller.width
                height: Math.max(implicitHeight, scroller.height)


                StudioFullOverviewView {
                    id: overviewScreen
                    anchors.left: parent.left
                    anchors.right: parent.right
                    visible: canvas.shownScreen === "StudioFullOverviewView"
                    profileStore: canvas.profileStore
                    profileID: canvas.profileID
                    guideAction: canvas.guideAction
                    isOnboardingPreview: canvas.isOnboardingPreview
                    hasSourceProjectPath: canvas.profile.sourceProjectPath !== undefined
                    availableWidth: canvas.width
                    releaseNotesViewModel: canvas.viewModel ? canvas.viewModel.releaseNotesVM : null
                    studioViewModel: canvas.viewModel
                    isDraggingBackground: canvas.isDraggingBackground
                    onIsDraggingBackgroundChanged: canvas.isDraggingBackground = isDraggingBackground
                    generateGitNotes: () => controller.generateNotesUnlessPreview()
                    resolveAppIcon: id => canvas.viewModel ? canvas.viewModel.profileIconSource(id) : ""
                    updateDmgBackgroundCache: path => { if (canvas.viewModel) canvas.viewModel.updateDmgBackground(path) }
                    selectCustomBackgroundImage: id => canvas.selectCustomBackgroundImage(id)
                }

                StudioViewLoader {
                    id: screenLoader
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.topMargin: screenHolder.padded ? 24 : 0
                    height: Math.max(implicitHeight, screenHolder.height - (screenHolder.padded ? 48 : 0))
                    visible: canvas.shownScreen.length > 0 && canvas.shownScreen !== "StudioFullOverviewView"
                    viewName: visible ? canvas.shownScreen : ""
                    inputs: canvas.screenInputs(screenLoader.loadedViewName)
                }

                readonly property Item shown: overviewScreen.visible ? overviewScreen : screenLoader
            }
        }
    }

    // A screen reports the drag over the disk-image preview through its own property.
    Connections {
        target: screenLoader.loadedView
        ignoreUnknownSignals: true
        function onIsDraggingBackgroundChanged() {
            canvas.isDraggingBackground = canvas.loadedScreen.isDraggingBackground
        }
    }

    // A new screen fades in: the next step (the studio's one step change, 0.18 seconds) and the run view, the
    // summary and the overview; the overview reached as a step comes without a transition.
    NumberAnimation {
        id: fadeIn
        target: screenHolder
        property: "opacity"
        from: 0
        to: 1
        duration: StudioDesignTokens.duration(StudioDesignTokens.stepAnimationDuration)
        easing.type: Easing.InOutQuad
    }
    property bool isShown: false
    Component.onCompleted: isShown = true
    property string previousScreen
    onShownScreenChanged: {
        if (!isShown || (content === "stepScreen" && shownScreen === "StudioFullOverviewView"))
            screenHolder.opacity = 1
        else
            fadeIn.restart()
        if (previousScreen === "PipelineExecutionCanvasView")
            releaseGraphicsCaches.restart()
        previousScreen = shownScreen
    }

    // Once the screen after a release has come in, the window lets go of the graphics caches the release's frames
    // filled (glyphs, pipelines, buffers), so a long session of releases holds no more than one.
    Timer {
        id: releaseGraphicsCaches
        interval: 1000
        onTriggered: {
            if (canvas.Window.window)
                canvas.Window.window.releaseResources()
        }
    }

    // The coach-mark scroll: restarted whenever the target, the step or the app changes.
    Timer {
        id: guideScroll

        property string key

        interval: 80
        onTriggered: canvas.scrollToGuideTarget()
    }
    Connections {
        target: controller
        function onStateChanged() {
            if (guideScroll.key !== controller.guideScrollTaskKey) {
                guideScroll.key = controller.guideScrollTaskKey
                guideScroll.restart()
            }
        }
    }
    function scrollToGuideTarget() {
        const target = controller.guideScrollTargetID
        if (target.length === 0 || !scroller.visible)
            return
        const item = canvas.findGuideTarget.call(canvas, screenHolder, target)
        if (item)
            scrollIntoMiddle(item)
    }

    // The control a move asked for (the router's focusedControl): in the middle and focused once the step's screen
    // shows it, then forgotten. The screen may still be coming, or opening what holds the control: a few looks.
    Timer {
        id: focusedControlScroll

        property int looks: 0

        interval: 80
        onTriggered: canvas.focusAskedControl()
    }
    Connections {
        target: canvas.router
        function onFocusedControlChanged() {
            if (canvas.router.focusedControl.length === 0)
                return
            focusedControlScroll.looks = 0
            focusedControlScroll.restart()
        }
    }
    function focusAskedControl() {
        const identity = canvas.router ? canvas.router.focusedControl : ""
        if (identity.length === 0)
            return
        const item = scroller.visible ? canvas.findGuideTarget.call(canvas, screenHolder, identity) : null
        if (!item || !item.visible || item.height <= 0) {
            if (++focusedControlScroll.looks < 25)
                focusedControlScroll.restart()
            return
        }
        scrollIntoMiddle(item)
        item.forceActiveFocus(Qt.OtherFocusReason)
        canvas.router.clearFocusedControl()
    }

    function scrollIntoMiddle(item) {
        const centre = item.mapToItem(screenHolder, 0, item.height / 2).y
        const top = Math.max(0, Math.min(centre - scroller.height / 2, scroller.contentHeight - scroller.height))
        if (StudioDesignTokens.reduceMotion) {
            scroller.contentY = top
        } else {
            scrollAnimation.to = top
            scrollAnimation.restart()
        }
    }

    NumberAnimation {
        id: scrollAnimation
        target: scroller
        property: "contentY"
        duration: 220
        easing.type: Easing.InOutQuad
    }
}
