import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Steps

// The outcome line of the update-framework set-up (an InjectionStatusLine): its symbol and text in green or red
// on a faint background of the same colour; nothing while the line is not shown.
Rectangle {
    id: row

    property var line: ({})
    readonly property color tone: StudioDesignTokens.colorForRole(line.color ?? "")

    visible: line.isShown ?? false
    implicitHeight: content.implicitHeight + 16
    implicitWidth: content.implicitWidth + 16
    radius: 6
    color: StudioDesignTokens.withOpacity(tone, 0.08)

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6
        StudioSymbol {
            Layout.alignment: Qt.AlignTop
            name: row.line.symbol ?? ""
            size: StudioDesignTokens.captionSize
            color: row.tone
        }
        StudioText {
            objectName: "statusText"
            Layout.fillWidth: true
            text: row.line.text ?? ""
            textStyle: "caption"
            color: row.tone
            wrapMode: Text.WordWrap
        }
    }
}
