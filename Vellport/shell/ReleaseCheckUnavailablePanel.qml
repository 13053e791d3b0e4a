import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas

// What the pre-flight sheet shows when no release check could be prepared: the reason, and Close.
Item {
    id: panel

    property string message

    signal close

    implicitWidth: 490
    implicitHeight: 240

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 40
        spacing: 14

        StudioSymbol {
            Layout.alignment: Qt.AlignHCenter
            name: "exclamationmark.triangle"
            size: StudioDesignTokens.titleSize
            color: StudioDesignTokens.orange
        }
        StudioText {
            Layout.alignment: Qt.AlignHCenter
            text: qsTranslate("Vellport", "Release Check Unavailable")
            textStyle: "title3"
            font.bold: true
        }
        StudioText {
            objectName: "unavailableMessage"
            Layout.fillWidth: true
            text: panel.message
            color: StudioDesignTokens.secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        StudioButton {
            objectName: "unavailableClose"
            Layout.alignment: Qt.AlignHCenter
            tint: StudioDesignTokens.primary
            text: qsTranslate("Vellport", "Close")
            onClicked: panel.close()
        }
    }
}
