import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Studio
import Vellport.Steps

// The update step's card once the app is integrated: the confirmation with what public updates still need,
// "Integration details" with the reapply action (and the red line of a reapply that failed), and the call of the
// ready-made update button with a copy button and a popover holding a complete settings example.
ColumnLayout {
    id: card

    property ProfileStore profileStore
    property string profileID
    property SparkleViewModel viewModel
    // The studio, which tells what a release does with the app's feed.
    property StudioViewModel studioViewModel
    property bool isOnboardingPreview: false

    property bool showingIntegrationDetails: false
    property bool showingExamplePopover: false

    spacing: 20

    SparkleVerifiedCardModel {
        id: cardModel
        profileStore: card.profileStore
        profileID: card.profileID
        viewModel: card.viewModel
        isOnboardingPreview: card.isOnboardingPreview
    }

    StudioCard {
        Layout.fillWidth: true
        variant: "primary"
        paddingPreset: "regular"

        ColumnLayout {
            width: parent.width
            spacing: 12

            RowLayout {
                spacing: 6
                StudioSymbol {
                    name: "checkmark.circle.fill"
                    size: StudioDesignTokens.headlineSize
                    color: StudioDesignTokens.green
                }
                StudioText {
                    text: qsTranslate("Vellport", "Updater integrated in project")
                    textStyle: "headline"
                    color: StudioDesignTokens.green
                }
            }
            StudioText {
                Layout.fillWidth: true
                text: qsTranslate("Vellport", "The signing key and project integration are ready. Public updates also need a website destination and a valid update feed.")
                textStyle: "subheadline"
                color: StudioDesignTokens.secondary
                wrapMode: Text.WordWrap
            }
            UpdatePublishingReadinessView {
                Layout.fillWidth: true
                profileStore: card.profileStore
                profileID: card.profileID
                viewModel: card.studioViewModel
            }
            StudioDisclosureGroup {
                objectName: "integrationDetails"
                Layout.fillWidth: true
                title: qsTranslate("Vellport", "Integration details")
                expanded: card.showingIntegrationDetails
                onExpandedChanged: card.showingIntegrationDetails = expanded

                RowLayout {
                    spacing: 6
                    StudioSymbol {
                        name: "checkmark"
                        size: StudioDesignTokens.captionSize
                        color: StudioDesignTokens.primary
                    }
                    StudioText {
                        text: qsTranslate("Vellport", "Ed25519 signing key active")
                        textStyle: "caption"
                    }
                }
                RowLayout {
                    spacing: 6
                    StudioSymbol {
                        name: "checkmark"
                        size: StudioDesignTokens.captionSize
                        color: StudioDesignTokens.primary
                    }
                    StudioText {
                        text: qsTranslate("Vellport", "Updater helper integrated")
                        textStyle: "caption"
                    }
                }
                StudioButton {
                    objectName: "reapplyButton"
                    buttonStyle: "bordered"
                    textStyle: "caption"
                    text: cardModel.reapplyTitle
                    enabled: cardModel.canReapply
                    onClicked: cardModel.reapply()
                }
                StudioText {
                    Layout.fillWidth: true
                    text: qsTranslate("Vellport", "Regenerates the updater helper and reapplies Sparkle project configuration.")
                    textStyle: "caption"
                    color: StudioDesignTokens.secondary
                    wrapMode: Text.WordWrap
                }
            }
            InjectionStatusRow {
                objectName: "reapplyFailure"
                Layout.fillWidth: true
                line: cardModel.failureLine
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            StudioSymbol {
                name: "curlybraces"
                size: StudioDesignTokens.caption2Size
                color: StudioDesignTokens.accent
            }
            StudioText {
                text: qsTranslate("Vellport", "Settings update button")
                textStyle: "caption2"
                font.weight: Font.Bold
            }
            Item {
                Layout.fillWidth: true
            }
            StudioButton {
                id: helpButton
                objectName: "exampleHelpButton"
                buttonStyle: "plain"
                symbol: "questionmark.circle"
                textStyle: "caption2"
                tint: StudioDesignTokens.secondary
                help: qsTranslate("Vellport", "How to add an update button to your app")
                Accessible.name: qsTranslate("Vellport", "About the Settings update button")
                onClicked: card.showingExamplePopover = !card.showingExamplePopover

                Popup {
                    id: examplePopover
                    objectName: "examplePopover"
                    // Under the button, kept inside the window; the arrow points at the button.
                    readonly property real arrowX: helpButton.width / 2 - x
                    function place() {
                        const sceneLeft = helpButton.mapToItem(null, 0, 0).x
                        const windowWidth = helpButton.Window.width
                        x = Math.round(Math.max(8 - sceneLeft, Math.min((helpButton.width - width) / 2,
                                                                        windowWidth - 8 - sceneLeft - width)))
                    }
                    onAboutToShow: place()
                    y: helpButton.height + 8
                    width: 320
                    padding: 14
                    visible: card.showingExamplePopover
                    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                    onClosed: card.showingExamplePopover = false

                    background: Rectangle {
                        radius: 10
                        color: StudioDesignTokens.surfaceCard
                        border.width: 1
                        border.color: StudioDesignTokens.borderRegular

                        StudioShadow {
                            z: -2
                            radius: 10
                            blur: 12
                            offsetY: 4
                            color: Qt.rgba(0, 0, 0, StudioDesignTokens.isDark ? 0.4 : 0.14)
                        }
                        // The arrow on the top edge, towards the button.
                        Rectangle {
                            x: examplePopover.arrowX - 6
                            y: -6
                            width: 12
                            height: 12
                            rotation: 45
                            color: parent.color
                            border.width: 1
                            border.color: StudioDesignTokens.borderRegular
                            z: -1
                        }
                        Rectangle {
                            x: examplePopover.arrowX - 8
                            y: 1
                            width: 16
                            height: 7
                            color: parent.color
                        }
                    }

                    contentItem: ColumnLayout {
                        spacing: 10
                        RowLayout {
                            Layout.fillWidth: true
                            StudioText {
                                text: qsTranslate("Vellport", "SwiftUI Settings Example")
                                textStyle: "caption"
                                font.weight: Font.Bold
                            }
                            Item {
                                Layout.fillWidth: true
                            }
                            CopyButton {
                                objectName: "copyAllButton"
                                copyText: cardModel.exampleSnippet
                                title: qsTranslate("Vellport", "Copy All")
                                copiedSymbol: "checkmark"
                                labelWeight: Font.Bold
                            }
                        }
                        StudioText {
                            Layout.fillWidth: true
                            text: qsTranslate("Vellport", "Optional: add this component to your Settings or About view for manual update checks.")
                            textStyle: "caption"
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: childrenRect.height + 16
                            radius: 6
                            color: StudioDesignTokens.palette.base
                            TextEdit {
                                x: 8
                                y: 8
                                width: parent.width - 16
                                readOnly: true
                                selectByMouse: true
                                textFormat: TextEdit.PlainText
                                text: cardModel.exampleSnippet
                                color: StudioDesignTokens.primary
                                selectionColor: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.35)
                                font.family: StudioDesignTokens.monospaceFamily
                                font.pixelSize: 11
                            }
                        }
                        StudioText {
                            Layout.fillWidth: true
                            text: qsTranslate("Vellport", "Tip: CheckForUpdatesButton automatically links to Sparkle to check for new releases.")
                            textStyle: "caption2"
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: snippetRow.implicitHeight + 12
            radius: 6
            color: StudioDesignTokens.palette.base
            border.width: 1
            border.color: StudioDesignTokens.borderSubtle

            RowLayout {
                id: snippetRow
                anchors.fill: parent
                anchors.margins: 6
                spacing: 8
                TextEdit {
                    objectName: "componentSnippet"
                    Layout.fillWidth: true
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.NoWrap
                    clip: true
                    text: cardModel.componentSnippet
                    color: StudioDesignTokens.primary
                    selectionColor: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.35)
                    font.family: StudioDesignTokens.monospaceFamily
                    font.pixelSize: StudioDesignTokens.captionSize
                }
                CopyButton {
                    objectName: "copySnippetButton"
                    copyText: cardModel.componentSnippet
                    help: qsTranslate("Vellport", "Copy CheckForUpdatesButton()")
                }
            }
        }
    }
}
