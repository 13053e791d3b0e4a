pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Inspector

// One collapsible card of the release inspector: a header that is one large button (the app's icon, the generic
// application icon or a symbol badge, the title, the summary line while closed, the status dot and the chevron)
// and, while open, a divider and the section's body, which exists only while the card is open. The header's
// values come from the card's model (an InspectorRules::CardHeader); the open state is the column's.
StudioCard {
    id: card

    property var header: ({})
    property bool isExpanded: false
    // The section's body; the section makes it only while the card is open.
    default property alias body: bodyHolder.data

    readonly property string iconKind: header.iconKind ?? "symbol"
    readonly property string summary: header.summary ?? ""
    readonly property var dot: header.dot ?? ({ role: "secondary", opacity: 0.3 })

    // Asks the owner of the open state to flip it.
    signal toggle

    variant: "primary"
    onIsExpandedChanged: {
        if (isExpanded)
            fadeIn.restart()
    }
    paddingPreset: "none"

    ColumnLayout {
        width: parent.width
        spacing: 0

        AbstractButton {
            id: headerButton
            objectName: "sectionHeader"
            Layout.fillWidth: true
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            leftPadding: 12
            rightPadding: 12
            topPadding: 11
            bottomPadding: 11
            Accessible.role: Accessible.Button
            Accessible.name: card.header.title ?? ""
            Accessible.description: InspectorCardRules.expansionAccessibilityValue(card.isExpanded)
            onClicked: card.toggle()
            // Return and Enter open and close the card as Space does.
            Keys.onReturnPressed: card.toggle()
            Keys.onEnterPressed: card.toggle()
            // The summary's help, told by the header as a whole: under it, or above it where there is no room, so
            // the tip never lies over the row it is about and takes its clicks.
            ToolTip.visible: summaryHover.hovered
            ToolTip.delay: 600
            ToolTip.text: card.header.help ?? card.summary

            // Rounded as the card's top corners; while the card is open, square where the header meets the divider.
            background: Item {
                clip: true

                Rectangle {
                    objectName: "sectionHeaderFill"
                    width: parent.width
                    height: parent.height + (card.isExpanded ? radius : 0)
                    radius: StudioDesignTokens.radiusLarge
                    color: headerButton.down ? StudioDesignTokens.secondaryAt(0.08)
                                             : headerButton.hovered ? StudioDesignTokens.secondaryAt(0.04) : "transparent"
                }
            }
            // Inside the card, whose edge it fills.
            StudioFocusRing {
                shown: headerButton.visualFocus
                radius: StudioDesignTokens.radiusLarge
                inside: true
            }

            contentItem: RowLayout { // qmllint disable deferred-property-id
                spacing: 10

                Item {
                    implicitWidth: 26
                    implicitHeight: 26

                    PictureView {
                        objectName: "sectionAppIcon"
                        anchors.fill: parent
                        visible: card.iconKind === "appIcon"
                        source: visible ? card.header.appIconSource : ""
                        fit: true
                        cornerRadius: 6
                        Accessible.ignored: true
                    }
                    StudioGenericAppIcon {
                        anchors.fill: parent
                        visible: card.iconKind === "genericApp"
                        Accessible.ignored: true
                    }
                    StudioIconBadge {
                        anchors.centerIn: parent
                        visible: card.iconKind === "symbol"
                        size: "small"
                        tint: card.header.badgeTint ?? "neutral"
                        symbol: card.header.symbol ?? ""
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    StudioText {
                        Layout.fillWidth: true
                        text: card.header.title ?? ""
                        textStyle: "subheadline"
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    StudioText {
                        id: summaryLine
                        objectName: "sectionSummary"
                        Layout.fillWidth: true
                        visible: !card.isExpanded && card.summary.length > 0
                        text: card.summary
                        textStyle: "caption"
                        color: StudioDesignTokens.secondary
                        elide: Text.ElideMiddle
                        maximumLineCount: 1

                        // Shows the whole summary (or what the card says more of it), whether or not the line is cut.
                        HoverHandler {
                            id: summaryHover
                        }
                    }
                }

                Rectangle {
                    objectName: "statusDot"
                    implicitWidth: 7
                    implicitHeight: 7
                    radius: 3.5
                    color: StudioDesignTokens.withOpacity(StudioDesignTokens.colorForRole(card.dot.role), card.dot.opacity)
                }

                StudioSymbol {
                    implicitWidth: 10
                    implicitHeight: 10
                    name: "chevron.right"
                    size: 10
                    color: StudioDesignTokens.secondaryAt(0.8)
                    rotation: card.isExpanded ? 90 : 0
                    Behavior on rotation {
                        NumberAnimation {
                            duration: StudioDesignTokens.duration(300)
                            easing.type: Easing.OutBack
                            easing.overshoot: 0.6
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            implicitHeight: 1
            visible: card.isExpanded
            color: StudioDesignTokens.borderSubtle
        }

        ColumnLayout {
            id: bodyHolder
            objectName: "sectionBody"
            Layout.fillWidth: true
            Layout.margins: 12
            visible: card.isExpanded
            spacing: 12
        }
    }

    NumberAnimation {
        id: fadeIn
        target: bodyHolder
        property: "opacity"
        from: 0
        to: 1
        duration: StudioDesignTokens.duration(300)
        easing.type: Easing.OutCubic
    }
}
