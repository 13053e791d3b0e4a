pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Studio
import Vellport.Steps

// The disk-image step: the installer-artwork chooser over the Finder-window preview (DMGCanvasStudioView, which
// makes every change), and the way back to signing and on to the version and notes.
Item {
    id: screen

    property ProfileStore profileStore
    property StudioRouter router
    property string profileID
    property real availableWidth: width
    property bool isDraggingBackground: false
    property StudioViewModel studioViewModel
    property string cachedDmgBackgroundPath
    property int guideAction: -1
    property bool isGuideContinuationActive: false
    property bool isOnboardingPreview: false
    property var resolveAppIcon: function (profileID) { return "" }
    property var updateDmgBackgroundCache: function (path) {}
    property var selectCustomBackgroundImage: function (profileID) {}

    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 20

        DMGCanvasStudioView {
            id: artwork
            Layout.fillWidth: true
            profileStore: screen.profileStore
            profileID: screen.profileID
            studioViewModel: screen.studioViewModel
            availableWidth: screen.availableWidth
            isDraggingBackground: screen.isDraggingBackground
            guideAction: screen.guideAction
            isOnboardingPreview: screen.isOnboardingPreview
            cachedDmgBackgroundPath: screen.cachedDmgBackgroundPath
            resolveAppIcon: screen.resolveAppIcon
            updateDmgBackgroundCache: screen.updateDmgBackgroundCache
            selectCustomBackgroundImage: screen.selectCustomBackgroundImage
            onIsDraggingBackgroundChanged: screen.isDraggingBackground = isDraggingBackground
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            Layout.bottomMargin: 28

            StepBackButton {
                objectName: "backToSigning"
                text: qsTranslate("Vellport", "Back to Signing & Notary")
                onClicked: {
                    if (screen.router)
                        screen.router.go(2)
                }
            }
            Item {
                Layout.fillWidth: true
            }
            StepContinueButton {
                text: qsTranslate("Vellport", "Continue to Version & Notes")
                headlineRow: true
                labelHorizontalPadding: 10
                labelVerticalPadding: 4
                guideAction: screen.guideAction
                isGuideContinuationActive: screen.isGuideContinuationActive
                onClicked: {
                    if (screen.router)
                        screen.router.go(4)
                }
            }
        }
    }
}
