pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Onboarding
import Vellport.Studio
import Vellport.Inspector

// The right-hand "Release Inspector" column: the selected app's release configuration as five collapsible cards
// (app build source, signing and notarization, update framework, website hosting, GitHub releases), with
// "Expand All" / "Collapse All" and, in the all-in-one studio, the way back to the guided steps; an empty state
// without an app. The main window hands in its inputs and its actions; the four open states it owns go back
// through this view's own properties.
Rectangle {
    id: column

    property ProfileStore profileStore
    // The selected app; empty for none.
    property string profileID
    property StudioViewModel viewModel
    property bool isSecurityExpanded: false
    property bool isSparkleExpanded: false
    property bool isWebExpanded: false
    property bool isGitHubExpanded: false
    property string savedAppleID
    property bool isStudioUnifiedMode: false
    property bool isOnboardingPreview: false
    // The main window's actions, functions without arguments.
    property var onSelectWebsiteFolder: null
    property var onShowCreateRepoSheet: null
    property var onShowGuidedSteps: null

    readonly property bool hasProfile: profileID.length > 0
    readonly property StudioRightInspectorController controller: inspectorController

    color: StudioDesignTokens.surfacePanelBackground

    StudioRightInspectorController {
        id: inspectorController
        viewModel: column.viewModel
        isSecurityExpanded: column.isSecurityExpanded
        isSparkleExpanded: column.isSparkleExpanded
        isWebExpanded: column.isWebExpanded
        isGitHubExpanded: column.isGitHubExpanded
        onOpenStatesChanged: {
            column.isSecurityExpanded = inspectorController.isSecurityExpanded
            column.isSparkleExpanded = inspectorController.isSparkleExpanded
            column.isWebExpanded = inspectorController.isWebExpanded
            column.isGitHubExpanded = inspectorController.isGitHubExpanded
        }
        onGuidedStepsRequested: {
            const action = column.onShowGuidedSteps
            if (action)
                action()
        }
    }

    Flickable {
        id: scroller
        objectName: "inspectorScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: stack.implicitHeight + 16 + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: stack
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 2

                StudioText {
                    text: qsTranslate("Vellport", "Release Inspector")
                    textStyle: "headline"
                }
                Item {
                    Layout.fillWidth: true
                }
                StudioButton {
                    objectName: "expandAllButton"
                    buttonStyle: "plain"
                    textStyle: "caption"
                    fontWeight: Font.Normal
                    tint: StudioDesignTokens.secondary
                    text: inspectorController.expandAllTitle
                    Accessible.name: inspectorController.expandAllAccessibilityLabel
                    onClicked: inspectorController.expandAll()
                }
            }

            InspectorAppSourceSection {
                objectName: "appSourceCard"
                Layout.fillWidth: true
                visible: column.hasProfile
                profileStore: column.profileStore
                profileID: column.profileID
                viewModel: column.viewModel
                isExpanded: inspectorController.isAppSourceExpanded
                onToggle: inspectorController.isAppSourceExpanded = !inspectorController.isAppSourceExpanded
            }
            InspectorSecuritySection {
                objectName: "securityCard"
                Layout.fillWidth: true
                visible: column.hasProfile
                profileStore: column.profileStore
                profileID: column.profileID
                viewModel: column.viewModel
                savedAppleID: column.savedAppleID
                isExpanded: column.isSecurityExpanded
                onToggle: column.isSecurityExpanded = !column.isSecurityExpanded
            }
            InspectorSparkleSection {
                objectName: "sparkleCard"
                Layout.fillWidth: true
                visible: column.hasProfile
                profileStore: column.profileStore
                profileID: column.profileID
                viewModel: column.viewModel
                isOnboardingPreview: column.isOnboardingPreview
                isExpanded: column.isSparkleExpanded
                onToggle: column.isSparkleExpanded = !column.isSparkleExpanded
            }
            InspectorWebSection {
                objectName: "webCard"
                Layout.fillWidth: true
                visible: column.hasProfile
                profileStore: column.profileStore
                profileID: column.profileID
                viewModel: column.viewModel
                isExpanded: column.isWebExpanded
                onToggle: column.isWebExpanded = !column.isWebExpanded
                onSelectWebsiteFolder: {
                    const action = column.onSelectWebsiteFolder
                    if (action)
                        action()
                }
                onCreateRepository: {
                    const action = column.onShowCreateRepoSheet
                    if (action && !column.isOnboardingPreview)
                        action()
                }
            }
            InspectorGitHubSection {
                objectName: "gitHubCard"
                Layout.fillWidth: true
                visible: column.hasProfile
                profileStore: column.profileStore
                profileID: column.profileID
                viewModel: column.viewModel
                isExpanded: column.isGitHubExpanded
                onToggle: column.isGitHubExpanded = !column.isGitHubExpanded
            }

            StudioButton {
                objectName: "showGuidedStepsButton"
                Layout.fillWidth: true
                Layout.topMargin: 2
                visible: column.hasProfile && column.isStudioUnifiedMode
                buttonStyle: "bordered"
                symbol: "list.number"
                symbolSpacing: 8
                textStyle: "subheadline"
                text: qsTranslate("Vellport", "Show Guided Steps")
                help: qsTranslate("Vellport", "Switch back to step-by-step guided mode")
                onClicked: inspectorController.showGuidedSteps()
            }
            DiscoveryTipView {
                objectName: "guidedStepsTip"
                tip: "GuidedStepsTip"
                eligible: column.hasProfile && column.isStudioUnifiedMode
            }

            ColumnLayout {
                objectName: "inspectorEmptyState"
                Layout.fillWidth: true
                visible: !column.hasProfile
                spacing: 8

                StudioSymbol {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 40
                    implicitWidth: 28
                    implicitHeight: 28
                    name: "slider.horizontal.3"
                    size: 28
                    color: StudioDesignTokens.secondaryAt(0.4)
                }
                StudioText {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTranslate("Vellport", "No App Selected")
                    textStyle: "subheadline"
                    font.weight: Font.Bold
                    color: StudioDesignTokens.secondary
                }
                StudioText {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    text: qsTranslate("Vellport", "Add or select an app to configure schemes, notarization, and distribution.")
                    textStyle: "caption"
                    color: StudioDesignTokens.secondaryAt(0.8)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
