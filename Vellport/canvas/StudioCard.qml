import QtQuick
import QtQuick.Controls
import Vellport.Canvas

// The studio's card: pads its content by a preset, lays a rounded filled surface behind it and a thin rounded
// border over it. `variant` is "primary" (the plain card), "secondary" (the quieter one) or "callout" (tinted
// with `calloutColor`); `paddingPreset` is "none", "compact" (12), "regular" (16), "spacious" (20) or "custom"
// (the four custom insets). The card's size is that of its padded content.
Item {
    id: card

    default property alias content: pane.contentData
    property string variant: "primary"
    property color calloutColor: StudioDesignTokens.accent
    property string paddingPreset: "regular"
    property real customTop: 0
    property real customLeading: 0
    property real customBottom: 0
    property real customTrailing: 0

    readonly property real presetInset: {
        switch (paddingPreset) {
        case "none":
            return 0
        case "compact":
            return 12
        case "spacious":
            return 20
        default:
            return 16
        }
    }
    readonly property bool isCustom: paddingPreset === "custom"
    readonly property real cornerRadius: variant === "secondary" ? StudioDesignTokens.radiusMedium
                                         : variant === "callout" ? 10 : StudioDesignTokens.radiusLarge
    readonly property color fillColor: variant === "secondary" ? StudioDesignTokens.surfaceCardSecondary
                                       : variant === "callout" ? StudioDesignTokens.withOpacity(calloutColor, 0.08)
                                       : StudioDesignTokens.surfaceCard
    readonly property color strokeColor: variant === "secondary" ? StudioDesignTokens.secondaryAt(0.1)
                                         : variant === "callout" ? StudioDesignTokens.withOpacity(calloutColor, 0.28)
                                         : StudioDesignTokens.borderSubtle

    implicitWidth: pane.implicitWidth
    implicitHeight: pane.implicitHeight

    Pane {
        id: pane
        anchors.fill: parent
        padding: 0
        topPadding: card.isCustom ? card.customTop : card.presetInset
        leftPadding: card.isCustom ? card.customLeading : card.presetInset
        bottomPadding: card.isCustom ? card.customBottom : card.presetInset
        rightPadding: card.isCustom ? card.customTrailing : card.presetInset
        background: Rectangle {
            radius: card.cornerRadius
            color: card.fillColor
        }
    }

    // Over the content, centred on the outline: half of the line overlaps a content that runs edge to edge.
    Rectangle {
        x: -0.5
        y: -0.5
        width: parent.width + 1
        height: parent.height + 1
        radius: card.cornerRadius + 0.5
        color: "transparent"
        border.width: StudioDesignTokens.borderWidth
        border.color: card.strokeColor
    }
}
