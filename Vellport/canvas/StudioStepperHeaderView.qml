pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas

// The row of step nodes over the studio's center area in the guided mode: one node per working step with its
// status mark, label and tooltip, joined by short lines. A click moves the router to that step. `stepStatus`
// gives a step's status (a WizardStepStatus) for the header's app; with `isStudioUnifiedMode` the header is
// empty and asks for nothing.
Rectangle {
    id: header

    property StudioRouter router
    property bool isStudioUnifiedMode: false
    // The onboarding stage whose node is ringed (0 to 6); -1 for none.
    property int highlightedStage: -1
    property var stepStatus: function (step) { return undefined }
    // Bumped by the holder when the statuses behind `stepStatus` change; a change of step asks again too.
    property int revision: 0

    readonly property int ringedStep: StudioStepperRules.ringedStep(highlightedStage)
    // Short of room the connectors give way first, down to 4 points; only then do the labels shorten, so every
    // node stays in the row.
    readonly property real nodesWidth: {
        let total = 0
        for (let index = 0; index < nodeRepeater.count; ++index) {
            const node = nodeRepeater.itemAt(index)
            if (node)
                total += node.buttonWidth
        }
        return total
    }
    readonly property bool labelsMustShorten: nodesWidth + 6 * 4 + 5 * (4 + 4 + 4) + 6 > nodes.width

    visible: !isStudioUnifiedMode
    implicitHeight: isStudioUnifiedMode ? 0 : nodes.implicitHeight + 16
    color: StudioDesignTokens.surfaceCanvasBackground

    RowLayout {
        id: nodes
        visible: !header.isStudioUnifiedMode
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Repeater {
            id: nodeRepeater
            model: header.isStudioUnifiedMode ? [] : StudioStepperRules.nodes()

            delegate: RowLayout {
                id: node

                required property var modelData
                required property int index
                readonly property bool isCurrent: header.router !== null && header.router.currentStep === modelData.step
                readonly property var status: {
                    header.revision
                    header.router?.currentStep
                    return header.stepStatus(modelData.step)
                }
                readonly property var mark: StudioStepperRules.stepMark(modelData.step, isCurrent, status)
                readonly property real buttonWidth: nodeButton.implicitWidth

                spacing: 4

                AbstractButton {
                    id: nodeButton
                    objectName: "stepNode-" + node.modelData.label
                    // A layout keeps an item that does not fill at its preferred width, however short the row.
                    Layout.fillWidth: header.labelsMustShorten
                    Layout.minimumWidth: 20 + 6 + 16 + 16
                    Layout.maximumWidth: implicitWidth
                    hoverEnabled: true
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: StudioStepperRules.stepTooltip(node.modelData.step, node.status)
                    Accessible.name: node.modelData.label
                    onClicked: {
                        if (header.router)
                            header.router.go(node.modelData.step)
                    }

                    contentItem: RowLayout {
                        spacing: 6
                        Rectangle {
                            implicitWidth: 20
                            implicitHeight: 20
                            radius: 10
                            color: StudioDesignTokens.withOpacity(StudioDesignTokens.colorForRole(node.mark.fillColor), node.mark.fillOpacity)
                            StudioSymbol {
                                anchors.centerIn: parent
                                name: node.mark.symbol
                                size: node.mark.symbolSize + 2
                                color: StudioDesignTokens.colorForRole(node.mark.symbolColor)
                            }
                        }
                        StudioText {
                            Layout.fillWidth: true
                            text: node.modelData.label
                            elide: Text.ElideRight
                            pointSize: 12
                            font.weight: node.isCurrent ? Font.Bold : Font.Medium
                            color: node.isCurrent ? StudioDesignTokens.primary : StudioDesignTokens.secondary
                            maximumLineCount: 1
                        }
                    }
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 4
                    bottomPadding: 4
                    background: Rectangle {
                        radius: 6
                        color: node.isCurrent ? StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.12) : "transparent"
                    }
                    StudioFocusRing {
                        shown: nodeButton.visualFocus
                        radius: 6
                    }

                    // The onboarding ring, which takes no clicks.
                    Rectangle {
                        anchors.fill: parent
                        radius: 7
                        color: "transparent"
                        border.width: 2
                        border.color: node.modelData.step === header.ringedStep ? StudioDesignTokens.accent : "transparent"
                    }
                }

                // The connector after every node but the last.
                Rectangle {
                    visible: node.index < 5
                    Layout.fillWidth: true
                    Layout.preferredWidth: header.labelsMustShorten ? 4 : 20
                    Layout.minimumWidth: 4
                    Layout.maximumWidth: 20
                    Layout.leftMargin: 2
                    Layout.rightMargin: 2
                    implicitHeight: 1
                    color: StudioDesignTokens.secondaryAt(0.25)
                }
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 6
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: StudioDesignTokens.borderRegular
    }
}
