import QtQuick
import Vellport.Canvas
import Vellport.Steps

// TEMPORARY until the shared continue button lands: prominent accent button with a trailing arrow.
StudioButton {
    id: button
    objectName: "guide-next-action"
    property int guideAction: -1
    property bool continuationActive: false
    buttonStyle: guideAction >= 0 && !continuationActive ? "bordered" : "prominent"
    tint: buttonStyle === "prominent" ? StudioDesignTokens.accent : StudioDesignTokens.primary
    controlSize: "large"
    textStyle: "headline"
    fontWeight: Font.DemiBold
    leftPadding: 26
    rightPadding: 26
    contentItem: Row {
        spacing: 6
        StudioText {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textStyle: "headline"
            color: button.labelColor
        }
        StudioSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow.right"
            size: StudioDesignTokens.headlineSize
            color: button.labelColor
        }
    }
}
