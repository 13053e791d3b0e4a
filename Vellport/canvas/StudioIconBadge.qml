import QtQuick
import Vellport.Canvas

// An icon on a tinted rounded square or circle. `size` is "small" (26), "regular" (32), "large" (40), "hero"
// (64) or "custom" (`customDimension`, `customIconSize`, `customRadius`); `shape` is "squircle" (radius
// `shapeRadius`, else the size's) or "circle"; `tint` is "accent", "success", "warning", "danger", "neutral" or
// "custom" (`customTint`). The icon is the badge's child, centred in a dimension-sized frame and never clipped;
// `iconSize` is the point size the icon should take. `symbol` draws a design symbol in the tint instead.
Item {
    id: badge

    default property alias icon: frame.data
    property string size: "regular"
    property real customDimension: 32
    property real customIconSize: 15
    property real customRadius: NaN
    property string shape: "squircle"
    property real shapeRadius: NaN
    property string tint: "accent"
    property color customTint: StudioDesignTokens.accent
    property string symbol

    readonly property real dimension: StudioBadgeRules.iconBadgeDimension(size, customDimension)
    readonly property real iconSize: StudioBadgeRules.iconBadgeIconSize(size, customIconSize)
    readonly property color tintColor: {
        switch (tint) {
        case "success":
            return StudioDesignTokens.green
        case "warning":
            return StudioDesignTokens.orange
        case "danger":
            return StudioDesignTokens.red
        case "neutral":
            return StudioDesignTokens.secondary
        case "custom":
            return customTint
        default:
            return StudioDesignTokens.accent
        }
    }

    implicitWidth: dimension
    implicitHeight: dimension

    Rectangle {
        id: plate
        anchors.centerIn: parent
        width: badge.dimension
        height: badge.dimension
        radius: badge.shape === "circle" ? width / 2
                : StudioBadgeRules.iconBadgeRadius(badge.size, badge.customRadius, badge.shapeRadius)
        color: StudioDesignTokens.withOpacity(badge.tintColor, StudioBadgeRules.iconBadgeFillOpacity(badge.tint))
        border.width: 1
        border.color: StudioDesignTokens.withOpacity(badge.tintColor, StudioBadgeRules.iconBadgeBorderOpacity(badge.tint))
    }

    Item {
        id: frame
        anchors.centerIn: parent
        width: badge.dimension
        height: badge.dimension

        StudioSymbol {
            anchors.centerIn: parent
            visible: badge.symbol.length > 0
            name: badge.symbol
            size: badge.iconSize
            color: badge.tintColor
        }
    }
}
