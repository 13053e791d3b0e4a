import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas

// The strip along the bottom of the main window: the selected app's status line on the left; on the right the
// console button and either Stop Build (while any release runs) or Test DMG and Ship Release (with a selected
// app). It keeps no state; its outputs are the signals, and Stop Build cancels the pipeline directly. The
// keyboard shortcuts printed on its buttons belong to the application's menu commands.
Rectangle {
    id: bar

    property PipelineManager pipelineManager
    property ProfileStore profileStore
    // The selected app; empty for none.
    property string profileID
    property string targetVersion
    // {color, text, help, websiteFolderLost}: the selected app's readiness.
    property var readiness: ({ color: "gray", text: "Idle", help: "", websiteFolderLost: false })
    // Whether the selected app's project is found (a missing one is what the line says).
    property bool projectFound: true
    property bool isConsoleExpanded: false

    readonly property StudioCommandBarModel model: commandBar

    signal toggleConsole
    signal testDMG
    signal shipRelease

    implicitHeight: row.implicitHeight + 24
    color: StudioDesignTokens.surfaceCard

    StudioCommandBarModel {
        id: commandBar
        pipelineManager: bar.pipelineManager
        profileStore: bar.profileStore
        profileID: bar.profileID
        targetVersion: bar.targetVersion
        readinessColor: bar.readiness.color ?? ""
        readinessText: bar.readiness.text ?? ""
        readinessHelp: bar.readiness.help ?? ""
        readinessWebsiteFolderLost: bar.readiness.websiteFolderLost ?? false
        projectFound: bar.projectFound
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 16

        // The status line: its text at its own width, down to what the row leaves it.
        Item {
            id: statusArea

            readonly property color lineColor: StudioDesignTokens.colorForRole(commandBar.statusColor)
            readonly property real besideText: (busy.visible ? busy.width + statusRow.spacing : 0)
                                               + (dot.visible ? dot.width + statusRow.spacing : 0)
                                               + (statusSymbol.visible ? statusSymbol.width + statusRow.spacing : 0)
                                               + (revealButton.visible ? revealButton.width + statusRow.spacing : 0)

            Layout.fillWidth: true
            Layout.minimumWidth: 0
            implicitWidth: statusRow.implicitWidth
            implicitHeight: statusRow.implicitHeight

            Row {
                id: statusRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                StudioSpinner {
                    id: busy
                    anchors.verticalCenter: parent.verticalCenter
                    visible: commandBar.statusKind === "building"
                    running: visible
                    width: 12
                    height: 12
                }
                Rectangle {
                    id: dot
                    anchors.verticalCenter: parent.verticalCenter
                    visible: commandBar.statusKind === "readiness"
                    width: 8
                    height: 8
                    radius: 4
                    color: statusArea.lineColor
                    Accessible.ignored: true
                }
                StudioSymbol {
                    id: statusSymbol
                    anchors.verticalCenter: parent.verticalCenter
                    visible: commandBar.statusSymbol.length > 0
                    name: commandBar.statusSymbol
                    size: StudioDesignTokens.subheadlineSize + 1
                    color: statusArea.lineColor
                }
                StudioText {
                    id: statusLabel
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, Math.min(implicitWidth, statusArea.width - statusArea.besideText))
                    text: commandBar.statusText
                    textStyle: "subheadline"
                    elide: Text.ElideRight
                    font.weight: commandBar.statusKind === "completedRelease" ? Font.Bold : Font.Medium
                    color: commandBar.statusKind === "noApp" ? StudioDesignTokens.secondary
                           : commandBar.statusKind === "building" || commandBar.statusKind === "readiness"
                             ? StudioDesignTokens.primary : statusArea.lineColor

                    HoverHandler {
                        id: statusHover
                    }
                    ToolTip.visible: statusHover.hovered && commandBar.statusHelp.length > 0
                    ToolTip.delay: 600
                    ToolTip.text: commandBar.statusHelp
                }
                StudioButton {
                    id: revealButton
                    anchors.verticalCenter: parent.verticalCenter
                    visible: commandBar.canRevealRelease && commandBar.statusKind === "completedRelease"
                    controlSize: "small"
                    tint: StudioDesignTokens.primary
                    text: qsTranslate("Vellport", "Reveal in Finder")
                    onClicked: commandBar.revealRelease()
                }
            }
        }

        StudioButton {
            tint: StudioDesignTokens.primary
            symbol: "terminal.fill"
            textStyle: "subheadline"
            fontWeight: Font.DemiBold
            text: StudioRules.shortcutText(qsTranslate("Vellport", "Logs (⌘T)"))
            Accessible.name: commandBar.consoleAccessibilityLabel(bar.isConsoleExpanded)
            onClicked: bar.toggleConsole()
        }

        StudioButton {
            visible: commandBar.isRunning
            buttonStyle: "prominent"
            tint: StudioDesignTokens.red
            symbol: "stop.fill"
            textStyle: "headline"
            fontWeight: Font.DemiBold
            text: StudioRules.shortcutText(qsTranslate("Vellport", "Stop Build (⌘.)"))
            Accessible.name: qsTranslate("Vellport", "Cancel active build pipeline")
            onClicked: commandBar.stop()
        }
        StudioButton {
            visible: !commandBar.isRunning && commandBar.hasProfile
            tint: StudioDesignTokens.primary
            symbol: "shippingbox"
            textStyle: "headline"
            fontWeight: Font.DemiBold
            text: qsTranslate("Vellport", "Test DMG")
            help: qsTranslate("Vellport", "Builds local installer DMG without notarization or web push")
            Accessible.name: qsTranslate("Vellport", "Test DMG — build local installer without notarization")
            onClicked: bar.testDMG()
        }
        StudioButton {
            visible: !commandBar.isRunning && commandBar.hasProfile
            buttonStyle: "prominent"
            tint: StudioDesignTokens.accent
            symbol: "paperplane.fill"
            symbolSpacing: 7
            textStyle: "headline"
            fontWeight: Font.Bold
            text: StudioRules.shortcutText(qsTranslate("Vellport", "Ship Release (⌘R)"))
            Accessible.name: commandBar.shipAccessibilityLabel
            onClicked: bar.shipRelease()
        }
    }
}
