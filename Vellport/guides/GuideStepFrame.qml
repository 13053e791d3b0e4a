import QtQuick
import Vellport.Canvas
import Vellport.Guides

// The layout every step of the Developer ID guide shares: the step's instruction (inline Markdown) over its
// drawing of Xcode and, for some steps, one more element, each as wide as the step. (A column rather than a
// layout: a layout measures wrapped rich text while it is still narrow and keeps that height.)
Column {
    id: frame

    property int step: 1

    spacing: 12

    StudioText {
        objectName: "guideInstruction"
        width: parent.width
        text: XcodeGuideRules.instruction(frame.step)
        textFormat: Text.MarkdownText
        textStyle: "subheadline"
        color: StudioDesignTokens.secondary
        wrapMode: Text.Wrap
    }
}
