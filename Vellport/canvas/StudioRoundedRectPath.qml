import QtQuick
import QtQuick.Shapes

// The outline of a rounded rectangle of `width` × `height` with corners of `radius`, `inset` inside its edges (half
// a stroke's width keeps the stroke within them), as a path of a Shape; fill and stroke it as any ShapePath.
ShapePath {
    id: path

    property real width
    property real height
    property real radius
    property real inset: 0

    readonly property real r: Math.max(0, Math.min(radius - inset, width / 2 - inset, height / 2 - inset))

    startX: path.inset + path.r
    startY: path.inset

    PathLine { x: path.width - path.inset - path.r; y: path.inset }
    PathArc { x: path.width - path.inset; y: path.inset + path.r; radiusX: path.r; radiusY: path.r }
    PathLine { x: path.width - path.inset; y: path.height - path.inset - path.r }
    PathArc { x: path.width - path.inset - path.r; y: path.height - path.inset; radiusX: path.r; radiusY: path.r }
    PathLine { x: path.inset + path.r; y: path.height - path.inset }
    PathArc { x: path.inset; y: path.height - path.inset - path.r; radiusX: path.r; radiusY: path.r }
    PathLine { x: path.inset; y: path.inset + path.r }
    PathArc { x: path.inset + path.r; y: path.inset; radiusX: path.r; radiusY: path.r }
}
