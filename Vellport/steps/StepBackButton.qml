import QtQuick
import Vellport.Canvas

// A step screen's back button: the "arrow.left" symbol before its text, bordered in the primary colour, in the
// large size.
StudioButton {
    buttonStyle: "bordered"
    tint: StudioDesignTokens.primary
    symbol: "arrow.left"
    controlSize: "large"
}
