pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Preflight

// One review item as a card: the status glyph, the step, the status word, the headline, the explanation, the
// consequence if any, and the buttons that open the item's step or apply its recommended build. It changes
// nothing itself; both buttons only report through their signals.
StudioCard {
    id: card

    // A review item (the studio's review value).
    property var item
    // Whether the holder takes Auto-Fix answers; without it the button never shows.
    property bool offersAutoFix: true

    // `control`: the control of the step where the finding is put right (empty: the step as a whole).
    signal goToStep(int step, string control)
    signal autoFixBuild(var build)

    readonly property var style: PreFlightRules.card(item, offersAutoFix)
    readonly property color statusColor: StudioDesignTokens.colorForRole(item ? item.statusColor : "secondary")

    variant: style.variant ?? "secondary"
    calloutColor: StudioDesignTokens.colorForRole(style.tint ?? "")
    paddingPreset: "compact"

    RowLayout {
        width: parent.width
        spacing: 14

        StudioIconBadge {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            size: "regular"
            tint: "custom"
            customTint: card.statusColor
            StudioSymbol {
                anchors.centerIn: parent
                name: card.item ? card.item.statusSymbol : ""
                size: 15
                color: card.statusColor
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 5

            RowLayout {
                spacing: 8
                StudioText {
                    objectName: "itemStepTitle"
                    text: card.item ? card.item.stepTitle : ""
                    textStyle: "subheadline"
                    font.weight: Font.Bold
                    color: StudioDesignTokens.secondary
                }
                StudioBadge {
                    style: "status"
                    text: card.item ? card.item.statusTitle : ""
                    tint: card.statusColor
                }
            }
            StudioText {
                objectName: "itemHeadline"
                Layout.fillWidth: true
                text: card.item ? card.item.headline : ""
                textStyle: "headline"
                wrapMode: Text.WordWrap
            }
            StudioText {
                objectName: "itemExplanation"
                Layout.fillWidth: true
                text: card.item ? card.item.explanation : ""
                textStyle: "subheadline"
                color: StudioDesignTokens.colorForRole(card.style.explanationColor ?? "secondary")
                wrapMode: Text.WordWrap
            }
            StudioCard {
                objectName: "itemConsequence"
                Layout.fillWidth: true
                Layout.topMargin: 4
                visible: card.item !== undefined && card.item.consequence !== undefined
                variant: "callout"
                calloutColor: StudioDesignTokens.colorForRole(card.style.consequenceColor ?? "secondary")
                paddingPreset: "compact"
                ColumnLayout {
                    width: parent.width
                    spacing: 3
                    StudioText {
                        text: card.style.consequenceHeading ?? ""
                        pointSize: 11
                        font.weight: Font.Bold
                        color: StudioDesignTokens.colorForRole(card.style.consequenceColor ?? "secondary")
                    }
                    StudioText {
                        Layout.fillWidth: true
                        text: card.item && card.item.consequence !== undefined ? card.item.consequence : ""
                        textStyle: "caption"
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop | Qt.AlignRight
            spacing: 6
            StudioButton {
                objectName: "autoFixButton"
                Layout.alignment: Qt.AlignRight
                visible: (card.style.autoFixLabel ?? "").length > 0
                buttonStyle: "prominent"
                tint: StudioDesignTokens.accent
                text: card.style.autoFixLabel ?? ""
                onClicked: card.autoFixBuild(card.item.recommendedBuild)
            }
            StudioButton {
                objectName: "stepButton"
                Layout.alignment: Qt.AlignRight
                buttonStyle: card.style.prominentStepButton ? "prominent" : "bordered"
                tint: card.style.prominentStepButton ? StudioDesignTokens.accent : StudioDesignTokens.primary
                text: card.style.stepButtonLabel ?? ""
                symbol: "arrow.right"
                symbolAfterText: true
                symbolSpacing: 4
                onClicked: card.goToStep(card.item.step, card.item.control)
            }
        }
    }
}
