import QtQuick
import QtQuick.Controls
import Vellport.Canvas
import Vellport.Steps

// A text field with a rounded border in the studio's colours, light or dark.
TextField {
    id: field

    color: StudioDesignTokens.primary
    placeholderTextColor: StudioDesignTokens.secondaryAt(0.85)
    selectionColor: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.35)
    selectedTextColor: StudioDesignTokens.primary
    selectByMouse: true
    leftPadding: 7
    rightPadding: 7
    topPadding: 4
    bottomPadding: 4

    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 24
        radius: 5
        color: StudioDesignTokens.surfaceCard
        border.width: 1
        border.color: StudioDesignTokens.borderRegular
    }
    StudioFocusRing {
        shown: field.activeFocus
        radius: 5
    }
}
