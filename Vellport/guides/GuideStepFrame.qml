import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Guides

// The layout every step of the Developer ID guide shares: the step's instruction (inline Markdown) over its
// drawing of Xcode and, for some steps, one more element.
ColumnLayout {
    id: frame

    property int step: 1

    spacing: 12

    StudioText {
        objectName: "guideInstruction"
        Layout.fillWidth: true
        text: XcodeGuideRules.instruction(frame.step)
        textFormat: Text.MarkdownText
        textStyle: "subheadline"
        color: StudioDesignTokens.secondary
        wrapMode: Text.Wrap
    }
}
