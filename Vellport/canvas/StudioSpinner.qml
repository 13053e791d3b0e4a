import QtQuick
import QtQuick.Shapes
import Vellport.Canvas

// A small indeterminate progress indicator: an open ring in `color` that turns while `running`. A shape rather than
// a canvas, so the ring is there in the first frame the spinner is shown.
Item {
    id: spinner

    property bool running: true
    property color color: StudioDesignTokens.secondary
    property real lineWidth: Math.max(1.5, width / 8)

    implicitWidth: 16
    implicitHeight: 16

    Shape {
        id: ring

        readonly property real radius: Math.max(0, Math.min(width, height) / 2 - spinner.lineWidth / 2)

        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: spinner.color
            strokeWidth: spinner.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: 0
                sweepAngle: 270
            }
        }

        RotationAnimator on rotation {
            running: spinner.running && spinner.visible
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
