import QtQuick
import Vellport.Canvas
import Vellport.Guides

// The drawn mouse pointer: its tip is the item's top-left corner. While `isClicking` the arrow shrinks to 0.88
// about its tip and an accent ring grows out of the tip; both spring in and ease out.
Item {
    id: cursor

    property bool isClicking: false

    readonly property int pressDuration: StudioDesignTokens.duration(200)
    readonly property int releaseDuration: StudioDesignTokens.duration(250)

    width: 14
    height: 18
    enabled: false
    Accessible.ignored: true

    Rectangle {
        id: ring
        objectName: "cursorClickRing"
        x: -11
        y: -11
        width: 22
        height: 22
        radius: 11
        color: "transparent"
        border.width: 2
        border.color: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.8)
        opacity: cursor.isClicking ? 1 : 0
        scale: cursor.isClicking ? 1.4 : 0.00001
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation {
                duration: cursor.isClicking ? cursor.pressDuration : cursor.releaseDuration
                easing.type: cursor.isClicking ? Easing.OutBack : Easing.OutQuad
            }
        }
        Behavior on scale {
            NumberAnimation {
                duration: cursor.isClicking ? cursor.pressDuration : cursor.releaseDuration
                easing.type: cursor.isClicking ? Easing.OutBack : Easing.OutQuad
            }
        }
    }

    Item {
        objectName: "cursorArrow"
        width: 14
        height: 18
        transformOrigin: Item.TopLeft
        scale: cursor.isClicking ? 0.88 : 1

        Behavior on scale {
            NumberAnimation {
                duration: cursor.isClicking ? cursor.pressDuration : cursor.releaseDuration
                easing.type: cursor.isClicking ? Easing.OutBack : Easing.OutQuad
            }
        }

        CursorArrowShape {
            id: arrow
            x: -margin
            y: -margin
            width: implicitWidth
            height: implicitHeight
        }
    }
}
