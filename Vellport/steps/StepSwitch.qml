import QtQuick
import QtQuick.Controls
import Vellport.Canvas
import Vellport.Steps

// A switch drawn as a small capsule with a round knob, accent-coloured while on; it has no visible label (name it
// for assistive technologies with Accessible.name).
Switch {
    id: toggle

    padding: 0
    spacing: 0
    text: ""
    implicitWidth: indicator.implicitWidth
    implicitHeight: indicator.implicitHeight
    contentItem: Item {}

    indicator: Rectangle {
        implicitWidth: 32
        implicitHeight: 18
        x: toggle.leftPadding
        y: (toggle.height - height) / 2
        radius: height / 2
        color: toggle.checked ? StudioDesignTokens.accent : StudioDesignTokens.secondaryAt(0.3)
        opacity: toggle.enabled ? 1 : 0.5

        Rectangle {
            width: 14
            height: 14
            y: 2
            x: toggle.checked ? parent.width - width - 2 : 2
            radius: 7
            color: "white"
            border.width: 0.5
            border.color: Qt.rgba(0, 0, 0, 0.15)
            Behavior on x {
                NumberAnimation {
                    duration: StudioDesignTokens.duration(120)
                }
            }
        }
        StudioFocusRing {
            shown: toggle.visualFocus
            radius: parent.radius
        }
    }
}
