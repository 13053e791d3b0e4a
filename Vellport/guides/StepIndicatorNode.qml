import QtQuick
import QtQuick.Controls
import Vellport.Canvas
import Vellport.Guides

// One node of the Developer ID guide's step row: a green checkmark for a completed step, the number on an
// accent circle for the current one (highlighted), the number on a faint circle for an upcoming one, then the
// step's name. A click jumps to its step.
AbstractButton {
    id: node

    property int step: 1
    property int currentStep: 1
    property int animationDuration: 0

    readonly property string nodeState: XcodeGuideRules.nodeState(step, currentStep)
    readonly property bool isCurrent: nodeState === "current"
    readonly property bool isCompleted: nodeState === "completed"

    objectName: "stepNode" + step
    focusPolicy: Qt.NoFocus
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4

    Accessible.role: Accessible.Button
    Accessible.name: XcodeGuideRules.nodeAccessibilityLabel(step)
    Accessible.description: XcodeGuideRules.nodeAccessibilityValue(step, currentStep)

    contentItem: Row {
        spacing: 6

        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            Accessible.ignored: true

            StudioSymbol {
                anchors.centerIn: parent
                visible: node.isCompleted
                name: "checkmark"
                size: 9
                color: StudioDesignTokens.green
            }
            Rectangle {
                anchors.fill: parent
                visible: !node.isCompleted
                radius: 8
                color: node.isCurrent ? StudioDesignTokens.accent : StudioDesignTokens.secondaryAt(0.2)
                Behavior on color {
                    ColorAnimation {
                        duration: node.animationDuration
                    }
                }
                StudioText {
                    anchors.centerIn: parent
                    text: Number(node.step).toLocaleString(Qt.locale(), "f", 0)
                    pointSize: 10
                    font.weight: Font.Bold
                    color: node.isCurrent ? "white" : StudioDesignTokens.secondary
                }
            }
        }
        StudioText {
            anchors.verticalCenter: parent.verticalCenter
            text: XcodeGuideRules.nodeName(node.step)
            textStyle: "caption2"
            font.weight: node.isCurrent ? Font.Bold : Font.Medium
            color: node.isCurrent ? StudioDesignTokens.primary : StudioDesignTokens.secondary
            Accessible.ignored: true
        }
    }

    background: Rectangle {
        radius: 6
        color: node.isCurrent ? StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.12) : "transparent"
        border.width: node.isCurrent ? 1 : 0
        border.color: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.3)
        Behavior on color {
            ColorAnimation {
                duration: node.animationDuration
            }
        }
    }
}
