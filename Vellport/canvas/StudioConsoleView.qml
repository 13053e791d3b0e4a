import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas

// The release-log console: the pipeline's log, one coloured line per entry on black, following the newest line;
// a header to copy the whole release output, clear the log and (embedded under the command bar, not in the
// "Release Logs" window) open the log window. It lists the pipeline's entries (at most its newest 2,000) lazily.
// Not a bound-component file: Qt 6.4's Loader cannot create an inline component of one (the selectable line below).
Item {
    id: console

    property PipelineManager pipelineManager
    // True in the "Release Logs" window.
    property bool isDetached: false

    readonly property StudioConsoleViewModel viewModel: copyState
    readonly property ListView logList: logList

    // Opens (or brings forward) the single "Release Logs" window.
    signal openLogWindow

    implicitWidth: 600
    implicitHeight: 220

    StudioConsoleViewModel {
        id: copyState
    }

    Timer {
        id: followLater
        interval: 0
        onTriggered: logList.followNewest()
    }

    StudioConsoleLogModel {
        id: lines
        pipelineManager: console.pipelineManager
        // Follows the newest line on every batch, also once the list is full and its count no longer changes;
        // not when the console is first shown.
        onLinesAppended: {
            // After the rows of the batch are laid out.
            if (logList.isShown)
                followLater.restart()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 12
            color: StudioDesignTokens.surfaceCard

            RowLayout {
                id: header
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                anchors.topMargin: 6
                anchors.bottomMargin: 6
                // The platform's default spacing.
                spacing: 8

                StudioText {
                    text: qsTranslate("Vellport", "Process Telemetry & Build Console")
                    textStyle: "caption"
                    font.weight: Font.Bold
                    color: StudioDesignTokens.secondary
                }
                Item {
                    Layout.fillWidth: true
                }
                StudioText {
                    visible: copyState.copyStatus.length > 0
                    text: copyState.copyStatus
                    textStyle: "caption"
                    color: StudioDesignTokens.secondary
                    Accessible.name: copyState.copyStatus
                }
                StudioButton {
                    objectName: "openLogWindowButton"
                    visible: !console.isDetached
                    buttonStyle: "borderless"
                    tint: StudioDesignTokens.primary
                    controlSize: "small"
                    symbol: "arrow.up.right.square"
                    text: qsTranslate("Vellport", "Open Log Window")
                    help: qsTranslate("Vellport", "Open live release logs in a separate, resizable window.")
                    onClicked: console.openLogWindow()
                }
                StudioButton {
                    objectName: "copyOutputButton"
                    buttonStyle: "borderless"
                    controlSize: "small"
                    // Room on both sides, so the lone icon stands apart and does not read as the icon of "Clear".
                    leftPadding: 6
                    rightPadding: 6
                    enabled: !copyState.isCopying
                    tint: copyState.didCopy ? StudioDesignTokens.green : StudioDesignTokens.primary
                    symbol: copyState.didCopy ? "checkmark" : "doc.on.doc"
                    help: qsTranslate("Vellport", "Copy the complete release output, including logs no longer visible here.")
                    Accessible.name: copyState.didCopy ? qsTranslate("Vellport", "Output copied")
                                                       : qsTranslate("Vellport", "Copy all release output")
                    onClicked: copyState.copy(console.pipelineManager)
                }
                StudioButton {
                    objectName: "clearLogButton"
                    buttonStyle: "borderless"
                    controlSize: "small"
                    tint: StudioDesignTokens.primary
                    text: qsTranslate("Vellport", "Clear")
                    onClicked: {
                        if (console.pipelineManager)
                            console.pipelineManager.clearLogs()
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: StudioDesignTokens.consoleBackground

            StudioText {
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: 24
                visible: lines.count === 0
                text: qsTranslate("Vellport", "Process logs will appear here during release execution.")
                textStyle: "caption"
                font.family: StudioDesignTokens.monospaceFamily
                color: StudioDesignTokens.consolePlaceholder
            }

            ListView {
                id: logList

                property bool isShown: false

                objectName: "logList"
                // Puts the last line at the bottom edge, at once. A row reused for a new line takes its text only
                // as it is placed, so a line that wraps grows after it was measured: placed again, it stands wholly
                // at the bottom.
                function followNewest() {
                    if (count > 0) {
                        positionViewAtEnd()
                        positionViewAtEnd()
                    }
                }

                anchors.fill: parent
                anchors.margins: 12
                clip: true
                spacing: 3
                model: lines
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AsNeeded
                }

                Component.onCompleted: isShown = true

                // A plain text per line; the line under the pointer (or holding a selection) becomes selectable
                // text, so only one editor exists at a time.
                delegate: Item {
                    id: row

                    required property string line
                    required property string lineColor
                    readonly property color textColor: lineColor === "plain" ? StudioDesignTokens.consoleText
                                                                             : StudioDesignTokens.colorForRole(lineColor)

                    width: ListView.view.width - 14
                    implicitHeight: plain.implicitHeight

                    Text {
                        id: plain
                        width: parent.width
                        visible: !editor.active
                        text: row.line
                        color: row.textColor
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        textFormat: Text.PlainText
                        font.family: StudioDesignTokens.monospaceFamily
                        font.pixelSize: 11
                    }
                    HoverHandler {
                        id: hover
                    }
                    Loader {
                        id: editor

                        property bool holdsSelection: false

                        width: parent.width
                        active: hover.hovered || holdsSelection
                        // The component reaches its row by id, which the linter cannot follow outside a bound file.
                        // qmllint disable unqualified
                        sourceComponent: TextEdit {
                            text: row.line
                            color: row.textColor
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                            textFormat: TextEdit.PlainText
                            font.family: StudioDesignTokens.monospaceFamily
                            font.pixelSize: 11
                            selectionColor: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.5)
                            onSelectedTextChanged: editor.holdsSelection = selectedText.length > 0
                        }
                        // qmllint enable unqualified
                    }
                }
            }
        }
    }
}
