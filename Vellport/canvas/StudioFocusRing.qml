import QtQuick
import Vellport.Canvas

// The one keyboard focus ring of the studio. Two bands follow the outline of the item it is declared in: the accent
// outside, and a white halo between the accent and the item. The accent stands out on the window's backgrounds, light
// and dark, and the halo on what the accent can't (a button filled with the accent, a dark control), so the ring holds
// a 3:1 contrast both against the control and against what lies around it. It lies just outside the item, its corners
// `radius` (the item's own corner radius) grown by the bands; `inside` lays it just inside the item's edge instead, for
// an item whose container clips what lies outside it. Shown while `shown` holds (a control's visualFocus: the focus
// came by the keyboard; a text field's activeFocus); it takes no clicks.
Item {
    id: ring

    property bool shown: false
    property real radius: StudioDesignTokens.radiusSmall
    property bool inside: false

    readonly property real thickness: StudioDesignTokens.focusRingWidth + StudioDesignTokens.focusRingHaloWidth

    anchors.fill: parent
    anchors.margins: inside ? 0 : -thickness
    visible: shown
    // Over the item's own drawing: its background and label.
    z: 100

    Rectangle {
        objectName: "focusRingAccent"
        anchors.fill: parent
        radius: ring.inside ? ring.radius : ring.radius + ring.thickness
        color: "transparent"
        border.width: StudioDesignTokens.focusRingWidth
        border.color: StudioDesignTokens.focusRing
    }
    Rectangle {
        objectName: "focusRingHalo"
        anchors.fill: parent
        anchors.margins: StudioDesignTokens.focusRingWidth
        radius: Math.max(0, ring.inside ? ring.radius - StudioDesignTokens.focusRingWidth
                                        : ring.radius + StudioDesignTokens.focusRingHaloWidth)
        color: "transparent"
        border.width: StudioDesignTokens.focusRingHaloWidth
        border.color: StudioDesignTokens.focusRingHalo
    }
}
