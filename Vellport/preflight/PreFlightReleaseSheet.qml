pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Onboarding
import Vellport.Preflight
import Vellport.Steps
import Vellport.Studio

// The review before a release: while the checks run, their phase and a way to cancel them; then the counts,
// the app source, a notice about local website work the release leaves out, one card per item and the footer
// that ships. It keeps nothing that lasts and changes nothing itself: every choice goes out through a signal.
Item {
    id: sheet

    // The release notifications model (the process-wide one).
    property var notifications
    property bool isChecking: false
    property string checkingPhase
    // The review (the studio's review value; undefined before the first one).
    property var check
    property var sourceStatus
    property var sourceBranches: []
    property var sourceSelection: ({ kind: "workingCopy" })
    // False until the review has read the app's source.
    property bool isSourceRead: true
    property string missingProject
    // Why the review could not read the app's source; empty when it did.
    property string sourceFailure
    property string profileID
    property bool websitePublishingSkipped: false
    property StudioViewModel viewModel
    // Why the last start was refused; shown over the footer.
    property string startError
    // Whether a press of the footer's button of that kind reaches it now.
    property var footerTakesPress: function (kind) { return true }

    signal sourceSelectionChange(var selection)
    signal commitWebsite
    signal toggleWebsitePublishing
    // `control`: the control of the step to bring into view and focus (empty: the step as a whole).
    signal goToStep(int step, string control)
    signal autoFixBuild(var build)
    signal shipAnyway
    signal dismiss
    // "Review website": the sheet closes without its cancel answer.
    signal closeRequested

    readonly property bool isPreview: OnboardingEnvironment.isOnboardingPreview
    readonly property var rules: PreFlightRules.releaseSheet(check, isChecking, profileFacts.appName ?? "")
    readonly property var profileFacts: {
        viewModel?.websiteStatusesRevision
        return PreFlightRules.websiteNotice(viewModel, profileID, isChecking, websitePublishingSkipped)
    }

    // Each presentation starts with the changes list closed.
    function reset() {
        sourceSummary.showingChanges = false
        itemsScroll.ScrollBar.vertical.position = 0
    }

    // A sheet lives on between presentations: each one starts fresh.
    onVisibleChanged: {
        if (visible)
            reset()
    }

    implicitWidth: 640
    implicitHeight: 640
    width: 640
    height: 640

    Shortcut {
        sequence: "Escape"
        enabled: sheet.visible && sheet.isChecking
        onActivated: sheet.dismiss()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StudioSheetBand {
            objectName: "sheetHeader"
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 40
            RowLayout {
                id: header
                anchors.fill: parent
                anchors.margins: 20
                spacing: 14
                StudioIconBadge {
                    objectName: "headerBadge"
                    size: "large"
                    shape: "circle"
                    tint: sheet.rules.badgeTint ?? "accent"
                    StudioSymbol {
                        anchors.centerIn: parent
                        name: sheet.rules.badgeSymbol ?? ""
                        size: 19
                        color: sheet.rules.hasBlocker ? StudioDesignTokens.red : StudioDesignTokens.accent
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    StudioText {
                        objectName: "sheetTitle"
                        text: sheet.rules.title ?? ""
                        textStyle: "title3"
                        font.weight: Font.Bold
                    }
                    StudioText {
                        objectName: "sheetSubtitle"
                        Layout.fillWidth: true
                        text: sheet.rules.subtitle ?? ""
                        textStyle: "callout"
                        color: StudioDesignTokens.secondary
                        wrapMode: Text.WordWrap
                    }
                }
                StudioButton {
                    objectName: "closeButton"
                    buttonStyle: "plain"
                    symbol: "xmark.circle.fill"
                    textStyle: "title2"
                    tint: StudioDesignTokens.secondaryAt(0.7)
                    Accessible.name: qsTranslate("Vellport", "Close")
                    onClicked: sheet.dismiss()
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 6
            RowLayout {
                spacing: 8
                StepSwitch {
                    objectName: "notificationsToggle"
                    checked: !sheet.isPreview && (sheet.notifications?.isEnabled ?? false)
                    enabled: !sheet.isPreview && !(sheet.notifications?.isRequestingPermission ?? false)
                    Accessible.name: notificationsLabel.text
                    onToggled: {
                        if (!sheet.isPreview && sheet.notifications)
                            sheet.notifications.setEnabled(checked)
                        // The model's value stays the one shown (a refused permission turns it back off).
                        checked = Qt.binding(() => !sheet.isPreview && (sheet.notifications?.isEnabled ?? false))
                    }
                }
                StudioText {
                    id: notificationsLabel
                    text: qsTranslate("Vellport", "Notify me when the website is live or a release needs attention")
                    textStyle: "body"
                }
            }
            StudioText {
                Layout.fillWidth: true
                text: qsTranslate("Vellport",
                                  "Notifications appear while Vellport is in the background. This preference applies to future releases.")
                textStyle: "caption"
                color: StudioDesignTokens.secondary
                wrapMode: Text.WordWrap
            }
            StudioText {
                objectName: "permissionMessage"
                visible: !sheet.isPreview && (sheet.notifications?.hasPermissionMessage ?? false)
                text: sheet.notifications?.permissionMessage ?? ""
                textStyle: "caption"
                color: StudioDesignTokens.secondary
            }
            StudioButton {
                objectName: "openNotificationSettings"
                visible: !sheet.isPreview && (sheet.notifications?.hasPermissionMessage ?? false)
                text: qsTranslate("Vellport", "Open Notification Settings")
                onClicked: sheet.notifications.openNotificationSettings()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: StudioDesignTokens.borderSubtle
        }

        RowLayout {
            objectName: "checkingNote"
            visible: sheet.isChecking
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 10
            StudioSpinner {
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                running: sheet.isChecking && sheet.visible
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 5
                StudioText {
                    objectName: "checkingPhase"
                    text: sheet.checkingPhase
                    textStyle: "subheadline"
                    font.weight: Font.DemiBold
                }
                StudioText {
                    Layout.fillWidth: true
                    text: qsTranslate("Vellport",
                                      "Apple's credential check can take a few seconds. Keep this window open; the results will appear automatically.")
                    textStyle: "callout"
                    color: StudioDesignTokens.secondary
                    wrapMode: Text.WordWrap
                }
            }
        }

        Rectangle {
            objectName: "countsBar"
            visible: !sheet.isChecking
            Layout.fillWidth: true
            implicitHeight: pills.implicitHeight + 24
            color: StudioDesignTokens.surfaceCardSecondary
            RowLayout {
                id: pills
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 12
                // The pills change with the review: a row of their own keeps the layout's items fixed.
                Row {
                    spacing: pills.spacing
                    Repeater {
                        model: sheet.rules.pills ?? []
                        Rectangle {
                            id: pill
                            required property var modelData
                            readonly property color tone: StudioDesignTokens.colorForRole(modelData.color)
                            objectName: "pill_" + modelData.id
                            implicitWidth: pillRow.implicitWidth + 24
                            implicitHeight: pillRow.implicitHeight + 10
                            radius: 6
                            color: StudioDesignTokens.withOpacity(tone, 0.12)
                            RowLayout {
                                id: pillRow
                                anchors.centerIn: parent
                                spacing: 6
                                Rectangle {
                                    implicitWidth: 8
                                    implicitHeight: 8
                                    radius: 4
                                    color: pill.tone
                                }
                                StudioText {
                                    text: pill.modelData.text
                                    textStyle: "subheadline"
                                    color: pill.tone
                                    font.weight: pill.modelData.weight === "bold" ? Font.Bold
                                               : pill.modelData.weight === "medium" ? Font.Medium : Font.DemiBold
                                }
                            }
                        }
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
            }
        }
        Rectangle {
            visible: !sheet.isChecking
            Layout.fillWidth: true
            implicitHeight: 1
            color: StudioDesignTokens.borderSubtle
        }

        ScrollView {
            id: itemsScroll
            objectName: "itemsScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn

            // A positioner, not a layout: the cards come and go while the sheet is hidden, and a layout that is
            // not polished then keeps cards already gone.
            Column {
                id: itemsColumn
                objectName: "itemsColumn"
                readonly property real rowWidth: width - leftPadding - rightPadding
                width: itemsScroll.availableWidth
                padding: 20
                spacing: 12

                PreFlightSourceSummaryView {
                    id: sourceSummary
                    objectName: "sourceSummary"
                    width: itemsColumn.rowWidth
                    enabled: !sheet.isChecking
                    source: sheet.sourceStatus
                    branches: sheet.sourceBranches
                    selection: sheet.sourceSelection
                    isSourceRead: sheet.isSourceRead
                    missingProject: sheet.missingProject
                    sourceFailure: sheet.sourceFailure
                    isChecking: sheet.isChecking
                    onSelectionChange: selection => sheet.sourceSelectionChange(selection)
                }

                Rectangle {
                    objectName: "websiteNotice"
                    visible: sheet.profileFacts.shown ?? false
                    width: itemsColumn.rowWidth
                    implicitHeight: notice.implicitHeight + 28
                    radius: 10
                    color: StudioDesignTokens.withOpacity(StudioDesignTokens.orange, 0.08)
                    ColumnLayout {
                        id: notice
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 14
                        spacing: 10
                        RowLayout {
                            spacing: 6
                            StudioSymbol {
                                name: "exclamationmark.triangle"
                                size: 13
                                color: StudioDesignTokens.primary
                            }
                            StudioText {
                                text: qsTranslate("Vellport", "Local website changes won\u2019t be included")
                                textStyle: "subheadline"
                                font.weight: Font.Bold
                            }
                        }
                        StudioText {
                            Layout.fillWidth: true
                            text: sheet.profileFacts.text ?? ""
                            textStyle: "callout"
                            wrapMode: Text.WordWrap
                        }
                        StudioButton {
                            objectName: "reviewWebsiteButton"
                            text: qsTranslate("Vellport", "Review website")
                            onClicked: {
                                sheet.goToStep(6, "")
                                sheet.closeRequested()
                            }
                        }
                    }
                }

                Repeater {
                    model: sheet.rules.items ?? []
                    PreFlightStepItemCard {
                        required property var modelData
                        objectName: "itemCard_" + modelData.id
                        width: itemsColumn.rowWidth
                        enabled: !sheet.isChecking
                        item: modelData
                        onGoToStep: (step, control) => sheet.goToStep(step, control)
                        onAutoFixBuild: build => sheet.autoFixBuild(build)
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: StudioDesignTokens.borderSubtle
        }

        StudioText {
            objectName: "startError"
            visible: sheet.startError.length > 0 && !sheet.isChecking
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 10
            text: sheet.startError
            textStyle: "callout"
            color: StudioDesignTokens.red
            wrapMode: Text.WordWrap
        }

        RowLayout {
            objectName: "checkingBar"
            visible: sheet.isChecking
            Layout.fillWidth: true
            Layout.margins: 20
            StudioText {
                text: qsTranslate("Vellport", "Checks are running. You can ship once they finish.")
                textStyle: "subheadline"
                color: StudioDesignTokens.secondary
            }
            Item {
                Layout.fillWidth: true
            }
            StudioButton {
                objectName: "cancelChecksButton"
                text: qsTranslate("Vellport", "Cancel checks")
                onClicked: sheet.dismiss()
            }
        }

        PreFlightReleaseFooter {
            objectName: "releaseFooter"
            visible: !sheet.isChecking
            keysEnabled: sheet.visible && !sheet.isChecking
            takesPress: sheet.footerTakesPress
            Layout.fillWidth: true
            check: sheet.check
            websiteRepoPath: sheet.profileFacts.websiteRepoPath ?? ""
            onGoToStep: (step, control) => sheet.goToStep(step, control)
            onShipAnyway: sheet.shipAnyway()
            onDismiss: sheet.dismiss()
        }
    }
}
