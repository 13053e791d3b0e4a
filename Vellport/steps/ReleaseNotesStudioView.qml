pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Onboarding
import Vellport.Studio
import Vellport.Steps

// The version-and-notes body: the section header with the import from git, the version row (version field, build
// stepper, quick bumps), the version check's callout, the workflow help and the notes editor. Everything edited
// lives in the release notes model; the rules are ReleaseNotesStudioModel's.
Item {
    id: body

    property ReleaseNotesViewModel viewModel
    property var generateGitNotes: function () {}
    property bool buildsFromProject: false

    implicitHeight: column.implicitHeight
    implicitWidth: column.implicitWidth

    // A visit each time the body comes on screen; the screen's inputs may arrive after it is made.
    Component.onCompleted: {
        if (body.viewModel)
            body.viewModel.recordEditorVisit()
    }
    onViewModelChanged: {
        if (body.viewModel)
            body.viewModel.recordEditorVisit()
    }

    ReleaseNotesStudioModel {
        id: rules
        viewModel: body.viewModel
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 14

        // Section header.
        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            StudioSymbol {
                objectName: "releaseNotesSectionSymbol"
                name: "note.text"
                size: StudioDesignTokens.headlineSize
                color: StudioDesignTokens.primary
            }
            StudioText {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: qsTranslate("Vellport", "Release Version & Notes")
                textStyle: "headline"
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Item {
                Layout.minimumWidth: 12
            }
            StudioButton {
                id: importButton
                objectName: "importNotesButton"
                readonly property bool generating: body.viewModel ? body.viewModel.isGeneratingNotes : false
                buttonStyle: "bordered"
                controlSize: "regular"
                enabled: !generating
                text: qsTranslate("Vellport", "Import from git commit message")
                textStyle: "subheadline"
                onClicked: body.generateGitNotes.call(body)

                contentItem: Row {
                    spacing: 6
                    Item {
                        anchors.verticalCenter: parent.verticalCenter
                        width: StudioDesignTokens.subheadlineSize + 2
                        height: width
                        StudioSymbol {
                            anchors.fill: parent
                            visible: !importButton.generating
                            name: "document.on.document"
                            size: parent.width
                            color: importButton.labelColor
                        }
                        StudioSpinner {
                            anchors.centerIn: parent
                            width: parent.width
                            height: parent.width
                            visible: importButton.generating
                            running: visible
                            scale: 0.85
                        }
                    }
                    StudioText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: importButton.text
                        textStyle: "subheadline"
                        font.weight: Font.Medium
                        color: importButton.labelColor
                    }
                }
            }
        }
        DiscoveryTipView {
            objectName: "importReleaseNotesTip"
            tip: "ImportReleaseNotesTip"
            eligible: !importButton.generating
        }

        // Version row. The group (the guide's spotlight) starts at the row's edge like every row, and its padding
        // puts the captions and fields 6 points further in.
        RowLayout {
            Layout.fillWidth: true

            Item {
                id: versionGroup
                objectName: "guide-action-4-0"
                OnboardingTarget.stage: OnboardingStage.Notes
                OnboardingTarget.stageTarget: true
                OnboardingTarget.targetIndexes: [0]
                readonly property real padding: 6
                implicitWidth: versionColumns.implicitWidth + 2 * padding
                implicitHeight: versionColumns.implicitHeight + 2 * padding

                RowLayout {
                    id: versionColumns
                    anchors.centerIn: parent
                    spacing: 14

                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        spacing: 4
                        StudioText {
                            objectName: "targetVersionCaption"
                            text: qsTranslate("Vellport", "Target Version")
                            textStyle: "subheadline"
                            font.weight: Font.DemiBold
                            color: StudioDesignTokens.secondary
                        }
                        StepTextField {
                            id: versionField
                            objectName: "targetVersionField"
                            Layout.preferredWidth: 110
                            placeholderText: qsTranslate("Vellport", "Version")
                            text: body.viewModel ? body.viewModel.targetVersion : ""
                            font.family: StudioDesignTokens.monospaceFamily
                            font.pixelSize: StudioDesignTokens.bodySize
                            font.bold: true
                            selectByMouse: true
                            onTextEdited: {
                                if (body.viewModel)
                                    body.viewModel.targetVersion = text
                            }
                        }
                    }

                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        spacing: 4
                        StudioText {
                            text: qsTranslate("Vellport", "Build")
                            textStyle: "subheadline"
                            font.weight: Font.DemiBold
                            color: StudioDesignTokens.secondary
                        }
                        RowLayout {
                            Layout.preferredHeight: versionField.implicitHeight
                            spacing: 6
                            StudioText {
                                objectName: "buildLabel"
                                Layout.minimumWidth: 36
                                text: rules.buildLabel
                                font.family: StudioDesignTokens.monospaceFamily
                                font.pixelSize: StudioDesignTokens.bodySize
                            }
                            Rectangle {
                                id: stepper
                                objectName: "buildStepper"
                                implicitWidth: 15
                                implicitHeight: 22
                                radius: 4
                                color: StudioDesignTokens.surfaceCard
                                border.width: 1
                                border.color: StudioDesignTokens.borderRegular
                                // A Tab stop, whose arrow keys step the build as its arrows do.
                                activeFocusOnTab: true
                                Keys.onUpPressed: {
                                    if (rules.canIncrementBuild)
                                        rules.incrementBuild()
                                }
                                Keys.onDownPressed: {
                                    if (rules.canDecrementBuild)
                                        rules.decrementBuild()
                                }

                                Accessible.role: Accessible.SpinBox
                                Accessible.name: qsTranslate("Vellport", "Build")
                                Accessible.description: rules.buildLabel
                                Accessible.onIncreaseAction: rules.incrementBuild()
                                Accessible.onDecreaseAction: rules.decrementBuild()

                                Repeater {
                                    model: [{ symbol: "chevron.up", up: true }, { symbol: "chevron.down", up: false }]
                                    delegate: MouseArea {
                                        id: arrow
                                        required property var modelData
                                        objectName: modelData.up ? "buildIncrement" : "buildDecrement"
                                        readonly property bool usable: modelData.up ? rules.canIncrementBuild
                                                                                    : rules.canDecrementBuild
                                        x: 0
                                        y: modelData.up ? 0 : stepper.height / 2
                                        width: stepper.width
                                        height: stepper.height / 2
                                        enabled: usable
                                        onClicked: modelData.up ? rules.incrementBuild() : rules.decrementBuild()
                                        Rectangle {
                                            anchors.fill: parent
                                            anchors.margins: 1
                                            radius: 3
                                            color: arrow.pressed ? StudioDesignTokens.secondaryAt(0.2) : "transparent"
                                        }
                                        StudioSymbol {
                                            anchors.centerIn: parent
                                            name: arrow.modelData.symbol
                                            size: 7
                                            color: arrow.usable ? StudioDesignTokens.primary
                                                                : StudioDesignTokens.secondaryAt(0.6)
                                        }
                                    }
                                }
                                Rectangle {
                                    anchors.centerIn: parent
                                    width: parent.width - 4
                                    height: 1
                                    color: StudioDesignTokens.borderSubtle
                                }
                                // Only Tab gives it the focus: its arrows take none.
                                StudioFocusRing {
                                    shown: stepper.activeFocus
                                    radius: stepper.radius
                                }
                            }
                        }
                    }

                    Rectangle {
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 32
                        Layout.alignment: Qt.AlignVCenter
                        color: StudioDesignTokens.borderRegular
                    }

                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        spacing: 4
                        StudioText {
                            text: qsTranslate("Vellport", "Quick Bump")
                            textStyle: "subheadline"
                            font.weight: Font.DemiBold
                            color: StudioDesignTokens.secondary
                        }
                        Rectangle {
                            id: bumps
                            implicitWidth: bumpRow.implicitWidth
                            implicitHeight: Math.max(bumpRow.implicitHeight, versionField.implicitHeight)
                            radius: 7
                            color: StudioDesignTokens.surfaceCard
                            border.width: 1
                            border.color: StudioDesignTokens.secondaryAt(0.18)

                            Row {
                                id: bumpRow
                                anchors.verticalCenter: parent.verticalCenter
                                Repeater {
                                    model: [
                                        { kind: "major", title: qsTranslate("Vellport", "+ Major"),
                                          help: qsTranslate("Vellport", "Bump major version (e.g. 1.0.0 → 2.0.0)") },
                                        { kind: "minor", title: qsTranslate("Vellport", "+ Minor"),
                                          help: qsTranslate("Vellport", "Bump minor version (e.g. 1.0.0 → 1.1.0)") },
                                        { kind: "patch", title: qsTranslate("Vellport", "+ Patch"),
                                          help: qsTranslate("Vellport", "Bump patch version (e.g. 1.0.0 → 1.0.1)") }
                                    ]
                                    delegate: Row {
                                        id: bump
                                        required property var modelData
                                        required property int index
                                        Rectangle {
                                            visible: bump.index > 0
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: 1
                                            height: 16
                                            color: StudioDesignTokens.borderRegular
                                        }
                                        StudioButton {
                                            objectName: "bump-" + bump.modelData.kind
                                            buttonStyle: "plain"
                                            text: bump.modelData.title
                                            help: bump.modelData.help
                                            textStyle: "subheadline"
                                            fontWeight: Font.Medium
                                            leftPadding: 10
                                            rightPadding: 10
                                            topPadding: 5
                                            bottomPadding: 5
                                            onClicked: rules.bump(bump.modelData.kind)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
            Item {
                Layout.fillWidth: true
            }
        }

        // The version check's callout.
        ColumnLayout {
            id: callout
            objectName: "validationCallout"
            readonly property color tone: StudioDesignTokens.colorForRole(rules.callout.color)
            Layout.fillWidth: true
            visible: rules.callout.isShown
            spacing: 6

            RowLayout {
                spacing: 6
                StudioSymbol {
                    name: "exclamationmark.triangle.fill"
                    size: StudioDesignTokens.subheadlineSize
                    color: callout.tone
                }
                StudioText {
                    objectName: "validationTitle"
                    text: rules.callout.title
                    textStyle: "subheadline"
                    font.weight: Font.DemiBold
                    color: callout.tone
                }
            }
            StudioText {
                Layout.fillWidth: true
                text: rules.callout.message
                textStyle: "caption"
                color: callout.tone
                wrapMode: Text.WordWrap
            }
            StudioButton {
                objectName: "useBuildButton"
                visible: rules.callout.offersBuild
                buttonStyle: "bordered"
                text: rules.callout.useBuildTitle
                onClicked: rules.useRecommendedBuild()
            }
        }

        ReleaseWorkflowHelpView {
            Layout.fillWidth: true
            buildsFromProject: body.buildsFromProject
        }

        Item {
            objectName: "guide-notes-editor"
            Layout.fillWidth: true
            implicitHeight: notesEditor.implicitHeight

            GrowingNotesEditor {
                id: notesEditor
                objectName: "guide-action-4-1"
                OnboardingTarget.stage: OnboardingStage.Notes
                OnboardingTarget.stageTarget: true
                OnboardingTarget.targetIndexes: [1]
                OnboardingTarget.identity: "guide-notes-editor"
                anchors.left: parent.left
                anchors.right: parent.right
                text: body.viewModel ? body.viewModel.releaseNotesText : ""
                onEdited: text => {
                    if (body.viewModel)
                        body.viewModel.releaseNotesText = text
                }
            }
        }
    }
}
