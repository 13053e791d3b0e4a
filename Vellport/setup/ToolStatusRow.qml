pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Setup

// One tool of the settings window's troubleshooting list: its name, whether it answers, and for the GitHub
// command-line tool an install button. Checks once when shown and again whenever the application becomes active.
ColumnLayout {
    id: row

    objectName: "toolStatusRow"
    property string displayName
    property string command
    property var arguments: []
    property bool isPreview: false
    // "spinner", "installed" or "missing".
    readonly property string shownState: status.state

    spacing: 6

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

    RowLayout {
        Layout.fillWidth: true

        StudioText {
            objectName: "toolName"
            text: row.displayName
        }
        Item {
            Layout.fillWidth: true
        }
        StudioSpinner {
            objectName: "toolSpinner"
            visible: status.state === "spinner"
            implicitWidth: 14
            implicitHeight: 14
        }
        RowLayout {
            objectName: "toolInstalled"
            visible: status.state === "installed"
            spacing: 4

            StudioSymbol {
                name: "checkmark.circle"
                size: 11
                color: StudioDesignTokens.secondary
                implicitWidth: 11
                implicitHeight: 11
            }
            StudioText {
                textStyle: "caption"
                color: StudioDesignTokens.secondary
                text: qsTranslate("Vellport", "Installed")
            }
        }
        RowLayout {
            objectName: "toolMissing"
            visible: status.state === "missing"
            spacing: 4

            StudioSymbol {
                name: "exclamationmark.circle"
                size: 11
                color: StudioDesignTokens.orange
                implicitWidth: 11
                implicitHeight: 11
            }
            StudioText {
                textStyle: "caption"
                color: StudioDesignTokens.orange
                text: qsTranslate("Vellport", "Not found")
            }
        }
        StudioButton {
            objectName: "installGitHubCLIButton"
            visible: status.showsInstallButton
            controlSize: "small"
            text: qsTranslate("Vellport", "Install GitHub CLI")
            onClicked: status.installGitHubCLI()
        }
    }

    StudioText {
        objectName: "installError"
        visible: status.installError !== undefined
        Layout.fillWidth: true
        textStyle: "caption"
        color: StudioDesignTokens.secondary
        wrapMode: Text.WordWrap
        text: status.installError !== undefined ? status.installError : ""
    }
}
