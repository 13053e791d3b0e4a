import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Guides

// The card of the app-specific password guide: the step's title and counter, its instruction, the animated
// illustration of what to do (made anew at every step), the account website's links, and Back / Next /
// "Return to Credentials".
Item {
    id: card

    required property AppSpecificPasswordGuideViewModel model

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 16
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                StudioText {
                    objectName: "passwordGuideTitle"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBaseline
                    text: card.model.title
                    textStyle: "headline"
                    wrapMode: Text.Wrap
                }
                StudioText {
                    objectName: "passwordGuideCounter"
                    Layout.alignment: Qt.AlignBaseline
                    text: card.model.counterText
                    textStyle: "caption"
                    color: StudioDesignTokens.secondary
                }
            }

            StudioText {
                objectName: "passwordGuideInstruction"
                Layout.fillWidth: true
                text: card.model.instruction
                wrapMode: Text.Wrap
            }

            // A new illustration for every step, so its animation starts from the beginning. It is made in a holder
            // of its own, which the column keeps: an illustration made anew in the column's layout would be read
            // there after it is gone if the layout is resized before it places its items again.
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Repeater {
                    model: [card.model.currentStep]
                    AppPasswordDemoView {
                        required property int modelData
                        anchors.fill: parent
                        step: modelData
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                StudioButton {
                    objectName: "openAppleAccountButton"
                    visible: card.model.currentStep === 1
                    enabled: !card.model.isPreview
                    text: qsTranslate("Vellport", "Open Apple Account")
                    onClicked: card.model.openAccountPage()
                }
                Item {
                    Layout.fillWidth: true
                    implicitHeight: 1
                }
                StudioButton {
                    objectName: "appleInstructionsLink"
                    enabled: !card.model.isPreview
                    buttonStyle: "plain"
                    text: qsTranslate("Vellport", "Apple\u2019s instructions")
                    textStyle: "caption"
                    tint: StudioDesignTokens.accent
                    fontWeight: Font.Normal
                    Accessible.role: Accessible.Link
                    onClicked: card.model.openInstructions()
                }
            }
        }

        GuideDivider {
            Layout.fillWidth: true
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            StudioButton {
                objectName: "passwordGuideBackButton"
                text: qsTranslate("Vellport", "Back")
                tint: StudioDesignTokens.primary
                enabled: card.model.canGoBack
                onClicked: card.model.back()
            }
            Item {
                Layout.fillWidth: true
            }
            StudioButton {
                objectName: "passwordGuidePrimaryButton"
                text: card.model.primaryTitle
                buttonStyle: "prominent"
                tint: StudioDesignTokens.accent
                onClicked: card.model.primary()
            }
        }
    }
}
