pragma ComponentBehavior: Bound

import QtQuick
import Vellport.Canvas

// One line of text whose digits all take the width of the widest digit (monospaced digits), so that a duration or
// a count keeps its place when its numbers change; other characters keep their own widths. Qt 6.4 cannot switch
// on a font's tabular figures, so each digit is centred in a cell of that width, as tabular figures are drawn.
Row {
    id: root

    property string text
    property string textStyle: "body"
    property color color: StudioDesignTokens.primary
    // The width every digit takes.
    readonly property real digitWidth: {
        let widest = 0
        for (const digit of "0123456789")
            widest = Math.max(widest, metrics.advanceWidth(digit))
        return Math.ceil(widest * 4) / 4
    }

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    StudioText {
        id: probe
        visible: false
        textStyle: root.textStyle
    }
    FontMetrics {
        id: metrics
        font: probe.font
    }

    Repeater {
        model: Array.from(root.text)

        Item {
            id: cell
            required property string modelData
            readonly property bool isDigit: modelData >= "0" && modelData <= "9"
            width: isDigit ? root.digitWidth : metrics.advanceWidth(modelData)
            height: glyph.implicitHeight
            Accessible.ignored: true

            StudioText {
                id: glyph
                anchors.horizontalCenter: parent.horizontalCenter
                text: cell.modelData
                textStyle: root.textStyle
                color: root.color
            }
        }
    }
}
