import QtQuick
import Vellport.Canvas

// Text in one of the design's text styles: "largeTitle", "title", "title2", "title3", "headline", "body",
// "callout", "subheadline", "footnote", "caption", "caption2"; `pointSize` overrides the style's size.
Text {
    property string textStyle: "body"
    property real pointSize: 0

    readonly property real styleSize: StudioDesignTokens.sizeOf(textStyle)

    color: StudioDesignTokens.primary
    font.family: StudioDesignTokens.fontFamily
    font.pixelSize: pointSize > 0 ? pointSize : styleSize
    font.weight: textStyle === "headline" ? Font.DemiBold : Font.Normal
    textFormat: Text.PlainText
    renderType: Text.QtRendering
}
