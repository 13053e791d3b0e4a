import QtQuick
import Vellport.Canvas
import Vellport.Steps

// The label of every link to a repository's releases page: "Releases" and an arrow pointing out of the window.
Row {
    id: label

    property string textStyle: "caption2"
    property color color: StudioDesignTokens.primary

    spacing: 3

    StudioText {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTranslate("Vellport", "Releases")
        textStyle: label.textStyle
        color: label.color
    }
    StudioSymbol {
        anchors.verticalCenter: parent.verticalCenter
        name: "arrow.up.right"
        size: StudioDesignTokens.sizeOf(label.textStyle)
        color: label.color
    }
}
