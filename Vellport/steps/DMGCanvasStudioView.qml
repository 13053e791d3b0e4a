pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Onboarding
import Vellport.Studio
import Vellport.Steps

// The disk-image step's installer-artwork chooser: "Default", "Custom image" or "Plain" with a line on the choice,
// a scaled live preview of the Finder window the mounted image opens (a drop target for a picture, with the
// artwork prompt over it while a custom picture is awaited), and the error line. The rules are
// DMGCanvasStudioModel's; in the onboarding preview nothing here changes the app.
Item {
    id: chooser

    property ProfileStore profileStore
    property string profileID
    property StudioViewModel studioViewModel
    property real availableWidth: width
    // Set while a file is dragged over the preview; shared with the embedding view.
    property bool isDraggingBackground: false
    property int guideAction: -1
    property bool isOnboardingPreview: false
    // Accepted for the embedding views; the chooser reads the pictures from the studio's rules.
    property string cachedDmgBackgroundPath
    // Functions: an app's icon address by profile id, the picture to show now (a path, empty for none), and the
    // picture panel for an app.
    property var resolveAppIcon: function (profileID) { return "" }
    property var updateDmgBackgroundCache: function (path) {}
    property var selectCustomBackgroundImage: function (profileID) {}

    implicitHeight: column.implicitHeight

    DMGCanvasStudioModel {
        id: rules
        profileStore: chooser.profileStore
        profileID: chooser.profileID
        studioViewModel: chooser.studioViewModel
        availableWidth: chooser.availableWidth
        isPreview: chooser.isOnboardingPreview
        guideAction: chooser.guideAction
        onBackgroundCacheUpdate: path => chooser.updateDmgBackgroundCache(path)
        onCustomImageRequested: profileID => chooser.selectCustomBackgroundImage(profileID)
    }

    // The inputs arrive after the chooser is made; later changes of the guide's action are the guide moving on.
    Timer {
        running: true
        interval: 0
        onTriggered: rules.appear()
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 16

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 4
            spacing: 10

            StudioText {
                text: qsTranslate("Vellport", "Installer background")
                textStyle: "headline"
            }
            StudioText {
                Layout.fillWidth: true
                text: qsTranslate("Vellport", "Use the built-in design, add your own image, or choose a plain layout.")
                textStyle: "subheadline"
                color: StudioDesignTokens.secondary
                wrapMode: Text.WordWrap
            }
            // The disk-image stage's default control and its action 0. The row is as wide as its controls, so the
            // guide's ring goes round them, not round the page.
            Item {
                objectName: "guide-dmg-artwork"
                Layout.fillWidth: true
                implicitHeight: choiceRow.implicitHeight

                RowLayout {
                    id: choiceRow
                    objectName: "guide-action-3-0"
                    width: Math.min(implicitWidth, parent.width)
                    OnboardingTarget.stage: OnboardingStage.Dmg
                    OnboardingTarget.targetIndexes: [0]
                    OnboardingTarget.identity: "guide-dmg-artwork"
                    spacing: 12

                    StepSegmentedPicker {
                        objectName: "backgroundChoice"
                        Layout.preferredWidth: 360
                        Layout.maximumWidth: 360
                        Layout.fillWidth: true
                        Accessible.name: qsTranslate("Vellport", "Installer background")
                        segments: [qsTranslate("Vellport", "Default"), qsTranslate("Vellport", "Custom image"),
                            qsTranslate("Vellport", "Plain")]
                        selectedIndex: rules.selectedChoice
                        onChosen: index => rules.setBackgroundChoice(index)
                    }
                    StudioButton {
                        objectName: "replaceImage"
                        visible: rules.isStoredCustom
                        text: qsTranslate("Vellport", "Replace Image…")
                        onClicked: rules.chooseCustomImage()
                    }
                }
            }
            StudioText {
                objectName: "backgroundStateMessage"
                Layout.fillWidth: true
                visible: text.length > 0
                text: rules.stateMessage
                textStyle: "caption"
                color: StudioDesignTokens.secondary
                wrapMode: Text.WordWrap
            }
        }

        // The preview, scaled to the offered width, and the drop target around it.
        Item {
            id: dropTarget
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 16
            implicitHeight: frame.height

            // The disk-image stage's spotlight and its action 1.
            Item {
                id: frame
                objectName: "guide-action-3-1"
                anchors.horizontalCenter: parent.horizontalCenter
                OnboardingTarget.stage: OnboardingStage.Dmg
                OnboardingTarget.stageTarget: true
                OnboardingTarget.targetIndexes: [1]
                width: finder.width * rules.previewScale
                height: finder.height * rules.previewScale

                DMGFinderWindowView {
                    id: finder
                    anchors.centerIn: parent
                    scale: rules.previewScale
                    profileStore: chooser.profileStore
                    profileID: chooser.profileID
                    studioViewModel: chooser.studioViewModel
                    displayVolumeName: rules.displayVolumeName
                    showsArtworkPrompt: rules.isAwaitingCustomImage
                    isDraggingBackground: chooser.isDraggingBackground
                    resolveAppIcon: chooser.resolveAppIcon
                    artworkPromptBottom: artworkPrompt.visible ? artworkPrompt.y + artworkPrompt.contentBottom : -1

                    DMGArtworkPromptView {
                        id: artworkPrompt
                        objectName: "artworkPrompt"
                        visible: rules.isAwaitingCustomImage
                        y: finder.titleBarHeight
                        width: finder.width
                        height: rules.promptHeight
                        isDragging: chooser.isDraggingBackground
                        errorMessage: rules.errorMessage
                        chooseImage: () => rules.chooseCustomImage()
                        recommendedDimensions: rules.recommendedDimensions
                        retinaDimensions: rules.retinaDimensions
                    }
                }
            }

            DropArea {
                anchors.fill: parent
                onEntered: drag => {
                    drag.accept()
                    chooser.isDraggingBackground = true
                }
                onExited: chooser.isDraggingBackground = false
                onDropped: drop => {
                    chooser.isDraggingBackground = false
                    drop.accepted = rules.handleBackgroundDrop(drop.urls)
                }
            }
        }

        RowLayout {
            objectName: "backgroundError"
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            visible: rules.showsErrorLine
            spacing: 5
            StudioSymbol {
                name: "exclamationmark.circle"
                size: StudioDesignTokens.captionSize + 2
                color: StudioDesignTokens.orange
            }
            StudioText {
                text: rules.errorMessage
                textStyle: "caption"
                color: StudioDesignTokens.orange
            }
        }
    }
}
