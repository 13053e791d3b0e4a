import QtQuick
import QtQuick.Controls
import Vellport.Canvas

// A single-line text field in the design's hand: the control background in a rounded, bordered box that shows the
// focus ring while it has the keyboard focus; text in `textStyle` (body by default).
TextField {
    id: field

    property string textStyle: "body"

    implicitWidth: 200
    implicitHeight: 26
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    verticalAlignment: TextInput.AlignVCenter
    color: StudioDesignTokens.primary
    placeholderTextColor: StudioDesignTokens.secondaryAt(0.8)
    selectionColor: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.35)
    selectedTextColor: StudioDesignTokens.primary
    font.family: StudioDesignTokens.fontFamily
    font.pixelSize: StudioDesignTokens.sizeOf(textStyle)

    background: Rectangle {
        radius: StudioDesignTokens.radiusSmall
        color: StudioDesignTokens.surfaceField
        border.width: StudioDesignTokens.borderWidth
        border.color: StudioDesignTokens.borderStrong
    }
    StudioFocusRing {
        shown: field.activeFocus
        radius: StudioDesignTokens.radiusSmall
    }
}
