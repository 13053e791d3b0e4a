import QtQuick
import QtQuick.Controls
import Vellport.Canvas

// A scroll bar for a view that decides itself when its bar shows (its `policy`): the desktop style's thin thumb,
// shown while the policy says so and while the view scrolls. After scrolling it fades out (at once when motion is
// reduced); when the policy stops showing it, it goes at once, so a view whose layout briefly reads as taller than
// its room while it opens draws no thumb for a moment afterwards.
ScrollBar {
    id: bar

    padding: 2
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height

    contentItem: Rectangle {
        implicitWidth: bar.interactive ? 6 : 2
        implicitHeight: bar.interactive ? 6 : 2
        radius: width / 2
        color: bar.pressed ? bar.palette.dark : bar.palette.mid
        opacity: 0

        states: [
            State {
                name: "shown"
                when: bar.policy === ScrollBar.AlwaysOn
                PropertyChanges {
                    bar.contentItem.opacity: 0.75
                }
            },
            State {
                name: "scrolling"
                when: bar.active && bar.size < 1.0
                PropertyChanges {
                    bar.contentItem.opacity: 0.75
                }
            }
        ]
        transitions: Transition {
            from: "scrolling"
            to: ""
            enabled: !StudioDesignTokens.reduceMotion
            SequentialAnimation {
                PauseAnimation {
                    duration: 450
                }
                NumberAnimation {
                    target: bar.contentItem
                    property: "opacity"
                    duration: 200
                    to: 0
                }
            }
        }
    }
}
