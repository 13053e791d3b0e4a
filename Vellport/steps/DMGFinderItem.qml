import QtQuick
import Vellport.Canvas
import Vellport.Steps

// One icon of the simulated Finder window with its label: centred on `centre`, as wide as the larger of the icon
// and 140 points, the label hanging below by half the icon size and 17 points. Without an image the generic app
// icon (or the picture at `fallbackSource`) stands in its place.
Item {
    id: item

    property point centre
    property real iconSize: 0
    property string label
    property color labelColor: "black"
    property bool strongShadow: false
    property var image
    property real imageSize: iconSize
    property real cornerRadius: 0
    property string fallbackSource

    x: centre.x - width / 2
    y: centre.y - height / 2
    width: Math.max(iconSize, 140)
    height: iconSize

    Item {
        anchors.centerIn: parent
        width: item.imageSize
        height: item.imageSize

        // Room for the shadow around the icon.
        PictureView {
            id: picture
            anchors.fill: parent
            anchors.margins: -8
            padding: 8
            // qmllint disable type
            image: item.image
            // qmllint enable type
            fit: true
            cornerRadius: item.cornerRadius
            shadowColor: Qt.rgba(0, 0, 0, item.strongShadow ? 0.18 : 0.12)
            shadowBlur: item.strongShadow ? 4 : 2
            shadowOffsetY: item.strongShadow ? 2 : 1
        }
        Image {
            id: fallback
            anchors.fill: parent
            visible: !picture.hasImage && status === Image.Ready
            source: picture.hasImage ? "" : item.fallbackSource
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
        }
    }
    StudioGenericAppIcon {
        anchors.centerIn: parent
        width: item.iconSize
        height: item.iconSize
        visible: !picture.hasImage && fallback.status !== Image.Ready
    }

    StudioText {
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height / 2 + item.iconSize * 0.5 + 17 - height / 2
        text: item.label
        pointSize: 12
        color: item.labelColor
        elide: Text.ElideRight
        width: Math.min(implicitWidth, parent.width + 40)
        horizontalAlignment: Text.AlignHCenter
    }
}
