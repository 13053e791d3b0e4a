pragma ComponentBehavior: Bound

import QtQuick
import Vellport.Canvas
import Vellport.Setup

// One tool of the settings window's troubleshooting list: its name, whether it answers, and for the GitHub
// command-line tool an install button. Checks once when shown and again whenever the application becomes active.
Item {
    id: row

    objectName: "toolStatusRow"
    property string displayName
    property string command
    property var arguments: []
    property bool isPreview: false
    // "spinner", "installed" or "missing".
    readonly property string shownState: status.state

    // Anchors and positioners rather than layouts: a layout in a hidden settings tab misplaces a status that
    // arrives while the tab is hidden.
    implicitWidth: toolName.implicitWidth + 12 + statusMarks.implicitWidth
    implicitHeight: lines.implicitHeight

    ToolStatusViewModel {
        id: status
        command: row.command
        arguments: row.arguments
        isPreview: row.isPreview
    }

    // The inputs arrive one by one after creation: check once the command is known. The model checks again
    // whenever the application becomes active.
    onCommandChanged: checkSoon.restart()
    Component.onCompleted: checkSoon.restart()
    Component.onDestruction: status.cancelCheck()

    Timer {
        id: checkSoon
        interval: 0
        onTriggered: status.check()
    }

    Column {
        id: lines
        width: row.width
        spacing: 6

        // The name at the leading edge and the status at the trailing one; a long name gives way.
        Item {
            objectName: "toolLine"
            width: lines.width
            implicitHeight: Math.max(toolName.implicitHeight, statusMarks.implicitHeight)
            height: implicitHeight

            StudioText {
                id: toolName
                objectName: "toolName"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(0, parent.width - statusMarks.width - 12))
                elide: Text.ElideRight
                text: row.displayName
            }
            Row {
                id: statusMarks
                objectName: "toolStatus"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                StudioSpinner {
                    objectName: "toolSpinner"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: status.state === "spinner"
                    width: 14
                    height: 14
                }
                Row {
                    objectName: "toolInstalled"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: status.state === "installed"
                    spacing: 4

                    StudioSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "checkmark.circle"
                        size: 11
                        color: StudioDesignTokens.secondary
                        width: 11
                        height: 11
                    }
                    StudioText {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: "caption"
                        color: StudioDesignTokens.secondary
                        text: qsTranslate("Vellport", "Installed")
                    }
                }
                Row {
                    objectName: "toolMissing"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: status.state === "missing"
                    spacing: 4

                    StudioSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "exclamationmark.circle"
                        size: 11
                        color: StudioDesignTokens.orange
                        width: 11
                        height: 11
                    }
                    StudioText {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: "caption"
                        color: StudioDesignTokens.orange
                        text: qsTranslate("Vellport", "Not found")
                    }
                }
                StudioButton {
                    objectName: "installGitHubCLIButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: status.showsInstallButton
                    text: qsTranslate("Vellport", "Install GitHub CLI")
                    onClicked: status.installGitHubCLI()
                }
            }
        }

        StudioText {
            objectName: "installError"
            visible: status.installError !== undefined
            width: lines.width
            textStyle: "caption"
            color: StudioDesignTokens.secondary
            wrapMode: Text.WordWrap
            text: status.installError !== undefined ? status.installError : ""
        }
    }
}
