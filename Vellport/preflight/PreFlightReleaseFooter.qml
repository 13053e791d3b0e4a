pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Preflight

// The bar under the review: one hint line and the way forward the review allows (Fix for the first blocker, or
// Configure for the first notice and the main button, or Ship Release), always with Cancel. Escape presses Cancel
// and Return the one default button; Configure has no key.
StudioSheetBand {
    id: footer

    // The review (the studio's review value).
    property var check
    // The app's website folder: without one the main button builds a local disk image.
    property string websiteRepoPath
    // Whether the keys reach this footer (the sheet's review state).
    property bool keysEnabled: visible
    // Whether a press of the button of that kind reaches it now (the presenter decides: a button that has just come
    // up in another's place takes none for a moment).
    property var takesPress: function (kind) { return true }

    signal goToStep(int step, string control)
    signal shipAnyway
    signal dismiss

    readonly property var model: PreFlightRules.footer(check, websiteRepoPath)
    readonly property var defaultButton: (model.buttons ?? []).find(button => button.isDefault)

    function press(button) {
        if (!footer.takesPress(button.kind))
            return
        switch (button.kind) {
        case "cancel":
            footer.dismiss()
            break
        case "fix":
        case "configure":
            footer.goToStep(button.step, button.control)
            break
        default:
            footer.shipAnyway()
            break
        }
    }

    edge: Qt.BottomEdge
    implicitHeight: row.implicitHeight + 36
    implicitWidth: row.implicitWidth + 36

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: footer.keysEnabled && footer.defaultButton !== undefined
        onActivated: footer.press(footer.defaultButton)
    }
    Shortcut {
        sequence: "Escape"
        enabled: footer.keysEnabled
        onActivated: footer.dismiss()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 18

        // The hint: its symbol 6 points before its text.
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            StudioSymbol {
                objectName: "footerHintSymbol"
                name: footer.model.hintSymbol ?? ""
                size: 13
                color: StudioDesignTokens.colorForRole(footer.model.hintColor ?? "secondary")
            }
            StudioText {
                objectName: "footerHint"
                Layout.fillWidth: true
                text: footer.model.hintText ?? ""
                textStyle: "subheadline"
                color: StudioDesignTokens.secondary
                wrapMode: Text.WordWrap
            }
        }
        // The buttons change with the review, also while the sheet is hidden: a row of their own keeps the layout's
        // items fixed (a layout that is not polished keeps items already gone).
        Row {
            spacing: row.spacing
            Repeater {
                model: footer.model.buttons ?? []
                StudioButton {
                    required property var modelData
                    objectName: "footerButton_" + modelData.kind
                    text: modelData.label
                    symbol: modelData.symbol
                    buttonStyle: modelData.kind === "cancel" || modelData.kind === "configure" ? "bordered" : "prominent"
                    tint: modelData.kind === "fix" || modelData.kind === "main" || modelData.kind === "ship"
                          ? StudioDesignTokens.accent : StudioDesignTokens.primary
                    onClicked: footer.press(modelData)
                }
            }
        }
    }
}
