import QtQuick
import Vellport.Canvas

// A compact text label: `style` "version" (a version number), "build" (a build number), "status" (a status word
// in `tint`, outlined) or "tag" (a tag in `tint`). The text is shown as given, with the style's prefix.
Rectangle {
    id: badge

    property string style: "tag"
    property string text
    property color tint: StudioDesignTokens.accent

    readonly property bool isNumber: style === "version" || style === "build"
    readonly property color textColor: isNumber ? StudioDesignTokens.secondary : badge.tint

    implicitWidth: label.implicitWidth + 2 * (style === "status" ? 8 : 7)
    implicitHeight: label.implicitHeight + 6
    radius: 6
    color: style === "version" ? StudioDesignTokens.secondaryAt(0.14)
           : style === "build" ? StudioDesignTokens.secondaryAt(0.12)
           : StudioDesignTokens.withOpacity(badge.tint, style === "status" ? 0.14 : 0.12)
    border.width: style === "status" ? 1 : 0
    border.color: StudioDesignTokens.withOpacity(badge.tint, 0.25)

    Text {
        id: label
        anchors.centerIn: parent
        text: StudioBadgeRules.text(badge.style, badge.text)
        color: badge.textColor
        font.family: badge.isNumber ? StudioDesignTokens.monospaceFamily : StudioDesignTokens.fontFamily
        font.pixelSize: 11
        font.weight: badge.style === "build" ? Font.Medium : badge.style === "status" ? Font.Bold : Font.DemiBold
    }
}
