import QtQuick
import QtQuick.Controls
import Vellport.Canvas

// A toggle in the studio's look: a small rounded box, filled with the accent and ticked while on, before its
// label. Switching it emits `toggled`; owners that keep the value elsewhere bind `checked` back.
CheckBox {
    id: toggle

    // The label's text style.
    property string textStyle: "body"

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 0
    spacing: 7

    indicator: Rectangle {
        x: toggle.leftPadding
        y: (toggle.height - height) / 2
        implicitWidth: 14
        implicitHeight: 14
        radius: 4
        color: toggle.checked ? (toggle.enabled ? StudioDesignTokens.accent : StudioDesignTokens.secondaryAt(0.35))
                              : StudioDesignTokens.surfaceCard
        border.width: toggle.checked ? 0 : 1
        border.color: StudioDesignTokens.secondaryAt(toggle.enabled ? 0.5 : 0.25)

        StudioFocusRing {
            shown: toggle.visualFocus
            radius: parent.radius
        }

        StudioSymbol {
            anchors.centerIn: parent
            visible: toggle.checked
            name: "checkmark"
            size: 10
            color: "white"
        }
    }

    contentItem: StudioText {
        leftPadding: toggle.indicator.width + toggle.spacing
        text: toggle.text
        textStyle: toggle.textStyle
        color: toggle.enabled ? StudioDesignTokens.primary : StudioDesignTokens.secondaryAt(0.8)
        verticalAlignment: Text.AlignVCenter
    }
}
