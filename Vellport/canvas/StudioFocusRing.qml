import QtQuick
import Vellport.Canvas

// The keyboard focus ring of a control whose own drawing has no frame that can show it (a plain or borderless
// button, a toolbar control, a stepper): an outline in the focus ring colour over the item it fills, shown while
// `shown` holds (bind it to the control's visualFocus: the focus came by the keyboard). It takes no clicks.
Rectangle {
    property bool shown: false

    visible: shown
    color: "transparent"
    radius: StudioDesignTokens.radiusSmall
    border.width: 2
    border.color: StudioDesignTokens.focusRing
}
