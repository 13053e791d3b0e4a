import QtQuick
import Vellport.Canvas

// A small indeterminate progress indicator: an open ring in `color` that turns while `running`. A painted item rather
// than a canvas, so the ring is there in the first frame the spinner is shown.
Item {
    id: spinner

    property bool running: true
    property color color: StudioDesignTokens.secondary
    property real lineWidth: Math.max(1.5, width / 8)

    implicitWidth: 16
    implicitHeight: 16

    StudioSpinnerRing {
        anchors.fill: parent
        color: spinner.color
        lineWidth: spinner.lineWidth

        RotationAnimator on rotation {
            running: spinner.running && spinner.visible
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
