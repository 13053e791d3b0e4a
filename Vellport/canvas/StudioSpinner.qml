import QtQuick
import Vellport.Canvas

// A small indeterminate progress indicator: an open ring in `color` that turns while `running`.
Item {
    id: spinner

    property bool running: true
    property color color: StudioDesignTokens.secondary
    property real lineWidth: Math.max(1.5, width / 8)

    implicitWidth: 16
    implicitHeight: 16

    Canvas {
        id: ring
        anchors.fill: parent
        onPaint: {
            const context = getContext("2d")
            context.reset()
            const radius = Math.min(width, height) / 2 - spinner.lineWidth / 2
            context.strokeStyle = spinner.color
            context.lineWidth = spinner.lineWidth
            context.lineCap = "round"
            context.beginPath()
            context.arc(width / 2, height / 2, radius, 0, Math.PI * 1.5)
            context.stroke()
        }

        RotationAnimator on rotation {
            running: spinner.running && spinner.visible
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }

    onColorChanged: ring.requestPaint()
    onLineWidthChanged: ring.requestPaint()
}
