import QtQuick
import QtQuick.Shapes
import Vellport.Canvas

// A rounded rectangle outlined with a dashed line drawn inside its edge.
Shape {
    id: frame

    property real radius: 16
    property real lineWidth: 2
    property real dash: 8
    property real gap: 6
    property color color: StudioDesignTokens.accent

    layer.enabled: true
    layer.samples: 4

    StudioRoundedRectPath {
        width: frame.width
        height: frame.height
        radius: frame.radius
        inset: frame.lineWidth / 2
        strokeColor: frame.color
        strokeWidth: frame.lineWidth
        fillColor: "transparent"
        strokeStyle: ShapePath.DashLine
        // The pattern counts in line widths.
        dashPattern: [frame.dash / frame.lineWidth, frame.gap / frame.lineWidth]
        capStyle: ShapePath.FlatCap
    }
}
