pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Preflight
import Vellport.Steps

// The center canvas while a release runs and after it ends: the shipping icon and one row per step while it
// runs, then the publication hero of the shipped release, or the failed or cancelled badge with the run's error,
// and the buttons that return to the studio or retry. It never starts, cancels or resets the pipeline.
Item {
    id: view

    property PipelineManager pipelineManager
    property string appName
    property string appIcon
    property string targetVersion
    // The shipped release's record (empty for none).
    property var completedRelease: ({})
    // The record of a release whose push an address took before the run failed (empty for none).
    property var publishedRun: ({})
    property var retry: function () {}
    property var dismiss: function () {}

    readonly property var run: {
        if (pipelineManager) {
            // Read anew whenever the pipeline publishes.
            pipelineManager.isRunning
            pipelineManager.isCancelling
            pipelineManager.isCancelled
            pipelineManager.errorMessage
            pipelineManager.hasCompletedManifest
        }
        return PipelineRunRules.view(pipelineManager, completedRelease ?? ({}), targetVersion, publishedRun ?? ({}))
    }
    readonly property string phase: run.phase ?? "failed"
    readonly property var stepRows: {
        // Read anew whenever the pipeline publishes a row.
        if (pipelineManager) {
            pipelineManager.currentStepIndex
            pipelineManager.steps
        }
        return PipelineRunRules.steps(pipelineManager)
    }

    // Drawn through a layer of its own. While a release runs the view changes every frame (the shipping icon's
    // motion, the rows), and a scene graph renderer keeps each vertex buffer it recycles at the largest size it
    // ever held, so a GPU window drawing the view directly kept more graphics memory after every release. The
    // layer's renderer, with all it kept, goes when the view does.
    layer.enabled: true

    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 56

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 28
        spacing: 20

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12

            ShippingAppIconView {
                objectName: "shippingIcon"
                Layout.alignment: Qt.AlignHCenter
                visible: view.phase === "running"
                appName: view.appName
                appIcon: view.appIcon
            }
            StudioIconBadge {
                objectName: "outcomeBadge"
                Layout.alignment: Qt.AlignHCenter
                visible: view.phase === "failed" || view.phase === "cancelled" || view.phase === "published"
                size: "hero"
                shape: "circle"
                tint: view.phase === "failed" ? "danger" : "warning"
                StudioSymbol {
                    anchors.centerIn: parent
                    name: view.phase === "failed" ? "xmark.circle.fill" : "exclamationmark.circle.fill"
                    size: 28
                    color: view.phase === "failed" ? StudioDesignTokens.red : StudioDesignTokens.orange
                }
            }
            PublicationHeroView {
                objectName: "publicationHero"
                Layout.alignment: Qt.AlignHCenter
                visible: view.phase === "completed"
                appName: view.appName
                appIcon: view.appIcon
                publicationState: view.run.publicationState ?? ""
                particleCount: 18
            }
            StudioText {
                objectName: "runTitle"
                Layout.alignment: Qt.AlignHCenter
                text: view.run.title ?? ""
                textStyle: "title2"
                font.weight: Font.Bold
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                StudioText {
                    text: view.appName
                    textStyle: "subheadline"
                    font.weight: Font.DemiBold
                    color: StudioDesignTokens.secondary
                }
                StudioText {
                    text: qsTranslate("Vellport", "\u2022")
                    textStyle: "subheadline"
                    color: StudioDesignTokens.secondary
                }
                StudioBadge {
                    objectName: "versionBadge"
                    style: "version"
                    text: view.run.version ?? ""
                }
            }
            StudioText {
                objectName: "publicationMessage"
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 540
                Layout.preferredWidth: Math.min(implicitWidth, 540)
                visible: (view.run.publicationMessage ?? "").length > 0
                horizontalAlignment: Text.AlignHCenter
                text: view.run.publicationMessage ?? ""
                textStyle: "callout"
                color: StudioDesignTokens.secondary
                wrapMode: Text.WordWrap
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: 620
            spacing: 12

            StudioCard {
                objectName: "stepsCard"
                Layout.fillWidth: true
                variant: "primary"
                paddingPreset: "regular"
                // A positioner, not a layout: the rows are made anew whenever the pipeline publishes its steps, and a
                // layout resized before it has placed them again reads the rows already gone.
                Column {
                    id: stepRows
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: view.stepRows
                        Rectangle {
                            id: stepRow
                            required property var modelData
                            readonly property string status: modelData.status
                            readonly property string duration: modelData.duration
                            objectName: "stepRow_" + modelData.id
                            width: stepRows.width
                            implicitHeight: rowContent.implicitHeight + 20
                            radius: 8
                            color: {
                                switch (status) {
                                case "Running":
                                    return StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.1)
                                case "Succeeded":
                                    return StudioDesignTokens.withOpacity(StudioDesignTokens.green, 0.1)
                                case "Failed":
                                    return StudioDesignTokens.withOpacity(StudioDesignTokens.red, 0.1)
                                default:
                                    return StudioDesignTokens.surfaceCardSecondary
                                }
                            }
                            border.width: 1
                            border.color: StudioDesignTokens.withOpacity(StudioDesignTokens.primary, 0.1)
                            RowLayout {
                                id: rowContent
                                anchors.fill: parent
                                anchors.leftMargin: 14
                                anchors.rightMargin: 14
                                anchors.topMargin: 10
                                anchors.bottomMargin: 10
                                spacing: 12
                                StudioIconBadge {
                                    size: "small"
                                    tint: {
                                        switch (stepRow.status) {
                                        case "Running":
                                            return "accent"
                                        case "Succeeded":
                                            return "success"
                                        case "Failed":
                                            return "danger"
                                        default:
                                            return "neutral"
                                        }
                                    }
                                    StudioSpinner {
                                        anchors.centerIn: parent
                                        width: 12
                                        height: 12
                                        visible: stepRow.status === "Running"
                                        running: visible
                                        color: StudioDesignTokens.accent
                                    }
                                    StudioSymbol {
                                        anchors.centerIn: parent
                                        visible: stepRow.status !== "Running"
                                        size: 12
                                        name: {
                                            switch (stepRow.status) {
                                            case "Succeeded":
                                                return "checkmark"
                                            case "Failed":
                                                return "xmark"
                                            case "Skipped":
                                                return "minus"
                                            default:
                                                return stepRow.modelData.iconName
                                            }
                                        }
                                        color: stepRow.status === "Succeeded" ? StudioDesignTokens.green
                                             : stepRow.status === "Failed" ? StudioDesignTokens.red
                                                                           : StudioDesignTokens.secondary
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    StudioText {
                                        Layout.fillWidth: true
                                        text: stepRow.modelData.title
                                        textStyle: "subheadline"
                                        font.weight: stepRow.status === "Running" ? Font.Bold : Font.Medium
                                        color: stepRow.status === "Pending" ? StudioDesignTokens.secondary
                                                                            : StudioDesignTokens.primary
                                    }
                                    StudioText {
                                        Layout.fillWidth: true
                                        visible: stepRow.modelData.message.length > 0
                                        text: stepRow.modelData.message
                                        textStyle: "caption"
                                        color: StudioDesignTokens.secondary
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                }
                                StudioMonospacedDigitsText {
                                    objectName: "stepDuration"
                                    visible: stepRow.duration.length > 0
                                    text: stepRow.duration
                                    textStyle: "caption"
                                    color: StudioDesignTokens.secondary
                                }
                            }
                        }
                    }
                }
            }

            StudioCard {
                id: errorCard
                objectName: "errorCard"
                Layout.fillWidth: true
                visible: view.run.errorCardVisible ?? false
                variant: "callout"
                calloutColor: StudioDesignTokens.colorForRole(view.run.errorTint ?? "systemRed")
                paddingPreset: "compact"
                RowLayout {
                    width: parent.width
                    spacing: 10
                    StudioSymbol {
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 2
                        name: "exclamationmark.triangle.fill"
                        size: 16
                        color: StudioDesignTokens.colorForRole(view.run.errorHeadlineTint ?? "systemRed")
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        StudioText {
                            objectName: "errorHeadline"
                            text: view.run.errorHeadline ?? ""
                            textStyle: "subheadline"
                            font.weight: Font.Bold
                            color: StudioDesignTokens.colorForRole(view.run.errorHeadlineTint ?? "systemRed")
                        }
                        StudioText {
                            objectName: "preservedRelease"
                            Layout.fillWidth: true
                            visible: view.phase === "completed"
                            text: qsTranslate("Vellport",
                                              "The uploaded release is preserved. This message applies to starting another release.")
                            textStyle: "caption"
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                        }
                        TextEdit {
                            objectName: "errorText"
                            Layout.fillWidth: true
                            text: view.run.errorText ?? ""
                            readOnly: true
                            selectByMouse: true
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            // The design's sizes are pixels, as StudioText takes them.
                            font.family: StudioDesignTokens.fontFamily
                            font.pixelSize: StudioDesignTokens.captionSize
                            color: StudioDesignTokens.primary
                        }
                    }
                }
            }
        }

        RowLayout {
            objectName: "runButtons"
            Layout.alignment: Qt.AlignHCenter
            visible: view.run.buttonsVisible ?? false
            spacing: 12
            StudioButton {
                objectName: "returnToStudioButton"
                text: qsTranslate("Vellport", "Return to Studio")
                onClicked: view.dismiss.call(view)
            }
            StudioButton {
                objectName: "retryReleaseButton"
                visible: view.run.retryVisible ?? false
                buttonStyle: "prominent"
                tint: StudioDesignTokens.accent
                symbol: view.run.retrySymbol ?? ""
                text: view.run.retryTitle ?? ""
                onClicked: view.retry.call(view)
            }
        }
    }
}
