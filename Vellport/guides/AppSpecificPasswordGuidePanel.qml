import QtQuick
import Vellport.Canvas
import Vellport.Guides

// The app-specific password guide floating above the browser. The controller sizes it to each step.
Window {
    id: panel

    required property AppSpecificPasswordGuideViewModel model

    objectName: "appSpecificPasswordGuidePanel"
    title: "Vellport \u2014 App-Specific Password Setup"
    flags: Qt.Window | Qt.WindowStaysOnTopHint | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    color: StudioDesignTokens.palette.window

    AppSpecificPasswordGuideView {
        anchors.fill: parent
        model: panel.model
    }
}
