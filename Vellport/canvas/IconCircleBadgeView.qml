import QtQuick
import Vellport.Canvas

// An icon on a circle with a free fill and outline. The icon is the badge's child, centred in a frame of the
// badge's size; `icon` "warning" or "hammer" gives one of the two ready-made icons instead.
Item {
    id: badge

    default property alias content: frame.data
    property real size: 32
    property color fill: StudioDesignTokens.withOpacity(StudioDesignTokens.orange, 0.12)
    property color outlineColor: StudioDesignTokens.withOpacity(StudioDesignTokens.orange, 0.25)
    property string icon

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: badge.fill
        border.width: 1
        border.color: badge.outlineColor
    }

    Item {
        id: frame
        anchors.fill: parent

        // The warning icon: an orange triangle; the hammer: the hammer in the accent colour (size 15).
        StudioSymbol {
            anchors.centerIn: parent
            visible: badge.icon === "warning" || badge.icon === "hammer"
            name: badge.icon === "warning" ? "exclamationmark.triangle.fill" : "hammer.fill"
            size: 15
            color: badge.icon === "warning" ? StudioDesignTokens.orange : StudioDesignTokens.accent
        }
    }
}
