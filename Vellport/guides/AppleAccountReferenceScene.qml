import QtQuick
import Vellport.Canvas
import Vellport.Guides

// A drawn replica of the vendor's account website, one page per guide step (1 sign-in, 2 "Sign-In & Security",
// 3 the "App-Specific Passwords" panel, 4 to 6 the dialog that names, confirms and shows the password), drawn at
// the step's design size and scaled to fit, always in the light appearance. On steps 1 to 3 the drawn pointer
// clicks the control to use; the dialog steps show what the demo's values say. A picture only.
GuideReplicaFrame {
    id: scene

    property int step: 1
    property bool showsResult: false
    property bool isStaticExample: false
    property string typedLabel: ""
    property bool isClickingCreate: false
    property bool showsCopyShortcut: false
    readonly property color blue: GuideReplicaPalette.siteBlue
    readonly property bool reduceMotion: StudioDesignTokens.reduceMotion
    readonly property bool showsDialog: step >= 4 && step <= 6
    readonly property bool showsMovingPointer: !reduceMotion && !isStaticExample && !showsDialog
    readonly property Item page: step === 3 ? passwordsPanel : showsDialog ? dialog : website

    designWidth: step < 3 ? 1000 : step === 3 ? 760 : 520
    designHeight: step <= 3 ? 640 : step === 6 ? 550 : 520
    background: GuideReplicaPalette.siteBackground
    cornerRadius: 10
    enabled: false
    Accessible.ignored: true

    AppleAccountWebsitePage {
        id: website
        width: scene.designWidth
        height: scene.designHeight
        visible: scene.page === website
        step: scene.step
    }
    AppleAccountPasswordsPanel {
        id: passwordsPanel
        width: scene.designWidth
        height: scene.designHeight
        visible: scene.page === passwordsPanel
    }
    AppleAccountPasswordDialog {
        id: dialog
        width: scene.designWidth
        height: scene.designHeight
        visible: scene.page === dialog
        step: scene.step
        showsResult: scene.showsResult
        typedLabel: scene.typedLabel
        isClickingCreate: scene.isClickingCreate
        showsCopyShortcut: scene.showsCopyShortcut
    }

    SchematicCursorOverlay {
        visible: scene.showsMovingPointer
        target: scene.showsMovingPointer ? (scene.page === passwordsPanel ? passwordsPanel.cursorTarget
                                                                          : website.cursorTarget) : null
        approachOffset: Qt.size(60, 40)
    }
}
