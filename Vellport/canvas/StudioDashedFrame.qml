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

    readonly property real inset: lineWidth / 2
    readonly property real r: Math.max(0, Math.min(radius - inset, width / 2 - inset, height / 2 - inset))

    layer.enabled: true
    layer.samples: 4

    ShapePath {
        strokeColor: frame.color
        strokeWidth: frame.lineWidth
        fillColor: "transparent"
        strokeStyle: ShapePath.DashLine
        // The pattern counts in line widths.
        dashPattern: [frame.dash / frame.lineWidth, frame.gap / frame.lineWidth]
        capStyle: ShapePath.FlatCap
        startX: frame.inset + frame.r
        startY: frame.inset

        PathLine { x: frame.width - frame.inset - frame.r; y: frame.inset }
        PathArc { x: frame.width - frame.inset; y: frame.inset + frame.r; radiusX: frame.r; radiusY: frame.r }
        PathLine { x: frame.width - frame.inset; y: frame.height - frame.inset - frame.r }
        PathArc { x: frame.width - frame.inset - frame.r; y: frame.height - frame.inset; radiusX: frame.r; radiusY: frame.r }
        PathLine { x: frame.inset + frame.r; y: frame.height - frame.inset }
        PathArc { x: frame.inset; y: frame.height - frame.inset - frame.r; radiusX: frame.r; radiusY: frame.r }
        PathLine { x: frame.inset; y: frame.inset + frame.r }
        PathArc { x: frame.inset + frame.r; y: frame.inset; radiusX: frame.r; radiusY: frame.r }
    }
}
