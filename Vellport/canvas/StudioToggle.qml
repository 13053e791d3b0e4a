import QtQuick
import QtQuick.Controls
import Vellport.Canvas

// An on/off switch in the design's hand: a capsule filled with the accent while on, its label in the body style
// before it. `caption` puts a secondary line under the label.
Switch {
    id: toggle

    property string caption

    hoverEnabled: true
    spacing: 10
    padding: 0
    font.family: StudioDesignTokens.fontFamily
    font.pixelSize: StudioDesignTokens.bodySize

    indicator: Rectangle {
        x: toggle.width - width
        y: (toggle.height - height) / 2
        implicitWidth: 32
        implicitHeight: 18
        radius: height / 2
        color: toggle.checked ? (toggle.enabled ? StudioDesignTokens.accent : StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.4))
                              : StudioDesignTokens.secondaryAt(toggle.enabled ? 0.3 : 0.15)

        StudioFocusRing {
            shown: toggle.visualFocus
            radius: parent.radius
        }

        Rectangle {
            x: toggle.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: parent.height - 4
            height: width
            radius: width / 2
            color: toggle.enabled ? "white" : Qt.rgba(1, 1, 1, 0.7)

            Behavior on x {
                NumberAnimation {
                    duration: StudioDesignTokens.duration(120)
                }
            }
        }
    }

    contentItem: ToggleLabel {
        toggle: toggle
        captionText: toggle.caption
    }

    // The label with its caption under it, beside the switch at the trailing edge.
    component ToggleLabel: Item {
        id: labels

        required property Switch toggle
        property string captionText
        readonly property real textWidth: Math.max(0, width - toggle.indicator.width - toggle.spacing)

        implicitWidth: Math.max(label.implicitWidth, caption.visible ? caption.implicitWidth : 0)
                       + toggle.indicator.width + toggle.spacing
        implicitHeight: Math.max(toggle.indicator.implicitHeight,
                                 label.implicitHeight + (caption.visible ? caption.implicitHeight + 2 : 0))

        StudioText {
            id: label
            width: labels.textWidth
            anchors.verticalCenter: caption.visible ? undefined : parent.verticalCenter
            text: labels.toggle.text
            color: labels.toggle.enabled ? StudioDesignTokens.primary : StudioDesignTokens.secondary
            wrapMode: Text.WordWrap
        }
        StudioText {
            id: caption
            y: label.height + 2
            width: labels.textWidth
            visible: labels.captionText.length > 0
            text: labels.captionText
            textStyle: "caption"
            color: StudioDesignTokens.secondary
            wrapMode: Text.WordWrap
        }
    }
}
