import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Setup

// The outcome box of the credentials sheet: a green confirmation, or a red diagnostic with the notary tool's own
// text, scrollable, selectable and copyable, with a hint when Apple answered 401.
Rectangle {
    id: box

    property string message
    property bool isSuccess: false

    readonly property color tone: isSuccess ? StudioDesignTokens.green : StudioDesignTokens.red

    color: StudioDesignTokens.withOpacity(tone, 0.08)
    implicitHeight: content.implicitHeight + 20

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6

        RowLayout {
            Layout.fillWidth: true

            StudioSymbol {
                name: box.isSuccess ? "checkmark.circle.fill" : "xmark.circle.fill"
                size: 12
                color: box.tone
                implicitWidth: 12
                implicitHeight: 12
            }
            StudioText {
                textStyle: "caption"
                font.bold: true
                color: box.tone
                text: box.isSuccess ? qsTranslate("Vellport", "Apple Verification Succeeded")
                                    : qsTranslate("Vellport", "Apple Verification Diagnostic")
            }
            Item {
                Layout.fillWidth: true
            }
            StudioButton {
                objectName: "copyErrorButton"
                visible: !box.isSuccess
                buttonStyle: "borderless"
                textStyle: "caption2"
                text: qsTranslate("Vellport", "Copy Error")
                onClicked: SetupPasteboard.copy(box.message)
            }
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(65, messageText.implicitHeight)
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            TextEdit {
                id: messageText
                objectName: "diagnosticMessage"
                width: box.width - 20
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font.family: StudioDesignTokens.monospaceFamily
                font.pixelSize: StudioDesignTokens.caption2Size
                color: box.isSuccess ? StudioDesignTokens.green : StudioDesignTokens.secondary
                text: box.message
            }
        }
        RowLayout {
            objectName: "diagnostic401Tip"
            visible: !box.isSuccess && box.message.indexOf("401") >= 0
            spacing: 4
            Layout.topMargin: 2
            Layout.fillWidth: true

            StudioSymbol {
                objectName: "diagnostic401TipSymbol"
                name: "info.circle.fill"
                size: 10
                color: StudioDesignTokens.orange
                implicitWidth: 10
                implicitHeight: 10
            }
            StudioText {
                Layout.fillWidth: true
                textStyle: "caption2"
                color: StudioDesignTokens.secondary
                wrapMode: Text.WordWrap
                text: qsTranslate("Vellport", "Apple 401 tip: Ensure you are using an app-specific password created at") + " account.apple.com "
                      + qsTranslate("Vellport", "and your 10-char Team ID.")
            }
        }
    }
}
