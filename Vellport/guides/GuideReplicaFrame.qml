import QtQuick
import Vellport.Canvas
import Vellport.Guides

// The frame of a replica drawn at a fixed design size: the largest rectangle of the design's proportions that
// fits the space offered (centred in it), the drawing scaled uniformly about its top-left corner to fill it, on
// `background`, with corners rounded by `cornerRadius` against `surroundings`.
Item {
    id: frame

    default property alias drawing: canvas.data
    property real designWidth: 100
    property real designHeight: 100
    property color background: "white"
    property real cornerRadius: 10
    property color surroundings: StudioDesignTokens.palette.window
    readonly property real scaleFactor: Math.max(0, Math.min(width / designWidth, height / designHeight))

    Item {
        id: fitted
        objectName: "replicaFitted"
        anchors.centerIn: parent
        width: frame.designWidth * frame.scaleFactor
        height: frame.designHeight * frame.scaleFactor
        clip: true

        Rectangle {
            anchors.fill: parent
            color: frame.background
        }
        Item {
            id: canvas
            objectName: "replicaCanvas"
            width: frame.designWidth
            height: frame.designHeight
            // Drawn at its design size and then scaled down as one picture: scaled one by one, thin borders
            // fall between pixels and lose whole sides.
            layer.enabled: true
            layer.smooth: true
            layer.mipmap: true
            transform: Scale {
                xScale: frame.scaleFactor
                yScale: frame.scaleFactor
            }
        }
        RoundedCornerMask {
            anchors.fill: parent
            radius: frame.cornerRadius
            color: frame.surroundings
        }
    }
}
