pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Vellport.Canvas

// A segmented picker in the studio's look: equal segments in a rounded track, the chosen one raised. A click only
// emits `chosen(index)`: the owner stores the choice and hands back `selectedIndex`. Each segment's object name is
// the picker's followed by "-" and its index, so a test can reach it.
Rectangle {
    id: picker

    property var segments: []
    property int selectedIndex: -1

    signal chosen(int index)

    // Every segment is as wide as the widest label needs (set in the chosen segment's weight), and a wider track
    // is shared out equally.
    readonly property real segmentWidth: {
        const count = Math.max(1, segments.length)
        return Math.max(0, (width - 4 - row.spacing * (count - 1)) / count)
    }
    readonly property real widestLabel: {
        let widest = 0
        for (const label of segments)
            widest = Math.max(widest, labelMetrics.advanceWidth(label))
        return Math.ceil(widest)
    }

    implicitWidth: (widestLabel + 20) * segments.length + row.spacing * Math.max(0, segments.length - 1) + 4
    implicitHeight: 24
    radius: StudioDesignTokens.radiusSmall + 1
    color: StudioDesignTokens.secondaryAt(0.12)

    FontMetrics {
        id: labelMetrics
        font.family: StudioDesignTokens.fontFamily
        font.pixelSize: StudioDesignTokens.bodySize
        font.weight: Font.DemiBold
    }

    Row {
        id: row
        anchors.fill: parent
        anchors.margins: 2
        spacing: 2

        Repeater {
            model: picker.segments

            delegate: AbstractButton {
                id: segment

                required property string modelData
                required property int index
                readonly property bool isSelected: index === picker.selectedIndex

                objectName: picker.objectName + "-" + index
                // Its ring over the segments beside it.
                z: visualFocus ? 1 : 0
                width: picker.segmentWidth
                height: row.height
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                checkable: false
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData
                Accessible.checked: isSelected
                onClicked: picker.chosen(index)

                background: Rectangle {
                    radius: StudioDesignTokens.radiusSmall
                    color: segment.isSelected ? (StudioDesignTokens.isDark ? Qt.rgba(1, 1, 1, 0.2) : "white")
                                              : segment.hovered ? StudioDesignTokens.secondaryAt(0.08) : "transparent"

                    StudioFocusRing {
                        shown: segment.visualFocus
                        radius: parent.radius
                    }

                    StudioShadow {
                        visible: segment.isSelected && !StudioDesignTokens.isDark
                        z: -1
                        radius: StudioDesignTokens.radiusSmall
                        blur: 2
                        offsetY: 1
                        color: Qt.rgba(0, 0, 0, 0.15)
                    }
                }
                contentItem: StudioText {
                    text: segment.modelData
                    textStyle: "body"
                    font.weight: segment.isSelected ? Font.DemiBold : Font.Normal
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
            }
        }
    }
}
