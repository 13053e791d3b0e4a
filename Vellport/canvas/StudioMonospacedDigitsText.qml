import QtQuick
import Vellport.Canvas

// One line of text in a text style of the design with monospaced digits (StudioMonospacedDigitsPicture), as a
// duration or a count is shown.
StudioMonospacedDigitsPicture {
    property string textStyle: "body"

    font: Qt.font({
                      "family": StudioDesignTokens.fontFamily,
                      "pixelSize": StudioDesignTokens.sizeOf(textStyle),
                      "weight": StudioDesignTokens.weightOf(textStyle)
                  })
    color: StudioDesignTokens.primary

    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
