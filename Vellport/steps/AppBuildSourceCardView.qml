pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Onboarding
import Vellport.Studio
import Vellport.Steps

// The Build Setup screen's card that says which source Xcode builds for the release: the app's icon and title,
// the app source picker when the project lies in a git checkout (else the no-Git line, or why git gave the latest
// read no answer, with a button that reads again) and a line naming what will be built. It reads the app's source each time it is shown when `refreshOnAppear` (AppBuildSourceCardModel).
// While there is no checkout the card itself is the Build stage's guide actions 1 and 2; otherwise the picker's
// menu and toggle are.
Item {
    id: card

    property ProfileStore profileStore
    property StudioViewModel viewModel
    property string profileID
    property bool refreshOnAppear: false

    objectName: rules.hasSource ? "" : "guide-action-1-2"
    implicitHeight: surface.implicitHeight
    OnboardingTarget.stage: OnboardingStage.Build
    OnboardingTarget.targetIndexes: [1, 2]
    OnboardingTarget.enabled: !rules.hasSource

    AppBuildSourceCardModel {
        id: rules
        profileStore: card.profileStore
        viewModel: card.viewModel
        profileID: card.profileID
        refreshOnAppear: card.refreshOnAppear
    }

    // The inputs arrive after the card is made; it is shown once they have.
    Timer {
        running: true
        interval: 0
        onTriggered: rules.appear()
    }

    Item {
        objectName: rules.hasSource ? "" : "guide-action-1-1"
        anchors.fill: parent

        StudioCard {
            id: surface
            anchors.left: parent.left
            anchors.right: parent.right
            variant: "secondary"
            paddingPreset: "compact"

            ColumnLayout {
                width: parent.width
                spacing: 9

                RowLayout {
                    spacing: 8

                    Item {
                        implicitWidth: 26
                        implicitHeight: 26
                        Accessible.ignored: true

                        PictureView {
                            id: icon
                            anchors.fill: parent
                            visible: hasImage
                            // qmllint disable type
                            image: rules.appIcon
                            // qmllint enable type
                            fit: true
                            cornerRadius: 6
                        }
                        StudioGenericAppIcon {
                            anchors.fill: parent
                            visible: !icon.hasImage
                        }
                    }
                    StudioText {
                        text: qsTranslate("Vellport", "App build source")
                        textStyle: "subheadline"
                        font.weight: Font.Bold
                    }
                }

                StudioText {
                    objectName: "buildSourceAbsentText"
                    Layout.fillWidth: true
                    visible: !rules.hasSource
                    text: rules.absentText
                    textStyle: "caption"
                    color: StudioDesignTokens.colorForRole(rules.absentTextColor)
                    wrapMode: Text.WordWrap
                }
                // After a read git gave no answer to; the review's source row leads here.
                StudioButton {
                    objectName: "buildSourceReadAgain"
                    visible: rules.offersReadAgain
                    enabled: !rules.isReading
                    controlSize: "small"
                    symbol: "arrow.clockwise"
                    busy: rules.isReading
                    text: qsTranslate("Vellport", "Read Again")
                    OnboardingTarget.identity: "buildSourceReadAgain"
                    onClicked: rules.readAgain()
                }

                AppSourceSelectionPicker {
                    Layout.fillWidth: true
                    visible: rules.hasSource
                    source: rules.source
                    branches: rules.branches
                    selection: rules.selection
                    guidesBuildSource: rules.hasSource
                    onSelectionChange: selection => rules.applySelection(selection)
                }

                StudioText {
                    Layout.fillWidth: true
                    visible: rules.hasSource
                    text: rules.caption
                    textStyle: "caption"
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
