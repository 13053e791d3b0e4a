pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Shell

// The content of the sheet between the request to remove an app and its removal: the delete button stays
// disabled until the app's name is typed; a click on the name copies it. It removes nothing itself: once
// confirmed it asks to be dismissed and then emits `confirmDelete`, once; Cancel and the close button only ask to
// be dismissed (Escape is the sheet's). `prepare()` starts a presentation afresh.
Item {
    id: sheet

    property string appName

    signal dismiss
    signal confirmDelete

    // Every presentation starts with an empty field and hands it the focus a tenth of a second after it shows.
    function prepare() {
        confirmation.reset()
        focusDelay.restart()
    }

    // A layout works its own implicit width out from its texts; the sheet keeps its fixed width.
    implicitWidth: 480
    implicitHeight: column.implicitHeight

    DeleteAppConfirmation {
        id: confirmation
        appName: sheet.appName
        onDismissRequested: sheet.dismiss()
        onConfirmed: sheet.confirmDelete()
        onFocusRequested: field.forceActiveFocus()
    }

    // The tenth of a second lets the sheet come into view first; with motion reduced it is there at once.
    Timer {
        id: focusDelay
        interval: StudioDesignTokens.duration(100)
        onTriggered: field.forceActiveFocus()
    }

    // A band of the sheet's top or bottom holding a row.
    component Band: StudioSheetBand {
        id: band

        default property alias content: bandContent.data
        property bool atTop: true
        property real inset: 16

        edge: atTop ? Qt.TopEdge : Qt.BottomEdge
        Layout.fillWidth: true
        implicitHeight: bandContent.implicitHeight + 2 * inset

        RowLayout {
            id: bandContent
            anchors.fill: parent
            anchors.margins: band.inset
            spacing: 12
        }
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        Band {
            atTop: true
            inset: 18

            StudioIconBadge {
                size: "large"
                shape: "circle"
                tint: "danger"
                symbol: "exclamationmark.triangle.fill"
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true

                StudioText {
                    objectName: "deleteTitle"
                    text: confirmation.title
                    textStyle: "headline"
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                StudioText {
                    text: qsTranslate("Vellport", "Are you absolutely sure you want to remove this app?")
                    textStyle: "caption"
                    color: StudioDesignTokens.secondary
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
            AbstractButton {
                id: closeButton
                objectName: "deleteCloseButton"
                implicitWidth: 22
                implicitHeight: 22
                Accessible.name: qsTranslate("Vellport", "Cancel")
                onClicked: sheet.dismiss()
                contentItem: StudioSymbol {
                    name: "xmark.circle.fill"
                    size: StudioDesignTokens.title3Size + 3
                    color: StudioDesignTokens.secondaryAt(0.7)
                }
                background: Item {}
                StudioFocusRing {
                    shown: closeButton.visualFocus
                    radius: closeButton.width / 2
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: StudioDesignTokens.borderRegular
        }

        // Body.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 20
            spacing: 18

            StudioCard {
                Layout.fillWidth: true
                variant: "callout"
                calloutColor: StudioDesignTokens.red
                paddingPreset: "spacious"

                ColumnLayout {
                    width: parent.width
                    spacing: 6

                    StudioText {
                        text: qsTranslate("Vellport", "Unexpected bad things will happen if you don't read this!")
                        textStyle: "caption"
                        font.bold: true
                        color: StudioDesignTokens.red
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                    StudioText {
                        objectName: "deleteConsequences"
                        text: confirmation.consequencesMarkdown
                        textFormat: Text.MarkdownText
                        textStyle: "caption"
                        color: StudioDesignTokens.withOpacity(StudioDesignTokens.primary, 0.85)
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                    StudioText {
                        text: qsTranslate("Vellport", "Note: Your source files and Xcode project on disk will not be deleted.")
                        textStyle: "caption2"
                        color: StudioDesignTokens.secondary
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8

                RowLayout {
                    spacing: 5

                    StudioText {
                        text: qsTranslate("Vellport", "Please type")
                        textStyle: "subheadline"
                        color: StudioDesignTokens.secondary
                    }
                    // The name chip: a click copies the name.
                    AbstractButton {
                        id: chip
                        objectName: "nameChip"
                        hoverEnabled: true
                        leftPadding: 6
                        rightPadding: 6
                        topPadding: 2
                        bottomPadding: 2
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: confirmation.copyHelp
                        onClicked: confirmation.copyName()

                        background: Rectangle {
                            radius: 5
                            color: confirmation.hasCopied ? StudioDesignTokens.withOpacity(StudioDesignTokens.green, 0.12)
                                                          : StudioDesignTokens.secondaryAt(0.08)
                            border.width: 1
                            border.color: confirmation.hasCopied ? StudioDesignTokens.withOpacity(StudioDesignTokens.green, 0.3)
                                                                 : StudioDesignTokens.secondaryAt(0.2)
                        }
                        StudioFocusRing {
                            shown: chip.visualFocus
                            radius: 5
                        }
                        contentItem: RowLayout {
                            spacing: 4

                            StudioText {
                                text: sheet.appName
                                textStyle: "subheadline"
                                font.bold: true
                            }
                            StudioSymbol {
                                name: confirmation.hasCopied ? "checkmark" : "doc.on.doc"
                                size: 10
                                color: confirmation.hasCopied ? StudioDesignTokens.green : StudioDesignTokens.secondary
                            }
                        }
                    }
                    StudioText {
                        text: qsTranslate("Vellport", "to confirm:")
                        textStyle: "subheadline"
                        color: StudioDesignTokens.secondary
                    }
                    StudioText {
                        text: qsTranslate("Vellport", "Copied!")
                        textStyle: "caption2"
                        font.bold: true
                        color: StudioDesignTokens.green
                        opacity: confirmation.hasCopied ? 1 : 0
                        Behavior on opacity {
                            NumberAnimation {
                                duration: StudioDesignTokens.duration(150)
                            }
                        }
                    }
                }
                StudioTextField {
                    id: field
                    objectName: "confirmationField"
                    Layout.fillWidth: true
                    textStyle: "subheadline"
                    placeholderText: sheet.appName
                    text: confirmation.confirmationInput
                    onTextEdited: confirmation.confirmationInput = text
                    onAccepted: confirmation.submit()
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: StudioDesignTokens.borderRegular
        }

        Band {
            atTop: false

            StudioButton {
                objectName: "deleteCancelButton"
                text: qsTranslate("Vellport", "Cancel")
                onClicked: sheet.dismiss()
            }
            Item {
                Layout.fillWidth: true
            }
            StudioButton {
                objectName: "deleteButton"
                buttonStyle: "prominent"
                tint: StudioDesignTokens.red
                destructive: true
                symbol: "trash.fill"
                labelHorizontalPadding: 4
                text: qsTranslate("Vellport", "I understand the consequences, delete this app")
                enabled: confirmation.canDelete
                onClicked: confirmation.confirm()
            }
        }
    }
}
