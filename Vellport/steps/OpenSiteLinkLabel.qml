import QtQuick
import Vellport.Canvas
import Vellport.Steps

// The label of every open-site button: an arrow pointing out of the window, then "Open Site".
Row {
    id: label

    property string textStyle: "body"
    property color color: StudioDesignTokens.primary

    spacing: 6

    StudioSymbol {
        anchors.verticalCenter: parent.verticalCenter
        name: "arrow.up.right"
        size: StudioDesignTokens.sizeOf(label.textStyle)
        color: label.color
    }
    StudioText {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTranslate("Vellport", "Open Site")
        textStyle: label.textStyle
        font.weight: Font.Medium
        color: label.color
    }
}
