import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Studio
import Vellport.Steps

// The studio step "Version & Release Notes": its header, the version-and-notes body and the way back to the
// disk image or on to the update framework.
Item {
    id: screen

    property ProfileStore profileStore
    property StudioRouter router
    property string profileID
    property ReleaseNotesViewModel viewModel
    property var generateGitNotes: function () {}
    // The onboarding guide's current action, -1 for none, and whether the guide points at the continue button.
    property int guideAction: -1
    property bool isGuideContinuationActive: false
    property bool isOnboardingPreview: false

    implicitHeight: column.implicitHeight
    implicitWidth: column.implicitWidth

    ReleaseNotesStepModel {
        id: stepModel
        profileStore: screen.profileStore
        profileID: screen.profileID
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 20

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            Layout.topMargin: 24
            spacing: 4
            StudioText {
                text: qsTranslate("Vellport", "Version & Release Notes")
                textStyle: "title2"
                font.weight: Font.Bold
            }
            StudioText {
                Layout.fillWidth: true
                text: qsTranslate("Vellport", "Choose the version users will receive and describe what changed.")
                textStyle: "subheadline"
                color: StudioDesignTokens.secondary
                wrapMode: Text.WordWrap
            }
        }

        ReleaseNotesStudioView {
            objectName: "releaseNotesBody"
            Layout.fillWidth: true
            viewModel: screen.viewModel
            generateGitNotes: screen.generateGitNotes
            buildsFromProject: stepModel.buildsFromProject
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            Layout.bottomMargin: 28

            StudioButton {
                objectName: "backButton"
                buttonStyle: "bordered"
                controlSize: "large"
                symbol: "arrow.left"
                text: qsTranslate("Vellport", "Back to DMG")
                onClicked: {
                    if (screen.router)
                        screen.router.go(3) // the disk image
                }
            }
            Item {
                Layout.fillWidth: true
            }
            StepContinueButton {
                guideAction: screen.guideAction
                isGuideContinuationActive: screen.isGuideContinuationActive
                text: qsTranslate("Vellport", "Continue to Sparkle Updates")
                headlineRow: true
                labelHorizontalPadding: 10
                labelVerticalPadding: 4
                onClicked: {
                    if (screen.router)
                        screen.router.go(5) // the update framework
                }
            }
        }
    }
}
