import QtQuick
import Vellport.Canvas

// The soft shadow of a rounded rectangle of the item's size (the shape itself is not drawn): `color` at its
// opacity, blurred by `blur`, moved by `offsetX` and `offsetY`. Place it under the shape, filling the same area.
// The picture is blurred once for each shape and kept (StudioShadowPainter).
StudioShadowPainter {
    margin: blur * 2 + Math.max(Math.abs(offsetX), Math.abs(offsetY))
    x: -margin
    y: -margin
    width: parent ? parent.width + 2 * margin : 0
    height: parent ? parent.height + 2 * margin : 0
}
