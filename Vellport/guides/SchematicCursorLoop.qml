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
    readonly property SchematicCursorTimeline timeline: timeline

    enabled: false
    Accessible.ignored: true

    SchematicCursorTimeline {
        id: timeline
        startOffset: loop.startOffset
        targetOffset: loop.targetOffset
        running: loop.running
        reduceMotion: StudioDesignTokens.reduceMotion
        onStateChanged: loop.follow()
    }

    function follow() {
        glide.stop()
        if (timeline.motion === SchematicCursorTimeline.Glide && !StudioDesignTokens.reduceMotion) {
            glideX.to = timeline.cursorOffset.x
            glideY.to = timeline.cursorOffset.y
            glide.start()
        } else {
            pointer.x = timeline.cursorOffset.x
            pointer.y = timeline.cursorOffset.y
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
        isClicking: timeline.isClicking
    }
}
