pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Preflight

// The box that says which app source the release builds: the source picker, one sentence about the choice, the
// uncommitted changes behind a disclosure (at most 100 paths laid out) and that nothing is switched or pushed.
// Only the disclosure is its own; a new choice goes straight to `selectionChange`.
Rectangle {
    id: summary

    // The app repository's status (undefined when no git branch was found), its branches and the chosen source.
    property var source
    property var branches: []
    property var selection: ({ kind: "workingCopy" })
    // Whether the review has read the source yet, and whether it still runs.
    property bool isSourceRead: true
    property bool isChecking: false
    // Where the review found the app's project gone; empty when it is there.
    property string missingProject
    // Why the review could not read the source; empty when it did or still reads it.
    property string sourceFailure
    property bool showingChanges: false

    signal selectionChange(var selection)

    readonly property bool hasSource: source !== undefined && source !== null
    readonly property var rules: PreFlightRules.sourceSummary(source, selection ?? ({}), isSourceRead, isChecking,
                                                              missingProject, sourceFailure)

    implicitHeight: column.implicitHeight + 28
    implicitWidth: column.implicitWidth + 28
    radius: 10
    color: StudioDesignTokens.withOpacity(StudioDesignTokens.colorForRole(rules.tint ?? "accent"), 0.06)

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 14
        spacing: 10

        RowLayout {
            spacing: 6
            StudioSymbol {
                name: "hammer"
                size: 13
                color: StudioDesignTokens.primary
            }
            StudioText {
                text: qsTranslate("Vellport", "App source for this build")
                textStyle: "subheadline"
                font.weight: Font.Bold
            }
        }
        StudioText {
            objectName: "noBranchText"
            Layout.fillWidth: true
            visible: !summary.hasSource
            text: summary.rules.absentText ?? ""
            textStyle: "caption"
            color: StudioDesignTokens.colorForRole(summary.rules.absentColor ?? "secondary")
            wrapMode: Text.WordWrap
        }
        // The source picker of the build step; its answers reach the sheet unchanged.
        StudioViewLoader {
            id: picker
            objectName: "sourcePicker"
            Layout.fillWidth: true
            visible: summary.hasSource
            viewName: "AppSourceSelectionPicker"
            inputs: ({
                    "source": summary.source,
                    "branches": summary.branches,
                    "selection": summary.selection,
                    "compact": false,
                    "guidesBuildSource": false,
                    "refresh": null
                })
        }
        Connections {
            target: picker.loadedView
            ignoreUnknownSignals: true
            function onSelectionChange(selection) {
                summary.selectionChange(selection)
            }
        }
        StudioText {
            objectName: "sourceSentence"
            Layout.fillWidth: true
            visible: summary.hasSource
            text: summary.rules.sentence ?? ""
            textStyle: "caption"
            wrapMode: Text.WordWrap
        }
        RowLayout {
            objectName: "noChangesLabel"
            visible: summary.hasSource && (summary.rules.changesTitle ?? "").length === 0
            spacing: 4
            StudioSymbol {
                name: "checkmark.circle.fill"
                size: 11
                color: StudioDesignTokens.green
            }
            StudioText {
                text: qsTranslate("Vellport", "No uncommitted app source changes")
                textStyle: "caption"
                color: StudioDesignTokens.green
            }
        }
        ColumnLayout {
            visible: summary.hasSource && (summary.rules.changesTitle ?? "").length > 0
            spacing: 0
            Layout.fillWidth: true
            AbstractButton {
                id: disclosure
                objectName: "changesDisclosure"
                text: summary.rules.changesTitle ?? ""
                implicitWidth: disclosureRow.implicitWidth
                implicitHeight: disclosureRow.implicitHeight
                onClicked: summary.showingChanges = !summary.showingChanges
                contentItem: Item {}
                StudioFocusRing {
                    shown: disclosure.visualFocus
                }
                RowLayout {
                    id: disclosureRow
                    spacing: 4
                    StudioSymbol {
                        name: summary.showingChanges ? "chevron.down" : "chevron.right"
                        size: 10
                        color: StudioDesignTokens.secondary
                    }
                    StudioText {
                        text: disclosure.text
                        textStyle: "caption"
                    }
                }
            }
            // A positioner, not a layout: its rows come and go as the list closes, while it is hidden.
            Column {
                id: changedPaths
                objectName: "changedPaths"
                Layout.topMargin: 5
                Layout.fillWidth: true
                visible: summary.showingChanges
                spacing: 4
                Repeater {
                    model: summary.showingChanges ? summary.rules.shownPaths ?? [] : []
                    TextEdit {
                        required property string modelData
                        width: changedPaths.width
                        text: modelData
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        font.family: StudioDesignTokens.monospaceFamily
                        font.pixelSize: StudioDesignTokens.caption2Size
                        color: StudioDesignTokens.primary
                    }
                }
                StudioText {
                    objectName: "morePaths"
                    visible: (summary.rules.moreText ?? "").length > 0
                    text: summary.rules.moreText ?? ""
                    textStyle: "caption2"
                    color: StudioDesignTokens.secondary
                }
            }
        }
        StudioText {
            Layout.fillWidth: true
            text: qsTranslate("Vellport", "Vellport does not switch branches or push app source.")
            textStyle: "caption"
            color: StudioDesignTokens.secondary
            wrapMode: Text.WordWrap
        }
    }
}
