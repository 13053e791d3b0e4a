pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas

// A segmented picker in the studio's look: equal segments in a rounded track, the chosen one raised. A click only
// emits `chosen(index)`: the owner stores the choice and hands back `selectedIndex`. Each segment's object name is
// the picker's followed by "-" and its index, so a test can reach it.
Rectangle {
    id: picker

    property var segments: []
    property int selectedIndex: -1

    signal chosen(int index)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: 24
    radius: StudioDesignTokens.radiusSmall + 1
    color: StudioDesignTokens.secondaryAt(0.12)

    RowLayout {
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
                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitWidth: implicitContentWidth + 20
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
                    border.width: segment.visualFocus ? 2 : 0
                    border.color: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.6)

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
