import QtQuick
import Vellport.Guides

// The drawn pointer over a replica: fills the replica's container, finds the marked `target` in it and plays the
// pointer's loop from `approachOffset` away onto it (its centre, or `targetInset` from its top-left corner).
// Nothing is drawn without a target; it never takes a click and is hidden from accessibility.
Item {
    id: overlay

    property Item target: null
    property var targetInset: undefined
    property size approachOffset: Qt.size(0, 0)
    readonly property SchematicCursorPlacement placement: placementObject

    anchors.fill: parent
    enabled: false
    Accessible.ignored: true

    SchematicCursorPlacement {
        id: placementObject
        overlay: overlay
        target: overlay.target
        targetInset: overlay.targetInset
        approachOffset: overlay.approachOffset
    }

    SchematicCursorLoop {
        anchors.fill: parent
        visible: placementObject.hasTarget
        running: placementObject.hasTarget
        startOffset: placementObject.startOffset
        targetOffset: placementObject.targetOffset
    }
}
