import QtQuick

// The soft shadow of a rounded rectangle of the item's size (the shape itself is not drawn): `color` at its
// opacity, blurred by `blur`, moved by `offsetX` and `offsetY`. Place it under the shape, filling the same area.
Canvas {
    id: shadow

    property real radius: 12
    property real blur: 10
    property real offsetX: 0
    property real offsetY: 5
    property color color: Qt.rgba(0, 0, 0, 0.16)

    readonly property real margin: blur * 2 + Math.max(Math.abs(offsetX), Math.abs(offsetY))

    x: -margin
    y: -margin
    width: parent ? parent.width + 2 * margin : 0
    height: parent ? parent.height + 2 * margin : 0

    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const context = getContext("2d")
        context.reset()
        const w = width - 2 * margin
        const h = height - 2 * margin
        if (w <= 0 || h <= 0)
            return
        // The shape is drawn far outside the canvas; only its shadow falls inside.
        const away = 10000
        context.shadowColor = color
        context.shadowBlur = blur
        context.shadowOffsetX = offsetX + away
        context.shadowOffsetY = offsetY
        context.fillStyle = "black"
        context.beginPath()
        context.roundedRect(margin - away, margin, w, h, radius, radius)
        context.fill()
    }
}
