import QtQuick
import Vellport.Canvas

// Text in one of the design's text styles: "largeTitle", "title", "title2", "title3", "headline", "body",
// "callout", "subheadline", "footnote", "caption", "caption2"; `pointSize` overrides the style's size. The style
// gives the weight (the headline is semibold) unless the text is given one where it is used: `font.bold: true`
// makes it bold, `font.weight` sets any weight.
Text {
    id: label

    property string textStyle: "body"
    property real pointSize: 0

    readonly property real styleSize: StudioDesignTokens.sizeOf(textStyle)

    color: StudioDesignTokens.primary
    font.family: StudioDesignTokens.fontFamily
    font.pixelSize: pointSize > 0 ? pointSize : styleSize
    // `font.bold` writes the same weight as this binding, which would undo it: the binding keeps a bold weight it
    // finds instead. (A `font.weight` where the text is used replaces the binding altogether.)
    font.weight: boldGiven.value ? Font.Bold : StudioDesignTokens.weightOf(textStyle)
    textFormat: Text.PlainText
    renderType: Text.QtRendering

    // Noted from the font as it changes rather than bound to it: a binding that read the font this binding writes
    // would run again inside its own update.
    onFontChanged: () => {
        boldGiven.value = label.font.weight >= Font.Bold
    }

    QtObject {
        id: boldGiven
        property bool value: false
    }
}
