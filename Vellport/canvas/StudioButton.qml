import QtQuick
import QtQuick.Controls
import Vellport.Canvas

// The studio's push button: `buttonStyle` "bordered" (a light tinted fill), "prominent" (filled with the tint,
// white label), "borderless" or "plain" (label only); `tint` colours it; `symbol` puts a design symbol before the
// text (after it with `symbolAfterText`; a turning spinner in its place while `busy`); `controlSize` is "mini",
// "small", "regular" or "large"; `labelHorizontalPadding` and `labelVerticalPadding` pad the label inside the button, on top
// of the control size's own padding; `help` is its tool tip; `focusRing` is its keyboard focus ring (StudioFocusRing).
Button {
    id: button

    property string buttonStyle: "bordered"
    property color tint: StudioDesignTokens.primary
    property string symbol
    property bool symbolAfterText: false
    property real symbolSpacing: 6
    property string controlSize: "regular"
    property real labelHorizontalPadding: 0
    property real labelVerticalPadding: 0
    property string textStyle: controlSize === "small" ? "caption" : controlSize === "mini" ? "caption2" : "body"
    property int fontWeight: Font.Medium
    property string help
    property bool destructive: false
    property bool busy: false
    property alias focusRing: ring

    readonly property bool isProminent: buttonStyle === "prominent"
    readonly property bool isFramed: buttonStyle === "bordered" || isProminent
    readonly property real frameRadius: controlSize === "large" ? 7 : controlSize === "mini" ? 5 : 6
    readonly property color labelColor: {
        if (!enabled)
            return StudioDesignTokens.secondaryAt(0.7)
        if (isProminent)
            return "white"
        if (destructive)
            return StudioDesignTokens.red
        return tint
    }

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 0
    leftPadding: (isFramed ? (controlSize === "mini" ? 6 : controlSize === "small" ? 8 : controlSize === "large" ? 16 : 11) : 0)
                 + labelHorizontalPadding
    rightPadding: leftPadding
    topPadding: (isFramed ? (controlSize === "mini" ? 1.5 : controlSize === "small" ? 3 : controlSize === "large" ? 7 : 4) : 0)
                + labelVerticalPadding
    bottomPadding: topPadding

    ToolTip.visible: help.length > 0 && hovered
    ToolTip.delay: 600
    ToolTip.text: help

    // The label keeps its own width and stands in the middle of a wider button, moved across by whole points:
    // centring by anchors would round its centre instead, and a label as wide as its button would stand up to a
    // point off its padding.
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight

        Row {
            x: Math.round((parent.width - width) / 2)
            anchors.verticalCenter: parent.verticalCenter
            layoutDirection: button.symbolAfterText ? Qt.RightToLeft : Qt.LeftToRight
            spacing: (button.symbol.length > 0 || button.busy) && button.text.length > 0 ? button.symbolSpacing : 0

            StudioSpinner {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.busy
                running: visible
                width: StudioDesignTokens.sizeOf(button.textStyle)
                height: width
                color: button.labelColor
            }
            StudioSymbol {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.symbol.length > 0 && !button.busy
                name: button.symbol
                size: StudioDesignTokens.sizeOf(button.textStyle)
                color: button.labelColor
            }
            StudioText {
                anchors.verticalCenter: parent.verticalCenter
                visible: text.length > 0
                text: button.text
                textStyle: button.textStyle
                font.weight: button.fontWeight
                color: button.labelColor
            }
        }
    }

    background: Rectangle {
        visible: button.isFramed
        implicitHeight: button.controlSize === "mini" ? 16 : button.controlSize === "small" ? 20
                        : button.controlSize === "large" ? 30 : 24
        radius: button.frameRadius
        color: {
            if (button.isProminent) {
                const base = button.enabled ? button.tint : StudioDesignTokens.secondaryAt(0.35)
                return button.down ? Qt.darker(base, 1.15) : button.hovered ? Qt.lighter(base, 1.06) : base
            }
            const strength = button.down ? 0.2 : button.hovered ? 0.14 : 0.1
            return StudioDesignTokens.withOpacity(button.destructive ? StudioDesignTokens.red : button.tint, strength)
        }
    }

    StudioFocusRing {
        id: ring
        shown: button.visualFocus
        radius: button.isFramed ? button.frameRadius : StudioDesignTokens.radiusSmall
    }
}
