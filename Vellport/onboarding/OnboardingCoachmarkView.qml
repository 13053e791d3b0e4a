import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas

// The coach-mark card: where the guide is (stage and action), what to do now, an optional warning about a
// missing tool, and the buttons that move through the guide or end it. The overlay gives it its width, places
// and drags it; the texts and which buttons show come from its model. Buttons that do not apply are absent,
// never disabled.
Item {
    id: card

    property string progressText
    property string title
    property string instruction
    // Empty for none.
    property string prerequisiteHint
    property string accessibilityLabel
    property bool showsPrevious: false
    property bool showsUseSelectedApp: false
    property bool showsNext: false

    signal previous
    signal skip
    signal useSelectedApp
    signal next

    implicitHeight: content.implicitHeight + 36

    Accessible.role: Accessible.Grouping
    Accessible.name: accessibilityLabel
    Accessible.description: qsTranslate("Vellport", "Drag this card to move it within the window.")

    StudioShadow {
        radius: 14
        blur: 14
        offsetY: 6
        color: Qt.rgba(0, 0, 0, 0.14)
    }
    Rectangle {
        objectName: "onboarding-card-background"
        anchors.fill: parent
        radius: 14
        color: palette.window
    }

    HoverHandler {
        id: hover
    }
    ToolTip.visible: hover.hovered
    ToolTip.delay: 800
    ToolTip.text: qsTranslate("Vellport", "Drag to move the guide")

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 18
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            StudioText {
                objectName: "onboarding-progress"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: card.progressText
                textStyle: "caption"
                color: StudioDesignTokens.secondary
                elide: Text.ElideRight
            }
            StudioButton {
                objectName: "onboarding-skip-guide"
                Layout.alignment: Qt.AlignVCenter
                buttonStyle: "plain"
                text: qsTranslate("Vellport", "Skip guide")
                textStyle: "caption"
                fontWeight: Font.Normal
                tint: StudioDesignTokens.secondary
                help: qsTranslate("Vellport", "End the guide without changing your settings")
                onClicked: card.skip()
            }
        }

        StudioText {
            objectName: "onboarding-title"
            Layout.fillWidth: true
            text: card.title
            textStyle: "headline"
            wrapMode: Text.WordWrap
        }

        StudioText {
            objectName: "onboarding-instruction"
            Layout.fillWidth: true
            text: card.instruction
            textStyle: "subheadline"
            wrapMode: Text.WordWrap
        }

        RowLayout {
            objectName: "onboarding-prerequisite-hint"
            Layout.fillWidth: true
            visible: card.prerequisiteHint.length > 0
            spacing: 6
            Accessible.role: Accessible.StaticText
            Accessible.name: card.prerequisiteHint

            StudioSymbol {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                name: "exclamationmark.circle"
                size: StudioDesignTokens.captionSize
                color: StudioDesignTokens.orange
            }
            StudioText {
                objectName: "onboarding-prerequisite-text"
                Layout.fillWidth: true
                text: card.prerequisiteHint
                textStyle: "caption"
                color: StudioDesignTokens.orange
                wrapMode: Text.WordWrap
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            visible: card.showsPrevious || card.showsUseSelectedApp || card.showsNext

            StudioButton {
                objectName: "onboarding-previous-step"
                visible: card.showsPrevious
                buttonStyle: "plain"
                text: qsTranslate("Vellport", "Back")
                textStyle: "subheadline"
                fontWeight: Font.Normal
                tint: StudioDesignTokens.secondary
                Accessible.description: qsTranslate("Vellport", "Returns to the previous guide action.")
                onClicked: card.previous()
            }
            StudioButton {
                objectName: "onboarding-use-selected-app"
                visible: card.showsUseSelectedApp
                buttonStyle: "plain"
                text: qsTranslate("Vellport", "Use Selected App")
                tint: StudioDesignTokens.accent
                onClicked: card.useSelectedApp()
            }
            Item {
                Layout.fillWidth: true
            }
            StudioButton {
                objectName: "onboarding-next-step"
                visible: card.showsNext
                buttonStyle: "prominent"
                tint: StudioDesignTokens.accent
                text: qsTranslate("Vellport", "Next")
                Accessible.description: qsTranslate("Vellport",
                                                    "Review this action first, then move to the next guide action.")
                onClicked: card.next()
            }
        }
    }
}
