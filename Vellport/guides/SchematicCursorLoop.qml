import QtQuick
import Vellport.Canvas
import Vellport.Guides

// The pointer's loop over a replica: the pointer jumps to `startOffset`, glides to `targetOffset` in 1.1 s,
// clicks and starts again. Its timeline lives in C++; this view draws each change with its animation.
Item {
    id: loop

    property point startOffset
    property point targetOffset
    property bool running: true
    readonly property SchematicCursorTimeline timeline: timelineObject

    enabled: false
    Accessible.ignored: true

    SchematicCursorTimeline {
        id: timelineObject
        startOffset: loop.startOffset
        targetOffset: loop.targetOffset
        running: loop.running
        reduceMotion: StudioDesignTokens.reduceMotion
        onStateChanged: loop.follow()
    }

    function follow() {
        glide.stop()
        if (timelineObject.motion === SchematicCursorTimeline.Glide && !StudioDesignTokens.reduceMotion) {
            glideX.to = timelineObject.cursorOffset.x
            glideY.to = timelineObject.cursorOffset.y
            glide.start()
        } else {
            pointer.x = timelineObject.cursorOffset.x
            pointer.y = timelineObject.cursorOffset.y
        }
    }

    ParallelAnimation {
        id: glide
        NumberAnimation {
            id: glideX
            target: pointer
            property: "x"
            duration: 1100
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            id: glideY
            target: pointer
            property: "y"
            duration: 1100
            easing.type: Easing.InOutQuad
        }
    }

    MacOSCursorView {
        id: pointer
        objectName: "schematicCursor"
        isClicking: timelineObject.isClicking
    }
}
