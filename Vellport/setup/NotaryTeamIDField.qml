import QtQuick
import QtQuick.Layouts
import Vellport.Canvas

// The Team ID entry of the credentials sheet: the field, an optional restore button, and feedback on what was
// typed (a warning for an entry that is no Team ID, a confirmation for one that is). Decides nothing itself.
ColumnLayout {
    id: field

    property string teamID
    property bool isTeamIDFormatValid: false
    property bool looksLikeName: false
    property bool canRestore: false

    signal edited(string text)
    signal restore

    spacing: 5

    StudioText {
        textStyle: "caption"
        font.bold: true
        color: StudioDesignTokens.secondary
        text: qsTranslate("Vellport", "Apple Developer Team ID")
    }
    // The field with its restore button, placed by bindings rather than a RowLayout: a row layout whose own size
    // stays the same does not place its children again when one hides in the same turn as the sheet changes
    // height (a restore closes the diagnostic box), and the field would keep the hidden button's room.
    Item {
        Layout.fillWidth: true
        implicitHeight: teamIDInput.implicitHeight

        StudioTextField {
            id: teamIDInput
            objectName: "teamIDField"
            width: parent.width - (restoreButton.visible ? restoreButton.width + 5 : 0)
            placeholderText: "DFBAA78724"
            font.family: StudioDesignTokens.monospaceFamily
            Accessible.name: qsTranslate("Vellport", "Apple Developer Team ID")
            text: field.teamID
            onTextEdited: field.edited(text)
        }
        StudioButton {
            id: restoreButton
            objectName: "restoreTeamIDButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: field.canRestore
            buttonStyle: "borderless"
            symbol: "arrow.uturn.backward"
            help: qsTranslate("Vellport", "Restore detected Team ID")
            Accessible.name: help
            onClicked: field.restore()
        }
    }
    StudioText {
        textStyle: "caption2"
        color: StudioDesignTokens.secondary
        text: qsTranslate("Vellport", "10-character alphanumeric Team ID from your Apple Developer account.")
    }
    Rectangle {
        objectName: "teamIDWarning"
        visible: field.looksLikeName
        Layout.fillWidth: true
        implicitHeight: warning.implicitHeight + 16
        radius: 6
        color: StudioDesignTokens.withOpacity(StudioDesignTokens.orange, 0.1)

        RowLayout {
            id: warning
            anchors.fill: parent
            anchors.margins: 8
            spacing: 6

            StudioSymbol {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                name: "exclamationmark.triangle.fill"
                size: 10
                color: StudioDesignTokens.orange
                implicitWidth: 10
                implicitHeight: 10
            }
            ColumnLayout {
                spacing: 3
                Layout.fillWidth: true

                StudioText {
                    textStyle: "caption"
                    font.bold: true
                    color: StudioDesignTokens.orange
                    text: qsTranslate("Vellport", "Enter a 10-character Team ID")
                }
                StudioText {
                    Layout.fillWidth: true
                    textStyle: "caption2"
                    color: StudioDesignTokens.secondary
                    wrapMode: Text.WordWrap
                    text: qsTranslate("Vellport", "Use the Team ID from your Apple Developer account. It contains 10 letters and numbers.")
                }
            }
        }
    }
    RowLayout {
        objectName: "teamIDValid"
        visible: !field.looksLikeName && field.isTeamIDFormatValid
        spacing: 4

        StudioSymbol {
            name: "checkmark.circle.fill"
            size: 10
            color: StudioDesignTokens.green
            implicitWidth: 10
            implicitHeight: 10
        }
        StudioText {
            textStyle: "caption2"
            color: StudioDesignTokens.green
            text: qsTranslate("Vellport", "Valid 10-character Team ID")
        }
    }
}
