pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Onboarding
import Vellport.Studio
import Vellport.Steps

// The studio's first step, Build Setup: the app and its project path, the Xcode scheme menu with Rescan, the app
// build source card, and Continue to the signing step. The rules are BuildStepModel's; the screen keeps no state.
Item {
    id: screen

    property ProfileStore profileStore
    property StudioRouter router
    property StudioViewModel viewModel
    property string profileID
    property bool refreshOnAppear: true
    property int guideAction: -1
    property bool isGuideContinuationActive: false

    implicitHeight: column.implicitHeight

    BuildStepModel {
        id: rules
        profileStore: screen.profileStore
        viewModel: screen.viewModel
        profileID: screen.profileID
    }

    ColumnLayout {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(screen.width, 760) - 64
        spacing: 20

        ColumnLayout {
            spacing: 4
            StudioText {
                text: qsTranslate("Vellport", "Build Setup")
                textStyle: "title2"
                font.weight: Font.Bold
            }
            StudioText {
                Layout.fillWidth: true
                text: qsTranslate("Vellport", "Choose the project, Xcode scheme, and source code for this release.")
                textStyle: "subheadline"
                color: StudioDesignTokens.secondary
                wrapMode: Text.WordWrap
            }
        }

        StudioCard {
            Layout.fillWidth: true
            variant: "primary"
            paddingPreset: "regular"

            ColumnLayout {
                width: parent.width
                spacing: 10

                StudioText {
                    Layout.fillWidth: true
                    text: rules.appName
                    textStyle: "headline"
                    elide: Text.ElideRight
                }
                TextEdit {
                    objectName: "projectPath"
                    Layout.fillWidth: true
                    visible: rules.hasProjectPath
                    text: rules.projectPathText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    textFormat: TextEdit.PlainText
                    font.family: StudioDesignTokens.monospaceFamily
                    font.pixelSize: StudioDesignTokens.captionSize
                    color: StudioDesignTokens.secondary
                    selectionColor: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.35)
                    selectedTextColor: StudioDesignTokens.primary
                }
                RowLayout {
                    spacing: 8

                    // The Build stage's default control; inside it the stage's spotlight and its action 0.
                    Item {
                        objectName: "guide-build-scheme"
                        implicitWidth: schemeMenu.implicitWidth
                        implicitHeight: schemeMenu.implicitHeight

                        StepMenuPicker {
                            id: schemeMenu
                            objectName: "guide-action-1-0"
                            anchors.fill: parent
                            OnboardingTarget.stage: OnboardingStage.Build
                            OnboardingTarget.stageTarget: true
                            OnboardingTarget.targetIndexes: [0]
                            OnboardingTarget.identity: "guide-build-scheme"
                            Accessible.name: qsTranslate("Vellport", "Build scheme")
                            rows: rules.schemeRows
                            selectedRow: rules.selectedSchemeRow
                            onChosen: tag => rules.chooseScheme(tag)
                        }
                    }
                    StudioButton {
                        objectName: "rescanProject"
                        text: qsTranslate("Vellport", "Rescan")
                        buttonStyle: "bordered"
                        tint: StudioDesignTokens.primary
                        onClicked: rules.rescan()
                    }
                }
            }
        }

        AppBuildSourceCardView {
            Layout.fillWidth: true
            profileStore: screen.profileStore
            viewModel: screen.viewModel
            profileID: screen.profileID
            refreshOnAppear: screen.refreshOnAppear
        }

        RowLayout {
            Layout.fillWidth: true
            Item {
                Layout.fillWidth: true
            }
            StepContinueButton {
                text: qsTranslate("Vellport", "Continue to Signing & Notary")
                guideAction: screen.guideAction
                isGuideContinuationActive: screen.isGuideContinuationActive
                onClicked: {
                    if (screen.router)
                        screen.router.go(2)
                }
            }
        }
    }
}
