pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Preflight

// The review before a local test disk image: whether the test build can go ahead, the counts, one card per item
// (never with Auto-Fix) and a footer that offers Fix for the first blocker or "Build Test DMG". It keeps no state;
// every button reports through a signal and the presenter closes the sheet.
Item {
    id: sheet

    // The review (the studio's review value; undefined before the first one).
    property var check
    property ProfileStore profileStore
    property string profileID
    // Why the last start was refused; shown over the footer.
    property string startError

    signal goToStep(int step)
    signal buildTestDMG
    signal dismiss

    // Read when the sheet is shown: the app does not change while the sheet is up.
    readonly property string appName: PreFlightRules.appNameOf(profileStore, profileID)
    readonly property var rules: PreFlightRules.localTestSheet(check, appName)

    function pressPrimary() {
        const primary = sheet.rules.primary
        if (primary.kind === "fix")
            sheet.goToStep(primary.step)
        else
            sheet.buildTestDMG()
    }

    function reset() {
        itemsScroll.ScrollBar.vertical.position = 0
    }

    // A sheet lives on between presentations: each one starts fresh.
    onVisibleChanged: {
        if (visible)
            reset()
    }

    implicitWidth: 640
    implicitHeight: 500
    width: 640
    height: 500

    Shortcut {
        sequence: "Escape"
        enabled: sheet.visible
        onActivated: sheet.dismiss()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.visible
        onActivated: sheet.pressPrimary()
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
                spacing: 16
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
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: StudioDesignTokens.borderSubtle
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: strip.implicitHeight + 20
            color: StudioDesignTokens.surfaceCardSecondary
            RowLayout {
                id: strip
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 12
                // The counts change with the review: a row of their own keeps the layout's items fixed.
                Row {
                    spacing: strip.spacing
                    Repeater {
                        model: sheet.rules.counts ?? []
                        RowLayout {
                            id: count
                            required property var modelData
                            objectName: "count_" + modelData.id
                            spacing: 6
                            Rectangle {
                                implicitWidth: 8
                                implicitHeight: 8
                                radius: 4
                                color: StudioDesignTokens.colorForRole(count.modelData.color)
                            }
                            StudioText {
                                objectName: "countText"
                                text: count.modelData.text
                                textStyle: "subheadline"
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
                StudioText {
                    text: qsTranslate("Vellport", "Local test build \u2022 Notarization & publishing bypassed")
                    textStyle: "caption"
                    color: StudioDesignTokens.secondary
                }
            }
        }
        Rectangle {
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
                width: itemsScroll.availableWidth
                padding: 20
                spacing: 10
                Repeater {
                    model: sheet.rules.items ?? []
                    PreFlightStepItemCard {
                        required property var modelData
                        objectName: "itemCard_" + modelData.id
                        width: itemsColumn.width - itemsColumn.leftPadding - itemsColumn.rightPadding
                        item: modelData
                        offersAutoFix: false
                        onGoToStep: step => sheet.goToStep(step)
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
            visible: sheet.startError.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 10
            text: sheet.startError
            textStyle: "callout"
            color: StudioDesignTokens.red
            wrapMode: Text.WordWrap
        }
        StudioSheetBand {
            objectName: "sheetFooter"
            edge: Qt.BottomEdge
            Layout.fillWidth: true
            implicitHeight: footerRow.implicitHeight + 32
            RowLayout {
                id: footerRow
                anchors.fill: parent
                anchors.margins: 16
                StudioButton {
                    objectName: "cancelButton"
                    text: qsTranslate("Vellport", "Cancel")
                    onClicked: sheet.dismiss()
                }
                Item {
                    Layout.fillWidth: true
                }
                StudioButton {
                    objectName: "primaryButton"
                    buttonStyle: "prominent"
                    tint: StudioDesignTokens.accent
                    symbol: sheet.rules.primary?.symbol ?? ""
                    text: sheet.rules.primary?.label ?? ""
                    onClicked: sheet.pressPrimary()
                }
            }
        }
    }
}
